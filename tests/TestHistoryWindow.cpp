// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/history/HistoryStore.h"
#include "ui/HistoryWindow.h"
#include "ui/widgets/MessageBox.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <cmath>
#include <limits>
#include <memory>
#include <sqlite3.h>

using namespace vortak;

namespace
{
// Drives the statistics window as a player would, through its account and period boxes, its
// buttons and its charts, on a real HistoryStore in a temporary directory. init() gives a test a
// new file with known events and a window over it; cleanup() takes them down again. Dates are
// counted back from today, because the window's periods are too. Questions and file names are
// answered through static settings of MessageBox, which have to be set before the click that asks.
// Tests that need a blocked, newer or locked file swap in a store and window of their own.
const QString Vasya = QStringLiteral("Вася");
const QString Petya = QStringLiteral("Петя");

// The day that many days ago, written as the table's first column writes it.
QString dayText(int back)
{
    return QDate::currentDate().addDays(-back).toString(QStringLiteral("dd.MM.yyyy"));
}

// A cell without an item gives an empty text, so the list has one entry per column and can be
// compared whole.
QStringList rowTexts(const QTableWidget& table, int row)
{
    QStringList texts;
    for (int column = 0; column < table.columnCount(); ++column)
        texts << (table.item(row, column) ? table.item(row, column)->text() : QString());
    return texts;
}

// Unlike rowTexts(), this expects a header item in every column.
QStringList headerTexts(const QTableWidget& table)
{
    QStringList texts;
    for (int column = 0; column < table.columnCount(); ++column)
        texts << table.horizontalHeaderItem(column)->text().replace(u'\n', u' '); // long titles take two lines
    return texts;
}

// The points or bar values a chart shows, summed over its series.
// The labels the axis draws at its ticks, each a whole number or not.
QStringList tickLabels(const QValueAxis& axis, bool& whole)
{
    // The ticks are worked out as the axis spaces them, evenly from min to max with both ends
    // included. Five ticks from 0 to 4 give 0, 1, 2, 3, 4; five from 0 to 3 are 0.75 apart, and
    // whole becomes false.
    QStringList labels;
    // The spacing divides by the number of ticks less one, so fewer than two cannot count as
    // whole. Once false, the flag stays false through the loop.
    whole = axis.tickCount() >= 2;
    for (int tick = 0; tick < axis.tickCount(); ++tick) {
        const qreal value = axis.min() + tick * (axis.max() - axis.min()) / (axis.tickCount() - 1);
        // Rounding in the division may leave a whole tick slightly off. The tolerance is 1e-9 up
        // to a value of 1 and grows with it beyond: 1e-6 at 1000.
        whole = whole && std::abs(value - std::round(value)) < 1e-9 * std::max(1.0, std::abs(value));
        labels << QString::number(std::llround(value)); // as "%d" shows it
    }
    return labels;
}

// The same even spacing in milliseconds since the epoch. Multiplying before dividing puts the last
// tick exactly on max. The labels use the axis's own format, so two that are equal here would also
// look alike to the player.
QStringList tickLabels(const QDateTimeAxis& axis)
{
    QStringList labels;
    const qint64 from = axis.min().toMSecsSinceEpoch();
    const qint64 to = axis.max().toMSecsSinceEpoch();
    for (int tick = 0; tick < axis.tickCount(); ++tick)
        labels << QDateTime::fromMSecsSinceEpoch(from + tick * (to - from) / (axis.tickCount() - 1))
                      .toString(axis.format());
    return labels;
}

// Null when the chart has no axis in that direction or its first one is of another type, so a
// caller verifies the result before using it.
template <class Axis> Axis* axisOf(const QChartView& view, Qt::Orientation orientation)
{
    return qobject_cast<Axis*>(view.chart()->axes(orientation).value(0));
}

// Mixes two measures on purpose: a line adds its number of points, whatever their values, while
// bars add the values themselves. Two refreshes therefore give 2, and bars of 8 and 8 give 16.
qreal shownTotal(const QChartView& view)
{
    qreal total = 0;
    for (QAbstractSeries* series : view.chart()->series()) {
        if (auto* line = qobject_cast<QLineSeries*>(series))
            total += line->count();
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
            for (const QBarSet* set : bars->barSets())
                total += set->sum();
        }
    }
    return total;
}
} // namespace

