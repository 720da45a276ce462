// The list of the selected node's children in four view modes (large icons, small
// icons, list, details). Only the rows in sight are in the document: a list of
// thousands of rows costs what a screenful costs. To a screen reader it is a grid in
// every mode: aria-rowcount and aria-rowindex tell the whole size and each row's place,
// and the current row is the grid's active descendant while the focus stays on it.
import { el, iconUrl } from './dom.js';

const GEOMETRY = {
  0: { width: 104, height: 88, className: 'mode-large' },
  1: { width: 220, height: 30, className: 'mode-small' },
  2: { width: 0, height: 26, className: 'mode-list' },
  3: { width: 0, height: 28, className: 'mode-report' },
};

export class ListView {
  constructor(container, app) {
    this.container = container;
    this.app = app;
    this.header = container.querySelector('#list-header');
    // The grid scrolls itself (the header row sticks at its top), so the element that
    // scrolls is the one that has the focus.
    this.viewport = container.querySelector('#list-grid');
    this.spacer = container.querySelector('#list-spacer');
    this.data = { rows: [], columns: [], mode: 3 };
    this.order = [];
    this.selected = new Set();
    this.anchor = -1;
    this.current = -1; // the position the keyboard is on
    this.sort = { column: -1, ascending: true };
    this.drawn = new Map(); // row index -> element
    this.viewport.addEventListener('scroll', () => this.draw());
    new ResizeObserver(() => this.draw(true)).observe(this.viewport);
    this.viewport.addEventListener('keydown', (e) => this.onKey(e));
    this.viewport.addEventListener('contextmenu', (e) => {
      if (e.target === this.viewport || e.target === this.spacer) {
        e.preventDefault();
        this.app.menus.showContext(e.clientX, e.clientY, [this.app.selected], 'tree');
      }
    });
  }

  show(data) {
    // A long list's first answer holds the rows in sight, the others are asked for once
    // those are painted (fetchRest). Until they come, each stands in a row of its own
    // whose handle (below 0) tells its place: it can be selected like any other.
    const received = data.rows.length;
    for (let i = received; i < (data.count || 0); i++) data.rows.push({ h: -(i + 1), icon: 0, cells: [], kids: false, pending: true });
    const sameNode = this.data.h === data.h;
    const selectedBefore = this.selected.size;
    this.data = data;
    this.order = data.rows.map((_, i) => i);
    if (!sameNode) {
      this.selected.clear();
      this.anchor = -1;
      this.current = -1;
      this.sort = { column: -1, ascending: true };
      this.viewport.scrollTop = 0;
    } else if (!data.rest) {
      // Read again: rows that went leave the selection. While the rest of a long list
      // is still to come, a chosen row down the list is not gone, only not here yet.
      const alive = new Set(data.rows.map((r) => r.h));
      this.selected = new Set([...this.selected].filter((h) => alive.has(h)));
    }
    this.applySort();
    this.drawHeader();
    this.draw(true);
    // Rows that went (deleted, moved) leave the selection: the page follows.
    if (sameNode && this.selected.size !== selectedBefore) this.app.selectionChanged(this.selectedHandles());
    if (data.rest) this.fetchRest(data, received);
  }

  // The rows of a long list after its first answer, asked for once that is painted
  // and in parts, so that no answer holds the page for long (parsing thousands of rows
  // would hold the first paint back, and every click and key after it). They take
  // their places; the selection (of rows still to come too), the sort and the scroll
  // position stay. A list that changed meanwhile is read again.
  fetchRest(data, from) {
    const part = 5000;
    requestAnimationFrame(() => setTimeout(async () => {
      for (let at = from; at < data.count; at += part) {
        if (this.data !== data) return;
        const answer = await this.app.request('listrows', { node: data.h, from: at, count: part }).catch(() => null);
        if (this.data !== data || !answer) return;
        if (answer.count !== data.count) {
          if (data.h === this.app.selected) this.app.loadList();
          return;
        }
        answer.rows.forEach((row, i) => { data.rows[at + i] = row; });
        const end = at + answer.rows.length;
        const arrived = (h) => h < 0 && -h - 1 < end;
        const waiting = [...this.selected].some(arrived);
        if (waiting) this.selected = new Set([...this.selected].map((h) => (arrived(h) ? data.rows[-h - 1].h : h)));
        data.rest = end < data.count;
        // The sort waits for the last part: any row may come first.
        if (data.rest) this.draw(true); else this.show(data);
        if (waiting) this.app.selectionChanged(this.selectedHandles());
      }
    }));
  }

