// SPDX-License-Identifier: GPL-3.0-or-later
#include "FaultyVfs.h"
#include "shell/history/HistoryReader.h"
#include "shell/history/HistoryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace vortak;

// Drives HistoryStore and HistoryReader over real SQLite files in a temporary folder made anew for
// each test. Events and values go in through record(), reach the file at a flush() or at the end
// of the store, and are read back through HistoryReader or, past the program's code, through
// sqliteValue. Faults come from a second connection, from the FaultyVfs that main installs, or
// from this executable started again as a child that holds or writes the file. The FaultyVfs
// faults are shared by the whole process, so init() switches them off before each test.
Q_DECLARE_METATYPE(vortak::HistoryEvent)
Q_DECLARE_METATYPE(vortak::HistoryKind)
Q_DECLARE_METATYPE(vortak::HistoryDay)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace vortak
{
// What QCOMPARE prints of two days that differ.
char* toString(const HistoryDay& day)
{
    QString text = day.day.toString(Qt::ISODate);
    // Each kind prints as key=count/amount/total: three events that add up to 13 cigarettes give
    // "cigarettes=3/13/0".
    for (const auto& [kind, figures] : day.kinds)
        text += QStringLiteral(" %1=%2/%3/%4")
                    .arg(historyKey(kind))
                    .arg(figures.count)
                    .arg(figures.amount)
                    .arg(figures.total);
    for (const auto& [kind, details] : day.details) {
        for (const auto& [detail, figures] : details)
            text +=
                QStringLiteral(" [%1 %2]=%3/%4").arg(historyKey(kind), detail).arg(figures.count).arg(figures.amount);
    }
    // Qt Test frees the returned text with delete[], so it must come from qstrdup and not from a
    // buffer of the QString.
    return qstrdup(text.toUtf8().constData());
}
} // namespace vortak

