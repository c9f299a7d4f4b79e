// SPDX-License-Identifier: GPL-3.0-or-later
#include "Children.h"
#include "ShellTestSetup.h"
#include "friends/FriendAttack.h"
#include "friends/FriendRuns.h"
#include "friends/FriendWorker.h"
#include "session/Game.h"
#include "ui/FriendActionsGroup.h"
#include "ui/TForm2.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace vortak;

// Lets the run kind be stored in test data columns. It stands outside the unnamed namespace
// because the macro specialises a Qt template, which cannot be done from in there.
Q_DECLARE_METATYPE(FriendRunKind)

namespace
{
/// The four worker runs: the three mass actions and the attack on a friend.
enum class WorkerRun {
    Strength,
    Presents,
    Soup,
    Attack,
};
} // namespace

Q_DECLARE_METATYPE(WorkerRun)

namespace
{
using Fields = QList<QPair<QString, QString>>;

// Positions count from 1, as in the friend list, so the first friend is 101 and the request tests
// can name ids directly.
QString friendId(int position)
{
    return QString::number(100 + position);
}

// The prefix goes in front of each id, so "9" turns 101 into 9101. This gives a second list of
// equal length that shares no id with the plain one. The comma after the last record does no harm,
// as the list is walked by braces.
QString ratingsReply(int count, const QString& idPrefix = {})
{
    QString reply = QStringLiteral("[");
    for (int i = 1; i <= count; ++i)
        reply += QStringLiteral("{\"uid\":\"") + idPrefix + friendId(i) + QStringLiteral("\",\"rating\":\"")
            + QString::number(i * 3) + QStringLiteral("\"},");
    return reply + QLatin1Char(']');
}

/// A sendPresent reply with successes codes "0" and then failures codes "5".
QString presentsReply(int successes, int failures = 0)
{
    QString reply;
    for (int i = 0; i < successes + failures; ++i)
        reply += QStringLiteral("<response><code>") + (i < successes ? QStringLiteral("0") : QStringLiteral("5"))
            + QStringLiteral("</code></response>");
    return reply;
}

// The comma at the end is part of what is expected on the wire: a full block of 50 recipients ends
// with one, a shorter last request does not.
QString ids(int from, int to, bool trailingComma)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << friendId(i);
    return list.join(u',') + (trailingComma ? QStringLiteral(",") : QString());
}

/// Records what the runs show; a hook sees each bar position while the worker waits for the step.
class RecordingDisplay final : public FriendRunsDisplay
{
public:
    void showRunning(FriendRunKind kind, bool on) override
    {
        shown << qMakePair(kind, on);
        running[static_cast<size_t>(kind)] = on;
    }
    void setBarMaximum(FriendRunKind kind, int maximum) override { maxima << qMakePair(kind, maximum); }
    void setBarPosition(FriendRunKind kind, int position) override
    {
        positions << position;
        if (onPosition)
            onPosition(kind, position);
    }

    QList<QPair<FriendRunKind, bool>> shown;
    QList<QPair<FriendRunKind, int>> maxima;
    QList<int> positions;
    // Indexed by the numeric value of the run kind, with one slot for each of the three kinds.
    std::array<bool, 3> running{};
    std::function<void(FriendRunKind, int)> onPosition;
};

/// A session logged in on the first stand-in server with a friend list of the given size.
class RunsFixture
{
public:
    explicit RunsFixture(int friends)
        : game(setup.configPath())
    {
        game.setServers(setup.serverTable());
        Session& values = game.session();
        values.userId = QStringLiteral("1001");
        values.authKey = QStringLiteral("k3y k3y");
        values.serverNumber = 1;
        server().setReply(QStringLiteral("getFriendRatings"), ratingsReply(friends));
        values.friendCount = game.getFriends();
        binding = game.friendRuns().bindDisplay(display);
        QObject::connect(&game, &GameSession::lineLogged, &game, [this](const QString& line) {
            // Without the time stamp "[H:MM:SS] ".
            log << line.mid(line.indexOf(QStringLiteral("] ")) + 2);
        });
        server().clearRequests();
    }
    ~RunsFixture()
    {
        // No run may outlive the fixture's server.
        QTRY_COMPARE_WITH_TIMEOUT(FriendWorker::unfinished(), 0, 15000);
    }

    sim::SimServer& server() { return setup.server(1); }
    FriendRuns& runs() { return game.friendRuns(); }
    QList<sim::RecordedRequest> requests(const QString& method) const
    {
        QList<sim::RecordedRequest> result;
        for (const sim::RecordedRequest& request : setup.server(1).requests()) {
            if (request.method == method)
                result << request;
        }
        return result;
    }
    // The soup run takes no target and goes through all the friends, so the argument is ignored
    // for it.
    void start(FriendRunKind kind, int target)
    {
        if (kind == FriendRunKind::Strength)
            runs().startStrength(target);
        else if (kind == FriendRunKind::Presents)
            runs().startPresents(target);
        else
            runs().startSoup();
    }
    /// Waits until no run of the kind goes on any more and its button is back.
    bool waitIdle(FriendRunKind kind, int timeoutMs = 15000)
    {
        // Waits for two things: no run of this kind is counted any more, and no worker of any kind
        // is left. qWaitFor keeps the event loop turning meanwhile, which the steps shown by the
        // display need.
        const bool ended =
            QTest::qWaitFor([&] { return runs().running(kind) == 0 && FriendWorker::unfinished() == 0; }, timeoutMs);
        // Also false if the runs ended but the display was never told, so a button that stays
        // hidden fails the test.
        return ended && !display.running[static_cast<size_t>(kind)];
    }

    mutable test::ShellTestSetup setup;
    Game game;
    RecordingDisplay display;
    DisplayBinding<FriendRunsDisplay> binding;
    QStringList log;
};

