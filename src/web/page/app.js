// SPDX-License-Identifier: GPL-3.0-or-later
// The control page: plain script, no framework and no build step, so that the program carries it
// as it is and the page needs nothing from outside. The server's policy is default-src 'self': no
// inline script or style, and no address but the program's own.
'use strict';

const $ = (id) => document.getElementById(id);

// The window's order of the boss buttons (left column, then right) and their game ids.
const BOSSES = [
  ['Кирпич', 1], ['Сизый', 2], ['Махно', 3], ['Лютый', 4], ['Шайба', 5], ['Бурят', 14], ['Хирург', 11],
  ['Дядя Миша', 16], ['Палыч', 6], ['Циклоп', 7], ['Раиса', 12], ['Бес', 8], ['Палёный', 9], ['Близнецы', 13],
  ['Борзов', 10], ['Дюбель', 15],
];
const SWITCH_TIMERS = { autoExecution: 'Автовыполнение', autoMissions: 'Автопрохождение', bossAttack: 'Атаковать' };
const FRIEND_CAPTIONS = {
  'friends-strength': 'Прокачать бицуху корешам',
  'friends-presents': 'Отправить подогревы корешам',
  'friends-achievements': 'Харкнуть в баланду корешам',
};
// The panel values the accounts table shows; the account's own view shows all of them.
const TABLE_PANEL = ['Авторитет', 'Папиросы', 'Рубли', 'Энергия'];
const LOG_LIMIT = 1000;
const HISTORY_DAYS = 30;

const page = {
  accounts: new Map(), // name -> Account, in config order
  actions: [],
  current: null, // the account on show
  logNext: null, // the number of the next log line of the current account
  logLoading: null,
  logPending: [], // lines of the stream that came while the log was loading
  events: null,
  questions: [], // waiting, the first on show
  shownQuestion: null,
  historyTimer: null,
};

// --- the API -------------------------------------------------------------------------------

class ApiError extends Error {
  constructor(status, data) {
    super((data && data.error) || `Ошибка ${status}`);
    this.status = status;
    this.data = data || {};
  }
}

async function api(path, body) {
  const options = { credentials: 'same-origin', headers: { Accept: 'application/json' } };
  if (body !== undefined) {
    options.method = 'POST';
    options.headers['Content-Type'] = 'application/json';
    options.body = body === null ? '' : JSON.stringify(body);
  }
  let reply;
  try {
    reply = await fetch(path, options);
  } catch (e) {
    setConnection(false, 'Служба не отвечает');
    throw new ApiError(0, { error: 'Служба не отвечает' });
  }
  let data = null;
  try {
    data = await reply.json();
  } catch (e) {
    data = null;
  }
  if (!reply.ok) {
    const error = new ApiError(reply.status, data);
    if (reply.status === 401 && !path.endsWith('/api/login'))
      showLogin();
    else if (error.data.code === 'barred')
      showLogin(barredText(error.data.until));
    throw error;
  }
  return data;
}

const accountPath = (name) => `/api/accounts/${encodeURIComponent(name)}`;

// --- texts ---------------------------------------------------------------------------------

const two = (n) => String(n).padStart(2, '0');

