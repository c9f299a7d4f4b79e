// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ActionsGroup.h"

#include "ui/widgets/CaptionColour.h"
#include "ui/widgets/RightClickButton.h"

namespace vortak
{

namespace
{
constexpr int Left = 4;
constexpr int Width = 192;
constexpr int FirstRow = 15;
constexpr int RowStep = 20;
constexpr int ButtonHeight = 19;

QRect row(int number, int x = Left, int width = Width)
{
    return QRect(x, FirstRow + (number - 1) * RowStep, width, ButtonHeight);
}

const QString ComesLater = QStringLiteral("Появится в одной из следующих версий");
} // namespace

ActionsGroup::ActionsGroup(GameContext& context, InfoLabels& labels, QWidget* parent)
    : QGroupBox(QStringLiteral("Действия"), parent)
    , m_actions(context, labels)
{
    resize(200, FirstRow + 7 * RowStep + 4);
    // Seven rows in the window's narrow middle column: the game client's small face keeps every
    // caption whole.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    connect(addMarkable(0, QStringLiteral("BitBtn1"), QStringLiteral("Собрать сиги"), row(1, Left, 100)),
        &QPushButton::clicked, this, &ActionsGroup::BitBtn1Click);
    connect(addMarkable(3, QStringLiteral("BitBtn4"), QStringLiteral("Побриться"), row(1, 106, 90)),
        &QPushButton::clicked, this, &ActionsGroup::BitBtn4Click);
    connect(addMarkable(1, QStringLiteral("BitBtn2"), QStringLiteral("Собрать прибыль"), row(2)), &QPushButton::clicked,
        this, &ActionsGroup::BitBtn2Click);
    connect(addMarkable(2, QStringLiteral("BitBtn3"), QStringLiteral("Украсть туалетку"), row(3)),
        &QPushButton::clicked, this, &ActionsGroup::BitBtn3Click);
    connect(addMarkable(4, QStringLiteral("BitBtn5"), QStringLiteral("Карты бесплатно"), row(4, Left, 122)),
        &QPushButton::clicked, this, &ActionsGroup::BitBtn5Click);

    m_paidCards = new QPushButton(QStringLiteral("Платно"), this);
    m_paidCards->setObjectName(QStringLiteral("BitBtn8"));
    m_paidCards->setGeometry(row(4, 128, 68));
    connect(m_paidCards, &QPushButton::clicked, this, &ActionsGroup::BitBtn8Click);

    RightClickButton* urgent = addMarkable(5, QStringLiteral("BitBtn6"), QStringLiteral("Выполнить срочняки"), row(5));
    m_allActions = new QPushButton(QStringLiteral("Выполнить все действия"), this);
    m_allActions->setObjectName(QStringLiteral("Button33"));
    m_allActions->setGeometry(row(6));
    m_autoExecution = new QPushButton(QStringLiteral("Автовыполнение"), this);
    m_autoExecution->setObjectName(QStringLiteral("BitBtn7"));
    m_autoExecution->setGeometry(row(7));
    for (QPushButton* later : {static_cast<QPushButton*>(urgent), m_allActions, m_autoExecution}) {
        later->setEnabled(false);
        later->setToolTip(ComesLater);
    }
    // A painted caption keeps its colour when disabled: the rows that come later stay unpainted.
    for (RightClickButton* button : m_markable) {
        if (button->isEnabled())
            showCaptionState(*button, CaptionState::Plain);
    }
}

RightClickButton* ActionsGroup::addMarkable(
    size_t index, const QString& name, const QString& caption, const QRect& place)
{
    auto* button = new RightClickButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(place);
    m_markable.at(index) = button;
    return button;
}

void ActionsGroup::BitBtn1Click()
{
    m_actions.collectCigarettes();
}

void ActionsGroup::BitBtn2Click()
{
    m_actions.collectProfit();
}

void ActionsGroup::BitBtn3Click()
{
    m_actions.stealToiletPaper();
}

void ActionsGroup::BitBtn4Click()
{
    m_actions.shave();
}

void ActionsGroup::BitBtn5Click()
{
    m_actions.playCardsFree();
}

void ActionsGroup::BitBtn8Click()
{
    m_actions.playCardsPaid();
}

} // namespace vortak
