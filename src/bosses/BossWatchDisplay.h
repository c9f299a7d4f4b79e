// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/BattleScreen.h"

#include <QString>

namespace vortak
{

/// The window side of the boss watch: the switch and the battle panel live with the window, so the
/// watch asks them at the moment it decides. The queue is not here: the watch reads the BossQueue
/// model itself, which the queue list only shows.
class BossWatchDisplay
{
public:
    virtual ~BossWatchDisplay() = default;

    virtual bool bossAttackOn() const = 0;
    /// The off transition of "Атаковать", with its log line.
    virtual void switchBossAttackOff() = 0;
    /// BossClear.
    virtual void clearBattle() = 0;
    /// bossBattle: applies the fields that view holds, in order.
    virtual void showBattle(const BattleScreen& view) = 0;
    virtual void setResultCaption(const QString& caption) = 0;
    /// Clicks the hit button chosen as automatic hit, if any.
    virtual void strikeAutomaticHit() = 0;
};

} // namespace vortak
