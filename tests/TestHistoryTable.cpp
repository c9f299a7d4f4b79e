// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/HistoryTable.h"
#include "shell/history/HistoryReader.h"
#include "shell/history/HistoryStore.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace vortak;

namespace
{
// Checks the day table made from stored history: its columns, cells and totals, its plain-text and
// CSV forms, and the name of the CSV file. The rowsColumnsAndTotals cases and the text test go the
// whole way, from events recorded in an SQLite file through the reader's day figures to
// HistoryTable::build. The tests of limits and damaged figures hand HistoryDay values straight to
// build instead. Results are compared as exact strings, so column order and number format are part
// of what is checked.
const QString Vasya = QStringLiteral("Вася");

// An event in short form. Only the time and kind have no default, so {"2026-12-03T12:30:00",
// HistoryKind::Shave} means an amount of 1, no detail and a total of 0. The braces in the cases
// fill the members by position, so a new member belongs at the end.
struct Happened
{
    // ISO text without an offset, which Qt reads as local time. The date has to fall in December
    // 2026, the only range daysOf() reads.
    const char* when;
    HistoryKind kind;
    qint64 amount = 1;
    const char16_t* detail = u"";
    // Used by friend runs: the friends gone through, of whom amount were counted, so 12 and 15
    // stand for "12 из 15".
    qint64 total = 0;
};

// The days of a real store's file: the figures the reader sums as the store writes them.
QList<HistoryDay> daysOf(const QList<Happened>& events, const QTemporaryDir& dir)
{
    // The store and the reader are both given this path; the file is their only link.
    const QString path = dir.filePath(QStringLiteral("config.history.sqlite"));
    {
        // The store lives only in this block, so it is gone before the reader opens the same file.
        // With no events it is still created, so the "nothing" case reads a real history without
        // days.
        HistoryStore store(path);
        for (const Happened& event : events) {
            const QDateTime when = QDateTime::fromString(QString::fromLatin1(event.when), Qt::ISODate);
            // A mistyped time stops a debug build here rather than turning up later as a missing
            // row.
            Q_ASSERT(when.isValid());
            store.record(
                HistoryEvent{when, Vasya, event.kind, event.amount, event.total, QString::fromUtf16(event.detail)});
        }
        // A recorded event may still be waiting in memory; it has to be in the file before the
        // reader looks.
        store.flush();
    }
    return HistoryReader(path).days(Vasya, QDate(2026, 12, 1), QDate(2026, 12, 31));
}
} // namespace

// Lets addColumn and QFETCH carry the list in a QVariant. The macro specialises a Qt template, so
// it stands outside the unnamed namespace and after Happened is complete.
Q_DECLARE_METATYPE(QList<Happened>)

class TestHistoryTable final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs a slot with the one named after it plus _data, and runs it once per row added
    // there.
    void rowsColumnsAndTotals_data();
    void rowsColumnsAndTotals();
    void sumsHoldAtTheLimits_data();
    void sumsHoldAtTheLimits();
    void damagedFriendRunAddsUpAsShown();
    void textAlignsTheColumns();
    void csvForExcel();
    void csvFileName_data();
    void csvFileName();
};

