// SPDX-License-Identifier: GPL-3.0-or-later
// vortak --stats as the user runs it: a process of its own beside a history file and, maybe, a
// running program on the same config file.
#include "session/Accounts.h"
#include "session/HistoryTable.h"
#include "shell/history/HistoryReader.h"
#include "shell/history/HistoryStore.h"
#include "shell/process/SingleInstance.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace vortak;

namespace
{
// Runs the two vortak programs as child processes with --stats and checks their exit code,
// standard output and standard error. The expected table is built in the test itself, through
// HistoryReader and HistoryTable, from the same file the child reads. initTestCase fills one
// history that the table and unknown-account tests share and leave as it is; the tests of a
// missing or a locked history use paths of their own. The program comes from the data rows, so
// both programs must answer alike.
const QString Vasya = QStringLiteral("Вася");
const QString Petya = QStringLiteral("Петя");

struct Run
{
    // A run that did not start, timed out or crashed comes back as an empty Run. Its -1 matches
    // none of the codes 0, 1 and 2 the tests expect, so it cannot pass for an answer.
    int exitCode = -1;
    QString out;
    QString err;
};

// No display of any kind: --stats needs none.
Run runProgram(const QString& program, const QStringList& arguments, const QTemporaryDir& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    // Both folders lie in the temporary home, which keeps the child off the user's own config and
    // data. The demo path that noHistoryYet expects depends on the second one.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // The wait is false both for a program that never started and for one still running after 20
    // seconds; the latter is killed when process goes out of scope.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError())};
}

// The date as the header line of the output has it: 2 January 2027 becomes 02.01.2027.
QString dayText(QDate day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}
} // namespace

class TestHistoryStats final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void printsTheTable_data();
    void printsTheTable();
    void noHistoryYet_data();
    void noHistoryYet();
    void unknownAccountListsTheAccounts_data();
    void unknownAccountListsTheAccounts();
    void busyHistoryShowsWhatItHolds_data();
    void busyHistoryShowsWhatItHolds();

private:
    QTemporaryDir m_home;
    QString m_config;
};

void TestHistoryStats::initTestCase()
{
    m_config = m_home.filePath(QStringLiteral("config.ini"));
    const QDate today = QDate::currentDate();
    const QDateTime noon(today, QTime(12, 0));
    HistoryStore store(HistoryStore::pathFor(m_config));
    // The default 30 days begin 29 days back and so hold the events of 0 and 3 days ago but not of
    // 40; the 100-day row holds all three. The amounts 100, 103 and 140 tell the days apart.
    for (int back : {0, 3, 40}) {
        const QDateTime when = noon.addDays(-back);
        store.record(HistoryEvent{when, Vasya, HistoryKind::Cigarettes, 100 + back, 0, {}});
        store.record(HistoryEvent{when, Vasya, HistoryKind::BossWon, 1, 0, QStringLiteral("Лысый - Обычный")});
    }
    store.record(HistoryEvent{noon, Petya, HistoryKind::Shave, 1, 0, {}});
    store.flush();
    // The rows without --account expect Vasya, and the program can know him only from the last
    // login in this config.
    QVERIFY(Accounts(m_config).setLastLogin(Vasya));
}

void TestHistoryStats::printsTheTable_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("running");

    for (const auto& [name, program] :
        {std::pair{"vortak", VORTAK_PROGRAM}, std::pair{"vortak-headless", VORTAK_HEADLESS_PROGRAM}}) {
        const QString path = QString::fromUtf8(program);
        QTest::addRow("%s: the last login's 30 days", name) << path << QStringList{} << Vasya << 30 << false;
        QTest::addRow("%s: an account's week", name)
            << path << QStringList{QStringLiteral("--account"), Petya, QStringLiteral("--days"), QStringLiteral("7")}
            << Petya << 7 << false;
        QTest::addRow("%s: beside a running program", name)
            << path << QStringList{QStringLiteral("--days"), QStringLiteral("100")} << Vasya << 100 << true;
    }
}

void TestHistoryStats::printsTheTable()
{
    QFETCH(QString, program);
    QFETCH(QStringList, options);
    QFETCH(QString, account);
    QFETCH(int, days);
    QFETCH(bool, running);

    // A running program holds the config file; it must not be asked to show its window.
    SingleInstance instance(m_config);
    if (running)
        QVERIFY(instance.claim());
    // Listens before the child starts, so that a request made at any moment of the run is counted.
    const QSignalSpy raised(&instance, &SingleInstance::raiseRequested);

    const Run run = runProgram(
        program, QStringList{QStringLiteral("--stats"), QStringLiteral("--config"), m_config} + options, m_home);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    // The same table as the window's, over the days asked for.
    const QDate today = QDate::currentDate();
    // Both ends of the range count: 7 days are today and the six before it, so the offset is 1 - 7
    // = -6.
    const QDate from = today.addDays(1 - days);
    const HistoryTable table =
        HistoryTable::build(HistoryReader(HistoryStore::pathFor(m_config)).days(account, from, today));
    // Without this, an empty table on both sides would pass as a match.
    QVERIFY(!table.isEmpty());
    QCOMPARE(run.out, QStringLiteral("%1, %2 – %3\n").arg(account, dayText(from), dayText(today)) + table.text());
    QVERIFY(run.out.contains(QStringLiteral("День")));
    QVERIFY(run.out.contains(QStringLiteral("Всего")));
    // Lets a raise request that is still waiting in this process arrive before the count is
    // checked.
    QCoreApplication::processEvents();
    QCOMPARE(raised.count(), 0);
}

