// SPDX-License-Identifier: GPL-3.0-or-later
// The mission walk's toggle and tick against scripted replies of the stand-in server.
#include "FakeInfoLabels.h"
#include "FakeTicker.h"
#include "TestGameContext.h"
#include "actions/MissionTable.h"
#include "actions/MissionWalk.h"
#include "actions/MissionsDisplay.h"
#include "actions/Prisons.h"
#include "actions/SingleActions.h"

#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

using namespace vortak;

namespace
{
// Keeps what the walk last told its display, so that the tests can compare plain fields without
// any widget. The initial values of choicesEnabled and shownOn match a walk that is off.
class FakeMissionsDisplay final : public MissionsDisplay
{
public:
    int prison = -2; ///< as last shown; -2 before anything was shown
    bool night = false;
    bool presents = false;
    bool choicesEnabled = true;
    bool shownOn = false;

    void showChoices(int shownPrison, bool shownNight, bool shownPresents) override
    {
        prison = shownPrison;
        night = shownNight;
        presents = shownPresents;
    }
    void setChoicesEnabled(bool enabled) override { choicesEnabled = enabled; }
    void showWalkOn(bool on) override { shownOn = on; }
};

/// The test session, with a hook that runs once right after the first mission step's reply: the
/// moment at which the walk next decides (presents or the next step).
class MidTickContext final : public GameContext
{
public:
    // Keeps only a reference: the wrapped context must outlive this one.
    explicit MidTickContext(TestGameContext& context)
        : m_context(context)
    { }
    std::function<void()> midTick;

    // The reply is fetched before the hook runs and returned after it. Requests made by the hook
    // therefore fall between the step's request and the walk's reading of its reply, which shows
    // whether the walk holds on to its own reply.
    QString Func(const QStringList& X) override
    {
        const QString reply = m_context.Func(X);
        // The third entry of the request is the method name. value() gives an empty string for a
        // shorter list, so such a request just passes through.
        if (X.value(2) == u"doCityAction") {
            // The hook is taken out before it is called. A nested tick started by the hook sends
            // doCityAction through here too, and would otherwise start the hook again without end.
            if (auto hook = std::exchange(midTick, nullptr))
                hook();
        }
        return reply;
    }
    void Log(const QString& Str) override { m_context.Log(Str); }
    void logRaw(const QString& line) override { m_context.logRaw(line); }
    // The same session as the wrapped context's, so flags changed by the walk are seen by a test
    // through TestGameContext, and the other way round.
    Session& session() override { return m_context.session(); }

private:
    TestGameContext& m_context;
};

// One mission block of a city reply. mission(1, 3) still has steps to do, mission(2, 2) is
// finished.
QString mission(int completed, int total)
{
    return "<mission><completeTick>" + QString::number(completed) + "</completeTick><allTick>" + QString::number(total)
        + "</allTick></mission>";
}

/// Fourteen missions; `open` lists those with a step to do, the others are finished.
QString cityInfo(const QList<int>& open, const QString& between = {})
{
    QString reply = "<city>1</city>";
    // A mission's number is its block's position, counted from 1. With open = {2} the second block
    // reads 1/3 and the other thirteen 2/2; between is put after each block.
    for (int n = 1; n <= MissionCount; ++n)
        reply += (open.contains(n) ? mission(1, 3) : mission(2, 2)) + between;
    return reply;
}

// The form in which the context lists a sent request: action(1, 2) is "doCityAction city=1
// action_type=3 action_id=2".
QString action(int city, int n)
{
    return "doCityAction city=" + QString::number(city) + " action_type=3 action_id=" + QString::number(n);
}

QString getCityInfo(int city)
{
    return "getCityInfo city=" + QString::number(city);
}

// A walk wired to fakes. The order of the members matters: hooked needs context, and walk needs
// hooked, labels and the ticker. Destruction runs backwards, so the binding goes first, while the
// walk and the view still exist.
struct Walk
{
    TestGameContext context;
    // The walk talks to this wrapper, so that midTick can cut in; its requests and log lines still
    // end up in context, where the tests look for them.
    MidTickContext hooked{context};
    FakeMissionsDisplay view;
    FakeInfoLabels labels;
    // Owned by the walk through the unique_ptr below. This plain pointer only lets a test move the
    // time on, and is valid as long as walk lives.
    FakeTicker* ticker = new FakeTicker;
    MissionWalk walk{hooked, labels, std::unique_ptr<Ticker>(ticker)};
    DisplayBinding<MissionsDisplay> binding = walk.bindDisplay(view);
};
} // namespace

