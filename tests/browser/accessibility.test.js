// The console with the keyboard alone and through a screen reader's eyes: axe-core
// finds no serious or critical fault in any main view or kind of window, and the
// tree, menus, list and windows are worked without a single mouse call in the
// keyboard flows. Screenshots of the focused states go to build/screenshots/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { openConsole, screenshot } from './harness.js';
import { axeFindings } from './axe.js';

let consoleUnderTest, page;

before(async () => {
  consoleUnderTest = await openConsole({ OSTREL_TEST_PROGRESS_DELAY_MS: '400' });
  page = consoleUnderTest.page;
});

after(async () => consoleUnderTest?.close());

async function assertClean(what, frame = page) {
  assert.deepEqual(await axeFindings(frame), [], `axe-core on ${what}`);
}

const active = () => page.evaluate(() => {
  const e = document.activeElement;
  return { id: e.id, text: e.textContent.trim(), label: e.getAttribute('aria-label') || '', value: e.value };
});
const loaded = () => page.locator('body[data-loading=false]').waitFor();

async function press(...keys) {
  for (const key of keys) await page.keyboard.press(key);
}

// Arrows down an open menu until the item named `text` has the focus.
async function focusMenuItem(text) {
  for (let i = 0; i < 15 && (await active()).text !== text; i++) await press('ArrowDown');
  assert.equal((await active()).text, text);
}

const contextMenu = () => page.locator('#context:not([hidden])').waitFor();

// F10 to the menu bar, Right to the menu `name`, Down opens it on its first item.
async function openMenu(name) {
  await press('F10');
  for (let i = 0; i < 6 && (await active()).text !== name; i++) await press('ArrowRight');
  assert.equal((await active()).text, name);
  await press('ArrowDown');
}

// The tree has the focus, at the node `name`.
async function treeAt(name) {
  await page.locator('#tree').focus();
  await press('Home');
  await page.waitForURL(/\/node\/Test%20Console$/);
  for (let i = 0; i < 10 && !page.url().endsWith(`/${encodeURIComponent(name)}`); i++) {
    const before = page.url();
    await press('ArrowDown');
    await page.waitForURL((url) => url.href !== before); // one step at a time
  }
  await loaded();
  assert.ok(page.url().endsWith(`/${encodeURIComponent(name)}`), page.url());
}