namespace
{
const QString Vasya = QStringLiteral("Вася");
const QString Petya = QStringLiteral("Петя");

QDateTime at(const char* text)
{
    // The text is taken as local time and must carry its milliseconds, or it does not parse and
    // the assertion below stops a debug build.
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    Q_ASSERT(when.isValid());
    return when;
}

// The detail comes before the account here, so an event of another account has to pass {} for the
// detail first. The defaults make the shortest call one event of amount 1 for Vasya.
HistoryEvent happened(const char* when, HistoryKind kind, qint64 amount = 1, const QString& detail = {},
    const QString& account = Vasya, qint64 total = 0)
{
    return HistoryEvent{at(when), account, kind, amount, total, detail};
}

// An expected day. The figures are {count, amount, total}, and the details take part in the
// comparison: leaving them out claims that the day has none.
HistoryDay day(QDate date, std::map<HistoryKind, HistoryFigures> kinds,
    std::map<HistoryKind, std::map<QString, HistoryFigures>> details = {})
{
    return HistoryDay{date, std::move(kinds), std::move(details)};
}

// The store calls its log function on its worker thread.
class LogLines
{
public:
    // The returned function keeps a pointer to this object, and the store may still log while it
    // ends. The LogLines must therefore be declared before the store, so that it is destroyed
    // after it.
    HistoryStore::Log function()
    {
        return [this](const QString& line) {
            const std::lock_guard lock(m_mutex);
            m_lines.append(line);
        };
    }
    // Returns a copy made under the lock, so a test can go through the lines while the worker adds
    // more.
    QStringList lines() const
    {
        const std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

// The test's own look at the file, past the program's code.
QString sqliteValue(const QString& path, const QByteArray& sql)
{
    sqlite3* db = nullptr;
    QString result;
    // Opened without SQLITE_OPEN_CREATE: a missing file gives "cannot open" instead of a new empty
    // database, which foreignPlaceIsLeftUntouched uses to see that nothing is there.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        // Runs a single step, so the answer is the first column of the first row. A statement that
        // yields no row, such as CREATE TABLE or setting user_version, gives an empty string, and
        // a failed one "error: " with SQLite's message.
        const int code = sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK
            ? sqlite3_step(statement)
            : sqlite3_errcode(db);
        if (code == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        else if (code != SQLITE_DONE)
            result = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
        // A statement left unfinalized would make sqlite3_close refuse and keep the file open.
        // Finalizing the null pointer of a failed prepare does nothing.
        sqlite3_finalize(statement);
    } else {
        result = QStringLiteral("cannot open");
    }
    // SQLite usually hands out a connection even when the open fails, so it is closed on both
    // paths.
    sqlite3_close(db);
    return result;
}

// Another connection that holds the file, as an sqlite3 shell in a transaction or a backup tool
// would: writers wait for it, and with the file in its old journal mode readers too.
class Holder
{
public:
    /// Without a transaction it only keeps the file open, as a program that reads it now and then.
    explicit Holder(const QString& path, bool exclusive = true)
    {
        // A failed open or statement leaves held() false, which the tests check before they rely
        // on the lock. The SELECT needs the accounts table, so a store must have made the file
        // before; it reads to its end and keeps no lock, just the open connection.
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            m_held = sqlite3_exec(m_db, exclusive ? "BEGIN EXCLUSIVE" : "SELECT count(*) FROM accounts", nullptr,
                         nullptr, nullptr)
                == SQLITE_OK;
        m_exclusive = exclusive;
    }
    ~Holder() { release(); }
    // A copy would roll back and close the same connection a second time.
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool held() const { return m_held; }
    // May be called twice, as by a test and then by the destructor: the second call finds m_held
    // false and a null connection, and closing null does nothing.
    void release()
    {
        if (m_held && m_exclusive)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_held = false;
        sqlite3_close(m_db);
        m_db = nullptr;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
    bool m_exclusive = true;
};

// A second of the history at a hundred times its pace: tries every 40 ms instead of 10 s, so that
// six failed tries are a minute of a busy file.
constexpr HistoryTuning Quick{
    std::chrono::milliseconds(5), std::chrono::milliseconds(40), std::chrono::milliseconds(20), 4 * 1024 * 1024};

QStringList asideFiles(const QString& folder)
{
    // System brings in links that lead nowhere and Hidden the dot files, so an aside file of such
    // a kind is listed too.
    return QDir(folder).entryList({QStringLiteral("*.broken*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
}

// Empty for a place that cannot be opened. The before-and-after comparison in
// foreignPlaceIsLeftUntouched thus also works where there is no file to read.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The writer child of killDuringWritesKeepsWhatWasWritten: a hit a millisecond, never a flush of its
// own, and every 20th number on stdout once it is recorded.
int runWriter(const QString& path, const QString& account)
{
    HistoryStore store(path);
    for (qint64 number = 1;; ++number) {
        // The amount is the running number, so the parent can find a lost event: with no gap, the
        // largest amount equals the number of rows. The details go round through seven names.
        store.record(HistoryEvent{QDateTime::currentDateTime(), account, HistoryKind::Hit, number, 0,
            QStringLiteral("Удар %1").arg(number % 7)});
        if (number % 20 == 0) {
            std::printf("%lld\n", static_cast<long long>(number));
            // Standard output is a pipe here and would be buffered in blocks; without the flush
            // the parent would learn of the numbers much too late.
            std::fflush(stdout);
        }
        QThread::msleep(1);
    }
}

} // namespace

class TestHistoryStore final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void keysStayAsStored_data();
    void keysStayAsStored();
    void pathBesideConfig_data();
    void pathBesideConfig();

    void eventsSumUpByDay_data();
    void eventsSumUpByDay();
    void accountsAreListed();
    void valuesKeepWholeNumbers_data();
    void valuesKeepWholeNumbers();
    void valuesFormASeries();
    void secondStoreKeepsWhatFirstWrote();
    void recordsFromManyThreads();
    void clearRemovesHistory();
    void missingFileReadsEmpty();

    void unusableFileIsMovedAside_data();
    void unusableFileIsMovedAside();
    void nowhereToWriteRecordsNothing();
    void filesAreTheOwnersAlone_data();
    void filesAreTheOwnersAlone();
    void readerSeesRunningWriter();
    void killDuringWritesKeepsWhatWasWritten();

    void busyOrFullFileWaitsAndLosesNothing_data();
    void busyOrFullFileWaitsAndLosesNothing();
    void fullDiskAtEachStartMovesNothingAside_data();
    void fullDiskAtEachStartMovesNothingAside();
    void waitingStaysWithinTheMemoryCap_data();
    void waitingStaysWithinTheMemoryCap();
    void foreignPlaceIsLeftUntouched_data();
    void foreignPlaceIsLeftUntouched();
    void sumsStopAtTheEndOfTheRange_data();
    void sumsStopAtTheEndOfTheRange();
    void closeLeavesNoWriteAheadFiles();

private:
    // The folder changes with every init(), so the path holds for the current test row only.
    QString path() const { return m_dir->filePath(QStringLiteral("config.history.sqlite")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHistoryStore::init()
{
    // A failed check returns from its test at once and can leave a fault switched on. Clearing
    // both here keeps it from spreading to the next row.
    test::FaultyVfs::failWrites(0);
    test::FaultyVfs::refuseLocks(false);
    // Replacing the pointer deletes the previous folder with its files, so every row starts
    // without a history.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestHistoryStore::keysStayAsStored_data()
{
    QTest::addColumn<HistoryKind>("kind");
    QTest::addColumn<QString>("key");
    // These keys are what the file itself holds, as the queries for 'hit' and 'shave' below show.
    // A changed key would cut off the rows already written under the old one.
    const std::pair<HistoryKind, const char*> keys[] = {
        {HistoryKind::Cigarettes, "cigarettes"},
        {HistoryKind::Profit, "profit"},
        {HistoryKind::ToiletPaper, "toilet_paper"},
        {HistoryKind::Shave, "shave"},
        {HistoryKind::FreeCards, "free_cards"},
        {HistoryKind::PaidCards, "paid_cards"},
        {HistoryKind::MissionStep, "mission_step"},
        {HistoryKind::PresentsEaten, "presents_eaten"},
        {HistoryKind::StashFound, "stash_found"},
        {HistoryKind::BossStarted, "boss_started"},
        {HistoryKind::BossWon, "boss_won"},
        {HistoryKind::Hit, "hit"},
        {HistoryKind::WeaponUsed, "weapon_used"},
        {HistoryKind::BuffUsed, "buff_used"},
        {HistoryKind::KeyBought, "key_bought"},
        {HistoryKind::FriendRun, "friend_run"},
        {HistoryKind::DuelWon, "duel_won"},
        {HistoryKind::DuelLost, "duel_lost"},
        {HistoryKind::UrgentTask, "urgent_task"},
    };
    for (const auto& [kind, key] : keys)
        QTest::newRow(key) << kind << QString::fromLatin1(key);
}

void TestHistoryStore::keysStayAsStored()
{
    QFETCH(HistoryKind, kind);
    QFETCH(QString, key);
    QCOMPARE(historyKey(kind), key);
    QCOMPARE(historyKindOfKey(key), std::optional<HistoryKind>(kind));
    // The lookup takes the whole key in its exact case: "HIT" and "hit_more" are no kinds, and the
    // answer is empty rather than the nearest match.
    QCOMPARE(historyKindOfKey(key.toUpper()), std::nullopt);
    QCOMPARE(historyKindOfKey(QString(key + QStringLiteral("_more"))), std::nullopt);
}

void TestHistoryStore::pathBesideConfig_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("history");
    QTest::newRow("config.ini") << "/home/a/vortak/config.ini"
                                << "/home/a/vortak/config.history.sqlite";
    // Two configs in one folder must not share a history, so the file takes its name from the
    // config and not from the folder.
    QTest::newRow("second config in the folder") << "/home/a/vortak/twink.ini"
                                                 << "/home/a/vortak/twink.history.sqlite";
    // Only the part after the last dot is replaced: my.main.ini keeps "my.main".
    QTest::newRow("dots in the name") << "/home/a/my.main.ini"
                                      << "/home/a/my.main.history.sqlite";
    QTest::newRow("no suffix") << "/home/a/config"
                               << "/home/a/config.history.sqlite";
    QTest::newRow("relative") << "config.ini"
                              << "config.history.sqlite";
}

void TestHistoryStore::pathBesideConfig()
{
    QFETCH(QString, config);
    QFETCH(QString, history);
    QCOMPARE(HistoryStore::pathFor(config), history);
}

// Each row gives the events in the order they are recorded, the account and range to ask for, and
// the days expected back with their figures as {count, amount, total}.
void TestHistoryStore::eventsSumUpByDay_data()
{
    QTest::addColumn<QList<HistoryEvent>>("events");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<HistoryDay>>("expected");

    const QDate jan1(2027, 1, 1);
    const QDate jan2(2027, 1, 2);
    const QDate jan3(2027, 1, 3);
    using K = HistoryKind;
    const QString schnitzel = QStringLiteral("Шницель - обычный");
    const QString spider = QStringLiteral("Паук - героический");

    // Three events of 5, 7 and 1 make the figures {3, 13, 0}.
    QTest::newRow("amounts of one kind") << QList<HistoryEvent>{happened("2027-01-02 08:00:00.000", K::Cigarettes, 5),
        happened("2027-01-02 12:00:00.000", K::Cigarettes, 7), happened("2027-01-02 20:00:00.000", K::Cigarettes, 1)}
                                         << Vasya << jan1 << jan3
                                         << QList<HistoryDay>{day(jan2, {{K::Cigarettes, {3, 13, 0}}})};
    // The day is the local one. The first two events are 200 ms apart yet fall on two days; by
    // UTC, ten hours behind the zone main sets, both would land on 1 January.
    QTest::newRow("across midnight") << QList<HistoryEvent>{happened("2027-01-01 23:59:59.900", K::Profit, 100),
        happened("2027-01-02 00:00:00.100", K::Profit, 250), happened("2027-01-02 23:59:59.999", K::Shave)}
                                     << Vasya << jan1 << jan3
                                     << QList<HistoryDay>{day(jan1, {{K::Profit, {1, 100, 0}}}),
                                            day(jan2, {{K::Profit, {1, 250, 0}}, {K::Shave, {1, 1, 0}}})};
    // Wins and hits are also kept by detail. A hit without a name is an entry of its own under the
    // empty string, so the details still add up to the kind's count.
    QTest::newRow("boss wins by boss")
        << QList<HistoryEvent>{happened("2027-01-02 10:00:00.000", K::BossWon, 1, schnitzel),
               happened("2027-01-02 11:00:00.000", K::BossWon, 1, spider),
               happened("2027-01-02 12:00:00.000", K::BossWon, 1, schnitzel),
               happened("2027-01-02 12:00:01.000", K::Hit, 1, QStringLiteral("Удар")),
               happened("2027-01-02 12:00:02.000", K::Hit, 1, QString())}
        << Vasya << jan2 << jan2
        << QList<HistoryDay>{day(jan2, {{K::BossWon, {3, 3, 0}}, {K::Hit, {2, 2, 0}}},
               {{K::BossWon, {{schnitzel, {2, 2, 0}}, {spider, {1, 1, 0}}}},
                   {K::Hit, {{QString(), {1, 1, 0}}, {QStringLiteral("Удар"), {1, 1, 0}}}}})};
    // Cigarettes are not split by detail: "a" and "b" are summed to 7, and the day has no details
    // at all.
    QTest::newRow("a detail that does not count")
        << QList<HistoryEvent>{happened("2027-01-02 10:00:00.000", K::Cigarettes, 3, QStringLiteral("a")),
               happened("2027-01-02 11:00:00.000", K::Cigarettes, 4, QStringLiteral("b"))}
        << Vasya << jan2 << jan2 << QList<HistoryDay>{day(jan2, {{K::Cigarettes, {2, 7, 0}}})};
    // The totals are summed like the amounts: 8 of 10 and 3 of 10 give 11 of 20, for the kind and
    // for its detail.
    QTest::newRow("friend runs with totals")
        << QList<HistoryEvent>{happened(
                                   "2027-01-02 10:00:00.000", K::FriendRun, 8, QStringLiteral("Рейтинг"), Vasya, 10),
               happened("2027-01-02 11:00:00.000", K::FriendRun, 3, QStringLiteral("Рейтинг"), Vasya, 10)}
        << Vasya << jan2 << jan2
        << QList<HistoryDay>{
               day(jan2, {{K::FriendRun, {2, 11, 20}}}, {{K::FriendRun, {{QStringLiteral("Рейтинг"), {2, 11, 20}}}}})};
    QTest::newRow("two accounts") << QList<HistoryEvent>{happened("2027-01-02 10:00:00.000", K::DuelWon, 15),
        happened("2027-01-02 10:00:00.000", K::DuelWon, 40, {}, Petya),
        happened("2027-01-02 10:01:00.000", K::DuelLost, 1, {}, Petya)}
                                  << Petya << jan2 << jan2
                                  << QList<HistoryDay>{day(jan2, {{K::DuelWon, {1, 40, 0}}, {K::DuelLost, {1, 1, 0}}})};
    // The last day of the range is included as a whole, but an event at the very midnight that
    // follows belongs to the next day and stays out.
    QTest::newRow("days outside the range")
        << QList<HistoryEvent>{happened("2027-01-01 12:00:00.000", K::FreeCards),
               happened("2027-01-02 12:00:00.000", K::PaidCards), happened("2027-01-03 00:00:00.000", K::FreeCards)}
        << Vasya << jan2 << jan2 << QList<HistoryDay>{day(jan2, {{K::PaidCards, {1, 1, 0}}})};
    // A day without events is missing from the list; it does not come back as a day of zeros.
    QTest::newRow("a range with nothing") << QList<HistoryEvent>{happened("2027-01-01 12:00:00.000", K::FreeCards)}
                                          << Vasya << jan2 << jan3 << QList<HistoryDay>{};
}

void TestHistoryStore::eventsSumUpByDay()
{
    QFETCH(QList<HistoryEvent>, events);
    QFETCH(QString, account);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<HistoryDay>, expected);
    HistoryStore store(path());
    // Half in one write, half in the next: the day figures add up across transactions too.
    for (qsizetype i = 0; i < events.size(); ++i) {
        // With three events the flush after i = 1 writes two of them and the one after the loop
        // writes the third, so the second write must add to the day's figures instead of replacing
        // them.
        store.record(events[i]);
        if (i == events.size() / 2)
            store.flush();
    }
    store.flush();
    QCOMPARE(HistoryReader(path()).days(account, from, to), expected);
    // The figures are kept apart from the events, and match them.
    QCOMPARE(sqliteValue(path(), "SELECT count(*) FROM events"), QString::number(events.size()));
}

void TestHistoryStore::accountsAreListed()
{
    HistoryStore store(path());
    store.record(happened("2027-01-02 10:00:00.000", HistoryKind::Shave, 1, {}, Petya));
    // An account that has a value but no event is listed as well.
    store.record(HistoryValue{at("2027-01-02 10:00:00.000"), QStringLiteral("Аня"), QStringLiteral("Рубли"), "5"});
    store.record(happened("2027-01-02 10:00:00.000", HistoryKind::Shave, 1, {}, Vasya));
    store.record(happened("2027-01-02 11:00:00.000", HistoryKind::Shave, 1, {}, Petya));
    store.flush();
    // Sorted by name and not by the order of recording, and Petya appears once although he has two
    // events.
    QCOMPARE(HistoryReader(path()).accounts(), (QStringList{QStringLiteral("Аня"), Vasya, Petya}));
}

// The text is kept in every row; the number beside it is there only if the text is a whole number
// that fits 64 bits.
void TestHistoryStore::valuesKeepWholeNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("number");
    QTest::newRow("plain") << "1500" << std::optional<qint64>(1500);
    QTest::newRow("zero") << "0" << std::optional<qint64>(0);
    // Spaces may part the digits into groups of three after a first group of one to three digits.
    // That makes 1234567 of this row, while "1 23", "1234 567" and a double space further down
    // give no number.
    QTest::newRow("thousands") << "1 234 567" << std::optional<qint64>(1234567);
    QTest::newRow("non-breaking space") << QStringLiteral("12\u00A0345") << std::optional<qint64>(12345);
    QTest::newRow("minus") << "-15" << std::optional<qint64>(-15);
    QTest::newRow("plus") << "+3" << std::optional<qint64>(3);
    QTest::newRow("blanks around") << " 42 " << std::optional<qint64>(42);
    QTest::newRow("fraction") << "12.5" << std::optional<qint64>();
    QTest::newRow("decimal comma") << "12,5" << std::optional<qint64>();
    QTest::newRow("of a total") << "100/200" << std::optional<qint64>();
    QTest::newRow("words") << QStringLiteral("Смотрящий") << std::optional<qint64>();
    QTest::newRow("empty") << "" << std::optional<qint64>();
    QTest::newRow("sign alone") << "-" << std::optional<qint64>();
    QTest::newRow("short group") << "1 23" << std::optional<qint64>();
    QTest::newRow("long first group") << "1234 567" << std::optional<qint64>();
    QTest::newRow("two spaces") << "1  234" << std::optional<qint64>();
    // Twenty digits are past the largest 64-bit number, so the result is no number rather than a
    // wrapped or cut one. The next row is the largest value that still fits.
    QTest::newRow("too large") << "99999999999999999999" << std::optional<qint64>();
    QTest::newRow("largest") << "9223372036854775807" << std::optional<qint64>(9223372036854775807LL);
}

void TestHistoryStore::valuesKeepWholeNumbers()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, number);
    const QDateTime when = at("2027-01-02 10:00:00.000");
    {
        // The end of the block ends the store and writes the value, so the reader below finds it
        // without a flush.
        HistoryStore store(path());
        store.record(HistoryValue{when, Vasya, QStringLiteral("Рубли"), text});
    }
    const QList<HistoryPoint> points =
        HistoryReader(path()).values(Vasya, QStringLiteral("Рубли"), when.date(), when.date());
    // The text comes back exactly as recorded: " 42 " keeps its blanks beside the number 42.
    QCOMPARE(points, (QList<HistoryPoint>{HistoryPoint{when, number, text}}));
}

void TestHistoryStore::valuesFormASeries()
{
    const QString rubles = QStringLiteral("Рубли");
    const QString level = QStringLiteral("Уровень");
    HistoryStore store(path());
    // A minute before the range begins; the last value below comes the day after it ends. Both
    // must stay out of the series.
    store.record(HistoryValue{at("2027-01-01 23:59:00.000"), Vasya, rubles, "100"});
    store.record(HistoryValue{at("2027-01-02 00:01:00.000"), Vasya, rubles, "1 100"});
    store.record(HistoryValue{at("2027-01-02 00:01:00.000"), Vasya, level, "7"});
    store.record(HistoryValue{at("2027-01-02 00:02:00.000"), Petya, rubles, "9"});
    store.flush();
    store.record(HistoryValue{at("2027-01-03 08:00:00.000"), Vasya, rubles, QStringLiteral("нет")});
    store.record(HistoryValue{at("2027-01-04 08:00:00.000"), Vasya, rubles, "5"});
    store.flush();
    // Another value's name and another account's rubles are left out as well. The word "нет" stays
    // in the series as a point without a number, so a reader of the series must expect gaps.
    const QList<HistoryPoint> expected{
        {at("2027-01-02 00:01:00.000"), 1100, "1 100"},
        {at("2027-01-03 08:00:00.000"), std::nullopt, QStringLiteral("нет")},
    };
    QCOMPARE(HistoryReader(path()).values(Vasya, rubles, QDate(2027, 1, 2), QDate(2027, 1, 3)), expected);
}

void TestHistoryStore::secondStoreKeepsWhatFirstWrote()
{
    {
        HistoryStore first(path());
        first.record(happened("2027-01-02 10:00:00.000", HistoryKind::KeyBought, 2, QStringLiteral("Шницель")));
        first.record(HistoryValue{at("2027-01-02 10:00:00.000"), Vasya, QStringLiteral("Рубли"), "10"});
        // No flush: the end of the store writes what is queued.
    }
    {
        // Opens the file the first store left. Its event must add to the stored day, 2 + 3 = 5
        // over two events, and its value must join the first one.
        HistoryStore second(path());
        second.record(happened("2027-01-02 11:00:00.000", HistoryKind::KeyBought, 3, QStringLiteral("Шницель")));
        second.record(HistoryValue{at("2027-01-02 11:00:00.000"), Vasya, QStringLiteral("Рубли"), "20"});
    }
    const HistoryReader reader(path());
    const QDate jan2(2027, 1, 2);
    QCOMPARE(reader.days(Vasya, jan2, jan2),
        QList<HistoryDay>{day(jan2, {{HistoryKind::KeyBought, {2, 5, 0}}},
            {{HistoryKind::KeyBought, {{QStringLiteral("Шницель"), {2, 5, 0}}}}})});
    QCOMPARE(reader.values(Vasya, QStringLiteral("Рубли"), jan2, jan2).size(), 2);
}

void TestHistoryStore::recordsFromManyThreads()
{
    const QDate jan2(2027, 1, 2);
    HistoryStore store(path());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Nothing guards the store here: record() and flush() have to bear calls from several
        // threads at once, and each thread flushes four times, at i = 0, 500, 1000 and 1500, in
        // the middle of the others' records.
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 2000; ++i) {
                store.record(happened("2027-01-02 10:00:00.000", HistoryKind::Hit, t + 1, QStringLiteral("Удар")));
                if (i % 500 == 0)
                    store.flush();
            }
        });
    }
    // All records must be made before the last flush, since a flush can only write what was
    // recorded before it.
    for (std::thread& thread : threads)
        thread.join();
    store.flush();
    // Four threads of 2000 events make 8000, and the amounts 1 to 4 by thread make 2000 * 10 =
    // 20000. Any lost or doubled event shows in one of the two.
    QCOMPARE(HistoryReader(path()).days(Vasya, jan2, jan2),
        QList<HistoryDay>{day(jan2, {{HistoryKind::Hit, {8000, 2000 * (1 + 2 + 3 + 4), 0}}},
            {{HistoryKind::Hit, {{QStringLiteral("Удар"), {8000, 20000, 0}}}}})});
}

