// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindowGroups.h"

#include "session/Game.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossInventoryGroup.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/InfoGroup.h"
#include "ui/WeaponsGroup.h"

#include <QPushButton>

namespace vortak
{

MainWindowGroups::MainWindowGroups(Game& game, QWidget& window)
    : QObject(&window)
    , m_window(window)
{
    Game& run = game;
    m_info = new InfoGroup(&window);
    m_info->setGeometry(4, 0, 170, 230);
    m_infoBinding = run.information().bindDisplay(*m_info);
    m_refreshButton = new QPushButton(QStringLiteral("Обновить информацию"), &window);
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    m_refreshButton->setGeometry(4, 232, 170, 24);
    // "Бой с боссами" fills the lower part: the boss queue on its left third, the battle panel
    // "Текущий бой с боссом" on the rest.
    m_battle = new BossBattleGroup(run.bosses(), &window);
    m_battle->setGeometry(4, 258, 758, 318);
    m_inventory = new BossInventoryGroup(run.bosses(), &window);
    m_inventory->setGeometry(178, 0, 178, 256);

    m_refreshBinding = run.bindRefreshDisplay(*this);
    connect(m_refreshButton, &QPushButton::clicked, this, [&run] { run.refreshInformation(); });
}

void MainWindowGroups::showWindowCaption(const QString& caption)
{
    m_window.setWindowTitle(caption);
}

void MainWindowGroups::showBossInventory(const BossInventory& inventory)
{
    // Selectors and rows are filled from the same inventory, so they show the same state.
    m_battle->currentBattle().weapons().setSelectorEntries(inventory.weapons, inventory.buffs);
    m_inventory->showRows(inventory);
}

} // namespace vortak