// Time texts as the program writes them: H:MM:SS, with the date when it is not today.
function timeText(iso) {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime()))
    return '';
  const clock = `${d.getHours()}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
  const today = new Date();
  if (d.toDateString() === today.toDateString())
    return clock;
  return `${two(d.getDate())}.${two(d.getMonth() + 1)} ${clock}`;
}

function dateText(ymd) {
  const [y, m, d] = String(ymd).split('-');
  return d ? `${d}.${m}.${y}` : String(ymd);
}

function barredText(until) {
  const when = until ? timeText(until) : '';
  return when ? `С этого адреса вход закрыт до ${when}: слишком много неверных паролей.`
    : 'С этого адреса вход закрыт: слишком много неверных паролей.';
}

// A day table's cell as a number for the charts: "40 из 100" counts 40.
function figure(value) {
  if (typeof value === 'number')
    return value;
  const match = /-?\d+(?:[.,]\d+)?/.exec(String(value ?? ''));
  return match ? Number(match[0].replace(',', '.')) : 0;
}

function el(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (key === 'class')
      node.className = value;
    else if (key === 'text')
      node.textContent = value;
    else if (key.startsWith('on'))
      node.addEventListener(key.slice(2), value);
    else if (value !== false && value !== undefined && value !== null)
      node.setAttribute(key, value === true ? '' : value);
  }
  for (const child of children)
    if (child !== null && child !== undefined)
      node.append(child);
  return node;
}

function svg(tag, attributes = {}, text) {
  const node = document.createElementNS('http://www.w3.org/2000/svg', tag);
  for (const [key, value] of Object.entries(attributes))
    node.setAttribute(key, value);
  if (text !== undefined)
    node.textContent = text;
  return node;
}

// --- login ---------------------------------------------------------------------------------

function showLogin(message) {
  closeEvents();
  $('app').hidden = true;
  $('logout').hidden = true;
  $('connection').hidden = true;
  $('login').hidden = false;
  if (message !== undefined)
    $('login-error').textContent = message;
  $('password').focus();
}

async function login(event) {
  event.preventDefault();
  const button = event.submitter || $('login-form').querySelector('button');
  const password = $('password').value;
  button.disabled = true;
  $('login-error').textContent = '';
  try {
    await api('/api/login', { password });
    $('password').value = '';
    await start();
  } catch (e) {
    if (e.data.code === 'barred')
      $('login-error').textContent = barredText(e.data.until);
    else if (e.data.code === 'busy')
      $('login-error').textContent = 'Сейчас проверяется другой пароль; попробуйте ещё раз через секунду.';
    else if (e.status === 401)
      $('login-error').textContent = 'Неверный пароль.';
    else
      $('login-error').textContent = e.message;
    $('password').select();
  } finally {
    button.disabled = false;
  }
}

async function logout() {
  try {
    await api('/api/logout', null);
  } catch (e) {
    // Logged out either way: the session may have ended already.
  }
  page.current = null;
  showLogin('');
}

// --- the accounts --------------------------------------------------------------------------

async function start() {
  const [accounts, actions] = await Promise.all([api('/api/accounts'), api('/api/actions').catch(() => [])]);
  page.accounts = new Map(accounts.map((a) => [a.name, a]));
  page.actions = Array.isArray(actions) ? actions : [];
  $('login').hidden = true;
  $('app').hidden = false;
  $('logout').hidden = false;
  buildActions();
  renderAccounts();
  openEvents();
  const wanted = decodeURIComponent(location.hash.slice(1));
  const first = page.accounts.has(wanted) ? wanted : page.current;
  if (first && page.accounts.has(first))
    await selectAccount(first, false);
}

function panelValue(account, caption) {
  const row = (account.panel || []).find((p) => p.caption === caption);
  return row ? row.value : null;
}

function runText(run) {
  return `${run.caption} ${run.done} из ${run.total}`;
}

function renderAccounts() {
  const body = $('accounts').tBodies[0];
  body.replaceChildren();
  for (const account of page.accounts.values())
    body.append(accountRow(account));
}

function accountRow(account) {
  const selected = account.name === page.current;
  const login = account.loggedIn ? el('span', { class: 'badge ok', text: 'вошёл' })
    : el('span', { class: 'badge bad', text: account.loginFailure || 'не вошёл' });
  const panel = el('ul', { class: 'values' });
  const captions = TABLE_PANEL.filter((c) => panelValue(account, c) !== null);
  for (const caption of captions.length ? captions : (account.panel || []).slice(0, 4).map((p) => p.caption))
    panel.append(el('li', {}, el('span', { class: 'muted', text: caption }), ' ', panelValue(account, caption)));
  const timers = el('ul', { class: 'values' });
  for (const timer of account.timers || [])
    timers.append(el('li', {}, el('span', { class: 'muted', text: timer.name }), ' ',
      timer.nextRun ? timeText(timer.nextRun) : '—'));
  const runs = el('ul', { class: 'values' });
  for (const run of account.friendRuns || [])
    runs.append(el('li', { text: runText(run) }));
  const open = el('button', { type: 'button', class: 'link', 'aria-current': selected ? 'true' : false,
    onclick: () => selectAccount(account.name, true), text: account.name });
  return el('tr', { 'data-name': account.name, class: selected ? 'selected' : '' },
    el('th', { scope: 'row' }, open),
    el('td', {}, login),
    el('td', {}, panel.childElementCount ? panel : '—'),
    el('td', {}, timers.childElementCount ? timers : '—'),
    el('td', { class: 'number', text: String(account.queueLength ?? 0) }),
    el('td', {}, runs.childElementCount ? runs : '—'));
}

function updateAccount(account) {
  const before = page.accounts.get(account.name);
  page.accounts.set(account.name, { ...before, ...account });
  const row = [...$('accounts').tBodies[0].rows].find((r) => r.dataset.name === account.name);
  const fresh = accountRow(page.accounts.get(account.name));
  // The cells but the name's: its button keeps the keyboard's focus through the updates.
  if (row)
    [...fresh.cells].slice(1).forEach((cell, i) => row.cells[i + 1].replaceWith(cell));
  else
    $('accounts').tBodies[0].append(fresh);
  if (account.name === page.current) {
    renderAccountState(page.accounts.get(account.name));
    if (before && before.queueLength !== account.queueLength)
      loadQueue();
  }
}

// --- one account ---------------------------------------------------------------------------

async function selectAccount(name, focus) {
  page.current = name;
  page.logNext = null;
  page.logPending = [];
  history.replaceState(null, '', `#${encodeURIComponent(name)}`);
  renderAccounts();
  $('account').hidden = false;
  $('account-title').textContent = name;
  document.title = `${name} — Vortak`;
  $('log').replaceChildren();
  $('queue').replaceChildren();
  if (focus)
    $('account-title').focus();
  const detail = await api(accountPath(name));
  if (page.current !== name)
    return;
  page.accounts.set(name, { ...page.accounts.get(name), ...detail });
  renderAccountState(detail);
  if (detail.switches)
    renderSwitches(detail.switches);
  if (detail.queue)
    renderQueue(detail.queue.lines || detail.queue);
  else
    loadQueue();
  await Promise.all([loadLog(), loadHistory()]);
  clearInterval(page.historyTimer);
  page.historyTimer = setInterval(loadHistory, 60000);
}

