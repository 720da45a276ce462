// The console in German: with LANG=de_DE.UTF-8 the plug-in's German resource file is
// used (menus, dialogs, node names), the page and the pane's templates say lang="de",
// and the page's own texts are German. One flow: log on, open My Organization.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { screenshot } from './harness.js';
import { openPluginPage } from './plugin_page.js';

let host, page, errors, opened;

before(async () => {
  opened = await openPluginPage(['127.0.0.1'], { LANG: 'de_DE.UTF-8', LC_ALL: '', LC_MESSAGES: '' });
  ({ host, page, errors } = opened);
});

after(async () => opened?.close());

test('logging on and browsing in German', async () => {
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'de');
  assert.equal(await page.locator('#tb-back').getAttribute('aria-label'), 'Zurück');
  assert.equal(await page.locator('#search-box').getAttribute('placeholder'), 'Benutzer, Konfigurationen… (Strg+K)');
  await page.locator('#tree .tree-row', { hasText: /^127\.0\.0\.1$/ }).click();
  const dialog = page.locator('.window.dialog');
  await dialog.waitFor();
  await dialog.getByText('Am Server anmelden').waitFor();
  await dialog.getByLabel('Kennwort', { exact: true }).fill('secret');
  await dialog.getByRole('button', { name: 'Abbrechen' }).waitFor();
  await dialog.getByRole('button', { name: 'OK' }).click();
  await dialog.waitFor({ state: 'detached' });
  const names = page.locator('#list .row .name, #list .row .cell:first-child span');
  await page.locator('#list .row', { hasText: 'Meine Organisation' }).waitFor();
  const shown = await names.allTextContents();
  for (const name of ['Meine Organisation', 'Alle Konfigurationen', 'Alle Sicherungssätze', 'Überwachung']) {
    assert.ok(shown.includes(name), shown.join(', '));
  }
  await page.locator('body[data-loading=false]').waitFor();
  const pane = page.frame({ url: /\/pane\// });
  assert.equal(await pane.evaluate(() => document.documentElement.lang), 'de');

  // The organization by its address, whose path is in German too.
  const path = ['Pelloric Servers', '127.0.0.1', 'Meine Organisation'].map(encodeURIComponent).join('/');
  await page.goto(new URL(`/node/${path}`, host.url).href);
  await page.locator('#list .row .cell:first-child span', { hasText: /^carol$/ }).waitFor();
  assert.equal(await page.locator('#list-header .col').first().textContent(), 'Name');
  assert.deepEqual((await page.locator('#list-header .col').allTextContents()).slice(1, 3), ['Gesperrt', 'Geschützt']);
  await page.locator('#menubar .menu-top', { hasText: 'Aktion' }).click();
  await page.locator('#menubar .menu .menu-item').first().waitFor();
  const items = await page.locator('#menubar .menu .menu-item').allTextContents();
  assert.ok(items.some((item) => /Neue|Aktualisieren|Eigenschaften/.test(item)), items.join(', '));
  await screenshot(page, '19-german');
  await page.keyboard.press('Escape');
  assert.deepEqual(errors, []);
});
