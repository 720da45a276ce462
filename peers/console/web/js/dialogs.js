// Windows the host opens: dialogs, property sheets, wizards, message boxes, file
// dialogs and progress windows, drawn from the models the host sends. Every change
// the user makes goes to the host, which may correct it.
//
// Keyboard: a modal window keeps the focus inside it (Tab wraps) and gives it back to
// where it came from when it closes; Escape cancels; Enter presses the default button.
import { el, label } from './dom.js';
import { t } from './i18n.js';

const IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;
const WIZBACK = 12323, WIZNEXT = 12324, WIZFINISH = 12325;
// Plain letters in a coloured badge: the symbol characters need fonts a machine may lack.
const ICONS = { information: 'i', warning: '!', error: '×' };
const FOCUSABLE = 'button, input, select, textarea, a[href], [tabindex]:not([tabindex="-1"])';

// The elements of `box` that Tab reaches, in order.
function tabStops(box) {
  return [...box.querySelectorAll(FOCUSABLE)].filter((e) => !e.disabled && e.tabIndex >= 0 && e.getClientRects().length);
}

// Up, Down, Home and End among `elements`, which share one tab stop: moves the stop
// and the focus, and returns the index moved to, or -1 for any other key.
function roveVertically(elements, index, key) {
  const to = { ArrowDown: index + 1, ArrowUp: index - 1, Home: 0, End: elements.length - 1 }[key];
  if (to === undefined) return -1;
  const target = elements[Math.max(0, Math.min(elements.length - 1, to))];
  for (const other of elements) other.tabIndex = other === target ? 0 : -1;
  target.focus();
  return elements.indexOf(target);
}

// What names a focused element across a rebuild of its window: its kind and its label.
function focusKey(element) {
  const name = element.dataset.key || element.getAttribute('aria-label') || element.textContent.trim();
  return `${element.tagName}|${element.getAttribute('role') || ''}|${name}`;
}

export class Windows {
  constructor(app) {
    this.app = app;
    this.layer = document.getElementById('windows');
    this.open = new Map(); // window id -> { model, frame }
    // Values typed and not yet answered, per "window:control": while some are on
    // their way, the field being typed in keeps what the user typed since.
    this.typing = new Map();
    // A modal window keeps the focus: what gets it outside is sent back in.
    document.addEventListener('focusin', (e) => {
      const top = this.topModal();
      if (top && !top.frame.contains(e.target)) this.focusInto(top.box);
    });
  }

  topModal() {
    const entries = [...this.open.values()].filter((entry) => entry.model.modal && entry.box);
    return entries[entries.length - 1];
  }

  // The first control of a window; without one, its default button (a wizard's
  // summary page finishes with Enter).
  focusInto(box) {
    const body = box.querySelector('.window-body');
    const primary = box.querySelector('.window-buttons .primary:not([disabled])');
    (box.querySelector('[autofocus]') || (body && tabStops(body)[0]) || primary || tabStops(box)[0])?.focus();
  }

  send(id, input) {
    return this.app.request('window', { window: id, ...input }).catch((e) => this.app.status(e.message));
  }

  opened(model) {
    // A dialog the plug-in shows without waiting is a form view beside the console
    // (a restore view): the console stays usable around it.
    const formView = model.kind === 'dialog' && !model.modal;
    const frame = el('div', { class: 'window-frame' + (model.kind === 'progress' ? ' modeless' : '') + (formView ? ' formview' : ''), 'data-window': model.id });
    const active = document.activeElement;
    const returnTo = active && active !== document.body ? active : null;
    this.open.set(model.id, { model, frame, returnTo });
    this.layer.append(frame);
    this.render(model);
  }

  changed(model) {
    if (!this.open.has(model.id)) return;
    this.render(model);
  }

  closed(id) {
    const entry = this.open.get(id);
    if (!entry) return;
    const hadFocus = entry.frame.contains(document.activeElement) || document.activeElement === document.body;
    entry.frame.remove();
    this.open.delete(id);
    if (!hadFocus) return;
    const top = this.topModal();
    if (entry.returnTo?.isConnected && (!top || top.frame.contains(entry.returnTo))) entry.returnTo.focus();
    else if (top) this.focusInto(top.box);
    else document.getElementById('tree').focus();
  }

