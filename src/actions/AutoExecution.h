// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/DisplayBinding.h"
#include "shell/time/Ticker.h"

#include <array>
#include <memory>

namespace vortak
{

class GameContext;
class RoutineActions;

/// How the marks and the switch "Автовыполнение" are shown.
class AutoExecutionDisplay
{
public:
    virtual ~AutoExecutionDisplay() = default;
    /// Position 1..6 of the markable buttons, in their stored order.
    virtual void showMark(int position, bool marked) = 0;
    virtual void showAutoExecution(bool on) = 0;
};

/// The marked routine actions repeated every 12 minutes while "Автовыполнение" is on, and
/// "Выполнить все действия". The marks and the switch are kept here; the buttons show them.
class AutoExecution final
{
public:
    /// The markable buttons in their stored order.
    enum Position { Cigarettes = 1, Profit, ToiletPaper, Shave, FreeCards, UrgentTasks };
    static constexpr int MarkCount = 6;
    static constexpr int IntervalMs = 720000;

    /// ticker null: a QTimer named "Timer2".
    AutoExecution(GameContext& context, RoutineActions& actions, std::unique_ptr<Ticker> ticker = {});

    /// Shows the marks and the switch at once, then each change, while the binding lives.
    [[nodiscard]] DisplayBinding<AutoExecutionDisplay> bindDisplay(AutoExecutionDisplay& display);

    bool isMarked(int position) const;
    void setMarked(int position, bool marked);
    /// BitBtn1MouseDown … BitBtn6MouseDown with the right button: toggles the mark of position.
    void toggleMark(int position);
    bool isOn() const { return m_on; }

    /// BitBtn7Click "Автовыполнение": switches on (with one tick at once) when something is marked,
    /// off when on.
    void BitBtn7Click();
    /// Timer2Timer: the marked actions whose daily flags allow them, profit first.
    void Timer2Timer();
    /// Button33Click "Выполнить все действия": everything once, marks and flags aside.
    void Button33Click();

    const Ticker& ticker() const { return *m_ticker; }

private:
    bool anyMarked() const;

    GameContext& m_context;
    RoutineActions& m_actions;
    AutoExecutionDisplay* m_display = nullptr;
    std::unique_ptr<Ticker> m_ticker;
    std::array<bool, MarkCount> m_marks{};
    bool m_on = false;
};

} // namespace vortak