void TestHistoryStore::clearRemovesHistory()
{
    const QDate jan2(2027, 1, 2);
    const QString rubles = QStringLiteral("Рубли");
    HistoryStore store(path());
    store.record(happened("2027-01-02 10:00:00.000", HistoryKind::Shave));
    store.record(happened("2027-01-02 10:00:00.000", HistoryKind::Shave, 1, {}, Petya));
    store.record(HistoryValue{at("2027-01-02 10:00:00.000"), Vasya, rubles, "10"});
    store.flush();
    store.record(happened("2027-01-02 10:30:00.000", HistoryKind::Shave)); // queued before the clear: removed
    // The clear keeps its place among the records: it takes away Vasya's written and still queued
    // entries, but nothing recorded after it and nothing of Petya's.
    store.clear(Vasya);
    store.record(happened("2027-01-02 11:00:00.000", HistoryKind::ToiletPaper)); // after it: kept
    store.flush();
    {
        const HistoryReader reader(path());
        QCOMPARE(reader.days(Vasya, jan2, jan2), QList<HistoryDay>{day(jan2, {{HistoryKind::ToiletPaper, {1, 1, 0}}})});
        QVERIFY(reader.values(Vasya, rubles, jan2, jan2).isEmpty());
        QCOMPARE(reader.days(Petya, jan2, jan2), QList<HistoryDay>{day(jan2, {{HistoryKind::Shave, {1, 1, 0}}})});
        // Vasya is still listed because of the event recorded after his clear.
        QCOMPARE(reader.accounts(), (QStringList{Vasya, Petya}));
    }
    store.clearAll();
    // Clearing is queued like a record, so the file is empty only after the flush.
    store.flush();
    const HistoryReader reader(path());
    QVERIFY(reader.accounts().isEmpty());
    QVERIFY(reader.days(Petya, jan2, jan2).isEmpty());
    // Looks at the raw tables, since a reader that goes by the summed figures would not notice
    // events left behind.
    QCOMPARE(sqliteValue(path(), "SELECT (SELECT count(*) FROM events) + (SELECT count(*) FROM player_values)"),
        QStringLiteral("0"));
}

