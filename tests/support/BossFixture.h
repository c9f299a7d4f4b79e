// SPDX-License-Identifier: GPL-3.0-or-later
// The information panel, the inventory and the boss battle group wired as the main window wires
// them, in a plain window, over the stand-in server.
#pragma once

#include "TestGameContext.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossInventoryGroup.h"
#include "ui/BossQueuePanel.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/InfoGroup.h"
#include "ui/widgets/MessageBox.h"

#include <QWidget>

namespace vortak
{

struct BossFixture
{
    TestGameContext context;
    QWidget window;
    InfoGroup* info = nullptr;
    BossBattleGroup* battle = nullptr;
    BossInventoryGroup* inventory = nullptr;

    BossFixture()
    {
        MessageBox::setNonInteractive(true);
        MessageBox::clearShown();
        info = new InfoGroup(context, &window);
        battle = new BossBattleGroup(context, *info, &window);
        inventory = new BossInventoryGroup(context, *info, battle->currentBattle().weapons(), &window);
        info->setBossParts(inventory, battle);
    }

    CurrentBattleGroup& panel() const { return battle->currentBattle(); }
    BossQueuePanel& queue() const { return battle->queuePanel(); }
};

} // namespace vortak
