// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the service's control API, for the page's own test: it serves the page's files
// from the source tree and answers the API's calls from a small model in memory, so that what the
// demo service cannot be made to do on cue (a barred address, log lines no longer kept, a question
// answered elsewhere) can be shown to the page.
//   node mock-service.mjs [--port N]
// Prints the two lines the service prints: the page's address and its password.
import http from 'node:http';
import { readFileSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const files = {
  '/': [path.join(root, 'src/web/page/index.html'), 'text/html; charset=utf-8'],
  '/index.html': [path.join(root, 'src/web/page/index.html'), 'text/html; charset=utf-8'],
  '/app.js': [path.join(root, 'src/web/page/app.js'), 'text/javascript; charset=utf-8'],
  '/app.css': [path.join(root, 'src/web/page/app.css'), 'text/css; charset=utf-8'],
  '/icon.svg': [path.join(root, 'src/web/page/icon.svg'), 'image/svg+xml'],
};

const portArg = process.argv.indexOf('--port');
const port = portArg > 0 ? Number(process.argv[portArg + 1]) : 0;
const password = randomBytes(15).toString('base64').replace(/[^A-Za-z0-9]/g, 'x').slice(0, 20);
const sessions = new Set();
const wrong = new Map(); // address -> wrong passwords
const barredUntil = new Map();
const streams = new Set();
let questionCount = 0;
const questions = new Map();

const clock = () => {
  const d = new Date();
  return `${d.getHours()}:${String(d.getMinutes()).padStart(2, '0')}:${String(d.getSeconds()).padStart(2, '0')}`;
};

function makeAccount(name, index) {
  return {
    name,
    loggedIn: index !== 2,
    loginFailure: index === 2 ? 'Не удалось войти: сервер 1 не ответил' : '',
    panel: [['Авторитет', 120 + index * 40], ['Папиросы', 5400 - index * 700], ['Рубли', 37 + index], ['Сахар', 12],
      ['Туалетка', 80], ['Мыло', 3], ['Энергия', 20 - index * 3], ['Бицуха', 44], ['Мастерство', 7], ['Таланты', 2],
      ['Не брился', `${index + 1} дней`], ['Сгущенка', 5], ['Собрано сиг', 300], ['До прибыли', '0:41:12'],
      ['Нашел нычек', 1]].map(([caption, value]) => ({ caption, value: String(value) })),
    switches: { autoExecution: false, autoMissions: index === 1, bossAttack: index === 0, bossInterval: 60 },
    queue: index === 0 ? ['Кирпич - 1', 'Махно - 2', 'Дядя Миша - 3'] : [],
    friendRuns: index === 0 ? [{ kind: 'presents', caption: 'Подогревы', done: 37, total: 100 }] : [],
    log: [{ n: 0, text: 'Vortak by Ostrel' }, { n: 1, text: `[${clock()}] Информация обновлена` }],
    kept: 0, // the first number still kept
  };
}
const accounts = ['Демо', 'Вася', 'Петя'].map(makeAccount);

function timers(account) {
  const soon = (minutes) => new Date(Date.now() + minutes * 60000).toISOString().replace(/\.\d+Z$/, 'Z');
  const list = [];
  if (account.switches.autoExecution)
    list.push({ name: 'Автовыполнение', nextRun: soon(12) });
  if (account.switches.autoMissions)
    list.push({ name: 'Автопрохождение', nextRun: soon(1) });
  if (account.switches.bossAttack)
    list.push({ name: 'Атаковать', nextRun: soon(account.switches.bossInterval / 60) });
  return list;
}

function status(account) {
  return { name: account.name, loggedIn: account.loggedIn, loginFailure: account.loginFailure, panel: account.panel,
    timers: timers(account), queueLength: account.queue.length,
    friendRuns: account.friendRuns.map(({ kind, caption, done, total }) => ({ kind, caption, done, total })) };
}

function publish(event, data) {
  for (const stream of streams)
    stream.write(`event: ${event}\ndata: ${JSON.stringify(data)}\n\n`);
}

function log(account, text) {
  const line = { n: account.log.length, text: `[${clock()}] ${text}` };
  account.log.push(line);
  publish('log', { account: account.name, ...line });
}

function history() {
  const days = [];
  const today = new Date();
  for (let i = 29; i >= 0; --i) {
    if (i % 7 === 3)
      continue; // a day the program did not run
    const d = new Date(today.getTime() - i * 86400000);
    const date = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    days.push({ date, cigarettes: String(200 + ((i * 37) % 150)), profit: String(1000 + ((i * 53) % 900)),
      bossesWon: String(i % 4), friendsPresents: `${(i * 11) % 100} из 100`, urgent: String(i % 5) });
  }
  const columns = [{ key: 'cigarettes', caption: 'Сиги' }, { key: 'profit', caption: 'Прибыль' },
    { key: 'bossesWon', caption: 'Боссы побеждено' }, { key: 'friendsPresents', caption: 'Подогревы друзьям' },
    { key: 'urgent', caption: 'Срочняки' }];
  const totals = {};
  for (const c of columns)
    totals[c.key] = String(days.reduce((sum, d) => sum + Number.parseInt(d[c.key], 10), 0));
  return { days, totals, columns };
}

const ACTIONS = [['cigarettes', 'Собрать сиги'], ['profit', 'Собрать прибыль'], ['toilet-paper', 'Украсть туалетку'],
  ['shave', 'Побриться'], ['cards-free', 'Карты бесплатно'], ['cards-paid', 'Платно'],
  ['all', 'Выполнить все действия'], ['refresh', 'Обновить информацию'], ['urgent', 'Выполнить срочняки'],
  ['friends-strength', 'Прокачать бицуху корешам'], ['friends-presents', 'Отправить подогревы корешам'],
  ['friends-achievements', 'Харкнуть в баланду корешам'], ['friends-stop', 'Остановить'],
  ['buy-key-1', 'Купить ключ: Кирпич'], ['buy-key-2', 'Купить ключ: Сизый']].map(([id, caption]) => ({ id, caption }));

function send(res, status, body, headers = {}) {
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8',
    'Content-Security-Policy': "default-src 'self'; frame-ancestors 'none'", 'X-Content-Type-Options': 'nosniff',
    'Referrer-Policy': 'same-origin', ...headers });
  res.end(JSON.stringify(body));
}
const fail = (res, status, code, error, extra = {}) => send(res, status, { error, code, ...extra });

