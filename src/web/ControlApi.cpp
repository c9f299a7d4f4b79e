// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/ControlApi.h"

#include "api/WholeNumber.h"
#include "bosses/BossActions.h"
#include "bosses/BossNames.h"
#include "session/Game.h"
#include "session/HistoryTable.h"
#include "shell/history/HistoryReader.h"
#include "shell/time/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <array>
#include <functional>
#include <map>

namespace vortak::web
{

// Answers JSON requests about a set of game accounts and publishes their changes as events. handle
// takes the path apart and passes the request to the method for that address, which reads or
// drives the account's Game and returns a Response. The other way, log lines and queue changes
// reach lineLogged and stateChanged, which feed m_events; a timer for each account spaces out the
// state events, and one equal to the last is dropped. Actions started by id wait for the event
// loop, so their reply says only that they were started.
struct ControlApi::Account
{
    QString name;
    Game* game = nullptr;
    LogRing log;
    // When set, this is asked at each reading and the stored loggedIn no longer counts;
    // loginFailureOf does the same for loginFailure.
    std::function<bool()> loggedInOf;
    std::function<QString()> loginFailureOf;
    bool loggedIn = false;
    QString loginFailure;
    bool isLoggedIn() const { return loggedInOf ? loggedInOf() : loggedIn; }
    QString failure() const { return loginFailureOf ? loginFailureOf() : loginFailure; }
    // The state event: the last one sent, when, and the timer that sends the next change.
    QByteArray sentState;
    // Not valid until the first state event is sent, which stateChanged takes as the interval
    // being over.
    QElapsedTimer sentAt;
    QTimer* stateTimer = nullptr;
};

namespace
{
struct FixedAction
{
    const char* id;
    const char16_t* caption;
};

// The ids must match the keys of the map in startAction: one found only here would be listed but
// answered with 404, one found only there would run without being listed. The size is part of the
// type, so it has to grow with the table; too large a size would leave entries with null pointers
// at the end.
constexpr std::array<FixedAction, 13> Actions{{
    {"cigarettes", u"Собрать сиги"},
    {"profit", u"Собрать прибыль"},
    {"toilet-paper", u"Украсть туалетку"},
    {"shave", u"Побриться"},
    {"cards-free", u"Карты бесплатно"},
    {"cards-paid", u"Платно"},
    {"all", u"Выполнить все действия"},
    {"refresh", u"Обновить информацию"},
    {"urgent", u"Выполнить срочняки"},
    {"friends-strength", u"Прокачать бицуху корешам"},
    {"friends-presents", u"Отправить подогревы корешам"},
    {"friends-achievements", u"Харкнуть в баланду корешам"},
    {"friends-stop", u"Остановить"},
}};

// actionList builds the ids with this prefix and keyOfAction takes them apart by it.
constexpr QByteArrayView BuyKeyPrefix = "buy-key-";

/// The boss of a "buy-key-N" id, or 0 for any other id.
int keyOfAction(const QByteArray& id)
{
    if (!id.startsWith(BuyKeyPrefix))
        return 0;
    const QByteArray digits = id.mid(BuyKeyPrefix.size());
    bool ok = false;
    // toInt alone would read both "+3" and "03" as 3. Writing the number back gives "3", which
    // differs from either, so each boss has just one id.
    const int boss = digits.toInt(&ok);
    // Only the id as the list gives it: no sign, no leading zero.
    if (!ok || boss < 1 || boss > BossCount || QByteArray::number(boss) != digits)
        return 0;
    return boss;
}

/// The window's key purchase: its own question first, where it asks one, then the purchase on Yes.
void buyKey(Game& game, int boss)
{
    // A boss without a question of its own has its key bought at once; otherwise a false result
    // from ask ends here with nothing bought.
    if (const std::optional<QString> question = BossActions::keyQuestion(boss)) {
        if (!game.notices().ask(QStringLiteral("Вопрос"), *question, Notices::Icon::Information, false))
            return;
    }
    game.bosses().buyBossKey(boss);
}

constexpr int MaxQueueLine = 200;
// The most days that one history request may cover.
constexpr int MaxHistoryDays = 3660;

// Anything but an array is written as an object, so a bare number or null would come out as {}.
QByteArray compact(const QJsonValue& value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

Response reply(const QJsonValue& value, int status = 200)
{
    Response response;
    response.status = status;
    response.body = compact(value);
    return response;
}

Response error(int status, const char* code, const QString& text)
{
    return errorResponse(status, code, text); // the server's own errors have the same shape
}

Response notFound()
{
    return error(404, "not-found", QStringLiteral("Такого адреса нет"));
}

Response wrongMethod(const QByteArray& allowed)
{
    Response response =
        error(405, "method", QStringLiteral("Этот адрес принимает только ") + QString::fromLatin1(allowed));
    // HTTP requires a 405 reply to name the methods that the address does take.
    response.headers.append({"Allow", allowed});
    return response;
}

Response badRequest(const QString& text)
{
    return error(400, "bad-request", text);
}

/// The body as a JSON object; nullopt when it is not one.
std::optional<QJsonObject> jsonObject(const QByteArray& body)
{
    QJsonParseError parsed{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parsed);
    // An empty body ends here too, as do a list and a bare value: none of them is an object.
    if (parsed.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

/// A whole number of a JSON value that holds one exactly (1, not 1.5, "1" or true).
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range comes first, as converting a double too large for qint64 is undefined. Up to
    // 9.0e15, which is below 2^53, a double holds whole numbers exactly. 1.5 is cut to 1, differs
    // from it and is refused.
    if (number < -9.0e15 || number > 9.0e15 || number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

/// A query's parameter as a whole number: nullopt when absent, and an error when it is not one.
std::optional<qint64> queryNumber(const QByteArray& query, const QString& key, bool* bad)
{
    const QUrlQuery items(QString::fromUtf8(query));
    if (!items.hasQueryItem(key))
        return std::nullopt;
    bool ok = false;
    const qint64 number = items.queryItemValue(key).toLongLong(&ok);
    // bad is set but never cleared, so the caller must start it at false. It is what tells a wrong
    // value, such as since=abc, from an absent one, as both return nullopt.
    if (!ok)
        *bad = true;
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

QString isoUtc(const QDateTime& when)
{
    // Turned to UTC first, so the text ends in Z and means the same moment in whatever zone it is
    // read.
    return when.toUTC().toString(Qt::ISODate);
}

// The game is also the timer's context object: if it is destroyed before the event loop gets to
// the action, Qt drops the call, which would otherwise use a dead reference.
void startSoon(Game& game, std::function<void(Game&)> action)
{
    // The reply goes at once; the action's outcome reaches the log (and the stream) as it comes.
    QTimer::singleShot(0, &game, [&game, action = std::move(action)] { action(game); });
}
} // namespace

ControlApi::ControlApi(const QList<ControlAccount>& accounts, QString historyPath, int logLines, QObject* parent)
    : QObject(parent)
    , m_historyPath(std::move(historyPath))
    , m_questions(m_relay)
{
    for (const ControlAccount& entry : accounts) {
        auto account = std::make_unique<Account>();
        account->name = entry.name;
        account->game = entry.game;
        account->loggedInOf = entry.loggedIn;
        account->loginFailureOf = entry.loginFailure;
        account->log = LogRing(logLines);
        account->stateTimer = new QTimer(this);
        account->stateTimer->setSingleShot(true);
        account->stateTimer->setTimerType(Qt::PreciseTimer); // a coarse one fires up to 5 % early
        // The lambdas below keep this bare pointer. It stays good when the unique_ptr moves into
        // m_accounts, since only the pointer moves and not the Account it points to.
        Account* held = account.get();
        connect(account->stateTimer, &QTimer::timeout, this, [this, held] { sendState(*held); });
        connect(
            entry.game, &GameSession::lineLogged, this, [this, held](const QString& line) { lineLogged(*held, line); });
        BossQueue& queue = entry.game->bosses().queue();
        const auto changed = [this, held] { stateChanged(*held); };
        // Lines added, lines removed and a reset of the whole queue count as a change of state; a
        // line whose text changes in place does not.
        connect(&queue, &QAbstractItemModel::rowsInserted, this, changed);
        connect(&queue, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(&queue, &QAbstractItemModel::modelReset, this, changed);
        m_accounts.push_back(std::move(account));
    }
}

// Defined here, where Account is a complete type: unique_ptr needs that to delete it.
ControlApi::~ControlApi() = default;

QList<ActionEntry> ControlApi::actionList()
{
    QList<ActionEntry> list;
    for (const FixedAction& action : Actions)
        list.append({QByteArray(action.id), QString::fromUtf16(action.caption)});
    // The rows set the order of the list, but the number in the id is the boss that
    // bossOfInventoryRow gives for the row, as startAction expects.
    for (int row = 1; row <= BossCount; ++row) {
        const int boss = bossOfInventoryRow(row);
        list.append(
            {BuyKeyPrefix.toByteArray() + QByteArray::number(boss), QStringLiteral("Купить ключ: ") + bossName(boss)});
    }
    return list;
}

void ControlApi::setLoginState(const QString& name, bool loggedIn, const QString& failure)
{
    // An unknown name is ignored. For an account with its own loggedIn and loginFailure functions
    // the values are stored but not shown.
    if (Account* account = find(name)) {
        account->loggedIn = loggedIn;
        account->loginFailure = failure;
        stateChanged(*account);
    }
}

// Returns null when no account has this name, so the caller must check. The object is given
// m_questions, to which answerQuestion also passes a client's answer; that links a question asked
// here with the request that answers it.
std::unique_ptr<Notices> ControlApi::noticesFor(const QString& name, Notices& fallback)
{
    Account* account = find(name);
    if (!account)
        return nullptr;
    Game* game = account->game;
    return std::make_unique<StreamNotices>(
        m_questions, name, fallback, [game](const QString& line) { game->Log(line); });
}

ControlApi::Account* ControlApi::find(const QString& name) const
{
    // The first account of a name wins: a second one with the same name would still be listed and
    // send events, but no address would reach it.
    for (const std::unique_ptr<Account>& account : m_accounts) {
        if (account->name == name)
            return account.get();
    }
    return nullptr;
}

AccountStatus ControlApi::statusOf(const Account& account) const
{
    return accountStatus(account.name, *account.game, account.failure(), account.isLoggedIn());
}

// The account replies and the state event share this shape. sendState compares the finished text,
// so a field added here also decides when an event goes out.
QJsonObject ControlApi::accountJson(const AccountStatus& status)
{
    QJsonArray panel;
    for (const auto& [caption, value] : status.panel)
        panel.append(QJsonObject{{QStringLiteral("caption"), caption}, {QStringLiteral("value"), value}});
    QJsonArray timers;
    // A timer with no valid time gets nextRun as null, not as a missing key.
    for (const TimerStatus& timer : status.timers)
        timers.append(QJsonObject{{QStringLiteral("name"), timer.name},
            {QStringLiteral("nextRun"), timer.nextRun.isValid() ? QJsonValue(isoUtc(timer.nextRun)) : QJsonValue()}});
    QJsonArray runs;
    for (const FriendRunStatus& run : status.friendRuns)
        runs.append(QJsonObject{{QStringLiteral("kind"), run.kind}, {QStringLiteral("caption"), run.caption},
            {QStringLiteral("done"), run.done}, {QStringLiteral("total"), run.total}});
    return QJsonObject{{QStringLiteral("name"), status.name}, {QStringLiteral("loggedIn"), status.loggedIn},
        {QStringLiteral("loginFailure"), status.loginFailure}, {QStringLiteral("panel"), panel},
        {QStringLiteral("timers"), timers}, {QStringLiteral("queueLength"), status.queueLength},
        {QStringLiteral("friendRuns"), runs}};
}

Response ControlApi::handle(const Request& request)
{
    QByteArray path = request.path;
    QByteArray query = request.query;
    // A path that still carries its query is split here, and that query replaces the one in the
    // request: "/api/accounts/x/log?since=5" leaves "since=5".
    if (const qsizetype mark = path.indexOf('?'); mark >= 0) {
        query = path.mid(mark + 1);
        path.truncate(mark);
    }
    QList<QByteArray> parts = path.split('/');
    // "/api/accounts/" as "/api/accounts": a trailing slash is no other address.
    while (!parts.isEmpty() && parts.constLast().isEmpty())
        parts.removeLast();
    // The leading slash makes the first part empty: "/api/accounts/x/log" splits into "", "api",
    // "accounts", "x" and "log", of which the last three are kept below. "/api" alone has two
    // parts and is not found.
    if (parts.size() < 3 || !parts.at(0).isEmpty() || parts.at(1) != "api")
        return notFound();
    parts = parts.mid(2);
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    // Refers into parts, which must therefore not change from here on.
    const QByteArray& top = parts.at(0);

    if (top == "actions" && parts.size() == 1) {
        if (!get)
            return wrongMethod("GET");
        QJsonArray list;
        for (const ActionEntry& action : actionList())
            list.append(QJsonObject{
                {QStringLiteral("id"), QString::fromLatin1(action.id)}, {QStringLiteral("caption"), action.caption}});
        return reply(list);
    }
    if (top == "questions" && parts.size() == 2)
        return post ? answerQuestion(parts.at(1), request.body) : wrongMethod("POST");
    if (top != "accounts")
        return notFound();
    if (parts.size() == 1)
        return get ? accountsReply() : wrongMethod("GET");

    // Decoded only after the split, so a name with %2F in it gets its slash back and is still one
    // part.
    Account* account = find(QString::fromUtf8(QByteArray::fromPercentEncoding(parts.at(1))));
    if (!account)
        return error(404, "not-found", QStringLiteral("Такого аккаунта нет"));
    // The number of parts is compared exactly, so an address with one part too many falls through
    // to the last notFound. The method is looked at only once the address matches: a known address
    // with a wrong method gives 405, an unknown one 404.
    const QByteArray what = parts.size() > 2 ? parts.at(2) : QByteArray();
    if (parts.size() == 2)
        return get ? accountReply(*account) : wrongMethod("GET");
    if (what == "log" && parts.size() == 3)
        return get ? logReply(*account, query) : wrongMethod("GET");
    if (what == "switches" && parts.size() == 3)
        return get ? switchesReply(*account) : post ? setSwitches(*account, request.body) : wrongMethod("GET, POST");
    if (what == "actions" && parts.size() == 4)
        return post ? startAction(*account, parts.at(3)) : wrongMethod("POST");
    if (what == "queue" && parts.size() == 3)
        return get ? queueReply(*account) : post ? addToQueue(*account, request.body) : wrongMethod("GET, POST");
    if (what == "queue" && parts.size() == 4 && parts.at(3) == "remove")
        return post ? removeFromQueue(*account, request.body) : wrongMethod("POST");
    if (what == "history" && parts.size() == 3)
        return get ? historyReply(*account, query) : wrongMethod("GET");
    return notFound();
}

Response ControlApi::accountsReply() const
{
    QJsonArray list;
    for (const std::unique_ptr<Account>& account : m_accounts)
        list.append(accountJson(statusOf(*account)));
    return reply(list);
}

Response ControlApi::accountReply(const Account& account) const
{
    QJsonObject object = accountJson(statusOf(account));
    // The switches and the queue are parsed back from the bodies of their own replies, so this
    // address and theirs give the same objects.
    object.insert(QStringLiteral("switches"), QJsonDocument::fromJson(switchesReply(account).body).object());
    object.insert(QStringLiteral("queue"), QJsonDocument::fromJson(queueReply(account).body).object());
    return reply(object);
}

Response ControlApi::logReply(const Account& account, const QByteArray& query) const
{
    bool bad = false;
    const std::optional<qint64> since = queryNumber(query, QStringLiteral("since"), &bad);
    if (bad || (since && *since < 0))
        return badRequest(QStringLiteral("since — номер строки, целое число от 0"));
    const LogRing& ring = account.log;
    // Lines no longer kept get a 410 with the first number still there, not an empty list: the
    // client learns that it missed some and where it can go on.
    if (since && ring.gone(*since)) {
        QJsonObject gone{
            {QStringLiteral("error"),
                QStringLiteral("Эти строки журнала уже не хранятся; первая хранимая — %1").arg(ring.first())},
            {QStringLiteral("code"), QStringLiteral("gone")}, {QStringLiteral("first"), ring.first()}};
        return reply(gone, 410);
    }
    // Without since the reply holds the newest lines; with it, a bounded batch that a client far
    // behind has to ask for several times.
    const QList<LogRing::Line> lines = since ? ring.since(*since, MaxLogLines) : ring.last(DefaultLogLines);
    QJsonArray list;
    for (const LogRing::Line& line : lines)
        list.append(QJsonObject{{QStringLiteral("n"), line.n}, {QStringLiteral("text"), line.text}});
    const qint64 next = lines.isEmpty() ? ring.next() : lines.constLast().n + 1;
    return reply(QJsonObject{{QStringLiteral("lines"), list}, {QStringLiteral("next"), next}});
}

Response ControlApi::switchesReply(const Account& account) const
{
    const Game& game = *account.game;
    // The interval is kept as text. When no whole number can be read from it the reply has null,
    // which a client can tell from 0.
    const std::optional<int> interval = wholeNumberIfAny(game.bosses().intervalText());
    return reply(QJsonObject{{QStringLiteral("autoExecution"), game.autoExecution().isOn()},
        {QStringLiteral("autoMissions"), game.missionWalk().walkOn()},
        {QStringLiteral("bossAttack"), game.bosses().bossAttackOn()},
        {QStringLiteral("bossInterval"), interval ? QJsonValue(*interval) : QJsonValue()}});
}

Response ControlApi::setSwitches(Account& account, const QByteArray& body)
{
    const std::optional<QJsonObject> object = jsonObject(body);
    if (!object)
        return badRequest(QStringLiteral("Ожидается объект JSON с переключателями"));
    // bossInterval has to stay last: the code below finds it with constLast(), as the one key
    // whose value is not true or false.
    static const QStringList Switches{QStringLiteral("autoExecution"), QStringLiteral("autoMissions"),
        QStringLiteral("bossAttack"), QStringLiteral("bossInterval")};
    // All checks come before the first click, so a request refused with 400 has changed nothing. A
    // key left out leaves its switch as it is.
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        if (!Switches.contains(it.key()))
            return badRequest(QStringLiteral("Нет такого переключателя: %1").arg(it.key()));
        if (it.key() != Switches.constLast() && !it.value().isBool())
            return badRequest(QStringLiteral("%1: ожидается true или false").arg(it.key()));
    }
    Game& game = *account.game;
    BossBattle& bosses = game.bosses();
    std::optional<qint64> interval;
    if (object->contains(Switches.constLast())) {
        interval = wholeNumber(object->value(Switches.constLast()));
        if (!interval || *interval < 0 || QString::number(*interval).size() > BossBattle::IntervalDigits)
            return badRequest(QStringLiteral("bossInterval: ожидается целое число секунд от 0 до 999999"));
        // The window's box is locked while the attack runs on its interval; the same here.
        const bool attackStops =
            object->contains(QStringLiteral("bossAttack")) && !object->value(QStringLiteral("bossAttack")).toBool();
        // A locked interval may still be given in two cases: it equals the present one, so a
        // client can send back the object it read, or the same request turns the attack off, which
        // happens before the interval is set.
        if (!bosses.intervalEditable() && !attackStops && QString::number(*interval) != bosses.intervalText())
            return badRequest(QStringLiteral("Интервал меняется, пока атака на боссов выключена"));
    }
    // The calls below flip a switch rather than set it, so they are made only when the wanted
    // value differs from the present one. Sending true twice leaves the switch on.
    const auto wanted = [&object](const QString& key, bool now) {
        return object->contains(key) && object->value(key).toBool() != now;
    };
    // Off first, then the interval, then on: the attack starts on the interval just given.
    const bool toggleAttack = wanted(QStringLiteral("bossAttack"), bosses.bossAttackOn());
    // Kept from before the first click: if it were read again after the attack stopped, the second
    // test would pass and turn the attack straight back on.
    const bool attackOn = bosses.bossAttackOn();
    if (toggleAttack && attackOn)
        bosses.BitBtn14Click();
    if (interval)
        bosses.setIntervalText(QString::number(*interval));
    if (toggleAttack && !attackOn)
        bosses.BitBtn14Click();
    if (wanted(QStringLiteral("autoExecution"), game.autoExecution().isOn()))
        game.autoExecution().BitBtn7Click();
    if (wanted(QStringLiteral("autoMissions"), game.missionWalk().walkOn()))
        game.missionWalk().switchWalk();
    stateChanged(account);
    // Read back from the game, so a switch that did not follow the request shows its real state.
    return switchesReply(account);
}

Response ControlApi::startAction(Account& account, const QByteArray& id)
{
    Game& game = *account.game;
    // Checked before the id, so an unknown action of an account that is not logged in gives 409,
    // not 404.
    if (!account.isLoggedIn())
        return error(409, "not-logged-in", QStringLiteral("Аккаунт %1 не в игре").arg(account.name));
    // These functions run later, through startSoon, so values such as friendCount are read at that
    // time and not when the request arrives. The chosen one is copied into the timer's call, since
    // this map is gone by then.
    const std::map<QByteArray, std::function<void(Game&)>> runs{
        {"cigarettes", [](Game& g) { g.actions().collectCigarettes(); }},
        {"profit", [](Game& g) { g.actions().collectProfit(); }},
        {"toilet-paper", [](Game& g) { g.actions().stealToiletPaper(); }},
        {"shave", [](Game& g) { g.actions().shave(); }},
        {"cards-free", [](Game& g) { g.actions().playCardsFree(); }},
        {"cards-paid", [](Game& g) { g.actions().playCardsPaid(); }},
        {"all", [](Game& g) { g.autoExecution().Button33Click(); }},
        {"refresh", [](Game& g) { g.refreshInformation(); }},
        {"urgent", [](Game& g) { g.urgentTasks().BitBtn6Click(); }},
        {"friends-strength", [](Game& g) { g.friendRuns().startStrength(g.session().friendCount); }},
        {"friends-presents", [](Game& g) { g.friendRuns().startPresents(g.session().friendCount); }},
        {"friends-achievements", [](Game& g) { g.friendRuns().startSoup(); }},
        {"friends-stop",
            [](Game& g) {
                // One action stops all three kinds; stop is called for each without asking whether
                // it runs.
                for (const FriendRunKind kind : {FriendRunKind::Strength, FriendRunKind::Presents, FriendRunKind::Soup})
                    g.friendRuns().stop(kind);
            }},
    };
    // Key purchases are not in the map; 0 means that the id is not one of them. A question before
    // the purchase is asked after the reply has gone.
    if (const int boss = keyOfAction(id)) {
        startSoon(game, [boss](Game& g) { buyKey(g, boss); });
        return reply(QJsonObject{{QStringLiteral("ok"), true}});
    }
    const auto found = runs.find(id);
    if (found == runs.end())
        return error(404, "not-found", QStringLiteral("Нет такого действия: %1").arg(QString::fromUtf8(id)));
    startSoon(game, found->second);
    return reply(QJsonObject{{QStringLiteral("ok"), true}});
}

Response ControlApi::queueReply(const Account& account) const
{
    return reply(
        QJsonObject{{QStringLiteral("lines"), QJsonArray::fromStringList(account.game->bosses().queue().lines())}});
}

Response ControlApi::addToQueue(Account& account, const QByteArray& body)
{
    const std::optional<QJsonObject> object = jsonObject(body);
    // A body that is not an object, a missing key and a value that is not a string all end at the
    // check below, as toString gives an empty text for them.
    const QJsonValue value = object ? object->value(QStringLiteral("line")) : QJsonValue();
    const QString line = value.toString().trimmed();
    // True for an empty line as well, hence the separate isEmpty. trimmed has taken line breaks
    // and tabs off the ends; this finds those left inside.
    const bool printable = std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.isPrint(); });
    if (!value.isString() || line.isEmpty() || line.size() > MaxQueueLine || !printable)
        return badRequest(
            QStringLiteral("Ожидается {\"line\": \"Босс - 1\"}: строка очереди, одна, без управляющих знаков"));
    // The queue's own signals, connected in the constructor, lead to stateChanged, so it is not
    // called here.
    account.game->bosses().queue().append(line);
    return queueReply(account);
}

Response ControlApi::removeFromQueue(Account& account, const QByteArray& body)
{
    const std::optional<QJsonObject> object = jsonObject(body);
    const std::optional<qint64> index = object ? wholeNumber(object->value(QStringLiteral("index"))) : std::nullopt;
    BossQueue& queue = account.game->bosses().queue();
    if (!index)
        return badRequest(QStringLiteral("Ожидается {\"index\": N}: номер строки очереди с 0"));
    // Compared as qint64 before the cast: 4294967296 cast to int first would become 0 and take out
    // the first line. The index counts in the queue as it is now, so a line that left after the
    // client read the list shifts the ones behind it.
    if (*index < 0 || *index >= queue.size())
        return badRequest(QStringLiteral("В очереди нет строки %1 (строк: %2)").arg(*index).arg(queue.size()));
    queue.removeAt(int(*index));
    return queueReply(account);
}

Response ControlApi::historyReply(const Account& account, const QByteArray& query) const
{
    bool bad = false;
    // 30 stands in for an absent parameter; one that is not a number also yields 30 here, but bad
    // then refuses it.
    const qint64 days = queryNumber(query, QStringLiteral("days"), &bad).value_or(30);
    if (bad || days < 1 || days > MaxHistoryDays)
        return badRequest(QStringLiteral("days — число дней от 1 до %1").arg(MaxHistoryDays));
    const HistoryReader reader(m_historyPath);
    // Asked before reading, so the client can tell a history held elsewhere from an empty one and
    // try again.
    if (reader.isBusy())
        return error(503, "busy", QStringLiteral("Историю сейчас держит другая программа; повторите позже"));
    const QDate today = Clock::instance().now().date();
    // Today is one of the days: with days at 1 from is today, with 30 it is 29 days back.
    const QDate from = today.addDays(1 - days);
    const QList<HistoryDay> read = reader.days(account.name, from, today);
    const HistoryTable table = HistoryTable::build(read);
    QJsonArray columns;
    // Column 0 is left out here and in the loops below; a row takes its date from read instead,
    // written in ISO form.
    for (qsizetype i = 1; i < table.keys.size(); ++i)
        columns.append(
            QJsonObject{{QStringLiteral("key"), table.keys.at(i)}, {QStringLiteral("caption"), table.columns.at(i)}});
    QJsonArray rows;
    // Row r of the table is paired with day r of read, so HistoryTable::build must keep the number
    // and the order of the days.
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        QJsonObject row{{QStringLiteral("date"), read.at(r).day.toString(Qt::ISODate)}};
        for (qsizetype i = 1; i < table.keys.size(); ++i)
            row.insert(table.keys.at(i), table.rows.at(r).at(i));
        rows.append(row);
    }
    QJsonObject totals;
    // totals may be shorter than keys; the second bound stops at its end.
    for (qsizetype i = 1; i < table.keys.size() && i < table.totals.size(); ++i)
        totals.insert(table.keys.at(i), table.totals.at(i));
    return reply(QJsonObject{
        {QStringLiteral("days"), rows}, {QStringLiteral("totals"), totals}, {QStringLiteral("columns"), columns}});
}

Response ControlApi::answerQuestion(const QByteArray& id, const QByteArray& body)
{
    const std::optional<QJsonObject> object = jsonObject(body);
    // A body that is not an object leaves the answer empty, and so does a JSON true, which is no
    // string; both are refused below.
    const QString answer = object ? object->value(QStringLiteral("answer")).toString() : QString();
    if (answer != u"yes" && answer != u"no")
        return badRequest(QStringLiteral("Ожидается {\"answer\": \"yes\"} или {\"answer\": \"no\"}"));
    // False when the question no longer waits, for example because it has already been answered.
    if (!m_questions.answer(QString::fromUtf8(id), answer == u"yes"))
        return error(404, "not-found", QStringLiteral("Этот вопрос уже не ждёт ответа"));
    return reply(QJsonObject{{QStringLiteral("ok"), true}});
}

void ControlApi::lineLogged(Account& account, const QString& line)
{
    // Stored even when nobody watches, so that logReply can give the line later. The event carries
    // the same n, by which a client can join the stream to the lines it has read without a gap or
    // a double.
    const qint64 n = account.log.append(line);
    if (m_events.streamCount() <= 0)
        return;
    m_events.publish("log",
        compact(QJsonObject{
            {QStringLiteral("account"), account.name}, {QStringLiteral("n"), n}, {QStringLiteral("text"), line}}));
    // A log line is taken as a hint that the state may have changed; sendState finds out whether
    // it did.
    stateChanged(account);
}

void ControlApi::stateChanged(Account& account)
{
    // Nobody watches: a client that opens a stream reads the accounts first.
    if (m_events.streamCount() <= 0 || account.stateTimer->isActive())
        return;
    // If StateInterval is 1000 and the last event went out 300 ms ago, the timer gets 700; after
    // 1500 ms it gets 0 and fires on the next turn of the event loop. Further changes meanwhile
    // need no timer of their own, as sendState reads the state only when it fires.
    const qint64 since = account.sentAt.isValid() ? account.sentAt.elapsed() : qint64(StateInterval);
    account.stateTimer->start(int(std::max<qint64>(0, StateInterval - since)));
}

void ControlApi::sendState(Account& account)
{
    // The timer is single-shot, so it is started again below for as long as a friend run goes on
    // and someone watches; it stops by itself when either ends.
    const AccountStatus status = statusOf(account);
    // A friend run counts on without a log line until its end: look again while one is under way.
    if (!status.friendRuns.isEmpty() && m_events.streamCount() > 0)
        account.stateTimer->start(StateInterval);
    const QByteArray state = compact(accountJson(status));
    // An unchanged state leaves sentAt alone too, so the next real change is not held back by an
    // event that was never sent.
    if (state == account.sentState)
        return;
    account.sentState = state;
    account.sentAt.start();
    m_events.publish("state", state);
}

} // namespace vortak::web