void TestHistoryStore::missingFileReadsEmpty()
{
    const HistoryReader reader(path());
    // A reader without a file answers each question with an empty list, so callers need no check
    // of their own before asking.
    QVERIFY(!reader.isOpen());
    QVERIFY(reader.accounts().isEmpty());
    QVERIFY(reader.days(Vasya, QDate(2020, 1, 1), QDate(2030, 1, 1)).isEmpty());
    QVERIFY(reader.values(Vasya, QStringLiteral("Рубли"), QDate(2020, 1, 1), QDate(2030, 1, 1)).isEmpty());
    QVERIFY2(!QFileInfo::exists(path()), "a reader must not create the file");
}

void TestHistoryStore::unusableFileIsMovedAside_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    // The reason is a piece of the log line expected for each kind of damage: bytes that are no
    // database are told apart from a database that is broken.
    QTest::newRow("garbage bytes") << "garbage" << QStringLiteral("это не база данных");
    QTest::newRow("truncated database") << "truncated" << QStringLiteral("повреждён");
    QTest::newRow("a page overwritten") << "page" << QStringLiteral("повреждён");
}

void TestHistoryStore::unusableFileIsMovedAside()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    const QDate jan2(2027, 1, 2);
    LogLines log;
    // The damage is done twice. The second time .broken is already taken, so the file must go to
    // .broken.1 and leave the first one alone.
    const QStringList asideNames{QStringLiteral(".broken"), QStringLiteral(".broken.1")};
    for (const QString& asideName : asideNames) {
        // A real history first, so that a truncated one has pages to lose.
        QFile::remove(path());
        {
            HistoryStore store(path());
            // Three thousand different details fill enough pages for the size checks below to
            // hold, so that cutting or overwriting the middle really hits data.
            for (int i = 0; i < 3000; ++i)
                store.record(
                    happened("2027-01-01 10:00:00.000", HistoryKind::Hit, 1, QStringLiteral("Удар %1").arg(i)));
        }
        QByteArray damaged;
        if (damage == QLatin1String("garbage")) {
            damaged = QByteArray(8192, '\0');
            for (char& byte : damaged)
                byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
            // SQLite knows its files by their first 16 bytes. A fixed text there makes sure that
            // the random bytes are never taken for a database.
            damaged.replace(0, 16, "no SQLite here..");
        } else if (damage == QLatin1String("truncated")) {
            damaged = readAll(path());
            QVERIFY(damaged.size() > 64 * 1024);
            damaged.truncate(damaged.size() / 2);
        } else if (damage == QLatin1String("page")) {
            // The header stays whole: only the check of the whole file finds this.
            damaged = readAll(path());
            QVERIFY(damaged.size() > 64 * 1024);
            // Overwrites 4096 bytes from the middle on and keeps the length, so neither the header
            // nor the file's size gives the damage away.
            for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 4096; ++i)
                damaged[i] = static_cast<char>(QRandomGenerator::global()->bounded(256));
        }
        QFile::remove(path());
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(damaged), damaged.size());
        }

        // The log is shared by both rounds; the count so far lets the check below look at the new
        // lines alone.
        const int linesBefore = static_cast<int>(log.lines().size());
        {
            HistoryStore store(path(), log.function());
            // Moving the file aside must not cost the event that is recorded right after the
            // start: it goes into the fresh file.
            store.record(happened("2027-01-02 10:00:00.000", HistoryKind::Shave));
            store.flush();
            QCOMPARE(HistoryReader(path()).days(Vasya, jan2, jan2),
                QList<HistoryDay>{day(jan2, {{HistoryKind::Shave, {1, 1, 0}}})});
        }
        const QStringList lines = log.lines().mid(linesBefore);
        QCOMPARE(lines.size(), 1);
        const QString aside = path() + asideName;
        QVERIFY2(lines.first().contains(QDir::toNativeSeparators(path())), qPrintable(lines.first()));
        // The closing quote is part of the match. Without it, ".broken" would also be found in a
        // line that names ".broken.1".
        QVERIFY2(lines.first().contains(QFileInfo(aside).fileName() + QStringLiteral("»")), qPrintable(lines.first()));
        QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
        // The moved file keeps the damaged bytes unchanged, so whatever can still be saved from it
        // is there.
        QCOMPARE(readAll(aside), damaged);
        QVERIFY(!QFileInfo::exists(path() + QStringLiteral(".broken.2")));
    }
}

