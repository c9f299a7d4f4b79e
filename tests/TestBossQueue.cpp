// SPDX-License-Identifier: GPL-3.0-or-later
#include "BossFixture.h"
#include "bosses/BossNames.h"
#include "bosses/BossQueue.h"
#include "bosses/QueueFile.h"
#include "bosses/QueueLine.h"
#include "shell/settings/FileWrite.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vortak;

// Checks the boss queue in two ways: through the window, where mouse clicks on a BossFixture
// change the queue and its list view, and through readQueueLines and writeQueueLines, which turn
// file bytes into lines and back. A queue remembers the text encoding it was loaded with, so
// several tests follow that value from the loaded bytes to the saved ones. File choosers are
// mostly answered ahead of the click with MessageBox::setNextFileName; one test drives the real
// dialog instead. The declaration on this line lets TextCoding be a column of test data.
Q_DECLARE_METATYPE(vortak::TextCoding)

namespace
{
// A file that cannot be opened reads as an empty array, so a comparison with expected bytes fails
// without a crash.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns from this helper alone: after a failed open the test is marked failed, yet its
// code goes on. The QFile destructor closes the file, so the bytes are written out before the
// caller reads them.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Clears first, so that a test can fill the same queue twice, as removeSelected does.
void fill(BossQueue& queue, const QStringList& lines)
{
    queue.clear();
    for (const QString& line : lines)
        queue.append(line);
}

/// Counts what the queue list asks of its rows: a list that lays every row out asks for every row.
class CountingDelegate final : public QStyledItemDelegate
{
public:
    // Mutable because the two delegate methods that count are const.
    mutable int asked = 0;

    // Counts the question and lets the base class answer it. A row that is measured and then
    // painted counts twice, which is why the limit in the test is a multiple of the visible rows.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++asked;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++asked;
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// Writes the two bytes of each 16-bit unit in the wanted order: "К" is U+041A, so it becomes 1A 04
// little-endian and 04 1A big-endian. No mark is added; callers put it in front.
QByteArray utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes;
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? hi : lo);
        bytes.append(bigEndian ? lo : hi);
    }
    return bytes;
}
} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table for the slot of
// the same name, which then runs once per row, so a window built inside it starts fresh for each
// row.
class TestBossQueue final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bossButtons_data();
    void bossButtons();
    void removeSelected_data();
    void removeSelected();
    void clear();
    void removalLaysOutOnlyTheRowsInView();
    void queueListFollowsItsLines();
    void readingRules_data();
    void readingRules();
    void writing_data();
    void writing();
    void roundTripThroughButtons_data();
    void roundTripThroughButtons();
    void queueFromNoFileIsSavedInSystemCodePage();
    void saveChooserAddsEndingAndAsksNothing_data();
    void saveChooserAddsEndingAndAsksNothing();
    void unreadableAndUnwritableFiles();
};

// Buttons count from 1 and the difficulty is an index from 0, while the line shows that index plus
// one: button 8 with index 2 gives "Дядя Миша - 3".
void TestBossQueue::bossButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<QString>("line");
    QTest::newRow("Махно, Блатной") << 3 << 1 << "Махно - 2";
    QTest::newRow("Дядя Миша, Авторитетный") << 8 << 2 << "Дядя Миша - 3";
    QTest::newRow("Кирпич, Пацанский") << 1 << 0 << "Кирпич - 1";
    QTest::newRow("Палыч heads the right column") << 9 << 0 << "Палыч - 1";
    QTest::newRow("Дюбель ends it") << 16 << 2 << "Дюбель - 3";
}

void TestBossQueue::bossButtons()
{
    QFETCH(int, button);
    QFETCH(int, difficulty);
    QFETCH(QString, line);
    BossFixture f;
    // The selector has to start at the first difficulty, since other tests add bosses without
    // choosing one and expect "- 1".
    QCOMPARE(f.queue().difficultySelector().currentText(), "Пацанский");
    QVERIFY(!f.queue().difficultySelector().isEditable());
    f.queue().difficultySelector().setCurrentIndex(difficulty);
    QTest::mouseClick(&f.queue().bossButton(button), Qt::LeftButton);
    QCOMPARE(f.queue().lines(), QStringList{line});
    // Every boss button's caption is a boss name that the queue line maps back to.
    for (int i = 1; i <= 16; ++i)
        QVERIFY(queuedBattle(queueLine(f.queue().bossButton(i).text(), 0)).bossId.toInt() > 0);
}

