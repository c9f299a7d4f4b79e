// SPDX-License-Identifier: GPL-3.0-or-later
// What a player does on the control page, step by step, against whichever service is running:
// logs in with the printed password, sees the three accounts, switches auto-execution on for one
// and sees its next run, watches a new log line arrive, answers a purchase question, reaches every
// control by Tab, and leaves the page as the README shows it.
import { check, fail, tabWalk } from './harness.mjs';

const rows = (page) => page.locator('#accounts tbody tr');

export async function logIn(page, address, password) {
  await page.goto(address);
  await page.locator('#login').waitFor({ state: 'visible' });
  check(await page.locator('#app').isHidden(), 'the accounts show before any login');
  await page.getByLabel('Пароль').fill(password);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('#app').waitFor({ state: 'visible' });
}

// The login's answer to a password that does not get in.
export async function wrongPassword(page, address, password = 'wrong-password') {
  await page.goto(address);
  await page.getByLabel('Пароль').fill(password);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.waitForFunction(() => document.getElementById('login-error').textContent !== '');
  return page.locator('#login-error').textContent();
}

// The name of the first account whose login succeeded; the service logs them in one after another.
async function loggedInAccount(page) {
  const handle = await page.waitForFunction(() => {
    for (const row of document.querySelectorAll('#accounts tbody tr'))
      if (row.querySelector('.badge.ok'))
        return row.dataset.name;
    return null;
  }, null, { timeout: 60000 });
  return handle.jsonValue();
}

async function checkKeyboard(page) {
  const controls = await tabWalk(page);
  const unnamed = controls.filter((c) => !c.name);
  check(unnamed.length === 0, `controls without a name: ${JSON.stringify(unnamed)}`);
  // Tab from the top of the page reaches each control in turn.
  await page.evaluate(() => {
    document.activeElement?.blur();
    window.getSelection()?.removeAllRanges();
  });
  const reached = new Set();
  for (let i = 0; i < controls.length + 5 && reached.size < controls.length; ++i) {
    await page.keyboard.press('Tab');
    const index = await page.evaluate(() => document.activeElement?.dataset.tabWalk ?? null);
    if (index !== null)
      reached.add(Number(index));
  }
  const missed = controls.filter((c) => !reached.has(c.index));
  check(missed.length === 0, `not reached by Tab: ${JSON.stringify(missed)}`);
  return controls.length;
}

export async function playerSession(page, { address, password, screenshot, accounts = 3 }) {
  await logIn(page, address, password);
  await page.waitForFunction((n) => document.querySelectorAll('#accounts tbody tr').length === n, accounts);
  check(await rows(page).count() === accounts, `not ${accounts} accounts`);

  const name = await loggedInAccount(page);
  await page.locator(`#accounts tbody tr[data-name="${name}"] th button`).click();
  await page.locator('#account').waitFor({ state: 'visible' });
  check(await page.locator('#account-title').textContent() === name, 'the account on show is not the one chosen');
  await page.locator('#log li').first().waitFor();

  // Auto-execution on: its next run shows beside the switch and in the accounts table.
  const autoExecution = page.getByRole('switch', { name: 'Автовыполнение' });
  if (await autoExecution.isChecked())
    fail(`auto-execution of ${name} is on before the test switched it`);
  await autoExecution.check();
  await page.waitForFunction(() => /^Следующий запуск: \d/.test(document.getElementById('next-autoExecution').textContent));
  await page.waitForFunction((account) => {
    const row = [...document.querySelectorAll('#accounts tbody tr')].find((r) => r.dataset.name === account);
    return row && row.textContent.includes('Автовыполнение');
  }, name);
  check(await autoExecution.isChecked(), 'the switch went off again');

  // A new line arrives by the stream: an action's outcome, without a reload of the page.
  const before = await page.locator('#log li').count();
  const lastBefore = await page.locator('#log li').last().textContent();
  await page.evaluate(() => { window.vortakPageLoaded = true; });
  await page.getByRole('button', { name: 'Собрать сиги' }).click();
  await page.waitForFunction(([count, last]) => {
    const lines = document.querySelectorAll('#log li');
    return lines.length > count || (lines.length && lines[lines.length - 1].textContent !== last);
  }, [before, lastBefore]);
  check(await page.evaluate(() => window.vortakPageLoaded === true), 'the page reloaded to show the line');
  const numbers = await page.$$eval('#log li[data-n]', (lines) => lines.map((l) => Number(l.dataset.n)));
  check(numbers.every((n, i) => i === 0 || n === numbers[i - 1] + 1), `log lines out of order or twice: ${numbers}`);

  // A purchase asks first: the question comes as a dialog with the window's own text.
  const purchase = page.getByLabel('Покупка');
  check(await purchase.count() === 1 && await purchase.isVisible(),
    'the service lists no purchase (an action "buy-…" in /api/actions), so no question can be asked');
  const linesBefore = await page.locator('#log li').count();
  await page.getByRole('button', { name: 'Купить', exact: true }).click();
  const dialog = page.getByRole('dialog');
  await dialog.waitFor({ state: 'visible' });
  const title = await page.locator('#question-title').textContent();
  const text = await page.locator('#question-text').textContent();
  check(['Вопрос', 'Подтверждение'].includes(title), `the question's title is "${title}"`);
  check(/купить/i.test(text) && text.endsWith('?'), `the question reads "${text}"`);
  check(await page.evaluate(() => document.activeElement?.textContent === 'Нет'), 'the dialog does not start on "Нет"');
  await dialog.getByRole('button', { name: 'Да' }).click();
  await dialog.waitFor({ state: 'hidden' });
  await page.waitForFunction((n) => document.querySelectorAll('#log li').length > n, linesBefore);

  const controls = await checkKeyboard(page);

  if (screenshot) {
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: screenshot, fullPage: true });
  }
  return { name, controls, question: { title, text } };
}
