// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Headless.h"

#include "app/AppHistory.h"

#include "session/Game.h"
#include "session/UpdateCheck.h"
#include "shell/secrets/KeyringStore.h"
#include "shell/settings/AppPaths.h"
#include "shell/settings/ProgramSettings.h"
#include "web/HttpServer.h"
#include "web/WebPassword.h"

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
void sayError(const QString& line)
{
    const QByteArray bytes = "vortak: " + line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Until the API's handlers are wired in: every call past the login is unknown.
class NoCalls final : public web::Handler
{
public:
    web::Response handle(const web::Request& /*request*/) override
    {
        return web::errorResponse(404, "not-found", QStringLiteral("Такого вызова нет"));
    }
};
} // namespace

HeadlessRun::HeadlessRun(Game& game, Accounts accounts, QObject* parent)
    : QObject(parent)
    , m_game(game)
    , m_notices([this](const QString& line) { m_game.Log(line); })
    , m_flow(game, m_notices)
    , m_accounts(std::move(accounts))
{
    m_game.session().autoLogin = true;

    m_retry = new QTimer(this);
    m_retry->setInterval(RetryInterval);
    connect(m_retry, &QTimer::timeout, this, &HeadlessRun::login);
}

HeadlessRun::~HeadlessRun() = default;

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

bool HeadlessStart::finish(Accounts accounts, const ProgramSettings& settings, const CommandLine& options)
{
    std::optional<web::ListenAddress> listen;
    if (!options.web.isEmpty()) {
        QString why;
        listen = web::ListenAddress::parse(options.web, &why);
        if (!listen) {
            sayError(QStringLiteral("--web %1: %2").arg(options.web, why));
            return false;
        }
        // Anyone on the network could try passwords at a page of a password printed here.
        if (!listen->address.isLoopback()
            && settings.value(QLatin1String(ProgramKey::WebPasswordHash)).trimmed().isEmpty()) {
            sayError(QStringLiteral("страница управления на %1 доступна не только с этого компьютера, а пароль не "
                                    "сохранён (webPasswordHash в [programmSettings]): сначала задайте его командой "
                                    "vortak-headless --set-web-password --config %2")
                         .arg(listen->address.toString(), QDir::toNativeSeparators(m_program.configPath())));
            return false;
        }
    }
    Game& game = m_program.game();
    m_headless = std::make_unique<HeadlessRun>(game, std::move(accounts));
    game.logRaw(AppPaths::programCaption());
    m_headless->start(settings.updateHost());
    return !listen || startWeb(options, settings);
}

bool HeadlessStart::startWeb(const CommandLine& options, const ProgramSettings& settings)
{
    web::HttpServer::Options web;
    web.listen = *web::ListenAddress::parse(options.web);
    web.passwordHash = settings.value(QLatin1String(ProgramKey::WebPasswordHash)).trimmed().toLatin1();
    web.hosts = settings.value(QLatin1String(ProgramKey::WebHosts)).split(u',', Qt::SkipEmptyParts);
    QByteArray password;
    if (web.passwordHash.isEmpty()) {
        // Kept as its hash in memory only: a new one at each start.
        password = web::WebPassword::randomPassword();
        web.passwordHash = web::WebPassword::hash(password);
    }
    m_webHandler = std::make_unique<NoCalls>();
    m_web = std::make_unique<web::HttpServer>(std::move(web), *m_webHandler);
    QString why;
    if (!m_web->listen(&why)) {
        sayError(why);
        return false;
    }
    // Standard output only, never the log file: the journal keeps it, vortak.log does not.
    echo(QStringLiteral("Страница управления: %1").arg(m_web->url()));
    if (!password.isEmpty()) {
        echo(QStringLiteral("Пароль страницы управления (до перезапуска): %1").arg(QString::fromLatin1(password)));
        web::WebPassword::wipe(password);
    }
    return true;
}

void HeadlessStart::tearDown()
{
    m_web.reset();
    m_webHandler.reset();
    m_headless.reset();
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
    if (options.setWebPassword)
        return setWebPassword(argc, argv, options);
    return runWith(argc, argv, options);
}

int HeadlessStart::setWebPassword(int& argc, char** argv, const CommandLine& options)
{
    const QCoreApplication app(argc, argv);
    AppPaths::setConfigPath(options.demo ? AppPaths::demoConfigPath() : options.configOption);
    return web::WebPassword::setPassword(AppPaths::configPath());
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
