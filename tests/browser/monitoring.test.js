// Monitoring in Chromium against a QorvServer with sample data: the activities, the
// connectivity and the message log as an administrator looks at them, and the
// message log exported to a file, compared byte for byte with what the server holds.
// The server's store gets a warning, an error, a message of type 7 (texts outside
// ASCII, one of them markup) and three activities first.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildDir, startPluginConsole, startBrowser, screenshot } from './harness.js';

const SERVER = '127.0.0.1';
const STOP_ICON = 28; // the icon table's "stop.ico"
let host, browser, page, database, exportDir;
const errors = [];
const dialogs = [];

const setup = (...args) => execFileSync(path.join(buildDir, 'bin/plugin_monitoring_browser_setup'),
  [database, ...args], { encoding: 'utf8' });

before(async () => {
  host = await startPluginConsole([SERVER]);
  database = path.join(host.prefix, `data-${SERVER}`, 'QorvServer.db');
  setup();
  exportDir = mkdtempSync(path.join(tmpdir(), 'monitoring_export_'));
  browser = await startBrowser();
  page = browser.page;
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss(); });
  await page.goto(host.url);
  await page.locator('#tree .tree-row', { hasText: SERVER }).waitFor();
});

after(async () => {
  await browser?.close();
  // The servers may still be writing their data folders while the console's folder
  // is removed; then it is removed again once they have ended.
  await host?.stop();
  if (exportDir) rmSync(exportDir, { recursive: true, force: true });
});

const treeRow = (text) => page.locator('#tree .tree-row', { hasText: new RegExp(`^${text}$`) });
const listRow = (text) => page.locator('#list .row', { hasText: text });
const headers = () => page.locator('#list-header [role=columnheader]').allTextContents();
// The texts of each drawn row's cells.
const rows = () => page.locator('#list .row').evaluateAll((all) =>
  all.map((r) => [...r.querySelectorAll('.cell span')].map((s) => s.textContent)));
const settled = () => page.locator('body[data-loading=false]').waitFor();

async function open(name) {
  await listRow(name).first().dblclick();
  await page.waitForURL(new RegExp(`/${encodeURIComponent(name).replace(/%20/g, '(%20| )')}$`));
  await settled();
}

async function actionMenu(item) {
  await page.locator('#menubar .menu-top', { hasText: 'Action' }).click();
  await page.locator('#menubar .menu .menu-item', { hasText: item }).first().click();
}

test('the Monitoring folder of a connected server holds its three lists', async () => {
  await treeRow(SERVER.replace(/\./g, '\\.')).click();
  const login = page.locator('.window.dialog');
  await login.waitFor();
  await login.getByLabel('Password', { exact: true }).fill('secret');
  await login.getByRole('button', { name: 'OK' }).click();
  await listRow('Monitoring').waitFor();
  await open('Monitoring');
  await listRow('Message Log').waitFor();
  const lists = await rows();
  assert.deepEqual(lists.map((r) => r[0]), ['Activities', 'Connectivity', 'Message Log']);
  // Each says what it holds.
  for (const row of lists) assert.ok(row[1].length > 10, row.join(' | '));
  await page.frameLocator('#pane').locator('#NodeCaption', { hasText: 'Monitoring' }).waitFor();
  await screenshot(page, '16-monitoring-folder');
});

test('activities show five columns, newest first', async () => {
  await open('Activities');
  await listRow('Move user data').waitFor();
  assert.deepEqual(await headers(), ['Started', 'Operation', 'Subject', 'Administrator', 'Status']);
  const shown = await rows();
  assert.deepEqual(shown.slice(0, 3), [
    ['2026-12-13 09:10:00', 'Move user data', 'bob', 'admin', 'Running'],
    ['2026-12-13 08:45:00', 'Restore', 'alice', 'admin', 'Failed: disk full (2026-12-13 08:45:03)'],
    ['2026-12-13 08:30:00', 'Import users', 'users.csv', 'admin', 'Completed (2026-12-13 08:31:12)'],
  ]);
  await screenshot(page, '16-monitoring-activities');
  await page.goBack();
  await settled();
});