// The tests drive the walk in two ways: switchWalk() and the fake ticker where the toggle and the
// interval matter, and a direct Timer1Timer() where a single tick is enough. A direct tick does
// its work even with the walk switched off.
class TestMissionWalk final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prisonTable();
    void missionTableReading_data();
    void missionTableReading();
    void tickSteps_data();
    void tickSteps();
    void presents_data();
    void presents();
    void presentsFlagHoldsForTheDay();
    void switchOnAndOff();
    void switchedOffMidTick();
    void actionDuringATick();
    void clickWhileATickWaits();
};

void TestMissionWalk::prisonTable()
{
    const QList<Prison>& list = prisons();
    QCOMPARE(list.size(), 23);
    QCOMPARE(list.first().name, "Бутырка");
    QList<int> cities;
    for (const Prison& prison : list)
        cities << prison.city;
    // The position in this list is what setPrison() takes, and it is not the city number: position
    // 3 is city 2, position 11 is city 9. Reordering the list would send steps to other cities.
    QCOMPARE(cities, (QList<int>{1, 10, 20, 2, 3, 21, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23}));
    QCOMPARE(list.at(11).name, "Москва (не доступна)");
    QCOMPARE(list.at(22).name, "Ванька");
}

void TestMissionWalk::missionTableReading_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("entries"); // "completed/total" of entries 1, 2, 3 and 14

    QTest::newRow("blocks back to back") << cityInfo({1}) << QStringList{"1/3", "2/2", "2/2", "2/2"};
    QTest::newRow("text between blocks") << cityInfo({2}, "<x>junk</x>\n") << QStringList{"2/2", "1/3", "2/2", "2/2"};
    // The two blocks fill entries 1 and 2. Entries without a block keep empty texts, which this
    // test writes as "/".
    QTest::newRow("two blocks") << mission(0, 5) + mission(4, 4) << QStringList{"0/5", "4/4", "/", "/"};
    QTest::newRow("empty reply") << QString() << QStringList{"/", "/", "/", "/"};
    // The second block has both its values but no closing tag, so it is not read at all.
    QTest::newRow("block without its close")
        << mission(1, 2) + "<mission><completeTick>3</completeTick><allTick>4</allTick>"
        << QStringList{"1/2", "/", "/", "/"};
    // The 9 stands before the first block and must not become entry 1's completed count.
    QTest::newRow("tags outside the blocks")
        << "<completeTick>9</completeTick>" + mission(0, 1) << QStringList{"0/1", "/", "/", "/"};
}

void TestMissionWalk::missionTableReading()
{
    QFETCH(QString, reply);
    const MissionTable table = missionTable(reply);
    QStringList entries;
    // Missions count from 1 and the table from 0, so mission 14 is table[13].
    for (int n : {1, 2, 3, 14})
        entries << table[static_cast<size_t>(n - 1)].completed + u'/' + table[static_cast<size_t>(n - 1)].total;
    QTEST(entries, "entries");
}

