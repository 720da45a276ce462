// The tree on the left: nodes with lazily loaded children, keyboard operation and drop
// targets. It draws what the host sends and reports what the user does. The focus
// stays on the tree itself; the selected item is its active descendant, so a screen
// reader follows the arrows without the rows being tab stops.
import { el, iconUrl } from './dom.js';

const TYPE_AHEAD_MS = 700;

export class TreeView {
  constructor(root, app) {
    this.root = root;
    this.app = app;
    this.items = new Map(); // handle -> { node, li, row, childList, expanded, loaded }
    this.typed = '';
    this.typedAt = 0;
    root.addEventListener('keydown', (e) => this.onKey(e));
  }

  async load(rootNode) {
    this.root.replaceChildren();
    this.items.clear();
    const ul = el('ul', { role: 'none' });
    ul.append(this.makeItem(rootNode, 0));
    this.root.append(ul);
    await this.expand(rootNode.h);
  }

  makeItem(node, depth) {
    const twisty = el('span', { class: 'twisty', 'aria-hidden': 'true' });
    // The row is the tree item, not the list item around it: an item's name is its own
    // text, not its children's, and aria-level tells the nesting.
    const row = el('div', {
      class: 'tree-row', draggable: 'false', style: `padding-left:${8 + depth * 16}px`,
      role: 'treeitem', id: `tree-item-${node.h}`, 'aria-level': depth + 1,
      'aria-selected': 'false', 'aria-expanded': node.kids ? 'false' : null,
    }, twisty, el('img', { src: iconUrl(node.icon), alt: '', class: 'icon' }), el('span', { class: 'tree-text', text: node.text, title: node.text }));
    const li = el('li', { role: 'none', 'data-h': node.h }, row);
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
    item.row.setAttribute('aria-expanded', 'false');
  }

  async expand(handle) {
    const item = this.items.get(handle);
    if (!item || !item.node.kids) return;
    if (!item.loaded) await this.reload(handle);
    item.expanded = true;
    if (item.childList) item.childList.hidden = false;
    item.row.setAttribute('aria-expanded', 'true');
  }

  // Reads the node's children again (after the host said they changed).
  async reload(handle) {
    const item = this.items.get(handle);
    if (!item) return;
    const { nodes } = await this.app.request('children', { node: handle });
    const ul = el('ul', { role: 'none' });
    for (const child of nodes) {
      const old = this.items.get(child.h);
      if (old && old.node.path === child.path) {
        // The row stays (with its expanded children); its icon and text may have changed.
        old.node = { ...old.node, ...child };
        old.row.querySelector('.icon').src = iconUrl(child.icon);
        Object.assign(old.row.querySelector('.tree-text'), { textContent: child.text, title: child.text });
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
    this.prune();
  }

  // Forgets the items no longer in the tree (children of a removed or re-read node),
  // so that a later change pushed for one of them asks nothing of the host.
  prune() {
    for (const [handle, item] of this.items) if (!item.li.isConnected) this.items.delete(handle);
  }

  remove(handle) {
    const item = this.items.get(handle);
    if (!item) return;
    if (this.root.getAttribute('aria-activedescendant') === item.row.id) this.root.removeAttribute('aria-activedescendant');
    item.li.remove();
    this.items.delete(handle);
    this.prune();
  }

  setText(handle, text) {
    const item = this.items.get(handle);
    if (!item) return;
    item.node.text = text;
    Object.assign(item.row.querySelector('.tree-text'), { textContent: text, title: text });
  }

  // `path`: the node's path; a node that is no tree item (a list item reached by a
  // link) leaves the keyboard on its nearest ancestor in the tree.
  markSelected(handle, path = '') {
    for (const row of this.root.querySelectorAll('.tree-row.selected')) row.classList.remove('selected');
    for (const row of this.root.querySelectorAll('[aria-selected=true]')) row.setAttribute('aria-selected', 'false');
    const item = this.items.get(handle) || this.nearestAncestor(path);
    this.current = item ? item.node.h : 0;
    if (item) {
      item.row.classList.add('selected');
      item.row.setAttribute('aria-selected', 'true');
      this.root.setAttribute('aria-activedescendant', item.row.id);
      item.row.scrollIntoView({ block: 'nearest' });
    } else {
      this.root.removeAttribute('aria-activedescendant');
    }
  }

  nearestAncestor(path) {
    let best = null;
    for (const item of this.items.values()) {
      const own = item.node.path;
      if (own && path.startsWith(own + '/') && (!best || own.length > best.node.path.length)) best = item;
    }
    return best;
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

  // The usual tree keys: Up and Down walk the visible items, Right opens an item or
  // steps into it, Left closes it or steps out, Home and End, Enter toggles, "*" opens
  // the siblings, Shift+F10 or the menu key opens the context menu, and typing a
  // name's first letters selects the next item that starts so.
  onKey(e) {
    const current = this.items.get(this.current);
    if (!current) return;
    const rows = this.visibleRows();
    const index = rows.indexOf(current.li);
    const select = (li) => li && this.app.selectNode(Number(li.dataset.h));
    if (e.key === 'ContextMenu' || (e.shiftKey && e.key === 'F10')) {
      e.preventDefault();
      const rect = current.row.getBoundingClientRect();
      this.app.menus.showContext(rect.left + 24, rect.bottom, [current.node.h], 'tree', this.root);
      return;
    }
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    switch (e.key) {
      case 'ArrowDown': select(rows[index + 1]); break;
      case 'ArrowUp': select(rows[index - 1]); break;
      case 'ArrowRight':
        if (!current.expanded && current.node.kids) this.expand(current.node.h);
        else if (current.expanded) select(current.childList && current.childList.querySelector('li'));
        break;
      case 'ArrowLeft':
        if (current.expanded) this.collapse(current.node.h);
        else select(current.li.parentElement.closest('li'));
        break;
      case 'Home': select(rows[0]); break;
      case 'End': select(rows[rows.length - 1]); break;
      case 'Enter': this.toggle(current.node.h); break;
      case '*': this.expandSiblings(current); break;
      default:
        if (e.key.length !== 1 || e.key === ' ') return;
        select(this.findTyped(e.key, rows, index));
    }
    e.preventDefault();
  }

  expandSiblings(item) {
    for (const li of item.li.parentElement.children) this.expand(Number(li.dataset.h));
  }

  // Type-ahead: letters typed in quick succession make one prefix; a repeated single
  // letter steps through the items that start with it.
  findTyped(key, rows, index) {
    const now = Date.now();
    this.typed = now - this.typedAt > TYPE_AHEAD_MS ? key : this.typed + key;
    this.typedAt = now;
    const prefix = this.typed.toLowerCase();
    const repeated = [...prefix].every((c) => c === prefix[0]);
    const wanted = repeated ? prefix[0] : prefix;
    const start = repeated || prefix.length === 1 ? index + 1 : index;
    for (let i = 0; i < rows.length; i++) {
      const li = rows[(start + i) % rows.length];
      const text = this.items.get(Number(li.dataset.h))?.node.text || '';
      if (text.toLowerCase().startsWith(wanted)) return li;
    }
    return null;
  }
}
