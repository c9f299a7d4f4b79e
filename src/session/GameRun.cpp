// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/GameRun.h"

#include "session/GameSession.h"

namespace vortak
{

GameRun::GameRun(
    GameSession& game, std::unique_ptr<Ticker> autoExecutionTicker, std::unique_ptr<Ticker> walkTicker, QObject* parent)
    : QObject(parent)
    , m_game(game)
    , m_actions(game, m_information)
    , m_urgentTasks(
          game, *this, [&game] { return game.friends().id(game.session().friendCount); }, game.configPath())
    , m_autoExecution(game, static_cast<RoutineActions&>(*this), std::move(autoExecutionTicker))
    , m_walk(game, m_information, std::move(walkTicker))
    , m_attack(game)
    , m_friendRuns(game)
{
    connect(&game.uptimeClock(), &UptimeClock::countdownsTick, this, [this] { m_information.countdownTick(); });
}

GameRun::~GameRun() = default;

} // namespace vortak