// The expected selection is the row that moved into the gap, or the new last row if there was none
// below. Removing row 2 of three leaves rows 0 and 1, so 1 is selected; removing row 1 moves "c -
// 1" up into row 1.
void TestBossQueue::removeSelected_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("selectedAfter");
    QTest::newRow("third of three") << 2 << QStringList{"a - 1", "b - 1"} << 1;
    QTest::newRow("second of three") << 1 << QStringList{"a - 1", "c - 1"} << 1;
    QTest::newRow("nothing selected") << -1 << QStringList{"a - 1", "b - 1", "c - 1"} << -1;
}

void TestBossQueue::removeSelected()
{
    QFETCH(int, selected);
    QFETCH(QStringList, left);
    QFETCH(int, selectedAfter);
    BossFixture f;
    QAbstractItemView& list = f.queue().queueList();
    BossQueue& queue = f.queue().bossQueue();
    fill(queue, {"a - 1", "b - 1", "c - 1"});
    // For -1 the model gives an invalid index, which leaves the list without a current row. The
    // click on the remove button must then change nothing.
    list.setCurrentIndex(queue.index(selected));
    QTest::mouseClick(&f.queue().removeButton(), Qt::LeftButton);
    QCOMPARE(f.queue().lines(), left);
    QCOMPARE(list.currentIndex().row(), selectedAfter);
    // Qt keeps the current row and the selected rows apart, so a current row alone does not prove
    // that the user sees it highlighted.
    if (selectedAfter >= 0)
        QVERIFY(list.selectionModel()->isSelected(list.currentIndex()));

    // With the last line gone there is no neighbour to select, a case the rows above do not reach.
    fill(queue, {"only - 1"});
    list.setCurrentIndex(queue.index(0));
    QTest::mouseClick(&f.queue().removeButton(), Qt::LeftButton);
    QVERIFY(f.queue().isEmpty());
}

// Two lines are needed here: with one, removing a single line would look the same as clearing.
void TestBossQueue::clear()
{
    BossFixture f;
    fill(f.queue().bossQueue(), {"a - 1", "b - 1"});
    QTest::mouseClick(&f.queue().clearButton(), Qt::LeftButton);
    QVERIFY(f.queue().isEmpty());
}

void TestBossQueue::removalLaysOutOnlyTheRowsInView()
{
    // Large enough that laying out the whole list would exceed the limit below by far.
    constexpr int Lines = 100000;
    QTemporaryDir dir;
    QByteArray bytes;
    // Names repeat after BossCount lines and difficulties after three, so the file holds valid
    // lines whose neighbours differ.
    for (int i = 0; i < Lines; ++i)
        bytes += queueLine(queueButtonNames().at(i % BossCount), i % 3).toUtf8() + "\r\n";
    writeAll(dir.filePath("long.txt"), bytes);

    BossFixture f;
    QAbstractItemView& list = f.queue().queueList();
    CountingDelegate delegate;
    // The view does not take ownership of the delegate; it belongs to this function.
    list.setItemDelegate(&delegate);
    QString error;
    QVERIFY(f.queue().bossQueue().load(dir.filePath("long.txt"), &error));
    // The viewport gets its real height and scroll range once the window is shown, and both are
    // measured below.
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // Lets delayed layout from the load and the first showing finish, so that it is not counted as
    // work caused by the removals.
    QTest::qWait(20);
    const int range = list.verticalScrollBar()->maximum();
    QVERIFY(range > 0);
    // The extra one stands for a row cut off at the bottom. A viewport 200 pixels high with rows
    // of 17 gives 11 + 1 = 12 rows, and so a limit of 48 questions.
    const int rowsInView = list.viewport()->height() / list.visualRect(f.queue().bossQueue().index(0)).height() + 1;

    // What a watch step does to the queue, then the list catching up and painting.
    delegate.asked = 0;
    // Read before the removals: after two of them this line has to be the top one.
    const QString third = f.queue().lines().at(2);
    f.queue().bossQueue().takeFirst();
    f.queue().bossQueue().takeFirst();
    // Processing events runs the layout the list has put off, and repaint paints at once, so both
    // are in the count when it is checked.
    QCoreApplication::processEvents();
    list.viewport()->repaint();
    QVERIFY2(delegate.asked <= 4 * rowsInView, qPrintable(QString::number(delegate.asked)));
    // The scroll bar counts in rows, so two lines fewer shorten its range by exactly two.
    QCOMPARE(list.verticalScrollBar()->maximum(), range - 2);
    // The point lies just inside the top row. This shows that the list moved its contents up and
    // did not merely change its range.
    QCOMPARE(list.indexAt(QPoint(1, 1)).data().toString(), third);
}

