// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogPanel.h"
#include "ui/widgets/UrlOpener.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vortak;

namespace
{
// Matches the whole visible text exactly, so the strings the tests pass must equal the panel's own
// labels, letter for letter. Null means that no entry carries the text. The menu keeps ownership,
// so a returned action is valid only until its menu is destroyed.
QAction* menuAction(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The viewport point just after the first `prefix.size()` characters of a shown single-row line.
QPoint after(const LogPanel& panel, qsizetype line, const QString& prefix)
{
    const QRect rect = panel.lineRect(line);
    // The extra pixel puts the point just past the character boundary, inside the next character,
    // so that rounding cannot pull the hit back by one. An empty prefix gives the line's left edge
    // plus one. The centre height is why the line must fit in one row: on a wrapped line it would
    // land in some middle row.
    return {rect.left() + panel.fontMetrics().horizontalAdvance(prefix) + 1, rect.center().y()};
}

// A panel small enough that a long line wraps and a few hundred lines need scrolling. Mouse tests
// need it really exposed, because they turn line rectangles into viewport points.
struct ShownPanel
{
    ShownPanel()
    {
        panel.resize(190, 230);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
    }
    void append(const QStringList& lines)
    {
        for (const QString& line : lines)
            panel.appendLine(line);
        // Lets work queued on the event loop run, so the scroll range and line rectangles read
        // afterwards belong to the text just added.
        QApplication::processEvents();
    }
    LogPanel panel;
};
} // namespace

// Each test builds its own panel, so no text or selection passes between them. The clipboard and
// the URL handler outlive a single panel, which is why tests clear the one before copying and
// reset the other after use.
class TestLogPanel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesKeptAsGiven_data();
    void linesKeptAsGiven();
    void manyLinesAcrossChunks();
    void mouseSelectionCopiesAcrossLines();
    void dragPastTheEdgeScrolls();
    void selectAllAndKeyboard();
    void wrappedLineSelectsByRow();
    void followsOnlyWhileAtTheEnd();
    void contextMenuOpensTheLogFileAndFolder();
};

void TestLogPanel::linesKeptAsGiven_data()
{
    QTest::addColumn<QStringList>("appended");
    QTest::addColumn<QStringList>("lines");
    const QString emoji = QStringLiteral("Босс повержен 🎉 ура");
    // 70000 letters plus the 6 characters of the ending make 70006 in a single line, with short
    // lines before and after to show that its neighbours stay separate.
    const QString huge = QString(70000, u'ж') + QStringLiteral(" конец");
    QTest::newRow("russian and empty") << QStringList{QStringLiteral("Vortak by Ostrel"), QString(),
        QStringLiteral("[3:04:05] Собрано 15 папирос")}
                                       << QStringList{QStringLiteral("Vortak by Ostrel"), QString(),
                                              QStringLiteral("[3:04:05] Собрано 15 папирос")};
    // Every kind of break splits, and \r\n counts as one: the first string gives four lines. The
    // second gives two, since a trailing break leaves an empty line after it, so two appends
    // become six lines.
    QTest::newRow("line breaks inside") << QStringList{QStringLiteral("раз\nдва\r\nтри\rчетыре"),
        QStringLiteral("пять\n")}
                                        << QStringList{QStringLiteral("раз"), QStringLiteral("два"),
                                               QStringLiteral("три"), QStringLiteral("четыре"), QStringLiteral("пять"),
                                               QString()};
    // The emoji takes two UTF-16 units, and both must come back together and in order.
    QTest::newRow("surrogate pairs") << QStringList{emoji} << QStringList{emoji};
    QTest::newRow("longer than a chunk") << QStringList{QStringLiteral("до"), huge, QStringLiteral("после")}
                                         << QStringList{QStringLiteral("до"), huge, QStringLiteral("после")};
}

