// Reports in Chromium: a node opens a report's XML with the shell, and the console
// shows the HTML the host made of it with its stylesheet in a new tab, or a page
// that says why it cannot.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startHost, startBrowser, screenshot } from './harness.js';

let host, browser, page;

before(async () => {
  host = await startHost();
  browser = await startBrowser();
  page = browser.page;
  await page.goto(host.url);
  await page.locator('#tree .tree-row', { hasText: 'Servers' }).click();
  await page.locator('body[data-loading=false]').waitFor();
});

after(async () => {
  await browser?.close();
  await host?.stop();
});

async function menuCommand(command) {
  await page.locator('#menubar .menu-top', { hasText: 'Action' }).click();
  await page.locator('#menubar .menu .menu-item', { hasText: new RegExp(`^${command}$`) }).click();
}

// Runs an Action menu command (or `act`) and returns the tab it opens, loaded.
async function openedBy(command, act = () => menuCommand(command)) {
  const opened = browser.context.waitForEvent('page');
  await act();
  const tab = await opened;
  await tab.waitForLoadState();
  return tab;
}

test('a report opens in a new tab as the table its stylesheet draws', async () => {
  const tab = await openedBy('Show report');
  assert.equal(await tab.locator('h1').textContent(), 'Activity report');
  assert.deepEqual(await tab.locator('th').allTextContents(),
    ['User', 'Organization', 'Activity', 'Files', 'Megabytes']);
  // A value from the server is text, never markup.
  await tab.locator('td', { hasText: 'carol <admin>' }).waitFor();
  assert.equal(await tab.locator('admin').count(), 0);
  await tab.setViewportSize({ width: 900, height: 400 });
  await screenshot(tab, '13-report');
  await tab.close();
});

test('a report whose stylesheet is missing opens a page that says so', async () => {
  const tab = await openedBy('Show report without stylesheet');
  assert.equal(await tab.locator('h1').textContent(), 'The report cannot be shown');
  assert.match(await tab.locator('body').textContent(), /stylesheet ".*missing\.xsl" cannot be found/);
  await tab.setViewportSize({ width: 900, height: 300 });
  await screenshot(tab, '13-report-error');
  await tab.close();
});

test('a report whose tab the browser blocks is offered as a link in the status bar', async () => {
  await page.evaluate(() => { window.open = () => null; }); // as a popup blocker answers
  await menuCommand('Show report');
  const link = page.locator('#status-text a', { hasText: 'Open activity.xml' });
  await link.waitFor();
  const tab = await openedBy('', () => link.click());
  assert.equal(await tab.locator('h1').textContent(), 'Activity report');
  await tab.close();
});
