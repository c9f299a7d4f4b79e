// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Headless.h"

#include "app/AppHistory.h"

#include "session/Game.h"
#include "session/UpdateCheck.h"
#include "shell/secrets/KeyringStore.h"
#include "shell/settings/AppPaths.h"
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

HeadlessRun::HeadlessRun(Game& game, Accounts accounts, QObject* parent)
    : QObject(parent)
    , m_game(game)
    , m_logged([this](const QString& line) { m_game.Log(line); })
    , m_flow(game, m_notices)
    , m_accounts(std::move(accounts))
{
    m_game.session().autoLogin = true;

    m_retry = new QTimer(this);
    m_retry->setInterval(RetryInterval);
    connect(m_retry, &QTimer::timeout, this, &HeadlessRun::login);
}

HeadlessRun::~HeadlessRun() = default;

void HeadlessRun::setNotices(Notices* notices)
{
    m_notices.setTarget(notices);
    m_gameNotices = notices ? m_game.bindNotices(*notices) : DisplayBinding<Notices>();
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

HeadlessStart::HeadlessStart()
    : m_startNotices(echo) // before the session and its log exist: a line on standard output alone
{ }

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
    const QByteArray bytes = "vortak: " + failure.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr); // a buffered console's too (see useParentConsole)
}

KeyStorage HeadlessStart::keyStorage(const CommandLine& /*options*/) const
{
    // Nobody is there to unlock a keyring.
    KeyringStore::disable();
    return KeyStorage::SealedOnly;
}

void HeadlessStart::showSession(Game& game, const ProgramSettings& /*settings*/)
{
    QObject::connect(&game, &GameSession::lineLogged, &game, echo);
}

bool HeadlessStart::finish(Accounts accounts, const ProgramSettings& settings, const CommandLine& /*options*/)
{
    Game& game = m_program.game();
    m_headless = std::make_unique<HeadlessRun>(game, std::move(accounts));
    game.logRaw(AppPaths::programCaption());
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