  render(model) {
    const entry = this.open.get(model.id);
    const previous = entry.model;
    entry.model = model;
    const structural = !entry.box || previous.kind !== model.kind || previous.active !== model.active ||
      model.kind === 'filedialog' || model.kind === 'messagebox';
    if (!structural && (model.kind === 'dialog' || model.kind === 'sheet')) {
      this.updateValues(entry, model);
      return;
    }
    if (!structural && model.kind === 'progress') {
      this.updateProgress(entry, model);
      return;
    }
    const focused = entry.box && entry.box.contains(document.activeElement) ? focusKey(document.activeElement) : null;
    const box = this.build(model);
    entry.frame.replaceChildren(box);
    entry.box = box;
    // A rebuilt window (another tab, the next wizard page, another folder) keeps the
    // focus on the same control when it is still there.
    const same = focused && [...box.querySelectorAll(FOCUSABLE)].find((e) => focusKey(e) === focused && !e.disabled);
    if (same) same.focus(); else this.focusInto(box);
    if (model.kind === 'sheet' && model.wizard && previous.active !== model.active) {
      this.app.announce(box.querySelector('.wizard-step').textContent);
    }
  }

  build(model) {
    switch (model.kind) {
      case 'dialog': return this.buildDialog(model);
      case 'sheet': return this.buildSheet(model);
      case 'messagebox': return this.buildMessageBox(model);
      case 'filedialog': return this.buildFileDialog(model);
      case 'progress': return this.buildProgress(model);
      default: return el('div');
    }
  }

