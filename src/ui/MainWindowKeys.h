// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QList>

class QAbstractButton;
class QWidget;

namespace vortak
{

class TForm2;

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

    /// Orders the Tab stops and adds the shortcuts to window, whose groups exist.
    static void apply(TForm2& window);
    /// The shortcuts and the buttons of window they press, in the README's order.
    static QList<Shortcut> buttonShortcuts(TForm2& window);
    /// The keys that put the focus on the log, and that open "Статистика".
    static QKeySequence logKeys();
    static QKeySequence statisticsKeys();
    /// The Tab stops of window in order, as apply() set them.
    static QList<QWidget*> tabStops(QWidget& window);
};

} // namespace vortak
