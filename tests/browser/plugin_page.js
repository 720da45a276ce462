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