void TestBossQueue::queueListFollowsItsLines()
{
    BossFixture f;
    QAbstractItemView& list = f.queue().queueList();
    BossQueue& queue = f.queue().bossQueue();
    fill(queue, {QStringLiteral("Дядя Миша - 3"), "a - 1", "b - 1"});
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // The long line is wider than the list: the list scrolls sideways, as far as that line needs.
    QTRY_VERIFY(list.horizontalScrollBar()->maximum() > 0);

    // A click selects the line under it.
    const QRect second = list.visualRect(queue.index(1));
    // The bottom of a QRect is its last pixel row, so adjoining rows differ by one: a row from 0
    // to 16 is followed by one that starts at 17.
    QCOMPARE(second.top(), list.visualRect(queue.index(0)).bottom() + 1);
    // The click goes to the viewport because visualRect gives viewport coordinates; the key press
    // below goes to the list itself.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(list.currentIndex().row(), 1);
    QVERIFY(list.selectionModel()->isSelected(list.currentIndex()));
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.currentIndex().row(), 2);

    // With the long line taken, the short ones fit: no sideways scrolling left.
    QCOMPARE(queue.takeFirst(), QStringLiteral("Дядя Миша - 3"));
    // The list may work out its width later, so the check retries until the event loop has let it
    // do so.
    QTRY_COMPARE(list.horizontalScrollBar()->maximum(), 0);
    // "b - 1" was row 2 and is now row 1, at the place where "a - 1" was clicked. The selection
    // has to move with the line and not stay on row 2.
    QCOMPARE(list.indexAt(second.center()).data().toString(), "b - 1");
    QVERIFY(list.selectionModel()->isSelected(queue.index(1)));
}