void TestHistoryStore::nowhereToWriteRecordsNothing()
{
    // A file where the history's folder would be: nothing can be created, nothing moved aside.
    const QString blocker = m_dir->filePath(QStringLiteral("folder"));
    // The unnamed QFile creates the empty file and closes it at the end of the statement.
    QVERIFY(QFile(blocker).open(QIODevice::WriteOnly));
    const QString history = blocker + QStringLiteral("/config.history.sqlite");
    LogLines log;
    {
        HistoryStore store(history, log.function());
        // Three attempts must give one line in the log: the trouble is told once, not for each
        // write.
        for (int i = 0; i < 3; ++i) {
            store.record(happened("2027-01-02 10:00:00.000", HistoryKind::Shave));
            store.flush();
        }
    }
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().contains(QStringLiteral("не записывается")), qPrintable(log.lines().first()));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"folder"});
}

void TestHistoryStore::filesAreTheOwnersAlone_data()
{
    QTest::addColumn<bool>("existedReadable");
    QTest::newRow("new file") << false;
    QTest::newRow("a file readable by all") << true;
}

void TestHistoryStore::filesAreTheOwnersAlone()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, existedReadable);
    if (existedReadable) {
        {
            // A store that starts and ends without a record already creates the file, which the
            // chmod below needs.
            const HistoryStore created(path());
        }
        QVERIFY(::chmod(path().toLocal8Bit().constData(), 0644) == 0);
    }
    // With this mask a plainly created file would be readable by all, so 0600 cannot come from the
    // caller's settings. The old mask is put back before the checks, as a failed one returns at
    // once.
    const mode_t oldMask = ::umask(022);
    HistoryStore store(path());
    store.record(happened("2027-01-02 10:00:00.000", HistoryKind::Shave));
    store.flush();
    ::umask(oldMask);
    const HistoryReader reader(path());
    QCOMPARE(reader.accounts(), QStringList{Vasya});
    // The write-ahead files hold the same data as the history and need the same permissions. They
    // exist only while the file is in use, so the store must still be open here.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        struct stat status
        { };
        QVERIFY2(::stat((path() + suffix).toLocal8Bit().constData(), &status) == 0, qPrintable(suffix));
        QCOMPARE(status.st_mode & 0777, 0600u);
    }
#else
    QSKIP("Windows keeps the folder's permissions");
#endif
}

void TestHistoryStore::readerSeesRunningWriter()
{
    const QDate jan2(2027, 1, 2);
    HistoryStore store(path());
    store.record(happened("2027-01-02 10:00:00.000", HistoryKind::Shave));
    store.flush();
    // Opened beside the running store and kept for both reads: it must not hold on to the state of
    // the file it saw first.
    const HistoryReader reader(path());
    QCOMPARE(reader.days(Vasya, jan2, jan2), QList<HistoryDay>{day(jan2, {{HistoryKind::Shave, {1, 1, 0}}})});
    // The same reader, open all along, sees each later commit.
    store.record(happened("2027-01-02 11:00:00.000", HistoryKind::Shave));
    store.flush();
    QCOMPARE(reader.days(Vasya, jan2, jan2), QList<HistoryDay>{day(jan2, {{HistoryKind::Shave, {2, 2, 0}}})});
}

