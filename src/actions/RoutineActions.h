// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vortak
{

/// The routine actions as auto-execution runs them: each reports its own failures in the log.
class RoutineActions
{
public:
    virtual ~RoutineActions() = default;

    virtual void collectCigarettes() = 0; ///< "Собрать сиги"
    virtual void collectProfit() = 0;     ///< "Собрать прибыль"
    virtual void stealToiletPaper() = 0;  ///< "Украсть туалетку"
    virtual void shave() = 0;             ///< "Побриться"
    virtual void playCardsFree() = 0;     ///< "Карты бесплатно"
    /// The urgent tasks: detailed (the button's run) or automatic (the timer's run).
    virtual void doUserTasks(bool LogOn) = 0;
};

/// What the urgent tasks start or run for a job that is not done yet.
class UrgentTaskActions
{
public:
    virtual ~UrgentTaskActions() = default;

    /// Sets the presents target and starts a presents run; returns at once.
    virtual void taskPresents(int count) = 0;
    /// Sets the strength target and starts a strength run; returns at once.
    virtual void taskStrength(int count) = 0;
    /// "Собрать сиги" as a click of its button, to its end.
    virtual void taskUp() = 0;
    /// "Собрать прибыль" as a click of its button, to its end.
    virtual void taskProfit() = 0;
};

} // namespace vortak