function cookieOf(req) {
  const match = /(?:^|;\s*)vortak_session=([0-9a-f]+)/.exec(req.headers.cookie || '');
  return match ? match[1] : null;
}

async function bodyOf(req) {
  let text = '';
  for await (const chunk of req)
    text += chunk;
  if (!text)
    return {};
  if ((req.headers['content-type'] || '').includes('json'))
    return JSON.parse(text);
  return Object.fromEntries(new URLSearchParams(text));
}

async function handle(req, res) {
  const url = new URL(req.url, 'http://localhost');
  const peer = req.socket.remoteAddress;
  if (!url.pathname.startsWith('/api/')) {
    const file = files[url.pathname];
    if (!file || req.method !== 'GET')
      return fail(res, 404, 'not-found', 'Нет такой страницы');
    res.writeHead(200, { 'Content-Type': file[1], 'Content-Security-Policy': "default-src 'self'; frame-ancestors 'none'" });
    return res.end(readFileSync(file[0]));
  }
  if (url.pathname === '/api/login' && req.method === 'POST') {
    const until = barredUntil.get(peer);
    if (until && until > Date.now())
      return fail(res, 403, 'barred', 'Вход с этого адреса закрыт', { until: new Date(until).toISOString() });
    const body = await bodyOf(req);
    if (body.password !== password) {
      wrong.set(peer, (wrong.get(peer) || 0) + 1);
      if (wrong.get(peer) >= 5)
        barredUntil.set(peer, Date.now() + 3600000);
      return fail(res, 401, 'unauthorized', 'Неверный пароль');
    }
    const id = randomBytes(16).toString('hex');
    sessions.add(id);
    return send(res, 200, { ok: true }, { 'Set-Cookie': `vortak_session=${id}; HttpOnly; SameSite=Strict; Path=/` });
  }
  if (!sessions.has(cookieOf(req)))
    return fail(res, 401, 'unauthorized', 'Нужен вход');
  const post = req.method === 'POST';
  if (url.pathname === '/api/logout' && post) {
    sessions.delete(cookieOf(req));
    return send(res, 200, { ok: true });
  }
  if (url.pathname === '/api/events') {
    res.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-store' });
    res.write('retry: 300\n\n');
    streams.add(res);
    req.on('close', () => streams.delete(res));
    return undefined;
  }
  if (url.pathname === '/api/actions')
    return send(res, 200, ACTIONS);
  if (url.pathname === '/api/accounts')
    return send(res, 200, accounts.map(status));
  const question = /^\/api\/questions\/([^/]+)$/.exec(url.pathname);
  if (question && post) {
    const q = questions.get(question[1]);
    if (!q)
      return fail(res, 404, 'not-found', 'Нет такого вопроса');
    questions.delete(q.id);
    const body = await bodyOf(req);
    log(q.owner, body.answer === 'yes' ? `Вы купили ключ для босса ${q.key.replace(/^Ключ от /, '')}` : `${q.title}: ${q.text} — ответ: Нет`);
    return send(res, 200, { ok: true });
  }
  const match = /^\/api\/accounts\/([^/]+)(\/.*)?$/.exec(url.pathname);
  const account = match && accounts.find((a) => a.name === decodeURIComponent(match[1]));
  if (!account)
    return fail(res, 404, 'not-found', 'Нет такого аккаунта');
  const rest = match[2] || '';
  const changed = () => publish('state', status(account));
  if (rest === '')
    return send(res, 200, { ...status(account), switches: account.switches, queue: { lines: account.queue } });
  if (rest === '/log') {
    const since = url.searchParams.get('since');
    if (since !== null && Number(since) < account.kept)
      return fail(res, 410, 'gone', 'Эти строки больше не хранятся');
    const from = since === null ? Math.max(account.kept, account.log.length - 200) : Number(since);
    return send(res, 200, { lines: account.log.slice(from), next: account.log.length });
  }
  if (rest === '/switches') {
    if (post) {
      const body = await bodyOf(req);
      for (const key of Object.keys(account.switches))
        if (key in body)
          account.switches[key] = body[key];
      if ('autoExecution' in body)
        log(account, body.autoExecution ? 'Автовыполнение включено' : 'Автовыполнение выключено');
      changed();
    }
    return send(res, 200, account.switches);
  }
  if (rest === '/queue' || rest === '/queue/remove') {
    if (post) {
      const body = await bodyOf(req);
      if (rest === '/queue')
        account.queue.push(body.line);
      else
        account.queue.splice(body.index, 1);
      changed();
    }
    return send(res, 200, { lines: account.queue });
  }
  if (rest === '/history')
    return send(res, 200, history());
  const action = /^\/actions\/(.+)$/.exec(rest);
  if (action && post) {
    const found = ACTIONS.find((a) => a.id === action[1]);
    if (!found)
      return fail(res, 404, 'not-found', 'Нет такого действия');
    if (found.id.startsWith('buy-key-')) {
      const id = `q${++questionCount}`;
      const q = { id, owner: account, key: found.caption, title: 'Вопрос',
        text: found.id === 'buy-key-1' ? 'Хотите купить ключ от Кирпича за 3 рубля?' : 'Хотите купить ключ от Сизого за 6 рублей?' };
      questions.set(id, q);
      publish('question', { id, account: account.name, title: q.title, text: q.text });
      console.log(`question ${id}`);
    } else if (found.id === 'friends-strength') {
      const run = { kind: 'strength', caption: 'Бицуха', done: 0, total: 100 };
      account.friendRuns.push(run);
      log(account, 'Начинаю качать бицуху корешам');
      run.timer = setInterval(() => { run.done = Math.min(run.total, run.done + 1); changed(); }, 200);
      changed();
    } else if (found.id === 'friends-stop') {
      for (const run of account.friendRuns)
        clearInterval(run.timer);
      account.friendRuns = [];
      changed();
    } else {
      log(account, `${found.caption}: готово`);
    }
    return send(res, 200, { ok: true });
  }
  return fail(res, 404, 'not-found', 'Нет такого адреса');
}

