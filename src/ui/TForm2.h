// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/DisplayBinding.h"
#include "game/Session.h"
#include "ui/widgets/MessageBox.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QGroupBox;
class QLabel;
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
class Game;
class InfoRefresh;
class LogPanel;
class MainWindowGroups;
class MissionsGroup;
class TrayIcon;
class UptimeClock;

/// The main window: a fixed frame with the groups of every subsystem, the log, the clock's labels
/// and the tray icon, bound to the game session. Closing it ends the program at once.
class TForm2 final : public QWidget
{
    Q_OBJECT

public:
    /// game must outlive the window.
    explicit TForm2(Game& game, QWidget* parent = nullptr);
    ~TForm2() override;

    static constexpr int ClientWidth = 766;
    static constexpr int ClientHeight = 596;

    Game& game() { return m_game; }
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

    /// Shows the window after the login. After an automatic one, with a notification area, only the
    /// tray icon appears, with one balloon naming the account.
    void showAfterLogin(bool automatic = false);
    /// Before each show: on a screen too small for the window, its content scrolls inside a frame
    /// that fits.
    void setVisible(bool visible) override;
    /// The tray icon was clicked: hide a shown window, show and restore a hidden one. The windows
    /// of addCompanion() that were shown go to the tray with it and come back with it.
    void toggleFromTray();
    /// A window that belongs to this one: the attack window, the settings dialog, "Статистика".
    void addCompanion(QWidget& window);

    UptimeClock& uptimeClock();

    /// The settings dialog, over which the save's outcome shows.
    void setSettingsDialog(QWidget* dialog);
    /// saveConfig: the window settings and the program settings into config.ini, with the message.
    void saveConfig();
    /// loadConfig: the account's stored window settings applied (the session start runs it).
    void loadConfig();

    /// The boss battles that the boss groups show.
    BossBattle& bosses();

Q_SIGNALS:
    /// "Дополнительные функции" with its caption: the attack window shows or hides.
    void attackWindowRequested(const QString& caption);
    /// "Дополнительные настройки" with its caption: the settings dialog shows or hides.
    void settingsRequested(const QString& caption);
    /// "Статистика", from the tray icon's menu, the log's menu or its shortcut.
    void statisticsRequested();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createGroups();
    void createBottomLine();
    void showFriendCount();
    /// To the tray, with the companions on screen.
    void hideToTray();

    Game& m_game;
    QList<QPointer<QWidget>> m_companions;
    QList<QPointer<QWidget>> m_hiddenWithThis;
    TrayIcon* m_tray = nullptr;

    QPushButton* m_refreshButton = nullptr;
    ActionsGroup* m_actions = nullptr;
    MissionsGroup* m_missions = nullptr;
    BoxNotices m_notices{this};
    BoxNotices m_settingsNotices;
    DisplayBinding<Notices> m_noticesBinding;
    QGroupBox* m_logGroup = nullptr;
    LogPanel* m_logPanel = nullptr;
    MainWindowGroups* m_groups = nullptr;
    BossInventoryGroup* m_inventory = nullptr;
    BossBattleGroup* m_bossBattle = nullptr;
    FriendActionsGroup* m_friendActions = nullptr;
    CreditLabel* m_creditLabel = nullptr;
    QLabel* m_dayLabel = nullptr;
    QLabel* m_uptimeLabel = nullptr;
};

} // namespace vortak