function renderAccountState(account) {
  $('account-state').replaceChildren(account.loggedIn ? el('span', { class: 'badge ok', text: 'вошёл' })
    : el('span', { class: 'badge bad', text: account.loginFailure || 'не вошёл' }));
  const panel = $('panel');
  panel.replaceChildren();
  for (const row of account.panel || [])
    panel.append(el('div', {}, el('dt', { text: row.caption }), el('dd', { text: row.value })));
  for (const [key, name] of Object.entries(SWITCH_TIMERS)) {
    const timer = (account.timers || []).find((t) => t.name === name);
    $(`next-${key}`).textContent = timer && timer.nextRun ? `Следующий запуск: ${timeText(timer.nextRun)}` : '';
  }
  // A timer on the list is switched on; the switches follow what the service does, also when a
  // switch was refused (auto-execution without marked actions) or changed elsewhere.
  for (const [key, name] of Object.entries(SWITCH_TIMERS))
    if (account.timers && document.activeElement !== $(`sw-${key}`))
      $(`sw-${key}`).checked = account.timers.some((t) => t.name === name);
  renderRuns(account.friendRuns || []);
}

function renderSwitches(switches) {
  for (const key of Object.keys(SWITCH_TIMERS))
    if (key in switches)
      $(`sw-${key}`).checked = Boolean(switches[key]);
  if ('bossInterval' in switches && document.activeElement !== $('sw-bossInterval'))
    $('sw-bossInterval').value = switches.bossInterval;
}

