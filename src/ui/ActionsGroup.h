// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/SingleActions.h"

#include <QGroupBox>
#include <array>

class QPushButton;

namespace vortak
{

class GameContext;
class InfoLabels;
class RightClickButton;

/// "Действия": the routine actions, one button each, and the places of the urgent tasks and the
/// auto-execution, which arrive later and stay disabled until then.
class ActionsGroup final : public QGroupBox
{
    Q_OBJECT

public:
    /// labels must outlive the group.
    ActionsGroup(GameContext& context, InfoLabels& labels, QWidget* parent = nullptr);

    SingleActions& actions() { return m_actions; }

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn8Click();

    /// The six buttons that can be marked for auto-execution, in the order of the stored marks:
    /// "Собрать сиги", "Собрать прибыль", "Украсть туалетку", "Побриться", "Карты бесплатно",
    /// "Выполнить срочняки".
    RightClickButton& markableButton(int index) const { return *m_markable.at(static_cast<size_t>(index)); }
    QPushButton& paidCardsButton() const { return *m_paidCards; }
    QPushButton& allActionsButton() const { return *m_allActions; }
    QPushButton& autoExecutionButton() const { return *m_autoExecution; }

private:
    RightClickButton* addMarkable(size_t index, const QString& name, const QString& caption, const QRect& place);

    SingleActions m_actions;
    std::array<RightClickButton*, 6> m_markable{};
    QPushButton* m_paidCards = nullptr;
    QPushButton* m_allActions = nullptr;
    QPushButton* m_autoExecution = nullptr;
};

} // namespace vortak