// A question answered or dropped elsewhere: the page must take its dialog down.
export function closeQuestion(id) {
  questions.delete(id);
  publish('question-closed', { id });
}

const server = http.createServer((req, res) => {
  handle(req, res).catch((e) => fail(res, 400, 'bad-request', String(e)));
});
server.listen(port, '127.0.0.1', () => {
  console.log(`Страница управления: http://127.0.0.1:${server.address().port}/`);
  console.log(`Пароль страницы управления (до перезапуска): ${password}`);
});
// A line now and then, as a playing account writes them.
setInterval(() => log(accounts[0], 'Можно нападать на босса'), 1500).unref();
setInterval(() => { for (const s of streams) s.write(': keep-alive\n\n'); }, 15000).unref();
// On standard input: "forget" writes lines while the streams are down and keeps only the last two
// of each log, so that a page coming back asks for lines no longer kept; "close ID" drops a question.
process.stdin.on('data', (data) => {
  const command = String(data).trim();
  if (command === 'forget') {
    for (const stream of streams)
      stream.destroy();
    streams.clear();
    for (const a of accounts) {
      for (let i = 0; i < 5; ++i)
        a.log.push({ n: a.log.length, text: `[${clock()}] Строка, пока никто не смотрел ${i + 1}` });
      a.kept = a.log.length - 2;
    }
  } else if (command.startsWith('close ')) {
    closeQuestion(command.slice(6));
  }
});
