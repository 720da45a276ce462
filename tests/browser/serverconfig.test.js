// Client deployment, the server's configuration and a configuration's connection
// preferences in Chromium against a QorvServer with sample data, as an administrator
// does it: the client installer wizard for each deployment method up to the packages
// on the server, the server's protocols, backup drive and data options changed and read
// again, and a configuration's connection type and throttling window read back through
// the client stub.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { buildDir, startPluginConsole, startBrowser, screenshot } from './harness.js';

const SERVER = '127.0.0.1';
let host, browser, page;
const errors = [];

before(async () => {
  host = await startPluginConsole([SERVER]);
  browser = await startBrowser();
  page = browser.page;
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(host.url);
  await treeRow(SERVER).click();
  const login = page.locator('.window.dialog');
  await login.getByLabel('Password', { exact: true }).fill('secret');
  await login.getByRole('button', { name: 'OK' }).click();
  await login.waitFor({ state: 'detached' });
  await page.locator('#list .row', { hasText: 'Server Configuration' }).waitFor();
});

after(async () => {
  await browser?.close();
  await host?.stop();
});

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const treeRow = (text) => page.locator('#tree .tree-row', { hasText: new RegExp(`^${escape(text)}$`) });
const listRow = (text) => page.locator('#list .row').filter({
  has: page.locator('.cell:first-child span, .name', { hasText: new RegExp(`^${escape(text)}$`) }),
});

// Selects the server in the tree, then opens `names` one below the other from the
// list, as a double click does.
async function go(...names) {
  await treeRow(SERVER).click();
  for (const name of names) {
    await page.locator('body[data-loading=false]').waitFor();
    await listRow(name).dblclick();
    await page.frameLocator('#pane').locator('#NodeCaption', { hasText: name }).waitFor();
  }
  await page.locator('body[data-loading=false]').waitFor();
}

// Opens the node at `names` below the server by its address, as a bookmark does. The
// configurations are not in the tree yet (their nodes do not say they have tree
// children), so a click cannot reach them.
async function visit(...names) {
  const address = ['Pelloric Servers', SERVER, ...names].map(encodeURIComponent).join('/');
  await page.goto(`${new URL(host.url).origin}/node/${address}`);
  await page.frameLocator('#pane').locator('#NodeCaption', { hasText: names[names.length - 1] }).waitFor();
  await page.locator('body[data-loading=false]').waitFor();
}

// The selected node's properties, from the toolbar.
async function properties() {
  await page.locator('#tb-properties').click();
}

// The label and value cells of the selected node's list, as [label, value] pairs.
async function settings(expectedRows) {
  await page.waitForFunction((n) => document.querySelectorAll('#list .row').length >= n, expectedRows);
  return page.locator('#list .row').evaluateAll((rows) =>
    rows.map((r) => [...r.querySelectorAll('.cell span')].map((s) => s.textContent)));
}

// Runs the server side helper on the test's server; returns what it printed.
function helper(...args) {
  return execFileSync(path.join(buildDir, 'bin/plugin_serverconfig_browser_helper'),
    [SERVER, String(host.serverPort(SERVER)), ...args], { encoding: 'utf8' });
}

async function contextCommand(row, text) {
  await row.click({ button: 'right' });
  await page.locator('#context .menu-item', { hasText: text }).first().click();
}

async function actionMenu(text) {
  await page.locator('#menubar .menu-top', { hasText: 'Action' }).click();
  await page.locator('#menubar .menu .menu-item', { hasText: text }).first().click();
}

// ---- The client installer wizard

const listFile = (method) => path.join(host.prefix, `clients-${method}.aci`);
const dataDir = () => path.join(host.prefix, `data-${SERVER}`);
// Every package file on the server, as { name, text }.
function packagesOnServer() {
  const found = [];
  const walk = (dir) => {
    if (!existsSync(dir)) return;
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.name.endsWith('.pkg')) found.push({ name: path.basename(entry.name, '.pkg'), text: readFileSync(full, 'utf8') });
    }
  };
  walk(path.join(dataDir(), 'Packages'));
  return found;
}

