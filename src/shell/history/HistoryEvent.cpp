// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/history/HistoryEvent.h"

#include <array>
#include <utility>

namespace vortak
{

namespace
{
// The keys are in the history files of every player: a kind may be added, a key never changes.
constexpr std::array<std::pair<HistoryKind, const char*>, 19> Keys{{
    {HistoryKind::Cigarettes, "cigarettes"},
    {HistoryKind::Profit, "profit"},
    {HistoryKind::ToiletPaper, "toilet_paper"},
    {HistoryKind::Shave, "shave"},
    {HistoryKind::FreeCards, "free_cards"},
    {HistoryKind::PaidCards, "paid_cards"},
    {HistoryKind::MissionStep, "mission_step"},
    {HistoryKind::PresentsEaten, "presents_eaten"},
    {HistoryKind::StashFound, "stash_found"},
    {HistoryKind::BossStarted, "boss_started"},
    {HistoryKind::BossWon, "boss_won"},
    {HistoryKind::Hit, "hit"},
    {HistoryKind::WeaponUsed, "weapon_used"},
    {HistoryKind::BuffUsed, "buff_used"},
    {HistoryKind::KeyBought, "key_bought"},
    {HistoryKind::FriendRun, "friend_run"},
    {HistoryKind::DuelWon, "duel_won"},
    {HistoryKind::DuelLost, "duel_lost"},
    {HistoryKind::UrgentTask, "urgent_task"},
}};
} // namespace

// Searches the table from the front; a kind without a row gives an empty string, so a new kind
// needs its row in Keys.
QString historyKey(HistoryKind kind)
{
    for (const auto& [known, key] : Keys) {
        if (known == kind)
            return QString::fromLatin1(key);
    }
    return {};
}

// The inverse of historyKey over the same table, so the two cannot disagree. The comparison is
// exact, case included: "boss_won" is found, "Boss_Won" gives nullopt.
std::optional<HistoryKind> historyKindOfKey(QStringView key)
{
    for (const auto& [kind, known] : Keys) {
        if (key == QLatin1String(known))
            return kind;
    }
    return std::nullopt;
}

// HistoryReader::days asks this to decide whether a row also gets an entry by detail.
bool historyDetailCounts(HistoryKind kind)
{
    switch (kind) {
    case HistoryKind::MissionStep:
    case HistoryKind::StashFound:
    case HistoryKind::BossStarted:
    case HistoryKind::BossWon:
    case HistoryKind::Hit:
    case HistoryKind::WeaponUsed:
    case HistoryKind::BuffUsed:
    case HistoryKind::KeyBought:
    case HistoryKind::FriendRun:
    case HistoryKind::UrgentTask:
        return true;
    // A kind added to the enum lands here until it gets a case above: its figures are still
    // summed, but its details are not shown apart.
    default:
        return false;
    }
}

} // namespace vortak