async function setSwitch(change) {
  const name = page.current;
  try {
    const switches = await api(`${accountPath(name)}/switches`, change);
    if (page.current === name)
      renderSwitches(switches);
    // The timers' next runs at once, not only with the stream's next state.
    const detail = await api(accountPath(name)).catch(() => null);
    if (detail)
      updateAccount(detail);
  } catch (e) {
    say(e.message);
    const detail = await api(`${accountPath(name)}/switches`).catch(() => null);
    if (detail && page.current === name)
      renderSwitches(detail);
  }
}

// The actions as the service lists them: the friend runs to their own section, the purchases (which
// ask first) to their selector, the rest as the window's "Действия".
function buildActions() {
  const daily = $('actions');
  const friends = $('friend-actions');
  const purchases = $('purchase-what');
  daily.replaceChildren();
  friends.replaceChildren();
  purchases.replaceChildren();
  for (const action of page.actions) {
    if (action.id === 'urgent' || action.id === 'friends-stop')
      continue;
    if (action.id.startsWith('buy-')) {
      purchases.append(el('option', { value: action.id, text: action.caption }));
      continue;
    }
    const caption = action.caption || FRIEND_CAPTIONS[action.id] || action.id;
    const button = el('button', { type: 'button', 'data-action': action.id, text: caption,
      onclick: (event) => runAction(action.id, caption, event.currentTarget) });
    (action.id.startsWith('friends-') ? friends : daily).append(button);
  }
  $('purchase').hidden = purchases.options.length === 0;
  const urgent = page.actions.find((a) => a.id === 'urgent');
  if (urgent && urgent.caption)
    $('urgent').textContent = urgent.caption;
}

async function runAction(id, caption, button) {
  if (!page.current)
    return;
  if (button)
    button.disabled = true;
  try {
    await api(`${accountPath(page.current)}/actions/${encodeURIComponent(id)}`, null);
    say(`${caption}: запущено`);
  } catch (e) {
    say(`${caption}: ${e.message}`);
  } finally {
    // "Остановить" is there only while a run goes on; the run may have ended during the request.
    if (button === $('friends-stop'))
      button.disabled = (page.accounts.get(page.current)?.friendRuns || []).length === 0;
    else if (button)
      button.disabled = false;
  }
}

function renderRuns(runs) {
  const list = $('friend-runs');
  list.replaceChildren();
  for (const run of runs) {
    const label = runText(run);
    list.append(el('li', { 'data-kind': run.kind }, el('span', { text: label }),
      el('progress', { max: String(Math.max(run.total, 1)), value: String(Math.min(run.done, run.total)),
        'aria-label': label })));
  }
  $('friend-runs-empty').hidden = runs.length > 0;
  $('friends-stop').disabled = runs.length === 0;
}

// --- the boss queue ------------------------------------------------------------------------

async function loadQueue() {
  const name = page.current;
  const queue = await api(`${accountPath(name)}/queue`).catch(() => null);
  if (queue && page.current === name)
    renderQueue(queue.lines);
}

function renderQueue(lines) {
  const list = $('queue');
  const focused = list.contains(document.activeElement) ? [...list.children].indexOf(document.activeElement.closest('li')) : -1;
  list.replaceChildren();
  lines.forEach((line, index) => {
    list.append(el('li', {}, el('span', { text: line }),
      el('button', { type: 'button', class: 'quiet small', 'aria-label': `Удалить «${line}»`, text: 'Удалить',
        onclick: () => changeQueue('/queue/remove', { index }) })));
  });
  $('queue-empty').hidden = lines.length > 0;
  // Keep the keyboard where it was after a removal: on the next line's button, or the last one.
  if (focused >= 0) {
    const items = list.querySelectorAll('button');
    if (items.length)
      items[Math.min(focused, items.length - 1)].focus();
    else
      $('queue-boss').focus();
  }
}

