// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MissionsGroup.h"

#include "actions/Prisons.h"
#include "ui/widgets/CaptionColour.h"
#include "ui/widgets/NextTickToolTip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace vortak
{

MissionsGroup::MissionsGroup(MissionWalk& walk, QWidget* parent)
    : QGroupBox(QStringLiteral("Движухи"), parent)
    , m_walk(walk)
{
    setObjectName(QStringLiteral("missionsGroup"));
    resize(200, 96);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    m_prisons = new QComboBox(this);
    m_prisons->setObjectName(QStringLiteral("ComboBox1"));
    m_prisons->setEditable(false);
    m_prisons->setAccessibleName(QStringLiteral("Тюрьма"));
    for (const Prison& prison : prisons())
        m_prisons->addItem(prison.name);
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
    attachNextTickToolTip(
        *m_walkButton, m_walk.ticker(), [this] { return m_walk.walkOn(); },
        QStringLiteral("Раз в минуту проходит движухи выбранной тюряги"));
    // The player's choices go to the walk, which keeps them (the settings load sets them there).
    connect(m_prisons, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index != m_walk.prison())
            m_walk.setPrison(index);
    });
    connect(m_night, &QCheckBox::toggled, this, [this](bool checked) {
        if (checked != m_walk.nightMissions())
            m_walk.setNightMissions(checked);
    });
    connect(m_presents, &QCheckBox::toggled, this, [this](bool checked) {
        if (checked != m_walk.eatPresents())
            m_walk.setEatPresents(checked);
    });
    m_binding = m_walk.bindDisplay(*this);
}

void MissionsGroup::BitBtn9Click()
{
    m_walk.switchWalk();
}

void MissionsGroup::showChoices(int prison, bool night, bool presents)
{
    m_prisons->setCurrentIndex(prison);
    m_night->setChecked(night);
    m_presents->setChecked(presents);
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
