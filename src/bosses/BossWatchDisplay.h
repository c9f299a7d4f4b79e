// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/BattleScreen.h"

#include <QString>

namespace vortak
{

/// What the boss watch shows: the battle panel and the result caption. The queue is not here: the
/// watch reads the BossQueue model itself, which the queue list only shows.
class BossWatchDisplay
{
public:
    virtual ~BossWatchDisplay() = default;

    /// BossClear.
    virtual void clearBattle() = 0;
    /// bossBattle: applies the fields that view holds, in order.
    virtual void showBattle(const BattleScreen& view) = 0;
    virtual void setResultCaption(const QString& caption) = 0;
};

} // namespace vortak
