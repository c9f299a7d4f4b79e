// SPDX-License-Identifier: GPL-3.0-or-later
// The reader over a file it did not write: rows that another program (or damage) put there.
#include "session/HistoryTable.h"
#include "shell/history/HistoryReader.h"
#include "shell/history/HistoryStore.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <sqlite3.h>

using namespace vortak;

namespace
{
const QString Vasya = QStringLiteral("Вася");
// These two stand for stored values at the edges of what the column can hold, used as figures to
// sum and, once, as a day.
constexpr qint64 Largest = std::numeric_limits<qint64>::max();
constexpr qint64 Smallest = std::numeric_limits<qint64>::min();

/// A day_totals row as another program may write it.
struct Row
{
    // The date as one decimal number, year then month then day: 20261203 is 3 December 2026.
    // Nothing here checks it, so a row can also carry 0 or a thirteenth month.
    qint64 day;
    const char* kind;
    const char16_t* detail;
    qint64 count;
    qint64 amount;
    // The default lets a row be listed with five values, as the shave rows are.
    qint64 total = 0;
};

/// A history the store set up (its schema, one account), with the rows added past it.
bool writeRows(const QString& path, const QList<Row>& rows)
{
    {
        // The inner scope destroys the store before the file is opened directly below, so the two
        // never hold it at once. The shave recorded here gives the file its account.
        HistoryStore store(path);
        store.record(HistoryEvent{QDateTime(QDate(2026, 12, 1), QTime(12, 0)), Vasya, HistoryKind::Shave, 1, 0, {}});
        store.flush();
    }
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE the open fails if the store left no file. The chain stops at the
    // first failure, and the DELETE drops the totals of the setup shave, so a test sees only its
    // own rows.
    bool written = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_exec(db, "DELETE FROM day_totals", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    written = written
        && sqlite3_prepare_v2(db,
               "INSERT INTO day_totals(account, day, kind, detail, count, amount, total) "
               "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
               -1, &insert, nullptr)
            == SQLITE_OK;
    const QByteArray account = Vasya.toUtf8();
    for (const Row& row : rows) {
        // Also keeps the binds away from a null statement when the open, the DELETE or the prepare
        // has failed.
        if (!written)
            break;
        const QByteArray detail = QString::fromUtf16(row.detail).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text at once, which the detail needs: its buffer
        // lives for one pass of the loop.
        sqlite3_bind_text(insert, 1, account.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, row.day);
        sqlite3_bind_text(insert, 3, row.kind, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, detail.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 5, row.count);
        sqlite3_bind_int64(insert, 6, row.amount);
        sqlite3_bind_int64(insert, 7, row.total);
        written = sqlite3_step(insert) == SQLITE_DONE;
        // A stepped statement must be reset before it takes new values. Old bindings survive a
        // reset, but each pass sets all seven again.
        sqlite3_reset(insert);
    }
    // The statement goes first, because sqlite3_close refuses a connection that still has one.
    // Both calls accept null, so the failure paths end here too.
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return written;
}

HistoryDay day(QDate date, std::map<HistoryKind, HistoryFigures> kinds,
    std::map<HistoryKind, std::map<QString, HistoryFigures>> details = {})
{
    return HistoryDay{date, std::move(kinds), std::move(details)};
}
} // namespace

// Qt needs these at global scope, outside the unnamed namespace, before the lists can travel
// through the test tables as QVariant.
Q_DECLARE_METATYPE(QList<Row>)
Q_DECLARE_METATYPE(QList<HistoryDay>)

class TestHistoryReader final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsOfADamagedFile_data();
    void rowsOfADamagedFile();
    void rangesThatReachFar_data();
    void rangesThatReachFar();
};

