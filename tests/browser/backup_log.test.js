// A user's backup logs in Chromium against a QorvServer with sample data: the user's
// row clicked in its organization's list, the "Backup logs" link of the user's page,
// the Backup Log node with one row per backup (its name and the number read from it),
// one backup opened to read its log, and the user's own list holding its Backup Log. The logs are written into the user's data
// folder on the server first, as the user's backups leave them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { screenshot } from './harness.js';
import { openPluginPage, logOnInTree } from './plugin_page.js';

const SERVER = '127.0.0.1';
// One log a backup; the line with markup must show as text.
const LOGS = {
  'log_1A2b': ['Backup started 2026-12-12 22:00:04', 'Documents: 214 files, 38 MB backed up',
    'Skipped <locked> file Outlook.pst', 'Backup finished 2026-12-12 22:03:51'],
  'log_3c4D': ['Backup started 2026-12-13 22:00:02', 'Backup finished 2026-12-13 22:00:40'],
};
let console_, page;

before(async () => {
  console_ = await openPluginPage([SERVER]);
  page = console_.page;
  page.setDefaultTimeout(15000);
  const folder = path.join(console_.host.prefix, `data-${SERVER}`, 'Users', 'alice', 'Logs');
  mkdirSync(folder, { recursive: true });
  for (const [name, lines] of Object.entries(LOGS)) writeFileSync(path.join(folder, name), lines.join('\n') + '\n');
  await logOnInTree(page, SERVER);
});

after(async () => {
  await console_?.close();
});

const exact = (text) => new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);
const listRow = (name) => page.locator('#list .row').filter({ has: page.locator('span', { hasText: exact(name) }) });
const rows = () => page.locator('#list .row').evaluateAll((all) =>
  all.map((r) => [...r.querySelectorAll('.cell span')].map((s) => s.textContent)));
const headers = () => page.locator('#list-header [role=columnheader]').allTextContents();
const settled = () => page.locator('body[data-loading=false]').waitFor();
const pane = () => page.frameLocator('#pane');

test('the Backup logs link of a user\'s page opens the user\'s Backup Log', async () => {
  for (const name of ['My Organization', 'Sales']) {
    await listRow(name).dblclick();
    await page.waitForURL(new RegExp(`/${encodeURIComponent(name)}$`));
    await settled();
  }
  await listRow('alice').click();
  await pane().locator('#NodeCaption', { hasText: 'alice' }).waitFor();
  const link = pane().getByText('Backup logs', { exact: true });
  assert.equal(await link.getAttribute('title'), 'The logs of the user\'s backups');
  await link.scrollIntoViewIfNeeded();
  await screenshot(page, '16-user-page-backup-logs');
  await link.click();

  await page.waitForURL(/\/Sales\/alice\/Backup%20Log$/);
  await settled();
  await pane().locator('#NodeCaption', { hasText: 'Backup Log' }).waitFor();
  await listRow('log_3c4D').waitFor();
  assert.deepEqual(await headers(), ['Backup', 'Number']);
  assert.deepEqual(await rows(), [['log_1A2b', '0x1A2B'], ['log_3c4D', '0x3C4D']]);
  // The page names the backups of the user's configuration: alice's has none, which
  // must not read as if she had never backed up.
  const comment = await pane().locator('#NodeComment').innerText();
  assert.match(comment, /The logs of this user's backups/);
  assert.match(comment, /No backups are set up in this user's configuration\./);
  await screenshot(page, '16-backup-log');
});

test('a backup opened from the list shows its log', async () => {
  await listRow('log_1A2b').dblclick();
  await pane().locator('#NodeCaption', { hasText: 'log_1A2b' }).waitFor();
  const text = await pane().locator('#NodeComment').innerText();
  assert.deepEqual(text.split('\n').map((l) => l.trim()).filter(Boolean), LOGS['log_1A2b']);
  await screenshot(page, '16-backup-log-entry');
  // The address stays on the Backup Log; the users stay out of the tree.
  assert.match(page.url(), /\/alice\/Backup%20Log$/);
  assert.equal(await page.locator('#tree .tree-row', { hasText: exact('alice') }).count(), 0);
  assert.deepEqual(console_.errors, []);
});

test('the user\'s own list holds its Backup Log folder', async () => {
  await page.locator('#tb-up').click();
  await page.waitForURL(/\/Sales\/alice$/);
  await settled();
  await listRow('Backup Log').waitFor();
  assert.deepEqual(await headers(), ['Name']);
  assert.deepEqual(await rows(), [['Backup Log']]);
  await listRow('Backup Log').dblclick();
  await page.waitForURL(/\/alice\/Backup%20Log$/);
  await listRow('log_1A2b').waitFor();
  assert.deepEqual(console_.errors, []);
});
