// SPDX-License-Identifier: GPL-3.0-or-later
// Several accounts in one service against the stand-in server: logins spaced, logs and history rows
// apart, one account's trouble its own; the running service asked from another process, stopped
// while its requests wait; the exit codes of the starts that cannot play.
#include "FakeTicker.h"
#include "SimServer.h"
#include "app/Headless.h"
#include "session/Game.h"
#include "session/ServerSettings.h"
#include "shell/history/HistoryEvent.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <mutex>
#ifndef _WIN32
#include <csignal>
#endif

using namespace vortak;

namespace
{
const QString LoggedIn = QStringLiteral("<result>1</result><ideascount>4</ideascount>");

class RowsByAccount final : public HistorySink
{
public:
    void record(const HistoryEvent& event) override
    {
        const std::lock_guard lock(m_mutex);
        m_accounts << event.account;
    }
    void record(const HistoryValue& value) override
    {
        const std::lock_guard lock(m_mutex);
        m_accounts << value.account;
    }
    QSet<QString> accounts() const
    {
        const std::lock_guard lock(m_mutex);
        return m_accounts;
    }

private:
    mutable std::mutex m_mutex;
    QSet<QString> m_accounts;
};

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/// A config.ini with these accounts (user ids 1001, 1002, ...) on one server address.
QString writeConfig(const QTemporaryDir& dir, const QStringList& accounts, const QString& address,
    const QByteArray& more = {}, const QByteArray& perAccount = {})
{
    QByteArray text = "[programmSettings]\n" + more;
    for (int i = 1; i <= 6; ++i)
        text += "server" + QByteArray::number(i) + '=' + address.toUtf8() + '\n';
    for (qsizetype i = 0; i < accounts.size(); ++i)
        text += '[' + accounts.at(i).toUtf8() + "]\nid=" + QByteArray::number(1001 + i) + "\nauth=key"
            + QByteArray::number(i) + '\n' + perAccount;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

/// The first request of each user id to the method, in the order they came.
QList<sim::RecordedRequest> firstOf(const sim::SimServer& server, const QString& method)
{
    QList<sim::RecordedRequest> first;
    QStringList seen;
    for (const sim::RecordedRequest& request : server.requests()) {
        const QString id = request.field(QStringLiteral("user"));
        if (request.method == method && !seen.contains(id)) {
            seen << id;
            first << request;
        }
    }
    return first;
}

QProcessEnvironment serviceEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    return env;
}

/// vortak-headless with these arguments to its end; its exit code, standard output and error.
struct Ended
{
    int code = -1;
    QString out;
    QString err;
};
Ended runToEnd(const QTemporaryDir& home, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(serviceEnvironment(home));
    process.start(QStringLiteral(VORTAK_HEADLESS_EXECUTABLE), arguments);
    if (!process.waitForFinished(30000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}
} // namespace

class TestManyAccounts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loginsSpacedLogsApart();
    void troubleOfOneAccountIsItsOwn_data();
    void troubleOfOneAccountIsItsOwn();
    void statusFromAnotherProcess();
#ifndef _WIN32
    void stopWhileRequestsWait();
#endif
    void startsThatCannotPlay_data();
    void startsThatCannotPlay();
};

void TestManyAccounts::loginsSpacedLogsApart()
{
    sim::SimServer server;
    server.enableDemoGame(true);
    QVERIFY(server.start(0));
    QTemporaryDir dir;
    const QStringList names{QStringLiteral("Вася"), QStringLiteral("Пе/тя"), QStringLiteral("Коля")};
    const QString config = writeConfig(dir, names, server.address());
    QVERIFY(!config.isEmpty());
    RowsByAccount history;
    QStringList echoed;
    AccountService service(config, serverTable(ProgramSettings(ConfigFile(config))), history,
        [&echoed](const QString& line) { echoed << line; });
    const Accounts accounts(config, KeyStorage::SealedOnly);
    for (const QString& name : names)
        QCOMPARE(service.add(name, accounts), QString());
    constexpr int Spacing = 400;
    service.start(Spacing);
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(service.players().cbegin(), service.players().cend(),
                                 [](const AccountService::Player& p) { return p.run->isLoggedIn(); }),
        10000);

    // Each login began at least the spacing after the one before, in the order of the file.
    const QList<sim::RecordedRequest> logins = firstOf(server, QStringLiteral("office"));
    QCOMPARE(logins.size(), 3);
    for (qsizetype i = 0; i < logins.size(); ++i)
        QCOMPARE(logins.at(i).field(QStringLiteral("user")), QString::number(1001 + i));
    for (qsizetype i = 1; i < logins.size(); ++i) {
        // The server stamps a request when it has read it; allow the stamp's own jitter.
        const qint64 apart = logins.at(i - 1).time.msecsTo(logins.at(i).time);
        QVERIFY2(apart >= Spacing - 50, qPrintable(QString::number(apart)));
    }