// Each row gives raw bytes, the lines they should yield and the encoding a later save would use. A
// mark at the start decides the encoding; without one, the bytes are judged by whether they are
// valid UTF-8.
void TestBossQueue::readingRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<TextCoding>("encoding");
    const QString kirpich = QStringLiteral("Кирпич - 1");
    const QString misha = QStringLiteral("Дядя Миша - 3");
    // The same two lines in the one-byte code page. The space after the last escape matters: a hex
    // escape takes in any hex digits that follow it.
    const QByteArray kirpich1251 = "\xCA\xE8\xF0\xEF\xE8\xF7 - 1";
    const QByteArray misha1251 = "\xC4\xFF\xE4\xFF \xCC\xE8\xF8\xE0 - 3";

    // Plain ASCII tells nothing about the encoding: it is written back in the system's code page.
    const TextCoding ascii = systemTextCoding();

    // A break ends a line and does not separate two, so the final CR LF adds no empty line. The
    // next row gives the same result without it.
    QTest::newRow("Windows-1251, CR LF") << kirpich1251 + "\r\n" + misha1251 + "\r\n"
                                         << QStringList{kirpich, misha} << TextCoding::Windows1251;
    QTest::newRow("no break at the end") << kirpich1251 + "\r\n" + misha1251 << QStringList{kirpich, misha}
                                         << TextCoding::Windows1251;
    QTest::newRow("LF and lone CR") << QByteArray("a\nb\rc") << QStringList{"a", "b", "c"} << ascii;
    // CR LF is one break in that order alone. Here LF ends "a", and the CR after it ends an empty
    // line.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"} << ascii;
    // The first pair ends "a" and the next two each end an empty line. Such lines are kept, as
    // they take up a place in the queue.
    QTest::newRow("empty lines in the middle")
        << QByteArray("a\r\n\r\n\r\nb\r\n") << QStringList{"a", "", "", "b"} << ascii;
    // The length is given because a QByteArray made from a plain literal would itself stop at the
    // zero, and nothing would be left for the reader to cut off.
    QTest::newRow("zero ends the text") << QByteArray("a\r\nb\0c\r\nd", 10) << QStringList{"a", "b"} << ascii;
    // No bytes mean no lines, whereas the single break in the next row ends one empty line.
    QTest::newRow("empty file") << QByteArray() << QStringList{} << ascii;
    QTest::newRow("a single break") << QByteArray("\r\n") << QStringList{""} << ascii;
    QTest::newRow("UTF-8 mark") << "\xEF\xBB\xBF" + kirpich.toUtf8() + "\r\n" + misha.toUtf8()
                                << QStringList{kirpich, misha} << TextCoding::Utf8WithMark;
    // One mark is removed and no more; the second stays as the first character of the line.
    QTest::newRow("UTF-8 mark, then a U+FEFF that is text")
        << "\xEF\xBB\xBF\xEF\xBB\xBF" + kirpich.toUtf8() << QStringList{QChar(0xFEFF) + kirpich}
        << TextCoding::Utf8WithMark;
    QTest::newRow("UTF-16 little-endian mark") << "\xFF\xFE" + utf16(kirpich + "\r\n" + misha + "\r\n", false)
                                               << QStringList{kirpich, misha} << TextCoding::Utf16LE;
    QTest::newRow("UTF-16 big-endian mark")
        << "\xFE\xFF" + utf16(kirpich + "\n" + misha, true) << QStringList{kirpich, misha} << TextCoding::Utf16BE;
    // The zero is looked for as a 16-bit unit. In little-endian order "a" is the bytes 61 00, so a
    // search for a zero byte would end the text inside its first letter.
    QTest::newRow("UTF-16 zero unit ends the text")
        << "\xFF\xFE" + utf16(QStringLiteral("a\r\nb") + QChar(0) + "c", false) << QStringList{"a", "b"}
        << TextCoding::Utf16LE;
    QTest::newRow("UTF-8 without a mark, as Linux editors write it") << kirpich.toUtf8() + "\n" + misha.toUtf8() + "\n"
                                                                     << QStringList{kirpich, misha} << TextCoding::Utf8;
    // The byte FF cannot occur in UTF-8. If bytes after the zero were judged too, this file would
    // be taken for Windows-1251.
    QTest::newRow("UTF-8 without a mark, bytes after the zero do not count")
        << kirpich.toUtf8() + QByteArray("\0\xFF", 2) << QStringList{kirpich} << TextCoding::Utf8;
    // One invalid place settles the encoding of the whole file. The UTF-8 line is then read byte
    // by byte, and the six letters of its name become twelve characters.
    QTest::newRow("UTF-8 with one Windows-1251 line is Windows-1251")
        << kirpich.toUtf8() + "\r\n" + misha1251 << QStringList{QStringLiteral("РљРёСЂРїРёС‡ - 1"), misha}
        << TextCoding::Windows1251;
    // "К" takes two bytes in UTF-8, D0 9A. The first alone is no complete letter, and in
    // Windows-1251 D0 is "Р".
    QTest::newRow("UTF-8 cut inside a letter is Windows-1251")
        << kirpich.toUtf8().left(1) << QStringList{QStringLiteral("Р")} << TextCoding::Windows1251;
}

void TestBossQueue::readingRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(TextCoding, encoding);
    const QueueFileText text = readQueueLines(bytes);
    QCOMPARE(text.lines, lines);
    QCOMPARE(text.encoding, encoding);
}

// The writer ends the last line with CR LF too. As join puts breaks between lines only, the
// expected values add one more at the end.
void TestBossQueue::writing_data()
{
    QTest::addColumn<TextCoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    const QStringList lines{QStringLiteral("Кирпич - 1"), QStringLiteral("Палёный - 2")};
    QTest::newRow("Windows-1251 without a mark")
        << TextCoding::Windows1251
        << QByteArray("\xCA\xE8\xF0\xEF\xE8\xF7 - 1\r\n\xCF\xE0\xEB\xB8\xED\xFB\xE9 - 2\r\n");
    QTest::newRow("UTF-8 with its mark") << TextCoding::Utf8WithMark
                                         << "\xEF\xBB\xBF" + lines.join("\r\n").toUtf8() + "\r\n";
    QTest::newRow("UTF-16 LE with its mark")
        << TextCoding::Utf16LE << "\xFF\xFE" + utf16(lines.join("\r\n") + "\r\n", false);
    QTest::newRow("UTF-16 BE with its mark")
        << TextCoding::Utf16BE << "\xFE\xFF" + utf16(lines.join("\r\n") + "\r\n", true);
    QTest::newRow("UTF-8 without a mark") << TextCoding::Utf8 << (lines.join("\r\n") + "\r\n").toUtf8();
}