void TestLogPanel::linesKeptAsGiven()
{
    QFETCH(QStringList, appended);
    QFETCH(QStringList, lines);
    LogPanel panel;
    for (const QString& line : appended)
        panel.appendLine(line);
    // The panel is never shown here, so the stored text has to be right without any layout on
    // screen.
    QCOMPARE(panel.lineCount(), lines.size());
    QCOMPARE(panel.lastLine(), lines.last());
    QCOMPARE(panel.toPlainText(), lines.join(u'\n'));
}

void TestLogPanel::manyLinesAcrossChunks()
{
    LogPanel panel;
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("[1:02:03] строка ") + QString(i % 97, u'ё') + QString::number(i);
    for (const QString& line : lines)
        panel.appendLine(line);
    QCOMPARE(panel.lineCount(), 5000);
    QCOMPARE(panel.toPlainText(), lines.join(u'\n'));
}

void TestLogPanel::mouseSelectionCopiesAcrossLines()
{
    ShownPanel shown;
    LogPanel& panel = shown.panel;
    shown.append({QStringLiteral("альфа бета"), QStringLiteral("гамма"), QStringLiteral("дельта эпсилон")});
    QClipboard* clipboard = QApplication::clipboard();

    // A click alone selects nothing: there is nothing to copy.
    QTest::mouseClick(panel.viewport(), Qt::LeftButton, {}, after(panel, 1, QStringLiteral("гам")));
    std::unique_ptr<QMenu> menu(panel.createContextMenu());
    QVERIFY(!menuAction(*menu, QStringLiteral("Копировать"))->isEnabled());

    QTest::mousePress(panel.viewport(), Qt::LeftButton, {}, after(panel, 0, QStringLiteral("альфа ")));
    QTest::mouseMove(panel.viewport(), after(panel, 1, QStringLiteral("га")));
    QTest::mouseMove(panel.viewport(), after(panel, 2, QStringLiteral("дельта")));
    QTest::mouseRelease(panel.viewport(), Qt::LeftButton, {}, after(panel, 2, QStringLiteral("дельта")));
    const QString expected = QStringLiteral("бета\nгамма\nдельта");
    // The selection starts after the space in the first line, takes the middle line whole and
    // stops before the space in the last.
    QCOMPARE(panel.selectedText(), expected);

    // Emptied first, so that text left by an earlier copy cannot pass for the result of this one.
    clipboard->clear();
    QTest::keyClick(&panel, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), expected);

    clipboard->clear();
    // Built anew because the earlier menu dates from when nothing was selected, with its copy
    // entry disabled.
    menu.reset(panel.createContextMenu());
    QAction* copy = menuAction(*menu, QStringLiteral("Копировать"));
    QVERIFY(copy && copy->isEnabled());
    copy->trigger();
    QCOMPARE(clipboard->text(), expected);

    // Dragging backwards selects the same way; shift extends from where the selection began.
    QTest::mousePress(panel.viewport(), Qt::LeftButton, {}, after(panel, 2, QStringLiteral("дель")));
    QTest::mouseMove(panel.viewport(), after(panel, 1, QStringLiteral("гамм")));
    QTest::mouseRelease(panel.viewport(), Qt::LeftButton, {}, after(panel, 1, QStringLiteral("гамм")));
    // The pointer went up from four letters into the last line to four letters into the middle
    // one, which leaves one letter of the middle line, the break and the first four letters of the
    // last.
    QCOMPARE(panel.selectedText(), QStringLiteral("а\nдель"));
    QTest::mouseClick(panel.viewport(), Qt::LeftButton, Qt::ShiftModifier, after(panel, 0, QStringLiteral("альфа")));
    // The fixed end is still the press point in the last line, not the point of the release. The
    // click lands before the space of the first line, so the text begins with that space.
    QCOMPARE(panel.selectedText(), QStringLiteral(" бета\nгамма\nдель"));
}

