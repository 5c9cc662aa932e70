// SPDX-License-Identifier: MIT
// Starts the built web page on a local server and Debian's chromium, headless, for the browser
// tests and benchmarks. Every request the page makes is recorded, and so is every
// Content-Security-Policy violation it reports.
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const kSourceDir = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(join(kSourceDir, 'web', 'package.json'));
const puppeteer = require('puppeteer-core');
const { serve } = await import(join(kSourceDir, 'web', 'serve.mjs'));

export const kSiteDir = process.env.KOVADRIN_SITE || join(kSourceDir, 'build-web', 'site');
export const kPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
export const kPrompt = "What's Your Pleasure!     <RET> to Exit to DOS";

// The switches that keep chromium off the network (the tests run without one) and alone.
const kChromiumArgs = [
  '--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-default-apps', '--disable-extensions', '--mute-audio',
  '--window-size=1024,768',
];

// Firefox's preferences to the same end (puppeteer adds those that make it a test browser).
const kFirefoxPreferences = {
  'app.update.enabled': false,
  'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false,
  'extensions.update.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
};

// Debian's chromium (the default) or Debian's Firefox ESR, headless, with a profile of its own.
async function launch(browser, profile) {
  if (browser === 'firefox') {
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
      headless: true,
      userDataDir: profile,
      extraPrefsFirefox: kFirefoxPreferences,
      defaultViewport: { width: 1024, height: 700 },
    });
  }
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: [...kChromiumArgs, `--user-data-dir=${profile}`],
    defaultViewport: { width: 1024, height: 700 },
  });
}

export async function startBrowser({ browser: name = 'chromium' } = {}) {
  const requests = [];
  // The policy is sent as a header too, so the page is held to it whatever its own markup says.
  const { server, address } = await serve(kSiteDir, {
    onRequest: (method, url) => requests.push(url),
    headers: { 'Content-Security-Policy': kPolicy },
  });
  const profile = mkdtempSync(join(tmpdir(), `kovadrin-${name}-`));
  const browser = await launch(name, profile);
  return {
    address,
    requests,
    browser,
    pages: [],  // the pages openFreshWorkbench opened, for checkPages
    async close() {
      await browser.close();
      server.closeAllConnections();
      await new Promise((done) => server.close(done));
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page of the workbench with its clock `clock` times as fast; violations of the page's
// Content-Security-Policy, requests to other origins and page errors are collected.
// `beforeLoad(page)` may prepare the page before it loads.
export async function openWorkbench(session, { clock = 10, context = null, beforeLoad = null } = {}) {
  const page = await (context || session.browser).newPage();
  const seen = { violations: [], foreign: [], errors: [] };
  page.on('console', (message) => {
    if (/Content.Security.Policy|Refused to/i.test(message.text()))
      seen.violations.push(message.text());
  });
  page.on('pageerror', (error) => seen.errors.push(String(error)));
  page.on('request', (request) => {
    if (!request.url().startsWith(session.address) && !request.url().startsWith('blob:') &&
        !request.url().startsWith('data:'))
      seen.foreign.push(request.url());
  });
  await page.evaluateOnNewDocument(() => {
    window.cspViolations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.cspViolations.push(`${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  if (beforeLoad) await beforeLoad(page);
  await page.goto(`${session.address}?clock=${clock}`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.kovadrin !== undefined);
  return { page, seen };
}

// A page of the workbench in a browser context of its own, so that its storage starts empty.
// The session keeps it for checkPages.
export async function openFreshWorkbench(session, options = {}) {
  const context = await session.browser.createBrowserContext();
  const opened = await openWorkbench(session, { ...options, context });
  session.pages.push(opened);
  return { ...opened, context };
}

// Waits until the screen satisfies the condition, given as a function of the screen
// (evaluated in the page), or until the time runs out (then it throws).
export async function waitForScreen(page, condition, timeout = 15000) {
  await page.waitForFunction(
    `(${condition})(window.kovadrin.screen())`, { timeout, polling: 20 });
}

export async function waitForText(page, row, column, text, timeout = 15000) {
  await page.waitForFunction(
    (r, c, t) => window.kovadrin.screen().rows[r - 1].substr(c - 1, t.length) === t,
    { timeout, polling: 20 }, row, column, text);
}

export async function waitForMainMenu(page, timeout = 15000) {
  await page.waitForFunction(
    (prompt) => {
      const screen = window.kovadrin.screen();
      return screen.rows[12].substr(19, prompt.length) === prompt && screen.cursor.visible;
    },
    { timeout, polling: 20 }, kPrompt);
}
