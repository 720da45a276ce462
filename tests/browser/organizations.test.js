// Organizations and users in Chromium against two QorvServers with sample data
// ("127.0.0.1" and "localhost"), as an administrator does it: new organization and
// users, rename with F2, drag a user into another organization and onto the second
// server (copied, with the progress window), delete a non-empty organization after the
// warning, assign a configuration by drag; changes made with QorvServerCLI appear
// without a reload; a user's file restored through the restore view of the user page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { buildDir, startPluginConsole, startBrowser, screenshot } from './harness.js';
import { logOnInTree } from './plugin_page.js';

const MARKUP_USER = '<img src=x onerror=alert(1)>';  // a user of the sample server
let host, browser, page;
const errors = [];

before(async () => {
  host = await startPluginConsole(['127.0.0.1', 'localhost']);
  browser = await startBrowser();
  page = browser.page;
  page.setDefaultTimeout(15000);
  page.on('pageerror', (e) => errors.push(e.message));
  // Progress windows come and go fast: their titles are kept as they open.
  await page.addInitScript(() => {
    window.progressTitles = [];
    new MutationObserver(() => {
      for (const box of document.querySelectorAll('.window.progress .window-title')) {
        if (!window.progressTitles.includes(box.textContent)) window.progressTitles.push(box.textContent);
      }
    }).observe(document, { childList: true, subtree: true, characterData: true });
  });
  await page.goto(host.url);
  await logOnInTree(page, '127.0.0.1');
});

after(async () => {
  await browser?.close();
  await host?.stop();
});

const exact = (text) => new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);

// The tree item at `names` (server first), expanding the items on the way.
const xpathText = (text) => `concat('${text.replace(/'/g, "', \"'\", '")}', '')`;
const childItem = (name) => `li[div[contains(@class,'tree-row')]/span[@class='tree-text'][.=${xpathText(name)}]]`;
async function treeItem(...names) {
  let item = page.locator(`xpath=//div[@id='tree']//${childItem(names[0])}`).first();
  for (const name of names.slice(1)) {
    const row = item.locator("xpath=./div[contains(@class,'tree-row')]");
    if (await row.getAttribute('aria-expanded') !== 'true') await row.locator('.twisty').click();
    item = item.locator(`xpath=./ul/${childItem(name)}`);
    await item.waitFor();
  }
  return item.locator("xpath=./div[contains(@class,'tree-row')]");
}

async function select(...names) {
  await (await treeItem(...names)).click();
  await page.locator('body[data-loading=false]').waitFor();
}

const listRow = (name) => page.locator('#list .row').filter({ has: page.locator('span', { hasText: exact(name) }) });
const listNames = () => page.locator('#list .row .cell:first-child span, #list .row > .name').allTextContents();

// A command of the selected tree item's context menu (`items`: the way through submenus).
async function action(...items) {
  await page.locator('#tree .tree-row.selected').click({ button: 'right' });
  for (const text of items) await page.locator('.menu:not([hidden]) .menu-item', { hasText: text }).first().click();
}

async function answerBox(button, shot) {
  const box = page.locator('.window.messagebox');
  await box.waitFor();
  const text = await box.textContent();
  if (shot) await screenshot(page, shot);
  await box.getByRole('button', { name: button }).click();
  await box.waitFor({ state: 'detached' });
  return text;
}

// QorvServerCLI against the first server; it exits with 1 when the command completed.
function cli(...args) {
  const run = spawnSync(path.join(buildDir, 'bin/QorvServerCLI'),
    [...args, '-s', '127.0.0.1', String(host.serverPort('127.0.0.1')), '-l', 'admin', 'secret'], { encoding: 'utf8' });
  assert.equal(run.status, 1, `${args.join(' ')}: ${run.stdout}${run.stderr}`);
  return run.stdout;
}

// The page of a node that is no tree item (a user, the configurations): by its address.
async function openByAddress(...names) {
  await page.goto(new URL(`/node/${['Pelloric Servers', ...names].map(encodeURIComponent).join('/')}`, host.url).href);
  await page.locator('body[data-loading=false]').waitFor();
}