void TestMissionWalk::tickSteps_data()
{
    QTest::addColumn<int>("prison");
    QTest::addColumn<bool>("night");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("log");

    // Missions 8 and 9 have steps to do but belong to the night half, 8 to 14. The day half is 1
    // to 7, so nothing follows the city info.
    QTest::newRow("all day missions finished")
        << 0 << false << cityInfo({8, 9}) << QStringList{getCityInfo(1)} << QStringList{};
    // Mission 8 is open too, yet the day's steps end with 7.
    QTest::newRow("finished and unfinished day missions")
        << 0 << false << cityInfo({2, 5, 7, 8}) << QStringList{getCityInfo(1), action(1, 2), action(1, 5), action(1, 7)}
        << QStringList{};
    // Position 3 is city 2. Of the nine open missions only 8 and 14 lie in the night half.
    QTest::newRow("night missions only") << 3 << true << cityInfo({1, 2, 3, 4, 5, 6, 7, 8, 14})
                                         << QStringList{getCityInfo(2), action(2, 8), action(2, 14)} << QStringList{};
    QTest::newRow("Moscow sends city 9") << 11 << false << cityInfo({3}) << QStringList{getCityInfo(9), action(9, 3)}
                                         << QStringList{};
    // Missions 1 and 3 get their steps and the finished 2 is passed over. The missing fourth block
    // then ends the tick with the error line, while the steps already sent stand.
    QTest::newRow("fewer blocks than the half")
        << 0 << false << mission(0, 2) + mission(1, 1) + mission(0, 4)
        << QStringList{getCityInfo(1), action(1, 1), action(1, 3)} << QStringList{"Ошибка прохождения движух"};
    QTest::newRow("failed city info") << 0 << false << QString() << QStringList{getCityInfo(1)}
                                      << QStringList{"Ошибка прохождения движух"};
    // The first mission's step is sent before the second one's "3x" is met: counts are checked
    // mission by mission, not all in advance.
    QTest::newRow("step count not a number")
        << 0 << false << mission(0, 2) + "<mission><completeTick>1</completeTick><allTick>3x</allTick></mission>"
        << QStringList{getCityInfo(1), action(1, 1)} << QStringList{"Ошибка прохождения движух"};
    // Seven finished blocks fill the day half. The eighth, with "?" and an empty total, is outside
    // it and causes no error line.
    QTest::newRow("broken night missions do not matter by day")
        << 0 << false
        << mission(2, 2).repeated(7) + "<mission><completeTick>?</completeTick><allTick></allTick></mission>"
        << QStringList{getCityInfo(1)} << QStringList{};
}

void TestMissionWalk::tickSteps()
{
    QFETCH(int, prison);
    QFETCH(bool, night);
    QFETCH(QString, reply);
    Walk w;
    w.walk.setPrison(prison);
    w.walk.setNightMissions(night);
    // The walk is on, its first tick finding every mission finished; the timer's next tick is the one
    // looked at.
    w.context.server().setReply("getCityInfo", cityInfo({}));
    w.walk.switchWalk();
    // Drops the requests and log lines of the first tick, so that only the next tick's are
    // compared.
    w.context.clear();
    // Refused steps, but the option is off: nothing follows them.
    w.context.server().setReply("getCityInfo", reply);
    w.context.server().setReply("doCityAction", "<num>2002</num><new_collection_element>5</new_collection_element>");
    w.ticker->advance(MissionWalk::TickIntervalMs);
    QTEST(w.context.sent(), "sent");
    QTEST(w.context.logLines(), "log");
    // The refusal carries a stash, but with presents switched off the walk does not count it.
    QVERIFY(w.labels.changed().isEmpty());

    // A failed tick as well leaves the walk on: a minute later the next tick runs.
    QVERIFY(w.walk.walkOn());
    QVERIFY(w.view.shownOn);
    QVERIFY(!w.view.choicesEnabled);
    w.context.clear();
    // The reply that may have failed the last tick is still set, so only the first request is
    // compared.
    w.ticker->advance(MissionWalk::TickIntervalMs);
    QCOMPARE(w.context.methods().value(0), "getCityInfo");
}

