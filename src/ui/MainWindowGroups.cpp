// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindowGroups.h"

#include "session/GameRun.h"
#include "session/GameSession.h"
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

MainWindowGroups::MainWindowGroups(GameSession& game, QWidget& window)
    : QObject(&window)
    , m_game(game)
    , m_window(window)
{
    GameContext& context = game;
    m_info = new InfoGroup(&window);
    m_info->setGeometry(4, 0, 170, 230);
    m_game.run().information().setDisplay(m_info);
    m_refreshButton = new QPushButton(QStringLiteral("Обновить информацию"), &window);
    m_refreshButton->setGeometry(4, 232, 170, 24);
    // "Бой с боссами" fills the lower part: the boss queue on its left third, the battle panel
    // "Текущий бой с боссом" on the rest.
    m_battle = new BossBattleGroup(context, &window);
    m_battle->setGeometry(4, 258, 758, 318);
    m_inventory = new BossInventoryGroup(context, &window);
    m_inventory->setGeometry(178, 0, 178, 256);

    InfoRefreshDisplay& display = *this;
    m_refresh = std::make_unique<InfoRefresh>(context, display, m_battle->watch());
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { m_refresh->refreshInformation(); });
    connect(&m_battle->currentBattle().weapons(), &WeaponsGroup::refreshRequested, this,
        [this] { m_refresh->refreshInformation(); });
    connect(m_inventory, &BossInventoryGroup::keyBought, this, [this] { m_refresh->refreshAfterKeyBought(); });
}

MainWindowGroups::~MainWindowGroups()
{
    m_game.run().information().setDisplay(nullptr);
}

void MainWindowGroups::showPlayerInfo(const PlayerInfo& info)
{
    if (info.windowCaption)
        m_window.setWindowTitle(*info.windowCaption);
    if (info.values)
        m_game.run().information().showValues(*info.values);
}

void MainWindowGroups::showBossInventory(const BossInventory& inventory)
{
    m_battle->currentBattle().weapons().setSelectorEntries(inventory.weapons, inventory.buffs);
    m_inventory->showRows(inventory);
}

void MainWindowGroups::showProfitCountdown(const QString& text)
{
    m_game.run().information().setValue(InfoCaption::ProfitCountdown, text);
}

} // namespace vortak