test('a new organization and two users in it', async () => {
  await select('127.0.0.1', 'My Organization');
  await action('New organization...');
  let dialog = page.locator('.window.dialog', { hasText: 'Organization' });
  await dialog.waitFor();
  await dialog.getByLabel('Name', { exact: true }).fill('Support');
  await screenshot(page, '16-new-organization');
  await dialog.getByRole('button', { name: 'OK' }).click();
  await dialog.waitFor({ state: 'detached' });
  await listRow('Support').waitFor();
  assert.deepEqual(await listNames(), [MARKUP_USER, 'carol', 'Engineering', 'Sales', 'Support']);

  await select('127.0.0.1', 'My Organization', 'Support');
  for (const name of ['dave', 'erin']) {
    await action('New user...');
    dialog = page.locator('.window.dialog', { hasText: 'User' });
    await dialog.waitFor();
    await dialog.getByLabel('Name', { exact: true }).fill(name);
    await dialog.getByLabel('Password', { exact: true }).fill('pw');
    await dialog.getByLabel('Confirm password', { exact: true }).fill('pw');
    if (name === 'dave') await screenshot(page, '16-new-user');
    await dialog.getByRole('button', { name: 'OK' }).click();
    await dialog.waitFor({ state: 'detached' });
    await listRow(name).waitFor();
  }
  assert.deepEqual(await listNames(), ['dave', 'erin']);
  await screenshot(page, '16-organization');
});

test('F2 renames a user in place', async () => {
  await listRow('erin').click();
  await page.keyboard.press('F2');
  const input = page.locator('#list input.rename');
  await input.waitFor();
  await input.fill('erika');
  await screenshot(page, '16-rename');
  await input.press('Enter');
  await listRow('erika').waitFor();
  assert.deepEqual(await listNames(), ['dave', 'erika']);
});

test('a user dragged onto another organization moves there', async () => {
  await listRow('dave').dragTo(await treeItem('127.0.0.1', 'My Organization', 'Sales'));
  await page.waitForFunction(() => ![...document.querySelectorAll('#list .row')].some((r) => r.textContent.startsWith('dave')));
  assert.deepEqual(await listNames(), ['erika']);
  await select('127.0.0.1', 'My Organization', 'Sales');
  await listRow('dave').waitFor();
  assert.deepEqual(await listNames(), ['alice', 'dave']);
  await screenshot(page, '16-moved');
});

test('a user dragged onto the second server is copied, with the progress window', async () => {
  await logOnInTree(page, 'LOCALHOST');
  await treeItem('LOCALHOST', 'My Organization');
  await select('127.0.0.1', 'My Organization', 'Sales');
  await listRow('dave').dragTo(await treeItem('LOCALHOST', 'My Organization'));
  // The console kept no password of 127.0.0.1: the copy asks for it.
  const login = page.locator('.window.dialog', { hasText: '127.0.0.1' });
  await login.waitFor();
  await login.getByLabel('Password', { exact: true }).fill('secret');
  await login.getByRole('button', { name: 'OK' }).click();
  await page.waitForFunction(() => window.progressTitles.some((t) => t.includes('dave')) || document.querySelector('.window.messagebox'), null, { timeout: 30000 });
  if (await page.locator('.window.messagebox').count()) assert.fail(await answerBox('OK', '16-copy-refused'));
  const titles = await page.evaluate(() => window.progressTitles);
  assert.ok(titles.some((t) => /Copy dave from 127\.0\.0\.1/.test(t)), titles.join());
  await page.waitForFunction(() => !document.querySelector('.window.progress'));
  assert.equal(await page.locator('.window.messagebox').count(), 0, 'no error');
  // Still here, and there too.
  assert.deepEqual(await listNames(), ['alice', 'dave']);
  await select('LOCALHOST', 'My Organization');
  await listRow('dave').waitFor();
  await screenshot(page, '16-copied-to-second-server');
});

test('a non-empty organization is deleted after the warning', async () => {
  await select('127.0.0.1', 'My Organization');
  await listRow('Support').click();
  await page.keyboard.press('Delete');
  const text = await answerBox('Cancel', '16-delete-warning');
  assert.match(text, /The organization Support is not empty/);
  assert.ok((await listNames()).includes('Support'), 'Cancel keeps it');
  await listRow('Support').click();
  await page.keyboard.press('Delete');
  await answerBox('OK');
  await page.waitForFunction(() => ![...document.querySelectorAll('#list .row')].some((r) => r.textContent.startsWith('Support')));
  assert.deepEqual(await listNames(), [MARKUP_USER, 'carol', 'Engineering', 'Sales']);
});

