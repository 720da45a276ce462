// Starts Ostrel21 with the test plug-in in a registry prefix of its own, and the
// system's Chromium through Playwright (no browser download).
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const buildDir = process.env.QORV_BUILD_DIR || path.resolve(import.meta.dirname, '../../build');
export const screenshotDir = path.join(buildDir, 'screenshots');

const CHROMIUM_FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// A running host: { url, port, token, prefix, stop() }. `env` adds to the environment.
// `launch` names another program that prints the host's URL (a script that starts
// Ostrel21, stopped with SIGTERM) in place of the test plug-in's host.
export async function startHost(env = {}, launch = null) {
  const prefix = mkdtempSync(path.join(tmpdir(), 'ostrel_browser_'));
  mkdirSync(path.join(prefix, 'tmp'));
  const environment = { ...process.env, QORV_PREFIX: prefix, TMPDIR: path.join(prefix, 'tmp'), QORV_BUILD_DIR: buildDir, ...env };
  delete environment.DISPLAY; // never open a desktop browser from the tests
  if (!launch) execFileSync(path.join(buildDir, 'bin/ostrel_register_test_plugin'), { env: environment });
  const [program, args] = launch
    ? [launch.program, launch.args]
    : [path.join(buildDir, 'bin/Ostrel21'), ['--no-browser', '-plugin:Test Plugin']];
  const child = spawn(program, args, { env: environment });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`Ostrel21 printed no URL: ${out} ${stderr}`)), 15000);
    child.stdout.on('data', (d) => {
      out += d;
      const match = out.match(/(http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+)/);
      if (match) { clearTimeout(timer); resolve(match[1]); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`Ostrel21 ended with ${code}: ${stderr}`)); });
  });
  const { port, searchParams } = new URL(url);
  return {
    url, port: Number(port), token: searchParams.get('token'), prefix, process: child,
    async stop() {
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await Promise.race([ended, new Promise((r) => setTimeout(r, 5000))]);
      // Servers ending after the host may still write their data for a moment.
      rmSync(prefix, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    },
  };
}

// The plug-in's console (plugin_console.sh): a QorvServer with sample data for each
// name in `servers`, all listed, and Ostrel21 started through the launcher on the
// plug-in. Returns the host of startHost with serverPort(name) added.
export async function startPluginConsole(servers = ['127.0.0.1'], env = {}) {
  const host = await startHost({ QORV_SERVERS: servers.join(' '), ...env },
    { program: path.join(import.meta.dirname, 'plugin_console.sh'), args: [] });
  host.serverPort = (name) => Number(readFileSync(path.join(host.prefix, `${name}.port`), 'utf8'));
  return host;
}

// A fresh browser profile each time; returns { context, page, close() }.
export async function startBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'ostrel_chromium_'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.OSTREL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
    viewport: { width: 1280, height: 800 },
  });
  const page = context.pages()[0] || await context.newPage();
  return {
    context, page,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export async function screenshot(page, name) {
  mkdirSync(screenshotDir, { recursive: true });
  await page.screenshot({ path: path.join(screenshotDir, `${name}.png`) });
}

// A host and a browser on its console, the tree shown; the page's script errors are
// collected in `errors`. Returns { host, browser, page, errors, close() }.
export async function openConsole(env = {}) {
  const host = await startHost(env);
  const browser = await startBrowser();
  const { page } = browser;
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(host.url);
  await page.locator('#tree .tree-row', { hasText: 'Test Console' }).waitFor();
  return {
    host, browser, page, errors,
    async close() {
      await browser.close();
      await host.stop();
    },
  };
}