async function changeQueue(path, body) {
  const name = page.current;
  try {
    const queue = await api(`${accountPath(name)}${path}`, body);
    if (page.current === name)
      renderQueue(queue.lines);
    const account = page.accounts.get(name);
    if (account && account.queueLength !== queue.lines.length)
      updateAccount({ ...account, queueLength: queue.lines.length });
  } catch (e) {
    say(e.message);
  }
}

// --- the log -------------------------------------------------------------------------------

function appendLog(lines) {
  const log = $('log');
  const atEnd = log.scrollHeight - log.scrollTop - log.clientHeight < 40;
  for (const line of lines) {
    if (page.logNext !== null && line.n < page.logNext)
      continue;
    log.append(el('li', { 'data-n': String(line.n), text: line.text }));
    page.logNext = line.n + 1;
  }
  while (log.childElementCount > LOG_LIMIT)
    log.firstElementChild.remove();
  if (atEnd)
    log.scrollTop = log.scrollHeight;
}

// The lines since the last one on show; when those are no longer kept (410), the last ones again.
function loadLog() {
  if (page.logLoading)
    return page.logLoading;
  const name = page.current;
  page.logLoading = (async () => {
    for (;;) {
      const since = page.logNext === null ? '' : `?since=${page.logNext}`;
      try {
        const reply = await api(`${accountPath(name)}/log${since}`);
        if (page.current !== name)
          return;
        appendLog(reply.lines || []);
        if (typeof reply.next === 'number')
          page.logNext = Math.max(page.logNext ?? 0, reply.next);
        return;
      } catch (e) {
        if (e.status !== 410 || page.current !== name)
          return;
        page.logNext = null;
        $('log').replaceChildren(el('li', { class: 'muted', text: '… пропущенные строки больше не хранятся' }));
      }
    }
  })().finally(() => {
    page.logLoading = null;
    if (page.current === name && page.logNext !== null)
      takePendingLog();
  });
  return page.logLoading;
}

function onLogEvent(line) {
  if (line.account !== page.current)
    return;
  if (page.logNext === null || page.logLoading) {
    page.logPending.push(line); // after the load under way, unless that brought it
    return;
  }
  if (line.n > page.logNext)
    loadLog(); // a line went missing between: fetch the gap with it
  else
    appendLog([line]);
}

function takePendingLog() {
  const pending = page.logPending;
  page.logPending = [];
  for (const line of pending)
    onLogEvent(line);
}

// --- the history ---------------------------------------------------------------------------

async function loadHistory() {
  const name = page.current;
  if (!name)
    return;
  const reply = await api(`${accountPath(name)}/history?days=${HISTORY_DAYS}`).catch(() => null);
  if (reply && page.current === name)
    renderHistory(reply);
}

function lastDays(count) {
  const days = [];
  const day = new Date();
  day.setHours(12, 0, 0, 0);
  for (let i = 0; i < count; ++i) {
    days.unshift(`${day.getFullYear()}-${two(day.getMonth() + 1)}-${two(day.getDate())}`);
    day.setDate(day.getDate() - 1);
  }
  return days;
}

