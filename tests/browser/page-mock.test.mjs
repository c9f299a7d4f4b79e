// SPDX-License-Identifier: GPL-3.0-or-later
// The control page in Debian's chromium against the stand-in API (mock-service.mjs): the player's
// road as against the real service, then what the demo cannot be made to do on cue: log lines no
// longer kept (410), a question answered elsewhere, a barred address and its time.
//   node page-mock.test.mjs
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { check, launchBrowser, loadPlaywright, startService, temporaryFolder } from './harness.mjs';
import { playerSession, wrongPassword } from './scenario.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const playwright = await loadPlaywright();
const home = temporaryFolder('vortak-page-');
let service = null;
let browser = null;

// The stream drops while lines come that the service no longer keeps when the page is back: the
// page asks for them, gets 410, and starts again from the last lines kept, with a note.
async function forgottenLines(page) {
  service.child.stdin.write('forget\n');
  await page.waitForFunction(() => document.querySelector('#log li')?.textContent.includes('больше не хранятся')
    && document.querySelectorAll('#log li').length >= 3);
  const lines = await page.$$eval('#log li', (items) => items.map((l) => l.textContent));
  check(lines[1].endsWith('пока никто не смотрел 4') && lines[2].endsWith('пока никто не смотрел 5'),
    `the log after the gap: ${lines}`);
}

async function questionClosedElsewhere(page) {
  const asked = (service.output().match(/^question q\d+$/gm) || []).length;
  await page.getByRole('button', { name: 'Купить', exact: true }).click();
  const dialog = page.getByRole('dialog');
  await dialog.waitFor({ state: 'visible' });
  const ids = service.output().match(/^question (q\d+)$/gm);
  check(ids.length === asked + 1, 'the service asked no question');
  service.child.stdin.write(`close ${ids[ids.length - 1].slice(9)}\n`);
  await dialog.waitFor({ state: 'hidden' });
}

try {
  service = await startService(process.execPath, [path.join(here, 'mock-service.mjs')], home.folder);
  browser = await launchBrowser(playwright, new URL(service.address).origin, path.join(home.folder, 'profile'));
  const { page } = browser;
  await playerSession(page, service);
  await forgottenLines(page);
  await questionClosedElsewhere(page);

  // Logged out, the data is gone and the login is back; five wrong passwords bar the address.
  await page.getByRole('button', { name: 'Выйти' }).click();
  await page.locator('#login').waitFor({ state: 'visible' });
  check(await page.locator('#app').isHidden(), 'the accounts still show after the logout');
  check(await wrongPassword(page, service.address) === 'Неверный пароль.', 'a wrong password is not told as such');
  for (let i = 0; i < 4; ++i)
    await wrongPassword(page, service.address);
  const barred = await wrongPassword(page, service.address);
  check(/^С этого адреса вход закрыт до \d{1,2}:\d\d:\d\d/.test(barred), `the bar reads "${barred}"`);
  check(/^С этого адреса вход закрыт/.test(await wrongPassword(page, service.address, service.password)),
    'the right password is not barred with the address');
  check(browser.faults.length === 0, `the page went wrong:\n${browser.faults.join('\n')}`);
  console.log('ok');
} catch (e) {
  console.error(`FAIL: ${e.message}`);
  process.exitCode = 1;
} finally {
  await browser?.context.close().catch(() => {});
  await service?.stop();
  home.remove();
}