  // How many rows the list's first answer should hold (0: all): those in sight, down to
  // the bottom of the view when the node stays the same; all when they are sorted by a
  // column, as any row may then come first.
  rowsWanted(handle) {
    const sameNode = handle === this.data.h;
    if (sameNode && this.sort.column >= 0) return 0;
    const top = sameNode ? this.viewport.scrollTop : 0;
    const lines = Math.ceil((top + this.viewport.clientHeight) / GEOMETRY[2].height) + 4;
    const perLine = Math.max(1, Math.floor(this.viewport.clientWidth / GEOMETRY[0].width));
    return Math.max(50, lines * perLine);
  }

  geometry() {
    return GEOMETRY[this.data.mode] || GEOMETRY[3];
  }

  perLine() {
    const g = this.geometry();
    return g.width ? Math.max(1, Math.floor(this.viewport.clientWidth / g.width)) : 1;
  }

  // Rows are counted from 1, the header row (details only) first.
  headerRows() {
    return this.data.mode === 3 ? 1 : 0;
  }

  drawHeader() {
    const report = this.data.mode === 3;
    this.header.hidden = !report;
    this.container.className = this.geometry().className;
    this.viewport.setAttribute('aria-rowcount', String(this.order.length + this.headerRows()));
    this.viewport.setAttribute('aria-colcount', String(report ? this.data.columns.length : 1));
    if (!report) return;
    this.header.replaceChildren(...this.data.columns.map((column, i) => {
      const sorted = this.sort.column === i;
      const arrow = sorted ? (this.sort.ascending ? ' ▲' : ' ▼') : '';
      return el('div', {
        class: 'col' + (column.format === 1 ? ' right' : ''), role: 'columnheader',
        'aria-sort': sorted ? (this.sort.ascending ? 'ascending' : 'descending') : null,
        // The whole header sorts; its button (whose click bubbles here) is the tab stop.
        style: `width:${column.width}px`, onclick: () => this.sortBy(i),
      }, el('button', { class: 'sort', text: column.caption, title: `Sort by ${column.caption}` }),
      arrow ? el('span', { 'aria-hidden': 'true', text: arrow }) : null);
    }));
  }

  sortBy(column) {
    this.sort = { column, ascending: this.sort.column === column ? !this.sort.ascending : true };
    this.applySort();
    this.drawHeader();
    this.draw(true);
  }

