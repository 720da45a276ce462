// Configurations and backup sets in Chromium against two QorvServers with sample data:
// a new configuration, backup sets with a selection of each kind, its schedules as a
// client is given them, the default, sets moved by paste and by drag, a configuration
// and a backup set copied to the second server, and the configuration deleted.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { buildDir, screenshot } from './harness.js';
import { openPluginPage, logOnInTree } from './plugin_page.js';

let console_, host, page, errors;

before(async () => {
  console_ = await openPluginPage(['127.0.0.1', 'localhost']);
  ({ host, page, errors } = console_);
  page.setDefaultTimeout(10000);
});

// A failed step leaves a picture of the page behind.
afterEach(async (t) => {
  if (t.passed === false || process.exitCode) await screenshot(page, `17-failed-${t.name.split(' ').slice(0, 3).join('-')}`).catch(() => {});
});

after(async () => {
  await console_?.close();
});

const exact = (text) => new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);
const treeRow = (text) => page.locator('#tree .tree-row', { hasText: exact(text) });
const listRow = (text) => page.locator('#list .row', { hasText: new RegExp(`^${text}`) });
const listNames = () => page.locator('#list .row .name, #list .row .cell:first-child span').allTextContents();
const dialog = () => page.locator('.window[role=dialog]').last();
const settled = () => page.locator('body[data-loading=false]').waitFor();

// What a client of server `name` is given for configuration `configuration`; null when
// the server has no such configuration.
function clientView(name, configuration) {
  try {
    const out = execFileSync(path.join(buildDir, 'bin', 'plugin_configuration_view'),
      [name, String(host.serverPort(name)), configuration], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    const view = { sets: [] };
    for (const line of out.trim().split('\n')) {
      const [key, value] = [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)];
      if (key === 'set') view.sets.push(value.split(',')[0]); else view[key] = value;
    }
    return view;
  } catch {
    return null;
  }
}

async function logOn(name) {
  await logOnInTree(page, name);
  await settled();
}

// Opens the list row `text` of the selected node (a double click, as a user does).
async function open(text) {
  await listRow(text).first().dblclick();
  await page.locator('#address', { hasText: text }).waitFor().catch(async (e) => {
    await screenshot(page, '17-debug');
    throw e;
  });
  await page.frameLocator('#pane').locator('#NodeCaption', { hasText: text }).waitFor();
  await settled();
}

async function contextCommand(row, text) {
  await row.click({ button: 'right' });
  await page.locator('#context .menu-item', { hasText: text }).first().click();
}

async function answer(button) {
  const box = page.locator('.window.messagebox');
  await box.waitFor();
  await box.getByRole('button', { name: button }).click();
  await box.waitFor({ state: 'detached' });
}

// "New backup set" on the selected sets folder, with `lines` of [folder, entries, subfolders].
async function newBackupSet(name, kind, lines, excluded, shot) {
  await contextCommand(treeRow('Backup Sets').first(), 'New backup set');
  const d = dialog();
  await d.getByLabel('Name', { exact: true }).fill(name);
  await d.getByLabel('Schedule type').selectOption({ label: 'Daily' });
  await d.getByLabel('Select files').selectOption({ label: kind });
  for (const [folder, entries, subfolders] of lines) {
    await d.getByLabel('Folder', { exact: true }).fill(folder);
    await d.getByLabel('Files, types or pattern', { exact: true }).fill(entries);
    await d.getByLabel('Include subfolders').setChecked(subfolders);
    await d.getByRole('button', { name: 'Add' }).click();
    await d.locator('table.listcontrol tbody tr', { hasText: entries || folder }).waitFor();
  }
  await d.getByLabel('Excluded wildcards', { exact: true }).fill(excluded);
  if (shot) await screenshot(page, shot);
  await d.getByRole('button', { name: 'OK' }).click();
  await d.waitFor({ state: 'detached' });
  await listRow(name).waitFor();
}

test('a new configuration gets backup sets of each kind of selection', async () => {
  await logOn('127.0.0.1');
  await open('All Configurations');
  await contextCommand(treeRow('All Configurations'), 'New configuration');
  await dialog().getByLabel('Name', { exact: true }).fill('Field Sales');
  await dialog().getByRole('button', { name: 'OK' }).click();
  await listRow('Field Sales').waitFor();
  assert.deepEqual(await listNames(), ['Default', 'Field Sales', 'Laptops', 'Workstations']);
  await screenshot(page, '17-configurations');

  await open('Field Sales');
  assert.deepEqual(await listNames(), ['Backup Sets', 'Client Connection Preferences', 'Backup Options',
    'Restore Options', 'Asset Tracking', 'Schedules', 'Automatic Software Update']);
  await screenshot(page, '17-configuration');
  await open('Backup Sets');
  await newBackupSet('Mail', 'By name', [['C:\\Mail', 'inbox.pst, outbox.pst', false]], '*.tmp', '17-backup-set-dialog');
  await newBackupSet('Office', 'By file type', [['C:\\Users', 'doc, xls', true]], '');
  await newBackupSet('Photos', 'By wildcard', [['C:\\Pictures', '*.jpg', true]], 'thumbs.db');
  assert.deepEqual(await listNames(), ['Mail', 'Office', 'Photos']);
  await screenshot(page, '17-backup-sets');

  await open('Mail');
  assert.deepEqual(await listNames(), ['C:\\Mail', 'C:\\Mail\\inbox.pst', 'C:\\Mail\\outbox.pst', '*.tmp']);
  await screenshot(page, '17-backup-set');
  assert.deepEqual(clientView('127.0.0.1', 'Field Sales').sets, ['Mail', 'Office', 'Photos']);
});

