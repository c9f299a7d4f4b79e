// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/Session.h"

#include <QWidget>
#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vortak
{

class ActionsGroup;
class BossBattle;
class BossBattleGroup;
class BossInventoryGroup;
class CreditLabel;
class FriendActionsGroup;
class FriendList;
class GameSession;
class InfoGroup;
class InfoRefresh;
class LogPanel;
class MainWindowGroups;
class MissionsGroup;
class WindowSettingsBinding;
class TrayIcon;
class UptimeClock;

/// The main window: a fixed frame with the groups of every subsystem, the log, the clock's labels
/// and the tray icon, bound to the game session. Closing it ends the program at once.
class TForm2 final : public QWidget
{
    Q_OBJECT

public:
    /// game must outlive the window.
    explicit TForm2(GameSession& game, QWidget* parent = nullptr);
    ~TForm2() override;

    static constexpr int ClientWidth = 766;
    static constexpr int ClientHeight = 596;

    GameSession& game() { return m_game; }
    // The window's operations, as thin calls into the session.
    QString Func(const QStringList& X);
    void Log(const QString& Str);
    int getFriends();
    /// Fills "Основная информация" from a getInfo reply.
    void refresh(const QString& getInfo);
    /// Fills the boss inventory and the weapon and buff selectors from a getInfo reply.
    void bossRefresh(const QString& getInfo);
    /// One boss watch step.
    void getBoss();
    /// "Обновить информацию" and its parts, as the groups share them.
    InfoRefresh& infoRefresh();
    Session& session();
    const QString& configPath() const;
    const FriendList& friends() const;

    void setCredit(const QString& text, const QString& url);

    /// Runs the session start: friend list, the friend-count line, the tray hint and the friend
    /// bars' maximum, then sessionRefreshStep() and sessionSettingsStep().
    void startSession();

    /// Shows the window after the login; with automatic login and a tray it stays in the tray.
    void showAfterLogin();
    /// The tray icon was clicked: hide a shown window, show and restore a hidden one.
    void toggleFromTray();

    TrayIcon& trayIcon() { return *m_tray; }
    UptimeClock& uptimeClock();
    LogPanel& logPanel() { return *m_logPanel; }
    QLabel& uptimeLabel() { return *m_uptimeLabel; }
    QLabel& dayLabel() { return *m_dayLabel; }
    CreditLabel& creditLabel() { return *m_creditLabel; }
    QProgressBar& friendBar(int number);

    // The frames of the groups, for the groups that fill them.
    QGroupBox& infoGroup() { return *m_infoGroup; }
    QPushButton& refreshButton() { return *m_refreshButton; }
    QGroupBox& inventoryGroup() { return *m_inventoryGroup; }
    QGroupBox& actionsGroup() { return *m_actionsGroup; }
    QGroupBox& missionsGroup() { return *m_missionsGroup; }
    ActionsGroup& actions() { return *m_actions; }
    MissionsGroup& missions() { return *m_missions; }

    /// The window settings' load and save, once the settings dialog exists (AppStart binds it).
    void setWindowSettings(WindowSettingsBinding* settings) { m_windowSettings = settings; }
    /// saveConfig: the window settings and the program settings into config.ini, with the message.
    void saveConfig();
    /// loadConfig: the account's stored window settings applied (the session start runs it).
    void loadConfig();
    QGroupBox& logGroup() { return *m_logGroup; }
    QGroupBox& battleGroup() { return *m_battleGroup; }
    QGroupBox& currentBattleGroup() { return *m_currentBattleGroup; }
    QGroupBox& friendActionsGroup() { return *m_friendActionsGroup; }

    /// The boss battles that the boss groups show.
    BossBattle& bosses() { return *m_bosses; }
    // The groups that fill them.
    MainWindowGroups& groups() { return *m_groups; }
    InfoGroup& information() { return *m_info; }
    BossInventoryGroup& bossInventory() { return *m_inventory; }
    BossBattleGroup& bossBattle() { return *m_bossBattle; }
    FriendActionsGroup& friendActions() { return *m_friendActions; }

Q_SIGNALS:
    /// Each clock second, after the uptime and before the daily reset: the profit countdown
    /// (information group) connects first, the battle countdown (boss battles) second.
    void countdownsTick();
    /// The daily reset has set the six daily flags again (the boss-list reload connects here).
    void dailyReset();
    /// Session start step 5: press "Обновить информацию".
    void sessionRefreshStep();
    /// Session start step 6: apply the account's stored window settings when it asks for it.
    void sessionSettingsStep();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createGroups();
    void createBottomLine();
    void showFriendCount();

    GameSession& m_game;
    std::unique_ptr<BossBattle> m_bosses;
    TrayIcon* m_tray = nullptr;

    QGroupBox* m_infoGroup = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QGroupBox* m_inventoryGroup = nullptr;
    QGroupBox* m_actionsGroup = nullptr;
    ActionsGroup* m_actions = nullptr;
    MissionsGroup* m_missions = nullptr;
    WindowSettingsBinding* m_windowSettings = nullptr;
    QGroupBox* m_missionsGroup = nullptr;
    QGroupBox* m_logGroup = nullptr;
    LogPanel* m_logPanel = nullptr;
    QGroupBox* m_battleGroup = nullptr;
    QGroupBox* m_currentBattleGroup = nullptr;
    QGroupBox* m_friendActionsGroup = nullptr;
    MainWindowGroups* m_groups = nullptr;
    InfoGroup* m_info = nullptr;
    BossInventoryGroup* m_inventory = nullptr;
    BossBattleGroup* m_bossBattle = nullptr;
    FriendActionsGroup* m_friendActions = nullptr;
    CreditLabel* m_creditLabel = nullptr;
    QLabel* m_dayLabel = nullptr;
    QLabel* m_uptimeLabel = nullptr;
};

} // namespace vortak