// QtTest calls init() and cleanup() around each test and each data row, so a row also starts with
// a new store and window. The object itself, with its directory, is shared by the whole run.
class TestHistoryWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void opensOnTheLastThirtyDays();
    void chartsShowTheHistory();
    void periodChangesTheRows_data();
    void periodChangesTheRows();
    void exportWritesCsvForExcel();
    void exportSuggestsTheAccountAndDayInDocuments();
    void chartsTakeThePalette();
    void clearingAsksFirst();
    void saysWhyNothingIsRecorded_data();
    void saysWhyNothingIsRecorded();
    void saysThatNewerFiguresWait();
    void chartTicksAreWholeNumbers_data();
    void chartTicksAreWholeNumbers();
    void timeTicksTellTheirMomentsApart_data();
    void timeTicksTellTheirMomentsApart();

private:
    // Members are destroyed in reverse order, so the window goes before the store it was built on,
    // and the store before the directory that holds its file.
    QTemporaryDir m_dir;
    std::unique_ptr<HistoryStore> m_store;
    std::unique_ptr<HistoryWindow> m_window;
};

void TestHistoryWindow::initTestCase()
{
    // Nobody is there to click, so a box that waited for an answer would hang the run.
    MessageBox::setNonInteractive(true);
}

// Vasya: today, three days ago and thirty-five days ago; Petya: today. Each store is a new file.
void TestHistoryWindow::init()
{
    // Static, so the number goes on from test to test: m_dir outlives them, and a repeated name
    // would bring back an earlier test's history.
    static int file = 0;
    m_store = std::make_unique<HistoryStore>(m_dir.filePath(QStringLiteral("config%1.history.sqlite").arg(++file)));
    // Midday keeps the events on the day meant, the one recorded 60 seconds later included.
    const QDateTime noon(QDate::currentDate(), QTime(12, 0));
    // Three days back is inside the week; thirty-five is outside the month and shows only under
    // the whole history. The cigarettes come to 100, 103 and 135. The newest day is recorded
    // first, so the rising order the tests expect has to come from reading, not from the order of
    // recording.
    for (int back : {0, 3, 35}) {
        const QDateTime when = noon.addDays(-back);
        m_store->record(HistoryEvent{when, Vasya, HistoryKind::Cigarettes, 100 + back, 0, {}});
        m_store->record(HistoryEvent{when, Vasya, HistoryKind::BossWon, 1, 0, QStringLiteral("Лысый - Обычный")});
        m_store->record(
            HistoryEvent{when.addSecs(60), Vasya, HistoryKind::BossWon, 1, 0, QStringLiteral("Пахан - Сложный")});
        m_store->record(HistoryEvent{when, Vasya, HistoryKind::FriendRun, 8, 10, QStringLiteral("Бицуха")});
        m_store->record(HistoryEvent{when, Vasya, HistoryKind::DuelWon, 4, 0, {}});
        m_store->record(HistoryValue{when, Vasya, QStringLiteral("Авторитет"), QString::number(1000 - back)});
        m_store->record(HistoryValue{when, Vasya, QStringLiteral("Рубли"), QString::number(50 + back)});
    }
    m_store->record(HistoryEvent{noon, Petya, HistoryKind::Shave, 1, 0, {}});
    // The window shows what the file holds, so the events have to be written before a test opens
    // it.
    m_store->flush();
    m_window = std::make_unique<HistoryWindow>(*m_store);
}

void TestHistoryWindow::cleanup()
{
    // The window was given the store by reference, so it has to go first.
    m_window.reset();
    m_store.reset();
    // The list of shown boxes is static; left alone, it would upset the counts in
    // clearingAsksFirst().
    MessageBox::clearShown();
}