  box(model, title, body, buttons, onEscape) {
    const titleId = `window-title-${model.id}`;
    const box = el('div', {
      class: `window ${model.kind}`, role: model.kind === 'messagebox' ? 'alertdialog' : 'dialog',
      'aria-modal': model.modal ? 'true' : null, 'aria-labelledby': titleId,
    }, el('div', { class: 'window-title', id: titleId, text: title }), body,
    buttons.length ? el('div', { class: 'window-buttons' }, ...buttons) : null);
    box.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        onEscape();
      } else if (e.key === 'Tab' && model.modal) {
        this.wrapTab(box, e);
      }
    });
    return box;
  }

  // Tab from the last stop goes to the first, Shift+Tab from the first to the last.
  wrapTab(box, e) {
    const stops = tabStops(box);
    if (!stops.length) return;
    const [first, last] = [stops[0], stops[stops.length - 1]];
    const active = document.activeElement;
    if (e.shiftKey && (active === first || !box.contains(active))) {
      e.preventDefault();
      last.focus();
    } else if (!e.shiftKey && (active === last || !box.contains(active))) {
      e.preventDefault();
      first.focus();
    }
  }

  button(text, onClick, { primary = false, disabled = false, id } = {}) {
    return el('button', { class: primary ? 'primary' : '', disabled, text: t(text), onclick: onClick, 'data-button': id });
  }

  // The controls of a dialog or a page, on the template's grid.
  buildControls(windowId, set, page) {
    const grid = el('div', { class: 'controls', style: `grid-template-columns:repeat(${set.columns}, auto)` });
    for (const control of set.controls) {
      const cell = el('div', {
        class: `control control-${control.type}`, 'data-id': control.id, hidden: !control.visible,
        style: `grid-row:${control.row + 1};grid-column:${control.column + 1} / span ${control.span}`,
      }, this.buildControl(windowId, control, page));
      grid.append(cell);
    }
    return grid;
  }

  buildControl(windowId, c, page) {
    const key = `${windowId}:${c.id}`;
    const set = (text) => {
      this.typing.set(key, (this.typing.get(key) || 0) + 1);
      return this.send(windowId, { action: 'set', id: c.id, text: String(text), page })
        .finally(() => this.typing.set(key, this.typing.get(key) - 1));
    };
    const disabled = !c.enabled;
    switch (c.type) {
      case 'static': return el('span', { class: 'static', text: c.text || label(c.label) });
      case 'edit': case 'time': case 'password': case 'date':
        return el('input', { type: c.type === 'edit' ? 'text' : c.type, value: c.text, disabled, 'aria-label': c.label, oninput: (e) => set(e.target.value) });
      case 'number':
        return el('input', { type: 'number', value: c.text, min: c.min, max: c.max, disabled, 'aria-label': c.label, oninput: (e) => set(e.target.value) });
      case 'check':
        return el('label', { class: 'check' }, el('input', { type: 'checkbox', checked: c.text === '1', disabled, onchange: (e) => set(e.target.checked ? '1' : '0') }), label(c.label));
      case 'radio':
        return el('fieldset', { disabled }, el('legend', { text: label(c.label) }), ...c.items.map((item, i) =>
          el('label', { class: 'check' }, el('input', { type: 'radio', name: `r${windowId}-${c.id}`, 'data-key': `${c.id}:${i}`, value: i, checked: Number(c.text) === i, onchange: () => set(i) }), item)));
      case 'combo': {
        const listId = `l${windowId}-${c.id}`;
        return el('span', {}, el('input', { type: 'text', list: listId, value: c.text, disabled, 'aria-label': c.label, oninput: (e) => set(e.target.value) }),
          el('datalist', { id: listId }, ...c.items.map((item) => el('option', { value: item }))));
      }
      // Like the other fields, a drop-down list is named for assistive technology only:
      // its visible label is the static text the template puts beside it.
      case 'droplist':
        return el('select', { disabled, 'data-key': c.id, 'aria-label': c.label, onchange: (e) => set(e.target.value) },
          el('option', { value: -1, text: '' }), ...c.items.map((item, i) => el('option', { value: i, text: item, selected: Number(c.text) === i })));
      case 'progress':
        return el('progress', { value: Number(c.text), max: c.max || 100, 'aria-label': c.label || 'Progress' });
      case 'button': case 'link':
        return el('button', { class: c.type, disabled, text: label(c.label), onclick: () => this.send(windowId, { action: 'button', id: c.id, page }) });
      case 'messagelist':
        return el('div', { class: 'messagelist', role: 'log', tabindex: '0', 'aria-label': c.label || 'Messages' }, ...c.items.map((line) => el('div', { text: line })));
      case 'listview': return this.buildListControl(windowId, c, page);
      case 'tree': return this.buildTreeControl(windowId, c, page, c.tree, []);
      default: return el('span', { text: label(c.label) });
    }
  }

  // A list control is a grid with one tab stop, its current row: Up, Down, Home and
  // End select, Ctrl+arrows move without selecting and Ctrl+Space adds or removes.
  buildListControl(windowId, c, page) {
    const sortBy = (i) => this.send(windowId, { action: 'sort', id: c.id, column: i, page });
    const head = el('tr', {}, ...c.columns.map((column, i) => {
      const sorted = c.sortColumn === i;
      return el('th', { style: `width:${column.width}px`, 'aria-sort': sorted ? (c.sortAscending ? 'ascending' : 'descending') : null },
        el('button', { class: 'sort', 'data-key': `${c.id}:sort${i}`, text: column.caption, onclick: () => sortBy(i) }),
        sorted ? el('span', { 'aria-hidden': 'true', text: c.sortAscending ? ' ▲' : ' ▼' }) : null);
    }));
    const choose = (rows) => this.send(windowId, { action: 'rows', id: c.id, rows, page });
    const toggled = (r) => (c.selected.includes(r) ? c.selected.filter((x) => x !== r) : [...c.selected, r]);
    const current = Math.max(0, c.rows.length ? Math.min(c.rows.length - 1, c.selected[0] ?? 0) : 0);
    const rows = c.rows.map((cells, r) => el('tr', {
      class: c.selected.includes(r) ? 'selected' : '', tabindex: r === current ? '0' : '-1', 'data-key': `${c.id}:row${r}`,
      'aria-selected': c.selected.includes(r) ? 'true' : 'false',
      onclick: (e) => choose(e.ctrlKey ? toggled(r) : [r]),
    }, ...cells.map((cell) => el('td', { text: cell }))));
    const body = el('tbody', {}, ...rows);
    body.addEventListener('keydown', (e) => {
      const r = rows.indexOf(e.target);
      if (r < 0) return;
      const moved = roveVertically(rows, r, e.key);
      if (moved >= 0) {
        if (!e.ctrlKey) choose([moved]);
      } else if (e.key === ' ') {
        choose(e.ctrlKey ? toggled(r) : [r]);
      } else {
        return;
      }
      e.preventDefault();
    });
    return el('table', { class: 'listcontrol', role: 'grid', 'aria-multiselectable': 'true', 'aria-label': c.label }, el('thead', {}, head), body);
  }

  buildTreeControl(windowId, c, page, entries, path) {
    return el('ul', { class: 'treecontrol' }, ...entries.map((entry, i) => el('li', {},
      el('label', { class: 'check' }, el('input', { type: 'checkbox', 'data-key': `${c.id}:${[...path, i].join('.')}`, checked: entry.checked, onchange: (e) => this.send(windowId, { action: 'check', id: c.id, path: [...path, i], checked: e.target.checked, page }) }), entry.text),
      entry.children.length ? this.buildTreeControl(windowId, c, page, entry.children, [...path, i]) : null)));
  }

  // Values the host set (a corrected field, an enabled box) without rebuilding, so the
  // field being typed in keeps its focus and caret.
  updateValues(entry, model) {
    const sets = model.kind === 'sheet' ? [model.pages[model.active]] : [model.dialog];
    for (const set of sets) {
      for (const c of set.controls) {
        const cell = entry.box.querySelector(`.control[data-id="${c.id}"]`);
        if (!cell) continue;
        cell.hidden = !c.visible;
        if (['listview', 'tree', 'messagelist', 'static', 'radio', 'droplist', 'progress'].includes(c.type)) {
          const focused = cell.contains(document.activeElement) ? focusKey(document.activeElement) : null;
          cell.replaceChildren(this.buildControl(model.id, c, model.kind === 'sheet' ? model.active : undefined));
          if (focused) [...cell.querySelectorAll(FOCUSABLE), ...cell.querySelectorAll('tr')].find((e) => focusKey(e) === focused)?.focus();
          continue;
        }
        if (c.type === 'button' || c.type === 'link') {
          // A window may rename its button (a Cancel that becomes Close when done).
          const button = cell.querySelector('button');
          if (button) {
            button.disabled = !c.enabled;
            button.textContent = label(c.label);
          }
          continue;
        }
        const input = cell.querySelector('input');
        if (!input) continue;
        input.disabled = !c.enabled;
        const typing = input === document.activeElement && this.typing.get(`${model.id}:${c.id}`) > 0;
        if (input.type === 'checkbox') input.checked = c.text === '1';
        else if (input.value !== c.text && !typing) {
          const caret = input === document.activeElement ? input.selectionStart : null;
          input.value = c.text;
          if (caret !== null && (input.type === 'text' || input.type === 'password')) input.setSelectionRange(caret, caret);
        }
      }
    }
    if (model.kind === 'sheet' && model.wizard) {
      const buttons = entry.box.querySelectorAll('[data-button]');
      for (const button of buttons) {
        const id = Number(button.dataset.button);
        if (id === WIZBACK) button.disabled = !model.back;
        if (id === WIZNEXT) button.disabled = !model.next;
        if (id === WIZFINISH) button.disabled = !model.finish;
      }
    }
  }

  buildDialog(model) {
    const press = (id) => this.send(model.id, { action: 'button', id });
    const body = el('form', { class: 'window-body', onsubmit: (e) => { e.preventDefault(); press(IDOK); } },
      this.buildControls(model.id, model.dialog), el('button', { type: 'submit', hidden: true }));
    // A form view has no OK: its node's page carries the actions; Close cancels it. A
    // window whose buttons are among its controls gets none besides.
    const buttons = model.dialog.ownButtons ? []
      : model.modal ? [this.button('OK', () => press(IDOK), { primary: true }), this.button('Cancel', () => press(IDCANCEL))]
        : [this.button('Close', () => press(IDCANCEL))];
    return this.box(model, model.dialog.caption, body, buttons, () => press(IDCANCEL));
  }

  buildSheet(model) {
    const press = (id) => this.send(model.id, { action: 'button', id });
    const page = model.pages[model.active];
    const tabId = (i) => `window-${model.id}-tab-${i}`;
    const tabs = model.wizard
      ? el('div', { class: 'wizard-step', text: `Step ${model.active + 1} of ${model.pages.length}: ${page.caption}` })
      : this.buildTabs(model, tabId);
    const controls = this.buildControls(model.id, page, model.active);
    if (!model.wizard) {
      controls.setAttribute('role', 'tabpanel');
      controls.setAttribute('aria-labelledby', tabId(model.active));
    }
    const body = el('form', { class: 'window-body', onsubmit: (e) => { e.preventDefault(); press(model.wizard ? (model.next ? WIZNEXT : WIZFINISH) : IDOK); } },
      tabs, controls, el('button', { type: 'submit', hidden: true }));
    const buttons = model.wizard
      ? [this.button('< Back', () => press(WIZBACK), { disabled: !model.back, id: WIZBACK }),
        this.button('Next >', () => press(WIZNEXT), { disabled: !model.next, primary: model.next, id: WIZNEXT }),
        this.button('Finish', () => press(WIZFINISH), { disabled: !model.finish, primary: model.finish, id: WIZFINISH }),
        this.button('Cancel', () => press(IDCANCEL))]
      : [this.button('OK', () => press(IDOK), { primary: true }), this.button('Cancel', () => press(IDCANCEL))];
    return this.box(model, model.caption, body, buttons, () => press(IDCANCEL));
  }

  // The pages' tabs: one tab stop, Left and Right (Home, End) go to another page.
  buildTabs(model, tabId) {
    const go = (i) => this.send(model.id, { action: 'page', index: i });
    const count = model.pages.length;
    const list = el('div', { class: 'tabs', role: 'tablist', 'aria-label': model.caption }, ...model.pages.map((p, i) => el('button', {
      role: 'tab', id: tabId(i), class: i === model.active ? 'tab active' : 'tab', 'aria-selected': i === model.active ? 'true' : 'false',
      tabindex: i === model.active ? '0' : '-1', text: p.caption, onclick: () => go(i),
    })));
    list.addEventListener('keydown', (e) => {
      const to = { ArrowRight: model.active + 1, ArrowLeft: model.active - 1, Home: 0, End: count - 1 }[e.key];
      if (to === undefined) return;
      e.preventDefault();
      const next = (to + count) % count;
      list.children[next].focus(); // the rebuilt sheet keeps the focus on this tab
      go(next);
    });
    return list;
  }

  buildMessageBox(model) {
    const answer = (button) => this.send(model.id, { action: 'answer', button });
    const buttons = {
      ok: [[IDOK, 'OK']], okcancel: [[IDOK, 'OK'], [IDCANCEL, 'Cancel']], yesno: [[IDYES, 'Yes'], [IDNO, 'No']],
    }[model.buttons].map(([id, text], i) => {
      const b = this.button(text, () => answer(id), { primary: i === 0 });
      if (i === 0) b.setAttribute('autofocus', '');
      return b;
    });
    const body = el('div', { class: 'window-body message' },
      model.icon ? el('span', { class: `message-icon ${model.icon}`, 'aria-hidden': 'true', text: ICONS[model.icon] }) : null,
      el('p', { class: 'message-text', id: `window-text-${model.id}`, text: model.text }));
    const box = this.box(model, model.caption || document.title, body, buttons, () => this.send(model.id, { action: 'close' }));
    box.setAttribute('aria-describedby', `window-text-${model.id}`);
    return box;
  }

  buildFileDialog(model) {
    const name = el('input', { type: 'text', value: model.fileName, 'aria-label': 'File name', autofocus: true });
    const choose = () => this.send(model.id, { action: 'choose', name: name.value });
    const open = (entry) => (entry.folder ? this.send(model.id, { action: 'folder', path: entry.name }) : (name.value = entry.name, choose()));
    const entries = model.entries.map((entry, i) => el('div', {
      class: 'file-entry' + (entry.folder ? ' folder' : ''), tabindex: i === 0 ? '0' : '-1', role: 'option',
      'aria-selected': !entry.folder && entry.name === model.fileName ? 'true' : 'false',
      onclick: () => { if (!entry.folder) name.value = entry.name; },
      ondblclick: () => open(entry),
    }, el('img', { src: `/app/icons/${entry.folder ? 'folder' : 'file'}.svg`, alt: '', class: 'icon' }), el('span', { text: entry.name }),
    el('span', { class: 'file-size', text: entry.folder ? '' : `${Math.ceil(entry.size / 1024)} KB` })));
    const body = el('form', { class: 'window-body', onsubmit: (e) => { e.preventDefault(); choose(); } },
      el('div', { class: 'file-folder' },
        el('button', { type: 'button', title: 'Up one level', onclick: () => this.send(model.id, { action: 'folder', path: '..' }) }, el('img', { src: '/app/icons/up.svg', alt: 'Up' })),
        el('input', {
          type: 'text', value: model.folder, 'aria-label': 'Folder',
          // Enter here opens the folder; it does not save.
          onkeydown: (e) => { if (e.key === 'Enter') { e.preventDefault(); this.send(model.id, { action: 'folder', path: e.target.value }); } },
        })),
      this.fileList(entries, model.entries, name, open),
      model.error ? el('div', { class: 'file-error', role: 'alert', text: model.error }) : null,
      el('label', { class: 'field' }, 'File name', name),
      el('label', { class: 'field' }, 'Type', el('select', { onchange: (e) => this.send(model.id, { action: 'filter', index: Number(e.target.value) }) },
        ...model.filters.map((f, i) => el('option', { value: i, text: f, selected: i === model.filter })))),
      el('button', { type: 'submit', hidden: true }));
    return this.box(model, model.open ? 'Open' : 'Save As', body,
      [this.button(model.open ? 'Open' : 'Save', choose, { primary: true }), this.button('Cancel', () => this.send(model.id, { action: 'cancel' }))],
      () => this.send(model.id, { action: 'cancel' }));
  }

  // The folder's entries: one tab stop; Up, Down, Home and End move, Space takes a
  // file's name, Enter opens a folder or chooses a file.
  fileList(elements, entries, name, open) {
    const list = el('div', { class: 'file-list', role: 'listbox', 'aria-label': 'Files' }, ...elements);
    list.addEventListener('keydown', (e) => {
      const i = elements.indexOf(e.target);
      if (i < 0) return;
      if (e.key === 'Enter') {
        open(entries[i]);
      } else if (e.key === ' ') {
        if (!entries[i].folder) name.value = entries[i].name;
        for (const [j, other] of elements.entries()) other.setAttribute('aria-selected', j === i && !entries[i].folder ? 'true' : 'false');
      } else if (roveVertically(elements, i, e.key) < 0) {
        return;
      }
      e.preventDefault();
    });
    return list;
  }

  buildProgress(model) {
    const body = el('div', { class: 'window-body' }, el('p', { class: 'progress-text', id: `window-text-${model.id}`, role: 'status', text: model.text }),
      el('progress', { value: model.position, max: model.range, 'aria-labelledby': `window-title-${model.id}` }));
    return this.box(model, model.title, body, [this.button('Cancel', () => this.send(model.id, { action: 'cancel' }))],
      () => this.send(model.id, { action: 'cancel' }));
  }

  updateProgress(entry, model) {
    entry.box.querySelector('.progress-text').textContent = model.text;
    const bar = entry.box.querySelector('progress');
    bar.max = model.range;
    bar.value = model.position;
  }
}