void TestHistoryReader::rowsOfADamagedFile_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QList<HistoryDay>>("expected");
    const QDate dec3(2026, 12, 3);
    const HistoryDay shaved = day(dec3, {{HistoryKind::Shave, {1, 1, 0}}});
    const Row shave{20261203, "shave", u"", 1, 1};
    // A day that is no date is no row of the reader's: first (where there was no day before it to
    // add to), between two dates, or past any date the column holds.
    QTest::newRow("day 0 first") << QList<Row>{{0, "shave", u"", 5, 5}, shave} << QList<HistoryDay>{shaved};
    // With nothing valid left, the answer is an empty list and not a day without figures.
    QTest::newRow("day 0 alone") << QList<Row>{{0, "shave", u"", 5, 5}} << QList<HistoryDay>{};
    QTest::newRow("negative day first") << QList<Row>{{-20261203, "shave", u"", 5, 5}, shave}
                                        << QList<HistoryDay>{shaved};
    // 20261200 lies just below 20261203 as a number, so it passes for a neighbouring day unless
    // its day part is checked.
    QTest::newRow("day 0 of a month") << QList<Row>{{20261200, "shave", u"", 5, 5}, shave} << QList<HistoryDay>{shaved};
    QTest::newRow("thirteenth month") << QList<Row>{shave, {20261301, "shave", u"", 5, 5}} << QList<HistoryDay>{shaved};
    QTest::newRow("past the years") << QList<Row>{shave, {Largest, "shave", u"", 5, 5}} << QList<HistoryDay>{shaved};
    // Sums of rows of one kind and day stop at the 64-bit limits rather than wrap round.
    QTest::newRow("sums past the largest")
        << QList<Row>{{20261203, "boss_won", u"Лысый - Обычный", Largest, Largest, Largest},
               {20261203, "boss_won", u"Лысый - Сложный", 1, 1, 1}}
        << QList<HistoryDay>{day(dec3, {{HistoryKind::BossWon, {Largest, Largest, Largest}}},
               {{HistoryKind::BossWon,
                   {{QStringLiteral("Лысый - Обычный"), {Largest, Largest, Largest}},
                       {QStringLiteral("Лысый - Сложный"), {1, 1, 1}}}}})};
    // The same limit from below: Smallest plus -1 stays Smallest for the kind, while each detail
    // keeps its own figures.
    QTest::newRow("sums past the smallest")
        << QList<Row>{{20261203, "hit", u"Удар", Smallest, Smallest, Smallest}, {20261203, "hit", u"Пинок", -1, -1, -1}}
        << QList<HistoryDay>{day(dec3, {{HistoryKind::Hit, {Smallest, Smallest, Smallest}}},
               {{HistoryKind::Hit,
                   {{QStringLiteral("Удар"), {Smallest, Smallest, Smallest}},
                       {QStringLiteral("Пинок"), {-1, -1, -1}}}}})};
}

void TestHistoryReader::rowsOfADamagedFile()
{
    QFETCH(QList<Row>, rows);
    QFETCH(QList<HistoryDay>, expected);
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.history.sqlite"));
    QVERIFY(writeRows(path, rows));
    // The range is far wider than the dates of the valid rows, so none of them is lost to its
    // ends.
    const QList<HistoryDay> days = HistoryReader(path).days(Vasya, QDate(-300000, 1, 1), QDate(300000, 1, 1));
    QCOMPARE(days, expected);
    // The table over them, as "Статистика" and vortak --stats show it.
    const HistoryTable table = HistoryTable::build(days);
    // One table row for each day; for "day 0 alone" both sizes are 0 and the loop below has
    // nothing to check.
    QCOMPARE(table.rows.size(), expected.size());
    for (const QStringList& row : table.rows)
        QVERIFY2(!row.constFirst().isEmpty(), qPrintable(row.join(u'|')));
}

void TestHistoryReader::rangesThatReachFar_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    const QDate today = QDate::currentDate();
    // The first days of vortak --stats --days N for any N a whole number holds, and beyond.
    QTest::newRow("a hundred years") << today.addDays(-36600) << today;
    QTest::newRow("a million days") << today.addDays(-1000000) << today;
    // N days counted with today begin N - 1 days back, hence 1 minus the largest int.
    QTest::newRow("the largest whole number of days") << today.addDays(1 - std::numeric_limits<int>::max()) << today;
    // The range starts on the very day of the stored row, so its first day has to be included.
    QTest::newRow("to far ahead") << QDate(2026, 12, 3) << QDate(300000, 1, 1);
    // QDate has no year 0: the year before 1 is -1. Here the stored row lies on the last day of
    // the range, which has to be included too.
    QTest::newRow("the year before the first") << QDate(-1, 1, 1) << QDate(2026, 12, 3);
}

void TestHistoryReader::rangesThatReachFar()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.history.sqlite"));
    QVERIFY(writeRows(path, {{20261203, "shave", u"", 1, 1}}));
    QCOMPARE(HistoryReader(path).days(Vasya, from, to),
        QList<HistoryDay>{day(QDate(2026, 12, 3), {{HistoryKind::Shave, {1, 1, 0}}})});
}

QTEST_GUILESS_MAIN(TestHistoryReader)
#include "TestHistoryReader.moc"