void TestHistoryWindow::opensOnTheLastThirtyDays()
{
    m_window->showFor(Petya);
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Статистика"));
    // The logged-in account first, then the others.
    QCOMPARE(m_window->accountBox().count(), 2);
    QCOMPARE(m_window->accountBox().itemText(0), Petya);
    QCOMPARE(m_window->accountBox().itemText(1), Vasya);
    QCOMPARE(m_window->periodBox().currentText(), QStringLiteral("Месяц"));
    QTableWidget& table = m_window->table();
    QCOMPARE(headerTexts(table), QStringList({QStringLiteral("День"), QStringLiteral("Бритьё")}));
    // One day and the totals, which are the last row of the same table.
    QCOMPARE(table.rowCount(), 2);

    // Changing the account refills the same table widget, so the reference taken above is still
    // good.
    m_window->accountBox().setCurrentIndex(1);
    QCOMPARE(headerTexts(table),
        QStringList({QStringLiteral("День"), QStringLiteral("Сиги"), QStringLiteral("Боссы побеждено"),
            QStringLiteral("Прокачка друзьям"), QStringLiteral("Дуэли: победы"), QStringLiteral("Дуэли: рейтинг")}));
    // Thirty-five days ago is outside the month.
    QCOMPARE(table.rowCount(), 3);
    // The older day comes first. Its two boss wins are counted as one figure though the bosses
    // differ, and its single duel gives both a win and a rating of 4.
    QCOMPARE(rowTexts(table, 0),
        QStringList({dayText(3), QStringLiteral("103"), QStringLiteral("2"), QStringLiteral("8 из 10"),
            QStringLiteral("1"), QStringLiteral("4")}));
    QCOMPARE(rowTexts(table, 1),
        QStringList({dayText(0), QStringLiteral("100"), QStringLiteral("2"), QStringLiteral("8 из 10"),
            QStringLiteral("1"), QStringLiteral("4")}));
    // Only the two days shown are added: 103 + 100 = 203 cigarettes, without the 135 of the older
    // day.
    QCOMPARE(rowTexts(table, 2),
        QStringList({QStringLiteral("Всего"), QStringLiteral("203"), QStringLiteral("4"), QStringLiteral("16 из 20"),
            QStringLiteral("2"), QStringLiteral("8")}));
}

void TestHistoryWindow::chartsShowTheHistory()
{
    m_window->showFor(Vasya);
    const QList<QChartView*> views = m_window->chartViews();
    QCOMPARE(views.size(), 4);
    // Авторитет and Рубли: a point per refresh of the month.
    QCOMPARE(shownTotal(*views.at(0)), 2.0);
    QCOMPARE(shownTotal(*views.at(1)), 2.0);
    auto* authority = qobject_cast<QLineSeries*>(views.at(0)->chart()->series().value(0));
    QVERIFY(authority);
    // Points run from old to new, so the second is today's 1000; the first would be 997.
    QCOMPARE(authority->at(1).y(), 1000.0);
    // The boss wins stacked by boss; the friend runs' counted friends and the duels won.
    const auto* bosses = qobject_cast<QAbstractBarSeries*>(views.at(2)->chart()->series().value(0));
    QVERIFY(bosses);
    // One bar set per boss, labelled with the name alone: the difficulty after the dash is
    // dropped.
    QCOMPARE(bosses->count(), 2);
    QCOMPARE(bosses->barSets().at(0)->label(), QStringLiteral("Лысый"));
    QCOMPARE(bosses->barSets().at(1)->label(), QStringLiteral("Пахан"));
    QCOMPARE(shownTotal(*views.at(2)), 4.0);
    // Two runs with 8 friends counted in each, and two duels won.
    QCOMPARE(shownTotal(*views.at(3)), 16.0 + 2.0);

    // The period's number doubles as its index in the box, so the entries have to stay in the
    // order of the enum. The view pointers fetched earlier are used again below, so a change of
    // period has to redraw the charts inside the same views.
    m_window->periodBox().setCurrentIndex(int(HistoryWindow::Period::All));
    QCOMPARE(shownTotal(*views.at(0)), 3.0);
    QCOMPARE(shownTotal(*views.at(2)), 6.0);
}