// The rows expected are the days alone; the totals line is a list of its own. In "amounts and
// counts" 3 December has 40 + 25 = 65 cigarettes, and 5 December adds 5, so the total is 70. In
// "lost duels' rating" the first day comes to 7 - 3 + 0 = 4 and the second to -2, leaving 2.
void TestHistoryTable::rowsColumnsAndTotals_data()
{
    QTest::addColumn<QList<Happened>>("events");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("totals");

    // Without days the title of the day column stays, but there is no totals line.
    QTest::newRow("nothing") << QList<Happened>{} << QStringList{QStringLiteral("День")} << QList<QStringList>{}
                             << QStringList{};
    // Amounts where the kind brings something, counts where it only happens; a day without events
    // is no row; only the kinds that happened get a column, in the table's order.
    QTest::newRow("amounts and counts") << QList<Happened>{{"2026-12-03T10:00:00", HistoryKind::Cigarettes, 40},
        {"2026-12-03T12:00:00", HistoryKind::Cigarettes, 25}, {"2026-12-03T12:30:00", HistoryKind::Shave},
        {"2026-12-05T09:00:00", HistoryKind::KeyBought, 3, u"Лысый"}, {"2026-12-05T09:10:00", HistoryKind::Shave},
        {"2026-12-05T09:20:00", HistoryKind::Shave}, {"2026-12-05T23:59:59", HistoryKind::Cigarettes, 5}}
                                        << QStringList{QStringLiteral("День"), QStringLiteral("Сиги"),
                                               QStringLiteral("Бритьё"), QStringLiteral("Ключи")}
                                        << QList<QStringList>{{QStringLiteral("03.12.2026"), QStringLiteral("65"),
                                                                  QStringLiteral("1"), QStringLiteral("0")},
                                               {QStringLiteral("05.12.2026"), QStringLiteral("5"), QStringLiteral("2"),
                                                   QStringLiteral("3")}}
                                        << QStringList{QStringLiteral("Всего"), QStringLiteral("70"),
                                               QStringLiteral("3"), QStringLiteral("3")};
    // Boss wins are counted whatever the boss; a duel's amount is the rating, its count the wins.
    QTest::newRow("bosses and duels")
        << QList<Happened>{{"2026-12-10T10:00:00", HistoryKind::BossStarted, 1, u"Лысый - Обычный"},
               {"2026-12-10T10:20:00", HistoryKind::BossWon, 1, u"Лысый - Обычный"},
               {"2026-12-10T11:00:00", HistoryKind::BossWon, 1, u"Пахан - Сложный"},
               {"2026-12-10T12:00:00", HistoryKind::DuelWon, 7}, {"2026-12-10T12:05:00", HistoryKind::DuelWon, 5},
               {"2026-12-10T12:10:00", HistoryKind::DuelLost, 0}}
        << QStringList{QStringLiteral("День"), QStringLiteral("Боссы начато"), QStringLiteral("Боссы побеждено"),
               QStringLiteral("Дуэли: победы"), QStringLiteral("Дуэли: поражения"), QStringLiteral("Дуэли: рейтинг")}
        << QList<QStringList>{{QStringLiteral("10.12.2026"), QStringLiteral("1"), QStringLiteral("2"),
               QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("12")}}
        << QStringList{QStringLiteral("Всего"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"),
               QStringLiteral("1"), QStringLiteral("12")};
    // A lost duel's rating counts as the attack window counts it; a day of losses alone has the column.
    QTest::newRow("lost duels' rating") << QList<Happened>{{"2026-12-11T12:00:00", HistoryKind::DuelWon, 7},
        {"2026-12-11T12:05:00", HistoryKind::DuelLost, -3}, {"2026-12-11T12:10:00", HistoryKind::DuelLost, 0},
        {"2026-12-12T09:00:00", HistoryKind::DuelLost, -2}}
                                        << QStringList{QStringLiteral("День"), QStringLiteral("Дуэли: победы"),
                                               QStringLiteral("Дуэли: поражения"), QStringLiteral("Дуэли: рейтинг")}
                                        << QList<QStringList>{{QStringLiteral("11.12.2026"), QStringLiteral("1"),
                                                                  QStringLiteral("2"), QStringLiteral("4")},
                                               {QStringLiteral("12.12.2026"), QStringLiteral("0"), QStringLiteral("1"),
                                                   QStringLiteral("-2")}}
                                        << QStringList{QStringLiteral("Всего"), QStringLiteral("1"),
                                               QStringLiteral("3"), QStringLiteral("2")};
    // Each kind of friend run its own column: friends counted of those gone through.
    QTest::newRow("friend runs")
        << QList<Happened>{{"2026-12-20T10:00:00", HistoryKind::FriendRun, 12, u"Бицуха", 15},
               {"2026-12-20T18:00:00", HistoryKind::FriendRun, 3, u"Бицуха", 4},
               {"2026-12-21T10:00:00", HistoryKind::FriendRun, 9, u"Харчки", 9}}
        << QStringList{QStringLiteral("День"), QStringLiteral("Прокачка друзьям"), QStringLiteral("Харчки друзьям")}
        << QList<QStringList>{{QStringLiteral("20.12.2026"), QStringLiteral("15 из 19"), QStringLiteral("0")},
               {QStringLiteral("21.12.2026"), QStringLiteral("0"), QStringLiteral("9 из 9")}}
        << QStringList{QStringLiteral("Всего"), QStringLiteral("15 из 19"), QStringLiteral("9 из 9")};
}

void TestHistoryTable::rowsColumnsAndTotals()
{
    QFETCH(QList<Happened>, events);
    QFETCH(QStringList, columns);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, totals);
    // Owned by the test, so the directory outlives the store and reader inside daysOf() and is
    // removed, file included, when the test ends.
    const QTemporaryDir dir;
    const HistoryTable table = HistoryTable::build(daysOf(events, dir));
    QCOMPARE(table.columns, columns);
    QCOMPARE(table.rows, rows);
    QCOMPARE(table.totals, totals);
    // The day rows decide emptiness, not the columns: even the empty table has one title.
    QCOMPARE(table.isEmpty(), rows.isEmpty());
}

