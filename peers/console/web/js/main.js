// The console page: connects to the host, draws the tree, the list, the HTML pane and
// the output view, and keeps the address bar on the selected node's path.
import { Connection } from './connection.js';
import { el } from './dom.js';
import { setLanguage, t, translateStatic } from './i18n.js';
import { JournalView } from './journal.js';
import { ListView } from './list.js';
import { SearchBox } from './search.js';
import { Menus } from './menus.js';
import { TreeView } from './tree.js';
import { Windows } from './dialogs.js';

const CMD_DELETE = 35009, CMD_PROPERTIES = 35010, CMD_PASTE = 35025;

class App {
  constructor() {
    this.selected = 0;
    this.selectedPath = '';
    this.listSelection = [];
    this.connection = new Connection((m) => this.onPush(m), () => this.status('The console has ended. Reload the page after starting it again.'));
    this.tree = new TreeView(document.getElementById('tree'), this);
    this.list = new ListView(document.getElementById('list'), this);
    this.menus = new Menus(this);
    this.windows = new Windows(this);
    this.journal = new JournalView(this);
    this.pane = document.getElementById('pane');
    this.pageNode = 0;
    this.search = new SearchBox(this, document.getElementById('search-box'), document.getElementById('search-results'));
  }

  request(op, params) {
    return this.connection.request(op, params);
  }

  status(text) {
    document.getElementById('status-text').textContent = text;
  }

  // A file the host opened (a report) in a new tab. A report that took a while to make
  // arrives after the click's user activation has run out, and the browser may block
  // the tab: then the status bar offers it as a link.
  openDocument({ url, name }) {
    const tab = window.open(url, '_blank');
    if (tab) {
      tab.opener = null;
      return;
    }
    const link = document.createElement('a');
    Object.assign(link, { href: url, target: '_blank', rel: 'noopener', textContent: `Open ${name}` });
    const status = document.getElementById('status-text');
    status.textContent = 'The browser kept a new tab from opening. ';
    status.append(link);
  }

  // Said by screen readers without moving the focus (a wizard's next step).
  announce(text) {
    const region = document.getElementById('announce');
    region.textContent = '';
    // A fresh text node after a tick, so that the same text twice is said twice.
    setTimeout(() => { region.textContent = text; }, 50);
  }

