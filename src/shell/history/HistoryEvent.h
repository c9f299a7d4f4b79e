// SPDX-License-Identifier: GPL-3.0-or-later
// What the local history keeps: the things the program did for the player, and the player's values
// at each refresh.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace vortak
{

/// What the program did. The key of each (historyKey) is stored in the file and never changes.
enum class HistoryKind {
    Cigarettes,    ///< amount: cigarettes collected
    Profit,        ///< amount: the profit collected, as the log counts it
    ToiletPaper,   ///< toilet paper stolen
    Shave,         ///< a shave
    FreeCards,     ///< a free card game
    PaidCards,     ///< a paid card game
    MissionStep,   ///< a mission step passed; detail: the prison
    PresentsEaten, ///< presents eaten on the mission walk
    StashFound,    ///< a stash found; detail: the prison
    BossStarted,   ///< a boss battle started; detail: "boss - mode"
    BossWon,       ///< a boss battle won; detail: "boss - mode"
    Hit,           ///< a hit on a boss; detail: the hit's caption
    WeaponUsed,    ///< detail: the weapon
    BuffUsed,      ///< detail: the buff
    KeyBought,     ///< amount: keys bought; detail: the boss
    FriendRun,     ///< a friend run ended; amount: friends counted, total: of how many; detail: its kind
    DuelWon,       ///< a duel of the attack window won; amount: rating gained
    DuelLost,      ///< a duel of the attack window lost; amount: its rating, as for a win (a loss may cost some)
    UrgentTask,    ///< an urgent task done; detail: the task
};

/// The stored key of a kind ("cigarettes", "boss_won", …).
QString historyKey(HistoryKind kind);
/// The kind of a stored key; nullopt for a key this version does not know.
std::optional<HistoryKind> historyKindOfKey(QStringView key);
/// True for the kinds whose detail names something worth counting apart (boss wins by boss, hits by
/// caption); the history sums the others over their detail.
bool historyDetailCounts(HistoryKind kind);

struct HistoryEvent
{
    QDateTime when; ///< local time: the history's days are the player's days
    QString account;
    HistoryKind kind = HistoryKind::Cigarettes;
    qint64 amount = 1;
    qint64 total = 0; ///< only a friend run has one
    QString detail;
};

/// One value of "Основная информация" (or "Уровень") at a player refresh, as the panel shows it.
struct HistoryValue
{
    QDateTime when;
    QString account;
    QString name; ///< the caption: "Авторитет", "Рубли", …, "Уровень"
    QString text; ///< the value as shown; kept as a number too where it is a whole number
};

/// Where events and values go: the history's writer, or a test's fake. Both calls are cheap and may
/// come from any thread.
class HistorySink
{
public:
    virtual ~HistorySink() = default;
    virtual void record(const HistoryEvent& event) = 0;
    virtual void record(const HistoryValue& value) = 0;
};

} // namespace vortak