void TestHistoryWindow::periodChangesTheRows_data()
{
    // The month has no row here, as opensOnTheLastThirtyDays() covers it.
    QTest::addColumn<HistoryWindow::Period>("period");
    QTest::addColumn<QStringList>("days");
    QTest::newRow("День") << HistoryWindow::Period::Day << QStringList{dayText(0)};
    QTest::newRow("Неделя") << HistoryWindow::Period::Week << QStringList{dayText(3), dayText(0)};
    QTest::newRow("Всё") << HistoryWindow::Period::All << QStringList{dayText(35), dayText(3), dayText(0)};
}

void TestHistoryWindow::periodChangesTheRows()
{
    QFETCH(HistoryWindow::Period, period);
    QFETCH(QStringList, days);
    m_window->showFor(Vasya);
    m_window->periodBox().setCurrentIndex(int(period));
    QTableWidget& table = m_window->table();
    QStringList shown;
    for (int row = 0; row < table.rowCount(); ++row)
        shown << table.item(row, 0)->text();
    // Comparing the whole first column checks the number of days, their order and the closing
    // totals row at once.
    QCOMPARE(shown, days + QStringList{QStringLiteral("Всего")});
}

void TestHistoryWindow::exportWritesCsvForExcel()
{
    m_window->showFor(Vasya);
    const QString path = m_dir.filePath(QStringLiteral("статистика.csv"));
    // Set before the click, which asks for the name. The file is opened straight after it, so the
    // export has to be finished when the click returns.
    MessageBox::setNextFileName(path);
    QTest::mouseClick(&m_window->exportButton(), Qt::LeftButton);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // The first three bytes are the byte-order mark. Splitting at the line feed alone leaves the
    // carriage return on each line, so the comparisons below check the CRLF as well.
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    QCOMPARE(lines.size(), 5); // the titles, two days, the totals, and nothing after the last CRLF
    QCOMPARE(lines.at(0),
        QStringLiteral("День;Сиги;Боссы побеждено;Прокачка друзьям;Дуэли: победы;Дуэли: рейтинг\r").toUtf8());
    // The same totals as the table shows, since the export covers the chosen account and period.
    QCOMPARE(lines.at(3), QStringLiteral("Всего;203;4;16 из 20;2;8\r").toUtf8());
    QVERIFY(lines.at(4).isEmpty());
}

void TestHistoryWindow::exportSuggestsTheAccountAndDayInDocuments()
{
    m_window->showFor(Vasya);
    MessageBox::setNextFileName(QString()); // the player cancels
    QTest::mouseClick(&m_window->exportButton(), Qt::LeftButton);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggestion is remembered even though the dialog was cancelled. The folder comes from
    // QStandardPaths because it differs between systems and users.
    QCOMPARE(MessageBox::lastSuggestedFileName(),
        QDir(documents).filePath(
            QStringLiteral("vortak-Вася-") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + u".csv"));
}

void TestHistoryWindow::chartsTakeThePalette()
{
    // A dark desktop's charts are dark, with light texts, not white.
    QPalette dark;
    // Window and Base get different greys so that the check below can tell which of them the
    // charts took.
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    // Set before the window is filled, so that the charts are drawn with it.
    QApplication::setPalette(dark);
    m_window->showFor(Vasya);
    const QList<QChartView*> views = m_window->chartViews();
    // Put back before the first comparison: a failed QCOMPARE leaves the function at once, and the
    // dark palette would stay for the tests that follow. The charts are still expected to have the
    // dark colours.
    QApplication::setPalette(QPalette());
    for (const QChartView* view : views) {
        const QChart& chart = *view->chart();
        QCOMPARE(chart.backgroundBrush().color(), QColor(35, 35, 35));
        QCOMPARE(chart.titleBrush().color(), QColor(230, 230, 230));
        for (const QAbstractAxis* axis : chart.axes())
            QCOMPARE(axis->labelsColor(), QColor(230, 230, 230));
    }
}