void TestHistoryStore::killDuringWritesKeepsWhatWasWritten()
{
    const QDate today = QDate::currentDate();
    // All rounds use one file, so each kill meets a history that earlier kills have left. An
    // account of its own keeps each round's numbers apart.
    for (int round = 0; round < 6; ++round) {
        const QString account = QStringLiteral("Раунд %1").arg(round);
        QProcess writer;
        // Starts this same executable; main sees the argument and runs the endless writer instead
        // of the tests.
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--history-writer"), path(), account});
        QVERIFY(writer.waitForStarted(5000));
        // The start of a process costs more under Wine than the writes: the moment of the kill is
        // picked after its first line.
        QVERIFY(writer.waitForReadyRead(30000));
        QElapsedTimer clock;
        clock.start();
        // Between 2500 and 3999 ms after the first line, so that the kill meets the writer at a
        // different point each time.
        const qint64 killAt = 2500 + QRandomGenerator::global()->bounded(1500);
        QList<std::pair<qint64, qint64>> seen; // when the parent read it, the number
        while (clock.elapsed() < killAt) {
            // The time can run out between the loop's check and this call. A negative wait would
            // mean no limit at all, so it is at least 1 ms.
            writer.waitForReadyRead(static_cast<int>(std::max<qint64>(1, killAt - clock.elapsed())));
            while (writer.canReadLine())
                seen.append({clock.elapsed(), writer.readLine().trimmed().toLongLong()});
        }
        // Everything recorded more than a second or so ago is written.
        qint64 written = 0;
        // Only numbers read more than two seconds ago count as surely written. They arrive in
        // rising order, so the last one that qualifies is the largest.
        for (const auto& [when, number] : seen) {
            if (when < clock.elapsed() - 2000)
                written = number;
        }
        QVERIFY2(written > 0, "the writer recorded nothing in time");
        // Another process reads beside the running writer.
        {
            const HistoryReader reader(path());
            // Begins a day early, in case midnight passes while the writer runs.
            const QList<HistoryDay> days = reader.days(account, today.addDays(-1), today);
            qint64 hits = 0;
            for (const HistoryDay& figures : days)
                hits += figures.kinds.count(HistoryKind::Hit) ? figures.kinds.at(HistoryKind::Hit).count : 0;
            // More hits than that are fine, as the writer goes on meanwhile; fewer would mean that
            // events were held back too long.
            QVERIFY2(hits >= written, qPrintable(QStringLiteral("%1 < %2").arg(hits).arg(written)));
        }
        writer.kill(); // SIGKILL, or TerminateProcess on Windows: no chance to finish a write
        QVERIFY(writer.waitForFinished(8000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        QCOMPARE(sqliteValue(path(), "PRAGMA integrity_check"), QStringLiteral("ok"));
        const QByteArray where = "FROM events WHERE account = '" + account.toUtf8() + "'";
        const qint64 count = sqliteValue(path(), "SELECT count(*) " + where).toLongLong();
        QVERIFY2(count >= written, qPrintable(QStringLiteral("%1 < %2").arg(count).arg(written)));
        // Whole transactions only: the numbers from 1 on without a gap, and the day figures of the
        // same events.
        QCOMPARE(sqliteValue(path(), "SELECT max(amount) " + where).toLongLong(), count);
        QCOMPARE(sqliteValue(path(), "SELECT sum(count) FROM day_totals WHERE account = '" + account.toUtf8() + "'")
                     .toLongLong(),
            count);
        // The numbers from 1 to n add up to n * (n + 1) / 2, for example 500500 for 1000 events. A
        // day figure written without its events, or the other way round, breaks this.
        QCOMPARE(sqliteValue(path(), "SELECT sum(amount) FROM day_totals WHERE account = '" + account.toUtf8() + "'")
                     .toLongLong(),
            count * (count + 1) / 2);
    }
    // What the kills left opens as it is: nothing moved aside, nothing to say.
    LogLines log;
    {
        HistoryStore store(path(), log.function());
        store.record(happened("2027-01-02 10:00:00.000", HistoryKind::Shave));
        store.flush();
    }
    QCOMPARE(log.lines(), QStringList());
    QVERIFY(!QFileInfo::exists(path() + QStringLiteral(".broken")));
}

// Each fault comes in two orders: there before the store opens the file, and coming up after it
// has written. The reason is the text expected both in the state and in the log.
void TestHistoryStore::busyOrFullFileWaitsAndLosesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("fromStart");
    QTest::addColumn<QString>("reason");
    const QString busy = QStringLiteral("файл занят другой программой");
    const QString full = QStringLiteral("на диске нет места");
    QTest::newRow("held by another connection from the start") << "held" << true << busy;
    QTest::newRow("held by another connection while it runs") << "held" << false << busy;
    QTest::newRow("held with its readers from the start") << "held-readers" << true << busy;
    QTest::newRow("held by another process while it runs") << "held-process" << false << busy;
    QTest::newRow("locks refused from the start") << "busy" << true << busy;
    QTest::newRow("locks refused while it runs") << "busy" << false << busy;
    QTest::newRow("disk full from the start") << "full" << true << full;
    QTest::newRow("disk full while it runs") << "full" << false << full;
}

void TestHistoryStore::busyOrFullFileWaitsAndLosesNothing()
{
    QFETCH(QString, fault);
    QFETCH(bool, fromStart);
    QFETCH(QString, reason);
    const QDate jan1(2027, 1, 1);
    const QDate jan2(2027, 1, 2);
    const QList<HistoryDay> before{day(jan1, {{HistoryKind::Shave, {1, 1, 0}}})};
    {
        // An event of the day before the fault, to see later that the trouble has not touched what
        // was already in the file.
        HistoryStore store(path());
        store.record(happened("2027-01-01 10:00:00.000", HistoryKind::Shave));
    }
    // The file's old journal: an exclusive transaction there keeps the readers out as well.
    if (fault == QLatin1String("held-readers"))
        QCOMPARE(sqliteValue(path(), "PRAGMA journal_mode = DELETE"), QStringLiteral("delete"));

    // The other program has the file open all along, so that its lock is all the store meets.
    const Holder visitor(path(), false);
    QVERIFY(visitor.held());
    std::unique_ptr<Holder> holder;
    QProcess holderProcess;
    // Switches the row's fault on or off and returns whether that worked, so that no row passes
    // without its fault in place.
    const auto setFault = [&](bool on) {
        if (fault == QLatin1String("held-process")) {
            if (!on) {
                // The end of its input is the holder child's sign to roll back and leave; exit
                // code 0 says that it closed the file properly.
                holderProcess.closeWriteChannel();
                return holderProcess.waitForFinished(10000) && holderProcess.exitCode() == 0;
            }
            // The child prints its line only once it has the lock, so after this wait the file is
            // surely held.
            holderProcess.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--history-holder"), path()});
            // Windows writes the child's line ending as \r\n.
            return holderProcess.waitForReadyRead(30000) && holderProcess.readLine().trimmed() == "held";
        }
        if (fault.startsWith(QLatin1String("held"))) {
            // Dropping the pointer destroys the Holder, which rolls back and closes its
            // connection.
            holder = on ? std::make_unique<Holder>(path()) : nullptr;
            return !on || holder->held();
        }
        if (fault == QLatin1String("busy"))
            test::FaultyVfs::refuseLocks(on);
        else
            test::FaultyVfs::failWrites(on ? SQLITE_FULL : 0);
        return true;
    };
    LogLines log;
    QElapsedTimer clock;
    clock.start();
    if (fromStart)
        QVERIFY(setFault(true));
    HistoryStore store(path(), log.function(), Quick);
    qint64 hits = 0;
    // Every call records one event and one value, so in the end both must number exactly hits.
    const auto recordHit = [&] {
        store.record(happened("2027-01-02 10:00:00.000", HistoryKind::Hit, 1, QStringLiteral("Удар")));
        store.record(
            HistoryValue{at("2027-01-02 10:00:00.000"), Vasya, QStringLiteral("Рубли"), QString::number(hits)});
        ++hits;
    };
    if (!fromStart) {
        // Here the store first has to write one batch, so that the fault meets an open file. The
        // clock then starts anew, because the pace of the tries is measured from the fault on.
        recordHit();
        store.flush();
        QCOMPARE(store.state().kind, HistoryState::Kind::Writing);
        clock.restart();
        QVERIFY(setFault(true));
    }
    // A minute of it at a try every ten seconds, with the fight going on.
    while (store.state().failedTries < 6) {
        QVERIFY2(clock.elapsed() < 30000, "the store stopped trying");
        recordHit();
        store.flush();
    }
    // A single copy serves the checks below, since the worker goes on trying and a second call
    // could give other numbers.
    const HistoryState waiting = store.state();
    QCOMPARE(waiting.kind, HistoryState::Kind::Waiting);
    QVERIFY(waiting.waiting > 0);
    QCOMPARE(waiting.reason, reason);
    QVERIFY2(waiting.notice().contains(reason), qPrintable(waiting.notice()));
    // No more often than the interval, however often the batches come.
    QVERIFY2(clock.elapsed() >= (waiting.failedTries - 1) * Quick.retryInterval.count(),
        qPrintable(QStringLiteral("%1 tries in %2 ms").arg(waiting.failedTries).arg(clock.elapsed())));
    if (fault == QLatin1String("held") || fault == QLatin1String("held-process")) {
        // The file is read as it is meanwhile.
        QCOMPARE(HistoryReader(path()).days(Vasya, jan1, jan1), before);
    } else if (fault == QLatin1String("held-readers")) {
        // With the old journal the lock keeps readers out too. The reader must say so, as its
        // empty answer would otherwise look like an empty history.
        QVERIFY(HistoryReader(path()).isBusy());
    }
    // A busy or full file is not a broken one, so nothing may be moved aside.
    QCOMPARE(asideFiles(m_dir->path()), QStringList());
    // Six failed tries, one line: the log tells when the waiting begins and not every try.
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().contains(reason), qPrintable(log.lines().first()));
    QVERIFY2(log.lines().first().contains(QDir::toNativeSeparators(path())), qPrintable(log.lines().first()));

    QVERIFY(setFault(false));
    recordHit();
    // The flush is repeated inside the condition, because the first one may come before the next
    // try is due and leave the records waiting.
    QTRY_VERIFY_WITH_TIMEOUT(
        (store.flush(), store.state().kind == HistoryState::Kind::Writing && store.state().waiting == 0), 10000);
    const HistoryReader reader(path());
    QCOMPARE(reader.days(Vasya, jan1, jan1), before);
    // Every hit made before, during and after the fault is there once: none lost, and none doubled
    // by a try that failed halfway.
    QCOMPARE(reader.days(Vasya, jan2, jan2),
        QList<HistoryDay>{day(jan2, {{HistoryKind::Hit, {hits, hits, 0}}},
            {{HistoryKind::Hit, {{QStringLiteral("Удар"), {hits, hits, 0}}}}})});
    QCOMPARE(reader.values(Vasya, QStringLiteral("Рубли"), jan2, jan2).size(), hits);
    // The second and last line reports that writing works again.
    QCOMPARE(log.lines().size(), 2);
    QVERIFY2(log.lines().at(1).contains(QStringLiteral("снова записывается")), qPrintable(log.lines().at(1)));
    QCOMPARE(asideFiles(m_dir->path()), QStringList());
}