test('connectivity lists this console\'s own connections to the server', async () => {
  await open('Connectivity');
  await listRow('Administration').first().waitFor();
  assert.deepEqual(await headers(), ['Remote Address', 'Remote Port', 'Local Address', 'Local Port', 'Connection']);
  const port = String(host.serverPort(SERVER));
  const admin = (await rows()).find((r) => r[4] === 'Administration');
  assert.equal(admin[2], SERVER);
  assert.equal(admin[3], port);
  assert.match(admin[1], /^\d+$/);
  await screenshot(page, '16-monitoring-connectivity');
  await page.goBack();
  await settled();
});

test('the message log shows each message with the icon of its type, markup as text', async () => {
  await open('Message Log');
  await listRow('Service stopped').waitFor();
  assert.deepEqual(await headers(), ['Date/Time', 'Source', 'Description', 'Extended Description']);
  const stopped = listRow('Service stopped');
  assert.equal(await stopped.locator('img').first().getAttribute('src'), `/icons/16/${STOP_ICON}`);
  await listRow('Restore of <b>bold</b> failed').waitFor();
  assert.equal(await page.locator('#list .row b').count(), 0);
  await listRow('Sicherung für Jürgen übersprungen').waitFor();
  const pane = page.frameLocator('#pane');
  await pane.locator('#NodeCaption', { hasText: 'Message Log' }).waitFor();
  await pane.getByText('Export the message log...').waitFor();
  // The newest messages, at the end of the list: warning, error, type 7.
  await page.locator('#list-grid').evaluate((v) => { v.scrollTop = v.scrollHeight; });
  await listRow('Service stopped').waitFor();
  await screenshot(page, '16-monitoring-message-log');
});

test('the exported log is the server\'s log, in UTF-16LE without BOM, CR LF', async () => {
  const file = path.join(exportDir, 'exported.txt');
  await actionMenu('Export...');
  const dialog = page.locator('.window.filedialog');
  await dialog.waitFor();
  assert.equal(await dialog.getByLabel('File name').inputValue(), 'msglog');
  await dialog.getByLabel('File name').fill(file);
  await screenshot(page, '16-monitoring-export');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.waitForFunction(() => document.body.dataset.loading === 'false');
  for (let i = 0; i < 50 && !existsSync(file); ++i) await new Promise((r) => setTimeout(r, 100));

  // The expected bytes, built here from the server's store: the header and one line
  // per message, fields joined by tabs, each line ended by CR LF, every UTF-16 code
  // unit little-endian.
  const held = JSON.parse(setup('--dump'));
  assert.ok(held.length >= 4, 'the log holds the sample changes and the three added messages');
  const lines = [['Date/Time', 'Source', 'Description', 'Extended Descripion'], ...held];
  const text = lines.map((fields) => `${fields.join('\t')}\r\n`).join('');
  const units = [];
  for (let i = 0; i < text.length; ++i) units.push(text.charCodeAt(i));
  const expected = Buffer.alloc(units.length * 2);
  units.forEach((u, i) => { expected[2 * i] = u & 0xff; expected[2 * i + 1] = u >> 8; });

  const written = readFileSync(file);
  assert.notEqual(written.subarray(0, 2).toString('hex'), 'fffe', 'no byte-order mark');
  assert.equal(written.length, expected.length);
  assert.ok(written.equals(expected), 'the file holds exactly the server\'s log');
  // The character beyond the Basic Multilingual Plane went out as a surrogate pair.
  assert.ok(written.includes(Buffer.from([0x3d, 0xd8, 0xbe, 0xdc])));
  assert.deepEqual(errors, []);
  assert.deepEqual(dialogs, []);
});
