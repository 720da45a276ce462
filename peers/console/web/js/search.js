// The toolbar's search box: asks the host as the administrator types (the plug-in
// answers from its index of the connected servers) and lists the hits under the box,
// each leading to its node in the tree. A combobox with a listbox: arrows move
// through the hits, Enter opens one, Escape closes the list; Ctrl+K reaches the box.
import { el } from './dom.js';
import { t } from './i18n.js';

const DELAY_MS = 120;  // typing pauses this long before the host is asked
const LIMIT = 50;

export class SearchBox {
  constructor(app, input, results) {
    this.app = app;
    this.input = input;
    this.results = results;
    this.hits = [];
    this.active = -1;
    this.asked = 0;  // the last request; older answers are dropped
    input.addEventListener('input', () => this.schedule());
    input.addEventListener('keydown', (e) => this.onKey(e));
    input.addEventListener('blur', () => setTimeout(() => this.close(), 150));
    document.addEventListener('keydown', (e) => {
      if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'k' && !e.target.closest('.window')) {
        e.preventDefault();
        input.focus();
        input.select();
      }
    });
  }

  schedule() {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.ask(), DELAY_MS);
  }

  async ask() {
    const query = this.input.value.trim();
    const ticket = ++this.asked;
    if (!query) {
      this.show([], '');
      return;
    }
    let answer;
    try {
      answer = await this.app.request('search', { query, limit: LIMIT });
    } catch (e) {
      if (ticket === this.asked) this.show([], e.message);
      return;
    }
    if (ticket !== this.asked) return;
    if (!answer.searches) this.show([], t('This console has nothing to search.'));
    else this.show(answer.hits, answer.hits.length ? '' : t('Nothing found for "{0}" on the connected servers.', query));
  }

  show(hits, note) {
    this.hits = hits;
    this.active = -1;
    const rows = hits.map((hit, i) => el('div', {
      id: `search-hit-${i}`, class: 'search-hit', role: 'option', 'aria-selected': 'false',
      onmousedown: (e) => { e.preventDefault(); this.open(i); },
    }, el('span', { class: 'search-name', text: hit.text }),
    el('span', { class: 'search-kind', text: hit.kind }),
    el('span', { class: 'search-where', text: hit.where })));
    if (note) rows.push(el('div', { class: 'search-note', role: 'option', 'aria-disabled': 'true', text: note }));
    this.results.replaceChildren(...rows);
    const open = rows.length > 0;
    this.results.hidden = !open;
    this.input.setAttribute('aria-expanded', String(open));
    this.input.removeAttribute('aria-activedescendant');
    this.app.announce(hits.length ? t('{0} found', hits.length) : note);
  }

  move(step) {
    if (!this.hits.length) return;
    this.active = (this.active + step + this.hits.length) % this.hits.length;
    this.results.querySelectorAll('.search-hit').forEach((row, i) => {
      row.setAttribute('aria-selected', String(i === this.active));
      if (i === this.active) row.scrollIntoView({ block: 'nearest' });
    });
    this.input.setAttribute('aria-activedescendant', `search-hit-${this.active}`);
  }

  onKey(e) {
    if (e.key === 'ArrowDown') { e.preventDefault(); this.move(1); }
    else if (e.key === 'ArrowUp') { e.preventDefault(); this.move(-1); }
    else if (e.key === 'Enter') {
      e.preventDefault();
      clearTimeout(this.timer);
      if (this.active >= 0) this.open(this.active);
      else if (this.hits.length === 1) this.open(0);
      else this.ask();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      this.close();
    }
  }

  close() {
    this.results.hidden = true;
    this.input.setAttribute('aria-expanded', 'false');
    this.input.removeAttribute('aria-activedescendant');
  }

  async open(index) {
    const hit = this.hits[index];
    if (!hit) return;
    this.close();
    // On to the tree, where the node is about to be selected; the keys then work there.
    document.getElementById('tree').focus();
    await this.app.goToPath(hit.path, 'push');
  }
}
