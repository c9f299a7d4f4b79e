// SPDX-License-Identifier: GPL-3.0-or-later
// The six routine actions against scripted replies of the stand-in server.
#include "FakeInfoLabels.h"
#include "TestGameContext.h"
#include "actions/SingleActions.h"

#include <QTest>

using namespace vortak;

namespace
{
using Action = void (SingleActions::*)();

// Maps the text of the "action" column to a member function pointer, so one test body can run any
// of the six actions.
Action actionNamed(const QString& name)
{
    if (name == u"cigarettes")
        return &SingleActions::collectCigarettes;
    if (name == u"profit")
        return &SingleActions::collectProfit;
    if (name == u"toilet")
        return &SingleActions::stealToiletPaper;
    if (name == u"shave")
        return &SingleActions::shave;
    if (name == u"free cards")
        return &SingleActions::playCardsFree;
    // "paid cards" matches none of the names above and ends here, as would any other text; a new
    // action needs its own branch before this line.
    return &SingleActions::playCardsPaid;
}

/// The daily flags that are false.
QStringList cleared(const DailyFlags& flags)
{
    // Names come out in the order of the list below, not in the order in which the flags were
    // cleared, so an expected list with several names must follow it.
    QStringList result;
    const QList<QPair<const char*, bool>> all{{"presents", flags.presents}, {"shave", flags.shave},
        {"toiletPaper", flags.toiletPaper}, {"cigarettes", flags.cigarettes}, {"freeCards", flags.freeCards},
        {"urgentTasks", flags.urgentTasks}};
    for (const auto& [name, value] : all) {
        if (!value)
            result << QString::fromLatin1(name);
    }
    return result;
}

/// Scripts given as method, reply, method, reply ...; a method named twice gets a sequence.
void script(sim::SimServer& server, const QStringList& pairs)
{
    // The map alone would hand the methods back sorted by name; the separate list keeps them in
    // the order of their first appearance.
    QMap<QString, QStringList> replies;
    QStringList order;
    // Steps over whole pairs: a method left at the end without a reply is dropped, and an empty
    // list scripts nothing.
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        // Must be asked before the append below, because operator[] creates the entry. For
        // {"office", A, "office", B} the method is listed once and its replies become [A, B].
        if (!replies.contains(pairs[i]))
            order << pairs[i];
        replies[pairs[i]] << pairs[i + 1];
    }
    for (const QString& method : order)
        server.setReplySequence(method, replies[method]);
}

// The profit action asks for information first and sends the second method only when that reply
// allows it. The rows use both names as scripted methods and as expected requests.
const QString Info = QStringLiteral("getAllBuildingsRewardsInfo");
const QString Collect = QStringLiteral("getAllBuildingsRewards");
} // namespace

// Runs the actions through a test context that records requests, log lines and the session's
// flags, and through fake labels that record changes. The table test gives a new context to each
// row, scripts the server, presets the counter and then compares all four traces. The other two
// tests call several actions on one context, to show that cleared flags block nothing and that the
// counter carries over from run to run.
class TestSingleActions final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outcomes_data();
    void outcomes();
    void clicksIgnoreTheFlags();
    void collectedCountGrowsRunByRun();
};

