// The menu bar (the selected node's application menu and a View menu) and context
// menus. A command goes to the host with the nodes it applies to.
import { el, label } from './dom.js';

const VIEW_MODES = ['Large icons', 'Small icons', 'List', 'Details'];

export class Menus {
  constructor(app) {
    this.app = app;
    this.bar = document.getElementById('menubar');
    this.context = document.getElementById('context');
    document.addEventListener('mousedown', (e) => {
      if (!e.target.closest('.menu')) this.closeAll();
    });
    document.addEventListener('keydown', (e) => { if (e.key === 'Escape') this.closeAll(); });
  }

  closeAll() {
    this.context.hidden = true;
    for (const open of this.bar.querySelectorAll('.menu')) open.remove();
    for (const top of this.bar.querySelectorAll('.open')) top.classList.remove('open');
  }

  async loadBar(handle) {
    const items = await this.app.request('menu', { node: handle, which: 'app' });
    const tops = items.filter((item) => item.items.length);
    tops.push({ text: '&View', items: this.viewItems() });
    this.bar.replaceChildren(...tops.map((top) => {
      const button = el('button', { class: 'menu-top', role: 'menuitem', text: label(top.text) });
      button.addEventListener('click', () => {
        const wasOpen = button.classList.contains('open');
        this.closeAll();
        if (wasOpen) return;
        button.classList.add('open');
        const rect = button.getBoundingClientRect();
        const menu = this.build(top.items, [this.app.selected]);
        menu.style.left = `${rect.left}px`;
        menu.style.top = `${rect.bottom}px`;
        this.bar.append(menu);
      });
      return button;
    }));
  }

  viewItems() {
    const mode = this.app.list.data.mode;
    const modes = this.app.list.data.modes || [3];
    return [
      ...VIEW_MODES.map((text, i) => ({ text, view: i, enabled: modes.includes(i), checked: mode === i, items: [] })),
      { text: '', command: 0, items: [] },
      { text: 'Refresh', refresh: true, enabled: true, items: [] },
      { text: 'Output view', output: true, enabled: true, checked: !document.getElementById('output').hidden, items: [] },
    ];
  }

  build(items, handles) {
    const menu = el('div', { class: 'menu', role: 'menu' });
    for (const item of items) {
      if (!item.text) {
        menu.append(el('div', { class: 'menu-sep', role: 'separator' }));
        continue;
      }
      const entry = el('button', {
        class: 'menu-item' + (item.checked ? ' checked' : '') + (item.items?.length ? ' has-submenu' : ''),
        role: 'menuitem', disabled: item.enabled === false, text: label(item.text),
      });
      if (item.items?.length) {
        entry.setAttribute('aria-haspopup', 'menu');
        entry.addEventListener('click', () => this.openSubmenu(menu, entry, item.items, handles));
        menu.append(entry);
        continue;
      }
      entry.addEventListener('click', () => {
        this.closeAll();
        if (item.view !== undefined) this.app.setViewMode(item.view);
        else if (item.refresh) this.app.refresh();
        else if (item.output) this.app.toggleOutput();
        else this.app.command(item.command, handles);
      });
      menu.append(entry);
    }
    return menu;
  }

  // Opens `items` beside `entry` of `menu`, in place of a submenu opened there before.
  openSubmenu(menu, entry, items, handles) {
    menu.submenu?.remove();
    const sub = this.build(items, handles);
    const rect = entry.getBoundingClientRect();
    sub.style.left = `${rect.right}px`;
    sub.style.top = `${rect.top}px`;
    this.bar.append(sub);  // closeAll takes it away with the others
    menu.submenu = sub;
    sub.querySelector('.menu-item:not([disabled])')?.focus();
  }

  async showContext(x, y, handles, which) {
    if (!handles.length) return;
    const items = await this.app.request('menu', { node: handles[0], which });
    if (!items.length) return;
    this.closeAll();
    const menu = this.build(items, handles);
    this.context.replaceChildren(...menu.childNodes);
    this.context.hidden = false;
    const width = 220;
    this.context.style.left = `${Math.min(x, window.innerWidth - width - 8)}px`;
    this.context.style.top = `${Math.min(y, window.innerHeight - this.context.offsetHeight - 8)}px`;
    this.context.querySelector('.menu-item:not([disabled])')?.focus();
  }
}
