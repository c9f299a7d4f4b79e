// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/MissionWalk.h"
#include "actions/MissionsDisplay.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace vortak
{

/// "Движухи": the prison, the two options and the switch "Автопрохождение" of the mission walk.
class MissionsGroup final : public QGroupBox, private MissionsDisplay
{
    Q_OBJECT

public:
    /// walk must outlive the group.
    explicit MissionsGroup(MissionWalk& walk, QWidget* parent = nullptr);

    QComboBox& prisonBox() const { return *m_prisons; }
    QCheckBox& nightBox() const { return *m_night; }
    QCheckBox& presentsBox() const { return *m_presents; }
    QPushButton& walkButton() const { return *m_walkButton; }

    /// "Автопрохождение".
    void BitBtn9Click();

private:
    // MissionsDisplay
    void showChoices(int prison, bool night, bool presents) override;
    void setChoicesEnabled(bool enabled) override;
    void showWalkOn(bool on) override;

    MissionWalk& m_walk;
    QComboBox* m_prisons = nullptr;
    QCheckBox* m_night = nullptr;
    QCheckBox* m_presents = nullptr;
    QPushButton* m_walkButton = nullptr;
    DisplayBinding<MissionsDisplay> m_binding;
};

} // namespace vortak