void TestHistoryWindow::clearingAsksFirst()
{
    m_window->showFor(Vasya);
    // Refused first: the question is shown and names the account, and the two days and the totals
    // are still there.
    MessageBox::setNextAnswer(false);
    QTest::mouseClick(&m_window->clearButton(), Qt::LeftButton);
    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    QVERIFY(MessageBox::shownBoxes().at(0).text.contains(Vasya));
    QCOMPARE(m_window->table().rowCount(), 3);

    MessageBox::setNextAnswer(true);
    QTest::mouseClick(&m_window->clearButton(), Qt::LeftButton);
    QCOMPARE(MessageBox::shownBoxes().size(), 2);
    // No rows at all: an empty history has no totals line either.
    QCOMPARE(m_window->table().rowCount(), 0);
    // The month alone would not show whether the day thirty-five days back had survived.
    m_window->periodBox().setCurrentIndex(int(HistoryWindow::Period::All));
    QCOMPARE(m_window->table().rowCount(), 0);
    // Only that account's history went.
    m_window->showFor(Petya);
    // The shave's day and the totals. An account whose history is gone also leaves the account
    // box.
    QCOMPARE(m_window->table().rowCount(), 2);
    QCOMPARE(m_window->accountBox().count(), 1);
}

void TestHistoryWindow::saysWhyNothingIsRecorded_data()
{
    // The place only picks the branch in the test. A %1 in the reason is filled in there, as the
    // folder's path is not known until the temporary directory exists.
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("remedy");
    QTest::newRow("no folder can be made")
        << "blocked" << QStringLiteral("папку «%1» не удаётся создать")
        << QStringLiteral("Проверьте, что на месте этой папки нет файла с тем же именем");
    QTest::newRow("a newer version's history")
        << "newer" << QStringLiteral("более новая версия") << QStringLiteral("Запустите более новую версию программы.");
}

void TestHistoryWindow::saysWhyNothingIsRecorded()
{
    QFETCH(QString, place);
    QFETCH(QString, reason);
    QFETCH(QString, remedy);
    // Lets go of the pair made by init(), the window first, before another store takes its place.
    m_window.reset();
    m_store.reset();
    const QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("config.history.sqlite"));
    if (place == QLatin1String("blocked")) {
        // A file where the history's folder would be.
        QVERIFY(QFile(dir.filePath(QStringLiteral("folder"))).open(QIODevice::WriteOnly));
        path = dir.filePath(QStringLiteral("folder/config.history.sqlite"));
        // The message shows the path as the system writes it, with backslashes on Windows, so the
        // expected text has to do the same.
        reason = reason.arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("folder"))));
    } else {
        {
            // Created and closed at once, which leaves a proper history file whose version can
            // then be raised.
            HistoryStore newer(path);
        }
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // user_version is a number SQLite keeps in the file's header for the program's own use.
        // Raising it to 2 makes the file look like the work of a later version.
        QCOMPARE(sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    m_store = std::make_unique<HistoryStore>(path);
    // Recording has to be harmless when the store cannot write; the event must not appear in the
    // table below.
    m_store->record(HistoryEvent{QDateTime::currentDateTime(), Vasya, HistoryKind::Shave, 1, 0, {}});
    m_window = std::make_unique<HistoryWindow>(*m_store);
    m_window->showFor(Vasya);
    QCOMPARE(m_window->table().rowCount(), 0);
    const QString status = m_window->statusLabel().text();
    // The status is put together from several parts: the empty period first, then that nothing is
    // being recorded, the reason and the remedy. Hence one startsWith and then contains.
    QVERIFY2(status.startsWith(QStringLiteral("За этот период ничего не записано")), qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("История не записывается")), qPrintable(status));
    QVERIFY2(status.contains(reason), qPrintable(status));
    // What to check, and no bare error code in its place.
    QVERIFY2(status.contains(remedy), qPrintable(status));
    QVERIFY2(!status.contains(QStringLiteral("SQLite")), qPrintable(status));
}

