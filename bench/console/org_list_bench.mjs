// An organization of 10,000 users in the plug-in's console: from the click on its tree
// row to its list drawn in Chromium, beside the object model's own walk of the same
// users on the same QorvServer in the same run (org_list_walk: the organization tree
// read afresh through SFCOrganization and the users of that organization walked).
// The two are measured in turns. Run by hand from a built tree:
//   node bench/console/org_list_bench.mjs [build folder]
// (playwright-core comes from tests/browser/node_modules: run the browser tests once.)
// RUNS (default 7) sets the number of timed turns; USERS (default 10000) the size.
import { execFileSync } from 'node:child_process';
import path from 'node:path';

process.env.QORV_BUILD_DIR ||= path.resolve(process.argv[2] || 'build');
const { buildDir, startPluginConsole, startBrowser } = await import('../../tests/browser/harness.js');
const RUNS = Number(process.env.RUNS || 7);
const USERS = Number(process.env.USERS || 10000);
const SERVER = '127.0.0.1';
const ORGANIZATION = 'Bench';
const walker = path.join(buildDir, 'bin/org_list_walk');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

const host = await startPluginConsole([SERVER]);
const browser = await startBrowser();
try {
  execFileSync(walker, ['fill', path.join(host.prefix, `data-${SERVER}`, 'QorvServer.db'), ORGANIZATION, String(USERS)]);
  const port = String(host.serverPort(SERVER));
  const walk = () => Number(execFileSync(walker, ['walk', SERVER, port, ORGANIZATION, String(USERS), '1'],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim());

  const { page } = browser;
  const treeRow = (text) => page.locator('#tree .tree-row', { hasText: new RegExp(`^${text}$`) });
  const settled = () => page.locator('body[data-loading=false]').waitFor();
  await page.goto(host.url);
  await treeRow(SERVER.replace(/\./g, '\\.')).click();
  const login = page.locator('.window.dialog');
  await login.getByLabel('Password', { exact: true }).fill('secret');
  await login.getByRole('button', { name: 'OK' }).click();
  await page.locator('#list .row', { hasText: 'My Organization' }).waitFor();
  await settled();

  // The click on a tree row until the address is the node's, its list holds `count`
  // rows (any number when null) and its first rows are drawn. A node that does not
  // stand in the tree is gone to by its address, as the address bar's parts do.
  const paths = { 'My Organization': `Pelloric Servers/${SERVER}/My Organization` };
  paths[ORGANIZATION] = `${paths['My Organization']}/${ORGANIZATION}`;
  let byAddress = false;
  // Timed in the page, from the click's event (or the call that goes to the address)
  // to the animation frame that paints the list: the driver's round trips are not the
  // console's. A long list's first answer holds the rows in sight and the others
  // follow, so the frame that holds every row is timed too. Returns { drawn, whole,
  // driver }, the last the click to the list drawn as the driver sees it.
  async function click(name, count) {
    const row = treeRow(name);
    const inTree = await row.count() > 0;
    byAddress ||= !inTree;
    await page.evaluate(([node, n]) => {
      let start = null;
      window.benchStart = () => { start = performance.now(); };
      document.addEventListener('click', (e) => { start ??= e.timeStamp; }, { capture: true, once: true });
      const drawn = () => decodeURIComponent(location.pathname).endsWith(`/${node}`) &&
        (n === null || document.getElementById('status-text').textContent === `${n} items`) &&
        document.querySelector('#list .row:not(.pending)') !== null && document.body.dataset.loading === 'false';
      window.benchTimes = new Promise((resolve) => {
        const times = {};
        const poll = (now) => {
          if (start !== null && times.drawn === undefined && drawn()) times.drawn = now - start;
          if (times.drawn !== undefined && !window.ostrelApp.list.data.rest) {
            times.whole = now - start;
            resolve(times);
          } else {
            requestAnimationFrame(poll);
          }
        };
        requestAnimationFrame(poll);
      });
    }, [name, count]);
    const start = performance.now();
    if (inTree) await row.click();
    else await page.evaluate((p) => { window.benchStart(); window.ostrelApp.goToPath(p, 'push'); }, paths[name]);
    await page.waitForFunction(() => document.body.dataset.loading === 'false' && document.querySelector('#list .row:not(.pending)'),
      null, { polling: 'raf', timeout: 120000 });
    const driver = performance.now() - start;
    return { ...await page.evaluate(() => window.benchTimes), driver };
  }

  // Opening My Organization reads the whole tree from the server (the organizations
  // and users below it): shown for what it is, not part of the ratio.
  const firstOpen = (await click('My Organization', null)).drawn;
  // Warm the object model's side once, as the console's side was warmed by the read.
  walk();
  const coldClick = (await click(ORGANIZATION, USERS)).drawn;
  const coldWalk = walk();
  const clicks = [];
  const whole = [];
  const driver = [];
  const walks = [];
  for (let run = 0; run < RUNS; ++run) {
    await click('My Organization', null);
    const times = await click(ORGANIZATION, USERS);
    clicks.push(times.drawn);
    whole.push(times.whole);
    driver.push(times.driver);
    walks.push(walk());
  }
  // What the whole list costs: the host's answer with every row as the page receives
  // it (the rows asked of the nodes on the UI thread, the JSON, the WebSocket), and
  // the front end's drawing of that answer.
  const split = await page.evaluate(async (runs) => {
    const app = window.ostrelApp;
    const answer = [], drawn = [];
    for (let i = 0; i < runs; ++i) {
      let start = performance.now();
      const data = await app.request('list', { node: app.selected });
      answer.push(performance.now() - start);
      start = performance.now();
      app.list.show(data);
      await new Promise((r) => requestAnimationFrame(() => r()));
      drawn.push(performance.now() - start);
    }
    const mid = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
    return { answer: mid(answer), drawn: mid(drawn) };
  }, RUNS);
  const shown = median(clicks);
  const baseline = median(walks);
  console.log(`organization of ${USERS} users, ${RUNS} turns, medians` +
    (byAddress ? ' (the organizations are not in the tree: gone to by address)' : '') + ':');
  console.log(`  My Organization opened (the tree read from the server): ${ms(firstOpen)}`);
  console.log(`  first click, the user nodes made:  ${ms(coldClick)}  (object model walk beside it ${ms(coldWalk)})`);
  console.log(`  click to list drawn in Chromium:   ${ms(shown)}  (the rows in sight; every row in the page ${ms(median(whole))})`);
  console.log(`    as the driver sees it, its round trips with the page counted: ${ms(median(driver))}`);
  console.log(`  object model read and walk:        ${ms(baseline)}`);
  console.log(`    the whole list's answer ${ms(split.answer)}, its drawing ${ms(split.drawn)}`);
  console.log(`  ratio click / walk: ${(shown / baseline).toFixed(2)} (first click ${(coldClick / coldWalk).toFixed(2)}; goal at most 1.5)`);
} finally {
  await browser.close();
  // The servers may still be writing their data folder as it is removed.
  await host.stop().catch((e) => console.error(`(the console's folder was not removed: ${e.message})`));
}