    // Each account's lines in its own file and after its name on standard output; rows by account.
    const QStringList files{
        QStringLiteral("vortak-Вася.log"), QStringLiteral("vortak-Пе_тя.log"), QStringLiteral("vortak-Коля.log")};
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString text = readFile(dir.filePath(files.at(i)));
        QVERIFY2(text.contains(QStringLiteral(" Vortak by Ostrel\n")), qPrintable(files.at(i)));
        QCOMPARE(text.count(QStringLiteral("Информация обновлена")), 1);
        QCOMPARE(echoed
                     .filter(QRegularExpression(
                         QStringLiteral("^%1: .*Информация обновлена").arg(QRegularExpression::escape(names.at(i)))))
                     .size(),
            1);
    }
    QCOMPARE(echoed.filter(QStringLiteral("Информация обновлена")).size(), 3);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("vortak.log")))); // the service's own, not made here
    QCOMPARE(history.accounts(), QSet<QString>(names.cbegin(), names.cend()));

    // The end closes every file: nothing more is written to them.
    service.end();
    const QString before = readFile(dir.filePath(files.at(0)));
    service.players().front().game->Log(QStringLiteral("после конца"));
    QCOMPARE(readFile(dir.filePath(files.at(0))), before);
}

void TestManyAccounts::troubleOfOneAccountIsItsOwn_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("garbage replies") << int(sim::Fault::ErrorStatus);
    QTest::newRow("a server that hangs") << int(sim::Fault::Silent);
}

// The first account's server goes bad after the logins; the second's auto-execution, due while the
// first one's request still waits, sends on time and goes on.
void TestManyAccounts::troubleOfOneAccountIsItsOwn()
{
    QFETCH(int, fault);
    sim::SimServer good;
    good.enableDemoGame(true);
    QVERIFY(good.start(0));
    sim::SimServer bad;
    bad.enableDemoGame(true);
    QVERIFY(bad.start(0));
    QTemporaryDir dir;
    const QStringList names{QStringLiteral("Плохой"), QStringLiteral("Хороший")};
    const QString config = writeConfig(dir, names, good.address());
    RowsByAccount history;
    AccountService service(config, serverTable(ProgramSettings(ConfigFile(config))), history, [](const QString&) {});
    const Accounts accounts(config, KeyStorage::SealedOnly);
    std::array<FakeTicker*, 2> tickers{};
    for (size_t i = 0; i < 2; ++i) {
        auto ticker = std::make_unique<FakeTicker>();
        tickers[i] = ticker.get();
        QCOMPARE(service.add(names.at(qsizetype(i)), accounts,
                     std::make_unique<Game>(config, service.logFileOf(names.at(qsizetype(i))), std::move(ticker),
                         std::make_unique<FakeTicker>())),
            QString());
    }
    Game& first = *service.players().at(0).game;
    Game& second = *service.players().at(1).game;
    ConfigFile(config).write(QStringLiteral("programmSettings"), QStringLiteral("server1"), bad.address());
    first.setServers(serverTable(ProgramSettings(ConfigFile(config))));
    service.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(
        service.players().at(0).run->isLoggedIn() && service.players().at(1).run->isLoggedIn(), 10000);
    for (Game* game : {&first, &second}) {
        game->autoExecution().setMarked(1, true);
        game->autoExecution().BitBtn7Click();
        QVERIFY(game->autoExecution().isOn());
    }

    bad.setFault(QString(), sim::Fault(fault));
    bad.clearRequests();
    good.clearRequests();
    const QString firstLog = dir.filePath(QStringLiteral("vortak-Плохой.log"));
    const QString secondLog = dir.filePath(QStringLiteral("vortak-Хороший.log"));
    const QString failed = QStringLiteral("Нет папирос во дворе");
    QDateTime secondDue;
    bool firstStillWaited = false;
    QTimer::singleShot(300, &second, [&] {
        secondDue = QDateTime::currentDateTimeUtc();
        tickers[1]->advance(AutoExecution::IntervalMs);
        firstStillWaited = !readFile(firstLog).contains(failed);
    });
    const QDateTime firstDue = QDateTime::currentDateTimeUtc();
    tickers[0]->advance(AutoExecution::IntervalMs); // its request waits here, or fails at once
    QTRY_VERIFY(secondDue.isValid());
    QTRY_VERIFY_WITH_TIMEOUT(!good.requests().isEmpty(), 5000);
    // The second one's request went out as it was due, also while the first one's waited.
    const QDateTime sent = good.requests().constFirst().time;
    QVERIFY2(secondDue.msecsTo(sent) < 1000, qPrintable(QString::number(secondDue.msecsTo(sent))));
    QCOMPARE(good.requests().constFirst().field(QStringLiteral("user")), QStringLiteral("1002"));
    QVERIFY(!bad.requests().isEmpty());
    QVERIFY(firstDue.msecsTo(bad.requests().constFirst().time) < 1000);

    // Its turn was over, its line in its log, while a hanging server still held the first one's.
    QTRY_COMPARE(readFile(secondLog).count(QStringLiteral("папирос")), 2);
    if (sim::Fault(fault) == sim::Fault::Silent)
        QVERIFY(firstStillWaited);

    // The first one logs its failure in its own log and stays switched on for its next turn.
    QTRY_VERIFY2_WITH_TIMEOUT(readFile(firstLog).contains(failed), qPrintable(readFile(firstLog)), 15000);
    QVERIFY(first.autoExecution().isOn());
    QVERIFY(second.autoExecution().isOn());
    QCOMPARE(readFile(secondLog).count(QStringLiteral("папирос")), 2);
    service.end();
}

