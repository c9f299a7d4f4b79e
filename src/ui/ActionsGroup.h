// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/AutoExecution.h"
#include "actions/RoutineActions.h"
#include "actions/SingleActions.h"
#include "actions/UrgentTasks.h"

#include <QGroupBox>
#include <array>
#include <memory>

class QPushButton;

namespace vortak
{

class GameSession;
class InfoLabels;
class RightClickButton;

/// "Действия": the routine actions, one button each, the urgent tasks and the auto-execution with
/// its marks (set with the right mouse button).
class ActionsGroup final : public QGroupBox,
                           private RoutineActions,
                           private UrgentTaskActions,
                           private AutoExecutionDisplay
{
    Q_OBJECT

public:
    /// labels must outlive the group; ticker null: a real 12-minute timer.
    ActionsGroup(GameSession& game, InfoLabels& labels, QWidget* parent = nullptr, std::unique_ptr<Ticker> ticker = {});
    ~ActionsGroup() override;

    SingleActions& actions() { return m_actions; }
    UrgentTasks& urgentTasks() { return m_urgentTasks; }
    AutoExecution& autoExecution() { return *m_autoExecution; }

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn8Click();
    /// "Выполнить срочняки".
    void BitBtn6Click();
    /// "Автовыполнение".
    void BitBtn7Click();
    /// "Выполнить все действия".
    void Button33Click();

    /// The six buttons that can be marked for auto-execution, in the order of the stored marks:
    /// "Собрать сиги", "Собрать прибыль", "Украсть туалетку", "Побриться", "Карты бесплатно",
    /// "Выполнить срочняки".
    RightClickButton& markableButton(int index) const { return *m_markable.at(static_cast<size_t>(index)); }
    QPushButton& paidCardsButton() const { return *m_paidCards; }
    QPushButton& allActionsButton() const { return *m_allActions; }
    QPushButton& autoExecutionButton() const { return *m_autoExecutionButton; }

private:
    RightClickButton* addMarkable(size_t index, const QString& name, const QString& caption, const QRect& place);

    // RoutineActions
    void collectCigarettes() override { m_actions.collectCigarettes(); }
    void collectProfit() override { m_actions.collectProfit(); }
    void stealToiletPaper() override { m_actions.stealToiletPaper(); }
    void shave() override { m_actions.shave(); }
    void playCardsFree() override { m_actions.playCardsFree(); }
    void doUserTasks(bool LogOn) override { m_urgentTasks.doUserTasks(LogOn); }
    // UrgentTaskActions
    void taskPresents(int count) override;
    void taskStrength(int count) override;
    void taskUp() override;
    void taskProfit() override;
    // AutoExecutionDisplay
    void showMark(int position, bool marked) override;
    void showAutoExecution(bool on) override;

    GameSession& m_game;
    SingleActions m_actions;
    UrgentTasks m_urgentTasks;
    std::unique_ptr<AutoExecution> m_autoExecution;
    std::array<RightClickButton*, 6> m_markable{};
    QPushButton* m_paidCards = nullptr;
    QPushButton* m_allActions = nullptr;
    QPushButton* m_autoExecutionButton = nullptr;
};

} // namespace vortak
