// The console in Chromium, each flow clicked and typed as a user does, against
// Ostrel21 with the test plug-in. A screenshot of each main view goes to
// build/screenshots/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { startHost, startBrowser, screenshot } from './harness.js';

let host, browser, page;
const errors = [];

before(async () => {
  host = await startHost({ OSTREL_TEST_PROGRESS_DELAY_MS: '250' });
  browser = await startBrowser();
  page = browser.page;
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(host.url);
  await page.locator('#tree .tree-row', { hasText: 'Test Console' }).waitFor();
});

after(async () => {
  await browser?.close();
  await host?.stop();
});

const treeRow = (text) => page.locator('#tree .tree-row', { hasText: new RegExp(`^${text}$`) });
const listRow = (text) => page.locator('#list .row', { hasText: new RegExp(`^${text}`) });
const listNames = () => page.locator('#list .row .name, #list .row .cell:first-child span').allTextContents();

async function selectInTree(text) {
  await treeRow(text).click();
  await page.waitForURL(new RegExp(`/node/.*${encodeURIComponent(text)}$`));
  await page.locator('body[data-loading=false]').waitFor();
}

async function menuCommand(text) {
  await page.locator('#menubar .menu-top', { hasText: 'Action' }).click();
  await page.locator('#menubar .menu .menu-item', { hasText: text }).click();
}

test('the main view shows the tree, the list in details and the node page', async () => {
  await treeRow('Servers').locator('.twisty').click();
  await treeRow('alpha').waitFor({ state: 'detached' }).catch(() => {}); // items are not tree nodes
  await selectInTree('Servers');
  assert.deepEqual(await listNames(), ['alpha', 'beta', 'gamma']);
  assert.match(page.url(), /\/node\/Test%20Console\/Servers$/);
  await page.frameLocator('#pane').locator('#NodeCaption', { hasText: 'Servers' }).waitFor();
  await screenshot(page, '01-main-view');
});

test('the list changes view mode and sorts by a column', async () => {
  await page.selectOption('#tb-view', '0');
  await page.locator('#list.mode-large').waitFor();
  await screenshot(page, '02-large-icons');
  await page.selectOption('#tb-view', '2');
  await page.locator('#list.mode-list').waitFor();
  await page.selectOption('#tb-view', '3');
  await page.locator('#list.mode-report').waitFor();
  await page.locator('#list-header .col', { hasText: 'Size' }).click();
  await page.locator('#list-header .col', { hasText: 'Size' }).click();
  assert.deepEqual(await listNames(), ['gamma', 'beta', 'alpha']);
  await page.locator('#list-header .col', { hasText: 'Name' }).click();
});

test('a page link opens a dialog whose handler corrects the value as it is typed', async () => {
  await page.frameLocator('#pane').getByText('Add an item').click();
  const dialog = page.locator('.window.dialog');
  await dialog.waitFor();
  const name = dialog.getByLabel('Name');
  await name.pressSequentially('delta', { delay: 30 });
  await page.waitForFunction(() => document.querySelector('.window.dialog input[aria-label=Name]').value === 'DELTA');
  await dialog.getByLabel('Copies').fill('4');
  await screenshot(page, '03-dialog');
  await dialog.getByRole('button', { name: 'OK' }).click();
  await dialog.waitFor({ state: 'detached' });
  // The new node is selected; its parent's list shows it without a reload.
  await page.waitForURL(/Servers\/DELTA$/);
  await selectInTree('Servers');
  assert.deepEqual(await listNames(), ['DELTA', 'alpha', 'beta', 'gamma']);
});

test('a navigation link moves to its node, and back and forward follow', async () => {
  await page.frameLocator('#pane').getByText('Go to the archive').click();
  await page.waitForURL(/\/Archive$/);
  await page.locator('#tb-back').click();
  await page.waitForURL(/\/Servers$/);
  await treeRow('Servers').and(page.locator('.selected')).waitFor();
  await page.locator('#tb-forward').click();
  await page.waitForURL(/\/Archive$/);
  await selectInTree('Servers');
});

test('a property sheet has tabs and validates before OK', async () => {
  await treeRow('Servers').click({ button: 'right' });
  await page.locator('#context .menu-item', { hasText: 'Properties' }).click();
  const sheet = page.locator('.window.sheet');
  await sheet.waitFor();
  await sheet.getByRole('tab', { name: 'Options' }).click();
  await sheet.getByText('Small icons').click();
  await screenshot(page, '04-property-sheet');
  await sheet.getByRole('tab', { name: 'General' }).click();
  await sheet.getByLabel('Comment').fill('');
  await sheet.getByRole('button', { name: 'OK' }).click();
  const box = page.locator('.window.messagebox');
  await box.getByText('The comment may not be empty.').waitFor();
  await box.getByRole('button', { name: 'OK' }).click();
  await sheet.getByLabel('Comment').fill('main servers');
  await sheet.getByRole('button', { name: 'OK' }).click();
  await sheet.waitFor({ state: 'detached' });
  await page.locator('#list.mode-small').waitFor();
  await page.selectOption('#tb-view', '3');
});

