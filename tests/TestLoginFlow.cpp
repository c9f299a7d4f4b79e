// SPDX-License-Identifier: GPL-3.0-or-later
// The login without its window: what it refuses before any request, the probe over the six
// servers, and the session values it leaves; the account a start without window logs in with.
#include "ShellTestSetup.h"
#include "game/Notices.h"
#include "session/Accounts.h"
#include "session/Game.h"
#include "session/LoginFlow.h"
#include "session/LoginProbe.h"
#include "session/ServerSettings.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"

#include <QDir>
#include <QTest>

using namespace vortak;

namespace
{
const QString LoggedIn = QStringLiteral("<result>1</result><ideascount>4</ideascount>");
const QString NoIdeas = QStringLiteral("<result>1</result><money>10</money>");

/// Records the probe as a login window would show it.
struct ProbeRecord final : LoginDisplay
{
    QStringList shown;
    void setProbing(bool busy) override { shown << (busy ? QStringLiteral("busy") : QStringLiteral("free")); }
    void showProbeProgress(int serverNumber) override { shown << QString::number(serverNumber); }
};

/// The boxes as a window would show them, each line of their text apart.
struct BoxRecord final : Notices
{
    struct Box
    {
        QString title;
        QStringList lines;
        Icon icon;
    };
    QList<Box> boxes;
    void show(const QString& title, const QString& text, Icon icon) override
    {
        boxes.append({title, text.split(u'\n'), icon});
    }
    bool ask(const QString& title, const QString& text, Icon icon, bool /*beep*/) override
    {
        show(title, text, icon);
        return false;
    }
};
} // namespace

class TestLoginFlow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void login_data();
    void login();
    void startEntries_data();
    void startEntries();
    void emptyUserIdSendsNothing_data();
    void emptyUserIdSendsNothing();
    void failedProbeSaysWhereTheReasonsAre_data();
    void failedProbeSaysWhereTheReasonsAre();
    void probeReplies_data();
    void probeReplies();
};

enum class Servers { Placeholders, AllRefuse, NoneKnowsTheKey, ThirdAnswers };

void TestLoginFlow::login_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("keyUnreadable");
    QTest::addColumn<int>("servers");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("notice"); // the start of the one notice, empty for none
    QTest::addColumn<int>("probes");     // servers tried
    QTest::addColumn<int>("serverNumber");

    const auto row = [](const char* name, const QString& account, bool unreadable, Servers servers,
                         LoginFlow::Outcome outcome, const QString& notice, int probes, int serverNumber) {
        QTest::newRow(name) << account << unreadable << int(servers) << int(outcome) << notice << probes
                            << serverNumber;
    };
    row("no account", QString(), false, Servers::ThirdAnswers, LoginFlow::Outcome::NoAccount,
        QStringLiteral("Информация: Создайте свой аккаунт"), 0, 1);
    row("key the keyring did not give", QStringLiteral("Main"), true, Servers::ThirdAnswers,
        LoginFlow::Outcome::KeyUnreadable, QStringLiteral("Ошибка: "), 0, 1);
    row("placeholder servers", QStringLiteral("Main"), false, Servers::Placeholders,
        LoginFlow::Outcome::PlaceholderServers, QStringLiteral("Ошибка: "), 0, 1);
    row("every server refuses", QStringLiteral("Main"), false, Servers::AllRefuse, LoginFlow::Outcome::ProbeFailed,
        QStringLiteral("Ошибка: ") + LoginProbe::errorText(LoginProbe::Outcome::NoAnswer), 6, 6);
    row("no server takes the key", QStringLiteral("Main"), false, Servers::NoneKnowsTheKey,
        LoginFlow::Outcome::ProbeFailed,
        QStringLiteral("Ошибка: ") + LoginProbe::errorText(LoginProbe::Outcome::WrongData), 6, 6);
    row("the third server answers", QStringLiteral("Main"), false, Servers::ThirdAnswers, LoginFlow::Outcome::LoggedIn,
        QString(), 3, 3);
}