// Rows are streamed in the order of the columns declared here, and the column names are repeated
// as text in outcomes(), so a renamed or moved column must be changed in both places and in the
// rows. "replies" alternates method and reply, while "sent" holds requests with their parameters.
void TestSingleActions::outcomes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QString>("collectedBefore");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("clearedFlags");
    QTest::addColumn<QStringList>("labels");

    // "Собрать сиги"
    QTest::newRow("cigarettes: daily limit")
        << "cigarettes" << QStringList{"office", "<ideascount>-1</ideascount>"} << "0" << QStringList{"office"}
        << QStringList{"Достигнут лимит сбора папирос!"} << QStringList{"cigarettes"} << QStringList{};
    // Both requests use the method "office", so its two replies are taken in turn. Three ideas
    // give 3 * 5 = 15 cigarettes, the counter goes from 10 to 25, and the money shown is the
    // second reply's 120, not the first one's 100.
    QTest::newRow("cigarettes: three ideas")
        << "cigarettes"
        << QStringList{"office", "<ideascount>3</ideascount><money>100</money>", "office",
               "<result>1</result><money>120</money>"}
        << "10" << QStringList{"office", "office getidea=3"} << QStringList{"Собрано 15 папирос"} << QStringList{}
        << QStringList{"Папиросы=120", "Собрано сиг=25"};
    // A count of 0 sends no collecting request. Without a result in the first reply this counts as
    // nothing found, and its money of 100 is not shown.
    QTest::newRow("cigarettes: empty yard, no result")
        << "cigarettes" << QStringList{"office", "<ideascount>0</ideascount><money>100</money>"} << "0"
        << QStringList{"office"} << QStringList{"Нет папирос во дворе"} << QStringList{} << QStringList{};
    // With no second request the first reply is also the one judged: result 1 logs 0 * 5 = 0
    // cigarettes and shows its money. The counter stays at 4 + 0 = 4 and so is not among the
    // changed labels.
    QTest::newRow("cigarettes: empty yard, the first reply's result")
        << "cigarettes" << QStringList{"office", "<ideascount>0</ideascount><result>1</result><money>99</money>"} << "4"
        << QStringList{"office"} << QStringList{"Собрано 0 папирос"} << QStringList{} << QStringList{"Папиросы=99"};
    // The request for 2 ideas is sent, but result 0 gives the same message as an empty yard;
    // neither the money of 5 nor the counter reaches a label.
    QTest::newRow("cigarettes: collection refused")
        << "cigarettes"
        << QStringList{"office", "<ideascount>2</ideascount>", "office", "<result>0</result><money>5</money>"} << "0"
        << QStringList{"office", "office getidea=2"} << QStringList{"Нет папирос во дворе"} << QStringList{}
        << QStringList{};
    // A missing count is not the same as 0: the collecting request still goes out, with nothing
    // after "getidea=".
    QTest::newRow("cigarettes: empty replies")
        << "cigarettes" << QStringList{"office", ""} << "0" << QStringList{"office", "office getidea="}
        << QStringList{"Нет папирос во дворе"} << QStringList{} << QStringList{};
    // The count goes into the request as the text it came in. It has to be a number only once
    // result 1 calls for the sum, and then the error replaces the success line.
    QTest::newRow("cigarettes: count not a number")
        << "cigarettes" << QStringList{"office", "<ideascount>x3</ideascount>", "office", "<result>1</result>"} << "0"
        << QStringList{"office", "office getidea=x3"} << QStringList{"Ошибка сбора папирос"} << QStringList{}
        << QStringList{};
    // The success line for 1 * 5 is logged before the old counter is read as a number, so both
    // lines appear. Neither label changes, although the reply carried money.
    QTest::newRow("cigarettes: counter not a number")
        << "cigarettes"
        << QStringList{"office", "<ideascount>1</ideascount>", "office", "<result>1</result><money>8</money>"}
        << "много" << QStringList{"office", "office getidea=1"}
        << QStringList{"Собрано 5 папирос", "Ошибка сбора папирос"} << QStringList{} << QStringList{};

    // "Собрать прибыль"
    QTest::newRow("profit: ready and collected")
        << "profit"
        << QStringList{Info, "<timetoprofit>28800</timetoprofit><code>1</code>", Collect,
               "<code>0</code><money>250</money><rating>5</rating><love>2</love>"}
        << "0" << QStringList{Info, Collect}
        << QStringList{"Прибыль собрана: ", "250 папирос", "5 авторитета", "2 уважения"} << QStringList{}
        << QStringList{"До прибыли=8:00:00"};
    // 28799 seconds are 7:59:59, so no collecting request is sent. Code 0 in the information reply
    // is then enough to report a profit, with the amounts taken from that same reply.
    QTest::newRow("profit: one second short, the information reply decides")
        << "profit"
        << QStringList{Info,
               "<timetoprofit>28799</timetoprofit><code>0</code><money>1</money><rating>2</rating>"
               "<love>3</love>"}
        << "0" << QStringList{Info} << QStringList{"Прибыль собрана: ", "1 папирос", "2 авторитета", "3 уважения"}
        << QStringList{} << QStringList{"До прибыли=7:59:59"};
    // Only the very text "28800" collects, not any number of as many seconds or more.
    QTest::newRow("profit: 28801 is not ready")
        << "profit" << QStringList{Info, "<timetoprofit>28801</timetoprofit><code>1</code>"} << "0" << QStringList{Info}
        << QStringList{} << QStringList{} << QStringList{"До прибыли=8:00:01"};
    // The label is computed from the number, 28800 / 3600 = 8 hours, but readiness compares the
    // text, and the leading zero makes it differ.
    QTest::newRow("profit: 028800 is not ready")
        << "profit" << QStringList{Info, "<timetoprofit>028800</timetoprofit><code>1</code>"} << "0"
        << QStringList{Info} << QStringList{} << QStringList{} << QStringList{"До прибыли=8:00:00"};
    // The reply has no code, and a missing code does not count as 0: the time is shown and nothing
    // is logged.
    QTest::newRow("profit: not ready") << "profit" << QStringList{Info, "<timetoprofit>600</timetoprofit>"} << "0"
                                       << QStringList{Info} << QStringList{} << QStringList{}
                                       << QStringList{"До прибыли=0:10:00"};
    // The time label is set from the information reply before the collection is tried, so it
    // changes even when the collection is refused. The refusal itself logs nothing.
    QTest::newRow("profit: collection refused")
        << "profit" << QStringList{Info, "<timetoprofit>28800</timetoprofit>", Collect, "<code>1</code>"} << "0"
        << QStringList{Info, Collect} << QStringList{} << QStringList{} << QStringList{"До прибыли=8:00:00"};
    // A missing time is an error, unlike a missing code, and leaves the label as it was.
    QTest::newRow("profit: empty reply") << "profit" << QStringList{Info, ""} << "0" << QStringList{Info}
                                         << QStringList{"Ошибка сбора прибыли"} << QStringList{} << QStringList{};
    // The unreadable time ends the action before the code is looked at; otherwise code 0 would
    // have logged a collected profit.
    QTest::newRow("profit: time not a number")
        << "profit" << QStringList{Info, "<timetoprofit>soon</timetoprofit><code>0</code>"} << "0" << QStringList{Info}
        << QStringList{"Ошибка сбора прибыли"} << QStringList{} << QStringList{};

    // "Украсть туалетку": any answer uses the day's chance.
    QTest::newRow("toilet: taken") << "toilet" << QStringList{"collectToiletPaper", "<code>0</code>"} << "0"
                                   << QStringList{"collectToiletPaper"} << QStringList{"Туалетка успешно собрана"}
                                   << QStringList{"toiletPaper"} << QStringList{};
    QTest::newRow("toilet: refused") << "toilet" << QStringList{"collectToiletPaper", "<code>1</code>"} << "0"
                                     << QStringList{"collectToiletPaper"} << QStringList{"Нельзя собрать туалетку"}
                                     << QStringList{"toiletPaper"} << QStringList{};
    // No code in the reply is handled like a refusal, down to the cleared flag.
    QTest::newRow("toilet: empty reply") << "toilet" << QStringList{"collectToiletPaper", ""} << "0"
                                         << QStringList{"collectToiletPaper"} << QStringList{"Нельзя собрать туалетку"}
                                         << QStringList{"toiletPaper"} << QStringList{};

    // "Побриться": only a shave uses the flag up.
    QTest::newRow("shave: shaved") << "shave" << QStringList{"shaveBeard", "<code>0</code>"} << "0"
                                   << QStringList{"shaveBeard"} << QStringList{"Вы успешно побрились"}
                                   << QStringList{"shave"} << QStringList{};
    QTest::newRow("shave: refused") << "shave" << QStringList{"shaveBeard", "<code>1</code>"} << "0"
                                    << QStringList{"shaveBeard"} << QStringList{} << QStringList{} << QStringList{};
    // A missing code is not 0, so the flag stays set and, as with a refusal, nothing is logged.
    QTest::newRow("shave: empty reply") << "shave" << QStringList{"shaveBeard", ""} << "0" << QStringList{"shaveBeard"}
                                        << QStringList{} << QStringList{} << QStringList{};

    // "Карты бесплатно"
    const QStringList game{"cardGameInit", "cardGamePlay", "cardGameFinish"};
    // "cardGamePlay" is expected among the requests but has no scripted reply: the success line
    // depends on the result of "cardGameFinish".
    QTest::newRow("free cards: played") << "free cards"
                                        << QStringList{"cardGameInit", "<canPlay>1</canPlay>", "cardGameFinish",
                                               "<result>0</result>"}
                                        << "0" << game << QStringList{"Вы бесплатно сыграли в карты"}
                                        << QStringList{"freeCards"} << QStringList{};
    // The flag is cleared even though the game did not finish well; only the log line is missing.
    QTest::newRow("free cards: finish refused")
        << "free cards" << QStringList{"cardGameInit", "<canPlay>1</canPlay>", "cardGameFinish", "<result>1</result>"}
        << "0" << game << QStringList{} << QStringList{"freeCards"} << QStringList{};
    // The game stops after the first request, and the flag is cleared because the server says
    // today's free game is gone.
    QTest::newRow("free cards: canPlay 0")
        << "free cards" << QStringList{"cardGameInit", "<canPlay>0</canPlay>"} << "0" << QStringList{"cardGameInit"}
        << QStringList{"Вы уже играли бесплатно сегодня"} << QStringList{"freeCards"} << QStringList{};
    // A missing canPlay is taken as a no, so an empty reply also uses up the flag.
    QTest::newRow("free cards: empty reply")
        << "free cards" << QStringList{"cardGameInit", ""} << "0" << QStringList{"cardGameInit"}
        << QStringList{"Вы уже играли бесплатно сегодня"} << QStringList{"freeCards"} << QStringList{};

    // "Платно": no daily flag.
    const QStringList paid{"cardGameBuy", "cardGamePlay", "cardGameFinish"};
    QTest::newRow("paid cards: played") << "paid cards"
                                        << QStringList{"cardGameBuy",
                                               "<result>0</result><diamondsLeft>95</diamondsLeft>", "cardGameFinish",
                                               "<result>0</result>"}
                                        << "0" << paid << QStringList{"Вы платно сыграли в карты"} << QStringList{}
                                        << QStringList{"Рубли=95"};
    // The roubles come from the purchase reply, so the label shows 7 although the finish is
    // refused and no game is reported.
    QTest::newRow("paid cards: finish refused")
        << "paid cards"
        << QStringList{"cardGameBuy", "<result>0</result><diamondsLeft>7</diamondsLeft>", "cardGameFinish",
               "<result>3</result>"}
        << "0" << paid << QStringList{} << QStringList{} << QStringList{"Рубли=7"};
    // A refused purchase sends no further request, and its diamondsLeft of 2 is not shown.
    QTest::newRow("paid cards: too few roubles")
        << "paid cards" << QStringList{"cardGameBuy", "<result>1</result><diamondsLeft>2</diamondsLeft>"} << "0"
        << QStringList{"cardGameBuy"} << QStringList{"Мало рублей для игры в карты"} << QStringList{} << QStringList{};
    QTest::newRow("paid cards: empty reply")
        << "paid cards" << QStringList{"cardGameBuy", ""} << "0" << QStringList{"cardGameBuy"}
        << QStringList{"Мало рублей для игры в карты"} << QStringList{} << QStringList{};
}

