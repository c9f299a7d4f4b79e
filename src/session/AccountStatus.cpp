// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/AccountStatus.h"

#include "session/Game.h"
#include "shell/time/Clock.h"

#include <array>

namespace vortak
{

namespace
{
QDateTime nextRunOf(const Ticker& ticker, const QDateTime& now)
{
    const int remaining = ticker.remainingTime();
    return remaining < 0 ? QDateTime() : now.addMSecs(remaining);
}

struct RunKind
{
    FriendRunKind kind;
    const char16_t* id;
    const char16_t* caption;
};
constexpr std::array<RunKind, 3> RunKinds{{
    {FriendRunKind::Strength, u"strength", u"Прокачать бицуху корешам"},
    {FriendRunKind::Presents, u"presents", u"Отправить подогревы корешам"},
    {FriendRunKind::Soup, u"achievements", u"Харкнуть в баланду корешам"},
}};
} // namespace

AccountStatus accountStatus(const QString& name, const Game& game, const QString& loginFailure, bool loggedIn)
{
    AccountStatus status;
    status.name = name;
    status.loggedIn = loggedIn;
    status.loginFailure = loginFailure;
    for (const QString& caption : InfoPanel::captions())
        status.panel.append({caption, game.information().value(caption)});

    const QDateTime now = Clock::instance().now();
    if (game.autoExecution().isOn())
        status.timers.append({QStringLiteral("Автовыполнение"), nextRunOf(game.autoExecution().ticker(), now)});
    if (game.missionWalk().walkOn())
        status.timers.append({QStringLiteral("Автопрохождение"), nextRunOf(game.missionWalk().ticker(), now)});
    if (game.bosses().bossAttackOn())
        status.timers.append({QStringLiteral("Атаковать"), nextRunOf(game.bosses().ticker(), now)});

    status.queueLength = int(game.bosses().queue().size());

    const FriendRuns& runs = game.friendRuns();
    for (const RunKind& run : RunKinds) {
        if (runs.running(run.kind) <= 0)
            continue;
        // A run that keeps the bar's maximum (the soup) goes through the whole list.
        const int total = runs.total(run.kind) > 0 ? runs.total(run.kind) : game.session().friendCount;
        status.friendRuns.append(
            {QString::fromUtf16(run.id), QString::fromUtf16(run.caption), runs.done(run.kind), total});
    }
    return status;
}

QString statusLine(const AccountStatus& status)
{
    QString line = status.name + QLatin1String(": ");
    if (!status.loggedIn) {
        line += QStringLiteral("не в игре");
        if (!status.loginFailure.isEmpty())
            line += QLatin1String(" (") + status.loginFailure + u')';
        return line;
    }
    QStringList parts;
    for (const auto& [caption, value] : status.panel)
        parts << caption + QLatin1String(" ") + value;
    for (const TimerStatus& timer : status.timers)
        parts << timer.name
                + (timer.nextRun.isValid()
                        ? QLatin1String(" в ") + timer.nextRun.toLocalTime().toString(QStringLiteral("HH:mm:ss"))
                        : QString());
    parts << QStringLiteral("очередь боссов: %1").arg(status.queueLength);
    for (const FriendRunStatus& run : status.friendRuns)
        parts << QStringLiteral("%1: %2 из %3").arg(run.caption).arg(run.done).arg(run.total);
    return line + parts.join(QLatin1String(", "));
}

} // namespace vortak