void TestLoginFlow::login()
{
    QFETCH(QString, account);
    QFETCH(bool, keyUnreadable);
    QFETCH(int, servers);
    QFETCH(int, outcome);
    QFETCH(QString, notice);
    QFETCH(int, probes);
    QFETCH(int, serverNumber);

    test::ShellTestSetup setup;
    Game game(setup.configPath());
    // A fresh config.ini's servers, or the six stand-in ones.
    game.setServers(Servers(servers) == Servers::Placeholders
            ? serverTable(ProgramSettings(ConfigFile(setup.configPath() + QStringLiteral(".none"))))
            : setup.serverTable());
    for (int i = 1; i <= 6; ++i) {
        if (Servers(servers) == Servers::AllRefuse)
            setup.refuse(i);
        else
            setup.server(i).setReply(
                QStringLiteral("office"), i == 3 && Servers(servers) == Servers::ThirdAnswers ? LoggedIn : NoIdeas);
    }
    QStringList lines;
    LoggedNotices notices([&lines](const QString& line) { lines << line; });
    LoginFlow flow(game, notices);
    ProbeRecord display;

    const LoginFlow::Entries entries{account, QStringLiteral("12345"), QStringLiteral("key"), keyUnreadable};
    QCOMPARE(int(flow.login(entries, &display)), outcome);

    QCOMPARE(lines.size(), notice.isEmpty() ? 0 : 1);
    if (!notice.isEmpty())
        QVERIFY2(lines.first().startsWith(notice), qPrintable(lines.first()));
    // A failed probe also says, for each server, why it did not take the login.
    const bool probeFailed = LoginFlow::Outcome(outcome) == LoginFlow::Outcome::ProbeFailed;
    QCOMPARE(lines.value(0).contains(QStringLiteral("Причина для каждого сервера записана в лог")), probeFailed);
    int tried = 0;
    for (int i = 1; i <= 6; ++i)
        tried += setup.server(i).requests().isEmpty() ? 0 : 1;
    QCOMPARE(tried, Servers(servers) == Servers::AllRefuse ? 0 : probes); // a refused server records nothing
    QCOMPARE(game.session().serverNumber, serverNumber);
    if (probes > 0) {
        QCOMPARE(display.shown.first(), QStringLiteral("busy"));
        QCOMPARE(display.shown.last(), QStringLiteral("free"));
        QCOMPARE(display.shown.size(), probes + 2);
    } else {
        QVERIFY(display.shown.isEmpty());
    }
    const bool loggedIn = LoginFlow::Outcome(outcome) == LoginFlow::Outcome::LoggedIn;
    QCOMPARE(game.session().accountName, loggedIn ? account : QString());
    if (loggedIn) {
        QCOMPARE(game.session().userId, QStringLiteral("12345"));
        QCOMPARE(game.session().authKey, QStringLiteral("key"));
        const sim::RecordedRequest request = setup.server(3).requests().constFirst();
        QCOMPARE(request.method, QStringLiteral("office"));
    }
}

void TestLoginFlow::startEntries_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("userId");

    QTest::newRow("the last login's account")
        << "[programmSettings]\nlastLogin=Twink\n[Main]\nid=1\nauth=a\n[Twink]\nid=2\nauth=b\n"
        << "Twink"
        << "2";
    QTest::newRow("a last login that is gone: the first account")
        << "[programmSettings]\nlastLogin=Gone\n[Main]\nid=1\nauth=a\n[Twink]\nid=2\nauth=b\n"
        << "Main"
        << "1";
    QTest::newRow("no account") << "[programmSettings]\nlastLogin=Main\n"
                                << ""
                                << "";
}

void TestLoginFlow::startEntries()
{
    QFETCH(QString, config);
    QFETCH(QString, account);
    QFETCH(QString, userId);
    test::ShellTestSetup setup;
    setup.writeConfig(config);
    const LoginFlow::Entries entries = LoginFlow::startEntries(Accounts(setup.configPath(), KeyStorage::SealedOnly));
    QCOMPARE(entries.account, account);
    QCOMPARE(entries.userId, userId);
    QVERIFY(!entries.keyUnreadable);
}