void TestSingleActions::outcomes()
{
    QFETCH(QString, action);
    QFETCH(QStringList, replies);
    QFETCH(QString, collectedBefore);

    TestGameContext context;
    FakeInfoLabels labels;
    // Must come before the action, which adds to this text. Presetting is not itself a change:
    // rows that preset "10" or "4" do not list that value among the changed labels.
    labels.preset(InfoCaption::CollectedCigarettes, collectedBefore);
    script(context.server(), replies);
    SingleActions actions(context, labels);
    (actions.*actionNamed(action))();

    // QTEST compares with the named column of the current row and leaves the function at the first
    // mismatch, so a wrong request hides the later comparisons.
    QTEST(context.sent(), "sent");
    QTEST(context.logLines(), "log");
    QTEST(cleared(context.session().flags), "clearedFlags");
    QTEST(labels.changed(), "labels");
}

void TestSingleActions::clicksIgnoreTheFlags()
{
    TestGameContext context;
    FakeInfoLabels labels;
    // Set before the actions run, so an action that consulted its flag would send nothing and its
    // method would be missing below.
    context.session().flags = DailyFlags{false, false, false, false, false, false};
    SingleActions actions(context, labels);
    actions.collectCigarettes();
    actions.collectProfit();
    actions.stealToiletPaper();
    actions.shave();
    actions.playCardsFree();
    actions.playCardsPaid();
    // Six actions make seven requests because no reply is scripted: without a count the cigarettes
    // are still asked for, while profit and both card games stop after their first request.
    QCOMPARE(context.methods(),
        (QStringList{"office", "office", Info, "collectToiletPaper", "shaveBeard", "cardGameInit", "cardGameBuy"}));
}

void TestSingleActions::collectedCountGrowsRunByRun()
{
    // The counter is the label: every collection adds to what it shows.
    TestGameContext context;
    FakeInfoLabels labels;
    // Each run takes two replies, first the count and then the result, so four replies serve
    // exactly two runs.
    context.server().setReplySequence("office",
        {"<ideascount>2</ideascount>", "<result>1</result><money>10</money>", "<ideascount>4</ideascount>",
            "<result>1</result><money>30</money>"});
    SingleActions actions(context, labels);
    actions.collectCigarettes();
    actions.collectCigarettes();
    // The two values are equal by different routes. The counter adds up, 0 + 2 * 5 = 10 and then
    // 10 + 4 * 5 = 30, while the cigarettes label just shows the money of the last reply.
    QCOMPARE(labels.value(InfoCaption::CollectedCigarettes), "30");
    QCOMPARE(labels.value(InfoCaption::Cigarettes), "30");
    // The log gives the amount of the single run, 20 for the second, not the running total of 30.
    QCOMPARE(context.logLines(), (QStringList{"Собрано 10 папирос", "Собрано 20 папирос"}));
}

QTEST_GUILESS_MAIN(TestSingleActions)
#include "TestSingleActions.moc"