void TestHistoryWindow::saysThatNewerFiguresWait()
{
    // The same file, its store trying again soon and waiting briefly for a lock.
    const QString path = m_store->path();
    // The path was copied before this, since the store it came from is about to go.
    m_window.reset();
    m_store.reset();
    m_store = std::make_unique<HistoryStore>(path, HistoryStore::Log(),
        HistoryTuning{std::chrono::milliseconds(5), std::chrono::milliseconds(40), std::chrono::milliseconds(20)});
    m_window = std::make_unique<HistoryWindow>(*m_store);
    // Another program in a transaction on the file, as an sqlite3 shell would be.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    // The new store opens the file on its own thread meanwhile, and its first open rebuilds the WAL
    // index under a lock of its own for a moment.
    sqlite3_busy_timeout(other, 10000);
    // In WAL mode this shuts out other writers but not readers, so the window can still read the
    // file while the store's new event cannot get in.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // A second shave for the account, after the one init() wrote. It stays in the store's memory
    // until the lock is gone.
    m_store->record(HistoryEvent{QDateTime::currentDateTime(), Petya, HistoryKind::Shave, 1, 0, {}});

    // What the file holds, and that more waits.
    m_window->showFor(Petya);
    // The waiting shave is not added to the table; only the status line tells of it.
    QCOMPARE(rowTexts(m_window->table(), 0), QStringList({dayText(0), QStringLiteral("1")}));
    QString status = m_window->statusLabel().text();
    QVERIFY2(status.contains(QStringLiteral("Ещё не записано в файл: 1")), qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("файл занят другой программой")), qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("Закройте программу, которая держит файл.")), qPrintable(status));

    // Nothing was changed in this transaction; ending it simply frees the file for the store.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The store may need another attempt after the lock goes, so this repeats until nothing waits
    // or QtTest's timeout passes. The inner parentheses make the comma an operator: flush first,
    // then look at the state.
    QTRY_VERIFY((m_store->flush(), m_store->state().waiting == 0));
    // Reads the file again for the account already shown: one shave from init() and the one that
    // waited make 2.
    m_window->reload();
    QCOMPARE(rowTexts(m_window->table(), 0), QStringList({dayText(0), QStringLiteral("2")}));
    // With nothing waiting and no fault, the status line is empty.
    QCOMPARE(m_window->statusLabel().text(), QString());
}

void TestHistoryWindow::chartTicksAreWholeNumbers_data()
{
    QTest::addColumn<int>("wins");     // on the best day, which is today
    QTest::addColumn<qint64>("value"); // Авторитет and Рубли at the one refresh
    // A single value, and zero at that, gives a range without width, which the axis still has to
    // spread over distinct whole numbers.
    QTest::newRow("a new player's first win") << 1 << qint64(0);
    QTest::newRow("two wins") << 2 << qint64(7);
    QTest::newRow("three wins") << 3 << qint64(1000);
    QTest::newRow("seven wins") << 7 << qint64(-15);
    QTest::newRow("thirteen wins") << 13 << qint64(123456789);
    // Near the limits of qint64 neighbouring doubles are 1024 or more apart, so ticks set too
    // close together would fall on the same number and read alike.
    QTest::newRow("a busy day") << 1001 << std::numeric_limits<qint64>::max();
    QTest::newRow("the smallest value") << 1 << std::numeric_limits<qint64>::min();
}

