// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/DisplayBinding.h"
#include "session/InfoPanel.h"
#include "session/InfoRefreshDisplay.h"

#include <QObject>

class QPushButton;
class QWidget;

namespace vortak
{

class BossBattleGroup;
class BossInventoryGroup;
class Game;
class InfoGroup;

/// The groups of the main window that "Обновить информацию" fills, created at their places and
/// bound to the session (Game): the information panel, the boss inventory and "Бой с боссами". They show
/// what the refresh brings (the window caption, the inventory and the selectors) and never hold
/// each other. The main window and the tests of the groups build them the same way, here.
class MainWindowGroups final : public QObject, private RefreshedWindow
{
    Q_OBJECT

public:
    /// Creates the groups as children of window (whose caption refresh sets), bound to game; window
    /// owns them and this object. game must outlive the window.
    MainWindowGroups(Game& game, QWidget& window);

    InfoGroup& information() const { return *m_info; }
    /// "Обновить информацию", below the information group.
    QPushButton& refreshButton() const { return *m_refreshButton; }
    BossInventoryGroup& bossInventory() const { return *m_inventory; }
    BossBattleGroup& bossBattle() const { return *m_battle; }

private:
    // RefreshedWindow
    void showWindowCaption(const QString& caption) override;
    void showBossInventory(const BossInventory& inventory) override;

    QWidget& m_window;
    InfoGroup* m_info = nullptr;
    QPushButton* m_refreshButton = nullptr;
    BossBattleGroup* m_battle = nullptr;
    BossInventoryGroup* m_inventory = nullptr;
    DisplayBinding<InfoPanelDisplay> m_infoBinding;
    DisplayBinding<RefreshedWindow> m_refreshBinding;
};

} // namespace vortak