// Runs the wizard for one method: a client list typed in, the sample configuration
// chosen, the method's own pages, then the progress to its end.
async function runWizard({ method, methodLabel, clients, pages, shot }) {
  await treeRow(SERVER).click();
  await actionMenu('Client Installer');
  const wizard = page.locator('.window.sheet');
  await wizard.waitFor();
  await wizard.getByLabel(methodLabel).check();
  await wizard.getByRole('button', { name: 'Next >' }).click();

  // The page shows the list last used; this run starts a list of its own.
  await wizard.getByText(/^Step 2 of \d: Client List$/).waitFor();
  const rows = wizard.locator('table.listcontrol tbody tr');
  for (let left = await rows.count(); left > 0; --left) {
    await rows.first().dispatchEvent('click');
    await wizard.locator('table.listcontrol tbody tr.selected').waitFor();
    await wizard.getByRole('button', { name: 'Remove', exact: true }).click();
    await page.waitForFunction((n) => document.querySelectorAll('.window.sheet table.listcontrol tbody tr').length === n, left - 1);
  }
  await wizard.getByLabel('Client list file', { exact: true }).fill(listFile(method));
  for (const client of clients) {
    await wizard.getByLabel('New client (fields separated by commas)').fill(client);
    await wizard.getByRole('button', { name: 'Add', exact: true }).click();
  }
  await wizard.locator('table.listcontrol tbody tr').nth(clients.length - 1).waitFor();
  if (method === 1) await screenshot(page, '18-wizard-client-list');
  await wizard.getByRole('button', { name: 'Next >' }).click();
  await wizard.getByLabel('Default installation folder').waitFor();
  await wizard.getByRole('button', { name: 'Next >' }).click();

  await wizard.getByLabel('Configuration', { exact: true }).selectOption({ label: 'Laptops' });
  await pages(wizard);
  await screenshot(page, `18-wizard-${shot}`);
  await wizard.getByRole('button', { name: 'Finish' }).click();
  await wizard.waitFor({ state: 'detached' });

  const progress = page.locator('.window', { hasText: 'Client Installer Progress' });
  await progress.waitFor();
  // The progress's own button turns from Cancel to Close when the server is done.
  const button = progress.locator('.control button', { hasText: 'Close' });
  await button.waitFor({ timeout: 30000 });
  // Its own button is the window's one: no second Close beside it.
  assert.equal(await progress.getByRole('button', { name: 'Close' }).count(), 1);
  const messages = await progress.locator('.messagelist div').allTextContents();
  if (method === 0) await screenshot(page, '18-wizard-progress');
  await button.click();
  await progress.waitFor({ state: 'detached' });
  return messages;
}

test('the client installer builds the packages for each deployment method', async () => {
  const methods = [
    {
      method: 0, methodLabel: 'Store the packages in a folder', shot: 'store',
      clients: ['PC-STORE-1,alice', 'PC-STORE-2,bob'],
      pages: async (wizard) => {
        await wizard.getByRole('button', { name: 'Next >' }).click();
        await wizard.getByLabel('Package folder', { exact: true }).fill('');
        await wizard.getByRole('button', { name: 'Server folder' }).click();
        await page.waitForFunction(() => {
          const input = document.querySelector('.window.sheet input[aria-label="Package folder"]');
          return input && input.value !== '';
        });
      },
    },
    {
      method: 1, methodLabel: 'Send the packages by e-mail', shot: 'email',
      clients: ['carol@example.com,PC-MAIL-1'],
      pages: async (wizard) => {
        await wizard.getByRole('button', { name: 'Next >' }).click();
        await wizard.getByLabel('SMTP', { exact: true }).check();
        await wizard.getByLabel('SMTP server').fill('mail.example.com');
        await wizard.getByRole('button', { name: 'Next >' }).click();
        await wizard.getByLabel('Subject').fill('Your backup client');
      },
    },
    {
      method: 2, methodLabel: 'Install the clients directly', shot: 'direct',
      clients: ['PC-DIRECT-1,dave'],
      pages: async (wizard) => {
        assert.equal(await wizard.getByRole('button', { name: 'Next >' }).isDisabled(), true,
          'direct installation ends on the configuration page');
      },
    },
  ];
  for (const m of methods) {
    const messages = await runWizard(m);
    assert.ok(messages.length > 0, `method ${m.method}: the progress shows the server's messages`);
  }
  // The list files as the wizard wrote them: the e-mail list keeps its field order.
  assert.equal(readFileSync(listFile(0), 'latin1'), ',PC-STORE-1,alice\r\n,PC-STORE-2,bob');
  assert.equal(readFileSync(listFile(1), 'latin1'), 'PC-MAIL-1,carol@example.com');
  assert.equal(readFileSync(listFile(2), 'latin1'), ',PC-DIRECT-1,dave');

  const packages = packagesOnServer();
  const packageOf = (name, pattern) => packages.find((p) => p.name === name && pattern.test(p.text));
  assert.ok(packageOf('PC-STORE-1', /LocalStorage=1/), `${JSON.stringify(packages)}`);
  assert.ok(packageOf('PC-STORE-2', /LocalStorage=1/));
  assert.ok(packageOf('PC-MAIL-1', /Subject=Your backup client/));
  assert.ok(packageOf('PC-DIRECT-1', /DirectInstall=1/));
  assert.equal(packages.length, 4, 'one package per listed client and run');
  for (const p of packages) assert.match(p.text, /Configuration=Laptops/);
});