void TestHistoryStore::fullDiskAtEachStartMovesNothingAside_data()
{
    QTest::addColumn<bool>("existed");
    QTest::newRow("no history yet") << false;
    QTest::newRow("a history") << true;
}

void TestHistoryStore::fullDiskAtEachStartMovesNothingAside()
{
    QFETCH(bool, existed);
    const QDate jan1(2027, 1, 1);
    if (existed) {
        HistoryStore store(path());
        store.record(happened("2027-01-01 10:00:00.000", HistoryKind::Shave));
    }
    test::FaultyVfs::failWrites(SQLITE_FULL);
    // Ten starts in a row, each with a store of its own that can write nothing. None may take the
    // failure for a broken file, and each tells its trouble once.
    for (int start = 0; start < 10; ++start) {
        LogLines log;
        HistoryStore store(path(), log.function(), Quick);
        store.record(happened("2027-01-02 10:00:00.000", HistoryKind::Shave));
        store.flush();
        QCOMPARE(store.state().kind, HistoryState::Kind::Waiting);
        QCOMPARE(log.lines().size(), 1);
        QVERIFY2(log.lines().first().contains(QStringLiteral("Освободите место")), qPrintable(log.lines().first()));
    }
    test::FaultyVfs::failWrites(0);
    QCOMPARE(asideFiles(m_dir->path()), QStringList());
    {
        HistoryStore store(path());
        store.record(happened("2027-01-03 10:00:00.000", HistoryKind::Shave));
    }
    const HistoryReader reader(path());
    // Only the events of 1 and 3 January can be there. Those of the ten starts ended with their
    // stores, as the disk was full until after the last one.
    QCOMPARE(reader.days(Vasya, jan1, QDate(2027, 1, 3)).size(), existed ? 2 : 1);
}

void TestHistoryStore::waitingStaysWithinTheMemoryCap_data()
{
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<bool>("allKept");
    // A hundred events a second is several times the pace of the fastest fight.
    QTest::newRow("ten minutes of a busy fight") << qint64(4 * 1024 * 1024) << true;
    QTest::newRow("past a small cap") << qint64(256 * 1024) << false;
}

void TestHistoryStore::waitingStaysWithinTheMemoryCap()
{
    QFETCH(qint64, cap);
    QFETCH(bool, allKept);
    // Ten minutes at a hundred events a second: 60000.
    constexpr qint64 Events = 10 * 60 * 100;
    HistoryTuning tuning = Quick;
    tuning.memoryCap = cap;
    LogLines log;
    HistoryStore store(path(), log.function(), tuning);
    // Written before the lock is taken, so it is out of reach when waiting events are dropped; the
    // check for the one shave below relies on that.
    store.record(happened("2027-01-01 10:00:00.000", HistoryKind::Shave));
    store.flush();
    Holder holder(path());
    QVERIFY(holder.held());
    const QDateTime start = at("2027-01-02 10:00:00.000");
    for (qint64 number = 1; number <= Events; ++number) {
        // The amount is the running number, so the file shows later which events were kept. Steps
        // of 10 ms make the hundred a second.
        store.record(HistoryEvent{start.addMSecs(number * 10), Vasya, HistoryKind::Hit, number, 0,
            QStringLiteral("Удар %1").arg(number % 8)});
        if (number % 1000 == 0)
            store.flush();
    }
    store.flush();
    QCOMPARE(store.state().kind, HistoryState::Kind::Waiting);
    QVERIFY(store.state().waiting <= Events);
    holder.release();
    QTRY_VERIFY_WITH_TIMEOUT(
        (store.flush(), store.state().kind == HistoryState::Kind::Writing && store.state().waiting == 0), 10000);

    const qint64 count = sqliteValue(path(), "SELECT count(*) FROM events WHERE kind = 'hit'").toLongLong();
    const qint64 first = sqliteValue(path(), "SELECT min(amount) FROM events WHERE kind = 'hit'").toLongLong();
    // The newest are kept, without a gap; the day figures are those of the events in the file.
    QCOMPARE(sqliteValue(path(), "SELECT max(amount) FROM events WHERE kind = 'hit'").toLongLong(), Events);
    // If the oldest were dropped down to number 40001, then 60000 - 40001 + 1 = 20000 rows must be
    // left. A smaller count would mean a gap among the kept ones.
    QCOMPARE(count, Events - first + 1);
    // The figures of dropped events must go with them, or the day would show more hits than the
    // file has.
    QCOMPARE(sqliteValue(path(), "SELECT sum(count) FROM day_totals WHERE kind = 'hit'").toLongLong(), count);
    QCOMPARE(sqliteValue(path(), "SELECT count(*) FROM events WHERE kind = 'shave'"), QStringLiteral("1"));
    const QStringList dropped = log.lines().filter(QStringLiteral("отброшены"));
    if (allKept) {
        QCOMPARE(count, Events);
        QCOMPARE(dropped, QStringList());
    } else {
        // A small cap must drop more than half of the events but still keep a useful number of the
        // latest.
        QVERIFY2(count > 1000 && count < Events / 2, qPrintable(QString::number(count)));
        // However many events go, the log speaks of it once and names the cause of the waiting.
        QCOMPARE(dropped.size(), 1);
        QVERIFY2(dropped.first().contains(QStringLiteral("файл занят другой программой")), qPrintable(dropped.first()));
    }
}

void TestHistoryStore::foreignPlaceIsLeftUntouched_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");
    QTest::newRow("newer schema") << "newer" << QStringLiteral("более новая версия");
    QTest::newRow("a folder") << "folder" << QStringLiteral("папка");
#ifdef Q_OS_UNIX
    QTest::newRow("a link to another history") << "link-history" << QStringLiteral("символическая ссылка");
    QTest::newRow("a link to another program's file") << "link-other" << QStringLiteral("символическая ссылка");
    QTest::newRow("a link to nothing") << "link-nothing" << QStringLiteral("символическая ссылка");
#endif
}