void TestLogPanel::dragPastTheEdgeScrolls()
{
    ShownPanel shown;
    LogPanel& panel = shown.panel;
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("строка ") + QString::number(i);
    shown.append(lines);
    QScrollBar* bar = panel.verticalScrollBar();
    QTest::keyClick(&panel, Qt::Key_Home, Qt::ControlModifier);

    // Held below the bottom edge, the view keeps scrolling and the selection grows with it.
    QTest::mousePress(panel.viewport(), Qt::LeftButton, {}, after(panel, 0, QString()));
    const QPoint below(10, panel.viewport()->height() + 20);
    // This is the only move sent. All further scrolling has to come from the panel itself while
    // the button is held.
    QTest::mouseMove(panel.viewport(), below);
    QTRY_VERIFY(bar->value() >= 40);
    QTest::mouseRelease(panel.viewport(), Qt::LeftButton, {}, below);
    const int reached = bar->value();
    // Not yet at the end, so the standstill checked next is due to the release and not to running
    // out of lines.
    QVERIFY(reached < bar->maximum());
    QTest::qWait(150);
    QCOMPARE(bar->value(), reached); // it stops with the button
    const QStringList selected = panel.selectedText().split(u'\n');
    QCOMPARE(selected.first(), lines.first());
    QVERIFY(selected.size() > 40);
    // Compares the last selected line whole too: with the pointer below the edge the selection
    // takes that line to its end, although the pointer is only 10 pixels from the left.
    QCOMPARE(selected, lines.mid(0, selected.size()));
}

