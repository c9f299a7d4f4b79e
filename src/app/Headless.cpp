// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Headless.h"

#include "SimServer.h"
#include "app/AppHistory.h"
#include "app/DemoSetup.h"
#include "session/GameSession.h"
#include "session/ServerSettings.h"
#include "session/UpdateCheck.h"
#include "shell/history/HistoryStore.h"
#include "shell/process/ProcessExit.h"
#include "shell/process/SingleInstance.h"
#include "shell/process/TerminationSignals.h"
#include "shell/secrets/KeyringStore.h"
#include "shell/settings/AppPaths.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/FileWrite.h"
#include "shell/settings/ProgramSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

namespace vortak
{

namespace
{
void echo(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
} // namespace

HeadlessRun::HeadlessRun(GameSession& game, QObject* parent)
    : QObject(parent)
    , m_game(game)
    , m_notices([this](const QString& line) { m_game.Log(line); })
    , m_flow(game, m_notices)
    , m_accounts(game.configPath(), KeyStorage::SealedOnly)
{
    connect(&m_game, &GameSession::lineLogged, this, echo);
    // Beside the log lines of standard output, once: the journal keeps it apart as an error.
    if (const QString failure = m_game.logFileFailure(); !failure.isEmpty()) {
        const QByteArray bytes = "vortak: " + failure.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr); // a buffered console's too (see useParentConsole)
    }
    KeyringStore::disable();
    sealKeys();
    m_game.session().autoLogin = true;

    m_retry = new QTimer(this);
    m_retry->setInterval(RetryInterval);
    connect(m_retry, &QTimer::timeout, this, &HeadlessRun::login);
}

HeadlessRun::~HeadlessRun() = default;

void HeadlessRun::sealKeys()
{
    for (const QString& line : m_accounts.sealAtStart())
        m_game.Log(line);
}

void HeadlessRun::start(const QString& updateHost)
{
    m_game.session().versionText = UpdateCheck::GetFileVersion();
    // Nobody can take an update here: the offer is a log line answered No.
    QString address;
    m_flow.offerUpdate(updateHost, &address);
    login();
}

void HeadlessRun::login()
{
    if (m_loggedIn) {
        m_retry->stop();
        return;
    }
    if (m_flow.login(LoginFlow::startEntries(m_accounts)) != LoginFlow::Outcome::LoggedIn) {
        m_game.Log(QStringLiteral("Вход не удался, следующая попытка через 10 минут"));
        m_retry->start();
        return;
    }
    m_loggedIn = true;
    m_retry->stop();
    m_game.startSession();
}

HeadlessStart::HeadlessStart() = default;

HeadlessStart::~HeadlessStart()
{
    m_signals.reset();
    m_headless.reset();
    // The store writes what is queued as it goes; before the session, which its log function uses.
    if (m_history)
        ProcessExit::setFinalStep({}); // this start's, not one that gave up on a running one
    if (m_game)
        m_game->setHistory(nullptr);
    m_history.reset();
    m_game.reset();
    m_instance.reset();
}

bool HeadlessStart::start(const CommandLine& options)
{
    // A logout or systemctl stop ends the program as closing the main window does, also during the
    // start: the sealing of the keys and the login's probe come before the message loop.
    m_signals = std::make_unique<TerminationSignals>();
    QObject::connect(m_signals.get(), &TerminationSignals::received, m_signals.get(), [this] {
        // The history closed, not only written: no write-ahead log is left beside it. The session
        // records on this thread, which is here now.
        ProcessExit::setFinalStep({});
        if (m_game) {
            m_game->end();
            m_game->setHistory(nullptr);
        }
        m_history.reset();
        ProcessExit::now(0);
    });
    AppPaths::setConfigPath(options.demo ? AppPaths::demoConfigPath() : options.configOption);
    const QString configPath = AppPaths::configPath();
    m_instance = std::make_unique<SingleInstance>(configPath);
    if (!m_instance->claim()) {
        // The running one may be this program too, which has no window to raise.
        QTextStream(stderr) << "vortak: " << QDir::toNativeSeparators(configPath)
                            << " уже используется запущенной программой Vortak; её окно, если оно есть, выведено вперёд"
                            << Qt::endl;
        m_endCode = 0;
        return false;
    }
    if (options.demo) {
        m_demoServer = DemoSetup::startServer();
        if (!m_demoServer)
            return false;
        DemoSetup::writeConfig(configPath, *m_demoServer);
    }
    // Debris of saves that a kill interrupted (see the windowed start).
    removeStaleWriteTemporaries(configPath, std::chrono::minutes(1));
    ConfigFile(configPath).restrictReadersOfKeys();
    // Before the session and its log exist: a line on standard output alone.
    if (const QString reason = ConfigFile(configPath).unusableReason(); !reason.isEmpty())
        LoggedNotices(echo).show(
            QStringLiteral("Ошибка"), ConfigFile::unusableMessage(configPath, reason), Notices::Icon::Warning);

    const ProgramSettings settings{ConfigFile(configPath)};
    m_game = std::make_unique<GameSession>(configPath);
    m_game->setServers(serverTable(settings));
    m_history = openHistory(*m_game);
    // An end of the process skips every destructor: what is queued is written first, and the file
    // closed.
    ProcessExit::setFinalStep([history = m_history.get()] { history->close(); });
    m_headless = std::make_unique<HeadlessRun>(*m_game);
    m_game->logRaw(AppPaths::programCaption());
    m_headless->start(settings.updateHost());
    return true;
}

int HeadlessStart::run(int& argc, char** argv)
{
    CommandLine::prepareProcess();

    CommandLine options;
    if (const auto code = CommandLine::read(argc, argv, options, CommandLine::Program::Headless))
        return *code;
    // Before the claim of the config file: beside the running service.
    if (options.stats)
        return printHistoryStats(argc, argv, options);
    return runWith(argc, argv, options);
}

int HeadlessStart::runWith(int& argc, char** argv, const CommandLine& options)
{
    QCoreApplication app(argc, argv);
    HeadlessStart start;
    if (!start.start(options))
        return start.endCode();
    return QCoreApplication::exec();
}

} // namespace vortak
