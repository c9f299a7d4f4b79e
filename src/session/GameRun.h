// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/AutoExecution.h"
#include "actions/MissionWalk.h"
#include "actions/RoutineActions.h"
#include "actions/SingleActions.h"
#include "actions/UrgentTasks.h"
#include "friends/FriendAttack.h"
#include "friends/FriendRuns.h"
#include "session/InfoPanel.h"

#include <QObject>
#include <memory>

namespace vortak
{

class GameSession;

/// The game of one session without its windows: every feature object the player drives — the
/// routine actions, the urgent tasks, auto-execution, the mission walk, the friend runs and the
/// attack, the information panel's values — created here and joined here. A window binds its
/// widgets to these objects and shows them through their display interfaces; without windows they
/// run just the same.
class GameRun final : public QObject, private RoutineActions, private UrgentTaskActions
{
    Q_OBJECT

public:
    /// game must outlive the run. tickers null: the real timers of auto-execution and the walk.
    explicit GameRun(GameSession& game, std::unique_ptr<Ticker> autoExecutionTicker = {},
        std::unique_ptr<Ticker> walkTicker = {}, QObject* parent = nullptr);
    ~GameRun() override;

    GameSession& game() { return m_game; }
    InfoPanel& information() { return m_information; }
    SingleActions& actions() { return m_actions; }
    UrgentTasks& urgentTasks() { return m_urgentTasks; }
    AutoExecution& autoExecution() { return m_autoExecution; }
    MissionWalk& missionWalk() { return m_walk; }
    /// The mass actions on all friends; the urgent tasks start their runs through it too.
    FriendRuns& friendRuns() { return m_friendRuns; }
    FriendAttack& attack() { return m_attack; }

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

    GameSession& m_game;
    InfoPanel m_information;
    SingleActions m_actions;
    UrgentTasks m_urgentTasks;
    AutoExecution m_autoExecution;
    MissionWalk m_walk;
    FriendAttack m_attack;
    FriendRuns m_friendRuns; // last: runs still going are let go before the rest
};

} // namespace vortak
