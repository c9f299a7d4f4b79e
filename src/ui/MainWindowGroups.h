// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/InfoRefreshDisplay.h"

#include <QObject>
#include <memory>

class QPushButton;
class QWidget;

namespace vortak
{

class BossBattle;
class BossBattleGroup;
class BossInventoryGroup;
class GameContext;
class InfoGroup;
class InfoRefresh;

/// The groups of the main window that "Обновить информацию" fills, created at their places and
/// wired to the one refresh that runs it: the groups never hold each other, they ask for a refresh
/// with a signal. The main window and the tests of the groups build them the same way, here.
class MainWindowGroups final : public QObject, private InfoRefreshDisplay
{
    Q_OBJECT

public:
    /// Creates the groups as children of window (whose caption refresh sets); window owns them and
    /// this object. context and bosses (which the boss groups show) must outlive the window.
    MainWindowGroups(GameContext& context, BossBattle& bosses, QWidget& window);
    ~MainWindowGroups() override;

    InfoGroup& information() const { return *m_info; }
    /// "Обновить информацию", below the information group.
    QPushButton& refreshButton() const { return *m_refreshButton; }
    BossInventoryGroup& bossInventory() const { return *m_inventory; }
    BossBattleGroup& bossBattle() const { return *m_battle; }
    InfoRefresh& infoRefresh() const { return *m_refresh; }

private:
    // InfoRefreshDisplay
    void showPlayerInfo(const PlayerInfo& info) override;
    void showBossInventory(const BossInventory& inventory) override;
    void showProfitCountdown(const QString& text) override;

    QWidget& m_window;
    InfoGroup* m_info = nullptr;
    QPushButton* m_refreshButton = nullptr;
    BossBattleGroup* m_battle = nullptr;
    BossInventoryGroup* m_inventory = nullptr;
    std::unique_ptr<InfoRefresh> m_refresh;
};

} // namespace vortak
