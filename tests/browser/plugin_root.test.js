// The plug-in's root in Chromium: the console that scripts/console.sh starts on a sample
// store, the server list with its task page, and a server added through the new-server
// page (connection test, log-on) as a user does it. Screenshots: 15-*.png.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startHost, startBrowser, screenshot } from './harness.js';

const ROOT = 'Pelloric Servers';
let host, browser, page;
const errors = [];

before(async () => {
  const script = path.resolve(import.meta.dirname, '../../scripts/console.sh');
  host = await startHost({}, { program: 'sh', args: [script, '--no-browser'] });
  browser = await startBrowser();
  page = browser.page;
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(host.url);
  await page.locator('#tree .tree-row', { hasText: ROOT }).waitFor();
});

after(async () => {
  await browser?.close();
  await host?.stop();
});

const treeRow = (text) => page.locator('#tree .tree-row', { hasText: new RegExp(`^${text}$`) });
const pane = () => page.frameLocator('#pane');

async function selectInTree(text) {
  await treeRow(text).click();
  await page.waitForURL(new RegExp(`/node/.*${encodeURIComponent(text)}$`));
  await page.locator('body[data-loading=false]').waitFor();
}

// The sample server's port, from its row in the root's list.
async function samplePort() {
  const row = page.locator('#list .row', { hasText: 'Sample store' });
  await row.waitFor();
  const cells = await row.locator('.cell').allTextContents();
  const port = cells.find((text) => /^\d+$/.test(text.trim()));
  assert.ok(port, `no port among ${cells}`);
  return port.trim();
}

test('the root lists the servers and offers its tasks on its page', async () => {
  await selectInTree(ROOT);
  await page.locator('#list .row', { hasText: '127.0.0.1' }).waitFor();
  await pane().locator('#NodeCaption', { hasText: ROOT }).waitFor();
  await pane().getByText('Add a backup server').waitFor();
  await pane().getByText('Find backup servers on the network').waitFor();
  await screenshot(page, '15-root');
});

test('the new-server page tests the connection, then the new server is logged on to', async () => {
  const port = await samplePort();
  await pane().getByText('Add a backup server').click();
  const sheet = page.locator('.window.sheet');
  await sheet.waitFor();
  assert.equal(await sheet.getByLabel('Port', { exact: true }).inputValue(), '1900');
  await sheet.getByLabel('Server name').fill('localhost');
  await sheet.getByLabel('Port', { exact: true }).fill(port);
  await sheet.getByLabel('Comment').fill('the same server by another name');
  await sheet.getByRole('button', { name: 'Test connection' }).click();
  await sheet.getByText('The server answers. You can add it.').waitFor();
  await screenshot(page, '15-new-server');
  await sheet.getByRole('button', { name: 'OK' }).click();

  const login = page.locator('.window.dialog');
  await login.waitFor();
  await login.getByLabel('User name', { exact: true }).fill('admin');
  await login.getByLabel('Password', { exact: true }).fill('secret');
  await screenshot(page, '15-login');
  await login.getByRole('button', { name: 'OK' }).click();
  await page.waitForURL(/\/LOCALHOST$/);
  await treeRow('LOCALHOST').waitFor();
  await screenshot(page, '15-server-added');
  assert.deepEqual(errors, []);
});
