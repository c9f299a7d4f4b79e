// SPDX-License-Identifier: GPL-3.0-or-later
// What the page's browser tests share: Debian's chromium through playwright-core, a service (the
// real program or the stand-in) started with fresh per-user folders, and its printed address and
// password. A missing browser or module is a failure, never a skip.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

export function fail(message) {
  throw new Error(message);
}

export function check(condition, message) {
  if (!condition)
    fail(message);
}

function onPath(program) {
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(folder, program);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch (e) {
      // not in this folder
    }
  }
  return null;
}

export async function loadPlaywright() {
  try {
    return await import('playwright-core');
  } catch (e) {
    fail(`playwright-core is missing: run "npm ci" in tests/browser (scripts/setup.sh does) (${e.message})`);
  }
  return null;
}

export function temporaryFolder(prefix) {
  const folder = mkdtempSync(path.join(tmpdir(), prefix));
  return { folder, remove: () => rmSync(folder, { recursive: true, force: true }) };
}

// Starts command with a HOME and XDG folders of its own, so that the demo's config is fresh, and
// waits for the page's address and password on its standard output.
export async function startService(command, args, home) {
  const env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_STATE_HOME: path.join(home, 'state'),
    XDG_RUNTIME_DIR: home,
    DBUS_SESSION_BUS_ADDRESS: 'disabled:',
    QT_QPA_PLATFORM: 'offscreen',
    LC_ALL: 'C.UTF-8',
  };
  const child = spawn(command, args, { env, stdio: ['pipe', 'pipe', 'pipe'] });
  let output = '';
  let errors = '';
  child.stderr.on('data', (d) => { errors += d; });
  const ready = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no address and password from ${command} within 60 s:\n${output}\n${errors}`)), 60000);
    child.stdout.on('data', (d) => {
      output += d;
      const address = /Страница управления: (http:\/\/\S+)/.exec(output);
      const password = /Пароль страницы управления \(до перезапуска\): ([A-Za-z0-9]+)/.exec(output);
      if (address && password) {
        clearTimeout(timer);
        resolve({ address: address[1], password: password[1] });
      }
    });
    child.on('error', (e) => { clearTimeout(timer); reject(e); });
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      reject(new Error(`${command} ended (${code ?? signal}) before printing its address:\n${output}\n${errors}`));
    });
  });
  const { address, password } = await ready;
  child.removeAllListeners('exit');
  const stop = () => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null)
      return resolve();
    const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
    child.once('exit', () => { clearTimeout(timer); resolve(); });
    child.kill('SIGTERM');
    return undefined;
  });
  return { child, address, password, stop, output: () => output, errors: () => errors };
}

// Debian's chromium with a fresh profile; every page error, policy violation and request to
// another origin than the service's is collected as a fault.
export async function launchBrowser(playwright, origin, profile) {
  const executablePath = onPath('chromium');
  check(executablePath, 'chromium is not on PATH: install Debian\'s chromium (scripts/setup.sh does)');
  const context = await playwright.chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    args: ['--disable-background-networking', '--disable-component-update', '--no-first-run'],
    viewport: { width: 1280, height: 900 },
    locale: 'ru-RU',
  });
  const faults = [];
  const watch = (page) => {
    page.on('pageerror', (e) => faults.push(`page error: ${e.message}`));
    page.on('console', (m) => {
      // A reply the page handles (401, 410, a stream cut) is no fault; a script error or a
      // refused inline style or outside address is.
      if (m.type() === 'error' && !m.text().startsWith('Failed to load resource'))
        faults.push(`console error: ${m.text()}`);
    });
    page.on('request', (r) => {
      const url = r.url();
      if (!url.startsWith(origin) && !url.startsWith('data:') && !url.startsWith('about:'))
        faults.push(`request to another origin: ${url}`);
    });
  };
  context.pages().forEach(watch);
  context.on('page', watch);
  const page = context.pages()[0] || await context.newPage();
  return { context, page, faults };
}

// Every control the keyboard can reach by Tab, and each one's name as a screen reader hears it.
export async function tabWalk(page) {
  return page.evaluate(() => {
    const visible = (e) => e.offsetParent !== null || e.getClientRects().length > 0;
    const controls = [...document.querySelectorAll('a[href], button, input, select, textarea, [tabindex]')]
      .filter((e) => !e.disabled && e.tabIndex >= 0 && visible(e) && !e.closest('[hidden], dialog:not([open])'));
    const nameOf = (e) => {
      const label = e.getAttribute('aria-label')
        || (e.getAttribute('aria-labelledby') || '').split(/\s+/).map((id) => document.getElementById(id)?.textContent || '').join(' ').trim()
        || [...(e.labels || [])].map((l) => l.textContent).join(' ').trim()
        || (e.tagName === 'BUTTON' ? e.textContent : '');
      return label.replace(/\s+/g, ' ').trim();
    };
    return controls.map((e, index) => {
      e.dataset.tabWalk = String(index);
      return { index, tag: e.tagName.toLowerCase(), id: e.id, name: nameOf(e) };
    });
  });
}

export async function waitFor(what, probe, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await probe();
    if (value)
      return value;
    if (Date.now() > end)
      fail(`gave up waiting: ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
