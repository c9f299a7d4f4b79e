// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/LoginFlow.h"

#include "game/Notices.h"
#include "session/Accounts.h"
#include "session/GameSession.h"
#include "session/LoginProbe.h"
#include "session/ServerSettings.h"
#include "session/UpdateCheck.h"

#include <QDir>

namespace vortak
{

namespace
{
// The box's lines after the failure itself: where the reasons per server are, or the reasons.
QString reasonsText(GameSession& game, const LoginProbe::Result& result)
{
    if (game.logFile().isOpen())
        return QStringLiteral("Причина для каждого сервера записана в лог: ")
            + QDir::toNativeSeparators(game.logFile().path());
    // No file to point to, and before the main window no log panel either: the reasons themselves.
    QStringList lines;
    for (int server = 1; server <= result.serverNumber; ++server)
        lines << QStringLiteral("Сервер %1 (%2): %3")
                     .arg(server)
                     .arg(game.servers().address(server), result.reasons[static_cast<size_t>(server - 1)]);
    return lines.join(u'\n');
}

} // namespace

LoginFlow::LoginFlow(GameSession& game, Notices& notices)
    : m_game(game)
    , m_notices(notices)
{ }

LoginFlow::Outcome LoginFlow::login(const Entries& entries, LoginDisplay* display)
{
    const QString error = QStringLiteral("Ошибка");
    if (entries.account.isEmpty()) {
        m_notices.show(
            QStringLiteral("Информация"), QStringLiteral("Создайте свой аккаунт"), Notices::Icon::Information);
        return Outcome::NoAccount;
    }
    if (!Accounts::isUserId(entries.userId)) {
        // Six probes with no player in them would only end in "wrong data", and a save would
        // write the empty id over the stored one.
        m_notices.show(error, Accounts::noUserIdText(), Notices::Icon::Warning);
        return Outcome::NoUserId;
    }
    if (entries.keyUnreadable) {
        // Probing with an empty key would only end in "wrong data" and hide the real cause.
        m_notices.show(error, Accounts::unreadableKeyText(entries.account), Notices::Icon::Warning);
        return Outcome::KeyUnreadable;
    }
    if (hasOnlyPlaceholderServers(m_game.servers())) {
        m_notices.show(error, LoginProbe::placeholderText(m_game.configPath()), Notices::Icon::Warning);
        return Outcome::PlaceholderServers;
    }

    Session& session = m_game.session();
    if (display)
        display->setProbing(true);
    const LoginProbe::Result result = LoginProbe::run([&](int serverNumber) {
        if (display)
            display->showProbeProgress(serverNumber);
        session.userId = entries.userId;
        session.authKey = entries.key;
        session.serverNumber = serverNumber;
        return m_game.callWithReason(QStringLiteral("office"));
    });
    if (display)
        display->setProbing(false);

    session.serverNumber = result.serverNumber;
    if (result.outcome != LoginProbe::Outcome::LoggedIn) {
        // The box says what the player can do; the log keeps why each server did not take the login.
        for (int server = 1; server <= result.serverNumber; ++server)
            m_game.Log(QStringLiteral("Вход: сервер %1 (%2): %3")
                           .arg(server)
                           .arg(m_game.servers().address(server), result.reasons[static_cast<size_t>(server - 1)]));
        m_notices.show(
            error, LoginProbe::errorText(result.outcome) + u'\n' + reasonsText(m_game, result), Notices::Icon::Warning);
        return Outcome::ProbeFailed;
    }
    session.accountName = entries.account;
    return Outcome::LoggedIn;
}

LoginFlow::Entries LoginFlow::startEntries(const Accounts& accounts)
{
    const QStringList names = accounts.names();
    const QString last = accounts.lastLogin();
    Entries entries;
    entries.account = !last.isEmpty() && names.contains(last) ? last : names.value(0);
    if (entries.account.isEmpty())
        return entries;
    const Accounts::Entry stored = accounts.load(entries.account);
    entries.userId = stored.id;
    entries.key = stored.key;
    entries.keyUnreadable = stored.keyUnreadable;
    return entries;
}

bool LoginFlow::offerUpdate(const QString& updateHost, QString* address)
{
    const UpdateCheck check(updateHost);
    if (!check.isEnabled())
        return false;
    const QString published = check.GetVersion();
    if (!UpdateCheck::isOffered(published, m_game.session().versionText))
        return false;
    if (!m_notices.ask(QStringLiteral("Доступно обновление"), UpdateCheck::question(published)))
        return false;
    *address = check.downloadAddress().trimmed();
    if (address->isEmpty()) {
        // The player still has a working program: say so and go on to the accounts.
        m_notices.show(
            QStringLiteral("Ошибка"), QStringLiteral("Не удалось получить адрес новой версии"), Notices::Icon::Warning);
        return false;
    }
    return true;
}

} // namespace vortak
