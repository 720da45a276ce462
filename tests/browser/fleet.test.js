// The root page's fleet health and the toolbar's search box, against two QorvServers
// with the sample data (listed as 127.0.0.1 and LOCALHOST), as an administrator uses
// them: the page shows both servers while they are asked in the background, fills in
// their figures once the console keeps their passwords, and each figure leads to its
// node; the search box finds names on both servers and opens their nodes.
// Screenshots: 19-fleet.png, 19-fleet-users.png, 19-search.png.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { axeFindings } from './axe.js';
import { startPluginConsole, startBrowser, screenshot } from './harness.js';

const ROOT = 'Pelloric Servers';
const MARKUP_USER = '<img src=x onerror=alert(1)>';
let host, browser, page;
const errors = [];
const dialogs = [];

before(async () => {
  host = await startPluginConsole(['127.0.0.1', 'localhost']);
  browser = await startBrowser();
  page = browser.page;
  // Room for the root page's fleet table under the server list.
  await page.setViewportSize({ width: 1280, height: 1000 });
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss(); });
  await page.goto(host.url);
  await page.locator('#tree .tree-row', { hasText: ROOT }).waitFor();
});

after(async () => {
  await browser?.close();
  await host?.stop();
});

const treeRow = (text) => page.locator('#tree .tree-row', { hasText: new RegExp(`^${text}$`) });
const pane = () => page.frameLocator('#pane');
const fleetRow = (server) => pane().locator(`tr[data-server="${server}"]`);

// axe-core on the console and on the HTML pane's frame: nothing serious or critical.
async function assertAccessible(what) {
  const frame = await (await page.locator('#pane').elementHandle()).contentFrame();
  assert.deepEqual([...await axeFindings(page), ...await axeFindings(frame)], [], `axe-core on ${what}`);
}

async function selectRoot() {
  await treeRow(ROOT).click();
  await page.locator('body[data-loading=false]').waitFor();
  await pane().locator('#NodeCaption', { hasText: ROOT }).waitFor();
}

// Logs on to `server` through its node, the password remembered.
async function logOn(server) {
  await treeRow(server.replace(/\./g, '\\.')).click();
  const dialog = page.locator('.window.dialog');
  await dialog.waitFor();
  await dialog.getByLabel('Password', { exact: true }).fill('secret');
  await dialog.getByLabel('Remember the password on this computer').check();
  await dialog.getByRole('button', { name: 'OK' }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.locator('#list .row', { hasText: 'My Organization' }).waitFor();
}

test('the root page keeps its tasks and shows every listed server, reachable, with its version', async () => {
  await selectRoot();
  await pane().getByText('Add a backup server').waitFor();
  await pane().getByRole('heading', { name: 'Fleet health' }).waitFor();
  for (const server of ['127.0.0.1', 'LOCALHOST']) {
    // Answers arrive in the background; the tree stays usable meanwhile.
    await fleetRow(server).locator('td', { hasText: 'The console keeps no password' }).waitFor();
    const cells = await fleetRow(server).locator('td').allTextContents();
    assert.equal(cells[0], 'Yes', `${server} reachable`);
    assert.equal(cells[1], 'No', `${server} logged on`);
    assert.match(cells[2], /^\d+(\.\d+)*$/, `${server} version`);
  }
});

test('with the passwords kept, each server shows its figures, and a figure leads to its node', async () => {
  await logOn('127.0.0.1');
  await logOn('LOCALHOST');
  await selectRoot();
  await pane().getByRole('link', { name: 'Check again' }).click();
  for (const server of ['127.0.0.1', 'LOCALHOST']) {
    const row = fleetRow(server);
    await row.locator('span.fleet-ok', { hasText: 'None' }).or(row.locator('ul.fleet-msg')).waitFor();
    const cells = await row.locator('td').allTextContents();
    assert.deepEqual(cells.slice(0, 2), ['Yes', 'Yes']);
    // alice, bob, carol and the user whose name is markup; none has backed up yet.
    assert.deepEqual(cells.slice(3, 7), ['4', '4', '4', '4'], `${server}: ${cells}`);
    assert.match(cells[7], /used, .* free/);
  }
  await screenshot(page, '19-fleet');
  await assertAccessible('the fleet health');

  // The users behind "no backup for 7 days", listed under the table, each a link.
  await fleetRow('LOCALHOST').locator('td').nth(5).getByRole('link').click();
  await pane().getByRole('heading', { name: 'Users of LOCALHOST without a backup for 7 days' }).waitFor();
  await pane().getByRole('link', { name: MARKUP_USER }).waitFor();
  await pane().getByRole('heading', { name: /without a backup/ }).evaluate((h) => new Promise((resolve) => {
    // Scrolled into view by the pane as it opens.
    const check = () => (h.getBoundingClientRect().top < window.innerHeight ? resolve() : setTimeout(check, 50));
    check();
  }));
  await screenshot(page, '19-fleet-users');
  await pane().getByRole('link', { name: 'alice' }).click();
  await page.waitForURL(/\/LOCALHOST\/My%20Organization\/Sales\/alice$/);

  // The users figure leads to the server's organization.
  await selectRoot();
  await fleetRow('127.0.0.1').locator('td').nth(3).getByRole('link').click();
  await page.waitForURL(/\/127\.0\.0\.1\/My%20Organization$/);
  assert.deepEqual(dialogs, []);
});

test('the search box finds names on both servers and opens the node of a hit', async () => {
  await selectRoot();
  const box = page.getByRole('combobox', { name: 'Search the connected servers' });
  await box.fill('ali');
  const results = page.getByRole('listbox', { name: 'Search results' });
  await results.getByRole('option').first().waitFor();
  const names = await results.locator('.search-name').allTextContents();
  const wheres = await results.locator('.search-where').allTextContents();
  assert.deepEqual(names, ['alice', 'alice']);
  assert.deepEqual(wheres.sort(), ['127.0.0.1 / Sales', 'LOCALHOST / Sales']);

  // A name that is markup is found and shown as text.
  await box.fill('<img');
  await results.locator('.search-name', { hasText: MARKUP_USER }).first().waitFor();
  assert.equal(await page.locator('#search-results img').count(), 0);

  // Users, organizations and configurations of both servers.
  await box.fill('a');
  await results.locator('.search-kind', { hasText: 'Organization' }).first().waitFor();
  await screenshot(page, '19-search');
  await assertAccessible('the search box with its hits');

  await box.fill('lap');
  await page.waitForFunction(() => [...document.querySelectorAll('#search-results .search-name')]
    .map((e) => e.textContent).join() === 'Laptops,Laptops');
  await box.press('ArrowDown');
  await box.press('Enter');
  await page.waitForURL(/\/All%20Configurations\/Laptops$/);
  assert.equal(await results.isHidden(), true);

  await box.fill('no such name');
  await results.getByText('Nothing found for "no such name"').waitFor();
  await box.press('Escape');
  assert.deepEqual(dialogs, []);
  assert.deepEqual(errors, []);
});
