// Windows the host opens: dialogs, property sheets, wizards, message boxes, file
// dialogs and progress windows, drawn from the models the host sends. Every change
// the user makes goes to the host, which may correct it.
import { el } from './dom.js';

const IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;
const WIZBACK = 12323, WIZNEXT = 12324, WIZFINISH = 12325;
const ICONS = { information: 'ℹ', warning: '⚠', error: '⛔' };

export class Windows {
  constructor(app) {
    this.app = app;
    this.layer = document.getElementById('windows');
    this.open = new Map(); // window id -> { model, frame }
    // Values typed and not yet answered, per "window:control": while some are on
    // their way, the field being typed in keeps what the user typed since.
    this.typing = new Map();
  }

  send(id, input) {
    return this.app.request('window', { window: id, ...input }).catch((e) => this.app.status(e.message));
  }

  opened(model) {
    const frame = el('div', { class: 'window-frame' + (model.kind === 'progress' ? ' modeless' : ''), 'data-window': model.id });
    this.open.set(model.id, { model, frame });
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
    entry.frame.remove();
    this.open.delete(id);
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
    const box = this.build(model);
    entry.frame.replaceChildren(box);
    entry.box = box;
    (box.querySelector('[autofocus]') || box.querySelector('input, select, button'))?.focus();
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
    const box = el('div', { class: `window ${model.kind}`, role: 'dialog', 'aria-modal': model.modal ? 'true' : null, 'aria-label': title },
      el('div', { class: 'window-title', text: title }), body, el('div', { class: 'window-buttons' }, ...buttons));
    box.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') { e.stopPropagation(); onEscape(); }
    });
    return box;
  }

  button(text, onClick, { primary = false, disabled = false, id } = {}) {
    return el('button', { class: primary ? 'primary' : '', disabled, text, onclick: onClick, 'data-button': id });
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
      case 'static': return el('span', { class: 'static', text: c.text || c.label });
      case 'edit': case 'time': case 'password': case 'date':
        return el('input', { type: c.type === 'edit' ? 'text' : c.type, value: c.text, disabled, 'aria-label': c.label, oninput: (e) => set(e.target.value) });
      case 'number':
        return el('input', { type: 'number', value: c.text, min: c.min, max: c.max, disabled, 'aria-label': c.label, oninput: (e) => set(e.target.value) });
      case 'check':
        return el('label', { class: 'check' }, el('input', { type: 'checkbox', checked: c.text === '1', disabled, onchange: (e) => set(e.target.checked ? '1' : '0') }), c.label);
      case 'radio':
        return el('fieldset', { disabled }, el('legend', { text: c.label }), ...c.items.map((item, i) =>
          el('label', { class: 'check' }, el('input', { type: 'radio', name: `r${windowId}-${c.id}`, value: i, checked: Number(c.text) === i, onchange: () => set(i) }), item)));
      case 'combo': {
        const listId = `l${windowId}-${c.id}`;
        return el('span', {}, el('input', { type: 'text', list: listId, value: c.text, disabled, 'aria-label': c.label, oninput: (e) => set(e.target.value) }),
          el('datalist', { id: listId }, ...c.items.map((item) => el('option', { value: item }))));
      }
      case 'droplist':
        return el('label', { class: 'field' }, c.label, el('select', { disabled, onchange: (e) => set(e.target.value) },
          el('option', { value: -1, text: '' }), ...c.items.map((item, i) => el('option', { value: i, text: item, selected: Number(c.text) === i }))));
      case 'progress':
        return el('progress', { value: Number(c.text), max: c.max || 100 });
      case 'button': case 'link':
        return el('button', { class: c.type, disabled, text: c.label, onclick: () => this.send(windowId, { action: 'button', id: c.id, page }) });
      case 'messagelist':
        return el('div', { class: 'messagelist', role: 'log' }, ...c.items.map((line) => el('div', { text: line })));
      case 'listview': return this.buildListControl(windowId, c, page);
      case 'tree': return this.buildTreeControl(windowId, c, page, c.tree, []);
      default: return el('span', { text: c.label });
    }
  }

  buildListControl(windowId, c, page) {
    const head = el('tr', {}, ...c.columns.map((column, i) => el('th', {
      style: `width:${column.width}px`, text: column.caption + (c.sortColumn === i ? (c.sortAscending ? ' ▲' : ' ▼') : ''),
      onclick: () => this.send(windowId, { action: 'sort', id: c.id, column: i, page }),
    })));
    const rows = c.rows.map((cells, r) => el('tr', {
      class: c.selected.includes(r) ? 'selected' : '',
      onclick: (e) => {
        const chosen = e.ctrlKey ? (c.selected.includes(r) ? c.selected.filter((x) => x !== r) : [...c.selected, r]) : [r];
        this.send(windowId, { action: 'rows', id: c.id, rows: chosen, page });
      },
    }, ...cells.map((cell) => el('td', { text: cell }))));
    return el('table', { class: 'listcontrol', 'aria-label': c.label }, el('thead', {}, head), el('tbody', {}, ...rows));
  }

  buildTreeControl(windowId, c, page, entries, path) {
    return el('ul', { class: 'treecontrol' }, ...entries.map((entry, i) => el('li', {},
      el('label', { class: 'check' }, el('input', { type: 'checkbox', checked: entry.checked, onchange: (e) => this.send(windowId, { action: 'check', id: c.id, path: [...path, i], checked: e.target.checked, page }) }), entry.text),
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
          cell.replaceChildren(this.buildControl(model.id, c, model.kind === 'sheet' ? model.active : undefined));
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
    return this.box(model, model.dialog.caption, body,
      [this.button('OK', () => press(IDOK), { primary: true }), this.button('Cancel', () => press(IDCANCEL))], () => press(IDCANCEL));
  }

  buildSheet(model) {
    const press = (id) => this.send(model.id, { action: 'button', id });
    const page = model.pages[model.active];
    const tabs = model.wizard
      ? el('div', { class: 'wizard-step', text: `Step ${model.active + 1} of ${model.pages.length}: ${page.caption}` })
      : el('div', { class: 'tabs', role: 'tablist' }, ...model.pages.map((p, i) => el('button', {
        role: 'tab', class: i === model.active ? 'tab active' : 'tab', 'aria-selected': i === model.active ? 'true' : 'false',
        text: p.caption, onclick: () => this.send(model.id, { action: 'page', index: i }),
      })));
    const body = el('form', { class: 'window-body', onsubmit: (e) => { e.preventDefault(); press(model.wizard ? (model.next ? WIZNEXT : WIZFINISH) : IDOK); } },
      tabs, this.buildControls(model.id, page, model.active), el('button', { type: 'submit', hidden: true }));
    const buttons = model.wizard
      ? [this.button('< Back', () => press(WIZBACK), { disabled: !model.back, id: WIZBACK }),
        this.button('Next >', () => press(WIZNEXT), { disabled: !model.next, primary: model.next, id: WIZNEXT }),
        this.button('Finish', () => press(WIZFINISH), { disabled: !model.finish, primary: model.finish, id: WIZFINISH }),
        this.button('Cancel', () => press(IDCANCEL))]
      : [this.button('OK', () => press(IDOK), { primary: true }), this.button('Cancel', () => press(IDCANCEL))];
    return this.box(model, model.caption, body, buttons, () => press(IDCANCEL));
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
      el('p', { class: 'message-text', text: model.text }));
    return this.box(model, model.caption || document.title, body, buttons, () => this.send(model.id, { action: 'close' }));
  }

  buildFileDialog(model) {
    const name = el('input', { type: 'text', value: model.fileName, 'aria-label': 'File name', autofocus: true });
    const choose = () => this.send(model.id, { action: 'choose', name: name.value });
    const entries = model.entries.map((entry) => el('div', {
      class: 'file-entry' + (entry.folder ? ' folder' : ''), tabindex: '0', role: 'option',
      onclick: () => { if (!entry.folder) name.value = entry.name; },
      ondblclick: () => (entry.folder ? this.send(model.id, { action: 'folder', path: entry.name }) : (name.value = entry.name, choose())),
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
      el('div', { class: 'file-list', role: 'listbox' }, ...entries),
      model.error ? el('div', { class: 'file-error', role: 'alert', text: model.error }) : null,
      el('label', { class: 'field' }, 'File name', name),
      el('label', { class: 'field' }, 'Type', el('select', { onchange: (e) => this.send(model.id, { action: 'filter', index: Number(e.target.value) }) },
        ...model.filters.map((f, i) => el('option', { value: i, text: f, selected: i === model.filter })))),
      el('button', { type: 'submit', hidden: true }));
    return this.box(model, model.open ? 'Open' : 'Save As', body,
      [this.button(model.open ? 'Open' : 'Save', choose, { primary: true }), this.button('Cancel', () => this.send(model.id, { action: 'cancel' }))],
      () => this.send(model.id, { action: 'cancel' }));
  }

  buildProgress(model) {
    const body = el('div', { class: 'window-body' }, el('p', { class: 'progress-text', text: model.text }),
      el('progress', { value: model.position, max: model.range }));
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
