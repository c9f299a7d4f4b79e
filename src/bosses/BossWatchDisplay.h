// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/BattleScreen.h"

#include <QString>

namespace vortak
{

/// The window side of the boss watch: the switch, the queue and the battle panel live with the
/// window, so the watch asks them at the moment it decides.
class BossWatchDisplay
{
public:
    virtual ~BossWatchDisplay() = default;

    virtual bool bossAttackOn() const = 0;
    /// The off transition of "Атаковать", with its log line.
    virtual void switchBossAttackOff() = 0;
    virtual bool queueEmpty() const = 0;
    /// Removes the first queue line and returns it.
    virtual QString takeFirstQueueLine() = 0;
    /// BossClear.
    virtual void clearBattle() = 0;
    /// bossBattle: applies the fields that view holds, in order.
    virtual void showBattle(const BattleScreen& view) = 0;
    virtual void setResultCaption(const QString& caption) = 0;
    /// Clicks the hit button chosen as automatic hit, if any.
    virtual void strikeAutomaticHit() = 0;
};

} // namespace vortak