/// The attack window's inputs as plain values; the question is answered Yes, no delay.
class AttackInputs final : public FriendAttackDisplay
{
public:
    QString friendIdText() const override { return friendId; }
    void setFriendIdText(const QString& text) override { friendId = text; }
    void showFriendIdNormal() override { friendId.clear(); }
    QString countText() const override { return count; }
    void setCountText(const QString& text) override { count = text; }
    QString delayText() const override { return QStringLiteral("0"); }
    bool allCigarettesChecked() const override { return false; }
    void setAllCigarettesChecked(bool) override { }
    void setCountEnabled(bool) override { }
    void setInputsEnabled(bool) override { }
    void setStartCaption(const QString&) override { }
    void showStatistics(const AttackStatistics& shown) override { statistics = shown; }
    void appendFriendLine(const QString&) override { }
    void inform(const QString&) override { }
    bool ask(const QString&) override { return true; }

    QString friendId;
    QString count;
    AttackStatistics statistics;
};

const QString Vote = QStringLiteral("voteForFriend");
const QString Send = QStringLiteral("sendPresent");

// Strength and soup send the same method and are told apart only by the vote field, 5 for strength
// and 2 for soup.
QString methodOf(FriendRunKind kind)
{
    return kind == FriendRunKind::Presents ? Send : Vote;
}
} // namespace

class TestFriendRuns final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noFriends_data();
    void noFriends();
    void firstRequestOnTheWire_data();
    void firstRequestOnTheWire();
    void strengthTargetWithFailedVotes();
    void soupWhenEveryReplyFails();
    void presentsBatches_data();
    void presentsBatches();
    void failedRequestEndsTheRun_data();
    void failedRequestEndsTheRun();
    void emptyReplyGoesUncounted_data();
    void emptyReplyGoesUncounted();
    void silentServerEndsTheRunWithinTheTimeOut();
    void secondRunOfTheSameKind_data();
    void secondRunOfTheSameKind();
    void stopEndsTheRunEarly_data();
    void stopEndsTheRunEarly();
    void stopLeavesTheOtherKindsRunning_data();
    void stopLeavesTheOtherKindsRunning();
    void stopEndsEveryRunOfTheKind_data();
    void stopEndsEveryRunOfTheKind();
    void reloadDuringRuns();
    void mainWindowButtonsAndBars();
    void closingDuringRunsEndsAtOnce();
    void barTextAndStopMenu_data();
    void barTextAndStopMenu();
};

// Strength and soup write an extra "finished" line before the result line; presents write only the
// result.
void TestFriendRuns::noFriends_data()
{
    QTest::addColumn<FriendRunKind>("kind");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("strength") << FriendRunKind::Strength
                              << QStringList{QStringLiteral("Прокачка бицухи 0 корешам..."),
                                     QStringLiteral("Прокачка бицух завершена: "),
                                     QStringLiteral("Качнул бицуху (0 из 0)")};
    QTest::newRow("presents") << FriendRunKind::Presents
                              << QStringList{QStringLiteral("Отправка подогревов 0 корешам..."),
                                     QStringLiteral("Подогревы отправлены (0 из 0)")};
    QTest::newRow("soup") << FriendRunKind::Soup
                          << QStringList{QStringLiteral("Харчки в баланду..."), QStringLiteral("Харчки завершены: "),
                                 QStringLiteral("Харкнул (0 из 0)")};
}

void TestFriendRuns::noFriends()
{
    QFETCH(FriendRunKind, kind);
    QFETCH(QStringList, lines);
    RunsFixture f(0);
    f.start(kind, f.game.session().friendCount);
    QVERIFY(f.waitIdle(kind));
    QCOMPARE(f.log, lines);
    QVERIFY(f.server().requests().isEmpty());
    QCOMPARE(f.display.shown, (QList<QPair<FriendRunKind, bool>>{{kind, true}, {kind, false}}));
    // The strength and presents bars take the friend count, 0 too; soup's keeps the login's.
    using Maxima = QList<QPair<FriendRunKind, int>>;
    QCOMPARE(f.display.maxima, kind == FriendRunKind::Soup ? Maxima{} : Maxima{qMakePair(kind, 0)});
}

void TestFriendRuns::firstRequestOnTheWire_data()
{
    QTest::addColumn<FriendRunKind>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("tail"); // the fields after user, key, sig, as name=value
    QTest::newRow("strength") << FriendRunKind::Strength << QStringLiteral("/prison/universal.php?voteForFriend")
                              << QStringList{QStringLiteral("method=voteForFriend"), QStringLiteral("sex=0"),
                                     QStringLiteral("friend_uid=101"), QStringLiteral("vote=5"),
                                     QStringLiteral("model_id=1"), QStringLiteral("username=Vortak_by_Ostrel")};
    QTest::newRow("presents") << FriendRunKind::Presents << QStringLiteral("/prison/universal.php?sendPresent")
                              << QStringList{QStringLiteral("method=sendPresent"),
                                     QStringLiteral("recipients=101,102,103"), QStringLiteral("present_id=4")};
    QTest::newRow("soup") << FriendRunKind::Soup << QStringLiteral("/prison/universal.php?voteForFriend")
                          << QStringList{QStringLiteral("method=voteForFriend"), QStringLiteral("sex=0"),
                                 QStringLiteral("friend_uid=101"), QStringLiteral("vote=2"),
                                 QStringLiteral("model_id=1"), QStringLiteral("username=Vortak by Ostrel")};
}

