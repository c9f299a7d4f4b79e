// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Headless.h"

#include "app/AppHistory.h"
#include "app/ServiceStatus.h"

#include "session/AccountStatus.h"
#include "session/LoginProbe.h"
#include "session/ServerSettings.h"
#include "shell/history/HistoryStore.h"
#include "shell/process/LogFile.h"
#include "shell/process/SingleInstance.h"

#include "session/Game.h"
#include "session/UpdateCheck.h"
#include "shell/history/HistoryStore.h"
#include "shell/secrets/KeyringStore.h"
#include "shell/settings/AppPaths.h"
#include "shell/settings/ProgramSettings.h"
#include "web/ControlApi.h"
#include "web/HttpServer.h"
#include "web/WebPassword.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

namespace vortak
{

namespace
{
// Runs the game without windows. HeadlessStart::run() reads the command line and either answers
// one request (statistics, password, status) or starts the program; finish() then picks the
// accounts. For one account a HeadlessRun plays on the start's own Game; for several an
// AccountService gives each its own Game, log file and HeadlessRun, and spaces their logins. A
// HeadlessRun repeats a failed login by timer until one succeeds. With --web a control page is put
// over the same runs, its notices wired in before the logins and taken out again in tearDown().
void echo(const QString& line)
{
    CommandLine::print(stdout, line + u'\n');
}
void sayError(const QString& line)
{
    CommandLine::print(stderr, QStringLiteral("vortak: ") + line + u'\n');
}
} // namespace

// m_flow is built on m_notices, whose target setNotices() can change later, so the login flow
// stays the same when a page takes over the questions. The lambda of m_logged does two things with
// each line: it goes to the log, and it is remembered for login(), which takes the reason of a
// failure from it.
HeadlessRun::HeadlessRun(Game& game, Accounts accounts, QObject* parent)
    : QObject(parent)
    , m_game(game)
    , m_logged([this](const QString& line) {
        m_lastNotice = line;
        m_game.Log(line);
    })
    , m_flow(game, m_notices)
    , m_accounts(std::move(accounts))
{
    m_game.session().autoLogin = true;

    // Repeating, and not started here: login() starts it after a failure and stops it after a
    // success.
    m_retry = new QTimer(this);
    m_retry->setInterval(RetryInterval);
    connect(m_retry, &QTimer::timeout, this, &HeadlessRun::login);
}

HeadlessRun::~HeadlessRun() = default;

// Questions come from two sides, and both are switched: the login flow's through m_notices, the
// game's through the binding kept in m_gameNotices. With nullptr an empty binding replaces the old
// one, so the game lets go of the notices; this has to happen before their object is destroyed.
void HeadlessRun::setNotices(Notices* notices)
{
    m_notices.setTarget(notices);
    m_gameNotices = notices ? m_game.bindNotices(*notices) : DisplayBinding<Notices>();
}

// Used for the single account only. AccountService calls login() directly and leaves the update
// offer to HeadlessStart::finish(), so that it is made once and not per account.
void HeadlessRun::start(const QString& updateHost)
{
    m_game.session().versionText = UpdateCheck::GetFileVersion();
    // Nobody can take an update here: the offer is a log line answered No.
    QString address;
    m_flow.offerUpdate(updateHost, &address);
    login();
}

// Without a set account the name is worked out just as login() does it, so the status and the page
// name the account that the next attempt will use.
QString HeadlessRun::accountName() const
{
    return m_account.isEmpty() ? LoginFlow::startEntries(m_accounts).account : m_account;
}

// One attempt, made at the start and again at each tick of the retry timer. The entries are
// fetched anew each time. A failure leaves its reason in m_failure and arms the timer; a success
// clears both and starts the session.
void HeadlessRun::login()
{
    // A call after the login, such as a late tick, must not log in again and start the session a
    // second time.
    if (m_loggedIn) {
        m_retry->stop();
        return;
    }
    LoginFlow::Entries entries;
    if (m_account.isEmpty()) {
        entries = LoginFlow::startEntries(m_accounts);
    } else {
        const Accounts::Entry stored = m_accounts.load(m_account);
        entries = {m_account, stored.id, stored.key, stored.keyUnreadable};
    }
    // Cleared first, so that an attempt failing without a notice leaves an empty reason and not
    // the one of the attempt before.
    m_lastNotice.clear();
    if (m_flow.login(entries) != LoginFlow::Outcome::LoggedIn) {
        // The box's first line says what failed; the log keeps the rest.
        m_failure = m_lastNotice.section(u'\n', 0, 0);
        m_game.Log(QStringLiteral("Вход не удался, следующая попытка через 10 минут"));
        // Starting a running timer begins its interval anew, so the wait is counted from the end
        // of this attempt, however long the attempt took.
        m_retry->start();
        return;
    }
    // Set before startSession(), so that whoever asks for the state while the session starts
    // already sees the login.
    m_loggedIn = true;
    m_failure.clear();
    m_retry->stop();
    m_game.startSession();
}

// Starts out without players: add() brings them, then start() begins the logins. The history
// handed in here is given to each player's game and taken away again in end() and in the
// destructor.
AccountService::AccountService(QString configPath, ServerTable servers, HistorySink& history,
    std::function<void(const QString&)> echo, QObject* parent)
    : QObject(parent)
    , m_configPath(std::move(configPath))
    , m_servers(std::move(servers))
    , m_history(history)
    , m_echo(std::move(echo))
{
    m_spacing = new QTimer(this);
    m_spacing->setSingleShot(true);
    // A coarse timer may fire some five percent early; loginNext() would then find the spacing not
    // yet over and have to arm it again.
    m_spacing->setTimerType(Qt::PreciseTimer);
    connect(m_spacing, &QTimer::timeout, this, &AccountService::loginNext);
}

AccountService::~AccountService()
{
    // The runs before their sessions, the sessions' recording before the history goes.
    for (Player& player : m_players) {
        // The run works on the game by reference, so it has to go while the game still exists.
        player.run.reset();
        player.game->setHistory(nullptr);
    }
}

// Goes through the names in order and returns the first pair that would share a log file, the
// earlier name first; an empty pair means no clash. On Windows the paths are compared without
// regard to case, so names differing only in case, such as «Иван» and «иван», clash there.
QPair<QString, QString> AccountService::logFileClash(const QString& configPath, const QStringList& names)
{
    QHash<QString, QString> taken; // file name as the disk compares it -> account
    for (const QString& name : names) {
        QString file = LogFile::pathForAccount(configPath, name);
#ifdef _WIN32
        file = file.toCaseFolded();
#endif
        if (const auto found = taken.constFind(file); found != taken.cend())
            return {*found, name};
        taken.insert(file, name);
    }
    return {};
}

QString AccountService::logFileOf(const QString& name) const
{
    return LogFile::pathForAccount(m_configPath, name);
}

// Makes a player ready without logging it in: servers, history and echo are attached to the game
// before the caption is logged. A game may be passed in, else one is made with the account's own
// log file. The result is the log file's failure, empty when there is none; the player is added in
// either case.
QString AccountService::add(const QString& name, const Accounts& accounts, std::unique_ptr<Game> game)
{
    Player player;
    player.name = name;
    player.game = game ? std::move(game) : std::make_unique<Game>(m_configPath, logFileOf(name));
    Game& played = *player.game;
    played.setServers(m_servers);
    played.setHistory(&m_history);
    // The name is captured by value, since the parameter is gone when lines arrive later. With the
    // game as context object the connection ends together with it.
    connect(
        &played, &GameSession::lineLogged, &played, [this, name](const QString& line) { m_echo(name + u": " + line); });
    player.run = std::make_unique<HeadlessRun>(played, accounts);
    player.run->setAccount(name);
    played.session().versionText = UpdateCheck::GetFileVersion();
    played.logRaw(AppPaths::programCaption());
    // The move passes on the pointers only; the Game itself stays where it is, so the reference
    // "played" still holds in the next line.
    m_players.push_back(std::move(player));
    return played.logFileFailure();
}

void AccountService::start(int spacingMs)
{
    m_spacingMs = spacingMs;
    m_next = 0;
    loginNext();
}

// Logs in one player per call and arms the timer for the next: with three players and 5000 ms the
// logins begin at about 0, 5 and 10 seconds. m_next moves on before run.login(), because the timer
// can call this again while that login still waits for its servers; the inner call then takes the
// following player.
void AccountService::loginNext()
{
    if (m_next >= m_players.size())
        return;
    // A timer is no promise: however late the loop came round, never sooner than the spacing.
    if (m_lastLogin.isValid() && m_lastLogin.elapsed() < m_spacingMs) {
        // Called after 4990 of 5000 ms, this waits the remaining 10 ms. m_next has not moved, so
        // the same player is next.
        m_spacing->start(int(m_spacingMs - m_lastLogin.elapsed()));
        return;
    }
    // The spacing is measured from the beginning of one login to the beginning of the next,
    // whatever time a login takes.
    m_lastLogin.start();
    HeadlessRun& run = *m_players[m_next++].run;
    // Armed before the login, which waits for its servers: a slow one does not hold up the next.
    if (m_next < m_players.size())
        m_spacing->start(m_spacingMs);
    run.login();
}

// Stops the play but destroys nothing: the players stay for the destructor. The spacing timer goes
// first so that no further login begins, then each retry timer before its game is closed. The
// history is taken away only after the game's end(), so it is still there while the game closes.
void AccountService::end()
{
    m_spacing->stop();
    for (Player& player : m_players) {
        player.run->retryTimer().stop();
        player.game->end();
        player.game->setHistory(nullptr);
    }
}

QStringList AccountService::statusLines() const
{
    QStringList lines;
    for (const Player& player : m_players)
        lines << statusLine(
            accountStatus(player.name, *player.game, player.run->loginFailure(), player.run->isLoggedIn()));
    return lines;
}

HeadlessStart::HeadlessStart()
    : m_startNotices(echo) // before the session and its log exist: a line on standard output alone
{ }

// Ended in the body and not left to the member destructors, so that the service, the page and the
// runs still exist while the program ends.
HeadlessStart::~HeadlessStart()
{
    m_program.end();
}

bool HeadlessStart::start(const CommandLine& options)
{
    return m_program.start(options);
}

void HeadlessStart::sayClaimed(const QString& configPath)
{
    // The running one may be this program too, which has no window to raise.
    QTextStream(stderr) << "vortak: " << QDir::toNativeSeparators(configPath)
                        << " уже используется запущенной программой Vortak; её окно, если оно есть, выведено вперёд"
                        << Qt::endl;
}

void HeadlessStart::sayLogFileFailure(const QString& failure)
{
    // Beside the log lines of standard output, once: the journal keeps it apart as an error.
    sayError(failure);
}

KeyStorage HeadlessStart::keyStorage(const CommandLine& /*options*/) const
{
    // Nobody is there to unlock a keyring.
    KeyringStore::disable();
    return KeyStorage::SealedOnly;
}

// The lines of the start's game go out as they are; those of a service's players come through
// AccountService::add() with the account's name in front.
void HeadlessStart::showSession(Game& game, const ProgramSettings& /*settings*/)
{
    QObject::connect(&game, &GameSession::lineLogged, &game, echo);
}

void HeadlessStart::close()
{
    // Every account's file closed as the service's is; the workers are not waited for.
    if (m_service)
        m_service->end();
    m_program.endNow();
}

// The common way out for a start that has nobody to play or nowhere to play: the line goes to the
// log and to standard error, and the exit code becomes 2. The result is always false, so finish()
// can return it directly.
bool HeadlessStart::refuse(const QString& line)
{
    m_program.game().Log(line);
    sayLogFileFailure(line); // standard error, where the service manager's journal marks it
    m_program.setEndCode(2);
    return false;
}

// The steps build on each other: first the page's address is checked, before anything is logged or
// created, then the accounts are chosen, then the servers checked, and only then is a run or a
// service made. False means that the program is not to go on.
bool HeadlessStart::finish(Accounts accounts, const ProgramSettings& settings, const CommandLine& options)
{
    std::optional<web::ListenAddress> listen;
    if (!options.web.isEmpty()) {
        QString why;
        listen = web::ListenAddress::parse(options.web, &why);
        if (!listen) {
            sayError(QStringLiteral("--web %1: %2").arg(options.web, why));
            m_program.setEndCode(2); // the unit's restart would meet the same line
            return false;
        }
        // Anyone on the network could try passwords at a page of a password printed here.
        if (!listen->address.isLoopback()
            && settings.value(QLatin1String(ProgramKey::WebPasswordHash)).trimmed().isEmpty()) {
            sayError(QStringLiteral("страница управления на %1 доступна не только с этого компьютера, а пароль не "
                                    "сохранён (webPasswordHash в [programmSettings]): сначала задайте его командой "
                                    "vortak-headless --set-web-password --config %2")
                         .arg(listen->address.toString(), QDir::toNativeSeparators(m_program.configPath())));
            m_program.setEndCode(2);
            return false;
        }
    }
    Game& game = m_program.game();
    game.logRaw(AppPaths::programCaption());
    const QString file = QDir::toNativeSeparators(accounts.configPath());

    // Whom to play: the accounts named, every account with an id and a key, or the last login's.
    QStringList names;
    const QStringList stored = accounts.names();
    if (options.allAccounts) {
        for (const QString& name : stored) {
            const Accounts::Entry entry = accounts.load(name);
            // An account whose key is stored but cannot be read is taken too, so it appears among
            // the players and in the status instead of being left out silently.
            if (Accounts::isUserId(entry.id) && (!entry.key.isEmpty() || entry.keyUnreadable))
                names << name;
        }
        if (names.isEmpty())
            return refuse(QStringLiteral("В %1 нет ни одного аккаунта с id и ключом: играть некем").arg(file));
    } else if (!options.accounts.isEmpty()) {
        // Names are compared in their stored form, but the message quotes them as typed. With only
        // A in the file, "--account A --account B --account A" plays A once and logs that B is
        // missing; the start is refused only when none of the names is found.
        QStringList missing;
        for (const QString& asked : options.accounts) {
            const QString name = Accounts::storedName(asked);
            if (!stored.contains(name))
                missing << QStringLiteral("«%1»").arg(asked);
            else if (!names.contains(name))
                names << name;
        }
        if (!missing.isEmpty()) {
            const QString line = QStringLiteral("В %1 нет аккаунта %2").arg(file, missing.join(QStringLiteral(", ")));
            if (names.isEmpty())
                return refuse(line + QStringLiteral(": играть некем"));
            game.Log(line);
        }
    } else {
        // Only checks that there is somebody to play. names stays empty, which from here on stands
        // for the last login's account.
        const LoginFlow::Entries entries = LoginFlow::startEntries(accounts);
        if (entries.account.isEmpty())
            return refuse(QStringLiteral("В %1 нет ни одного аккаунта: играть некем. Добавьте аккаунт в окне "
                                         "входа или в самом файле")
                              .arg(file));
    }
    // Line breaks become blanks, because refuse() writes its text as a single line.
    if (hasOnlyPlaceholderServers(game.servers()))
        return refuse(LoginProbe::placeholderText(accounts.configPath()).replace(u'\n', u' '));

    // Zero names belong here as well as one. So does --all-accounts when just one account
    // qualifies: it then plays with the start's own log and not with a file of its name.
    if (names.size() <= 1) {
        // One account: the session of the start, with vortak.log, as a single one has always run.
        m_headless = std::make_unique<HeadlessRun>(game, std::move(accounts));
        // An empty name, when none was chosen, makes the run look up the account itself at each
        // login.
        m_headless->setAccount(names.value(0));
        if (listen) {
            // The page's callbacks keep this bare pointer, which is why tearDown() destroys the
            // API before the run.
            HeadlessRun* run = m_headless.get();
            serveAccounts({{run->accountName(), &game, [run] { return run->isLoggedIn(); },
                              [run] { return run->loginFailure(); }}},
                {run});
        }
        m_program.instance().setStatusLines([this] {
            return QStringList{statusLine(accountStatus(
                m_headless->accountName(), m_program.game(), m_headless->loginFailure(), m_headless->isLoggedIn()))};
        });
        // The first login is tried inside this call, so the notices and the status answer have to
        // be in place before it. The page begins to listen only afterwards.
        m_headless->start(settings.updateHost());
        return !listen || startWeb(options, settings);
    }

    // Checked before any player's Game exists, since each is given its log file's path when it is
    // made.
    if (const auto [first, second] = AccountService::logFileClash(accounts.configPath(), names); !first.isEmpty())
        return refuse(
            QStringLiteral("Аккаунты «%1» и «%2» писали бы в один файл журнала %3: переименуйте один из них")
                .arg(first, second, QDir::toNativeSeparators(LogFile::pathForAccount(accounts.configPath(), first))));
    m_service =
        std::make_unique<AccountService>(accounts.configPath(), serverTable(settings), m_program.history(), echo);
    // A log file that fails is reported, and the account is played all the same.
    for (const QString& name : names) {
        if (const QString failure = m_service->add(name, accounts); !failure.isEmpty())
            sayLogFileFailure(failure);
    }
    m_program.instance().setStatusLines([this] { return m_service->statusLines(); });
    const int spacing = settings.loginSpacingMs();
    // The names and the seconds go in with one arg() call, so a percent sign followed by a digit
    // in an account's name is not taken for a place marker. A spacing of 1500 ms is shown as 1.5.
    game.Log(QStringLiteral("Служба: аккаунтов %1 (%2), входы через %3 с")
                 .arg(names.size())
                 .arg(names.join(QStringLiteral(", ")), QString::number(spacing / 1000.0)));
    // The update site is asked once, for the service.
    game.session().versionText = UpdateCheck::GetFileVersion();
    // A passing LoginFlow on the start's own game makes the offer; its notices only write to the
    // log and are needed no longer than the call.
    QString address;
    LoggedNotices notices([&game](const QString& line) { game.Log(line); });
    LoginFlow(game, notices).offerUpdate(settings.updateHost(), &address);
    if (listen) {
        // The two lists are filled in step, because serveAccounts() pairs them by position.
        QList<web::ControlAccount> served;
        QList<HeadlessRun*> runs;
        for (const AccountService::Player& player : m_service->players()) {
            HeadlessRun* run = player.run.get();
            served.append({player.name, player.game.get(), [run] { return run->isLoggedIn(); },
                [run] { return run->loginFailure(); }});
            runs << run;
        }
        serveAccounts(served, runs);
    }
    m_service->start(spacing);
    return !listen || startWeb(options, settings);
}

// Entry i of accounts belongs to entry i of runs. m_apiNotices owns the objects that the runs are
// then pointed at, so it may be emptied only after the runs have been given other notices or
// nullptr.
void HeadlessStart::serveAccounts(const QList<web::ControlAccount>& accounts, const QList<HeadlessRun*>& runs)
{
    // Before the logins, so that the API's log holds each account's lines from the first; their
    // questions go to the page while one is open.
    m_api = std::make_unique<web::ControlApi>(accounts, HistoryStore::pathFor(m_program.configPath()));
    for (qsizetype i = 0; i < accounts.size() && i < runs.size(); ++i) {
        // The run's present notices are passed to the API before they are replaced in the next
        // line; afterwards the run would hand out the new ones.
        m_apiNotices.push_back(m_api->noticesFor(accounts.at(i).name, runs.at(i)->notices()));
        runs.at(i)->setNotices(m_apiNotices.back().get());
    }
}

// Needs the API that serveAccounts() makes. The server works on it by reference, so the server
// must be gone before the API is.
bool HeadlessStart::startWeb(const CommandLine& options, const ProgramSettings& settings)
{
    web::HttpServer::Options web;
    // Taken without a test, since finish() has already parsed the same text and refused a bad one.
    web.listen = *web::ListenAddress::parse(options.web);
    web.passwordHash = settings.value(QLatin1String(ProgramKey::WebPasswordHash)).trimmed().toLatin1();
    // "a,,b" gives two entries, and an empty setting gives none.
    web.hosts = settings.value(QLatin1String(ProgramKey::WebHosts)).split(u',', Qt::SkipEmptyParts);
    // Filled only when a password is made up here, which decides further down whether one is
    // printed.
    QByteArray password;
    if (web.passwordHash.isEmpty()) {
        // Kept as its hash in memory only: a new one at each start.
        password = web::WebPassword::randomPassword();
        web.passwordHash = web::WebPassword::hash(password);
    }
    m_web = std::make_unique<web::HttpServer>(std::move(web), *m_api);
    // Connected before listening, so that the API has somewhere to send its events when the first
    // client arrives.
    m_api->setEvents(m_web.get());
    QString why;
    if (!m_web->listen(&why)) {
        sayError(why);
        return false;
    }
    // Standard output only, never the log file: the journal keeps it, vortak.log does not.
    echo(QStringLiteral("Страница управления: %1").arg(m_web->url()));
    // Printed just this once; the server works with the hash, so the plain bytes are wiped right
    // after.
    if (!password.isEmpty()) {
        echo(QStringLiteral("Пароль страницы управления (до перезапуска): %1").arg(QString::fromLatin1(password)));
        web::WebPassword::wipe(password);
    }
    return true;
}

// Takes things apart so that nothing points at an object already gone: the API lets go of the
// server, the server goes before the API it uses, the runs drop the page's notices before those
// are freed, and the API goes before the runs that its callbacks hold. Each step allows for
// objects that were never made, as after a refused start.
void HeadlessStart::tearDown()
{
    if (m_api)
        m_api->setEvents(nullptr);
    m_web.reset();
    if (m_headless)
        m_headless->setNotices(nullptr);
    if (m_service) {
        for (const AccountService::Player& player : m_service->players())
            player.run->setNotices(nullptr);
    }
    m_apiNotices.clear();
    m_api.reset();
    m_service.reset();
    m_headless.reset();
}

// The order decides when several requests are given: statistics, then the password, then the
// status. argc and argv are passed on because each mode makes its own application object after the
// one of read() is gone.
int HeadlessStart::run(int& argc, char** argv)
{
    CommandLine::prepareProcess();

    CommandLine options;
    if (const auto code = CommandLine::read(argc, argv, options, CommandLine::Program::Headless))
        return *code;
    // Before the claim of the config file: beside the running service.
    if (options.stats)
        return printHistoryStats(argc, argv, options);
    if (options.setWebPassword)
        return setWebPassword(argc, argv, options);
    if (options.status)
        return printServiceStatus(argc, argv, options);
    return runWith(argc, argv, options);
}

// With both --demo and --config the demo's file receives the password. The path has to be set
// before configPath() is asked for it.
int HeadlessStart::setWebPassword(int& argc, char** argv, const CommandLine& options)
{
    const QCoreApplication app(argc, argv);
    AppPaths::setConfigPath(options.demo ? AppPaths::demoConfigPath() : options.configOption);
    return web::WebPassword::setPassword(AppPaths::configPath());
}

// start is declared after app and so is destroyed before it: its timers and connections need the
// application object. A refused start returns its code without ever entering the message loop.
int HeadlessStart::runWith(int& argc, char** argv, const CommandLine& options)
{
    QCoreApplication app(argc, argv);
    HeadlessStart start;
    if (!start.start(options))
        return start.endCode();
    return QCoreApplication::exec();
}

} // namespace vortak
