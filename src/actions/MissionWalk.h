// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/DisplayBinding.h"
#include "shell/time/Ticker.h"

#include <QString>
#include <memory>

namespace vortak
{

class GameContext;
class InfoLabels;
class MissionsDisplay;
struct Prison;

/// The walk through the missions of one prison ("Движухи"): while it is on, every minute one step
/// of each unfinished mission of the chosen half, eating presents when the energy runs out.
class MissionWalk final
{
public:
    static constexpr int TickIntervalMs = 60000;

    /// ticker null: a QTimer named "Timer1".
    MissionWalk(GameContext& context, InfoLabels& labels, std::unique_ptr<Ticker> ticker = {});

    /// Shows the choices and the switch at once, then each change, while the binding lives.
    [[nodiscard]] DisplayBinding<MissionsDisplay> bindDisplay(MissionsDisplay& view);

    /// The position of the chosen prison of prisons(); -1, or a position outside the list, chooses
    /// none (a tick then fails with its log line).
    int prison() const { return m_prison; }
    void setPrison(int index);
    /// "Ночные движухи": the night half of the missions instead of the day half.
    bool nightMissions() const { return m_night; }
    void setNightMissions(bool night);
    /// "Кушать подогревы": presents eaten when the energy runs out.
    bool eatPresents() const { return m_presents; }
    void setEatPresents(bool eat);

    /// "Автопрохождение": switches the walk on (with one tick at once) or off.
    void switchWalk();
    /// One tick; reports its failure as one log line and never throws. A tick that is running
    /// when the walk is switched off finishes its missions.
    void Timer1Timer();

    bool walkOn() const { return m_on; }
    /// Timer1, 60000 ms, running exactly while the walk is on.
    const Ticker& ticker() const { return *m_ticker; }

private:
    void switchOn();
    void switchOff();
    /// After a step refused for lack of energy: presents, then the stash and the energy of the
    /// latest reply.
    void eatPresents(const Prison& prison, const QString& actionReply);

    void showChoices();

    GameContext& m_context;
    MissionsDisplay* m_view = nullptr;
    InfoLabels& m_labels;
    std::unique_ptr<Ticker> m_ticker;
    int m_prison = 0;
    bool m_night = false;
    bool m_presents = false;
    bool m_on = false;
};

} // namespace vortak
