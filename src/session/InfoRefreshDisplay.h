// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/BossInventory.h"
#include "session/PlayerInfo.h"

#include <QString>

namespace vortak
{

/// The window side of "Обновить информацию": the information panel with the window caption, the
/// boss inventory with the weapon and buff selectors, and the profit countdown live in widgets of
/// several groups; the refresh hands each its part and knows none of them.
class InfoRefreshDisplay
{
public:
    virtual ~InfoRefreshDisplay() = default;

    /// refresh: the window caption and the panel values that info holds (absent steps keep theirs).
    virtual void showPlayerInfo(const PlayerInfo& info) = 0;
    /// bossRefresh: the weapon and buff selectors, then every row reset and the reply's rows applied.
    virtual void showBossInventory(const BossInventory& inventory) = 0;
    virtual void showProfitCountdown(const QString& text) = 0;
};

/// The window's part of what the refresh brings: the information panel's values are the run's, the
/// caption and the boss inventory with the weapon and buff selectors are the window's.
class RefreshedWindow
{
public:
    virtual ~RefreshedWindow() = default;

    /// "Vortak - " and the player's name.
    virtual void showWindowCaption(const QString& caption) = 0;
    /// The weapon and buff selectors, then every inventory row reset and the reply's rows applied.
    virtual void showBossInventory(const BossInventory& inventory) = 0;
};

} // namespace vortak