// ---- Server Configuration

test('the server accepts TCP/IP clients on a changed address and port range', async () => {
  // The console changes addresses but cannot make one: the server is given one first.
  helper('add-tcpip', '127.0.0.7', '7000', '7003');
  await go('Server Configuration', 'Connection Preferences');
  const pane = page.frameLocator('#pane');
  const switchText = async () => (await pane.locator('body').innerText()).match(/TCP\/IP: (Yes|No)/)?.[1];
  await pane.getByText(/TCP\/IP: (Yes|No)/).waitFor();
  const before = await switchText();
  await contextCommand(page.locator('#tree .tree-row.selected'), 'Switch TCP/IP on or off');
  await pane.getByText(`TCP/IP: ${before === 'Yes' ? 'No' : 'Yes'}`).waitFor();

  await contextCommand(page.locator('#list .row', { hasText: '7000 - 7003' }), 'Properties');
  const dialog = page.locator('.window.dialog', { hasText: 'TCP/IP Connection' });
  await dialog.waitFor();
  assert.equal(await dialog.getByLabel('Address', { exact: true }).inputValue(), '127.0.0.7');
  await dialog.getByLabel('Address', { exact: true }).fill('127.0.0.8');
  await dialog.getByLabel('Last port').fill('7009');
  await screenshot(page, '18-server-tcpip-dialog');
  await dialog.getByRole('button', { name: 'OK' }).click();
  await dialog.waitFor({ state: 'detached' });

  // Read again from the server: a refresh of "Server Configuration" rebuilds it.
  await go('Server Configuration');
  await page.locator('#tb-refresh').click();
  await go('Server Configuration', 'Connection Preferences');
  const row = page.locator('#list .row', { hasText: '7000 - 7009' });
  await row.waitFor();
  assert.match(await row.innerText(), /127\.0\.0\.8/);
  await screenshot(page, '18-server-connections');
});

test('the backup drive shows where the backups are and the space left', async () => {
  await go('Server Configuration', 'Backup Drive');
  const rows = await settings(3);
  assert.deepEqual(rows.map((r) => r[0]), ['Location', 'Disk space in use', 'Free disk space']);
  assert.notEqual(rows[0][1], '');
  assert.match(rows[2][1], / MB$/);
  await page.frameLocator('#pane').getByText('Free disk space').waitFor();
  await screenshot(page, '18-backup-drive');
});

