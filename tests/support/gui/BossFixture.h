// SPDX-License-Identifier: GPL-3.0-or-later
// The information panel, the inventory and the boss battle group wired as the main window wires
// them, in a plain window, over the stand-in server.
#pragma once

#include "TestGameContext.h"
#include "bosses/BossBattle.h"
#include "session/Game.h"
#include "session/InfoRefresh.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossInventoryGroup.h"
#include "ui/BossQueuePanel.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/InfoGroup.h"
#include "ui/MainWindowGroups.h"
#include "ui/widgets/MessageBox.h"

#include <QWidget>

namespace vortak
{

struct BossFixture
{
    TestGameContext context;
    // The session's own, which outlives the groups that show it.
    BossBattle& bosses = context.game().bosses();
    QWidget window;
    MainWindowGroups* groups = nullptr;
    InfoGroup* info = nullptr;
    BossBattleGroup* battle = nullptr;
    BossInventoryGroup* inventory = nullptr;

    BossFixture()
    {
        MessageBox::setNonInteractive(true);
        MessageBox::clearShown();
        groups = new MainWindowGroups(context.game(), window);
        info = &groups->information();
        battle = &groups->bossBattle();
        inventory = &groups->bossInventory();
    }

    CurrentBattleGroup& panel() const { return battle->currentBattle(); }
    BossQueuePanel& queue() const { return battle->queuePanel(); }
    /// "Обновить информацию" and its parts.
    InfoRefresh& refresh() { return context.game().infoRefresh(); }
};

} // namespace vortak
