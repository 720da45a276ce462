// The plug-in's console (startPluginConsole) with a browser on it, the server list
// shown; the page's script errors are collected in `errors`.
// Returns { host, browser, page, errors, close() }.
import { startPluginConsole, startBrowser } from './harness.js';

export async function openPluginPage(servers = ['127.0.0.1'], env = {}) {
  const host = await startPluginConsole(servers, env);
  const browser = await startBrowser();
  const { page } = browser;
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(host.url);
  await page.locator('#tree .tree-row', { hasText: servers[0] }).waitFor();
  return {
    host, browser, page, errors,
    async close() {
      await browser.close();
      await host.stop();
    },
  };
}

// Clicks the server's tree row (`server` as the tree shows it) and logs on as admin in
// the log-on dialog that opens; returns when the server's list shows its organization.
export async function logOnInTree(page, server) {
  await page.locator('#tree .tree-row', { hasText: new RegExp(`^${server.replace(/\./g, '\\.')}$`) }).click();
  const dialog = page.locator('.window.dialog');
  await dialog.waitFor();
  await dialog.getByLabel('Password', { exact: true }).fill('secret');
  await dialog.getByRole('button', { name: 'OK' }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.locator('#list .row', { hasText: 'My Organization' }).first().waitFor();
}
