// The tree on the left: nodes with lazily loaded children, keyboard operation and drop
// targets. It draws what the host sends and reports what the user does.
import { el, iconUrl } from './dom.js';

export class TreeView {
  constructor(root, app) {
    this.root = root;
    this.app = app;
    this.items = new Map(); // handle -> { node, li, row, childList, expanded, loaded }
    root.addEventListener('keydown', (e) => this.onKey(e));
  }

  async load(rootNode) {
    this.root.replaceChildren();
    this.items.clear();
    const ul = el('ul', { role: 'group' });
    ul.append(this.makeItem(rootNode, 0));
    this.root.append(ul);
    await this.expand(rootNode.h);
  }

  makeItem(node, depth) {
    const twisty = el('span', { class: 'twisty', 'aria-hidden': 'true' });
    const row = el('div', { class: 'tree-row', draggable: 'false', style: `padding-left:${8 + depth * 16}px` },
      twisty, el('img', { src: iconUrl(node.icon), alt: '', class: 'icon' }), el('span', { class: 'tree-text', text: node.text }));
    const li = el('li', { role: 'treeitem', 'data-h': node.h, 'aria-expanded': node.kids ? 'false' : null }, row);
    const item = { node, li, row, depth, childList: null, expanded: false, loaded: false };
    this.items.set(node.h, item);
    twisty.classList.toggle('leaf', !node.kids);
    twisty.addEventListener('click', (e) => { e.stopPropagation(); this.toggle(node.h); });
    row.addEventListener('click', () => this.app.selectNode(node.h));
    row.addEventListener('dblclick', () => this.toggle(node.h));
    row.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      this.app.selectNode(node.h);
      this.app.menus.showContext(e.clientX, e.clientY, [node.h], 'tree');
    });
    row.addEventListener('dragover', (e) => { e.preventDefault(); row.classList.add('drop'); });
    row.addEventListener('dragleave', () => row.classList.remove('drop'));
    row.addEventListener('drop', (e) => {
      e.preventDefault();
      row.classList.remove('drop');
      this.app.dropOn(node.h, e);
    });
    return li;
  }

  async toggle(handle) {
    const item = this.items.get(handle);
    if (!item) return;
    if (item.expanded) this.collapse(handle); else await this.expand(handle);
  }

  collapse(handle) {
    const item = this.items.get(handle);
    if (!item || !item.childList) return;
    item.expanded = false;
    item.childList.hidden = true;
    item.li.setAttribute('aria-expanded', 'false');
  }

  async expand(handle) {
    const item = this.items.get(handle);
    if (!item || !item.node.kids) return;
    if (!item.loaded) await this.reload(handle);
    item.expanded = true;
    if (item.childList) item.childList.hidden = false;
    item.li.setAttribute('aria-expanded', 'true');
  }

  // Reads the node's children again (after the host said they changed).
  async reload(handle) {
    const item = this.items.get(handle);
    if (!item) return;
    const { nodes } = await this.app.request('children', { node: handle });
    const ul = el('ul', { role: 'group' });
    for (const child of nodes) {
      const old = this.items.get(child.h);
      if (old && old.node.path === child.path) {
        // The row stays (with its expanded children); its icon and text may have changed.
        old.node = { ...old.node, ...child };
        old.row.querySelector('.icon').src = iconUrl(child.icon);
        old.row.querySelector('.tree-text').textContent = child.text;
        ul.append(old.li);
      } else {
        ul.append(this.makeItem(child, item.depth + 1));
      }
    }
    if (item.childList) item.childList.replaceWith(ul); else item.li.append(ul);
    item.childList = ul;
    item.loaded = true;
    ul.hidden = !item.expanded;
    item.li.querySelector('.twisty').classList.toggle('leaf', nodes.length === 0);
  }

  remove(handle) {
    const item = this.items.get(handle);
    if (!item) return;
    item.li.remove();
    this.items.delete(handle);
  }

  setText(handle, text) {
    const item = this.items.get(handle);
    if (item) item.row.querySelector('.tree-text').textContent = text;
  }

  markSelected(handle) {
    for (const row of this.root.querySelectorAll('.tree-row.selected')) row.classList.remove('selected');
    const item = this.items.get(handle);
    if (item) {
      item.row.classList.add('selected');
      item.li.setAttribute('aria-selected', 'true');
      item.row.scrollIntoView({ block: 'nearest' });
    }
  }

  // Opens the chain of nodes from the root down to the last one (URL, NavigateTo).
  async reveal(chain) {
    for (const node of chain.slice(0, -1)) {
      if (!this.items.has(node.h)) break;
      await this.expand(node.h);
    }
  }

  visibleRows() {
    return [...this.root.querySelectorAll('li')].filter((li) => li.offsetParent !== null);
  }

  onKey(e) {
    const current = this.items.get(this.app.selected);
    if (!current) return;
    const rows = this.visibleRows();
    const index = rows.indexOf(current.li);
    const select = (li) => li && this.app.selectNode(Number(li.dataset.h));
    switch (e.key) {
      case 'ArrowDown': select(rows[index + 1]); break;
      case 'ArrowUp': select(rows[index - 1]); break;
      case 'ArrowRight':
        if (!current.expanded && current.node.kids) this.expand(current.node.h); else select(rows[index + 1]);
        break;
      case 'ArrowLeft':
        if (current.expanded) this.collapse(current.node.h);
        else select(current.li.parentElement.closest('li'));
        break;
      case 'Enter': this.toggle(current.node.h); break;
      default: return;
    }
    e.preventDefault();
  }
}