void TestLoginFlow::emptyUserIdSendsNothing_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<bool>("keyUnreadable");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blanks only") << QStringLiteral(" \t ") << false;
    // The id is checked first: the key's trouble would not help without it.
    QTest::newRow("empty, and a key the keyring did not give") << QString() << true;
}

void TestLoginFlow::emptyUserIdSendsNothing()
{
    QFETCH(QString, userId);
    QFETCH(bool, keyUnreadable);
    test::ShellTestSetup setup;
    Game game(setup.configPath());
    game.setServers(setup.serverTable());
    for (int i = 1; i <= 6; ++i)
        setup.server(i).setReply(QStringLiteral("office"), LoggedIn); // any id would be taken
    BoxRecord notices;
    LoginFlow flow(game, notices);
    ProbeRecord display;

    const LoginFlow::Entries entries{QStringLiteral("Main"), userId, QStringLiteral("key"), keyUnreadable};
    QCOMPARE(int(flow.login(entries, &display)), int(LoginFlow::Outcome::NoUserId));
    QCOMPARE(notices.boxes.size(), 1);
    QCOMPARE(notices.boxes.at(0).title, QStringLiteral("Ошибка"));
    QCOMPARE(notices.boxes.at(0).lines, QStringList{QStringLiteral("Не указан ID игрока")});
    QCOMPARE(int(notices.boxes.at(0).icon), int(Notices::Icon::Warning));
    QVERIFY(display.shown.isEmpty());
    for (int i = 1; i <= 6; ++i)
        QVERIFY(setup.server(i).requests().isEmpty());
    QCOMPARE(game.session().userId, QString());
    QCOMPARE(game.session().accountName, QString());

    // Without windows the box is the log line.
    QStringList lines;
    LoggedNotices logged([&lines](const QString& line) { lines << line; });
    LoginFlow headless(game, logged);
    QCOMPARE(int(headless.login(entries)), int(LoginFlow::Outcome::NoUserId));
    QCOMPARE(lines, QStringList{QStringLiteral("Ошибка: Не указан ID игрока")});
}

void TestLoginFlow::failedProbeSaysWhereTheReasonsAre_data()
{
    QTest::addColumn<bool>("logWritten");
    QTest::addColumn<QString>("servers"); // f = refused, a = an answer without the player's data
    QTest::addColumn<int>("outcome");
    QTest::newRow("log written, none answers")
        << true << QStringLiteral("ffffff") << int(LoginProbe::Outcome::NoAnswer);
    QTest::newRow("log written, wrong data") << true << QStringLiteral("aaaaaa") << int(LoginProbe::Outcome::WrongData);
    QTest::newRow("no log file, some answer")
        << false << QStringLiteral("afaaff") << int(LoginProbe::Outcome::NoAnswer);
    QTest::newRow("no log file, wrong data")
        << false << QStringLiteral("aaaaaa") << int(LoginProbe::Outcome::WrongData);
}

void TestLoginFlow::failedProbeSaysWhereTheReasonsAre()
{
    // Before the main window the log panel is not on show: when vortak.log is not written either,
    // the box itself holds the reasons.
    QFETCH(bool, logWritten);
    QFETCH(QString, servers);
    QFETCH(int, outcome);
    test::ShellTestSetup setup;
    if (!logWritten)
        QVERIFY(QDir().mkpath(setup.logPath())); // a folder in its place
    Game game(setup.configPath());
    QCOMPARE(game.logFile().isOpen(), logWritten);
    game.setServers(setup.serverTable());
    for (int i = 1; i <= 6; ++i) {
        if (servers.at(i - 1) == u'f')
            setup.refuse(i);
        else
            setup.server(i).setReply(QStringLiteral("office"), NoIdeas);
    }
    BoxRecord notices;
    LoginFlow flow(game, notices);
    const LoginFlow::Entries entries{QStringLiteral("Main"), QStringLiteral("12345"), QStringLiteral("key")};
    QCOMPARE(int(flow.login(entries)), int(LoginFlow::Outcome::ProbeFailed));

    QCOMPARE(notices.boxes.size(), 1);
    const BoxRecord::Box& box = notices.boxes.at(0);
    QCOMPARE(box.title, QStringLiteral("Ошибка"));
    QCOMPARE(int(box.icon), int(Notices::Icon::Warning));
    // The first line as it always reads.
    QCOMPARE(box.lines.value(0),
        LoginProbe::Outcome(outcome) == LoginProbe::Outcome::NoAnswer
            ? QStringLiteral("Сервера тюряги не отвечают")
            : QStringLiteral("Введены неверные данные, либо сервера Тюряги не отвечают"));
    if (logWritten) {
        QCOMPARE(box.lines.mid(1),
            QStringList{QStringLiteral("Причина для каждого сервера записана в лог: ")
                + QDir::toNativeSeparators(setup.logPath())});
        return;
    }
    QStringList reasons;
    for (int i = 1; i <= 6; ++i)
        reasons << QStringLiteral("Сервер %1 (%2): %3")
                       .arg(i)
                       .arg(setup.serverTable().address(i),
                           servers.at(i - 1) == u'f' ? QStringLiteral("сервер не принял соединение")
                                                     : LoginProbe::notThePlayersAnswer());
    QCOMPARE(box.lines.mid(1), reasons);
}

