// "Import server list..." of the console's File menu, clicked in Chromium: the file
// dialog, the import of a servers.reg into the user's server list, the message box
// that says what was added; and a crafted file refused with its reason.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { openConsole, screenshot } from './harness.js';

let ui, host, page;

const LIST_KEY = 'HKEY_CURRENT_USER\\Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers';
const HEADER = 'Windows Registry Editor Version 5.00\r\n\r\n';
const entry = (subkey, server) =>
  `[${LIST_KEY}\\${subkey}]\r\n"Server"="${server}"\r\n"Port"="1900"\r\n"Comment"=""\r\n\r\n`;

before(async () => {
  ui = await openConsole();
  ({ host, page } = ui);
});

after(async () => {
  await ui?.close();
});

// File, Import server list..., then `name` chosen in the test's folder; the message box.
async function importFile(name, menuShot) {
  await page.locator('#menubar .menu-top', { hasText: 'File' }).click();
  if (menuShot) await screenshot(page, menuShot);
  await page.locator('#menubar .menu .menu-item', { hasText: 'Import server list...' }).click();
  const dialog = page.locator('.window.filedialog');
  await dialog.waitFor();
  await dialog.getByLabel('Folder').fill(host.prefix);
  await dialog.getByLabel('Folder').press('Enter');
  await dialog.locator('.file-entry', { hasText: name }).waitFor();
  await dialog.getByLabel('File name').fill(name);
  await dialog.getByRole('button', { name: 'Open' }).click();
  await dialog.waitFor({ state: 'detached' });
  const box = page.locator('.window.messagebox');
  await box.waitFor();
  return box;
}

const hive = () => readFileSync(path.join(host.prefix, 'user.reg'), 'utf8');

test('File, Import server list... adds the servers of a servers.reg', async () => {
  writeFileSync(path.join(host.prefix, 'servers.reg'), HEADER + entry('Server1', 'backup7') + entry('Server2', 'backup8'));
  const box = await importFile('servers.reg', '27-import-menu');
  const text = await box.textContent();
  assert.match(text, /Added BACKUP7 \(port 1900\) as Server1\./);
  assert.match(text, /Added BACKUP8 \(port 1900\) as Server2\./);
  await screenshot(page, '27-import');
  await box.getByRole('button', { name: 'OK' }).click();
  await box.waitFor({ state: 'detached' });
  assert.match(hive(), /"Server"="BACKUP7"/);
  assert.match(hive(), /"Server"="BACKUP8"/);
});

test('a file that also writes another key is refused and changes nothing', async () => {
  const before = hive();
  writeFileSync(path.join(host.prefix, 'crafted.reg'),
    HEADER + entry('Server9', 'intruder') + '[HKEY_CURRENT_USER\\Software\\Quintaris\\Ostrel2.1\\Plugins\\X]\r\n"PluginDLL"="/tmp/x.so"\r\n');
  const box = await importFile('crafted.reg');
  assert.match(await box.textContent(), /which is not part of the console's server list; nothing was imported\./);
  await screenshot(page, '27-import-refused');
  await box.getByRole('button', { name: 'OK' }).click();
  assert.equal(hive(), before);
  assert.deepEqual(ui.errors, []);
});