void TestFriendRuns::firstRequestOnTheWire()
{
    QFETCH(FriendRunKind, kind);
    QFETCH(QString, path);
    QFETCH(QStringList, tail);
    RunsFixture f(3);
    // Level 40 lies in the band from 31 to 50, which is why the presents row expects present_id=4.
    f.game.session().level = 40;
    f.server().setReply(Vote, QStringLiteral("<code>0</code>"));
    f.server().setReply(Send, presentsReply(3));
    // Two runs, so that the signature is seen to be the run's own.
    f.start(kind, 3);
    QVERIFY(f.waitIdle(kind));
    f.start(kind, 3);
    QVERIFY(f.waitIdle(kind));

    const QList<sim::RecordedRequest> requests = f.requests(methodOf(kind));
    // Presents put all three recipients into one request, while the voting kinds send one request
    // per friend.
    const int perRun = kind == FriendRunKind::Presents ? 1 : 3;
    QCOMPARE(requests.size(), 2 * perRun);
    const sim::RecordedRequest& first = requests.first();
    QCOMPARE(first.path, path);
    // The recorded fields are already decoded, so the key shows its space again. The raw body is
    // looked at separately for the soup's name.
    QStringList fields;
    for (const auto& [name, value] : first.fields)
        fields << name + QLatin1Char('=') + value;
    QCOMPARE(fields.mid(0, 2), (QStringList{QStringLiteral("user=1001"), QStringLiteral("key=k3y k3y")}));
    QCOMPARE(first.fields.at(2).first, QStringLiteral("sig"));
    QCOMPARE(fields.mid(3), tail);
    // The spaces of the soup's name go out as "+".
    if (kind == FriendRunKind::Soup)
        QVERIFY(first.body.endsWith("username=Vortak+by+Ostrel"));

    const QString sig = first.field(QStringLiteral("sig"));
    // 32 characters from the digits and the letters a to e, the same form as the signatures in the
    // session's table.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-e]{32}$")).match(sig).hasMatch());
    // A signature belongs to a run: all its requests carry the same one, and the first request of
    // the second run must carry another.
    for (int i = 0; i < perRun; ++i)
        QCOMPARE(requests.at(i).field(QStringLiteral("sig")), sig);
    QVERIFY(requests.at(perRun).field(QStringLiteral("sig")) != sig);
    QVERIFY(sig != f.game.signatures().getSig(QStringLiteral("voteForFriend")));

    // The headers of Func.
    QMap<QByteArray, QByteArray> headers;
    // Header names are case-insensitive, so they are lowered once and can then be looked up
    // whatever the sender wrote.
    for (const auto& [name, value] : first.headers)
        headers.insert(name.toLower(), value);
    QCOMPARE(headers.value("user-agent"),
        QByteArray("Mozilla/5.0 (Windows NT 6.1; rv:10.0.2) Gecko/20100101 Firefox/10.0.2"));
    QCOMPARE(headers.value("accept"), QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    QCOMPARE(headers.value("accept-language"), QByteArray("ru-ru,ru;q=0.8,en-us;q=0.5,en;q=0.3"));
    QVERIFY(headers.value("accept-encoding").startsWith("gzip, deflate"));
    QCOMPARE(headers.value("referer"), QByteArray("http://127.0.0.1/client"));
    QCOMPARE(headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(headers.value("host"), f.server().address().toLatin1());
}

void TestFriendRuns::strengthTargetWithFailedVotes()
{
    RunsFixture f(10);
    // Two kinds of failure, a wrong code and a reply without any code, then success. The last
    // reply of a sequence is repeated, so requests 3, 4 and 5 all succeed.
    f.server().setReplySequence(Vote,
        {QStringLiteral("<code>1</code>"), QStringLiteral("<error>no</error>"), QStringLiteral("<code>0</code>")});
    f.runs().taskStrength(3);
    QVERIFY(f.waitIdle(FriendRunKind::Strength));

    const QList<sim::RecordedRequest> requests = f.requests(Vote);
    // The target counts successes, not attempts: two failures and three successes make five
    // requests, and the run stops there although ten friends are loaded.
    QCOMPARE(requests.size(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(requests.at(i).field(QStringLiteral("friend_uid")), friendId(i + 1));
    // 300 ms after each request.
    for (int i = 1; i < 5; ++i)
        QVERIFY(requests.at(i - 1).time.msecsTo(requests.at(i).time) >= 290);
    QCOMPARE(f.log,
        (QStringList{QStringLiteral("Прокачка бицухи 3 корешам..."), QStringLiteral("Прокачка бицух завершена: "),
            QStringLiteral("Качнул бицуху (3 из 5)")}));
    // The bar is scaled to the ten friends and not to the target of 3, so it ends at position 5 of
    // 10.
    QCOMPARE(f.display.maxima, (QList<QPair<FriendRunKind, int>>{{FriendRunKind::Strength, 10}}));
    QCOMPARE(f.display.positions, (QList<int>{1, 2, 3, 4, 5}));
}

void TestFriendRuns::soupWhenEveryReplyFails()
{
    RunsFixture f(10);
    f.server().setReply(Vote, QStringLiteral("<code>2</code>"));
    f.runs().startSoup();
    QVERIFY(f.waitIdle(FriendRunKind::Soup));
    const QList<sim::RecordedRequest> requests = f.requests(Vote);
    // Failures do not stop this kind: each friend is asked exactly once, and the result line gives
    // the full list as its total.
    QCOMPARE(requests.size(), 10);
    QCOMPARE(requests.last().field(QStringLiteral("friend_uid")), friendId(10));
    // Back to back: ten pauses of 300 ms would take 2.7 s at least.
    QVERIFY(requests.first().time.msecsTo(requests.last().time) < 2500);
    QCOMPARE(f.log.last(), QStringLiteral("Харкнул (0 из 10)"));
    // This run reports positions only and leaves the bar's maximum as it was.
    QVERIFY(f.display.maxima.isEmpty());
}

void TestFriendRuns::presentsBatches_data()
{
    QTest::addColumn<int>("friends");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<QString>("endLine");

    // Blocks hold 50 recipients, so 120 friends make 50 + 50 + 20, and only the last, shorter one
    // has no comma at its end.
    QTest::newRow("120 of 120 in three requests")
        << 120 << 120 << QStringList{presentsReply(50), presentsReply(50), presentsReply(20)}
        << QStringList{ids(1, 50, true), ids(51, 100, true), ids(101, 120, false)}
        << QStringLiteral("Подогревы отправлены (120 из 120)");
    // The first request covers the whole target but brings 18 successes. The run then goes on with
    // one friend per request, 21 and 22, until 20 is reached.
    QTest::newRow("target 20 with 18 successes")
        << 100 << 20 << QStringList{presentsReply(18, 2), presentsReply(1), presentsReply(1)}
        << QStringList{ids(1, 20, false), ids(21, 21, false), ids(22, 22, false)}
        << QStringLiteral("Подогревы отправлены (20 из 22)");
    // Five recipients of the first block fail and no friends are left to replace them, so the run
    // ends at 115 of 120.
    QTest::newRow("gathered friends the block rule never sends")
        << 120 << 120 << QStringList{presentsReply(45, 5), presentsReply(50), presentsReply(20)}
        << QStringList{ids(1, 50, true), ids(51, 100, true), ids(101, 120, false)}
        << QStringLiteral("Подогревы отправлены (115 из 120)");
    // A target of 0 is met before the first friend, so the success reply prepared here is never
    // used.
    QTest::newRow("target 0 sends nothing") << 100 << 0 << QStringList{presentsReply(1)} << QStringList{}
                                            << QStringLiteral("Подогревы отправлены (0 из 0)");
    // The friend list ends the run before the target does: 50 + 10 requests' worth of recipients,
    // then the end line with 60.
    QTest::newRow("target above the friend count")
        << 60 << 80 << QStringList{presentsReply(50), presentsReply(10)}
        << QStringList{ids(1, 50, true), ids(51, 60, false)} << QStringLiteral("Подогревы отправлены (60 из 60)");
}

void TestFriendRuns::presentsBatches()
{
    QFETCH(int, friends);
    QFETCH(int, target);
    QFETCH(QStringList, replies);
    QFETCH(QStringList, recipients);
    QFETCH(QString, endLine);
    RunsFixture f(friends);
    f.server().setReplySequence(Send, replies);
    f.runs().taskPresents(target);
    QVERIFY(f.waitIdle(FriendRunKind::Presents));
    QStringList sent;
    for (const sim::RecordedRequest& request : f.requests(Send))
        sent << request.field(QStringLiteral("recipients"));
    QCOMPARE(sent, recipients);
    // The start line names the target as asked for, even when it is larger than the number of
    // friends.
    QCOMPARE(f.log.first(),
        QStringLiteral("Отправка подогревов ") + QString::number(target) + QStringLiteral(" корешам..."));
    QCOMPARE(f.log.last(), endLine);
}

void TestFriendRuns::failedRequestEndsTheRun_data()
{
    QTest::addColumn<FriendRunKind>("kind");
    QTest::addColumn<int>("friends");
    QTest::addColumn<int>("faultAfter"); // bar position after which the server fails
    QTest::addColumn<sim::Fault>("fault");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QStringList>("endLines");
    // The fault strikes the third request. That friend counts as tried but not as a success, hence
    // 2 of 3.
    QTest::newRow("strength, error status")
        << FriendRunKind::Strength << 10 << 2 << sim::Fault::ErrorStatus << 3
        << QStringList{QStringLiteral("Прокачка бицух завершена: "), QStringLiteral("Качнул бицуху (2 из 3)")};
    // Position 50 is reached after the first block. The second block is lost, yet its 50
    // recipients are part of the total of 100.
    QTest::newRow("presents, broken transfer") << FriendRunKind::Presents << 120 << 50 << sim::Fault::ResetMidBody << 2
                                               << QStringList{QStringLiteral("Подогревы отправлены (50 из 100)")};
    // The refused attempt is among the three recorded requests. The end line still says 10,
    // because the soup takes the whole list as its total wherever it stops.
    QTest::newRow("soup, no connection") << FriendRunKind::Soup << 10 << 2 << sim::Fault::Refused << 3
                                         << QStringList{QStringLiteral("Харчки завершены: "),
                                                QStringLiteral("Харкнул (2 из 10)")};
}

void TestFriendRuns::failedRequestEndsTheRun()
{
    QFETCH(FriendRunKind, kind);
    QFETCH(int, friends);
    QFETCH(int, faultAfter);
    QFETCH(sim::Fault, fault);
    QFETCH(int, requests);
    QFETCH(QStringList, endLines);
    RunsFixture f(friends);
    f.server().setReply(Vote, QStringLiteral("<code>0</code>"));
    f.server().setReply(Send, presentsReply(50));
    // Set while the worker waits for the step: the very next request fails.
    const QString method = methodOf(kind);
    f.display.onPosition = [&](FriendRunKind, int position) {
        // A refused connection ends before the server can read a method, so that fault is set
        // without a method name; the others apply to the run's own method only.
        if (position == faultAfter)
            f.server().setFault(fault == sim::Fault::Refused ? QString() : method, fault);
    };
    f.start(kind, friends);
    QVERIFY(f.waitIdle(kind));
    QCOMPARE(f.requests(method).size(), requests);
    // The first line is the start message, which is the same with or without a fault, so it is
    // skipped.
    QCOMPARE(f.log.mid(1), endLines);
    QCOMPARE(f.display.shown.last(), qMakePair(kind, false));
}

void TestFriendRuns::emptyReplyGoesUncounted_data()
{
    QTest::addColumn<WorkerRun>("run");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("success"); // the reply to every request after the first
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("endLine");
    // The first reply is a status 200 with nothing in it: a reply without code "0", not a failed
    // request, so the run goes on.
    const QString voted = QStringLiteral("<code>0</code>");
    QTest::newRow("strength, target 6") << WorkerRun::Strength << Vote << voted << 7
                                        << QStringLiteral("Качнул бицуху (6 из 7)");
    QTest::newRow("presents, the rest in a last request")
        << WorkerRun::Presents << Send << presentsReply(10) << 2 << QStringLiteral("Подогревы отправлены (10 из 60)");
    QTest::newRow("soup") << WorkerRun::Soup << Vote << voted << 60 << QStringLiteral("Харкнул (59 из 60)");
    QTest::newRow("attack, 3 times") << WorkerRun::Attack << QStringLiteral("challengeToDuel")
                                     << QStringLiteral("<code>0</code><win>1</win>") << 3
                                     << QStringLiteral("Выиграл раз (2 из 3)");
}

void TestFriendRuns::emptyReplyGoesUncounted()
{
    QFETCH(WorkerRun, run);
    QFETCH(QString, method);
    QFETCH(QString, success);
    QFETCH(int, requests);
    QFETCH(QString, endLine);
    RunsFixture f(60);
    f.server().setReplySequence(method, {QString(), success});
    f.runs().setPause(std::chrono::milliseconds(0));
    AttackInputs inputs;
    FriendAttack attack(f.game);
    const DisplayBinding<FriendAttackDisplay> binding = attack.bindDisplay(inputs);
    if (run == WorkerRun::Strength) {
        f.runs().startStrength(6);
    } else if (run == WorkerRun::Presents) {
        f.runs().startPresents(60);
    } else if (run == WorkerRun::Soup) {
        f.runs().startSoup();
    } else {
        attack.ListBox1Click(QStringLiteral("12345 - 67"));
        inputs.count = QStringLiteral("3");
        attack.Button1Click();
        QVERIFY(attack.running());
    }
    QVERIFY(QTest::qWaitFor(
        [&] {
            return !attack.running() && FriendWorker::unfinished() == 0
                && f.runs().running(FriendRunKind::Strength) == 0 && f.runs().running(FriendRunKind::Presents) == 0
                && f.runs().running(FriendRunKind::Soup) == 0;
        },
        15000));
    QCOMPARE(f.requests(method).size(), requests);
    QVERIFY2(f.log.contains(endLine), qPrintable(f.log.join(u'|')));
    if (run == WorkerRun::Attack) {
        QCOMPARE(inputs.statistics.attacks, 3);
        QCOMPARE(inputs.statistics.losses, 1);
    }
}

void TestFriendRuns::silentServerEndsTheRunWithinTheTimeOut()
{
    RunsFixture f(10);
    f.server().setReply(Vote, QStringLiteral("<code>0</code>"));
    QElapsedTimer silence;
    f.display.onPosition = [&](FriendRunKind, int position) {
        if (position == 2) {
            f.server().setFault(Vote, sim::Fault::Silent);
            // The clock starts at the step after the second vote, so the measured time is the 300
            // ms pause plus the time-out, about 5.3 s. The upper limit of 12 s leaves room for a
            // slow machine.
            silence.start();
        }
    };
    f.runs().startStrength(10);
    // The wait is longer than the 12 s limit, so a run that ends too late fails on the measured
    // time and not on this wait.
    QVERIFY(f.waitIdle(FriendRunKind::Strength, 20000));
    // The read time-out of 5000 ms ends the silent request, after the pause of the step before it.
    QVERIFY2(silence.elapsed() >= 5000 && silence.elapsed() < 12000, qPrintable(QString::number(silence.elapsed())));
    QCOMPARE(f.log.last(), QStringLiteral("Качнул бицуху (2 из 3)"));
    f.server().setFault(Vote, sim::Fault::None);
}

void TestFriendRuns::secondRunOfTheSameKind_data()
{
    QTest::addColumn<FriendRunKind>("kind");
    QTest::addColumn<int>("friends");
    QTest::addColumn<int>("startAt"); // the first run's bar position at which the second starts
    QTest::addColumn<int>("secondTarget");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QStringList>("endLines");
    QTest::newRow("presents") << FriendRunKind::Presents << 120 << 50 << 120 << 6
                              << QStringList{QStringLiteral("Подогревы отправлены (150 из 120)"),
                                     QStringLiteral("Подогревы отправлены (150 из 120)")};
    // The runs share the target and read it before each pass: the first stops at the lower one.
    QTest::newRow("strength, lower target")
        << FriendRunKind::Strength << 10 << 2 << 3 << 6
        << QStringList{QStringLiteral("Качнул бицуху (3 из 3)"), QStringLiteral("Качнул бицуху (3 из 3)")};
}

void TestFriendRuns::secondRunOfTheSameKind()
{
    QFETCH(FriendRunKind, kind);
    QFETCH(int, friends);
    QFETCH(int, startAt);
    QFETCH(int, secondTarget);
    QFETCH(int, requests);
    QFETCH(QStringList, endLines);
    RunsFixture f(friends);
    f.server().setReply(Send, presentsReply(50));
    f.server().setReply(Vote, QStringLiteral("<code>0</code>"));
    bool secondStarted = false;
    f.display.onPosition = [&](FriendRunKind, int position) {
        // The urgent tasks start a second run while the first goes on.
        if (position == startAt && !secondStarted) {
            secondStarted = true;
            f.start(kind, secondTarget);
        }
    };
    f.start(kind, friends);
    QVERIFY(f.waitIdle(kind));
    QCOMPARE(f.log.filter(QRegularExpression(QStringLiteral("^(Подогревы отправлены|Качнул бицуху) \\("))), endLines);
    QCOMPARE(f.requests(methodOf(kind)).size(), requests);
    // The first run's end left the button hidden and the bar shown: the second was still going.
    QCOMPARE(f.display.shown, (QList<QPair<FriendRunKind, bool>>{{kind, true}, {kind, true}, {kind, false}}));
}

void TestFriendRuns::stopEndsTheRunEarly_data()
{
    QTest::addColumn<FriendRunKind>("kind");
    QTest::addColumn<int>("friends");
    QTest::addColumn<int>("stopAt"); // the bar position at whose step the stop comes; 0: right after the start
    QTest::addColumn<int>("requests");
    QTest::addColumn<QStringList>("endLines");
    QTest::newRow("strength, after the first request")
        << FriendRunKind::Strength << 10 << 1 << 1
        << QStringList{QStringLiteral("Прокачка бицух завершена: "), QStringLiteral("Качнул бицуху (1 из 1)")};
    QTest::newRow("strength, before any request")
        << FriendRunKind::Strength << 10 << 0 << 0
        << QStringList{QStringLiteral("Прокачка бицух завершена: "), QStringLiteral("Качнул бицуху (0 из 0)")};
    QTest::newRow("presents, after the first request")
        << FriendRunKind::Presents << 120 << 50 << 1 << QStringList{QStringLiteral("Подогревы отправлены (50 из 50)")};
    QTest::newRow("presents, before any request")
        << FriendRunKind::Presents << 120 << 0 << 0 << QStringList{QStringLiteral("Подогревы отправлены (0 из 0)")};
    QTest::newRow("presents, fewer friends than a block, before any request")
        << FriendRunKind::Presents << 20 << 0 << 0 << QStringList{QStringLiteral("Подогревы отправлены (0 из 0)")};
    QTest::newRow("presents, the last friends, after the first request")
        << FriendRunKind::Presents << 70 << 50 << 1 << QStringList{QStringLiteral("Подогревы отправлены (50 из 50)")};
    QTest::newRow("soup, after three requests")
        << FriendRunKind::Soup << 10 << 3 << 3
        << QStringList{QStringLiteral("Харчки завершены: "), QStringLiteral("Харкнул (3 из 10)")};
}

void TestFriendRuns::stopEndsTheRunEarly()
{
    QFETCH(FriendRunKind, kind);
    QFETCH(int, friends);
    QFETCH(int, stopAt);
    QFETCH(int, requests);
    QFETCH(QStringList, endLines);
    RunsFixture f(friends);
    f.server().setReply(Vote, QStringLiteral("<code>0</code>"));
    f.server().setReply(Send, presentsReply(50));
    // A pause far beyond the wait below: the run only ends in time when the stop cuts it short.
    f.runs().setPause(std::chrono::minutes(1));
    f.display.onPosition = [&](FriendRunKind, int position) {
        if (position == stopAt)
            f.runs().stop(kind);
    };
    f.start(kind, friends);
    if (stopAt == 0)
        f.runs().stop(kind);
    QVERIFY(f.waitIdle(kind));
    QCOMPARE(f.requests(methodOf(kind)).size(), requests);
    QCOMPARE(f.log.mid(1), endLines);
    QCOMPARE(f.display.shown.last(), qMakePair(kind, false));
    // The next run of the kind goes as usual.
    f.log.clear();
    f.display.onPosition = nullptr;
    f.runs().setPause(std::chrono::milliseconds(0));
    f.start(kind, friends);
    QVERIFY(f.waitIdle(kind));
    QCOMPARE(f.requests(methodOf(kind)).size(),
        requests + (kind == FriendRunKind::Presents ? (friends + 49) / 50 : friends));
}

void TestFriendRuns::stopLeavesTheOtherKindsRunning_data()
{
    QTest::addColumn<FriendRunKind>("stopped");
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<QStringList>("endLines"); // strength, presents, soup
    const QString strength = QStringLiteral("Качнул бицуху (120 из 120)");
    const QString presents = QStringLiteral("Подогревы отправлены (120 из 120)");
    const QString soup = QStringLiteral("Харкнул (120 из 120)");
    QTest::newRow("strength") << FriendRunKind::Strength << 2
                              << QStringList{QStringLiteral("Качнул бицуху (2 из 2)"), presents, soup};
    QTest::newRow("presents") << FriendRunKind::Presents << 50
                              << QStringList{strength, QStringLiteral("Подогревы отправлены (50 из 50)"), soup};
    QTest::newRow("soup") << FriendRunKind::Soup << 2
                          << QStringList{strength, presents, QStringLiteral("Харкнул (2 из 120)")};
}

void TestFriendRuns::stopLeavesTheOtherKindsRunning()
{
    QFETCH(FriendRunKind, stopped);
    QFETCH(int, stopAt);
    QFETCH(QStringList, endLines);
    RunsFixture f(120);
    f.server().setReply(Vote, QStringLiteral("<code>0</code>"));
    f.server().setReplySequence(Send, {presentsReply(50), presentsReply(50), presentsReply(20)});
    f.runs().setPause(std::chrono::milliseconds(0));
    f.display.onPosition = [&](FriendRunKind kind, int position) {
        if (kind == stopped && position == stopAt)
            f.runs().stop(kind);
    };
    for (FriendRunKind kind : {FriendRunKind::Strength, FriendRunKind::Presents, FriendRunKind::Soup})
        f.start(kind, 120);
    for (FriendRunKind kind : {FriendRunKind::Strength, FriendRunKind::Presents, FriendRunKind::Soup})
        QVERIFY(f.waitIdle(kind));
    const QStringList ends =
        f.log.filter(QRegularExpression(QStringLiteral("^(Качнул бицуху|Подогревы отправлены|Харкнул) \\(")));
    QCOMPARE(ends.size(), endLines.size());
    for (const QString& line : endLines)
        QVERIFY2(ends.contains(line), qPrintable(ends.join(u'|')));
}

void TestFriendRuns::stopEndsEveryRunOfTheKind_data()
{
    QTest::addColumn<FriendRunKind>("kind");
    QTest::addColumn<int>("friends");
    QTest::addColumn<QString>("endLine");
    QTest::newRow("strength") << FriendRunKind::Strength << 10 << QStringLiteral("^Качнул бицуху \\(");
    QTest::newRow("presents") << FriendRunKind::Presents << 120 << QStringLiteral("^Подогревы отправлены \\(");
    QTest::newRow("soup") << FriendRunKind::Soup << 10 << QStringLiteral("^Харкнул \\(");
}

void TestFriendRuns::stopEndsEveryRunOfTheKind()
{
    // The urgent tasks start a run of a kind while the button's run still goes: "Остановить"
    // ends both, each after the request it has under way.
    QFETCH(FriendRunKind, kind);
    QFETCH(int, friends);
    QFETCH(QString, endLine);
    RunsFixture f(friends);
    f.server().setReply(Vote, QStringLiteral("<code>0</code>"));
    f.server().setReply(Send, presentsReply(50));
    // A pause far beyond the wait below: a run that the stop missed would not end in time.
    f.runs().setPause(std::chrono::minutes(1));
    bool stopped = false;
    f.display.onPosition = [&](FriendRunKind, int) {
        if (!stopped) {
            stopped = true;
            f.runs().stop(kind);
        }
    };
    f.start(kind, friends);
    f.start(kind, friends);
    QVERIFY(f.waitIdle(kind));
    QVERIFY(stopped);
    QCOMPARE(f.log.filter(QRegularExpression(endLine)).size(), 2);
    // Each run sent at most the request it had under way when the stop came.
    QVERIFY2(f.requests(methodOf(kind)).size() <= 2, qPrintable(QString::number(f.requests(methodOf(kind)).size())));
}

void TestFriendRuns::reloadDuringRuns()
{
    // Two lists of the same length that differ in every id: a run reads one of them at each position.
    constexpr int Friends = 400;
    RunsFixture f(Friends);
    f.server().setReply(Vote, QStringLiteral("<code>0</code>"));
    // The fixture has loaded the plain ids. The first reload swaps in the ids with a leading 9,
    // and the following ones bring the plain ids back.
    f.server().setReplySequence(
        QStringLiteral("getFriendRatings"), {ratingsReply(Friends, QStringLiteral("9")), ratingsReply(Friends)});
    // Without the pause both runs read the list as fast as they can, which gives far more chances
    // to meet a reload.
    f.runs().setPause(std::chrono::milliseconds(0));
    f.runs().startSoup();
    f.runs().startStrength(Friends);
    int reloads = 0;
    // The runs count as running from their start steps on.
    QTRY_VERIFY(f.runs().running(FriendRunKind::Soup) > 0 || f.runs().running(FriendRunKind::Strength) > 0);
    while (f.runs().running(FriendRunKind::Soup) > 0 || f.runs().running(FriendRunKind::Strength) > 0) {
        QCOMPARE(f.game.getFriends(), Friends);
        // The urgent tasks set the target (and start another run) while the runs read it.
        if (reloads < 3)
            f.runs().taskStrength(Friends);
        ++reloads;
    }
    QVERIFY(f.waitIdle(FriendRunKind::Soup));
    QVERIFY(f.waitIdle(FriendRunKind::Strength));
    // Makes sure that reloads went on after the three extra strength runs had been started.
    QVERIFY(reloads > 3);

    QMap<QString, int> position;
    // Both ids of a position map to the same number, 101 and 9101 to 1, so a request may come from
    // either list as long as the position is right.
    for (int i = 1; i <= Friends; ++i) {
        position.insert(friendId(i), i);
        position.insert(QStringLiteral("9") + friendId(i), i);
    }
    QHash<QString, int> next; // per run kind (vote), the position of the next request
    for (const sim::RecordedRequest& request : f.requests(Vote)) {
        const QString uid = request.field(QStringLiteral("friend_uid"));
        // An id read while it was half written, or taken from nowhere, is missing from the map and
        // fails here.
        QVERIFY2(position.contains(uid), qPrintable(uid));
        const QString vote = request.field(QStringLiteral("vote"));
        // The key joins vote and signature. Several strength runs are under way at once with the
        // same vote, and only the signature keeps their counters apart. A new key starts at 0 and
        // becomes 1 with its first request.
        ++next[vote + request.field(QStringLiteral("sig"))];
        // Every run has to visit 1, 2, 3 and so on without a gap or a repeat, even if the list was
        // swapped in between.
        QCOMPARE(position.value(uid), next.value(vote + request.field(QStringLiteral("sig"))));
    }
}

void TestFriendRuns::mainWindowButtonsAndBars()
{
    test::ShellTestSetup setup;
    setup.server(1).enableDemoGame(true);
    Game game(setup.configPath());
    game.setServers(setup.serverTable());
    game.session().userId = QStringLiteral("1001");
    game.session().authKey = QStringLiteral("key");
    TForm2 w(game);
    w.startSession();
    QVERIFY(game.session().friendCount >= 90);
    FriendActionsGroup& group = test::child<FriendActionsGroup>(w, "friendActionsGroup");
    for (FriendRunKind kind : {FriendRunKind::Strength, FriendRunKind::Presents, FriendRunKind::Soup}) {
        QCOMPARE(group.bar(kind).maximum(), game.session().friendCount);
        // The bar lies over its button.
        QCOMPARE(group.bar(kind).geometry(), group.button(kind).geometry());
    }
    w.show();
    group.button(FriendRunKind::Presents).click();
    QTRY_VERIFY(group.bar(FriendRunKind::Presents).isVisible());
    QVERIFY(!group.button(FriendRunKind::Presents).isVisible());
    QTRY_VERIFY(group.bar(FriendRunKind::Presents).value() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(group.button(FriendRunKind::Presents).isVisible(), 15000);
    QVERIFY(!group.bar(FriendRunKind::Presents).isVisible());
    QCOMPARE(group.bar(FriendRunKind::Presents).value(), 0);
    QTRY_COMPARE(FriendWorker::unfinished(), 0);
}

void TestFriendRuns::closingDuringRunsEndsAtOnce()
{
    test::ShellTestSetup setup;
    setup.server(1).setReply(QStringLiteral("getFriendRatings"), ratingsReply(100));
    setup.server(1).setReply(Vote, QStringLiteral("<code>0</code>"));
    setup.server(1).setReply(Send, presentsReply(5));
    {
        Game game(setup.configPath());
        game.setServers(setup.serverTable());
        TForm2 w(game);
        w.startSession();
        w.show();
        for (FriendRunKind kind : {FriendRunKind::Strength, FriendRunKind::Presents, FriendRunKind::Soup})
            test::child<FriendActionsGroup>(w, "friendActionsGroup").button(kind).click();
        QTRY_VERIFY(test::child<FriendActionsGroup>(w, "friendActionsGroup").bar(FriendRunKind::Soup).value() > 0);
        w.close();
        QCOMPARE(setup.exitCode(), std::optional<int>(0));
        // The window and the session go while the runs are under way (in the program the process
        // has ended by now): the runs end on their own without touching either.
    }
    QTRY_COMPARE_WITH_TIMEOUT(FriendWorker::unfinished(), 0, 10000);
}

void TestFriendRuns::barTextAndStopMenu_data()
{
    QTest::addColumn<FriendRunKind>("kind");
    QTest::addColumn<int>("firstPosition"); // the bar's position after the first request
    QTest::addColumn<QString>("endLine");   // the start of the run's last line
    QTest::addColumn<int>("menuKey");       // 0: the right mouse button opens the menu, else this key
    QTest::addColumn<int>("modifiers");
    const int mouse = 0;
    const int none = Qt::NoModifier;
    QTest::newRow("strength") << FriendRunKind::Strength << 1 << QStringLiteral("Качнул бицуху (") << mouse << none;
    QTest::newRow("presents") << FriendRunKind::Presents << 50 << QStringLiteral("Подогревы отправлены (") << mouse
                              << none;
    QTest::newRow("soup") << FriendRunKind::Soup << 1 << QStringLiteral("Харкнул (") << mouse << none;
    // From the keyboard: the button pressed with Space hands the focus to its bar.
    QTest::newRow("strength, Menu key") << FriendRunKind::Strength << 1 << QStringLiteral("Качнул бицуху (")
                                        << int(Qt::Key_Menu) << none;
    QTest::newRow("soup, Shift+F10") << FriendRunKind::Soup << 1 << QStringLiteral("Харкнул (") << int(Qt::Key_F10)
                                     << int(Qt::ShiftModifier);
}

void TestFriendRuns::barTextAndStopMenu()
{
    QFETCH(FriendRunKind, kind);
    QFETCH(int, firstPosition);
    QFETCH(QString, endLine);
    QFETCH(int, menuKey);
    QFETCH(int, modifiers);
    test::ShellTestSetup setup;
    setup.server(1).enableDemoGame(true);
    // Every answer 300 ms late, so that even the soup, which does not pause, runs for a while.
    setup.server(1).setFault(methodOf(kind), sim::Fault::Late);
    Game game(setup.configPath());
    game.setServers(setup.serverTable());
    game.session().userId = QStringLiteral("1001");
    game.session().authKey = QStringLiteral("key");
    QStringList log;
    QObject::connect(&game, &GameSession::lineLogged, &game, [&](const QString& line) { log << line; });
    TForm2 w(game);
    w.startSession();
    const int friends = game.session().friendCount;
    QVERIFY(friends >= 90);
    w.show();
    FriendActionsGroup& group = test::child<FriendActionsGroup>(w, "friendActionsGroup");
    QProgressBar& bar = group.bar(kind);
    // Nothing to stop yet.
    QVERIFY(std::unique_ptr<QMenu>(group.createBarMenu(kind))->isEmpty());

    if (menuKey) {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        group.button(kind).setFocus(Qt::TabFocusReason);
        QTest::keyClick(&group.button(kind), Qt::Key_Space);
    } else {
        group.button(kind).click();
    }
    QTRY_COMPARE(bar.text(), QString::number(firstPosition) + QStringLiteral(" из ") + QString::number(friends));
    QVERIFY(bar.isVisible());
    if (menuKey)
        QCOMPARE(QApplication::focusWidget(), &bar);

    // The right mouse button on the bar, or the menu key: its menu offers the stop.
    QStringList offered;
    QTimer::singleShot(0, &group, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            offered << action->text();
            if (action->text() == QStringLiteral("Остановить"))
                action->trigger();
        }
        menu->close();
    });
    if (menuKey) {
        QTest::keyClick(&bar, Qt::Key(menuKey), Qt::KeyboardModifiers(modifiers));
    } else {
        const QPoint at = bar.rect().center();
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, bar.mapToGlobal(at));
        QApplication::sendEvent(&bar, &rightClick);
    }
    QCOMPARE(offered, QStringList{QStringLiteral("Остановить")});

    QTRY_VERIFY_WITH_TIMEOUT(group.button(kind).isVisible(), 5000);
    QVERIFY(!bar.isVisible());
    QTRY_COMPARE(FriendWorker::unfinished(), 0);
    QVERIFY(std::unique_ptr<QMenu>(group.createBarMenu(kind))->isEmpty());
    // Ended well before its last friend, with the end line of the counts so far.
    const QList<sim::RecordedRequest> recorded = setup.server(1).requests();
    const auto requests = std::count_if(recorded.cbegin(), recorded.cend(),
        [&](const sim::RecordedRequest& request) { return request.method == methodOf(kind); });
    QVERIFY2(requests >= 1 && requests < (kind == FriendRunKind::Presents ? 2 : friends / 2),
        qPrintable(QString::number(requests)));
    QVERIFY2(log.last().contains(endLine), qPrintable(log.join(u'|')));
}

// Creates the full GUI application, which the window tests here need, in contrast to the guiless
// main used where no widgets occur.
QTEST_MAIN(TestFriendRuns)
#include "TestFriendRuns.moc"