test('the schedules edited in the sheet are what a client is given; the default too', async () => {
  await treeRow('Schedules').first().click();
  await settled();
  await page.frameLocator('#pane').getByText('Edit the schedules').click();
  const sheet = dialog();
  await sheet.getByRole('tab', { name: 'Weekly' }).click();
  await sheet.getByLabel('Wednesday').check();
  await sheet.getByLabel('Time', { exact: true }).fill('21:30');
  await screenshot(page, '17-schedule-sheet');
  await sheet.getByRole('button', { name: 'OK' }).click();
  await sheet.waitFor({ state: 'detached' });
  assert.equal(clientView('127.0.0.1', 'Field Sales').weekly, '3 21:30');

  await contextCommand(treeRow('Field Sales'), 'Set as default');
  await settled();
  assert.equal(clientView('127.0.0.1', 'Field Sales').default, 'Field Sales');
});

test('backup sets move between configurations by paste and by drag', async () => {
  await treeRow('Backup Sets').first().click();
  await settled();
  await listRow('Mail').click();
  await page.keyboard.press('Control+x');
  await page.locator('#status-text', { hasText: 'Cut' }).waitFor();
  // Laptops' sets folder, opened from the configurations.
  await treeRow('All Configurations').click();
  await settled();
  await open('Laptops');
  await open('Backup Sets');
  await page.keyboard.press('Control+v');
  await answer('Yes');
  await listRow('Mail').waitFor();
  assert.deepEqual(clientView('127.0.0.1', 'Laptops').sets, ['Mail']);

  // Office dragged from Field Sales' folder onto Laptops' folder in the tree.
  await treeRow('Backup Sets').first().click();
  await settled();
  assert.deepEqual(await listNames(), ['Office', 'Photos']);
  await listRow('Office').dragTo(treeRow('Backup Sets').nth(1));
  await answer('Yes');
  await page.waitForFunction(() => ![...document.querySelectorAll('#list .row')].some((r) => r.textContent.startsWith('Office')));
  assert.deepEqual(clientView('127.0.0.1', 'Laptops').sets, ['Mail', 'Office']);
  assert.deepEqual(clientView('127.0.0.1', 'Field Sales').sets, ['Photos']);
  await screenshot(page, '17-after-moves');
});

test('a configuration and a backup set are copied to the second server', async () => {
  await logOn('LOCALHOST');
  await contextCommand(treeRow('Field Sales'), 'Copy to other servers');
  const sheet = dialog();
  await sheet.locator('table.listcontrol tr', { hasText: 'LOCALHOST' }).click();
  await sheet.getByText("Copy the configuration's backup sets with it").click();
  await sheet.getByRole('button', { name: 'OK' }).click();
  await sheet.getByText('Copied to LOCALHOST.').waitFor();
  await screenshot(page, '17-copy-configuration');
  await sheet.getByRole('button', { name: 'Close' }).click();
  await sheet.waitFor({ state: 'detached' });
  assert.deepEqual(clientView('localhost', 'Field Sales')?.sets, ['Photos']);

  await treeRow('All Backup Sets').first().click();
  await settled();
  await listRow('Mail').waitFor();
  await screenshot(page, '17-all-backup-sets');
  await contextCommand(listRow('Mail'), 'Copy to other servers');
  await sheet.locator('table.listcontrol tr', { hasText: 'LOCALHOST' }).click();
  await sheet.getByRole('button', { name: 'OK' }).click();
  await sheet.getByText('Copied to LOCALHOST.').waitFor();
  await sheet.getByRole('button', { name: 'Close' }).click();
  await sheet.waitFor({ state: 'detached' });
  assert.deepEqual(clientView('localhost', 'Laptops')?.sets, ['Mail']);
});

test('a configuration is deleted once it is no longer the default', async () => {
  await contextCommand(treeRow('All Configurations').first(), 'Clear the default');
  await settled();
  await contextCommand(treeRow('Field Sales'), 'Delete');
  await page.waitForFunction(() => ![...document.querySelectorAll('#tree .tree-row')].some((r) => r.textContent === 'Field Sales'));
  assert.equal(clientView('127.0.0.1', 'Field Sales'), null);
  // Its last set went to no configuration first and is still on the server.
  await treeRow('All Backup Sets').first().click();
  await listRow('Photos').waitFor();
  await screenshot(page, '17-after-delete');
  assert.deepEqual(errors, []);
});