void TestLoginFlow::probeReplies_data()
{
    // The office replies of servers 1 to 6: Failed stands for an exchange that failed.
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("serverNumber");
    const QString failed = QStringLiteral("Failed");
    const QString empty;
    const QString emptyTag = QStringLiteral("<result>1</result><ideascount></ideascount>");
    const auto repeated = [](const QString& reply) { return QStringList(6, reply); };
    const int noAnswer = int(LoginProbe::Outcome::NoAnswer);
    const int wrongData = int(LoginProbe::Outcome::WrongData);
    const int loggedIn = int(LoginProbe::Outcome::LoggedIn);

    // An empty body with a good status is no answer either: the player is told the servers are silent.
    QTest::newRow("six empty bodies") << repeated(empty) << noAnswer << 6;
    QTest::newRow("five answers and one empty body") << (QStringList(5, NoIdeas) << empty) << noAnswer << 6;
    QTest::newRow("one failed exchange among answers")
        << (QStringList{NoIdeas, failed} + QStringList(4, NoIdeas)) << noAnswer << 6;
    QTest::newRow("six answers without ideascount") << repeated(NoIdeas) << wrongData << 6;
    QTest::newRow("an empty ideascount is no login") << repeated(emptyTag) << wrongData << 6;
    QTest::newRow("empty body, then a login")
        << (QStringList{empty, LoggedIn} + QStringList(4, NoIdeas)) << loggedIn << 2;
    QTest::newRow("failed exchange, then a login")
        << (QStringList{failed, LoggedIn} + QStringList(4, NoIdeas)) << loggedIn << 2;
    QTest::newRow("the last server logs in") << (QStringList(5, NoIdeas) << LoggedIn) << loggedIn << 6;
}

void TestLoginFlow::probeReplies()
{
    QFETCH(QStringList, replies);
    QFETCH(int, outcome);
    QFETCH(int, serverNumber);
    QList<int> asked;
    const LoginProbe::Result result = LoginProbe::run([&](int server) {
        asked << server;
        const QString reply = replies.at(server - 1);
        return reply == u"Failed" ? HttpReply{{}, HttpFailure::Refused} : HttpReply{reply, HttpFailure::None};
    });
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.serverNumber, serverNumber);
    QList<int> expected;
    for (int server = 1; server <= serverNumber; ++server)
        expected << server;
    QCOMPARE(asked, expected);
    // Each server that did not take the login has its reason; the one that did, and those after it, none.
    for (int server = 1; server <= LoginProbe::ServerCount; ++server) {
        const bool tookNoLogin =
            server < serverNumber || (server == serverNumber && outcome != int(LoginProbe::Outcome::LoggedIn));
        QCOMPARE(!result.reasons.at(static_cast<size_t>(server - 1)).isEmpty(), tookNoLogin);
    }
}

QTEST_GUILESS_MAIN(TestLoginFlow)
#include "TestLoginFlow.moc"