test('a three-page wizard goes back and forth and finishes', async () => {
  await menuCommand('New item wizard');
  const wizard = page.locator('.window.sheet');
  await wizard.getByText('Step 1 of 3').waitFor();
  await wizard.getByRole('button', { name: 'Next >' }).click();
  await wizard.getByText('Step 1 of 3').waitFor(); // refused: no name yet
  await wizard.getByLabel('Name').fill('omega');
  await wizard.getByRole('button', { name: 'Next >' }).click();
  await wizard.getByText('Step 2 of 3').waitFor();
  await wizard.getByRole('button', { name: '< Back' }).click();
  await wizard.getByText('Step 1 of 3').waitFor();
  await wizard.getByRole('button', { name: 'Next >' }).click();
  await wizard.getByRole('button', { name: 'Next >' }).click();
  await wizard.getByText('The item omega will be added.').waitFor();
  await screenshot(page, '05-wizard');
  await wizard.getByRole('button', { name: 'Finish' }).click();
  await wizard.waitFor({ state: 'detached' });
  await listRow('omega').waitFor();
});

test('message boxes ask and inform', async () => {
  await menuCommand('Remove old entries');
  const box = page.locator('.window.messagebox');
  await box.getByText('Remove the old entries?').waitFor();
  await screenshot(page, '06-message-box');
  await box.getByRole('button', { name: 'Yes' }).click();
  await box.getByText('The old entries were removed.').waitFor();
  await page.keyboard.press('Enter');
  await box.waitFor({ state: 'detached' });
});

test('a progress window shows the loop and stops at Cancel', async () => {
  await menuCommand('Copy with progress');
  const progress = page.locator('.window.progress');
  await progress.getByText(/Copying item [2-9]/).waitFor();
  await screenshot(page, '07-progress');
  await progress.getByRole('button', { name: 'Cancel' }).click();
  await progress.waitFor({ state: 'detached' });
  await selectInTree('Test Console');
  await listRow('Servers').getByText(/copy cancelled at \d/).waitFor();
  await selectInTree('Servers');
});

test('a save dialog browses the host machine and writes the file', async () => {
  await menuCommand('Export list');
  const dialog = page.locator('.window.filedialog');
  await dialog.waitFor();
  await dialog.getByLabel('Folder').fill(host.prefix);
  await dialog.getByLabel('Folder').press('Enter');
  await dialog.locator('.file-entry', { hasText: 'tmp' }).waitFor();
  await dialog.getByLabel('File name').fill('servers');
  await screenshot(page, '08-file-dialog');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await dialog.waitFor({ state: 'detached' });
  const written = path.join(host.prefix, 'servers.txt');
  assert.ok(existsSync(written));
  assert.deepEqual(readFileSync(written, 'utf8').trim().split('\n'), ['DELTA', 'alpha', 'beta', 'gamma', 'omega']);
});

test('items move by drag and drop and by cut and paste', async () => {
  await listRow('alpha').dragTo(treeRow('Archive'));
  await page.waitForFunction(() => ![...document.querySelectorAll('#list .row')].some((r) => r.textContent.startsWith('alpha')));
  await listRow('beta').click();
  await page.keyboard.press('Control+x');
  await page.locator('#status-text', { hasText: 'Cut' }).waitFor();
  await selectInTree('Archive');
  await page.keyboard.press('Control+v');
  await listRow('beta').waitFor();
  assert.deepEqual(await listNames(), ['alpha', 'beta']);
  await selectInTree('Servers');
  assert.ok(!(await listNames()).includes('beta'));
});

test('keyboard: F2 renames, Delete asks and removes, arrows walk the tree', async () => {
  await listRow('gamma').click();
  await page.keyboard.press('F2');
  await page.locator('input.rename').fill('gamma2');
  await page.keyboard.press('Enter');
  await listRow('gamma2').waitFor();
  await listRow('gamma2').click();
  await page.keyboard.press('Delete');
  const box = page.locator('.window.messagebox');
  await box.getByText('Delete gamma2?').waitFor();
  await box.getByRole('button', { name: 'Yes' }).click();
  await listRow('gamma2').waitFor({ state: 'detached' });
  await treeRow('Servers').click();
  await page.locator('#tree').focus();
  await page.keyboard.press('ArrowDown');
  await page.waitForURL(/\/Archive$/);
  await page.keyboard.press('ArrowUp');
  await page.waitForURL(/\/Servers$/);
});