  async start() {
    await this.connection.open();
    const hello = await this.request('hello');
    this.caption = hello.caption;
    setLanguage(hello.lang);
    translateStatic();
    document.title = hello.caption;
    await this.tree.load(hello.root);
    this.showOutput(hello.output);
    window.addEventListener('message', (e) => this.onPaneMessage(e));
    window.addEventListener('popstate', () => this.followAddress(false));
    this.wireToolbar();
    this.wireToolbarKeys();
    this.wireKeys();
    this.journal.restore();
    const fromAddress = decodeURIComponent(location.pathname.replace(/^\/node\//, ''));
    const start = location.pathname.startsWith('/node/') ? fromAddress : (hello.selected || hello.root.path);
    await this.goToPath(start, 'replace');
  }

  // `history`: 'push' a new entry, 'replace' the current one, or 'none' (Back, Forward).
  async goToPath(path, history) {
    const chain = await this.request('resolve', { path });
    if (!chain) {
      this.status(`"${path}" was not found.`);
      return;
    }
    await this.tree.reveal(chain);
    await this.selectNode(chain[chain.length - 1].h, { history });
  }

  async followAddress() {
    if (!location.pathname.startsWith('/node/')) return;
    await this.goToPath(decodeURIComponent(location.pathname.slice(6)), 'none');
  }

  async selectNode(handle, { history: mode = 'push' } = {}) {
    document.body.dataset.loading = 'true';
    // Only the last of overlapping selections (arrows held down) ends the loading.
    const ticket = this.loadTicket = (this.loadTicket || 0) + 1;
    // The host answers a selection with a "navigated" push too; only navigations
    // the host starts itself (a page link, a new item) are followed.
    this.selecting = (this.selecting || 0) + 1;
    this.forgetListSelection();
    // The answer brings the node's menu bar and list (of a long list the rows in sight,
    // the others follow): one round trip from the click to the list drawn.
    const result = await this.request('select', { node: handle, menu: 'app', first: this.list.rowsWanted(handle) })
      .finally(() => { this.selecting -= 1; });
    this.selected = handle;
    this.selectedPath = result.path;
    this.tree.markSelected(handle, result.path);
    const url = '/node/' + result.path.split('/').map(encodeURIComponent).join('/');
    if (location.pathname !== url && mode !== 'none') {
      if (mode === 'replace') history.replaceState(null, '', url); else history.pushState(null, '', url);
    }
    this.drawAddress(result.path);
    this.showPage(handle, result.page);
    this.showList(result.list);
    await this.menus.loadBar(handle, result.menu);
    if (ticket === this.loadTicket) document.body.dataset.loading = 'false';
  }

  // A double click or Enter on a list row: open it in the tree when it has children.
  async openNode(handle) {
    const row = this.list.data.rows.find((r) => r.h === handle);
    await this.tree.expand(this.selected);
    if (row && row.kids) await this.selectNode(handle);
    else this.request('command', { nodes: [handle], command: CMD_PROPERTIES }).catch(() => {});
  }

  drawAddress(path) {
    const parts = path.split('/');
    const address = document.getElementById('address');
    address.replaceChildren(...parts.map((part, i) => {
      const target = parts.slice(0, i + 1).join('/');
      return el('span', { class: 'crumb' }, i ? el('span', { class: 'crumb-sep', text: '›' }) : null,
        el('button', { text: part, onclick: () => this.goToPath(target, 'push') }));
    }));
    // A path longer than the bar shows its end: the node one is on.
    address.scrollLeft = address.scrollWidth;
  }

  async loadList() {
    this.showList(await this.request('list', { node: this.selected, first: this.list.rowsWanted(this.selected) }));
  }

  showList(data) {
    this.list.show(data);
    document.getElementById('tb-view').value = String(data.mode);
    for (const option of document.querySelectorAll('#tb-view option')) option.disabled = !data.modes.includes(Number(option.value));
    this.status(t(data.rows.length === 1 ? '{0} item' : '{0} items', data.rows.length));
  }

  // A fresh frame per page: changing a frame's address would add entries to the
  // browser's history, and Back would step through pages instead of nodes.
  showPage(handle, page) {
    this.pageNode = handle;
    const frame = el('iframe', { id: 'pane', title: 'Information', sandbox: 'allow-scripts' });
    if (page) frame.src = page;
    this.pane.replaceWith(frame);
    this.pane = frame;
  }

  // The page shown again: a list row's while it is the one shown, else the tree node's
  // (also when the row has gone meanwhile).
  async reloadPage() {
    let node = this.pageNode || this.selected;
    let answer = await this.request('page', { node }).catch(() => null);
    if (!answer && node !== this.selected) {
      node = this.selected;
      answer = await this.request('page', { node });
    }
    this.showPage(node, answer.page);
  }

  onPaneMessage(e) {
    if (e.source !== this.pane.contentWindow || !e.data || typeof e.data !== 'object') return;
    if (e.data.ostrel === 'command') {
      this.request('pageCommand', { node: this.pageNode, command: Number(e.data.id) }).catch((err) => this.status(err.message));
    } else if (e.data.ostrel === 'navigate') {
      this.request('navigate', { path: String(e.data.path) });
    }
  }

  // The list's selection goes to the host, which tells its first row (ItemSelected),
  // and the pane shows that row's page; with no row selected, the tree node's page.
  // Arrow keys held down change it many times a second: only a selection that stays
  // for a moment is sent.
  selectionChanged(handles) {
    this.listSelection = handles;
    clearTimeout(this.listSelectTimer);
    const key = handles.join(',');
    if (key === this.listSelectSent) return;
    this.listSelectTimer = setTimeout(() => this.sendListSelection(handles, key), 120);
  }

  async sendListSelection(handles, key) {
    this.listSelectSent = key;
    const ticket = this.listSelectTicket = (this.listSelectTicket || 0) + 1;
    const node = this.selected;
    const answer = await this.request('listselect', { nodes: handles }).catch((e) => this.status(e.message));
    // A later selection, in the list or the tree, has its own page.
    if (!answer || ticket !== this.listSelectTicket || node !== this.selected) return;
    this.showPage(answer.h, answer.page);
  }

  // A tree selection starts with an empty list and shows the tree node's own page.
  forgetListSelection() {
    clearTimeout(this.listSelectTimer);
    this.listSelectTicket = (this.listSelectTicket || 0) + 1;
    this.listSelectSent = '';
    this.listSelection = [];
  }

  targets() {
    const inList = document.activeElement && document.activeElement.closest('#list');
    return inList && this.listSelection.length ? this.listSelection : [this.selected];
  }

  command(command, handles = this.targets()) {
    return this.request('command', { nodes: handles, command }).catch((e) => this.status(e.message));
  }

  async dropOn(target, e) {
    const data = e.dataTransfer.getData('application/x-ostrel-nodes');
    if (!data) return;
    const operation = e.ctrlKey ? 1 : 2;
    const { ok } = await this.request('drop', { target, nodes: JSON.parse(data), operation });
    if (!ok) this.status('The items cannot be dropped there.');
  }

  async setViewMode(mode) {
    await this.request('viewmode', { node: this.selected, mode });
    await this.loadList();
  }

  async refresh() {
    await this.command(40007, [this.selected]);
    await this.loadList();
  }

  toggleOutput() {
    const output = document.getElementById('output');
    output.hidden = !output.hidden;
  }

  showOutput(output) {
    const box = document.getElementById('output');
    box.hidden = !output.shown;
    if (!output.shown || !output.columns) return;
    document.getElementById('output-caption').textContent = output.caption;
    this.announce(`${output.caption} opened below`);
    const table = el('table', {}, el('thead', {}, el('tr', {}, ...output.columns.map((c) => el('th', { style: `width:${c.width}px`, text: c.caption })))),
      el('tbody', {}, ...output.rows.map((row) => el('tr', {}, ...row.map((cell) => el('td', { text: cell }))))));
    document.getElementById('output-body').replaceChildren(table);
  }

  async onPush(message) {
    switch (message.push) {
      case 'refresh': {
        for (const h of message.removed) this.tree.remove(h);
        for (const h of message.lists) if (this.tree.items.get(h)?.loaded) await this.tree.reload(h);
        const rows = new Set(this.list.data.rows.map((r) => r.h));
        const touched = [...message.lists, ...message.cells, ...message.removed].some((h) => h === this.selected || rows.has(h));
        // A removed selected node has nothing to list: the host moves the selection.
        if (message.removed.includes(this.selected)) break;
        if (touched) await this.loadList();
        if (message.pages.includes(this.pageNode)) await this.reloadPage();
        break;
      }
      case 'navigated':
        if (!this.selecting && message.h && message.h !== this.selected) await this.goToPath(message.path, 'push');
        break;
      case 'view':
        await this.loadList();
        await this.reloadPage();
        break;
      case 'output': this.showOutput(message.output); break;
      case 'window':
        if (message.event === 'open') this.windows.opened(message.window);
        else if (message.event === 'change') this.windows.changed(message.window);
        else this.windows.closed(message.id);
        break;
      case 'busy':
        document.body.classList.toggle('busy', message.busy);
        document.getElementById('status-busy').hidden = !message.busy;
        break;
      case 'document': this.openDocument(message); break;
      case 'history': case 'audit': this.journal.add(message.push, message.entry); break;
      default: break;
    }
  }

  wireToolbar() {
    const on = (id, action) => document.getElementById(id).addEventListener('click', action);
    on('tb-back', () => history.back());
    on('tb-forward', () => history.forward());
    on('tb-up', () => {
      const up = this.selectedPath.split('/').slice(0, -1).join('/');
      if (up) this.goToPath(up, 'push');
    });
    on('tb-refresh', () => this.refresh());
    on('tb-properties', () => this.command(CMD_PROPERTIES));
    on('tb-delete', () => this.command(CMD_DELETE));
    on('output-close', () => this.toggleOutput());
    on('tb-history', () => this.journal.toggle('history'));
    on('tb-audit', () => this.journal.toggle('audit'));
    document.getElementById('tb-view').addEventListener('change', (e) => this.setViewMode(Number(e.target.value)));
  }

  // The toolbar is one stop of the Tab order: Left and Right (Home, End) move between
  // its buttons, the view mode and the address; Tab comes back to the last one used.
  // The search box at its end is a Tab stop of its own, where arrow keys move the caret.
  wireToolbarKeys() {
    const bar = document.getElementById('toolbar');
    const items = () => [...bar.querySelectorAll(':scope > button, #tb-view, #address button')]
      .filter((item) => !item.disabled && item.getClientRects().length);
    let current = null;
    const rove = (active) => {
      const list = items();
      current = list.includes(active) ? active : (list.includes(current) ? current : list[0]);
      for (const item of list) item.tabIndex = item === current ? 0 : -1;
    };
    rove(null);
    // The address bar's buttons are drawn anew on every navigation.
    new MutationObserver(() => rove(current)).observe(bar, { childList: true, subtree: true });
    bar.addEventListener('focusin', (e) => rove(e.target));
    bar.addEventListener('keydown', (e) => {
      if (!['ArrowLeft', 'ArrowRight', 'Home', 'End'].includes(e.key) || e.altKey || e.ctrlKey) return;
      const list = items();
      const at = list.indexOf(document.activeElement);
      if (at < 0) return;
      e.preventDefault();
      const step = e.key === 'ArrowRight' ? 1 : -1;
      const next = e.key === 'Home' ? 0 : e.key === 'End' ? list.length - 1 : (at + step + list.length) % list.length;
      rove(list[next]);
      list[next].focus();
    });
  }

  wireKeys() {
    document.addEventListener('keydown', (e) => {
      if (e.target.closest('.window, #journal') || e.target.matches('input, select, textarea')) return;
      if (e.key === 'F5') { e.preventDefault(); this.refresh(); } else if (e.key === 'Delete') {
        e.preventDefault();
        this.command(CMD_DELETE);
      } else if (e.key === 'F2') {
        e.preventDefault();
        this.rename();
      } else if (e.ctrlKey && (e.key === 'x' || e.key === 'c')) {
        this.request('clip', { nodes: this.targets(), operation: e.key === 'x' ? 2 : 1 })
          .then(({ ok }) => this.status(ok ? (e.key === 'x' ? 'Cut' : 'Copied') : 'These items cannot be copied.'));
      } else if (e.ctrlKey && e.key === 'v') {
        this.command(CMD_PASTE, [this.selected]);
      } else if (e.altKey && e.key === 'ArrowLeft') history.back();
      else if (e.altKey && e.key === 'ArrowRight') history.forward();
      else if (e.key === 'F6') {
        e.preventDefault();
        this.nextArea(e.shiftKey ? -1 : 1);
      }
    });
  }

  // F6 and Shift+F6 step through the tree, the list, the page and the output view.
  nextArea(direction) {
    const areas = [document.getElementById('tree'), document.getElementById('list-grid'), this.pane, document.getElementById('output-body')]
      .filter((area) => area.getClientRects().length);
    const at = areas.findIndex((area) => area.contains(document.activeElement));
    const next = areas[(at + direction + areas.length) % areas.length];
    next.focus();
  }

  // F2: rename the selected list item in place.
  rename() {
    const handle = this.listSelection[0];
    const row = handle && document.querySelector(`#list .row[data-h="${handle}"] span`);
    if (!row) return;
    const input = el('input', { type: 'text', value: row.textContent, class: 'rename', 'aria-label': 'New name' });
    row.replaceWith(input);
    input.focus();
    input.select();
    let done = false;
    const finish = async (commit) => {
      if (done) return;
      done = true;
      if (commit && input.value && input.value !== row.textContent) {
        const { ok } = await this.request('rename', { node: handle, name: input.value });
        if (!ok) this.status('The name was refused.');
      }
      await this.loadList();
      document.getElementById('list-grid').focus();
    };
    input.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if (e.key === 'Enter') finish(true);
      if (e.key === 'Escape') finish(false);
    });
    input.addEventListener('blur', () => finish(true));
  }
}

const app = new App();
window.ostrelApp = app; // for the browser tests' diagnostics
app.start().catch((e) => app.status(e.message));
