// The journal against two QorvServers with sample data: the server events of this
// session, filtered and kept across a reload of the page; the audit trail of changes
// made through the console, shown and exported as CSV; the toolbar as one Tab stop
// with arrow keys between its buttons; axe-core on the drawer.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { screenshot } from './harness.js';
import { openPluginPage } from './plugin_page.js';
import { axeFindings } from './axe.js';

let host, page, errors, opened;

before(async () => {
  opened = await openPluginPage(['127.0.0.1', 'localhost']);
  ({ host, page, errors } = opened);
});

after(async () => opened?.close());

// The console lists a server under its name as the server list spells it ("LOCALHOST").
const treeRow = (text) => page.locator('#tree .tree-row', { hasText: new RegExp(`^${text}$`, 'i') });
const listRow = (text) => page.locator('#list .row').filter({
  has: page.locator('.name, .cell:first-child span', { hasText: new RegExp(`^${text}$`) }),
});
const journalRows = () => page.locator('#journal tbody tr:not(:has(.journal-empty))');
const cells = (row) => row.locator('td').allTextContents();

async function logOn(server) {
  await treeRow(server.replace(/\./g, '\\.')).click();
  const dialog = page.locator('.window.dialog');
  await dialog.waitFor();
  await dialog.getByLabel('Password', { exact: true }).fill('secret');
  await dialog.getByRole('button', { name: 'OK' }).click();
  await dialog.waitFor({ state: 'detached' });
  await listRow('My Organization').waitFor();
}

// Renames user `from` of `server`'s own organization in the list (F2). The organization
// is reached by its address, as a bookmark reaches it.
async function renameUser(server, from, to) {
  const path = ['Pelloric Servers', server, 'My Organization'].map(encodeURIComponent).join('/');
  await page.goto(new URL(`/node/${path}`, host.url).href);
  await listRow(from).waitFor();
  await listRow(from).click();
  await page.keyboard.press('F2');
  await page.locator('input.rename').fill(to);
  await page.keyboard.press('Enter');
  await listRow(to).waitFor();
}

test('changes on two servers show up in the event history, which a reload keeps', async () => {
  await logOn('127.0.0.1');
  await renameUser('127.0.0.1', 'carol', 'caroline');
  await logOn('localhost');
  await renameUser('LOCALHOST', 'carol', 'carla');

  await page.locator('#tb-history').click();
  const journal = page.locator('#journal');
  await journal.waitFor();
  // The server tells of each change on its notification connection, a little later.
  await journal.locator('tbody tr', { hasText: 'carla' }).first().waitFor({ timeout: 30000 });
  await journal.locator('tbody tr', { hasText: 'caroline' }).first().waitFor({ timeout: 30000 });
  const first = await cells(journal.locator('tbody tr', { hasText: 'caroline' }).first());
  assert.match(first[0], /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
  assert.equal(first[1], '127.0.0.1');
  assert.match(first[2], /^user_/);
  const total = await journalRows().count();

  // Filtered by a word, and by server.
  await journal.getByLabel('Filter').fill('carla');
  for (const row of await journalRows().all()) assert.match((await cells(row)).join(' '), /carla/);
  await journal.getByLabel('Filter').fill('');
  await journal.getByLabel('Server', { exact: true }).selectOption('LOCALHOST');
  for (const row of await journalRows().all()) assert.equal((await cells(row))[1], 'LOCALHOST');
  await journal.getByLabel('Server', { exact: true }).selectOption('');
  await screenshot(page, '19-history');

  // The history lives in the console: a reload shows the drawer again, with it all.
  await page.reload();
  await journal.locator('tbody tr', { hasText: 'caroline' }).first().waitFor();
  assert.ok(await journalRows().count() >= total);
  assert.deepEqual(await axeFindings(page), [], 'axe-core on the event history');
});

test('the audit trail lists each change with its login, old and new value, and exports CSV', async () => {
  await page.locator('#tb-audit').click();
  const journal = page.locator('#journal');
  await journal.locator('#journal-tab-audit[aria-selected=true]').waitFor();
  const row = journal.locator('tbody tr', { hasText: 'caroline' });
  await row.waitFor();
  const [, login, server, action, object, oldValue, newValue] = await cells(row);
  assert.deepEqual([login, server, action, object, oldValue, newValue],
    ['admin', '127.0.0.1', 'Rename user', 'carol', 'carol', 'caroline']);
  await journal.locator('tbody tr', { hasText: 'carla' }).waitFor();
  await screenshot(page, '19-audit');

  const csv = await page.evaluate(async () => {
    const response = await fetch('/audit.csv');
    return { type: response.headers.get('content-type'), text: await response.text() };
  });
  assert.match(csv.type, /^text\/csv/);
  const lines = csv.text.split('\r\n');
  assert.equal(lines[0], 'Time,Console user,Login,Server,Action,Object,Old value,New value');
  assert.ok(lines.some((l) => l.endsWith(',admin,127.0.0.1,Rename user,carol,carol,caroline')), csv.text);
  assert.ok(lines.some((l) => l.endsWith(',admin,LOCALHOST,Rename user,carol,carol,carla')), csv.text);
  assert.equal(await journal.locator('a.journal-export').getAttribute('href'), '/audit.csv');
  assert.deepEqual(await axeFindings(page), [], 'axe-core on the audit trail');
  await page.keyboard.press('Escape');
  await journal.waitFor({ state: 'hidden' });
});

test('the toolbar is one Tab stop; arrow keys, Home and End move between its buttons', async () => {
  const active = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
  const stops = () => page.evaluate(() => [...document.querySelectorAll('#toolbar button, #toolbar select')]
    .filter((e) => e.tabIndex === 0).length);
  const lastCrumb = await page.locator('#address button').last().textContent();
  await page.locator('#tb-back').focus();
  assert.equal(await stops(), 1);
  await page.keyboard.press('ArrowRight');
  assert.equal(await active(), 'tb-forward');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft'); // wraps to the last: the address bar's end
  assert.equal(await active(), lastCrumb);
  await page.keyboard.press('Home');
  assert.equal(await active(), 'tb-back');
  await page.keyboard.press('End');
  assert.equal(await active(), lastCrumb);
  for (let i = 0; i < 12 && (await active()) !== 'tb-history'; i++) await page.keyboard.press('ArrowLeft');
  assert.equal(await active(), 'tb-history');
  assert.equal(await stops(), 1);
  // The search box at the toolbar's end is a Tab stop of its own: arrow keys move its caret,
  // not the focus. The next Tab leaves the toolbar; Shift+Tab comes back to the button last used.
  await page.keyboard.press('Tab');
  assert.equal(await active(), 'search-box');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Home');
  assert.equal(await active(), 'search-box');
  await page.keyboard.press('Tab');
  assert.notEqual(await page.evaluate(() => !!document.activeElement.closest('#toolbar')), true);
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await active(), 'tb-history');
  assert.deepEqual(errors, []);
});
