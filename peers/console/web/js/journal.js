// The journal drawer: the server events this console received in this session (kept
// by the host, so a reload finds them) and the audit trail of changes made through the
// console (the user's audit file, exportable as CSV). Both filter as one types; new
// entries arrive as pushes.
import { el } from './dom.js';
import { t } from './i18n.js';

const KINDS = {
  history: {
    title: 'Event history',
    columns: [['time', 'Time'], ['server', 'Server'], ['event', 'Event'], ['text', 'Text']],
    empty: 'No server events in this session yet.',
    count: '{0} of {1} events',
  },
  audit: {
    title: 'Audit trail',
    columns: [['time', 'Time'], ['login', 'Login'], ['server', 'Server'], ['action', 'Action'],
      ['object', 'Object'], ['old', 'Old value'], ['new', 'New value']],
    empty: 'No changes recorded yet.',
    count: '{0} of {1} changes',
  },
};
const STORED = 'ostrel.journal';

// "2026-12-13T11:07:17+01:00" as "2026-12-13 11:07:17": the whole value is the cell's title.
function shortTime(time) {
  return String(time).replace('T', ' ').replace(/(Z|[+-]\d\d:\d\d)$/, '');
} // which tab was open, so that a reload shows it again

export class JournalView {
  constructor(app) {
    this.app = app;
    this.entries = { history: [], audit: [] };
    this.loaded = { history: false, audit: false };
    this.kind = 'history';
    this.unseen = 0;
    this.build();
  }