test('a configuration dragged onto an organization is assigned to its users', async () => {
  await openByAddress('127.0.0.1', 'All Configurations');
  await listRow('Laptops').waitFor();
  await listRow('Laptops').dragTo(await treeItem('127.0.0.1', 'My Organization', 'Sales'));
  await select('127.0.0.1', 'My Organization', 'Sales');
  await page.waitForFunction(() => [...document.querySelectorAll('#list .row')].every((r) => r.textContent.includes('Laptops')));
  await page.locator('#tb-view').selectOption('3');
  await screenshot(page, '16-configuration-assigned');
  assert.equal(await page.locator('.window.messagebox').count(), 0);
});

test('users added, changed and deleted with QorvServerCLI show without a reload', async () => {
  await select('127.0.0.1', 'My Organization', 'Engineering');
  assert.deepEqual(await listNames(), ['bob']);
  cli('AddUser', 'frank', '-o', 'Engineering');
  await listRow('frank').waitFor({ timeout: 30000 });
  assert.deepEqual(await listNames(), ['bob', 'frank']);
  await screenshot(page, '16-live-added');
  // The command-line program renames nobody; it moves: frank goes into a new
  // organization below Engineering, which the list shows in his place.
  cli('AddOrg', 'Lab', '-o', 'Engineering');
  cli('ChangeOrg', 'frank', '-o', 'Lab');
  await listRow('Lab').waitFor({ timeout: 30000 });
  await page.waitForFunction(() => ![...document.querySelectorAll('#list .row')].some((r) => r.textContent.startsWith('frank')), null, { timeout: 30000 });
  assert.deepEqual(await listNames(), ['bob', 'Lab']);
  await screenshot(page, '16-live-changed');
  cli('DeleteUser', 'bob');
  await page.waitForFunction(() => ![...document.querySelectorAll('#list .row')].some((r) => r.textContent.startsWith('bob')), null, { timeout: 30000 });
  assert.deepEqual(await listNames(), ['Lab']);
  await screenshot(page, '16-live-deleted');
});

test('a user file restored through the restore view of the user page', async () => {
  // carol's backed-up files, as a backup left them in her data folder on the server.
  const data = path.join(host.prefix, 'data-127.0.0.1');
  const files = path.join(data, 'Users', 'carol');
  mkdirSync(path.join(files, 'Documents'), { recursive: true });
  writeFileSync(path.join(files, 'Documents', 'budget.xls'), 'budget 2026');
  writeFileSync(path.join(files, 'Documents', 'letter.doc'), 'Dear Sir');
  await openByAddress('127.0.0.1', 'My Organization', 'carol');
  const pane = page.frameLocator('#pane');
  await pane.getByText('Choose files to restore').click();
  const view = page.locator('.window-frame.formview .window');
  await view.waitFor();
  await view.getByText('Documents').waitFor();
  await view.getByRole('checkbox', { name: 'letter.doc' }).check();
  await page.locator('#output-body td', { hasText: 'Documents\\letter.doc' }).waitFor();
  assert.equal(await page.locator('#output-caption').textContent(), 'Files to restore');
  await pane.locator('input[value=Restore]').waitFor();
  await screenshot(page, '16-restore-view');
  await pane.locator('input[value=Restore]').click();
  const text = await answerBox('OK', '16-restored');
  assert.match(text, /1 file was restored to the folder Restore\\carol/);
  await view.waitFor({ state: 'detached' });
  const restored = [];
  const walk = (folder) => {
    for (const name of readdirSync(folder)) {
      const full = path.join(folder, name);
      if (statSync(full).isDirectory()) walk(full); else restored.push(full);
    }
  };
  assert.ok(existsSync(path.join(data, 'Restore')), 'a restore folder on the server');
  walk(path.join(data, 'Restore'));
  const letter = restored.find((f) => f.endsWith('letter.doc'));
  assert.ok(letter, restored.join());
  assert.equal(readFileSync(letter, 'utf8'), 'Dear Sir');
  assert.ok(!restored.some((f) => f.endsWith('budget.xls')), 'only the ticked file');
  assert.deepEqual(errors, []);
});