void TestBossQueue::writing()
{
    QFETCH(TextCoding, encoding);
    QFETCH(QByteArray, bytes);
    const QStringList lines{QStringLiteral("Кирпич - 1"), QStringLiteral("Палёный - 2")};
    // Checked in both directions. Windows-1251 has no mark, so reading it back works because these
    // bytes are not valid UTF-8.
    QCOMPARE(writeQueueLines(lines, encoding), bytes);
    QCOMPARE(readQueueLines(bytes).lines, lines);
    QCOMPARE(readQueueLines(bytes).encoding, encoding);
    // What the code page cannot hold becomes "?".
    QCOMPARE(writeQueueLines({QStringLiteral("日 - 1")}, TextCoding::Windows1251), QByteArray("? - 1\r\n"));
}

// The mark is checked apart from the rest of the file. It is empty for the two encodings without
// one, and any file starts with an empty mark.
void TestBossQueue::roundTripThroughButtons_data()
{
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<TextCoding>("encoding");
    QTest::newRow("Windows-1251") << QByteArray() << TextCoding::Windows1251;
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") << TextCoding::Utf8WithMark;
    QTest::newRow("UTF-16 LE with mark") << QByteArray("\xFF\xFE") << TextCoding::Utf16LE;
    QTest::newRow("UTF-8 without mark") << QByteArray() << TextCoding::Utf8;
}

void TestBossQueue::roundTripThroughButtons()
{
    QFETCH(QByteArray, mark);
    QFETCH(TextCoding, encoding);
    QTemporaryDir dir;
    const QString source = dir.filePath("source.txt");
    const QString saved = dir.filePath("saved.txt");
    const QStringList lines{QStringLiteral("Кирпич - 1"), QStringLiteral("Дядя Миша - 3")};
    // The last line without its break.
    const int breakSize = encoding == TextCoding::Utf16LE ? 4 : 2;
    writeAll(source, writeQueueLines(lines, encoding).chopped(breakSize));

    BossFixture f;
    // A line that the load must replace; if it were kept, the comparison after the load would
    // fail.
    f.queue().bossQueue().append("old - 1");
    // Names the file for the next chooser, so the click that follows opens no dialog.
    MessageBox::setNextFileName(source);
    QTest::mouseClick(&f.queue().loadButton(), Qt::LeftButton);
    QCOMPARE(f.queue().lines(), lines); // the last line had no break

    // Added after the load, to show that the changed queue is still saved in the encoding of the
    // source file.
    f.queue().BossListAdd(QStringLiteral("Сизый"));
    MessageBox::setNextFileName(saved);
    QTest::mouseClick(&f.queue().saveButton(), Qt::LeftButton);
    const QByteArray bytes = readAll(saved);
    QVERIFY(bytes.startsWith(mark));
    QCOMPARE(bytes, writeQueueLines(lines + QStringList{QStringLiteral("Сизый - 1")}, encoding));
    // The length is given so that the zero bytes of the UTF-16 break are part of the comparison.
    QVERIFY(bytes.endsWith(encoding == TextCoding::Utf16LE ? QByteArray("\r\0\n\0", 4) : QByteArray("\r\n")));

    // Cancelling either chooser changes nothing.
    f.queue().bossQueue().clear();
    // Both prepared names are used up by now, so this chooser returns none, as if it had been
    // cancelled.
    QTest::mouseClick(&f.queue().loadButton(), Qt::LeftButton);
    QVERIFY(f.queue().isEmpty());
    QTest::mouseClick(&f.queue().saveButton(), Qt::LeftButton);
    // The queue is empty at this point, so a save that went through to this file would have
    // changed its bytes.
    QCOMPARE(readAll(saved), bytes);
    QVERIFY(MessageBox::shownBoxes().isEmpty());
}

// With no load before the save, no file has set the encoding. The expected bytes are Windows-1251
// on Windows and UTF-8 without a mark elsewhere.
void TestBossQueue::queueFromNoFileIsSavedInSystemCodePage()
{
    QTemporaryDir dir;
    BossFixture f;
    f.queue().BossListAdd(QStringLiteral("Бес"));
    MessageBox::setNextFileName(dir.filePath("queue.txt"));
    QTest::mouseClick(&f.queue().saveButton(), Qt::LeftButton);
#ifdef _WIN32
    QCOMPARE(readAll(dir.filePath("queue.txt")), QByteArray("\xc1\xe5\xf1 - 1\r\n"));
#else
    QCOMPARE(readAll(dir.filePath("queue.txt")), QByteArray("\xd0\x91\xd0\xb5\xd1\x81 - 1\r\n"));
#endif
}

