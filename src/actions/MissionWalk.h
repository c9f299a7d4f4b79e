// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
    MissionWalk(GameContext& context, MissionsDisplay& view, InfoLabels& labels, std::unique_ptr<Ticker> ticker = {});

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

    GameContext& m_context;
    MissionsDisplay& m_view;
    InfoLabels& m_labels;
    std::unique_ptr<Ticker> m_ticker;
    bool m_on = false;
};

} // namespace vortak