  applySort() {
    const { column, ascending } = this.sort;
    this.order = this.data.rows.map((_, i) => i);
    if (column < 0) return;
    const numeric = this.data.columns[column] && this.data.columns[column].format === 1;
    const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });
    this.order.sort((a, b) => {
      const x = this.data.rows[a].cells[column] || '';
      const y = this.data.rows[b].cells[column] || '';
      const result = numeric ? Number(x) - Number(y) : collator.compare(x, y);
      return ascending ? result : -result;
    });
  }

  // Places the rows in sight (and a few more) and drops the others.
  draw(force = false) {
    const g = this.geometry();
    const perLine = this.perLine();
    const lines = Math.ceil(this.order.length / perLine);
    this.spacer.style.height = `${lines * g.height}px`;
    const top = Math.max(0, this.viewport.scrollTop - this.spacer.offsetTop);
    const first = Math.max(0, Math.floor(top / g.height) - 2) * perLine;
    const last = Math.min(this.order.length, (Math.ceil((top + this.viewport.clientHeight) / g.height) + 2) * perLine);
    if (force) {
      for (const element of this.drawn.values()) element.remove();
      this.drawn.clear();
      this.viewport.setAttribute('aria-rowcount', String(this.order.length + this.headerRows()));
    }
    for (const [position, element] of this.drawn) {
      if (position < first || position >= last) {
        element.remove();
        this.drawn.delete(position);
      }
    }
    for (let position = first; position < last; position++) {
      if (this.drawn.has(position)) continue;
      const element = this.makeRow(position, perLine, g);
      this.drawn.set(position, element);
      this.spacer.append(element);
    }
    this.markCurrent();
  }

  // The row the keyboard is on, when it is drawn; a row scrolled out of the document
  // cannot be an active descendant.
  markCurrent() {
    const element = this.drawn.get(this.current);
    for (const other of this.spacer.querySelectorAll('.row.current')) if (other !== element) other.classList.remove('current');
    if (element) {
      element.classList.add('current');
      this.viewport.setAttribute('aria-activedescendant', element.id);
    } else {
      this.viewport.removeAttribute('aria-activedescendant');
    }
  }

  makeRow(position, perLine, g) {
    const row = this.data.rows[this.order[position]];
    const line = Math.floor(position / perLine);
    const column = position % perLine;
    const large = this.data.mode === 0;
    const style = `top:${line * g.height}px;` + (g.width ? `left:${column * g.width}px;width:${g.width}px;` : '');
    const selected = this.selected.has(row.h);
    const place = { role: 'row', style, id: `list-row-${row.h}`, 'data-h': row.h,
      'aria-rowindex': position + 1 + this.headerRows(), 'aria-selected': selected ? 'true' : 'false' };
    if (row.pending) {
      // Selected and reached by the keyboard like the others, it has nothing else yet.
      const element = el('div', { ...place, class: 'row pending' + (selected ? ' selected' : ''), 'aria-busy': 'true' });
      element.addEventListener('click', (e) => this.click(position, e));
      return element;
    }
    const cells = this.data.mode === 3
      ? this.data.columns.map((c, i) => el('div', { class: 'cell' + (c.format === 1 ? ' right' : ''), role: 'gridcell', style: `width:${c.width}px` },
        i === 0 ? el('img', { src: iconUrl(row.icon), alt: '', class: 'icon' }) : null, el('span', { text: row.cells[i] || '' })))
      : [el('img', { src: iconUrl(row.icon, large ? 32 : 16), alt: '', class: large ? 'icon-large' : 'icon' }),
        el('span', { class: 'name', role: 'gridcell', text: row.cells[0] || '' })];
    const element = el('div', { ...place, class: 'row' + (selected ? ' selected' : ''), draggable: 'true' }, ...cells);
    element.addEventListener('click', (e) => this.click(position, e));
    element.addEventListener('dblclick', () => this.app.openNode(row.h));
    element.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      if (!this.selected.has(row.h)) this.selectOnly(position);
      this.app.menus.showContext(e.clientX, e.clientY, this.selectedHandles(), 'list');
    });
    element.addEventListener('dragstart', (e) => {
      if (!this.selected.has(row.h)) this.selectOnly(position);
      e.dataTransfer.setData('application/x-ostrel-nodes', JSON.stringify(this.selectedHandles()));
      e.dataTransfer.effectAllowed = 'copyMove';
    });
    if (row.kids) {
      element.addEventListener('dragover', (e) => { e.preventDefault(); element.classList.add('drop'); });
      element.addEventListener('dragleave', () => element.classList.remove('drop'));
      element.addEventListener('drop', (e) => { e.preventDefault(); element.classList.remove('drop'); this.app.dropOn(row.h, e); });
    }
    return element;
  }

  selectedHandles() {
    return this.order.map((i) => this.data.rows[i].h).filter((h) => h > 0 && this.selected.has(h));
  }

  selectOnly(position) {
    this.selected = new Set([this.data.rows[this.order[position]].h]);
    this.anchor = position;
    this.current = position;
    this.refreshSelection();
  }

  click(position, e) {
    const handle = this.data.rows[this.order[position]].h;
    if (e.shiftKey && this.anchor >= 0) {
      const [from, to] = [Math.min(this.anchor, position), Math.max(this.anchor, position)];
      this.selected = new Set(this.order.slice(from, to + 1).map((i) => this.data.rows[i].h));
    } else if (e.ctrlKey || e.metaKey) {
      if (this.selected.has(handle)) this.selected.delete(handle); else this.selected.add(handle);
      this.anchor = position;
    } else {
      this.selected = new Set([handle]);
      this.anchor = position;
    }
    this.current = position;
    this.refreshSelection();
    this.viewport.focus();
  }

  refreshSelection() {
    for (const element of this.drawn.values()) {
      const selected = this.selected.has(Number(element.dataset.h));
      element.classList.toggle('selected', selected);
      element.setAttribute('aria-selected', selected ? 'true' : 'false');
    }
    this.markCurrent();
    this.app.selectionChanged(this.selectedHandles());
  }

  // Arrows move the selection (by a line of icons up and down), Shift extends it,
  // Ctrl moves without selecting and Ctrl+Space toggles; Page Up and Down, Home, End;
  // Enter opens; Shift+F10 or the menu key opens the context menu.
  onKey(e) {
    if (e.target !== this.viewport || !this.order.length) return;
    const step = this.data.mode === 3 || this.data.mode === 2 ? 1 : this.perLine();
    const page = Math.max(1, Math.floor(this.viewport.clientHeight / this.geometry().height) - 1) * step;
    const positions = this.order.map((i) => this.data.rows[i].h);
    let current = this.current >= 0 ? this.current : positions.findIndex((h) => this.selected.has(h));
    const move = (to) => {
      to = Math.max(0, Math.min(this.order.length - 1, to));
      if (e.shiftKey) this.selectRange(this.anchor >= 0 ? this.anchor : to, to);
      else if (e.ctrlKey) this.current = to;
      else this.selectOnly(to);
      this.current = to;
      this.scrollTo(to);
      this.markCurrent();
    };
    if (e.key === 'ContextMenu' || (e.shiftKey && e.key === 'F10')) {
      e.preventDefault();
      if (current < 0) move(0);
      const element = this.drawn.get(this.current);
      const rect = (element || this.viewport).getBoundingClientRect();
      this.app.menus.showContext(rect.left + 24, rect.top + 12, this.selectedHandles(), 'list', this.viewport);
      return;
    }
    switch (e.key) {
      case 'ArrowDown': move(current + step); break;
      case 'ArrowUp': move(current - step); break;
      case 'ArrowRight': if (step > 1) move(current + 1); else return; break;
      case 'ArrowLeft': if (step > 1) move(current - 1); else return; break;
      case 'PageDown': move(current + page); break;
      case 'PageUp': move(current - page); break;
      case 'Home': move(0); break;
      case 'End': move(this.order.length - 1); break;
      case 'Enter': if (current >= 0) this.app.openNode(positions[current]); break;
      case ' ':
        if (current < 0) return;
        if (e.ctrlKey && this.selected.has(positions[current])) this.selected.delete(positions[current]);
        else this.selected.add(positions[current]);
        this.anchor = current;
        this.refreshSelection();
        break;
      case 'a': if (e.ctrlKey) { this.selected = new Set(positions); this.refreshSelection(); } else return; break;
      default: return;
    }
    e.preventDefault();
  }

  selectRange(from, to) {
    const [low, high] = [Math.min(from, to), Math.max(from, to)];
    this.selected = new Set(this.order.slice(low, high + 1).map((i) => this.data.rows[i].h));
    this.refreshSelection();
  }

  // Scrolls the row at `position` into sight, below the header row that sticks.
  scrollTo(position) {
    const g = this.geometry();
    const header = this.spacer.offsetTop;
    const top = Math.floor(position / this.perLine()) * g.height;
    if (top < this.viewport.scrollTop) this.viewport.scrollTop = top;
    else if (top + header + g.height > this.viewport.scrollTop + this.viewport.clientHeight) {
      this.viewport.scrollTop = top + header + g.height - this.viewport.clientHeight;
    }
    this.draw(); // now, not at the scroll event: the row is the active descendant at once
  }
}