void TestHistoryTable::sumsHoldAtTheLimits_data()
{
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("second");
    QTest::addColumn<QString>("total");
    constexpr qint64 Largest = std::numeric_limits<qint64>::max();
    constexpr qint64 Smallest = std::numeric_limits<qint64>::min();
    // A damaged or crafted file's figures: the totals stop at the limit rather than wrap round.
    QTest::newRow("past the largest") << Largest << qint64(1) << QString::number(Largest);
    // Plain 64-bit addition would wrap to -2 here.
    QTest::newRow("twice the largest") << Largest << Largest << QString::number(Largest);
    QTest::newRow("past the smallest") << Smallest << qint64(-1) << QString::number(Smallest);
    QTest::newRow("twice the smallest") << Smallest << Smallest << QString::number(Smallest);
    // A sum within the range must come out exact, not be pinned to the limit because one figure
    // touches it.
    QTest::newRow("back from the largest") << Largest << qint64(-1) << QString::number(Largest - 1);
    // The two limits differ by one in size, so their sum is -1 and nothing needs holding.
    QTest::newRow("largest and smallest") << Largest << Smallest << QStringLiteral("-1");
}

void TestHistoryTable::sumsHoldAtTheLimits()
{
    QFETCH(qint64, first);
    QFETCH(qint64, second);
    QFETCH(QString, total);
    // Puts one amount in four sums: the cigarettes, the friends counted, the friends gone through
    // and the rating from lost duels. Figures are given as count, amount, total. The count stays
    // 1, so two days make 2 losses however large the amounts are.
    const auto dayOf = [](QDate date, qint64 amount) {
        return HistoryDay{date, {{HistoryKind::Cigarettes, {1, amount, 0}}, {HistoryKind::DuelLost, {1, amount, 0}}},
            {{HistoryKind::FriendRun, {{QStringLiteral("Бицуха"), {1, amount, amount}}}}}};
    };
    const HistoryTable table =
        HistoryTable::build({dayOf(QDate(2026, 12, 1), first), dayOf(QDate(2026, 12, 2), second)});
    // The friend run is given only under its detail, with no figures for the kind as a whole, and
    // still gets its column. It also comes before the duels, whatever the order in the braces
    // above.
    QCOMPARE(table.columns,
        (QStringList{QStringLiteral("День"), QStringLiteral("Сиги"), QStringLiteral("Прокачка друзьям"),
            QStringLiteral("Дуэли: поражения"), QStringLiteral("Дуэли: рейтинг")}));
    QCOMPARE(table.totals,
        (QStringList{
            QStringLiteral("Всего"), total, total + QStringLiteral(" из ") + total, QStringLiteral("2"), total}));
}

