// SPDX-License-Identifier: GPL-3.0-or-later
// What a player does on the control page, step by step, against whichever service is running:
// logs in with the printed password, sees the three accounts, switches auto-execution on for one
// and sees its next run, watches a new log line arrive, answers a purchase question, reaches every
// control by Tab, and leaves the page as the README shows it.
import { check, fail, tabWalk } from './harness.mjs';

const rows = (page) => page.locator('#accounts tbody tr');

// page.waitForFunction, failing with what was awaited.
async function until(page, what, probe, arg, timeout = 30000) {
  try {
    return await page.waitForFunction(probe, arg, { timeout });
  } catch (e) {
    throw new Error(`gave up waiting: ${what} (${e.message.split('\n')[0]})`);
  }
}

export async function logIn(page, address, password) {
  await page.goto(address);
  await page.locator('#login').waitFor({ state: 'visible' });
  check(await page.locator('#app').isHidden(), 'the accounts show before any login');
  await page.getByLabel('Пароль', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Войти' }).click();
  await until(page, 'the accounts or the login\'s answer',
    () => !document.getElementById('app').hidden || document.getElementById('login-error').textContent !== '');
  const refused = await page.locator('#login-error').textContent();
  check(await page.locator('#app').isVisible(), `the login did not get in: "${refused}"`);
}

// The login's answer to a password that does not get in.
export async function wrongPassword(page, address, password = 'wrong-password') {
  await page.goto(address);
  await page.getByLabel('Пароль', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Войти' }).click();
  await until(page, 'the login\'s answer', () => document.getElementById('login-error').textContent !== '');
  return page.locator('#login-error').textContent();
}

// The name of the first account whose login succeeded (or of the one asked for, once it is in); the
// service logs them in one after another.
async function loggedInAccount(page, wanted) {
  const handle = await until(page, wanted ? `${wanted} logged in` : 'an account logged in', (only) => {
    for (const row of document.querySelectorAll('#accounts tbody tr'))
      if (row.querySelector('.badge.ok') && (!only || row.dataset.name === only))
        return row.dataset.name;
    return null;
  }, wanted ?? null, 60000);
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

// account: the one to steer, which has actions marked for auto-execution; none: the first logged in.
export async function playerSession(page, { address, password, screenshot, accounts = 3, account }) {
  await logIn(page, address, password);
  await until(page, `${accounts} accounts`, (n) => document.querySelectorAll('#accounts tbody tr').length === n, accounts);
  check(await rows(page).count() === accounts, `not ${accounts} accounts`);

  const name = await loggedInAccount(page, account);
  await page.locator(`#accounts tbody tr[data-name="${name}"] th button`).click();
  await page.locator('#account').waitFor({ state: 'visible' });
  check(await page.locator('#account-title').textContent() === name, 'the account on show is not the one chosen');
  await page.locator('#log li').first().waitFor();

  // Auto-execution on: its next run shows beside the switch and in the accounts table.
  const autoExecution = page.getByRole('switch', { name: 'Автовыполнение' });
  if (await autoExecution.isChecked())
    fail(`auto-execution of ${name} is on before the test switched it`);
  await autoExecution.check();
  await until(page, 'the next run of auto-execution', () => /^Следующий запуск: \d/.test(document.getElementById('next-autoExecution').textContent));
  await until(page, 'auto-execution in the accounts table', (account) => {
    const row = [...document.querySelectorAll('#accounts tbody tr')].find((r) => r.dataset.name === account);
    return row && row.textContent.includes('Автовыполнение');
  }, name);
  check(await autoExecution.isChecked(), 'the switch went off again');

  // A new line arrives by the stream: an action's outcome, without a reload of the page.
  const before = await page.locator('#log li').count();
  const lastBefore = await page.locator('#log li').last().textContent();
  await page.evaluate(() => { window.vortakPageLoaded = true; });
  await page.getByRole('button', { name: 'Собрать сиги' }).click();
  await until(page, 'a new log line', ([count, last]) => {
    const lines = document.querySelectorAll('#log li');
    return lines.length > count || (lines.length && lines[lines.length - 1].textContent !== last);
  }, [before, lastBefore]);
  check(await page.evaluate(() => window.vortakPageLoaded === true), 'the page reloaded to show the line');
  const numbers = await page.$$eval('#log li[data-n]', (lines) => lines.map((l) => Number(l.dataset.n)));
  check(numbers.every((n, i) => i === 0 || n === numbers[i - 1] + 1), `log lines out of order or twice: ${numbers}`);

  // The boss queue: a line added by boss and difficulty, then removed by its own button.
  const queue = page.getByRole('list', { name: 'Очередь боссов' }).getByRole('listitem');
  const queued = await queue.count();
  await page.getByLabel('Босс', { exact: true }).selectOption('Махно');
  await page.getByLabel('Сложность', { exact: true }).selectOption({ label: 'Блатной' });
  await page.getByRole('button', { name: 'Добавить' }).click();
  await until(page, 'the added queue line', (n) => document.querySelectorAll('#queue li').length === n + 1, queued);
  check(await queue.last().locator('span').textContent() === 'Махно - 2', 'the queue\'s new line is not "Махно - 2"');
  await until(page, 'the queue length in the accounts table', ([account, n]) => {
    const row = [...document.querySelectorAll('#accounts tbody tr')].find((r) => r.dataset.name === account);
    return row && row.querySelector('td.number').textContent === String(n);
  }, [name, queued + 1]);
  await page.getByRole('button', { name: 'Удалить «Махно - 2»' }).last().click();
  await until(page, 'the queue line removed', (n) => document.querySelectorAll('#queue li').length === n, queued);

  // A friend run: its count "n из N" goes up while it runs, and "Остановить" ends it.
  await page.getByRole('button', { name: 'Прокачать бицуху корешам' }).click();
  const run = page.locator('#friend-runs li[data-kind="strength"]');
  await run.waitFor();
  const first = Number(/(\d+) из \d+/.exec(await run.textContent())?.[1] ?? -1);
  check(first >= 0, `the run reads "${await run.textContent()}"`);
  // The count goes up, or the run ends first (the demo's friends answer fast): both are the run's.
  const countingOnOrEnded = (what, from) => until(page, what, (n) => {
    const item = document.querySelector('#friend-runs li[data-kind="strength"]');
    if (!item)
      return true;
    const m = /(\d+) из \d+/.exec(item.textContent || '');
    return m && Number(m[1]) > n;
  }, from);
  await countingOnOrEnded('the friend run counting on or its end', first);
  // The state that comes with each step leaves the keyboard where it was: on the account's name.
  const nameButton = page.locator(`#accounts tbody tr[data-name="${name}"] th button`);
  await nameButton.focus();
  if (await run.count()) {
    const later = Number(/(\d+) из \d+/.exec(await run.textContent())?.[1] ?? -1);
    await countingOnOrEnded('the friend run counting on again or its end', later);
  }
  check(await nameButton.evaluate((b) => b === document.activeElement), 'an update of the accounts took the focus away');
  if (await run.count())
    await page.getByRole('button', { name: 'Остановить' }).click();
  await until(page, 'the friend runs stopped', () => document.querySelectorAll('#friend-runs li').length === 0);
  check(await page.getByRole('button', { name: 'Остановить' }).isDisabled(), '"Остановить" stays enabled with no run');

  // A purchase asks first: the question comes as a dialog with the window's own text.
  const purchase = page.getByLabel('Покупка', { exact: true });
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
  await until(page, 'the answer\'s log line', (n) => document.querySelectorAll('#log li').length > n, linesBefore);

  const controls = await checkKeyboard(page);

  if (screenshot) {
    await page.evaluate(() => {
      document.activeElement?.blur();
      window.scrollTo(0, 0);
    });
    await page.screenshot({ path: screenshot, fullPage: true });
  }
  return { name, controls, question: { title, text } };
}
