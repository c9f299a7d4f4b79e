// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/AccountStatus.h"

#include "session/Game.h"
#include "shell/time/Clock.h"

#include <array>

namespace vortak
{

namespace
{
// Takes a snapshot of one account's game and renders it as one line of text. accountStatus copies
// the panel, the timers switched on, the boss queue length and the runs in progress; statusLine
// then works from that copy alone, without the game. A timer whose ticker has no remaining time
// gets an invalid QDateTime, which statusLine shows as "включено" instead of a time.
QDateTime nextRun(const Ticker& ticker)
{
    const int remaining = ticker.isActive() ? ticker.remainingTime() : -1;
    return remaining < 0 ? QDateTime() : Clock::instance().now().addMSecs(remaining);
}

// Holds plain literals so that the table can be constexpr; accountStatus converts them to QString.
struct RunKind
{
    FriendRunKind kind;
    const char* id;
    const char16_t* caption;
};
// The ids stay as they are for whoever reads them; the captions are the window's buttons.
constexpr std::array<RunKind, 3> RunKinds{{
    {FriendRunKind::Strength, "strength", u"Прокачать бицуху корешам"},
    {FriendRunKind::Presents, "presents", u"Отправить подогревы корешам"},
    {FriendRunKind::Soup, "achievements", u"Харкнуть в баланду корешам"},
}};
} // namespace

AccountStatus accountStatus(const QString& name, const Game& game, const QString& loginFailure, bool loggedIn)
{
    AccountStatus status;
    status.name = name;
    status.loggedIn = loggedIn;
    status.loginFailure = loginFailure;
    // Empty values are kept here with their captions; statusLine is what drops them.
    for (const QString& caption : InfoPanel::captions())
        status.panel.append({caption, game.information().value(caption)});
    if (game.autoExecution().isOn())
        status.timers.append({QStringLiteral("Автовыполнение"), nextRun(game.autoExecution().ticker())});
    if (game.missionWalk().walkOn())
        status.timers.append({QStringLiteral("Автопрохождение"), nextRun(game.missionWalk().ticker())});
    if (game.bosses().bossAttackOn())
        status.timers.append({QStringLiteral("Атаковать"), nextRun(game.bosses().ticker())});
    status.queueLength = static_cast<int>(game.bosses().queue().size());
    const FriendRuns& runs = game.friendRuns();
    for (const RunKind& kind : RunKinds) {
        // Kinds with nothing running are left out, and the table's order is the order of the list.
        if (runs.running(kind.kind) > 0)
            status.friendRuns.append({QString::fromLatin1(kind.id), QString::fromUtf16(kind.caption),
                runs.done(kind.kind), runs.total(kind.kind)});
    }
    // The attack is tracked by its own object, not by FriendRuns, so it is added separately and
    // comes last.
    if (game.attack().running())
        status.friendRuns.append({QStringLiteral("attack"), QStringLiteral("Наехать на кореша"),
            game.attack().runDone(), game.attack().runTotal()});
    return status;
}

QString statusLine(const AccountStatus& status)
{
    QStringList parts;
    // Being logged in takes precedence: a failure text is shown only while logged out.
    if (status.loggedIn)
        parts << QStringLiteral("в игре");
    else if (!status.loginFailure.isEmpty())
        parts << QStringLiteral("не вошёл: ") + status.loginFailure;
    else
        parts << QStringLiteral("ещё не вошёл");
    QStringList values;
    // Before a login the panel holds nothing of the player.
    for (const auto& [caption, value] : status.loggedIn ? status.panel : QList<QPair<QString, QString>>()) {
        if (!value.isEmpty())
            values << caption + QStringLiteral(" ") + value;
    }
    if (!values.isEmpty())
        parts << values.join(QStringLiteral(", "));
    for (const TimerStatus& timer : status.timers)
        parts << timer.name
                + (timer.nextRun.isValid() ? QStringLiteral(": следующий запуск в ") + timeText(timer.nextRun.time())
                                           : QStringLiteral(": включено"));
    // Added even when the queue is empty, so a fresh account named A with no timers or runs reads
    // "A: ещё не вошёл; очередь боссов: 0".
    parts << QStringLiteral("очередь боссов: %1").arg(status.queueLength);
    // Each arg() fills the lowest marker left, so the order must stay caption, done, total, as in
    // "Наехать на кореша: 3 из 10".
    for (const FriendRunStatus& run : status.friendRuns)
        parts << QStringLiteral("%1: %2 из %3").arg(run.caption).arg(run.done).arg(run.total);
    return status.name + QStringLiteral(": ") + parts.join(QStringLiteral("; "));
}

} // namespace vortak