// A damaged file's friend-run figures without a run (count 0, yet an amount): the cell shows what
// the totals add, rather than "0" over a total that counts it.
void TestHistoryTable::damagedFriendRunAddsUpAsShown()
{
    // Gives the kind and its one detail the same figures, so the two levels agree and only the
    // count is odd.
    const auto run = [](QDate date, HistoryFigures figures) {
        return HistoryDay{date, {{HistoryKind::FriendRun, figures}},
            {{HistoryKind::FriendRun, {{QStringLiteral("Бицуха"), figures}}}}};
    };
    // The second day has no run but 5 friends of 7, so the totals are 3 + 5 = 8 of 4 + 7 = 11.
    const HistoryTable table =
        HistoryTable::build({run(QDate(2026, 12, 1), {1, 3, 4}), run(QDate(2026, 12, 2), {0, 5, 7})});
    QCOMPARE(table.columns, (QStringList{QStringLiteral("День"), QStringLiteral("Прокачка друзьям")}));
    QCOMPARE(table.rows,
        (QList<QStringList>{{QStringLiteral("01.12.2026"), QStringLiteral("3 из 4")},
            {QStringLiteral("02.12.2026"), QStringLiteral("5 из 7")}}));
    QCOMPARE(table.totals, (QStringList{QStringLiteral("Всего"), QStringLiteral("8 из 11")}));
}

void TestHistoryTable::textAlignsTheColumns()
{
    const QTemporaryDir dir;
    // A column is as wide as its widest text, title and total included, with two spaces between
    // columns: 10 + 2 + 4 + 2 + 8 = 26 characters, which is also the length of the dashed line.
    const HistoryTable table = HistoryTable::build(daysOf(
        {{"2026-12-03T10:00:00", HistoryKind::Cigarettes, 1250}, {"2026-12-04T10:00:00", HistoryKind::Cigarettes, 5},
            {"2026-12-04T11:00:00", HistoryKind::UrgentTask, 1, u"Собрать сиги"}},
        dir));
    // The days left-aligned, the figures right-aligned under titles in Russian.
    QCOMPARE(table.text(),
        QStringLiteral("День        Сиги  Срочняки\n"
                       "03.12.2026  1250         0\n"
                       "04.12.2026     5         1\n"
                       "--------------------------\n"
                       "Всего       1255         1\n"));
}

void TestHistoryTable::csvForExcel()
{
    // Filled by hand, as built tables have no field that needs quoting. The cell 1 из "2" has its
    // quotes doubled and is then wrapped in a pair of its own, while 1 из 2 stays bare.
    HistoryTable table;
    table.columns = {QStringLiteral("День"), QStringLiteral("Прокачка; друзьям"), QStringLiteral("Сиги")};
    table.rows = {{QStringLiteral("03.12.2026"), QStringLiteral("1 из \"2\""), QStringLiteral("5")}};
    table.totals = {QStringLiteral("Всего"), QStringLiteral("1 из 2"), QStringLiteral("5")};
    // A byte-order mark, ";" between fields, quotes around a field with ";" or a quote, CRLF.
    QCOMPARE(table.csv(),
        QByteArray("\xEF\xBB\xBF")
            + QStringLiteral("День;\"Прокачка; друзьям\";Сиги\r\n"
                             "03.12.2026;\"1 из \"\"2\"\"\";5\r\n"
                             "Всего;1 из 2;5\r\n")
                  .toUtf8());
}

void TestHistoryTable::csvFileName_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("name");
    QTest::newRow("Cyrillic") << Vasya << QStringLiteral("vortak-Вася-2026-12-03.csv");
    // The dot at the end of the account may stay: the date and extension follow it, so the file
    // name itself does not end in a dot, which Windows would not keep.
    QTest::newRow("spaces and dots") << QStringLiteral("Вован Демо.")
                                     << QStringLiteral("vortak-Вован Демо.-2026-12-03.csv");
    // What Windows or Linux refuse in a file name, and what a name may not hold at all.
    QTest::newRow("forbidden") << QStringLiteral("a/b\\c:d*e?f\"g<h>i|j")
                               << QStringLiteral("vortak-a_b_c_d_e_f_g_h_i_j-2026-12-03.csv");
    // One underscore per character, as with the forbidden ones above, so the name keeps its
    // length.
    QTest::newRow("control characters") << QStringLiteral("x\ty\nz") << QStringLiteral("vortak-x_y_z-2026-12-03.csv");
}

void TestHistoryTable::csvFileName()
{
    QFETCH(QString, account);
    QFETCH(QString, name);
    // A fixed day keeps the expected names independent of when the test runs.
    QCOMPARE(HistoryTable::csvFileName(account, QDate(2026, 12, 3)), name);
}

// The table needs no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestHistoryTable)
#include "TestHistoryTable.moc"
