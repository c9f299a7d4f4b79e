// SPDX-License-Identifier: GPL-3.0-or-later
// The demo game's bosses: battles that friends and the player wear down, keys, weapons and buffs.
#pragma once

#include "DemoPlayer.h"

#include <QStringList>
#include <array>
#include <optional>

namespace vortak::sim
{

/// Not thread-safe on its own: DemoGame serialises every call.
class DemoBossArena final
{
public:
    static constexpr int kBossCount = 16;
    static constexpr qint64 kFriendTickMs = 5000;

    DemoBossArena(DemoPlayer& player, QStringList battleFriends);

    /// Ends battles whose health or time ran out by nowMs; every other call does this first.
    void advance(qint64 nowMs);
    void newDay();

    QString getBoss(qint64 nowMs);
    QString startBattle(const FormFields& fields, qint64 nowMs);
    QString hitBoss(const FormFields& fields, const QString& userId, qint64 nowMs);
    QString buySpell(const FormFields& fields);
    QString useBuff(const FormFields& fields, qint64 nowMs);
    QString buyFlask(const FormFields& fields);
    QString buyKey(const FormFields& fields);
    /// The boss tags of getInfo: collected_spells, playerFlasks, playerWins.
    QString inventoryTags() const;

    static qint64 fullHealth(int bossId, int mode);
    static qint64 battleSeconds(int mode);

private:
    struct Battle
    {
        int bossId = 0;
        int mode = 1; // 1 simple, 2 cool, 3 epic
        qint64 fullHealth = 0;
        qint64 health = 0;
        qint64 startMs = 0;
        qint64 endMs = 0;
        qint64 ticksApplied = 0;
        QList<QPair<QString, qint64>> damage; // friends (and the player, once they hit), in joining order
    };
    struct Result
    {
        int bossId = 0;
        int mode = 1;
        bool won = false;
    };
    struct BossRecord
    {
        qint64 wins[3] = {0, 0, 0}; // by mode
        qint64 keys = 0;
        qint64 battlesToday = 0;
    };

    void finish(bool won);
    qint64 damageMultiplier(qint64 nowMs) const;
    void addDamage(const QString& who, qint64 amount);

    DemoPlayer& m_player;
    QStringList m_battleFriends;
    std::array<BossRecord, kBossCount + 1> m_bosses{}; // index 0 unused
    std::array<qint64, 3> m_spells{};                  // spell ids 4, 5, 6
    std::array<qint64, 6> m_flasks{};                  // flask ids 3..8
    std::array<qint64, 6> m_flaskActiveUntil{};
    qint64 m_stashActiveUntil = 0;
    bool m_stashUsedToday = false;
    qint64 m_freeHitReadyAt = 0;
    qint64 m_battlesStarted = 0;
    std::optional<Battle> m_battle;
    std::optional<Result> m_result;
};

} // namespace vortak::sim
