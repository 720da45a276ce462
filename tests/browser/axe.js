// The axe-core checks, run inside the page (and inside the HTML pane's frame) from
// the package installed by `npm ci`: nothing is fetched at test time.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const source = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// The serious and critical findings of axe-core in `frame` (a page or a frame), each
// as "rule: selector, selector" so that a failing test says where to look.
export async function axeFindings(frame) {
  // Evaluated through the debugging protocol, which the page's policy does not govern.
  await frame.evaluate(`${source}\n;undefined`);
  const violations = await frame.evaluate(async () => {
    const result = await window.axe.run(document, { iframes: false, resultTypes: ['violations'] });
    return result.violations.map((v) => ({ id: v.id, impact: v.impact, targets: v.nodes.map((n) => n.target.join(' ')) }));
  });
  return violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.targets.join(', ')}`);
}
