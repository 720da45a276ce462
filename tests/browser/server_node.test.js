// The server node in Chromium against a QorvServer with sample data: log on, the
// fixed children, an organization report rendered in a tab of its own, disconnect.
// The server holds a user whose name is markup; it must show as text everywhere.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { buildDir, startPluginConsole, startBrowser, screenshot } from './harness.js';

const MARKUP_USER = '<img src=x onerror=alert(1)>';
let host, browser, page;
const errors = [];
const dialogs = [];

before(async () => {
  host = await startPluginConsole();
  browser = await startBrowser();
  page = browser.page;
  page.on('pageerror', (e) => errors.push(e.message));
  browser.context.on('page', (p) => p.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss(); }));
  page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss(); });
  await page.goto(host.url);
  await page.locator('#tree .tree-row', { hasText: '127.0.0.1' }).waitFor();
});

after(async () => {
  await browser?.close();
  await host?.stop();
});

const treeRow = (text) => page.locator('#tree .tree-row', { hasText: new RegExp(`^${text}$`) });
const listNames = () => page.locator('#list .row .name, #list .row .cell:first-child span').allTextContents();
const FIXED_CHILDREN = ['My Organization', 'All Configurations', 'All Backup Sets', 'Monitoring',
  'Server Configuration', 'Tools'];

async function serverMenu(...path) {
  await page.locator('#menubar .menu-top', { hasText: 'Action' }).click();
  for (const text of path) await page.locator('#menubar .menu .menu-item', { hasText: text }).first().click();
}

test('selecting the server asks for the password and logs on', async () => {
  await treeRow('127\\.0\\.0\\.1').click();
  const dialog = page.locator('.window.dialog');
  await dialog.waitFor();
  assert.equal(await dialog.getByLabel('User name', { exact: true }).inputValue(), 'admin');
  assert.equal(await dialog.getByLabel('Password', { exact: true }).getAttribute('type'), 'password');
  await dialog.getByLabel('Password', { exact: true }).fill('secret');
  await screenshot(page, '15-login');
  await dialog.getByRole('button', { name: 'OK' }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.locator('#list .row', { hasText: 'My Organization' }).waitFor();
  assert.deepEqual(await listNames(), FIXED_CHILDREN);
  await page.locator('body[data-loading=false]').waitFor();
  await page.frameLocator('#pane').locator('#NodeCaption', { hasText: '127.0.0.1' }).waitFor();
  await screenshot(page, '15-server-node');
});

test('the organization report opens rendered in a tab of its own', async (t) => {
  const opened = browser.context.waitForEvent('page');
  await serverMenu('Reports', 'Organization');
  const dialog = page.locator('.window.dialog', { hasText: 'Report Options' });
  await dialog.waitFor();
  await dialog.getByRole('button', { name: 'OK' }).click();
  const report = await opened;
  await report.waitForLoadState();
  const type = await report.evaluate(() => document.contentType);
  if (type !== 'text/html') {
    // The host renders report XML with its stylesheet; a host that cannot yet hands
    // the XML over as it is, which a sandboxed tab shows blank.
    await report.close();
    t.skip(`this host serves reports as ${type}, not as HTML`);
    return;
  }
  // The user whose name is markup is listed by that name, and nothing ran.
  await report.getByText(MARKUP_USER, { exact: false }).first().waitFor();
  await report.getByText('alice').first().waitFor();
  await report.screenshot({ path: path.join(buildDir, 'screenshots', '15-report.png') });
  assert.deepEqual(dialogs, []);
  assert.equal(await report.locator('img[src=x]').count(), 0);
  await report.close();
});

test('disconnecting takes the children away; selecting twice logs on again', async () => {
  await serverMenu('Disconnect');
  await page.waitForFunction(() => !document.querySelector('#list .row'));
  await treeRow('127\\.0\\.0\\.1').click();
  await treeRow('127\\.0\\.0\\.1').click();
  const dialog = page.locator('.window.dialog');
  await dialog.waitFor();
  await dialog.getByLabel('Password', { exact: true }).fill('secret');
  await dialog.getByRole('button', { name: 'OK' }).click();
  await page.locator('#list .row', { hasText: 'My Organization' }).waitFor();
  assert.deepEqual(errors, []);
});