// The running service answers --status from another process, one line per account; a second start
// on its config is refused with 4; after SIGTERM (or the console's end) --status finds none, with 3.
void TestManyAccounts::statusFromAnotherProcess()
{
    sim::SimServer server;
    server.enableDemoGame(true);
    QVERIFY(server.start(0));
    QTemporaryDir home;
    const QString config = writeConfig(home, {QStringLiteral("Вася"), QStringLiteral("Петя")}, server.address(),
        "loginSpacing=0.2\n", "saveLoadSettings=1\nactions=1000001\n");
    QProcess service;
    service.setProcessEnvironment(serviceEnvironment(home));
    service.start(QStringLiteral(VORTAK_HEADLESS_EXECUTABLE),
        {QStringLiteral("--all-accounts"), QStringLiteral("--config"), config});
    QVERIFY(service.waitForStarted());
    QByteArray journal;
    const auto loggedIn = [&] {
        journal += service.readAllStandardOutput();
        const QString text = QString::fromUtf8(journal);
        return text.contains(QRegularExpression(QStringLiteral("(^|\n)Вася: .*Информация обновлена")))
            && text.contains(QRegularExpression(QStringLiteral("(^|\n)Петя: .*Информация обновлена")));
    };
    QTRY_VERIFY_WITH_TIMEOUT(loggedIn(), 20000);

    const Ended status = runToEnd(home, {QStringLiteral("--status"), QStringLiteral("--config"), config});
    QCOMPARE(status.code, 0);
    const QStringList lines = status.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("Вася: в игре")), qPrintable(status.out));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("Петя: в игре")), qPrintable(status.out));
    QVERIFY2(lines.at(1).contains(QStringLiteral("Автовыполнение: следующий запуск в ")), qPrintable(status.out));
    QCOMPARE(service.state(), QProcess::Running);

    const Ended again = runToEnd(home, {QStringLiteral("--all-accounts"), QStringLiteral("--config"), config});
    QCOMPARE(again.code, 4);
    QCOMPARE(service.state(), QProcess::Running);

    service.terminate();
    QVERIFY(service.waitForFinished(10000));
    QCOMPARE(service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.exitCode(), 0);
    // The service's own lines in vortak.log, the accounts' in theirs.
    const QString own = readFile(home.filePath(QStringLiteral("vortak.log")));
    QVERIFY2(own.contains(QStringLiteral("Служба: аккаунтов 2 (Вася, Петя)")), qPrintable(own));
    QVERIFY(!own.contains(QStringLiteral("Информация обновлена")));
    QVERIFY(
        readFile(home.filePath(QStringLiteral("vortak-Петя.log"))).contains(QStringLiteral("Автовыполнение включено")));

    const Ended after = runToEnd(home, {QStringLiteral("--status"), QStringLiteral("--config"), config});
    QCOMPARE(after.code, 3);
    QVERIFY2(after.err.contains(QDir::toNativeSeparators(config)), qPrintable(after.err));
    QVERIFY(after.out.isEmpty());
}