function renderHistory(reply) {
  const columns = reply.columns || [];
  const days = reply.days || [];
  const byDate = new Map(days.map((d) => [d.date, d]));
  const dates = lastDays(HISTORY_DAYS);
  // Days older than the window (a clock set back) still get their place on the left.
  for (const d of days)
    if (!dates.includes(d.date))
      dates.unshift(d.date);
  dates.sort();

  const charts = $('charts');
  charts.replaceChildren();
  for (const column of columns) {
    const values = dates.map((date) => figure(byDate.get(date)?.[column.key]));
    if (values.some((v) => v !== 0))
      charts.append(chart(column.caption, dates, values));
  }

  const table = $('days');
  table.tHead.replaceChildren(el('tr', {}, el('th', { scope: 'col', text: 'День' }),
    ...columns.map((c) => el('th', { scope: 'col', text: c.caption }))));
  const body = table.tBodies[0];
  body.replaceChildren();
  for (const day of days)
    body.append(el('tr', {}, el('th', { scope: 'row', text: dateText(day.date) }),
      ...columns.map((c) => el('td', { class: 'number', text: String(day[c.key] ?? '') }))));
  table.tFoot.replaceChildren();
  if (days.length && reply.totals)
    table.tFoot.append(el('tr', {}, el('th', { scope: 'row', text: 'Всего' }),
      ...columns.map((c) => el('td', { class: 'number', text: String(reply.totals[c.key] ?? '') }))));
  table.closest('.days-box').hidden = days.length === 0;
  $('history-empty').hidden = days.length > 0;
}

// One column over the days as bars: a chart of our own, a few dozen elements of SVG.
function chart(caption, dates, values) {
  const width = 300;
  const height = 110;
  const top = 14;
  const bottom = 16;
  const left = 4;
  const max = Math.max(...values, 1);
  const total = values.reduce((a, b) => a + b, 0);
  const best = values.indexOf(Math.max(...values));
  const step = (width - left * 2) / values.length;
  const plot = height - top - bottom;
  const picture = svg('svg', { viewBox: `0 0 ${width} ${height}`, role: 'img', class: 'chart',
    'aria-label': `${caption}: всего ${total} за ${values.length} дней, больше всего ${values[best]} (${dateText(dates[best])})` });
  picture.append(svg('line', { x1: left, x2: width - left, y1: top + plot + 0.5, y2: top + plot + 0.5, class: 'axis' }));
  picture.append(svg('line', { x1: left, x2: width - left, y1: top + 0.5, y2: top + 0.5, class: 'grid' }));
  picture.append(svg('text', { x: width - left, y: top - 4, 'text-anchor': 'end', class: 'tick' }, String(max)));
  values.forEach((value, i) => {
    const h = value > 0 ? Math.max(1.5, (value / max) * plot) : 0;
    const bar = svg('rect', { x: (left + i * step + step * 0.15).toFixed(2), y: (top + plot - h).toFixed(2),
      width: (step * 0.7).toFixed(2), height: h.toFixed(2), rx: 1.5, class: value < 0 ? 'bar negative' : 'bar' });
    bar.append(svg('title', {}, `${dateText(dates[i])}: ${value}`));
    picture.append(bar);
  });
  picture.append(svg('text', { x: left, y: height - 3, class: 'tick' }, dateText(dates[0]).slice(0, 5)));
  picture.append(svg('text', { x: width - left, y: height - 3, 'text-anchor': 'end', class: 'tick' },
    dateText(dates[dates.length - 1]).slice(0, 5)));
  return el('figure', { class: 'chart-box' }, el('figcaption', {}, caption, ' ',
    el('span', { class: 'muted', text: `всего ${total}` })), picture);
}

// --- questions -----------------------------------------------------------------------------

function onQuestion(question) {
  if (page.questions.some((q) => q.id === question.id))
    return;
  page.questions.push(question);
  showNextQuestion();
}

function showNextQuestion() {
  const dialog = $('question');
  if (page.shownQuestion || page.questions.length === 0)
    return;
  const question = page.questions[0];
  page.shownQuestion = question;
  $('question-title').textContent = question.title || 'Вопрос';
  $('question-text').textContent = question.text;
  $('question-account').textContent = question.account ? `Аккаунт: ${question.account}` : '';
  dialog.returnValue = '';
  dialog.showModal();
}