void TestLogPanel::selectAllAndKeyboard()
{
    ShownPanel shown;
    LogPanel& panel = shown.panel;
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("[12:00:00] Информация обновлена ") + QString::number(i);
    shown.append(lines);
    QClipboard* clipboard = QApplication::clipboard();

    clipboard->clear();
    std::unique_ptr<QMenu> menu(panel.createContextMenu());
    menuAction(*menu, QStringLiteral("Выделить всё"))->trigger();
    QTest::keyClick(&panel, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), lines.join(u'\n'));

    // Ctrl+A after a partial selection takes every line again, also the ones out of view.
    QTest::mouseClick(panel.viewport(), Qt::LeftButton, {}, panel.viewport()->rect().center());
    // The click before this drops the selection made from the menu, so the full text can only come
    // from the key.
    QTest::keyClick(&panel, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(panel.selectedText(), lines.join(u'\n'));

    QScrollBar* bar = panel.verticalScrollBar();
    QTest::keyClick(&panel, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
    // An empty rectangle stands for a line out of view, so this shows that the first line is
    // really on screen and not only that the bar is at 0.
    QVERIFY(!panel.lineRect(0).isEmpty());
    QTest::keyClick(&panel, Qt::Key_PageDown);
    QVERIFY(bar->value() > 0);
    QTest::keyClick(&panel, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(!panel.lineRect(299).isEmpty());
}

void TestLogPanel::wrappedLineSelectsByRow()
{
    ShownPanel shown;
    LogPanel& panel = shown.panel;
    const QString line =
        QStringLiteral("[7:32:11] Вы успешно купили усиление «Бицуха» на 24 часа, осталось 1 234 567 рублей");
    shown.append({QStringLiteral("Vortak by Ostrel"), line, QStringLiteral("Можно нападать на босса")});
    const QRect shortRect = panel.lineRect(0);
    const QRect longRect = panel.lineRect(1);
    // The narrow panel wraps the long line over several rows and keeps the next line below it.
    QVERIFY(longRect.height() >= 3 * shortRect.height());
    // QRect::bottom() is the last pixel row inside the rectangle, so the next line starts one
    // below it: no gap and no overlap.
    QCOMPARE(panel.lineRect(2).top(), longRect.bottom() + 1);

    // From the start of the line's second row to the end of the line: the wrap broke after a space.
    const QPoint secondRow(longRect.left(), longRect.top() + shortRect.height() * 3 / 2);
    // The point lies one and a half row heights below the line's top, the middle of its second
    // row.
    QTest::mousePress(panel.viewport(), Qt::LeftButton, {}, secondRow);
    QTest::mouseRelease(panel.viewport(), Qt::LeftButton, {}, longRect.bottomRight() - QPoint(1, 1));
    const QString tail = panel.selectedText();
    QVERIFY(!tail.isEmpty());
    QVERIFY(tail.size() < line.size());
    QVERIFY(line.endsWith(tail));
    // Looks at the character just before the selection. If the second row began at the third word,
    // the tail would have 70 of the 83 characters and the index would be 83 - 70 - 1 = 12, the
    // space before that word.
    QCOMPARE(line.at(line.size() - tail.size() - 1), u' ');
}

void TestLogPanel::followsOnlyWhileAtTheEnd()
{
    ShownPanel shown;
    LogPanel& panel = shown.panel;
    QScrollBar* bar = panel.verticalScrollBar();
    auto appendNumbered = [&](int from, int count) {
        QStringList lines;
        for (int i = from; i < from + count; ++i)
            lines << QStringLiteral("строка ") + QString::number(i);
        shown.append(lines);
    };
    appendNumbered(0, 200);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(!panel.lineRect(199).isEmpty());

    // Scrolled up: new lines leave the view where the user put it.
    bar->setValue(bar->maximum() - 50);
    const int top = bar->value();
    const int oldMaximum = bar->maximum();
    appendNumbered(200, 100);
    QCOMPARE(bar->value(), top);
    // The bar counts rows, and each of these short lines takes one row, so 100 lines add exactly
    // 100. That also lets the bar's value serve as the index of the top line below.
    QCOMPARE(bar->maximum(), oldMaximum + 100);
    QCOMPARE(panel.lineRect(top).top(), panel.lineRect(top + 1).top() - panel.lineRect(top).height());
    QVERIFY(panel.lineRect(299).isEmpty());

    // Back at the end, the panel follows again.
    QTest::keyClick(&panel, Qt::Key_End, Qt::ControlModifier);
    appendNumbered(300, 10);
    QCOMPARE(bar->value(), bar->maximum());
    const QRect newest = panel.lineRect(309);
    QVERIFY(!newest.isEmpty());
    // The newest line must be fully visible, not cut off by the lower edge.
    QVERIFY(newest.bottom() < panel.viewport()->height());
}

void TestLogPanel::contextMenuOpensTheLogFileAndFolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vortak.log"));
    LogPanel panel;
    panel.appendLine(QStringLiteral("Vortak by Ostrel"));
    QList<QUrl> opened;
    // The handler receives the URLs in place of a real file manager or editor. It holds a
    // reference to the local list, so it is taken out again before the list goes out of scope.
    UrlOpener::setHandlerForTesting([&](const QUrl& url) { opened << url; });

    std::unique_ptr<QMenu> menu(panel.createContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    QCOMPARE(texts,
        QStringList({QStringLiteral("Копировать"), QStringLiteral("Выделить всё"), QStringLiteral("Открыть файл лога"),
            QStringLiteral("Открыть папку с логом"), QStringLiteral("Статистика")}));
    const QSignalSpy statistics(&panel, &LogPanel::statisticsRequested);
    menuAction(*menu, QStringLiteral("Статистика"))->trigger();
    QCOMPARE(statistics.count(), 1);
    // No log file (it could not be opened): nothing to show.
    QVERIFY(!menuAction(*menu, QStringLiteral("Открыть файл лога"))->isEnabled());
    QVERIFY(!menuAction(*menu, QStringLiteral("Открыть папку с логом"))->isEnabled());

    panel.setLogFilePath(path);
    // The new path is looked for in a new menu, and setting it is enough: no file was ever created
    // there.
    menu.reset(panel.createContextMenu());
    menuAction(*menu, QStringLiteral("Открыть файл лога"))->trigger();
    menuAction(*menu, QStringLiteral("Открыть папку с логом"))->trigger();
    UrlOpener::setHandlerForTesting({});
    QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(path), QUrl::fromLocalFile(dir.path())}));
}

// Widgets and the clipboard need a QApplication, so the guiless main used by tests without windows
// would not do here.
QTEST_MAIN(TestLogPanel)
#include "TestLogPanel.moc"