  build() {
    const tab = (kind) => el('button', {
      role: 'tab', id: `journal-tab-${kind}`, class: 'tab', 'aria-controls': 'journal-panel', text: t(KINDS[kind].title),
      onclick: () => this.show(kind), onkeydown: (e) => this.tabKey(e),
    });
    this.tabs = { history: tab('history'), audit: tab('audit') };
    this.filter = el('input', { type: 'search', placeholder: t('Filter'), 'aria-label': t('Filter'), oninput: () => this.draw() });
    this.server = el('select', { 'aria-label': t('Server'), onchange: () => this.draw() });
    this.count = el('span', { class: 'journal-count', role: 'status' });
    this.export = el('a', { href: '/audit.csv', download: 'audit-trail.csv', class: 'journal-export', text: t('Export as CSV') });
    this.table = el('table', { class: 'journal-table' });
    this.body = el('div', { class: 'journal-body', tabindex: '0', role: 'region', 'aria-label': t('Event history') }, this.table);
    this.panel = el('div', { id: 'journal-panel', role: 'tabpanel' },
      el('div', { class: 'journal-tools' }, this.filter, this.server, this.count, this.export), this.body);
    this.root = el('aside', { id: 'journal', 'aria-label': t('Server events and changes'), hidden: true },
      el('div', { class: 'journal-head' },
        el('div', { role: 'tablist', 'aria-label': t('Journal') }, this.tabs.history, this.tabs.audit),
        el('button', { class: 'journal-close', 'aria-label': t('Close the journal'), title: t('Close'), text: '×', onclick: () => this.close() })),
      this.panel);
    this.root.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') { e.stopPropagation(); this.close(); }
    });
    document.body.append(this.root);
  }

  // Opens the drawer again when it was open before the page was reloaded.
  restore() {
    const kind = sessionStorage.getItem(STORED);
    if (kind && KINDS[kind]) this.show(kind, { focus: false });
  }

  isOpen() { return !this.root.hidden; }

  toggle(kind) {
    if (this.isOpen() && this.kind === kind) this.close(); else this.show(kind);
  }

  async show(kind, { focus = true } = {}) {
    this.kind = kind;
    this.root.style.top = `${document.getElementById('top').getBoundingClientRect().bottom}px`;
    this.root.hidden = false;
    sessionStorage.setItem(STORED, kind);
    for (const [name, button] of Object.entries(this.tabs)) {
      const selected = name === kind;
      button.setAttribute('aria-selected', String(selected));
      button.tabIndex = selected ? 0 : -1;
      button.classList.toggle('active', selected);
    }
    this.panel.setAttribute('aria-labelledby', `journal-tab-${kind}`);
    this.body.setAttribute('aria-label', t(KINDS[kind].title));
    this.export.hidden = kind !== 'audit';
    this.markButtons();
    if (kind === 'history') this.setUnseen(0);
    if (!this.loaded[kind]) {
      const { entries } = await this.app.request(kind);
      // Pushes that came meanwhile are in the answer already.
      this.entries[kind] = entries;
      this.loaded[kind] = true;
    }
    this.draw();
    if (focus) this.filter.focus();
  }

  close() {
    this.root.hidden = true;
    sessionStorage.removeItem(STORED);
    this.markButtons();
    document.getElementById(this.kind === 'audit' ? 'tb-audit' : 'tb-history')?.focus();
  }

  markButtons() {
    for (const kind of Object.keys(KINDS)) {
      document.getElementById(`tb-${kind}`)?.setAttribute('aria-pressed', String(this.isOpen() && this.kind === kind));
    }
  }

  // Left and Right move between the two tabs.
  tabKey(e) {
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    e.preventDefault();
    const next = this.kind === 'history' ? 'audit' : 'history';
    this.show(next, { focus: false }).then(() => this.tabs[next].focus());
  }

  // A push: one new event or change.
  add(kind, entry) {
    if (!this.loaded[kind]) {
      if (kind === 'history' && !this.isOpen()) this.setUnseen(this.unseen + 1);
      return;
    }
    this.entries[kind].push(entry);
    if (kind === 'history' && !(this.isOpen() && this.kind === 'history')) this.setUnseen(this.unseen + 1);
    if (this.isOpen() && this.kind === kind) this.draw();
  }

  // The number of events that came while the history was not shown, on its button.
  setUnseen(count) {
    this.unseen = count;
    const badge = document.getElementById('tb-history-badge');
    if (!badge) return;
    const shown = count > 99 ? '99+' : String(count);
    badge.textContent = shown;
    badge.hidden = count === 0;
    // The badge's number is visible text of the button, so it belongs in the button's name:
    // speech users say what they see, and screen readers hear the same count.
    const name = count ? `${t('Event history')}, ${t('{0} new events', shown)}` : t('Event history');
    document.getElementById('tb-history')?.setAttribute('aria-label', name);
  }

  draw() {
    const view = KINDS[this.kind];
    const all = this.entries[this.kind];
    const servers = [...new Set(all.map((e) => e.server))].sort();
    const chosen = this.server.value;
    this.server.replaceChildren(el('option', { value: '', text: t('All servers') }),
      ...servers.map((s) => el('option', { value: s, text: s })));
    this.server.value = servers.includes(chosen) ? chosen : '';
    const words = this.filter.value.toLowerCase().split(/\s+/).filter(Boolean);
    const shown = all.filter((entry) => {
      if (this.server.value && entry.server !== this.server.value) return false;
      const line = view.columns.map(([key]) => entry[key] ?? '').join(' ').toLowerCase();
      return words.every((w) => line.includes(w));
    }).reverse(); // newest first
    this.count.textContent = t(view.count, shown.length, all.length);
    const head = el('thead', {}, el('tr', {}, ...view.columns.map(([, caption]) => el('th', { scope: 'col', text: t(caption) }))));
    let rows;
    if (shown.length) {
      rows = shown.map((entry) => el('tr', {}, ...view.columns.map(([key]) => (key === 'time'
        ? el('td', { class: 'journal-time', title: entry.time, text: shortTime(entry.time) })
        : el('td', { class: `journal-${key}`, text: entry[key] ?? '' })))));
    } else {
      rows = [el('tr', {}, el('td', { class: 'journal-empty', colspan: String(view.columns.length), text: t(all.length ? 'Nothing matches the filter.' : view.empty) }))];
    }
    this.table.replaceChildren(head, el('tbody', {}, ...rows));
  }
}
