// The menu bar (the selected node's application menu and a View menu) and context
// menus. A command goes to the host with the nodes it applies to. Menus are worked
// with the keyboard as on the desktop: F10 reaches the bar, arrows move, Enter runs an
// item, Escape closes and gives the focus back to where it was.
import { el, label } from './dom.js';
import { t } from './i18n.js';

const VIEW_MODES = ['Large icons', 'Small icons', 'List', 'Details'];

export class Menus {
  constructor(app) {
    this.app = app;
    this.bar = document.getElementById('menubar');
    this.context = document.getElementById('context');
    this.returnFocus = null; // what had the focus before a menu took it
    document.addEventListener('mousedown', (e) => {
      if (!e.target.closest('.menu')) this.closeAll();
    });
    document.addEventListener('keydown', (e) => {
      if (e.key === 'Escape' && this.isOpen()) {
        e.preventDefault();
        this.closeAll(true);
      } else if (e.key === 'F10' && !e.shiftKey && !e.target.closest('.window')) {
        e.preventDefault();
        this.focusBar();
      }
    });
    this.bar.addEventListener('keydown', (e) => this.onBarKey(e));
    this.context.addEventListener('keydown', (e) => this.onMenuKey(e, this.context));
  }

  isOpen() {
    return !this.context.hidden || !!this.bar.querySelector('.menu');
  }

  // `restore`: give the focus back to where it was before the menu (Escape, a command).
  closeAll(restore = false) {
    const hadFocus = this.context.contains(document.activeElement) || this.bar.contains(document.activeElement);
    this.context.hidden = true;
    for (const open of this.bar.querySelectorAll('.menu')) open.remove();
    for (const top of this.bar.querySelectorAll('.open')) {
      top.classList.remove('open');
      top.setAttribute('aria-expanded', 'false');
    }
    if (restore && hadFocus && this.returnFocus?.isConnected) this.returnFocus.focus();
    if (this.pendingBar) {
      const handle = this.pendingBar;
      this.pendingBar = 0;
      this.loadBar(handle);
    }
  }

  remember() {
    const active = document.activeElement;
    if (active && active !== document.body && !this.bar.contains(active) && !this.context.contains(active)) this.returnFocus = active;
  }

  focusBar() {
    this.remember();
    this.bar.querySelector('.menu-top')?.focus();
  }

  // The bar of the node `handle`, of its menu `items` when they came already. A menu
  // open meanwhile stays as it is; the bar is rebuilt when it closes.
  async loadBar(handle, items = null) {
    items ||= await this.app.request('menu', { node: handle, which: 'app' });
    if (this.bar.querySelector('.menu')) {
      this.pendingBar = handle;
      return;
    }
    const tops = items.filter((item) => item.items.length);
    tops.push({ text: '&View', items: this.viewItems() });
    const focused = this.bar.contains(document.activeElement) ? document.activeElement.textContent : null;
    this.bar.replaceChildren(...tops.map((top, i) => {
      const button = el('button', {
        class: 'menu-top', role: 'menuitem', 'aria-haspopup': 'menu', 'aria-expanded': 'false',
        tabindex: i === 0 ? '0' : '-1', text: t(label(top.text)),
      });
      button.addEventListener('focus', () => this.remember());
      button.addEventListener('click', (e) => {
        const wasOpen = button.classList.contains('open');
        this.closeAll();
        if (!wasOpen) this.openTop(button, top, e.detail === 0);
      });
      button.menuTop = top;
      return button;
    }));
    if (focused) [...this.bar.children].find((b) => b.textContent === focused)?.focus();
  }

  // Opens a menu of the bar under its button; `focusFirst` puts the focus on its
  // first item (keyboard), otherwise the button keeps it.
  openTop(button, top, focusFirst = false) {
    this.remember();
    button.classList.add('open');
    button.setAttribute('aria-expanded', 'true');
    const rect = button.getBoundingClientRect();
    // The View menu shows the list's mode as it is now.
    const items = top.text === '&View' ? this.viewItems() : top.items;
    const menu = this.build(items, [this.app.selected], t(label(top.text)));
    menu.style.left = `${rect.left}px`;
    menu.style.top = `${rect.bottom}px`;
    menu.addEventListener('keydown', (e) => this.onMenuKey(e, menu, button));
    this.bar.append(menu);
    if (focusFirst) this.focusItem(menu, 0);
  }

