// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QList>

class QAbstractButton;
class QGroupBox;
class QPushButton;
class QWidget;

namespace vortak
{

class ActionsGroup;
class BossBattleGroup;
class BossInventoryGroup;
class FriendActionsGroup;
class LogPanel;
class MissionsGroup;

/// The main window by keyboard: the Tab order through the groups as they are read (the top row
/// left to right, then the boss battle below it, its parts left to right), and the shortcuts of the
/// main actions, which the README lists.
class MainWindowKeys final
{
public:
    struct Shortcut
    {
        QKeySequence keys;
        QAbstractButton* button;
    };

    /// The parts of the main window that the keys reach.
    struct Parts
    {
        QPushButton& refreshButton;
        BossInventoryGroup& bossInventory;
        ActionsGroup& actions;
        MissionsGroup& missions;
        QGroupBox& logGroup;
        LogPanel& logPanel;
        BossBattleGroup& bossBattle;
        FriendActionsGroup& friendActions;
    };

    /// Orders the Tab stops and adds the shortcuts to window, whose parts exist.
    static void apply(QWidget& window, const Parts& parts);
    /// The shortcuts and the buttons of the parts they press, in the README's order.
    static QList<Shortcut> buttonShortcuts(const Parts& parts);
    /// The keys that put the focus on the log, and that open "Статистика".
    static QKeySequence logKeys();
    static QKeySequence statisticsKeys();
    /// The Tab stops of window in order, as apply() set them.
    static QList<QWidget*> tabStops(QWidget& window);
};

} // namespace vortak