void TestMissionWalk::presents_data()
{
    QTest::addColumn<QString>("actionReply");
    QTest::addColumn<QString>("takeData");
    QTest::addColumn<QString>("eaten");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("presentsFlag");
    QTest::addColumn<QStringList>("labels");

    // In these rows num 2002 is the refusal that leads to the presents. Its energy of 3 must not
    // reach the label when a meal follows, as the meal's own reply supplies the newer value.
    const QString refused = "<num>2002</num><energy>3</energy>";
    const QString held = "<takeData><present><present_id>2</present_id></present></takeData>";
    const QString none = "<takeData><!-- no data in takeData --></takeData>";
    // The whole chain: the step is refused, getTakeData shows a present, useAllPresents eats it,
    // and the meal's energy of 120 goes to the label.
    QTest::newRow("eaten") << refused << held << "<code>0</code><energy>120</energy>"
                           << QStringList{getCityInfo(1), action(1, 4), "getTakeData", "useAllPresents"}
                           << QStringList{"Вы съели подогревы"} << true << QStringList{"Энергия=120"};
    // The stash comes from the meal's reply. The label goes from its preset 0 to 1, and without an
    // energy tag the energy label stays untouched.
    QTest::newRow("eaten with a stash") << refused << held
                                        << "<code>0</code><new_collection_element>7</new_collection_element>"
                                        << QStringList{getCityInfo(1), action(1, 4), "getTakeData", "useAllPresents"}
                                        << QStringList{"Вы съели подогревы", "Найдена нычка на зоне Бутырка!"} << true
                                        << QStringList{"Нашел нычек=1"};
    // Code 2 clears the presents flag, which stops further attempts that day. The energy from this
    // reply is shown all the same.
    QTest::newRow("daily limit") << refused << held << "<code>2</code><energy>4</energy>"
                                 << QStringList{getCityInfo(1), action(1, 4), "getTakeData", "useAllPresents"}
                                 << QStringList{"Исчерпан лимит подогревов"} << false << QStringList{"Энергия=4"};
    QTest::newRow("failed meal") << refused << held << QString()
                                 << QStringList{getCityInfo(1), action(1, 4), "getTakeData", "useAllPresents"}
                                 << QStringList{"Вы съели подогревы"} << true << QStringList{};
    // With nothing to eat, the tick goes back to the step's refusal and uses its stash and energy.
    // The flag is cleared, as after the daily limit.
    QTest::newRow("no presents: the refusal's stash and energy")
        << "<num>2002</num><energy>2</energy><new_collection_element>1</new_collection_element>" << none << QString()
        << QStringList{getCityInfo(1), action(1, 4), "getTakeData"}
        << QStringList{"У вас нет подогревов", "Найдена нычка на зоне Бутырка!"} << false
        << QStringList{"Нашел нычек=1", "Энергия=2"};
    // Only the game's own "no data" comment means that nothing is held.
    QTest::newRow("a comment like the marker")
        << refused << "<takeData><!-- No data in takeData --><!-- no data in--><present>2</present></takeData>"
        << "<code>0</code><energy>120</energy>"
        << QStringList{getCityInfo(1), action(1, 4), "getTakeData", "useAllPresents"}
        << QStringList{"Вы съели подогревы"} << true << QStringList{"Энергия=120"};
    // The marker's words appear in a present's name, and the real comment stops short of the full
    // marker. Neither counts as empty, so the meal is requested.
    QTest::newRow("the marker's words outside a comment")
        << refused << "<takeData><present><name>no data in sight</name></present><!--no data in --></takeData>"
        << "<code>0</code><energy>120</energy>"
        << QStringList{getCityInfo(1), action(1, 4), "getTakeData", "useAllPresents"}
        << QStringList{"Вы съели подогревы"} << true << QStringList{"Энергия=120"};
    // Any reply other than 2002 asks for no presents, and its energy of 2 does not reach the
    // label.
    QTest::newRow("another refusal") << "<num>2001</num><energy>2</energy>" << held << QString()
                                     << QStringList{getCityInfo(1), action(1, 4)} << QStringList{} << true
                                     << QStringList{};
    QTest::newRow("a stash on a plain step is not looked at")
        << "<num>0</num><new_collection_element>1</new_collection_element>" << held << QString()
        << QStringList{getCityInfo(1), action(1, 4)} << QStringList{} << true << QStringList{};
}

void TestMissionWalk::presents()
{
    QFETCH(QString, actionReply);
    QFETCH(QString, takeData);
    QFETCH(QString, eaten);
    Walk w;
    w.walk.setEatPresents(true);
    // Gives the stash count a number to start from: one find makes it 1.
    w.labels.preset(InfoCaption::StashesFound, "0");
    w.context.server().setReply("getCityInfo", cityInfo({4}));
    w.context.server().setReply("doCityAction", actionReply);
    w.context.server().setReply("getTakeData", takeData);
    w.context.server().setReply("useAllPresents", eaten);
    // Called directly, without switching the walk on, so the requests and the log hold this one
    // tick and no toggle line.
    w.walk.Timer1Timer();
    QTEST(w.context.sent(), "sent");
    QTEST(w.context.logLines(), "log");
    QTEST(w.context.session().flags.presents, "presentsFlag");
    QTEST(w.labels.changed(), "labels");
}