// Both rows must end up in queue.txt: the first by having the ending added, the second by
// replacing a file that is already there.
void TestBossQueue::saveChooserAddsEndingAndAsksNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("name without an ending") << "queue";
    QTest::newRow("name of the existing file") << "queue.txt";
}

void TestBossQueue::saveChooserAddsEndingAndAsksNothing()
{
    QFETCH(QString, typed);
    QTemporaryDir dir;
    writeAll(dir.filePath("queue.txt"), "old\r\n");
    // A file with exactly the name typed in the first row. It shows whether the ending is added
    // before the file is chosen.
    writeAll(dir.filePath("queue"), "not a queue file\r\n");
    // The current folder belongs to the whole process. It is put back before the checks, because a
    // failed check leaves the function at once and later tests would run in a deleted folder.
    const QString folder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    BossFixture f;
    // Turns on real dialogs. This setting is shared by the tests as well, so it too is put back
    // before the checks.
    MessageBox::setNonInteractive(false);
    f.queue().BossListAdd(QStringLiteral("Бес"));

    // The real chooser: type the name and accept; any question it asks is answered Yes and noted.
    bool asked = false;
    QString startFolder;
    QString chosen;
    // The click below does not return while the modal chooser is open. A timer can still act,
    // because the chooser's own event loop delivers its timeouts.
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            asked = true;
            // A box without a Yes button is accepted instead, so that no dialog stays open and
            // holds up the test.
            box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
        } else if (auto* chooser = qobject_cast<QFileDialog*>(modal); chooser && startFolder.isEmpty()) {
            // Also marks the chooser as handled: the timer fires every 20 milliseconds, and a
            // filled startFolder keeps it from typing and accepting again.
            startFolder = chooser->directory().absolutePath();
            // This is the object name of the entry field inside Qt's own dialog; a native system
            // dialog has no such child.
            auto* nameEntry = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(nameEntry);
            nameEntry->setText(typed);
            // The signal carries the final path, so the added ending can be checked apart from
            // what was written to disk.
            connect(chooser, &QFileDialog::fileSelected, this, [&](const QString& file) { chosen = file; });
            // Queued: a question the chooser asks runs its own loop, in which this timer must fire.
            QMetaObject::invokeMethod(chooser, "accept", Qt::QueuedConnection);
        }
    });
    driver.start(20);
    QTest::mouseClick(&f.queue().saveButton(), Qt::LeftButton);
    driver.stop();
    MessageBox::setNonInteractive(true);
    QVERIFY(QDir::setCurrent(folder));

    QVERIFY2(!asked, "replacing a file asks no question");
    QCOMPARE(startFolder, QDir(dir.path()).absolutePath());
    QCOMPARE(chosen, QDir(dir.path()).absoluteFilePath("queue.txt"));
    QCOMPARE(readAll(dir.filePath("queue.txt")), writeQueueLines({QStringLiteral("Бес - 1")}, systemTextCoding()));
    QCOMPARE(readAll(dir.filePath("queue")), QByteArray("not a queue file\r\n"));
}

void TestBossQueue::unreadableAndUnwritableFiles()
{
    QTemporaryDir dir;
    BossFixture f;
    f.queue().bossQueue().append("kept - 1");
    MessageBox::setNextFileName(dir.filePath("missing.txt"));
    QTest::mouseClick(&f.queue().loadButton(), Qt::LeftButton);
    // A failed load leaves the queue as it was and shows one box, with a text in it.
    QCOMPARE(f.queue().lines(), QStringList{"kept - 1"});
    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    QVERIFY(!MessageBox::shownBoxes().first().text.isEmpty());

    // A file where the folder should be: the folder cannot be made, and the box says so.
    MessageBox::clearShown();
    writeAll(dir.filePath("file"), "x");
    const QString target = dir.filePath("file/sub/q.txt");
    MessageBox::setNextFileName(target);
    QTest::mouseClick(&f.queue().saveButton(), Qt::LeftButton);
    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    // The message shows the path with the system's separators. The second line comes from
    // writeFailureText, which is given the folder that could not be made, not the file.
    QCOMPARE(MessageBox::shownBoxes().first().text,
        QStringLiteral("Не удалось сохранить очередь в файл ") + QDir::toNativeSeparators(target) + u'\n'
            + writeFailureText({WriteFailure::FolderNotCreated, QFileInfo(target).absolutePath()}));
    QCOMPARE(f.queue().lines(), QStringList{"kept - 1"});
}

QTEST_MAIN(TestBossQueue)
#include "TestBossQueue.moc"