test('the output view opens below the page', async () => {
  await menuCommand('Show files');
  await page.locator('#output').getByText('a.txt').waitFor();
  assert.equal(await page.locator('#output-caption').textContent(), 'Restore files');
  await screenshot(page, '09-output-view');
  await page.locator('#output-close').click();
});

test('a list of 10,000 rows draws only the rows in sight', async () => {
  // The selection's answer holds the rows in sight; the others are asked for after.
  await page.evaluate(() => {
    const connection = window.ostrelApp.connection;
    const request = connection.request.bind(connection);
    window.listAnswers = [];
    connection.request = async (op, params) => {
      const result = await request(op, params);
      if (op === 'select') window.listAnswers.push({ op, rows: result.list.rows.length, count: result.list.count });
      if (op === 'listrows') window.listAnswers.push({ op, rows: result.rows.length, from: result.from });
      return result;
    };
  });
  await selectInTree('Big list');
  await listRow('row 00000').waitFor();
  await page.waitForFunction(() => !window.ostrelApp.list.data.rest);
  // The others came in parts, each taking up where the one before ended.
  const [first, ...rest] = await page.evaluate(() => window.listAnswers);
  assert.equal(first.count, 10000);
  assert.ok(first.rows >= 20 && first.rows < 1000, `${first.rows} rows in the first answer`);
  let next = first.rows;
  for (const part of rest) {
    assert.equal(part.op, 'listrows');
    assert.equal(part.from, next);
    assert.ok(part.rows > 0 && part.rows <= 5000, `${part.rows} rows in a part`);
    next += part.rows;
  }
  assert.equal(next, 10000);
  const drawn = await page.locator('#list .row').count();
  assert.ok(drawn > 5 && drawn < 80, `${drawn} rows in the document`);
  await page.locator('#list-grid').evaluate((v) => { v.scrollTop = v.scrollHeight; });
  await listRow('row 09999').waitFor();
  assert.ok((await page.locator('#list .row').count()) < 80);
  await screenshot(page, '10-big-list');
  // Sorted by name descending, the last row comes first: the sort saw every row.
  const nameHeader = page.locator('#list-header .col').first();
  await nameHeader.click();
  await nameHeader.click();
  await page.locator('#list-grid').evaluate((v) => { v.scrollTop = 0; });
  await listRow('row 09999').waitFor();
});

test('a row chosen before it has come is still chosen when it comes', async () => {
  await selectInTree('Archive');
  // The rest of the list is held back until the last row has been chosen.
  await page.evaluate(() => {
    const connection = window.ostrelApp.connection;
    const request = connection.request.bind(connection);
    window.restHeld = new Promise((resolve) => { window.releaseRest = resolve; });
    connection.request = async (op, params) => {
      if (op === 'listrows') await window.restHeld;
      return request(op, params);
    };
  });
  await selectInTree('Big list');
  await listRow('row 00000').click();
  await page.keyboard.press('End');
  await page.locator('#list .row.pending.selected').waitFor();
  await page.evaluate(() => window.releaseRest());
  await page.locator('#list .row.selected', { hasText: 'row 09999' }).waitFor();
  const chosen = await page.evaluate(() => window.ostrelApp.list.selectedHandles());
  assert.equal(chosen.length, 1);
  assert.ok(chosen[0] > 0);

  // Read again (Refresh) while the top is in sight, the row far down the list stays
  // chosen though the first answer does not hold it.
  await page.locator('#list-grid').evaluate((v) => { v.scrollTop = 0; });
  await listRow('row 00000').waitFor();
  const answers = await page.evaluate(() => window.listAnswers.length);
  await page.locator('#tb-refresh').click();
  await page.waitForFunction((n) => window.listAnswers.length > n && !window.ostrelApp.list.data.rest, answers);
  assert.deepEqual(await page.evaluate(() => window.ostrelApp.list.selectedHandles()), chosen);
});

test('a bookmarked node URL opens that node after a reload', async () => {
  await page.goto(`http://127.0.0.1:${host.port}/node/Test%20Console/Archive`);
  await treeRow('Archive').and(page.locator('.selected')).waitFor();
  assert.deepEqual(await listNames(), ['alpha', 'beta']);
});

test('no script errors and no refused content on the way', () => {
  assert.deepEqual(errors.filter((e) => !/favicon/.test(e)), []);
});