void TestMissionWalk::presentsFlagHoldsForTheDay()
{
    Walk w;
    w.walk.setEatPresents(true);
    // The walk counts on from the label's text, so 41 is what the three finds below are added to.
    w.labels.preset(InfoCaption::StashesFound, "41");
    w.context.server().setReply("getCityInfo", cityInfo({1, 2, 3}));
    w.context.server().setReply("doCityAction", "<num>2002</num>");
    // The marker makes the first refusal clear the presents flag, which lives in the session and
    // so outlasts the tick.
    w.context.server().setReply("getTakeData", "<!-- no data in takeData -->");
    w.walk.Timer1Timer();
    // Only the first refusal asks for presents; the later ones of the tick and the next tick do not.
    QCOMPARE(w.context.methods(),
        (QStringList{"getCityInfo", "doCityAction", "getTakeData", "doCityAction", "doCityAction"}));
    // Clears only the record of requests and log lines; the scripted replies stay in force for the
    // next tick.
    w.context.clear();
    w.walk.Timer1Timer();
    QCOMPARE(w.context.methods(), (QStringList{"getCityInfo", "doCityAction", "doCityAction", "doCityAction"}));
    QVERIFY(w.context.logLines().isEmpty());

    // After the daily reset presents are eaten again, and a stash counts on from the label.
    w.context.session().flags.setAll();
    // Any reply without the marker counts as presents held, even one that lists none by name.
    w.context.server().setReply("getTakeData", "<takeData>1</takeData>");
    w.context.server().setReply("useAllPresents", "<code>0</code><new_collection_element>3</new_collection_element>");
    w.context.clear();
    // Position 4 is city 3, whose name the log lines below must carry.
    w.walk.setPrison(4);
    w.walk.Timer1Timer();
    // Code 0 leaves the flag set, so each of the three refused steps eats again and finds a stash:
    // 41 + 3 = 44.
    QCOMPARE(w.context.logLines().count("Вы съели подогревы"), 3);
    QCOMPARE(w.context.logLines().count("Найдена нычка на зоне Владимирский Централ!"), 3);
    QCOMPARE(w.labels.value(InfoCaption::StashesFound), "44");
}

void TestMissionWalk::switchOnAndOff()
{
    Walk w;
    w.context.server().setReply("getCityInfo", cityInfo({6}));
    QVERIFY(!w.walk.walkOn());
    QVERIFY(!w.ticker->isActive());

    // On: the first tick runs at once, not after a minute.
    w.walk.switchWalk();
    QVERIFY(w.walk.walkOn());
    QVERIFY(w.view.shownOn);
    QVERIFY(!w.view.choicesEnabled);
    QVERIFY(w.ticker->isActive());
    QCOMPARE(w.ticker->interval(), 60000);
    QCOMPARE(w.context.logLines(), QStringList{"Прохождение движух включено"});
    QCOMPARE(w.context.sent(), (QStringList{getCityInfo(1), action(1, 6)}));

    // Every minute one more tick.
    w.context.clear();
    // One millisecond short of the interval nothing may be sent; the next one completes the 60000.
    w.ticker->advance(59999);
    QVERIFY(w.context.methods().isEmpty());
    w.ticker->advance(1);
    QCOMPARE(w.context.methods(), (QStringList{"getCityInfo", "doCityAction"}));

    w.context.clear();
    w.walk.switchWalk();
    QVERIFY(!w.walk.walkOn());
    QVERIFY(!w.view.shownOn);
    QVERIFY(w.view.choicesEnabled);
    QVERIFY(!w.ticker->isActive());
    QCOMPARE(w.context.logLines(), QStringList{"Прохождение движух выключено"});
    // Switching off sends nothing, unlike switching on.
    QVERIFY(w.context.methods().isEmpty());
}