test('data protection, data growth and media options are corrected as typed and stored', async () => {
  await go('Server Configuration', 'Data Protection');
  await properties();
  const sheet = page.locator('.window.sheet', { hasText: 'Data Protection Options' });
  await sheet.waitFor();
  await sheet.getByLabel('Tape backup server').fill('TAPE-01');
  await sheet.getByLabel('Account name').fill('backup-operator');

  await sheet.getByRole('tab', { name: 'Data Growth' }).click();
  for (const day of ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat']) {
    await sheet.getByLabel(day, { exact: true }).setChecked(day === 'Mon' || day === 'Wed');
  }
  await sheet.getByLabel('Report time').fill('07:45');
  await sheet.getByLabel('Days of growth kept').fill('5');
  await page.waitForFunction(() =>
    document.querySelector('.window.sheet input[aria-label="Days of growth kept"]')?.value === '7');
  await sheet.getByLabel('Unit').selectOption({ label: 'GB' });
  await sheet.getByLabel('Size', { exact: true }).fill('3');
  await screenshot(page, '18-data-growth');

  await sheet.getByRole('tab', { name: 'Media' }).click();
  await sheet.getByLabel('Media name').fill('weekly%set\\a');
  await page.waitForFunction(() =>
    document.querySelector('.window.sheet input[aria-label="Media name"]')?.value === 'weeklyseta');
  await sheet.getByLabel('Number of media').fill('4');
  await screenshot(page, '18-media');
  await sheet.getByRole('button', { name: 'OK' }).click();
  await sheet.waitFor({ state: 'detached' });

  await go('Server Configuration');
  await page.locator('#tb-refresh').click();
  await go('Server Configuration', 'Data Protection');
  const values = Object.fromEntries(await settings(8));
  assert.equal(values['Tape backup server'], 'TAPE-01');
  assert.equal(values['Days of growth kept'], '7');
  assert.equal(values['Report files larger than (KB)'], String(3 * 1048576));
  assert.equal(values['Report days'], String(2 + 8));
  assert.equal(values['Report time'], '07:45');
  assert.equal(values['Media name'], 'WEEKLYSETA');
  assert.equal(values['Number of media'], '4');
  await screenshot(page, '18-data-protection');
});

// ---- A configuration's connection preferences

test("a configuration's connection type and throttling window reach its clients", async () => {
  await visit('All Configurations', 'Laptops', 'Client Connection Preferences');
  await contextCommand(listRow('TCP-IP'), 'Use this connection type');
  await listRow('TCP-IP').dblclick();
  await page.locator('#list .row', { hasText: 'In use' }).filter({ hasText: 'Yes' }).waitFor();

  await visit('All Configurations', 'Laptops', 'Client Connection Preferences', 'General Options');
  await properties();
  const dialog = page.locator('.window.dialog', { hasText: 'General Connection Options' });
  await dialog.waitFor();
  await dialog.getByLabel('Limit the network use within a time window').check();
  for (const day of ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat']) {
    await dialog.getByLabel(day, { exact: true }).setChecked(day !== 'Sun' && day !== 'Sat');
  }
  await dialog.getByLabel('From', { exact: true }).fill('08:00');
  await dialog.getByLabel('To', { exact: true }).fill('17:30');
  await dialog.getByLabel('Share of the network').fill('25');
  await screenshot(page, '18-throttling-dialog');
  await dialog.getByRole('button', { name: 'OK' }).click();
  await dialog.waitFor({ state: 'detached' });

  const values = Object.fromEntries(await settings(9));
  assert.match(values['Network throttling window'], /^Working week (08:00 - 17:30|08:00 AM - 05:30 PM)$/);
  assert.equal(values['Share of the network'], '25 %');
  // The node's page shows the stored values too.
  await page.frameLocator('#pane').getByText(values['Network throttling window']).waitFor();
  await screenshot(page, '18-connection-options');

  const readback = helper('readback', 'Laptops');
  assert.match(readback, /^type=3$/m, readback);
  const throttling = readback.match(/^throttling=(.*)$/m)[1].split(',').map(Number);
  assert.equal(throttling[0], 0x3E, 'Monday to Friday');
  assert.equal(throttling[1], 25);
});

test('the backup and restore options of a configuration are edited in place', async () => {
  await visit('All Configurations', 'Laptops', 'Restore Options');
  await properties();
  const dialog = page.locator('.window.dialog', { hasText: 'Restore Options' });
  await dialog.getByLabel('Default restore location').fill('D:\\Restored');
  await dialog.getByRole('button', { name: 'OK' }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.locator('#list .row', { hasText: 'D:\\Restored' }).waitFor();
  await visit('All Configurations', 'Laptops', 'Backup Options');
  await properties();
  const backup = page.locator('.window.dialog', { hasText: 'Backup Options' });
  await backup.getByLabel('Default backup method').selectOption({ label: 'Incremental' });
  await backup.getByRole('button', { name: 'OK' }).click();
  await backup.waitFor({ state: 'detached' });
  await page.locator('#list .row', { hasText: 'Default backup method' }).filter({ hasText: 'Incremental' }).waitFor();
  assert.equal(Object.fromEntries(await settings(13))['Default backup method'], 'Incremental');
  await screenshot(page, '18-configuration-backup-options');
  assert.deepEqual(errors, []);
});
