// Selecting rows in the list: the host tells the first selected row of the whole
// selection and the pane shows that row's page (for several rows, the page the row
// made for them); the tree and the address stay on the node whose list it is, and
// an empty selection brings the tree node's page back. Ostrel21 with the test plug-in,
// then the plug-in's console, where a user's page is reached from the list.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openConsole, screenshot } from './harness.js';
import { logOnInTree, openPluginPage } from './plugin_page.js';

let console_, page;

const treeRow = (text) => page.locator('#tree .tree-row', { hasText: new RegExp(`^${text}$`) });
const listRow = (text) => page.locator('#list .row', { hasText: new RegExp(`^${text}`) });
const caption = (text) => page.frameLocator('#pane').locator('#NodeCaption', { hasText: new RegExp(`^${text}$`) });
const comment = () => page.frameLocator('#pane').locator('#NodeComment');
const SERVERS_URL = /\/node\/Test%20Console\/Servers$/;

async function selectInTree(text) {
  await treeRow(text).click();
  await page.waitForURL(new RegExp(`/node/.*${encodeURIComponent(text)}$`));
  await page.locator('body[data-loading=false]').waitFor();
}

// The tree and the address still on "Servers".
async function treeStaysOnServers() {
  assert.match(page.url(), SERVERS_URL);
  assert.equal(await page.locator('#tree .tree-row.selected').textContent(), 'Servers');
}

describe('the test plug-in', () => {
  before(async () => {
    console_ = await openConsole();
    page = console_.page;
  });

  after(async () => {
    await console_?.close();
  });

  test('a clicked row shows its page, Ctrl and Shift clicks the page of the selection', async () => {
    await selectInTree('Servers');
    await caption('Servers').waitFor();

    await listRow('beta').click();
    await caption('beta').waitFor();
    await treeStaysOnServers();

    await listRow('gamma').click({ modifiers: ['Control'] });
    await caption('2 items selected').waitFor();
    assert.equal(await comment().textContent(), 'beta, gamma');

    // Shift extends from the last clicked row: the first selected row in the list's
    // order is told of all three.
    await listRow('alpha').click({ modifiers: ['Shift'] });
    await caption('3 items selected').waitFor();
    assert.equal(await comment().textContent(), 'alpha, beta, gamma');
    await treeStaysOnServers();
    await screenshot(page, '13-list-selection');
  });

  test('the keyboard moves the page with the selection, and no selection shows the tree node', async () => {
    await listRow('alpha').click();
    await caption('alpha').waitFor();
    // Two quick moves: only where the selection comes to rest is shown.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await caption('gamma').waitFor();
    await page.keyboard.press('Shift+ArrowUp');
    await caption('2 items selected').waitFor();
    assert.equal(await comment().textContent(), 'beta, gamma');

    // Ctrl-clicking both rows off leaves nothing selected: the tree node's page again.
    await listRow('beta').click({ modifiers: ['Control'] });
    await caption('gamma').waitFor();
    await listRow('gamma').click({ modifiers: ['Control'] });
    await caption('Servers').waitFor();
    await treeStaysOnServers();
  });

  test('another tree node shows its own page, and the page of a row follows it there', async () => {
    await listRow('beta').click();
    await caption('beta').waitFor();
    await selectInTree('Archive');
    await caption('Archive').waitFor();
    // The list of the root: a folder row's page, with the tree still on Archive.
    await selectInTree('Test Console');
    await listRow('Big list').click();
    await caption('Big list').waitFor();
    assert.match(page.url(), /\/node\/Test%20Console$/);
    assert.deepEqual(console_.errors, []);
  });
});

describe('the plug-in with a sample server', () => {
  before(async () => {
    console_ = await openPluginPage(['127.0.0.1']);
    page = console_.page;
    page.setDefaultTimeout(15000);
  });

  after(async () => {
    await console_?.close();
  });

  test("a user clicked in the organization's list shows the user's page and its links act on the user", async () => {
    await logOnInTree(page, '127.0.0.1');
    await listRow('My Organization').dblclick();
    await page.waitForURL(/My%20Organization$/);
    await page.locator('body[data-loading=false]').waitFor();
    await caption('My Organization').waitFor();

    await listRow('carol').click();
    await caption('carol').waitFor();
    const pane = page.frameLocator('#pane');
    await pane.getByText('Choose files to restore').waitFor();
    assert.match(page.url(), /My%20Organization$/);
    assert.equal(await page.locator('#tree .tree-row.selected').textContent(), 'My Organization');
    await screenshot(page, '13-list-selection-user');

    // The page's link reaches the user it shows: the restore view opens on carol.
    await pane.getByText('Choose files to restore').click();
    await page.locator('.window-frame.formview .window').waitFor();
    await caption('Test Restore User').waitFor();
    assert.deepEqual(console_.errors, []);
  });
});
