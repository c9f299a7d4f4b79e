// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/AutoExecution.h"

#include "actions/RoutineActions.h"
#include "game/GameContext.h"

#include <algorithm>

namespace vortak
{

// Runs the marked routine actions at once when switched on and again at each tick, all through
// RoutineActions. Marks and switch live here, and a bound display is told of each change. The
// display is optional, so the logic works the same without one.
AutoExecution::AutoExecution(GameContext& context, RoutineActions& actions, std::unique_ptr<Ticker> ticker)
    : m_context(context)
    , m_actions(actions)
    , m_ticker(ticker ? std::move(ticker) : Ticker::create("Timer2"))
{
    m_ticker->onTick([this] { Timer2Timer(); });
}

DisplayBinding<AutoExecutionDisplay> AutoExecution::bindDisplay(AutoExecutionDisplay& display)
{
    // Binding comes first, then the current state is pushed, so the display does not wait for the
    // next change.
    DisplayBinding binding(m_display, display);
    for (int position = 1; position <= MarkCount; ++position)
        display.showMark(position, isMarked(position));
    display.showAutoExecution(m_on);
    return binding;
}

bool AutoExecution::isMarked(int position) const
{
    // Positions count from 1 while the array counts from 0; the range check must come before the
    // index. A position outside 1 to 6 reads as unmarked.
    return position >= 1 && position <= MarkCount && m_marks[static_cast<size_t>(position - 1)];
}

void AutoExecution::setMarked(int position, bool marked)
{
    if (position < 1 || position > MarkCount)
        return;
    m_marks[static_cast<size_t>(position - 1)] = marked;
    if (m_display)
        m_display->showMark(position, marked);
}

void AutoExecution::toggleMark(int position)
{
    setMarked(position, !isMarked(position));
}

bool AutoExecution::anyMarked() const
{
    return std::find(m_marks.begin(), m_marks.end(), true) != m_marks.end();
}

void AutoExecution::BitBtn7Click()
{
    if (m_on) {
        m_on = false;
        if (m_display)
            m_display->showAutoExecution(false);
        m_ticker->stop();
        m_context.Log(QStringLiteral("Автовыполнение выключено"));
        return;
    }
    // Checked only when switching on: removing the last mark later leaves the switch on, with
    // ticks that do nothing.
    if (!anyMarked()) {
        m_context.Log(QStringLiteral(
            "Для начала выберите те функции, которые вы хотите выполнять автоматически (правой кнопкой мыши)"));
        return;
    }
    m_on = true;
    m_context.Log(QStringLiteral("Автовыполнение включено"));
    if (m_display)
        m_display->showAutoExecution(true);
    // The ticker first fires after a full interval, 720000 ms or 12 minutes, so the first pass is
    // called by hand below.
    m_ticker->start(IntervalMs);
    Timer2Timer();
}

void AutoExecution::Timer2Timer()
{
    // Each step reads its mark and flag anew: the user may change them while an action waits.
    const DailyFlags& flags = m_context.session().flags;
    // Profit has no daily flag to consult, so its mark alone decides.
    if (isMarked(Profit))
        m_actions.collectProfit();
    if (isMarked(Cigarettes) && flags.cigarettes)
        m_actions.collectCigarettes();
    if (isMarked(ToiletPaper) && flags.toiletPaper)
        m_actions.stealToiletPaper();
    if (isMarked(Shave) && flags.shave)
        m_actions.shave();
    if (isMarked(FreeCards) && flags.freeCards)
        m_actions.playCardsFree();
    // Passes false where Button33Click passes true.
    if (isMarked(UrgentTasks) && flags.urgentTasks)
        m_actions.doUserTasks(false);
}

void AutoExecution::Button33Click()
{
    // Collects cigarettes before profit, the reverse of the timed pass, and leaves marks, switch
    // and ticker as they are.
    m_actions.collectCigarettes();
    m_actions.collectProfit();
    m_actions.stealToiletPaper();
    m_actions.shave();
    m_actions.playCardsFree();
    m_actions.doUserTasks(true);
}

} // namespace vortak
