// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Headless.h"

#include "session/Accounts.h"
#include "session/GameSession.h"
#include "shell/secrets/KeyringStore.h"
#include "ui/TForm1.h"
#include "ui/widgets/MessageBox.h"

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

void HeadlessRun::prepare()
{
#ifndef _WIN32
    // No display is needed; on Windows the system's own platform makes no window unless asked.
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // A box of the start, before the session and its log exist, must not wait for a click either.
    MessageBox::setLogHandler(echo);
}

HeadlessRun::HeadlessRun(GameSession& game, QObject* parent)
    : QObject(parent)
    , m_game(game)
{
    MessageBox::setLogHandler([this](const QString& line) { m_game.Log(line); });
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
    connect(m_retry, &QTimer::timeout, this, &HeadlessRun::retry);
}

HeadlessRun::~HeadlessRun()
{
    MessageBox::setLogHandler({});
}

void HeadlessRun::sealKeys()
{
    Accounts accounts(m_game.configPath(), KeyStorage::SealedOnly);
    for (const QString& line : accounts.sealReportLines(accounts.sealClearKeys()))
        m_game.Log(line);
}

void HeadlessRun::watchLogin(TForm1& login)
{
    m_login = &login;
    if (login.isLoggedIn())
        return;
    m_game.Log(QStringLiteral("Вход не удался, следующая попытка через 10 минут"));
    m_retry->start();
}

void HeadlessRun::retry()
{
    if (!m_login || m_login->isLoggedIn()) {
        m_retry->stop();
        return;
    }
    m_login->Button1Click();
    if (m_login->isLoggedIn())
        m_retry->stop();
    else
        m_game.Log(QStringLiteral("Вход не удался, следующая попытка через 10 минут"));
}

} // namespace vortak