test('axe-core finds nothing serious in the main views and every kind of window', async () => {
  await page.locator('#tree .tree-row', { hasText: /^Servers$/ }).click();
  await page.locator('#list .row').first().waitFor();
  await page.frameLocator('#pane').locator('#NodeCaption', { hasText: 'Servers' }).waitFor();
  await assertClean('the HTML pane', page.frame({ url: /\/pane\// }));
  for (const mode of ['0', '1', '2', '3']) {
    await page.selectOption('#tb-view', mode);
    await page.locator(`#list.${['mode-large', 'mode-small', 'mode-list', 'mode-report'][mode]} .row`).first().waitFor();
    await assertClean(`the list in view mode ${mode}`);
  }

  const windows = [
    ['New item...', '.window.dialog', 'a dialog'],
    ['Properties', '.window.sheet', 'a property sheet'],
    ['New item wizard...', '.window.sheet', 'a wizard'],
    ['Remove old entries...', '.window.messagebox', 'a message box'],
    ['Export list...', '.window.filedialog', 'a file dialog'],
  ];
  for (const [item, selector, what] of windows) {
    await page.locator('#menubar .menu-top', { hasText: 'Action' }).click();
    if (item === 'New item...') await assertClean('an open menu');
    await page.locator('#menubar .menu .menu-item', { hasText: item }).click();
    await page.locator(selector).waitFor();
    await assertClean(what);
    if (what === 'a property sheet') {
      await page.getByRole('tab', { name: 'Options' }).click();
      await page.getByRole('grid', { name: 'Columns' }).waitFor();
      await assertClean('the second page of a property sheet');
    }
    await press('Escape');
    if (what === 'a message box') { // "No" is answered with another box
      await page.locator('.window.messagebox', { hasText: 'Nothing was removed.' }).waitFor();
      await assertClean('a message box with OK and Cancel');
      await press('Escape');
    }
    await page.locator('.window').waitFor({ state: 'detached' });
  }

  await page.locator('#menubar .menu-top', { hasText: 'Action' }).click();
  await page.locator('#menubar .menu .menu-item', { hasText: 'Copy with progress' }).click();
  await page.locator('.window.progress').waitFor();
  await assertClean('a progress window');
  await page.locator('.window.progress').getByRole('button', { name: 'Cancel' }).click();
  await page.locator('.window').waitFor({ state: 'detached' });

  await page.locator('#tree .tree-row', { hasText: /^Servers$/ }).click({ button: 'right' });
  await page.locator('#context .menu-item').first().waitFor();
  await assertClean('a context menu');
  await press('Escape');

  await page.locator('#menubar .menu-top', { hasText: 'Action' }).click();
  await page.locator('#menubar .menu .menu-item', { hasText: 'Show files' }).click();
  await page.locator('#output table').waitFor();
  await assertClean('the output view');
  await page.locator('#output-close').click();

  await page.locator('#tree .tree-row', { hasText: /^Big list$/ }).click();
  await page.locator('#list .row', { hasText: 'row 00000' }).waitFor();
  await assertClean('a list of 10,000 rows');
});

test('keyboard: the tree walks, opens, closes and finds by typing', async () => {
  const visited = [];
  for (let i = 0; i < 5 && (await active()).id !== 'tree'; i++) { // F6 goes round the areas
    await press('F6');
    visited.push((await active()).id);
  }
  assert.equal((await active()).id, 'tree', visited.join());
  await press('Home');
  await page.waitForURL(/\/node\/Test%20Console$/);
  await press('ArrowLeft'); // the root closes
  await page.locator('#tree [aria-level="1"][aria-expanded=false]').waitFor();
  await press('ArrowRight', 'ArrowRight'); // opens, then steps into it
  await page.waitForURL(/\/Servers$/);
  await press('End');
  await page.waitForURL(/\/Big%20list$/);
  await press('a'); // type-ahead
  await page.waitForURL(/\/Archive$/);
  await page.waitForTimeout(800); // a pause ends the typed prefix
  await press('s', 'e');
  await page.waitForURL(/\/Servers$/);
  await loaded();
  const state = await page.evaluate(() => {
    const tree = document.getElementById('tree');
    const current = document.getElementById(tree.getAttribute('aria-activedescendant'));
    return {
      current: current.querySelector('.tree-text').textContent, selected: current.getAttribute('aria-selected'),
      others: document.querySelectorAll('#tree [aria-selected=true]').length, level: current.getAttribute('aria-level'),
    };
  });
  assert.deepEqual(state, { current: 'Servers', selected: 'true', others: 1, level: '2' });
  await screenshot(page, '19-a11y-tree');
});

test('keyboard: a context menu opens a dialog, which traps the focus and gives it back', async () => {
  await treeAt('Servers');
  await press('Shift+F10');
  await contextMenu();
  assert.equal((await active()).text, 'New item...');
  await press('End');
  assert.equal((await active()).text, 'Refresh');
  await press('ArrowDown'); // wraps
  assert.equal((await active()).text, 'New item...');
  await screenshot(page, '19-a11y-context-menu');
  await press('Escape');
  await page.locator('#context[hidden]').waitFor({ state: 'attached' });
  assert.equal((await active()).id, 'tree');

  await press('ContextMenu'); // the host is asked for the menu: wait for it
  await contextMenu();
  await press('Enter');
  const dialog = page.locator('.window.dialog');
  await dialog.waitFor();
  assert.equal((await active()).label, 'Name');
  await page.keyboard.type('kappa', { delay: 20 });
  await page.waitForFunction(() => document.activeElement.value === 'KAPPA');
  await press('Shift+Tab'); // from the first stop round to the last
  assert.equal((await active()).text, 'Cancel');
  await press('Tab');
  assert.equal((await active()).label, 'Name');
  await press('Tab', 'Control+a');
  await page.keyboard.type('3');
  assert.equal((await active()).value, '3');
  await screenshot(page, '19-a11y-dialog');
  await press('Enter'); // the default button
  await dialog.waitFor({ state: 'detached' });
  await page.waitForURL(/\/Servers\/KAPPA$/);
  assert.equal((await active()).id, 'tree');

  await treeAt('Servers');
  await press('Shift+F10');
  await contextMenu();
  await focusMenuItem('Properties');
  await press('Enter');
  const sheet = page.locator('.window.sheet');
  await sheet.waitFor();
  assert.equal((await active()).text, 'General'); // the tabs come first
  await press('ArrowRight');
  await sheet.getByRole('tabpanel', { name: 'Options' }).waitFor();
  assert.equal((await active()).text, 'Options');
  await press('Tab');
  const radio = () => page.evaluate(() => document.activeElement.dataset.key);
  assert.equal(await radio(), '1011:3'); // Details, the mode now
  await press('ArrowUp'); // the host answers each change; the focus stays on the radio
  await page.waitForFunction(() => document.activeElement.dataset.key === '1011:2' && document.activeElement.checked);
  await press('Escape');
  await sheet.waitFor({ state: 'detached' });
  assert.equal((await active()).id, 'tree');

  await press('Shift+F10');
  await contextMenu();
  await press('Enter');
  await dialog.waitFor();
  await press('Escape'); // cancels
  await dialog.waitFor({ state: 'detached' });
  assert.equal((await active()).id, 'tree');
  assert.ok(page.url().endsWith('/Servers'));
});

test('keyboard: the menu bar runs a wizard forward, back and to its end', async () => {
  await treeAt('Servers');
  await openMenu('Action');
  await screenshot(page, '19-a11y-menubar');
  await focusMenuItem('New item wizard...');
  await press('Enter');
  const wizard = page.locator('.window.sheet');
  await wizard.getByText('Step 1 of 3').waitFor();
  assert.equal((await active()).label, 'Name');
  await press('Enter'); // refused: no name yet
  await page.waitForTimeout(200);
  await wizard.getByText('Step 1 of 3').waitFor();
  await page.keyboard.type('sigma');
  await press('Enter');
  await wizard.getByText('Step 2 of 3').waitFor();
  await page.locator('#announce', { hasText: 'Step 2 of 3' }).waitFor();
  await press('Space'); // the check box, first control of the page
  await press('Enter');
  await wizard.getByText('The item sigma will be added.').waitFor();
  assert.equal((await active()).text, 'Finish'); // a page without controls: the default button
  await screenshot(page, '19-a11y-wizard');
  await press('Shift+Tab'); // past the disabled Next to Back
  assert.equal((await active()).text, '< Back');
  await press('Enter');
  await wizard.getByText('Step 2 of 3').waitFor();
  assert.equal((await active()).text, '< Back'); // the same button keeps the focus
  await press('Tab', 'Enter'); // Next
  await wizard.getByText('Step 3 of 3').waitFor();
  await press('Enter');
  await wizard.waitFor({ state: 'detached' });
  await page.locator('#list .row', { hasText: /^sigma/ }).waitFor();
  assert.equal((await active()).id, 'tree');
});

test('keyboard: message boxes answer and close, a file dialog browses and saves', async () => {
  await treeAt('Servers');
  await openMenu('Action');
  await focusMenuItem('Remove old entries...');
  await press('Enter');
  const box = page.locator('.window.messagebox');
  await box.getByText('Remove the old entries?').waitFor();
  assert.equal(await box.getAttribute('role'), 'alertdialog');
  assert.equal((await active()).text, 'Yes');
  await press('Tab', 'Tab'); // No, then round to Yes
  assert.equal((await active()).text, 'Yes');
  await press('Tab', 'Enter'); // No
  await box.getByText('Nothing was removed.').waitFor();
  await screenshot(page, '19-a11y-message-box');
  await press('Escape');
  await box.waitFor({ state: 'detached' });
  assert.equal((await active()).id, 'tree');

  await openMenu('Action');
  await focusMenuItem('Export list...');
  await press('Enter');
  const dialog = page.locator('.window.filedialog');
  await dialog.waitFor();
  assert.equal((await active()).label, 'File name');
  for (let i = 0; i < 4 && (await active()).label !== 'Folder'; i++) await press('Shift+Tab');
  assert.equal((await active()).label, 'Folder');
  await press('Control+a');
  await page.keyboard.type(consoleUnderTest.host.prefix);
  await press('Enter');
  await dialog.locator('.file-entry', { hasText: 'tmp' }).waitFor();
  assert.equal((await active()).label, 'Folder');
  await press('Tab', 'End', 'Home');
  assert.match((await active()).text, /^\S/);
  await press('Tab', 'Control+a');
  await page.keyboard.type('by-keyboard');
  await screenshot(page, '19-a11y-file-dialog');
  await press('Enter');
  await dialog.waitFor({ state: 'detached' });
  assert.ok(existsSync(path.join(consoleUnderTest.host.prefix, 'by-keyboard.txt')));
  assert.equal((await active()).id, 'tree');
});

test('keyboard: the list tells its whole size in every view mode and opens its context menu', async () => {
  await treeAt('Big list');
  await press('F6');
  assert.equal((await active()).id, 'list-grid');
  const grid = () => page.evaluate(() => {
    const list = document.getElementById('list-grid');
    const current = document.getElementById(list.getAttribute('aria-activedescendant') || '');
    return { count: list.getAttribute('aria-rowcount'), index: current?.getAttribute('aria-rowindex'), text: current?.textContent.slice(0, 9) };
  });
  await press('ArrowDown');
  assert.deepEqual(await grid(), { count: '10001', index: '2', text: 'row 00000' }); // the header is row 1
  await press('End');
  await page.locator('#list .row', { hasText: 'row 09999' }).waitFor();
  assert.deepEqual(await grid(), { count: '10001', index: '10001', text: 'row 09999' });
  assert.ok((await page.locator('#list .row').count()) < 80);
  await press('Shift+F10');
  await contextMenu();
  assert.equal((await active()).text, 'Delete');
  await press('Escape');
  assert.equal((await active()).id, 'list-grid');
  await screenshot(page, '19-a11y-list');

  for (const [mode, className] of [['Large icons', 'mode-large'], ['List', 'mode-list'], ['Details', 'mode-report']]) {
    await openMenu('View');
    await focusMenuItem(mode);
    await press('Enter');
    await page.locator(`#list.${className}`).waitFor();
    assert.equal((await active()).id, 'list-grid');
    await press('Home', 'ArrowRight', 'ArrowDown');
    const expected = className === 'mode-report' ? '10001' : '10000';
    const { count, index } = await grid();
    assert.equal(count, expected, mode);
    assert.ok(Number(index) > 1, `${mode}: row ${index}`);
    if (className === 'mode-large') await screenshot(page, '19-a11y-list-large');
  }
});

test('keyboard: a link of the HTML pane is reached with Tab and pressed with Enter', async () => {
  await treeAt('Servers');
  await page.frameLocator('#pane').locator('#NodeCaption', { hasText: 'Servers' }).waitFor();
  await press('F6', 'F6'); // the list, then the page
  await press('Tab');
  const frame = page.frame({ url: /\/pane\// });
  assert.equal(await frame.evaluate(() => document.activeElement.textContent), 'Add an item');
  await screenshot(page, '19-a11y-pane-link');
  await press('Enter');
  const dialog = page.locator('.window.dialog');
  await dialog.waitFor();
  await press('Escape');
  await dialog.waitFor({ state: 'detached' });
});

test('no script errors on the way', () => {
  assert.deepEqual(consoleUnderTest.errors.filter((e) => !/favicon/.test(e)), []);
});
