// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindowGroups.h"

#include "bosses/BossBattle.h"
#include "session/InfoRefresh.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossInventoryGroup.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/InfoGroup.h"
#include "ui/WeaponsGroup.h"

#include <QLabel>
#include <QPushButton>

namespace vortak
{

MainWindowGroups::MainWindowGroups(GameContext& context, BossBattle& bosses, QWidget& window)
    : QObject(&window)
    , m_window(window)
{
    m_info = new InfoGroup(&window);
    m_info->setGeometry(4, 0, 170, 230);
    m_refreshButton = new QPushButton(QStringLiteral("Обновить информацию"), &window);
    m_refreshButton->setGeometry(4, 232, 170, 24);
    // "Бой с боссами" fills the lower part: the boss queue on its left third, the battle panel
    // "Текущий бой с боссом" on the rest.
    m_battle = new BossBattleGroup(bosses, &window);
    m_battle->setGeometry(4, 258, 758, 318);
    m_inventory = new BossInventoryGroup(bosses, &window);
    m_inventory->setGeometry(178, 0, 178, 256);

    InfoRefreshDisplay& display = *this;
    m_refresh = std::make_unique<InfoRefresh>(context, display, bosses.watch());
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { m_refresh->refreshInformation(); });
    connect(&bosses, &BossBattle::refreshRequested, this, [this] { m_refresh->refreshInformation(); });
    connect(&bosses, &BossBattle::keyBought, this, [this] { m_refresh->refreshAfterKeyBought(); });
}

MainWindowGroups::~MainWindowGroups() = default;

void MainWindowGroups::showPlayerInfo(const PlayerInfo& info)
{
    if (info.windowCaption)
        m_window.setWindowTitle(*info.windowCaption);
    if (info.values)
        m_info->showValues(*info.values);
}

void MainWindowGroups::showBossInventory(const BossInventory& inventory)
{
    m_battle->currentBattle().weapons().setSelectorEntries(inventory.weapons, inventory.buffs);
    m_inventory->showRows(inventory);
}

void MainWindowGroups::showProfitCountdown(const QString& text)
{
    m_info->profitCountdown().setText(text);
}

} // namespace vortak