void TestHistoryStore::foreignPlaceIsLeftUntouched()
{
    QFETCH(QString, place);
    QFETCH(QString, reason);
    const QString target = m_dir->filePath(QStringLiteral("elsewhere.sqlite"));
    if (place == QLatin1String("newer")) {
        {
            HistoryStore store(path());
            store.record(happened("2027-01-01 10:00:00.000", HistoryKind::Shave));
        }
        QCOMPARE(sqliteValue(path(), "PRAGMA user_version = 2"), QString());
    } else if (place == QLatin1String("folder")) {
        // The folder has a file inside, so that removing or replacing it would show.
        QVERIFY(QDir().mkpath(path()));
        QVERIFY(QFile(path() + QStringLiteral("/inside")).open(QIODevice::WriteOnly));
    } else {
        if (place == QLatin1String("link-history")) {
            HistoryStore store(target);
            store.record(happened("2027-01-01 10:00:00.000", HistoryKind::Shave, 1, {}, Petya));
        } else if (place == QLatin1String("link-other")) {
            // Makes sure that the target is not there yet and that asking does not create it. The
            // empty file made next is then a valid empty database for the other program's table.
            QCOMPARE(sqliteValue(target, "PRAGMA user_version"), QStringLiteral("cannot open"));
            QVERIFY(QFile(target).open(QIODevice::WriteOnly));
            QCOMPARE(sqliteValue(target, "CREATE TABLE notes(text TEXT)"), QString());
        }
        // The name without a folder is resolved beside the link, where no such file exists, so
        // this link leads nowhere.
        QVERIFY(
            QFile::link(place == QLatin1String("link-nothing") ? QStringLiteral("nothing.sqlite") : target, path()));
#ifdef Q_OS_UNIX
        // Permissions that differ from the store's own 0600: a chmod that follows the link would
        // show at the end.
        if (QFileInfo::exists(target))
            QVERIFY(::chmod(target.toLocal8Bit().constData(), 0644) == 0);
#endif
    }
    // Taken before the store starts, to compare afterwards. Where the target does not exist both
    // readings are empty, and the list of entries does the checking.
    const QByteArray bytes = readAll(place == QLatin1String("newer") ? path() : target);
    const QStringList entries = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    LogLines log;
    {
        HistoryStore store(path(), log.function(), Quick);
        store.record(happened("2027-01-02 10:00:00.000", HistoryKind::Shave));
        store.flush();
        // Not the Waiting of a busy or full file: the place itself is refused, and the notice
        // gives the reason.
        QCOMPARE(store.state().kind, HistoryState::Kind::NotRecorded);
        QVERIFY2(store.state().notice().contains(reason), qPrintable(store.state().notice()));
    }
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().contains(reason), qPrintable(log.lines().first()));
    QVERIFY2(log.lines().first().contains(QDir::toNativeSeparators(path())), qPrintable(log.lines().first()));
    // The same entries as before: no new file, no write-ahead files left and nothing moved aside.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), entries);
    QCOMPARE(readAll(place == QLatin1String("newer") ? path() : target), bytes);
    if (place == QLatin1String("folder"))
        QVERIFY(QFileInfo::exists(path() + QStringLiteral("/inside")));
    if (place.startsWith(QLatin1String("link"))) {
        QVERIFY(QFileInfo(path()).isSymLink());
        QVERIFY(place != QLatin1String("link-nothing") || !QFileInfo::exists(target));
#ifdef Q_OS_UNIX
        struct stat status
        { };
        if (::stat(target.toLocal8Bit().constData(), &status) == 0)
            QCOMPARE(status.st_mode & 0777, 0644u);
#endif
    }
    // The other program's table is still the only one; no history tables were added to its
    // database.
    if (place == QLatin1String("link-other"))
        QCOMPARE(sqliteValue(target, "SELECT group_concat(name) FROM sqlite_master"), QStringLiteral("notes"));
}

void TestHistoryStore::sumsStopAtTheEndOfTheRange_data()
{
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    constexpr qint64 Min = std::numeric_limits<qint64>::min();
    // Each inner list is one write, so that the limit is tested both while one batch is summed and
    // when a batch is added to the stored figure.
    QTest::addColumn<QList<QList<qint64>>>("writes");
    QTest::addColumn<qint64>("sum");
    QTest::newRow("two maxima in one write") << QList<QList<qint64>>{{Max, Max}} << Max;
    QTest::newRow("two maxima in two writes") << QList<QList<qint64>>{{Max}, {Max}} << Max;
    QTest::newRow("one past the maximum") << QList<QList<qint64>>{{Max}, {1}} << Max;
    QTest::newRow("two minima in one write") << QList<QList<qint64>>{{Min, Min}} << Min;
    QTest::newRow("two minima in two writes") << QList<QList<qint64>>{{Min}, {Min}} << Min;
    // The limit does not stick: from the largest value, -1 leads back to one below it.
    QTest::newRow("back from the edge") << QList<QList<qint64>>{{Max}, {-1}} << Max - 1;
    QTest::newRow("far from the edge") << QList<QList<qint64>>{{500, 700}, {-200}} << qint64(1000);
}

void TestHistoryStore::sumsStopAtTheEndOfTheRange()
{
    QFETCH(QList<QList<qint64>>, writes);
    QFETCH(qint64, sum);
    HistoryStore store(path());
    qsizetype events = 0;
    // The flush after each inner list ends its write, so the next list meets a sum that is already
    // in the file.
    for (const QList<qint64>& write : writes) {
        for (qint64 amount : write)
            store.record(happened("2027-01-02 10:00:00.000", HistoryKind::Profit, amount));
        store.flush();
        // The count goes up with every event, also when the sum has stopped at its limit.
        events += write.size();
    }
    // A floating-point sum would read as "real" here.
    QCOMPARE(sqliteValue(path(), "SELECT typeof(amount) || ' ' || amount || ' ' || count FROM day_totals"),
        QStringLiteral("integer %1 %2").arg(sum).arg(events));
}

void TestHistoryStore::closeLeavesNoWriteAheadFiles()
{
    const QDate jan2(2027, 1, 2);
    HistoryStore store(path());
    store.record(happened("2027-01-02 10:00:00.000", HistoryKind::Shave));
    store.flush();
    // Shows that the file exists while the store is open; otherwise its absence after the close
    // would prove nothing.
    QVERIFY(QFileInfo::exists(path() + QStringLiteral("-wal")));
    store.record(happened("2027-01-02 11:00:00.000", HistoryKind::Shave));
    // Writes the event still queued and closes the file. As the last connection it folds the
    // write-ahead log into the database, and SQLite removes both extra files.
    store.close();
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QVERIFY2(!QFileInfo::exists(path() + suffix), qPrintable(suffix));
    // What comes after the end is not written, and asks nothing of the stopped worker.
    store.record(happened("2027-01-02 12:00:00.000", HistoryKind::Shave));
    store.flush();
    store.close();
    // Two events: the one queued before the close was written, the one recorded after it was not.
    QCOMPARE(
        HistoryReader(path()).days(Vasya, jan2, jan2), QList<HistoryDay>{day(jan2, {{HistoryKind::Shave, {2, 2, 0}}})});
}

// One executable with three roles. The two child roles are settled first and return without
// running a test; otherwise the fault layer goes in and the tests run. Both children work without
// the fault layer, so a fault set in the parent never reaches them.
int main(int argc, char** argv)
{
#ifdef Q_OS_UNIX
    // Far from UTC, so that a day taken in UTC instead of local time lands on the wrong date. The
    // writer child inherits it.
    qputenv("TZ", "Asia/Vladivostok");
#endif
    // The other program of busyOrFullFileWaitsAndLosesNothing: an exclusive transaction on the file
    // until its standard input ends.
    if (argc == 3 && std::strcmp(argv[1], "--history-holder") == 0) {
        sqlite3* db = nullptr;
        // Opened without leave to create, and any failure ends the child before it prints. The
        // parent then gets no "held" and its row fails instead of running without a lock.
        if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return 1;
        std::printf("held\n");
        std::fflush(stdout);
        char line[64];
        // What arrives is ignored; only the end of the input counts. It also comes when the parent
        // dies, so the child does not stay behind with the lock.
        while (std::fgets(line, sizeof line, stdin) != nullptr) { }
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // SQLite refuses to close a connection that still has something open, and the exit code
        // passes that on to the parent.
        return sqlite3_close(db) == SQLITE_OK ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--history-writer") == 0) {
        QCoreApplication app(argc, argv);
        // Qt's own arguments: on Windows the Cyrillic account would not survive the code page of argv.
        const QStringList arguments = QCoreApplication::arguments();
        // The path and the account follow the program name and the switch. The call does not
        // return; the parent's kill ends the process.
        return runWriter(arguments.at(2), arguments.at(3));
    }
    QCoreApplication app(argc, argv);
    // It passes every call on until a test sets a fault.
    test::FaultyVfs::install();
    TestHistoryStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestHistoryStore.moc"
