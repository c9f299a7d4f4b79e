// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ActionsGroup.h"

#include "session/Game.h"
#include "ui/widgets/CaptionColour.h"
#include "ui/widgets/NextTickToolTip.h"
#include "ui/widgets/RightClickButton.h"

namespace vortak
{

namespace
{
// Builds seven rows of buttons and hands each click to the run's actions, urgent tasks or
// auto-execution, so the group decides nothing itself. State comes back along a separate path: the
// binding made at the end of the constructor registers the group as the auto-execution display,
// and showMark and showAutoExecution then recolour the captions. Six of the buttons also take a
// right click, which toggles a mark. Their slots in m_markable follow the order of the stored
// marks, not the order of the rows.
constexpr int Left = 4;
constexpr int Width = 192;
constexpr int FirstRow = 15;
constexpr int RowStep = 20;
constexpr int ButtonHeight = 19;

// Rows count from 1. Row 1 starts at y = 15 and row 7 at 15 + 6 * 20 = 135, ending at 154 inside
// the group's height of 159. A step of 20 with a height of 19 leaves one pixel between rows.
QRect row(int number, int x = Left, int width = Width)
{
    return {x, FirstRow + (number - 1) * RowStep, width, ButtonHeight};
}
} // namespace

ActionsGroup::ActionsGroup(Game& run, QWidget* parent)
    : QGroupBox(QStringLiteral("Действия"), parent)
    , m_run(run)
{
    setObjectName(QStringLiteral("actionsGroup"));
    resize(200, FirstRow + 7 * RowStep + 4);
    // Seven rows in the window's narrow middle column: a small face keeps every
    // caption whole.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    connect(addMarkable(0, QStringLiteral("BitBtn1"), QStringLiteral("Собрать сиги"), row(1, Left, 100)),
        &QPushButton::clicked, this, &ActionsGroup::BitBtn1Click);
    // Slot 3 although it shares row 1: the slot has to match mark position 4. The two widths fill
    // the row, as 106 + 90 ends at 196, the same edge as 4 + 192.
    connect(addMarkable(3, QStringLiteral("BitBtn4"), QStringLiteral("Побриться"), row(1, 106, 90)),
        &QPushButton::clicked, this, &ActionsGroup::BitBtn4Click);
    connect(addMarkable(1, QStringLiteral("BitBtn2"), QStringLiteral("Собрать прибыль"), row(2)), &QPushButton::clicked,
        this, &ActionsGroup::BitBtn2Click);
    connect(addMarkable(2, QStringLiteral("BitBtn3"), QStringLiteral("Украсть туалетку"), row(3)),
        &QPushButton::clicked, this, &ActionsGroup::BitBtn3Click);
    connect(addMarkable(4, QStringLiteral("BitBtn5"), QStringLiteral("Карты бесплатно"), row(4, Left, 122)),
        &QPushButton::clicked, this, &ActionsGroup::BitBtn5Click);

    // Made without addMarkable, so it has no slot in m_markable and no right-click mark.
    m_paidCards = new QPushButton(QStringLiteral("Платно"), this);
    m_paidCards->setObjectName(QStringLiteral("BitBtn8"));
    m_paidCards->setGeometry(row(4, 128, 68));
    connect(m_paidCards, &QPushButton::clicked, this, &ActionsGroup::BitBtn8Click);

    connect(addMarkable(5, QStringLiteral("BitBtn6"), QStringLiteral("Выполнить срочняки"), row(5)),
        &QPushButton::clicked, this, &ActionsGroup::BitBtn6Click);
    m_allActions = new QPushButton(QStringLiteral("Выполнить все действия"), this);
    m_allActions->setObjectName(QStringLiteral("Button33"));
    m_allActions->setGeometry(row(6));
    connect(m_allActions, &QPushButton::clicked, this, &ActionsGroup::Button33Click);
    m_autoExecutionButton = new QPushButton(QStringLiteral("Автовыполнение"), this);
    m_autoExecutionButton->setObjectName(QStringLiteral("BitBtn7"));
    m_autoExecutionButton->setGeometry(row(7));
    showCaptionState(*m_autoExecutionButton, CaptionState::Plain);
    connect(m_autoExecutionButton, &QPushButton::clicked, this, &ActionsGroup::BitBtn7Click);
    AutoExecution& autoExecution = m_run.autoExecution();
    // The lambda captures a reference by reference, which refers to the AutoExecution object and
    // not to the local name, so it stays valid after the constructor returns for as long as run
    // lives.
    attachNextTickToolTip(
        *m_autoExecutionButton, autoExecution.ticker(), [&autoExecution] { return autoExecution.isOn(); },
        QStringLiteral("Каждые 12 минут выполняет действия, отмеченные правой кнопкой"));

    // BitBtn1MouseDown … BitBtn6MouseDown: the right button toggles the mark.
    for (size_t i = 0; i < m_markable.size(); ++i) {
        // Positions passed to the auto-execution count from 1 while slots count from 0. The lambda
        // leaves the caption alone; its colour changes in showMark.
        const int position = static_cast<int>(i) + 1;
        connect(m_markable[i], &RightClickButton::rightPressed, this,
            [this, position] { m_run.autoExecution().toggleMark(position); });
    }
    // Bound last, because showMark and showAutoExecution dereference buttons that must exist by
    // then.
    m_binding = m_run.autoExecution().bindDisplay(*this);
}

// The index is the slot in m_markable, and at() throws for one outside 0..5. The group owns the
// button as its Qt parent; the returned pointer only serves to connect the click.
RightClickButton* ActionsGroup::addMarkable(
    size_t index, const QString& name, const QString& caption, const QRect& place)
{
    auto* button = new RightClickButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setToolTip(QStringLiteral("Правая кнопка — отметить для автовыполнения"));
    showCaptionState(*button, CaptionState::Plain);
    m_markable.at(index) = button;
    return button;
}

void ActionsGroup::BitBtn1Click()
{
    m_run.actions().collectCigarettes();
}

void ActionsGroup::BitBtn2Click()
{
    m_run.actions().collectProfit();
}

void ActionsGroup::BitBtn3Click()
{
    m_run.actions().stealToiletPaper();
}

void ActionsGroup::BitBtn4Click()
{
    m_run.actions().shave();
}

void ActionsGroup::BitBtn5Click()
{
    m_run.actions().playCardsFree();
}

void ActionsGroup::BitBtn8Click()
{
    m_run.actions().playCardsPaid();
}

void ActionsGroup::BitBtn6Click()
{
    m_run.urgentTasks().BitBtn6Click();
}

void ActionsGroup::BitBtn7Click()
{
    m_run.autoExecution().BitBtn7Click();
}

void ActionsGroup::Button33Click()
{
    m_run.autoExecution().Button33Click();
}

// Undoes the shift made in the constructor: position 4 reaches slot 3, "Побриться". Position 0
// would wrap to a huge index and make at() throw.
void ActionsGroup::showMark(int position, bool marked)
{
    showCaptionState(
        *m_markable.at(static_cast<size_t>(position - 1)), marked ? CaptionState::Marked : CaptionState::Plain);
}

void ActionsGroup::showAutoExecution(bool on)
{
    showCaptionState(*m_autoExecutionButton, on ? CaptionState::On : CaptionState::Plain);
}

} // namespace vortak
