// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindowKeys.h"

#include "ui/ActionsGroup.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossInventoryGroup.h"
#include "ui/BossQueuePanel.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/FriendActionsGroup.h"
#include "ui/LogPanel.h"
#include "ui/MissionsGroup.h"
#include "ui/widgets/RightClickButton.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QShortcut>

namespace vortak
{

namespace
{
bool isTabStop(const QWidget& widget, const QWidget& window)
{
    // A box's popup list is a window of its own; an editable box's line edit is reached through it.
    return widget.window() == &window && (widget.focusPolicy() & Qt::TabFocus) && !widget.focusProxy()
        && !qobject_cast<const QComboBox*>(widget.parentWidget());
}

/// The Tab stops inside part, in the order they were made there (which is their reading order).
QList<QWidget*> stopsIn(QWidget& part, const QWidget& window)
{
    QList<QWidget*> stops;
    if (isTabStop(part, window))
        stops << &part;
    for (QWidget* child : part.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        stops += stopsIn(*child, window);
    return stops;
}
} // namespace

QList<MainWindowKeys::Shortcut> MainWindowKeys::buttonShortcuts(const Parts& parts)
{
    const ActionsGroup& actions = parts.actions;
    const CurrentBattleGroup& battle = parts.bossBattle.currentBattle();
    const FriendActionsGroup& friends = parts.friendActions;
    return {
        {QKeySequence(Qt::Key_F5), &parts.refreshButton},
        {QKeySequence(Qt::CTRL | Qt::Key_1), &actions.markableButton(0)},
        {QKeySequence(Qt::CTRL | Qt::Key_2), &actions.markableButton(1)},
        {QKeySequence(Qt::CTRL | Qt::Key_3), &actions.markableButton(2)},
        {QKeySequence(Qt::CTRL | Qt::Key_4), &actions.markableButton(3)},
        {QKeySequence(Qt::CTRL | Qt::Key_5), &actions.markableButton(4)},
        {QKeySequence(Qt::CTRL | Qt::Key_6), &actions.markableButton(5)},
        {QKeySequence(Qt::CTRL | Qt::Key_E), &actions.allActionsButton()},
        {QKeySequence(Qt::CTRL | Qt::Key_T), &actions.autoExecutionButton()},
        {QKeySequence(Qt::CTRL | Qt::Key_M), &parts.missions.walkButton()},
        {QKeySequence(Qt::CTRL | Qt::Key_B), &battle.attackButton()},
        {QKeySequence(Qt::Key_F6), &battle.refreshButton()},
        {QKeySequence(Qt::CTRL | Qt::Key_P), &friends.settingsButton()},
        {QKeySequence(Qt::CTRL | Qt::Key_D), &friends.attackWindowButton()},
    };
}

QKeySequence MainWindowKeys::logKeys()
{
    return {Qt::CTRL | Qt::Key_L};
}

QKeySequence MainWindowKeys::statisticsKeys()
{
    return {Qt::CTRL | Qt::Key_H};
}

QList<QWidget*> MainWindowKeys::tabStops(QWidget& window)
{
    QList<QWidget*> stops;
    for (QWidget* at = window.nextInFocusChain(); at && at != &window; at = at->nextInFocusChain()) {
        if (isTabStop(*at, window))
            stops << at;
    }
    return stops;
}

void MainWindowKeys::apply(QWidget& window, const Parts& parts)
{
    QList<QWidget*> stops;
    stops << &parts.refreshButton;
    stops += stopsIn(parts.bossInventory, window);
    stops += stopsIn(parts.actions, window);
    stops += stopsIn(parts.missions, window);
    stops += stopsIn(parts.logGroup, window);
    // The battle panel holds the friend actions' group, made last in it: they come last.
    stops += stopsIn(parts.bossBattle, window);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));

    for (const Shortcut& shortcut : buttonShortcuts(parts)) {
        QAbstractButton* button = shortcut.button;
        // A button's own shortcut would go with its next caption; a hidden or disabled one does
        // nothing, as a click on it would.
        QObject::connect(new QShortcut(shortcut.keys, &window), &QShortcut::activated, button, [button] {
            if (button->isVisible() && button->isEnabled())
                button->animateClick();
        });
    }
    LogPanel& log = parts.logPanel;
    QObject::connect(new QShortcut(logKeys(), &window), &QShortcut::activated, &log,
        [&log] { log.setFocus(Qt::ShortcutFocusReason); });
    QObject::connect(
        new QShortcut(statisticsKeys(), &window), &QShortcut::activated, &log, &LogPanel::statisticsRequested);
}

} // namespace vortak