async function onQuestionClosed(closed) {
  page.questions = page.questions.filter((q) => q.id !== closed.id);
  if (page.shownQuestion && page.shownQuestion.id === closed.id) {
    page.shownQuestion = null;
    $('question').close('closed');
  }
}

async function questionAnswered() {
  const dialog = $('question');
  const question = page.shownQuestion;
  page.shownQuestion = null;
  if (question) {
    page.questions = page.questions.filter((q) => q.id !== question.id);
    // Escape or anything but "Да" is No, as the window's box has it.
    const answer = dialog.returnValue === 'yes' ? 'yes' : 'no';
    try {
      await api(`/api/questions/${encodeURIComponent(question.id)}`, { answer });
    } catch (e) {
      if (e.status !== 404)
        say(e.message);
    }
  }
  showNextQuestion();
}

// --- the event stream ----------------------------------------------------------------------

function openEvents() {
  closeEvents();
  const events = new EventSource('/api/events');
  page.events = events;
  const parse = (handler) => (event) => {
    try {
      handler(JSON.parse(event.data));
    } catch (e) {
      console.error(e);
    }
  };
  events.addEventListener('log', parse(onLogEvent));
  events.addEventListener('state', parse(updateAccount));
  events.addEventListener('question', parse(onQuestion));
  events.addEventListener('question-closed', parse(onQuestionClosed));
  events.addEventListener('open', () => {
    setConnection(true);
    if (page.current)
      loadLog(); // lines that came while the stream was down
  });
  events.addEventListener('error', () => {
    setConnection(false, events.readyState === EventSource.CLOSED ? 'Нет связи со службой' : 'Связь прервана, переподключение…');
    if (events.readyState === EventSource.CLOSED)
      api('/api/accounts').then(() => setTimeout(openEvents, 3000)).catch(() => {});
  });
}

function closeEvents() {
  if (page.events)
    page.events.close();
  page.events = null;
}

function setConnection(live, text) {
  const status = $('connection');
  status.hidden = false;
  status.className = live ? 'connection live' : 'connection down';
  status.textContent = live ? 'на связи' : text;
}

// A short message for the screen reader and the eye, in the page's header.
function say(text) {
  const status = $('status');
  status.textContent = text;
  clearTimeout(say.timer);
  say.timer = setTimeout(() => { status.textContent = ''; }, 5000);
}

// --- wiring --------------------------------------------------------------------------------

function wire() {
  $('login-form').addEventListener('submit', login);
  $('logout').addEventListener('click', logout);
  for (const key of Object.keys(SWITCH_TIMERS))
    $(`sw-${key}`).addEventListener('change', (event) => setSwitch({ [key]: event.target.checked }));
  $('sw-bossInterval').addEventListener('change', (event) => {
    const seconds = Number.parseInt(event.target.value, 10);
    if (Number.isInteger(seconds) && seconds > 0)
      setSwitch({ bossInterval: seconds });
  });
  $('urgent').addEventListener('click', (event) => runAction('urgent', $('urgent').textContent, event.currentTarget));
  $('friends-stop').addEventListener('click', (event) => runAction('friends-stop', 'Остановить', event.currentTarget));
  $('purchase-buy').addEventListener('click', (event) => {
    const what = $('purchase-what');
    runAction(what.value, what.selectedOptions[0]?.textContent || what.value, event.currentTarget);
  });
  const bosses = $('queue-boss');
  for (const [name] of BOSSES)
    bosses.append(el('option', { value: name, text: name }));
  $('queue-form').addEventListener('submit', (event) => {
    event.preventDefault();
    changeQueue('/queue', { line: `${bosses.value} - ${$('queue-mode').value}` });
  });
  $('question').addEventListener('close', questionAnswered);
}

wire();
start().catch((e) => {
  if (e.status !== 401 && e.data.code !== 'barred')
    showLogin(e.message);
});
