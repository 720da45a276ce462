// Chromium drawing the console's list: selecting a node of 10,000 rows and scrolling
// to its last row, beside the same with 100 rows, in the same run. Each figure is the
// median of RUNS (default 7) selections, alternating between two hosts of the test
// plug-in (OSTREL_TEST_ROWS 10000 and 100). Run by hand from a built tree:
//   node bench/console/browser_list_bench.mjs [build folder]
// (playwright-core comes from tests/browser/node_modules: run the browser tests once.)
import path from 'node:path';

process.env.QORV_BUILD_DIR ||= path.resolve(process.argv[2] || 'build');
const { startHost, startBrowser } = await import('../../tests/browser/harness.js');
const RUNS = Number(process.env.RUNS || 7);

// One selection of "Big list": ms until its first row is drawn and until, scrolled to
// the bottom, its last row is drawn.
async function measure(page, lastRow) {
  await page.locator('#tree .tree-row', { hasText: /^Archive$/ }).click();
  await page.waitForURL(/\/Archive$/);
  await page.locator('body[data-loading=false]').waitFor();
  const start = performance.now();
  await page.locator('#tree .tree-row', { hasText: /^Big list$/ }).click();
  await page.locator('#list .row', { hasText: /^row 00000/ }).waitFor();
  const shown = performance.now() - start;
  await page.locator('#list-grid').evaluate((v) => { v.scrollTop = v.scrollHeight; });
  await page.locator('#list .row', { hasText: new RegExp(`^${lastRow}`) }).waitFor();
  return { shown, scrolled: performance.now() - start };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const sides = [];
for (const rows of [10000, 100]) {
  const host = await startHost({ OSTREL_TEST_ROWS: String(rows) });
  const browser = await startBrowser();
  await browser.page.goto(host.url);
  await browser.page.locator('#tree .tree-row', { hasText: 'Big list' }).waitFor();
  sides.push({ rows, host, browser, last: `row ${String(rows - 1).padStart(5, '0')}`, shown: [], scrolled: [] });
}
for (let run = 0; run < RUNS + 1; ++run) {
  for (const side of sides) {
    const { shown, scrolled } = await measure(side.browser.page, side.last);
    if (run > 0) { side.shown.push(shown); side.scrolled.push(scrolled); } // the first run warms up
  }
}
const [big, small] = sides;
for (const side of sides) {
  console.log(`${String(side.rows).padStart(6)} rows: shown ${median(side.shown).toFixed(1)} ms, ` +
    `shown and scrolled to the end ${median(side.scrolled).toFixed(1)} ms`);
}
console.log(`ratio 10,000 / 100 rows: shown ${(median(big.shown) / median(small.shown)).toFixed(2)}, ` +
  `shown and scrolled ${(median(big.scrolled) / median(small.scrolled)).toFixed(2)}`);
for (const side of sides) { await side.browser.close(); await side.host.stop(); }
