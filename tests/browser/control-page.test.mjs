// SPDX-License-Identifier: GPL-3.0-or-later
// The control page in Debian's chromium against the real demo service:
//   node control-page.test.mjs --program BUILD/src/vortak --screenshot BUILD/control-page.png
// starts "vortak --demo --all-accounts --web 0" with fresh per-user folders, and plays the page as
// a player does (scenario.mjs). Fails, never skips, when chromium or playwright-core is missing.
import path from 'node:path';
import { parseArgs } from 'node:util';
import { check, launchBrowser, loadPlaywright, startService, temporaryFolder } from './harness.mjs';
import { playerSession } from './scenario.mjs';

const { values } = parseArgs({ options: { program: { type: 'string' }, screenshot: { type: 'string' } } });
check(values.program, 'usage: control-page.test.mjs --program PATH-TO-vortak [--screenshot FILE]');

const playwright = await loadPlaywright();
const home = temporaryFolder('vortak-browser-');
let service = null;
let browser = null;
try {
  service = await startService(path.resolve(values.program), ['--demo', '--all-accounts', '--web', '0'], home.folder);
  const origin = new URL(service.address).origin;
  check(['127.0.0.1', 'localhost'].includes(new URL(service.address).hostname), `the page is not on loopback: ${service.address}`);
  browser = await launchBrowser(playwright, origin, path.join(home.folder, 'profile'));
  // The demo's account with its routine actions marked and auto-execution off (app/DemoSetup).
  const result = await playerSession(browser.page, { ...service, screenshot: values.screenshot, account: 'Кореш' });
  check(browser.faults.length === 0, `the page went wrong:\n${browser.faults.join('\n')}`);
  check(!service.output().includes(service.password) || service.output().split(service.password).length === 2,
    'the password was printed more than once');
  console.log(`ok: ${result.name}, ${result.controls} controls by Tab, question "${result.question.text}"`);
} catch (e) {
  console.error(`FAIL: ${e.message}`);
  if (service)
    console.error(`--- service output ---\n${service.output()}\n${service.errors()}`);
  process.exitCode = 1;
} finally {
  await browser?.context.close().catch(() => {});
  await service?.stop();
  home.remove();
}