#ifndef _WIN32
// Every login waits on a server that never answers; the service still answers --status, and
// SIGTERM ends it at once, without waiting for the requests: logs whole, history closed.
void TestManyAccounts::stopWhileRequestsWait()
{
    sim::SimServer server;
    QVERIFY(server.start(0));
    server.setFault(QString(), sim::Fault::Silent);
    QTemporaryDir home;
    const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const QString config = writeConfig(home, names, server.address(), "loginSpacing=0.1\n");
    QProcess service;
    service.setProcessEnvironment(serviceEnvironment(home));
    service.start(QStringLiteral(VORTAK_HEADLESS_EXECUTABLE),
        {QStringLiteral("--all-accounts"), QStringLiteral("--config"), config});
    QVERIFY(service.waitForStarted());
    // All three logins wait in their first probe.
    QTRY_COMPARE_WITH_TIMEOUT(firstOf(server, QStringLiteral("office")).size(), 3, 10000);

    const Ended status = runToEnd(home, {QStringLiteral("--status"), QStringLiteral("--config"), config});
    QCOMPARE(status.code, 0);
    QCOMPARE(status.out,
        QStringLiteral("a: ещё не вошёл; очередь боссов: 0\nb: ещё не вошёл; очередь боссов: 0\n"
                       "c: ещё не вошёл; очередь боссов: 0\n"));

    ::kill(pid_t(service.processId()), SIGTERM);
    QVERIFY(service.waitForFinished(10000));
    QCOMPARE(service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.exitCode(), 0);
    for (const QString& name : names) {
        const QString log = readFile(home.filePath(QStringLiteral("vortak-%1.log").arg(name)));
        QVERIFY(log.contains(QStringLiteral(" Vortak by Ostrel\n")));
        QVERIFY(log.endsWith(u'\n'));
        // Ended while the probe still waited: no server's reason was logged.
        QVERIFY2(!log.contains(QStringLiteral("Вход: сервер")), qPrintable(log));
    }
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral("config.history.sqlite-wal"))));
}
#endif

void TestManyAccounts::startsThatCannotPlay_data()
{
    QTest::addColumn<QByteArray>("config"); // after [programmSettings] with six servers
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("placeholders");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said"); // on standard error, beside the file's name

    const QStringList headless{QStringLiteral("--headless")};
    QTest::newRow("no account in the file")
        << QByteArray() << headless << false << 2 << QStringLiteral("нет ни одного аккаунта");
    QTest::newRow("none with id and key")
        << QByteArray("[a]\nid=1\n[b]\nauth=k\n") << QStringList{QStringLiteral("--all-accounts")} << false << 2
        << QStringLiteral("нет ни одного аккаунта с id и ключом");
    QTest::newRow("--account names none")
        << QByteArray("[a]\nid=1\nauth=k\n") << QStringList{QStringLiteral("--account"), QStringLiteral("нет")} << false
        << 2 << QStringLiteral("нет аккаунта «нет»");
    QTest::newRow("placeholder servers") << QByteArray("[a]\nid=1\nauth=k\n") << headless << true << 2 << QString();
    QTest::newRow("two names, one log file")
        << QByteArray("[a/b]\nid=1\nauth=k\n[a:b]\nid=2\nauth=k\n") << QStringList{QStringLiteral("--all-accounts")}
        << false << 2 << QStringLiteral("в один файл журнала");
    QTest::newRow("--web on every address without a stored password")
        << QByteArray("[a]\nid=1\nauth=k\n")
        << QStringList{QStringLiteral("--headless"), QStringLiteral("--web"), QStringLiteral("0.0.0.0:0")} << false << 2
        << QStringLiteral("webPasswordHash");
    QTest::newRow("--status without a service")
        << QByteArray("[a]\nid=1\nauth=k\n") << QStringList{QStringLiteral("--status")} << false << 3
        << QStringLiteral("не запущена");
    QTest::newRow("--stats of two accounts")
        << QByteArray("[a]\nid=1\nauth=k\n")
        << QStringList{QStringLiteral("--stats"), QStringLiteral("--account"), QStringLiteral("a"),
               QStringLiteral("--account"), QStringLiteral("b")}
        << false << 2 << QStringLiteral("один аккаунт");
}

void TestManyAccounts::startsThatCannotPlay()
{
    QFETCH(QByteArray, config);
    QFETCH(QStringList, arguments);
    QFETCH(bool, placeholders);
    QFETCH(int, code);
    QFETCH(QString, said);
    QTemporaryDir home;
    // A port nobody listens on: a start that tried to play would wait for its retry instead.
    const QString path = writeConfig(home, {}, placeholders ? QString() : QStringLiteral("127.0.0.1:1"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        if (placeholders) {
            QVERIFY(file.resize(0));
            QVERIFY(file.write("[programmSettings]\n") > 0);
        }
        file.write(config);
    }
    const Ended ended = runToEnd(home, arguments + QStringList{QStringLiteral("--config"), path});
    QCOMPARE(ended.code, code);
    QVERIFY2(ended.err.contains(said), qPrintable(ended.err));
    // What is missing is said of the file (a command line that contradicts itself has no file to name).
    if (!arguments.contains(QStringLiteral("--stats")))
        QVERIFY2(ended.err.contains(QDir::toNativeSeparators(QFileInfo(path).absolutePath())), qPrintable(ended.err));
}

QTEST_GUILESS_MAIN(TestManyAccounts)
#include "TestManyAccounts.moc"
