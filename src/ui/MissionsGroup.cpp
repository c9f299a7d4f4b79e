// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MissionsGroup.h"

#include "actions/Prisons.h"
#include "ui/widgets/CaptionColour.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace vortak
{

// Builds the controls of the mission walk and acts as its display, through which the choices can
// be read and locked and the button's caption state set. m_walk receives this object before the
// constructor's body creates the controls, so the walk must not call the display while it is being
// constructed.
MissionsGroup::MissionsGroup(GameContext& context, InfoLabels& labels, QWidget* parent)
    : QGroupBox(QStringLiteral("Движухи"), parent)
    , m_walk(context, *this, labels)
{
    resize(200, 96);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    m_prisons = new QComboBox(this);
    m_prisons->setObjectName(QStringLiteral("ComboBox1"));
    m_prisons->setEditable(false);
    // The items keep the order of prisons(), so the index that selectedPrison() returns also
    // counts into that list; sorting the box would break the match.
    for (const Prison& prison : prisons())
        m_prisons->addItem(prison.name);
    m_prisons->setCurrentIndex(0);
    m_prisons->setGeometry(4, 15, 192, 20);

    m_night = new QCheckBox(QStringLiteral("Ночные движухи"), this);
    m_night->setObjectName(QStringLiteral("NightMissions"));
    m_night->setGeometry(6, 36, 190, 19);
    m_presents = new QCheckBox(QStringLiteral("Кушать подогревы"), this);
    m_presents->setObjectName(QStringLiteral("EatPresents"));
    m_presents->setGeometry(6, 55, 190, 19);

    m_walkButton = new QPushButton(QStringLiteral("Автопрохождение"), this);
    m_walkButton->setObjectName(QStringLiteral("BitBtn9"));
    m_walkButton->setGeometry(4, 75, 192, 19);
    showCaptionState(*m_walkButton, CaptionState::Plain);
    connect(m_walkButton, &QPushButton::clicked, this, &MissionsGroup::BitBtn9Click);
}

void MissionsGroup::BitBtn9Click()
{
    m_walk.switchWalk();
}

int MissionsGroup::selectedPrison() const
{
    // This is -1 when the box has no current item, as with an empty prison list.
    return m_prisons->currentIndex();
}

bool MissionsGroup::nightMissions() const
{
    return m_night->isChecked();
}

bool MissionsGroup::eatPresents() const
{
    return m_presents->isChecked();
}

void MissionsGroup::setChoicesEnabled(bool enabled)
{
    // The walk button is left out, so it can still be pressed while the choices are locked.
    m_prisons->setEnabled(enabled);
    m_night->setEnabled(enabled);
    m_presents->setEnabled(enabled);
}

void MissionsGroup::showWalkOn(bool on)
{
    showCaptionState(*m_walkButton, on ? CaptionState::On : CaptionState::Plain);
}

} // namespace vortak
