// SPDX-License-Identifier: GPL-3.0-or-later
// Two game sessions side by side in one process, each with its own config.ini, against the one
// stand-in server: each keeps its own log, timers and history.
#include "SimServer.h"
#include "game/Notices.h"
#include "session/Game.h"
#include "session/LoginFlow.h"
#include "session/ServerSettings.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <mutex>

using namespace vortak;

namespace
{
// Runs two games against one SimServer and looks for anything that leaks from one into the other.
// Each Player owns a folder with its config file, the Game built from it, a history sink and the
// lines caught from the game's log signal. The sink keeps its records under a mutex, whichever
// thread delivers them. The test logs both players in and starts both sessions, then acts on the
// first one only and expects log, file, history and switches of the second to stay untouched.
class FakeHistory final : public HistorySink
{
public:
    void record(const HistoryEvent& event) override
    {
        const std::lock_guard lock(m_mutex);
        events.append(event);
    }
    void record(const HistoryValue& value) override
    {
        const std::lock_guard lock(m_mutex);
        values.append(value);
    }
    // Gathers the names from both lists, so a single foreign record of either sort shows up as an
    // extra name. Repeats are dropped: ten values for "Вася" still give a list of one.
    QStringList accounts() const
    {
        const std::lock_guard lock(m_mutex);
        QStringList found;
        for (const HistoryEvent& event : events)
            found << event.account;
        for (const HistoryValue& value : values)
            found << value.account;
        found.removeDuplicates();
        return found;
    }
    qsizetype count(HistoryKind kind) const
    {
        const std::lock_guard lock(m_mutex);
        return std::count_if(events.cbegin(), events.cend(), [kind](const HistoryEvent& e) { return e.kind == kind; });
    }

