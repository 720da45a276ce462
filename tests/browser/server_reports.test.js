// The server node's further reports in Chromium against a QorvServer with sample data:
// applications, hardware, migrated files, data growth jobs and analyzer each open in a
// tab of their own, drawn by their own stylesheet. The server holds a user whose name
// is markup; the hardware report lists it as text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPluginConsole, startBrowser, screenshot } from './harness.js';

const MARKUP_USER = '<img src=x onerror=alert(1)>';
// The console on a sample server, logged on; what the page and the report tabs raised.
const seen = { errors: [], alerts: [] };
let host, browser, page;

before(async () => {
  host = await startPluginConsole();
  browser = await startBrowser();
  ({ page } = browser);
  page.on('pageerror', (e) => seen.errors.push(e.message));
  browser.context.on('page', (tab) => tab.on('dialog', (d) => {
    seen.alerts.push(d.message());
    d.dismiss();
  }));
  await page.goto(host.url);
  await page.locator('#tree .tree-row', { hasText: /^127\.0\.0\.1$/ }).click();
  const logon = page.locator('.window.dialog');
  await logon.getByLabel('Password', { exact: true }).fill('secret');
  await logon.getByRole('button', { name: 'OK' }).click();
  await page.locator('#list .row', { hasText: 'My Organization' }).waitFor();
});

after(async () => {
  await browser?.close();
  await host?.stop();
});

// Runs the report command `item` of the server's Reports menu (answering its options
// dialog with OK when it has one) and returns the tab it opens, or null when this host
// hands report XML over unrendered.
async function openReport(item, hasOptions) {
  const opened = browser.context.waitForEvent('page');
  await page.locator('#menubar .menu-top', { hasText: 'Action' }).click();
  await page.locator('#menubar .menu .menu-item', { hasText: 'Reports' }).first().click();
  await page.locator('#menubar .menu .menu-item', { hasText: item }).first().click();
  if (hasOptions) {
    const options = page.locator('.window.dialog', { hasText: 'Report Options' });
    await options.getByRole('button', { name: 'OK' }).click();
  }
  const tab = await opened;
  await tab.waitForLoadState();
  if (await tab.evaluate(() => document.contentType) !== 'text/html') {
    await tab.close();
    return null;
  }
  return tab;
}

const REPORTS = [
  { item: 'Applications', options: true, heading: 'Applications report', column: 'APPLICATION', shot: 'applications' },
  { item: 'Hardware', options: false, heading: 'Hardware report', column: 'HOST', shot: 'hardware' },
  { item: 'Migrated Files', options: true, heading: 'Migrated files report', column: 'FILES', shot: 'migrated-files' },
  { item: 'Data Growth Jobs', options: true, heading: 'Data growth jobs report', column: 'GROWTH', shot: 'data-growth-jobs' },
  { item: 'Analyzer', options: false, heading: 'Analyzer report', column: 'TYPE', shot: 'analyzer' },
];

for (const report of REPORTS) {
  test(`the ${report.item} report opens as the table of its own stylesheet`, async (t) => {
    const tab = await openReport(report.item, report.options);
    if (!tab) {
      t.skip('this host serves reports unrendered');
      return;
    }
    assert.equal(await tab.locator('h1').textContent(), report.heading);
    assert.ok((await tab.locator('th').allTextContents()).includes(report.column));
    if (report.item === 'Hardware') {
      await tab.getByText(MARKUP_USER, { exact: true }).waitFor();
      assert.equal(await tab.locator('img[src=x]').count(), 0);
    }
    await screenshot(tab, `14-${report.shot}-report`);
    await tab.close();
  });
}

test('nothing ran in the reports and the console raised no error', () => {
  assert.deepEqual(seen.alerts, []);
  assert.deepEqual(seen.errors, []);
});