void TestMissionWalk::switchedOffMidTick()
{
    Walk w;
    w.context.server().setReply("getCityInfo", cityInfo({1, 2, 3}));
    // Set before switchWalk(), because the first tick runs inside that call. By the time it
    // returns, the hook has already switched the walk off.
    w.hooked.midTick = [&w] { w.walk.switchWalk(); };
    w.walk.switchWalk();
    // Switched off after the first step: the running tick still walks its missions, no timer runs.
    QVERIFY(!w.walk.walkOn());
    QVERIFY(!w.ticker->isActive());
    QVERIFY(w.view.choicesEnabled);
    QCOMPARE(w.context.logLines(), (QStringList{"Прохождение движух включено", "Прохождение движух выключено"}));
    QCOMPARE(w.context.methods(), (QStringList{"getCityInfo", "doCityAction", "doCityAction", "doCityAction"}));

    // And switched on again mid-tick: the nested tick runs whole, then the outer one goes on.
    w.context.clear();
    // The first hook was used up, so it is set again. The walk is off now, hence the direct tick,
    // during which the hook switches it on.
    w.hooked.midTick = [&w] { w.walk.switchWalk(); };
    w.walk.Timer1Timer();
    QVERIFY(w.walk.walkOn());
    QVERIFY(w.ticker->isActive());
    // The outer tick sends the city info and step 1, the nested one its city info and three steps,
    // then the outer one steps 2 and 3: eight requests in all.
    QCOMPARE(w.context.methods(),
        (QStringList{"getCityInfo", "doCityAction", "getCityInfo", "doCityAction", "doCityAction", "doCityAction",
            "doCityAction", "doCityAction"}));
}

void TestMissionWalk::actionDuringATick()
{
    // A click that runs while a tick is under way: each goes on with its own replies.
    Walk w;
    // Uses the plain context, so its requests go past the hook but into the same record, session
    // and labels.
    SingleActions actions(w.context, w.labels);
    w.context.server().setReply("getCityInfo", cityInfo({2, 3}));
    w.context.server().setReply("doCityAction", "<num>2002</num><energy>1</energy>");
    w.context.server().setReply("getTakeData", "<takeData>1</takeData>");
    w.context.server().setReply("useAllPresents", "<code>0</code><energy>77</energy>");
    // The two office replies are given in turn: first the count, then the result of collecting. A
    // count of 2 gives the 10 cigarettes logged below.
    w.context.server().setReplySequence(
        "office", {"<ideascount>2</ideascount>", "<result>1</result><money>50</money>"});
    w.walk.setEatPresents(true);
    w.hooked.midTick = [&] { actions.collectCigarettes(); };
    w.walk.Timer1Timer();
    // Both office requests fall between the first step and its getTakeData. The walk still acts on
    // its own 2002 afterwards, although other replies have arrived since.
    QCOMPARE(w.context.methods(),
        (QStringList{"getCityInfo", "doCityAction", "office", "office", "getTakeData", "useAllPresents", "doCityAction",
            "getTakeData", "useAllPresents"}));
    QCOMPARE(w.context.logLines(), (QStringList{"Собрано 10 папирос", "Вы съели подогревы", "Вы съели подогревы"}));
    // The energy is the meal's 77, not the refusal's 1, and is listed once although both meals
    // report it.
    QCOMPARE(w.labels.changed(), (QStringList{"Папиросы=50", "Собрано сиг=10", "Энергия=77"}));
}

void TestMissionWalk::clickWhileATickWaits()
{
    // The click's timer fires inside the wait for the tick's first reply and runs to its end there;
    // the tick then goes on with its own reply.
    Walk w;
    SingleActions actions(w.context, w.labels);
    w.context.server().setReply("getCityInfo", cityInfo({5}));
    // Answered late, so that the tick surely waits in its loop (a quick reply is not waited for).
    w.context.server().setFault("getCityInfo", sim::Fault::Late);
    w.context.server().setReplySequence("office", {"<ideascount>1</ideascount>", "<result>1</result><money>9</money>"});
    QObject receiver;
    // The receiver is declared after actions and so destroyed before it. A timer that has not
    // fired by then is cancelled and cannot touch a dead actions.
    QTimer::singleShot(0, &receiver, [&actions] { actions.collectCigarettes(); });
    w.walk.Timer1Timer();
    // The tick's own first request may reach the server before or after the click's.
    QStringList methods = w.context.methods();
    QCOMPARE(methods.size(), 4);
    // A step needs the city info reply, so it can only come last; the three requests before it are
    // sorted to make their order irrelevant.
    QCOMPARE(methods.takeLast(), "doCityAction");
    methods.sort();
    QCOMPARE(methods, (QStringList{"getCityInfo", "office", "office"}));
    QCOMPARE(w.context.sent().last(), action(1, 5));
    // A count of 1 gives 5 cigarettes. The absence of an error line shows that the tick did not
    // take an office reply for its city info.
    QCOMPARE(w.context.logLines(), QStringList{"Собрано 5 папирос"});
}

QTEST_GUILESS_MAIN(TestMissionWalk)
#include "TestMissionWalk.moc"
