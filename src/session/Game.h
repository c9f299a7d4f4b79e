// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/AutoExecution.h"
#include "actions/MissionWalk.h"
#include "actions/RoutineActions.h"
#include "actions/SingleActions.h"
#include "actions/UrgentTasks.h"
#include "bosses/BossBattle.h"
#include "friends/FriendAttack.h"
#include "friends/FriendRuns.h"
#include "game/DisplayBinding.h"
#include "game/Notices.h"
#include "session/AutostartEntry.h"
#include "session/GameSession.h"
#include "session/HistoryRecorder.h"
#include "session/InfoPanel.h"
#include "session/InfoRefresh.h"
#include "session/InfoRefreshDisplay.h"
#include "settings/SettingsChoices.h"
#include "settings/WindowSettings.h"

#include <QObject>
#include <memory>

namespace vortak
{

/// One game session, the object a start holds: the connection and the log (GameSession, which the
/// features see as their SessionContext) and, over it, every feature object the player drives — the
/// routine actions, the urgent tasks, auto-execution, the mission walk, the boss battles, the friend
/// runs and the attack, the information panel and its refresh, the window settings' load and save —
/// and the recorder of the history, created here and joined here. A window binds its widgets to
/// these objects and shows them through their display interfaces; without windows they run just the
/// same.
class Game final : public GameSession,
                   private RoutineActions,
                   private UrgentTaskActions,
                   private InfoRefreshDisplay,
                   private WindowFeatures
{
    Q_OBJECT

public:
    /// configPath: the config.ini in use (see GameSession). tickers null: the real timers of
    /// auto-execution and the walk.
    explicit Game(QString configPath, std::unique_ptr<Ticker> autoExecutionTicker = {},
        std::unique_ptr<Ticker> walkTicker = {}, QObject* parent = nullptr);
    /// logPath: the session's log file instead of vortak.log (one account of a service's several);
    /// empty: vortak.log.
    Game(QString configPath, const QString& logPath, std::unique_ptr<Ticker> autoExecutionTicker = {},
        std::unique_ptr<Ticker> walkTicker = {}, QObject* parent = nullptr);
    ~Game() override;

    // SessionContext: the outcomes and moments the features note go to the history; the moments
    // then to eventNoted.
    void noteOutcome(HistoryKind kind, const QString& detail = {}, qint64 amount = 1, qint64 total = 0) override;
    void noteEvent(SessionEvent event) override;
    /// Where the local history of this session goes; nullptr (the start) keeps none. The sink
    /// must outlive the session or be replaced first.
    void setHistory(HistorySink* history) { m_history.setHistory(history); }

    /// Runs after a successful login: the friend list and its count line (GameSession), then the
    /// information refresh, then the account's stored window settings when it asks for them.
    void startSession();

    InfoPanel& information() { return m_information; }
    SingleActions& actions() { return m_actions; }
    UrgentTasks& urgentTasks() { return m_urgentTasks; }
    AutoExecution& autoExecution() { return m_autoExecution; }
    MissionWalk& missionWalk() { return m_walk; }
    /// The mass actions on all friends; the urgent tasks start their runs through it too.
    FriendRuns& friendRuns() { return m_friendRuns; }
    FriendAttack& attack() { return m_attack; }
    BossBattle& bosses() { return m_bosses; }
    // What a look at the session reads (session/AccountStatus).
    const InfoPanel& information() const { return m_information; }
    const AutoExecution& autoExecution() const { return m_autoExecution; }
    const MissionWalk& missionWalk() const { return m_walk; }
    const FriendRuns& friendRuns() const { return m_friendRuns; }
    const FriendAttack& attack() const { return m_attack; }
    const BossBattle& bosses() const { return m_bosses; }

    /// "Обновить информацию" and its parts (refresh, bossRefresh, getBoss).
    InfoRefresh& infoRefresh() { return m_refresh; }
    /// "Обновить информацию".
    void refreshInformation() { m_refresh.refreshInformation(); }
    /// The window's part of the refresh, while the binding lives.
    [[nodiscard]] DisplayBinding<RefreshedWindow> bindRefreshDisplay(RefreshedWindow& window)
    {
        return {m_window, window};
    }

    /// Where the boxes of the run show (the settings load's failure) while the binding lives; log
    /// lines without one.
    [[nodiscard]] DisplayBinding<Notices> bindNotices(Notices& notices) { return {m_notices, notices}; }
    /// The boxes bound last, or the log's while none is: where a question of the session goes.
    Notices& notices() { return m_notices ? *m_notices : m_loggedNotices; }
    /// The settings dialog whose choices the load and save read and set while the binding lives;
    /// without one, the run's own (no dialog).
    [[nodiscard]] DisplayBinding<SettingsDialogDisplay> bindSettingsDialog(SettingsDialogDisplay& dialog)
    {
        return {m_dialog, dialog};
    }
    /// What follows the executable in the autostart entry that the save writes.
    void setAutostartArguments(QStringList arguments) { m_autostart.setArguments(std::move(arguments)); }

    /// saveConfig, then "Настройки сохранены" or "Ошибка сохранения настроек" with what failed and
    /// why in notices, which the log keeps too.
    void saveConfig(Notices& notices);
    /// loadConfig; a step that cannot be applied ends it with a box that says what failed.
    void loadConfig();
    /// The session start's settings step: loadConfig when the account's saveLoadSettings is "1".
    void sessionSettingsStep();
    /// The clock's daily reset: the boss list reload.
    void dailyReset();

Q_SIGNALS:
    /// A moment of the session (the tray tells the player of some).
    void eventNoted(vortak::SessionEvent event);

private:
    // RoutineActions
    void collectCigarettes() override { m_actions.collectCigarettes(); }
    void collectProfit() override { m_actions.collectProfit(); }
    void stealToiletPaper() override { m_actions.stealToiletPaper(); }
    void shave() override { m_actions.shave(); }
    void playCardsFree() override { m_actions.playCardsFree(); }
    void doUserTasks(bool LogOn) override { m_urgentTasks.doUserTasks(LogOn); }
    // UrgentTaskActions: the two buttons' own actions, and the friend runs.
    void taskPresents(int count) override { m_friendRuns.taskPresents(count); }
    void taskStrength(int count) override { m_friendRuns.taskStrength(count); }
    void taskUp() override { m_actions.collectCigarettes(); }
    void taskProfit() override { m_actions.collectProfit(); }
    // InfoRefreshDisplay: the panel's values here, the caption and the inventory in the window.
    void showPlayerInfo(const PlayerInfo& info) override;
    void showBossInventory(const BossInventory& inventory) override;
    void showProfitCountdown(const QString& text) override;
    // WindowFeatures
    bool actionMarked(int position) const override { return m_autoExecution.isMarked(position); }
    void setActionMarked(int position, bool marked) override { m_autoExecution.setMarked(position, marked); }
    bool autoExecutionOn() const override { return m_autoExecution.isOn(); }
    void toggleAutoExecution() override { m_autoExecution.BitBtn7Click(); }
    int prisonIndex() const override { return m_walk.prison(); }
    void setPrisonIndex(int index) override { m_walk.setPrison(index); }
    bool nightMissions() const override { return m_walk.nightMissions(); }
    void setNightMissions(bool checked) override { m_walk.setNightMissions(checked); }
    bool eatPresents() const override { return m_walk.eatPresents(); }
    void setEatPresents(bool checked) override { m_walk.setEatPresents(checked); }
    bool missionWalkOn() const override { return m_walk.walkOn(); }
    void toggleMissionWalk() override { m_walk.switchWalk(); }
    int automaticHit() const override { return m_bosses.automaticHit(); }
    void setAutomaticHit(int number) override { m_bosses.setAutomaticHit(number); }
    bool bossAttackOn() const override { return m_bosses.bossAttackOn(); }
    void toggleBossAttack() override { m_bosses.BitBtn14Click(); }
    bool replaceBossQueue(const QString& path, QString* errorText) override;

    WindowSettings settings();

    HistoryRecorder m_history; // first: it records until every feature is gone
    InfoPanel m_information;
    SingleActions m_actions;
    UrgentTasks m_urgentTasks;
    AutoExecution m_autoExecution;
    MissionWalk m_walk;
    BossBattle m_bosses;
    InfoRefresh m_refresh;
    RefreshedWindow* m_window = nullptr;
    LoggedNotices m_loggedNotices;
    Notices* m_notices = nullptr;
    SettingsChoices m_choices;
    SettingsDialogDisplay* m_dialog = nullptr;
    AutostartEntry m_autostart;
    FriendAttack m_attack;
    FriendRuns m_friendRuns; // last: runs still going are let go before the rest
};

} // namespace vortak