    // Mutable, because the const readers above lock it too.
    mutable std::mutex m_mutex;
    QList<HistoryEvent> events;
    QList<HistoryValue> values;
};

/// One session as a start makes it: its config.ini in a folder of its own, its history, its log.
struct Player
{
    // The order matters: the addresses and the id are written to the file first, because the Game
    // and the server table are then built from its path.
    Player(const QString& accountName, const QString& id, const QString& address)
        : account(accountName)
        , userId(id)
    {
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        ConfigFile config(path);
        // All the server entries, server1 to server6, get the same address, so the choice among
        // them makes no difference to where requests go.
        for (int i = 1; i <= 6; ++i)
            config.write(QStringLiteral("programmSettings"), QStringLiteral("server%1").arg(i), address);
        config.write(account, QStringLiteral("id"), userId);
        game = std::make_unique<Game>(path);
        game->setServers(serverTable(ProgramSettings(ConfigFile(path))));
        // The game gets a plain pointer to a member of this object, which the destructor takes
        // back.
        game->setHistory(&history);
        QObject::connect(
            game.get(), &GameSession::lineLogged, game.get(), [this](const QString& line) { log << line; });
    }
    // The sink is detached before end(), so what the ending session does can no longer reach this
    // player's history.
    ~Player()
    {
        game->setHistory(nullptr);
        game->end();
    }
    // The flow and its notices are locals, so the login has to be finished when login() returns.
    // Notices land in this game's own log, and the key differs by player, as in "key-1001".
    LoginFlow::Outcome login()
    {
        LoggedNotices notices([this](const QString& line) { game->Log(line); });
        LoginFlow flow(*game, notices);
        return flow.login({account, userId, QStringLiteral("key-") + userId, false});
    }
    // A file that can't be opened reads as empty text, the same as a file without lines.
    QString logFile() const
    {
        QFile file(dir.filePath(QStringLiteral("vortak.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool logged(const QString& text) const
    {
        return std::any_of(log.cbegin(), log.cend(), [&text](const QString& line) { return line.contains(text); });
    }

    QString account;
    QString userId;
    QTemporaryDir dir;
    FakeHistory history;
    // Declared after dir and history, so it is destroyed before them: the folder and the sink
    // outlive the game.
    std::unique_ptr<Game> game;
    QStringList log;
};
} // namespace

class TestTwoSessions final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sideBySide();
};

void TestTwoSessions::sideBySide()
{
    sim::SimServer server;
    server.enableDemoGame(true);
    // Started before the players are made, because they write the server's address into their
    // config files.
    QVERIFY(server.start(0));
    server.setRecording(true);
    Player first(QStringLiteral("Вася"), QStringLiteral("1001"), server.address());
    Player second(QStringLiteral("Петя"), QStringLiteral("2002"), server.address());

    QCOMPARE(int(first.login()), int(LoginFlow::Outcome::LoggedIn));
    QCOMPARE(int(second.login()), int(LoginFlow::Outcome::LoggedIn));
    QCOMPARE(first.game->session().accountName, "Вася");
    QCOMPARE(second.game->session().accountName, "Петя");
    first.game->startSession();
    second.game->startSession();
    // Each refresh recorded the panel of its own account.
    QVERIFY(!first.history.values.isEmpty());
    QVERIFY(!second.history.values.isEmpty());

    // The yard of the first one only: its line, its file and its row; none of them in the other.
    first.game->actions().collectCigarettes();
    QVERIFY(first.logged(QStringLiteral("Собрано ")));
    QVERIFY(!second.logged(QStringLiteral("Собрано ")));
    QVERIFY(first.logFile().contains(QStringLiteral("Собрано ")));
    QVERIFY(!second.logFile().contains(QStringLiteral("Собрано ")));
    // A missing file would lack the yard's line as well. Finding this line in both files shows
    // that both were written and read.
    QVERIFY(first.logFile().contains(QStringLiteral("Из друзей ")));
    QVERIFY(second.logFile().contains(QStringLiteral("Из друзей ")));
    QCOMPARE(first.history.count(HistoryKind::Cigarettes), 1);
    QCOMPARE(second.history.count(HistoryKind::Cigarettes), 0);
    QCOMPARE(first.history.accounts(), QStringList{"Вася"});
    QCOMPARE(second.history.accounts(), QStringList{"Петя"});

    // Each request went out with its own session's player.
    for (const sim::RecordedRequest& request : server.requests())
        QVERIFY2(request.field(QStringLiteral("user")) == u"1001" || request.field(QStringLiteral("user")) == u"2002",
            qPrintable(request.path));
    const auto sentBy = [&server](const QString& user, const QString& method) {
        qsizetype n = 0;
        for (const sim::RecordedRequest& request : server.requests())
            n += request.field(QStringLiteral("user")) == user && request.method == method ? 1 : 0;
        return n;
    };
    // Compared with "more than" instead of an exact count, so "office" requests from the start of
    // both sessions don't matter; the yard's visit has to put the first player ahead.
    QVERIFY(sentBy(QStringLiteral("1001"), QStringLiteral("office")) > sentBy(QStringLiteral("2002"), "office"));

    // Timers: each session's clock and switches are its own.
    QVERIFY(&first.game->clockTimer() != &second.game->clockTimer());
    first.game->clockTimer().stop();
    QVERIFY(second.game->clockTimer().isActive());
    QSignalSpy firstSecond(&first.game->uptimeClock(), &UptimeClock::uptimeChanged);
    QSignalSpy secondSecond(&second.game->uptimeClock(), &UptimeClock::uptimeChanged);
    // Waiting for a tick of the second clock gives the first one the same stretch of time to tick
    // in, which is what gives the zero below its meaning.
    QVERIFY(secondSecond.wait(3000));
    QCOMPARE(firstSecond.size(), 0);
    first.game->autoExecution().setMarked(AutoExecution::Profit, true);
    first.game->autoExecution().BitBtn7Click();
    QVERIFY(first.game->autoExecution().isOn());
    QVERIFY(!second.game->autoExecution().isOn());
    // The same button switches off what it switched on.
    first.game->autoExecution().BitBtn7Click();
    QVERIFY(!first.game->autoExecution().isOn());
}

QTEST_GUILESS_MAIN(TestTwoSessions)
#include "TestTwoSessions.moc"
