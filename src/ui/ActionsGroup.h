// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/AutoExecution.h"

#include <QGroupBox>
#include <array>

class QPushButton;

namespace vortak
{

class Game;
class RightClickButton;

/// "Действия": the routine actions, one button each, the urgent tasks and the auto-execution with
/// its marks (set with the right mouse button), as buttons of the run's feature objects.
class ActionsGroup final : public QGroupBox, private AutoExecutionDisplay
{
    Q_OBJECT

public:
    /// run must outlive the group.
    explicit ActionsGroup(Game& run, QWidget* parent = nullptr);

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

    // AutoExecutionDisplay
    void showMark(int position, bool marked) override;
    void showAutoExecution(bool on) override;

    Game& m_run;
    std::array<RightClickButton*, 6> m_markable{};
    QPushButton* m_paidCards = nullptr;
    QPushButton* m_allActions = nullptr;
    QPushButton* m_autoExecutionButton = nullptr;
    DisplayBinding<AutoExecutionDisplay> m_binding;
};

} // namespace vortak