  onBarKey(e) {
    const tops = [...this.bar.querySelectorAll('.menu-top')];
    const index = tops.indexOf(e.target);
    if (index < 0) return;
    const open = (i, focusFirst) => {
      const button = tops[(i + tops.length) % tops.length];
      this.closeAll();
      this.rove(tops, button);
      this.openTop(button, button.menuTop, focusFirst);
    };
    switch (e.key) {
      case 'ArrowRight': this.rove(tops, tops[(index + 1) % tops.length]); break;
      case 'ArrowLeft': this.rove(tops, tops[(index - 1 + tops.length) % tops.length]); break;
      case 'Home': this.rove(tops, tops[0]); break;
      case 'End': this.rove(tops, tops[tops.length - 1]); break;
      case 'ArrowDown': case 'Enter': case ' ': open(index, true); break;
      default: return;
    }
    e.preventDefault();
  }

  rove(tops, button) {
    for (const top of tops) top.tabIndex = top === button ? 0 : -1;
    button.focus();
  }

  // Up and Down (wrapping), Home and End within an open menu; Left and Right move to
  // the next menu of the bar; Tab closes.
  onMenuKey(e, menu, button) {
    const items = [...menu.querySelectorAll('.menu-item:not([disabled])')];
    const index = items.indexOf(document.activeElement);
    switch (e.key) {
      case 'ArrowDown': this.focusItem(menu, index + 1); break;
      case 'ArrowUp': this.focusItem(menu, index < 0 ? -1 : index - 1); break;
      case 'Home': this.focusItem(menu, 0); break;
      case 'End': this.focusItem(menu, -1); break;
      case 'ArrowRight': case 'ArrowLeft': {
        if (!button) return;
        const tops = [...this.bar.querySelectorAll('.menu-top')];
        const next = tops[(tops.indexOf(button) + (e.key === 'ArrowRight' ? 1 : -1) + tops.length) % tops.length];
        this.closeAll();
        this.rove(tops, next);
        next.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
        break;
      }
      case 'Tab': this.closeAll(true); return;
      default: return;
    }
    e.preventDefault();
    e.stopPropagation();
  }

  focusItem(menu, index) {
    const items = [...menu.querySelectorAll('.menu-item:not([disabled])')];
    if (!items.length) return;
    items[((index % items.length) + items.length) % items.length].focus();
  }

  viewItems() {
    const mode = this.app.list.data.mode;
    const modes = this.app.list.data.modes || [3];
    return [
      ...VIEW_MODES.map((text, i) => ({ text, view: i, enabled: modes.includes(i), checked: mode === i, radio: true, items: [] })),
      { text: '', command: 0, items: [] },
      { text: 'Refresh', refresh: true, enabled: true, items: [] },
      { text: 'Output view', output: true, enabled: true, checked: !document.getElementById('output').hidden, toggle: true, items: [] },
    ];
  }

  build(items, handles, name) {
    const menu = el('div', { class: 'menu', role: 'menu', 'aria-label': name });
    for (const item of items) {
      if (!item.text) {
        menu.append(el('div', { class: 'menu-sep', role: 'separator' }));
        continue;
      }
      const checkable = item.radio || item.toggle || item.checked;
      const entry = el('button', {
        class: 'menu-item' + (item.checked ? ' checked' : '') + (item.items?.length ? ' has-submenu' : ''),
        tabindex: '-1',
        role: item.radio ? 'menuitemradio' : checkable ? 'menuitemcheckbox' : 'menuitem',
        'aria-checked': checkable ? String(!!item.checked) : null,
        disabled: item.enabled === false, text: t(label(item.text)),
      });
      if (item.items?.length) {
        entry.setAttribute('aria-haspopup', 'menu');
        entry.addEventListener('click', () => this.openSubmenu(menu, entry, item.items, handles));
        menu.append(entry);
        continue;
      }
      entry.addEventListener('click', () => {
        // The focus goes back first, so that a window the command opens returns it there.
        this.closeAll(true);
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

  // `from`: the element that opened it (the tree or the list), focused again on Escape.
  async showContext(x, y, handles, which, from = null) {
    if (!handles.length) return;
    const items = await this.app.request('menu', { node: handles[0], which });
    if (!items.length) return;
    this.closeAll();
    if (from) this.returnFocus = from; else this.remember();
    const menu = this.build(items, handles);
    this.context.replaceChildren(...menu.childNodes);
    this.context.setAttribute('aria-label', 'Context menu');
    this.context.hidden = false;
    const width = 220;
    this.context.style.left = `${Math.min(x, window.innerWidth - width - 8)}px`;
    this.context.style.top = `${Math.min(y, window.innerHeight - this.context.offsetHeight - 8)}px`;
    this.focusItem(this.context, 0);
  }
}