void TestHistoryStats::noHistoryYet_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("vortak") << QStringLiteral(VORTAK_PROGRAM);
    QTest::newRow("vortak-headless") << QStringLiteral(VORTAK_HEADLESS_PROGRAM);
}

void TestHistoryStats::noHistoryYet()
{
    QFETCH(QString, program);
    // The folder "new" does not exist either, so the program has to cope with a missing folder as
    // well as a missing file.
    const QString config = m_home.filePath(QStringLiteral("new/config.ini"));
    const Run run = runProgram(program, {QStringLiteral("--stats"), QStringLiteral("--config"), config}, m_home);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Истории для %1 ещё нет.\n").arg(QDir::toNativeSeparators(config)));
    // Reading made nothing: no history file, no config file.
    QVERIFY(!QFile::exists(HistoryStore::pathFor(config)));
    QVERIFY(!QFile::exists(config));

#ifndef Q_OS_WIN // there the demo's folder is in the user's profile, whatever the environment says
    // The demo's history is its own config file's; reading it starts no demo and writes no config.
    const QString demoConfig = m_home.filePath(QStringLiteral("data/Vortak/demo/config.ini"));
    const Run demo = runProgram(program, {QStringLiteral("--stats"), QStringLiteral("--demo")}, m_home);
    QCOMPARE(demo.exitCode, 0);
    QCOMPARE(demo.out, QStringLiteral("Истории для %1 ещё нет.\n").arg(QDir::toNativeSeparators(demoConfig)));
    QVERIFY(!QFile::exists(demoConfig));
#endif
}

void TestHistoryStats::unknownAccountListsTheAccounts_data()
{
    noHistoryYet_data();
}

void TestHistoryStats::unknownAccountListsTheAccounts()
{
    QFETCH(QString, program);
    const Run run = runProgram(program,
        {QStringLiteral("--stats"), QStringLiteral("--config"), m_config, QStringLiteral("--account"),
            QStringLiteral("Коля")},
        m_home);
    // Code 2 stands for the unknown account, apart from the 1 of a file that cannot be read for a
    // lock. The message goes to standard error and standard output stays empty.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(QStringLiteral("«Коля»")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("Аккаунты в истории: Вася, Петя")), qPrintable(run.err));
}

void TestHistoryStats::busyHistoryShowsWhatItHolds_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("readersToo");
    for (const auto& [name, program] :
        {std::pair{"vortak", VORTAK_PROGRAM}, std::pair{"vortak-headless", VORTAK_HEADLESS_PROGRAM}}) {
        QTest::addRow("%s: held against writes", name) << QString::fromUtf8(program) << false;
        QTest::addRow("%s: held against readers too", name) << QString::fromUtf8(program) << true;
    }
}

void TestHistoryStats::busyHistoryShowsWhatItHolds()
{
    QFETCH(QString, program);
    QFETCH(bool, readersToo);
    const QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config.ini"));
    const QString history = HistoryStore::pathFor(config);
    const QDate today = QDate::currentDate();
    {
        // The block ends the store, which writes the event and lets go of the file before the
        // other connection takes it.
        HistoryStore store(history);
        store.record(HistoryEvent{QDateTime(today, QTime(12, 0)), Vasya, HistoryKind::Shave, 1, 0, {}});
    }
    // Another program in a transaction on the file, as an sqlite3 shell would be; in the file's old
    // journal mode that keeps out the readers as well.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(history.toUtf8().constData(), &other), SQLITE_OK);
    // SQLite leaves the write-ahead log only when no other connection uses the file, so the store
    // must be gone by now.
    if (readersToo)
        QCOMPARE(sqlite3_exec(other, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    // With a write-ahead log this shuts out writers only, and the child can still read what is
    // committed.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const Run run = runProgram(program, {QStringLiteral("--stats"), QStringLiteral("--config"), config}, home);
    // The lock goes before any check of the result, since a failed check returns at once and would
    // leave the connection open.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    if (readersToo) {
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(QStringLiteral("держит другая программа")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QDir::toNativeSeparators(history)), qPrintable(run.err));
        return;
    }
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    // No --days is given, so the default of 30 days applies: today and the 29 before it.
    const QDate from = today.addDays(-29);
    const HistoryTable table = HistoryTable::build(HistoryReader(history).days(Vasya, from, today));
    QVERIFY(!table.isEmpty());
    // A file that is busy but readable is no error: the notice follows the table on standard
    // output and the exit code stays 0.
    QCOMPARE(run.out,
        QStringLiteral("%1, %2 – %3\n").arg(Vasya, dayText(from), dayText(today)) + table.text()
            + QStringLiteral("Файл истории сейчас занят другой программой: более новые записи ждут и появятся, когда "
                             "она его закроет.\n"));
}

QTEST_GUILESS_MAIN(TestHistoryStats)
#include "TestHistoryStats.moc"