void TestHistoryWindow::chartTicksAreWholeNumbers()
{
    QFETCH(int, wins);
    QFETCH(qint64, value);
    // An account init() does not use, so the figures are only those recorded here.
    const QString kolya = QStringLiteral("Коля");
    const QDateTime noon(QDate::currentDate(), QTime(12, 0));
    for (int win = 0; win < wins; ++win)
        m_store->record(HistoryEvent{noon, kolya, HistoryKind::BossWon, 1, 0, QStringLiteral("Лысый - Обычный")});
    // A second boss on another day gives the chart two sets and two days, while today stays at
    // least as good as any other.
    m_store->record(
        HistoryEvent{noon.addDays(-1), kolya, HistoryKind::BossWon, 1, 0, QStringLiteral("Пахан - Сложный")});
    m_store->record(HistoryEvent{noon, kolya, HistoryKind::DuelWon, 2, 0, {}});
    // Both value charts get the same figure, so one data row tests the two axes together.
    for (const char16_t* name : {u"Авторитет", u"Рубли"})
        m_store->record(HistoryValue{noon, kolya, QString::fromUtf16(name), QString::number(value)});
    m_store->flush();
    m_window->showFor(kolya);
    // Every chart's counts and values, ticked at whole numbers, no two alike, the best day within.
    for (QChartView* view : m_window->chartViews()) {
        const auto* y = axisOf<QValueAxis>(*view, Qt::Vertical);
        QVERIFY(y);
        bool whole = false;
        const QStringList labels = tickLabels(*y, whole);
        QVERIFY2(whole, qPrintable(view->chart()->title() + u": " + labels.join(u", ")));
        // A set drops repeats, so equal sizes mean that no label occurs twice.
        QCOMPARE(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size());
        QVERIFY2(labels.size() <= 6, qPrintable(labels.join(u", ")));
    }
    // The loop above has verified that this axis exists. For 7 wins, ticks at 0, 2, 4, 6, 8 would
    // do: whole, no more than six, and reaching past 7. The zero line, where bars start, has to be
    // in range too.
    QVERIFY(axisOf<QValueAxis>(*m_window->chartViews().at(2), Qt::Vertical)->max() >= wins);
    QVERIFY(axisOf<QValueAxis>(*m_window->chartViews().at(2), Qt::Vertical)->min() <= 0);
}

void TestHistoryWindow::timeTicksTellTheirMomentsApart_data()
{
    // Offsets in rising order; the test takes the last one as the present moment.
    QTest::addColumn<QList<int>>("minutes"); // of the refreshes, the last one now
    QTest::addColumn<bool>("hours");         // whether the ticks show the time of day
    // One moment has no length, so the axis has to widen it before six ticks can differ.
    QTest::newRow("one refresh") << QList<int>{0} << true;
    QTest::newRow("a morning") << QList<int>{0, 30, 90, 180} << true;
    QTest::newRow("into the night") << QList<int>{0, 13 * 60 + 50} << true;
    QTest::newRow("a day and a half") << QList<int>{0, 36 * 60} << true;
    // Six ticks over three days are 14.4 hours apart, so two of them can share a date and the time
    // is needed.
    QTest::newRow("three days") << QList<int>{0, 3 * 24 * 60} << true;
    // Over ten days the ticks are two days apart, and the date alone tells them apart.
    QTest::newRow("ten days") << QList<int>{0, 5 * 24 * 60, 10 * 24 * 60} << false;
}

void TestHistoryWindow::timeTicksTellTheirMomentsApart()
{
    QFETCH(QList<int>, minutes);
    QFETCH(bool, hours);
    const QString kolya = QStringLiteral("Коля");
    const QDateTime last = QDateTime::currentDateTime();
    for (const int minute : minutes) {
        // Shifts the offsets so that the last one is now: with 0, 30, 90, 180 the first refresh
        // was 180 minutes ago.
        const QDateTime when = last.addSecs(60 * (minute - minutes.constLast()));
        m_store->record(HistoryValue{when, kolya, QStringLiteral("Авторитет"), QString::number(1000 + minute)});
    }
    m_store->flush();
    m_window->showFor(kolya);
    const auto* x = axisOf<QDateTimeAxis>(*m_window->chartViews().at(0), Qt::Horizontal);
    QVERIFY(x);
    // No two ticks read the same.
    const QStringList labels = tickLabels(*x);
    QCOMPARE(labels.size(), 6);
    QVERIFY2(QSet<QString>(labels.cbegin(), labels.cend()).size() == labels.size(), qPrintable(labels.join(u", ")));
    QCOMPARE(x->format().contains(QLatin1String("HH")), hours);
    // The date, unless all of them are of one day.
    QCOMPARE(x->format().contains(QLatin1String("dd")), !hours || x->min().date() != x->max().date());
}

// Widgets and charts need a full QApplication, so this test has to have a platform to draw on.
QTEST_MAIN(TestHistoryWindow)
#include "TestHistoryWindow.moc"
