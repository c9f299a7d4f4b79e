// SPDX-License-Identifier: GPL-3.0-or-later
// "Действия" and "Движухи" inside the main window, played against the stand-in server's demo game.
#include "Children.h"
#include "ShellTestSetup.h"
#include "bosses/BossBattle.h"
#include "session/Game.h"
#include "ui/ActionsGroup.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossQueuePanel.h"
#include "ui/InfoGroup.h"
#include "ui/LogPanel.h"
#include "ui/MissionsGroup.h"
#include "ui/TForm2.h"
#include "ui/widgets/CaptionColour.h"
#include "ui/widgets/RightClickButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace vortak;

namespace
{
/// The main window logged in to the demo game of server 1.
struct DemoWindow
{
    // Members are built in this order and destroyed in reverse: setup comes first because Game
    // takes its config path, then the window is built on that game. In another order Game would be
    // handed the path of a setup that does not exist yet.
    test::ShellTestSetup setup;
    Game game{setup.configPath()};
    TForm2 w{game};

    DemoWindow()
    {
        setup.server(1).enableDemoGame();
        game.setServers(setup.serverTable());
        w.session().accountName = "Demo";
        w.session().userId = "100500";
        w.session().authKey = "demo-key";
    }

    ActionsGroup& actions() { return test::child<ActionsGroup>(w, "actionsGroup"); }
    MissionsGroup& missions() { return test::child<MissionsGroup>(w, "missionsGroup"); }
    QString info(const QString& caption) { return test::child<InfoGroup>(w, "GroupBox1").value(caption).text(); }
    // The name must belong to a QPushButton inside the window, as the search result is
    // dereferenced at once.
    QPushButton& button(const char* name) { return *w.findChild<QPushButton*>(QString::fromLatin1(name)); }

    /// Every request the server has had, as its method followed by its own fields ("office getidea=3").
    QStringList sent()
    {
        QStringList result;
        for (const sim::RecordedRequest& request : setup.server(1).requests()) {
            QStringList parts{request.method};
            bool own = false;
            for (const auto& [name, value] : request.fields) {
                if (own)
                    parts << name + u'=' + value;
                // The flag is raised after the append above, so the method field itself and the
                // fields before it are left out. With the fields user=7, method=office, getidea=3
                // the entry becomes "office getidea=3". A field with an empty value still shows,
                // as in "enemy=".
                own = own || name == u"method";
            }
            result << parts.join(u' ');
        }
        return result;
    }

    /// The log lines written since the last call, without their time stamps.
    QStringList newLines()
    {
        // m_seen is an index into the lines of the whole log text, so the slice from it onward is
        // the new part as long as the log just grows between calls.
        const QStringList all = test::child<LogPanel>(w, "Memo1").toPlainText().split(u'\n');
        QStringList lines;
        // section() from field 1 keeps what follows the first "] ", later separators included:
        // "[10:00:00] a] b" becomes "a] b". A line without the separator comes out empty.
        for (qsizetype i = m_seen; i < all.size(); ++i)
            lines << all[i].section(QStringLiteral("] "), 1);
        m_seen = all.size();
        return lines;
    }
    void click(const char* name)
    {
        // Drops the lines logged before the click, so that the next newLines() gives those of this
        // click alone. After several clicks in a row it therefore tells of the last one.
        newLines();
        QTest::mouseClick(&button(name), Qt::LeftButton);
    }

private:
    qsizetype m_seen = 0;
};

/// The caption needs no more room than the control has.
bool fits(const QWidget& control, const QString& caption, int extra)
{
    // Measured with the control's own font. A caption 100 pixels wide with an extra of 8 fits a
    // control 108 wide but not one of 107; the height gets a fixed allowance of 2.
    const QFontMetrics metrics = control.fontMetrics();
    return metrics.horizontalAdvance(caption) + extra <= control.width() && metrics.height() + 2 <= control.height();
}
} // namespace

// Qt Test runs the slots one after another and feeds a slot from its namesake ending in _data,
// once per row. Each run builds its own DemoWindow, so no log line, flag or server state carries
// over and the tests may run in any order. Clicks are answered before mouseClick() returns, which
// is why most checks follow a click without waiting.
class TestMainWindowActions final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupsAndCaptions();
    void demoActions();
    void demoMissionWalk();
    void urgentTasksInTheWindow_data();
    void urgentTasksInTheWindow();
    void switchesTellTheirNextTick_data();
    void switchesTellTheirNextTick();
};

// Checks the window as its constructor leaves it: it is neither shown nor given a session, so
// positions, sizes, captions and enabled states must already be in place by then.
void TestMainWindowActions::groupsAndCaptions()
{
    DemoWindow d;
    ActionsGroup& actions = d.actions();
    QCOMPARE(actions.title(), "Действия");
    QCOMPARE(d.missions().title(), "Движухи");
    // QRect::bottom() is the last row inside the rectangle, so groups may touch but not overlap:
    // one at y 0 with height 100 has its bottom at 99, and the next may start at 100.
    QVERIFY(actions.geometry().bottom() < d.missions().geometry().top());
    QVERIFY(d.missions().geometry().bottom() < test::child<BossBattleGroup>(d.w, "bossBattleGroup").geometry().top());

    // Rows top to bottom, with the two pairs side by side.
    const QList<QPair<const char*, QString>> rows{{"BitBtn1", "Собрать сиги"}, {"BitBtn4", "Побриться"},
        {"BitBtn2", "Собрать прибыль"}, {"BitBtn3", "Украсть туалетку"}, {"BitBtn5", "Карты бесплатно"},
        {"BitBtn8", "Платно"}, {"BitBtn6", "Выполнить срочняки"}, {"Button33", "Выполнить все действия"},
        {"BitBtn7", "Автовыполнение"}};
    QList<int> tops;
    for (const auto& [name, caption] : rows) {
        QPushButton& button = d.button(name);
        // With the group as direct parent, a button's geometry and y() are in the group's
        // coordinates. The containment check and the comparison of the tops below rely on that.
        QCOMPARE(button.parentWidget(), &actions);
        QCOMPARE(button.text(), caption);
        QVERIFY2(fits(button, caption, 8), name);
        QVERIFY2(actions.rect().contains(button.geometry()), name);
        tops << button.y();
    }
    // The indices follow the rows list: 0 and 1 are the first pair, 4 and 5 the second. Nine
    // buttons thus stand in seven rows, and a new entry in the list shifts the indices used here.
    QCOMPARE(tops[0], tops[1]);
    QCOMPARE(tops[4], tops[5]);
    QVERIFY(tops[1] < tops[2] && tops[2] < tops[3] && tops[3] < tops[4]);
    QVERIFY(tops[5] < tops[6] && tops[6] < tops[7] && tops[7] < tops[8]);

    // The six markable buttons take right clicks; every row works.
    const QStringList markable{"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5", "BitBtn6"};
    // The index order of markableButton() follows the object names and not the layout: BitBtn4 has
    // index 3 although it stands beside BitBtn1 in the top row.
    for (int i = 0; i < markable.size(); ++i)
        QCOMPARE(actions.markableButton(i).objectName(), markable[i]);
    // The cast gives null for any other button class, which shows that the paid card game is not
    // offered for marking.
    QVERIFY(!qobject_cast<RightClickButton*>(&actions.paidCardsButton()));
    for (const char* enabled :
        {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5", "BitBtn8", "BitBtn6", "Button33", "BitBtn7"})
        QVERIFY2(d.button(enabled).isEnabled(), enabled);

    MissionsGroup& missions = d.missions();
    QCOMPARE(missions.prisonBox().objectName(), "ComboBox1");
    QCOMPARE(missions.prisonBox().count(), 23);
    QCOMPARE(missions.prisonBox().currentText(), "Бутырка");
    QVERIFY(!missions.prisonBox().isEditable());
    QVERIFY(missions.prisonBox().sizeHint().width() <= missions.prisonBox().width());
    QCOMPARE(missions.nightBox().text(), "Ночные движухи");
    QCOMPARE(missions.presentsBox().text(), "Кушать подогревы");
    QVERIFY(!missions.nightBox().isChecked() && !missions.presentsBox().isChecked());
    // The size hint is used here in place of fits(), because a check box also needs room for its
    // indicator beside the text. On failure the message gives the wanted and the actual size.
    for (QCheckBox* box : {&missions.nightBox(), &missions.presentsBox()})
        QVERIFY2(box->sizeHint().width() <= box->width() && box->sizeHint().height() <= box->height(),
            qPrintable(QStringLiteral("%1x%2 in %3x%4")
                           .arg(box->sizeHint().width())
                           .arg(box->sizeHint().height())
                           .arg(box->width())
                           .arg(box->height())));
    QCOMPARE(missions.walkButton().text(), "Автопрохождение");
    QVERIFY(fits(missions.walkButton(), missions.walkButton().text(), 8));
    // The caption colour tells whether the walk is on; the plain window text colour means off.
    // demoMissionWalk() sees it change and come back.
    QCOMPARE(captionColour(missions.walkButton()), windowTextColour());
    // Top to bottom: selector, the two options, the switch.
    QVERIFY(missions.prisonBox().geometry().bottom() < missions.nightBox().y());
    QVERIFY(missions.nightBox().geometry().bottom() < missions.presentsBox().y());
    QVERIFY(missions.presentsBox().geometry().bottom() < missions.walkButton().y());
    QVERIFY(missions.rect().contains(missions.walkButton().geometry()));
}

// Most buttons are clicked twice: the first click succeeds, and the second meets a server that
// remembers the first. The flags at the end are the outcome of all these clicks, so the order of
// the steps matters.
void TestMainWindowActions::demoActions()
{
    DemoWindow d;
    d.w.startSession();
    QCOMPARE(d.info("Собрано сиг"), "0");

    d.click("BitBtn1");
    QCOMPARE(d.newLines(), QStringList{"Собрано 20 папирос"});
    // The 20 collected show up twice: in the session's own count, which stood at 0, and in the
    // cigarettes the player owns.
    QCOMPARE(d.info("Собрано сиг"), "20");
    QCOMPARE(d.info("Папиросы"), "5020");
    d.click("BitBtn1");
    QCOMPARE(d.newLines(), QStringList{"Нет папирос во дворе"});

    d.click("BitBtn4");
    QCOMPARE(d.newLines(), QStringList{"Вы успешно побрились"});
    d.click("BitBtn4");
    // A repeated shave is silent, unlike the other repeats, which log a refusal.
    QCOMPARE(d.newLines(), QStringList{});

    d.click("BitBtn3");
    QCOMPARE(d.newLines(), QStringList{"Туалетка успешно собрана"});
    d.click("BitBtn3");
    QCOMPARE(d.newLines(), QStringList{"Нельзя собрать туалетку"});

    d.click("BitBtn5");
    QCOMPARE(d.newLines(), QStringList{"Вы бесплатно сыграли в карты"});
    d.click("BitBtn5");
    QCOMPARE(d.newLines(), QStringList{"Вы уже играли бесплатно сегодня"});

    d.click("BitBtn8");
    QCOMPARE(d.newLines(), QStringList{"Вы платно сыграли в карты"});
    QCOMPARE(d.info("Рубли"), "100");
    // Click until the roubles run out. click() discards the lines of the earlier clicks, so the
    // message checked is the last one's, with the balance gone from 100 to 0.
    d.click("BitBtn8");
    d.click("BitBtn8");
    d.click("BitBtn8");
    QCOMPARE(d.newLines(), QStringList{"Мало рублей для игры в карты"});
    QCOMPARE(d.info("Рубли"), "0");

    // The buildings' first profit comes a minute and a half after the start.
    d.click("BitBtn2");
    QCOMPARE(d.newLines(), QStringList{});
    const QString countdown = d.info("До прибыли");
    // The countdown starts near 0:01:30 and goes on while the test runs. Both minute values are
    // accepted, so that a run slower than thirty seconds does not fail.
    QVERIFY2(countdown.startsWith("0:01:") || countdown.startsWith("0:00:"), qPrintable(countdown));

    const DailyFlags& flags = d.w.session().flags;
    // Collecting cigarettes leaves its flag set even after the yard was found empty, while the
    // shave, the toilet paper and the free game clear theirs. Presents and urgent tasks were not
    // touched in this test.
    QVERIFY(flags.cigarettes && flags.presents && flags.urgentTasks);
    QVERIFY(!flags.shave && !flags.toiletPaper && !flags.freeCards);

    // Taken when the variable names a file; unset or empty, the window stays hidden. The wait
    // comes before grab() so that the picture is of a window already on screen.
    if (const QByteArray path = qgetenv("VORTAK_ACTIONS_SNAPSHOT"); !path.isEmpty()) {
        d.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d.w));
        d.w.grab().save(QString::fromLocal8Bit(path));
    }
}

// Plays the switch through on, a second tick and off again. No session is started: the walk works
// with the credentials the constructor put in the session.
void TestMainWindowActions::demoMissionWalk()
{
    DemoWindow d;
    MissionsGroup& missions = d.missions();
    // Ticked before the switch goes on, because the options are locked while the walk runs.
    missions.presentsBox().setChecked(true);
    d.click("BitBtn9");
    QCOMPARE(d.newLines(), QStringList{"Прохождение движух включено"});
    QCOMPARE(captionColour(missions.walkButton()), SwitchOnColour);
    QVERIFY(d.w.game().missionWalk().walkOn());
    QVERIFY(d.w.game().missionWalk().ticker().isActive());
    QCOMPARE(d.w.game().missionWalk().ticker().interval(), 60000);
    QVERIFY(!missions.prisonBox().isEnabled());
    QVERIFY(!missions.nightBox().isEnabled() && !missions.presentsBox().isEnabled());
    // Counts from the server's first request on and is not reset between the checks, so the second
    // tick is seen as a rise from 7 to 14.
    const auto steps = [&d] {
        int count = 0;
        for (const sim::RecordedRequest& request : d.setup.server(1).requests())
            count += request.method == u"doCityAction" ? 1 : 0;
        return count;
    };
    // The first tick ran at once: all seven day missions of Бутырка took a step.
    QCOMPARE(steps(), 7);

    // The second tick runs out of energy and eats the presents, which bring a stash.
    d.w.game().missionWalk().Timer1Timer();
    // The tick above was called by hand to save waiting a minute for the timer. newLines() last
    // ran after the click, so these two lines belong to the second tick alone, the meal before the
    // stash.
    QCOMPARE(d.newLines(), (QStringList{"Вы съели подогревы", "Найдена нычка на зоне Бутырка!"}));
    QCOMPARE(d.info("Нашел нычек"), "1");
    QVERIFY(d.info("Энергия").toInt() > 0);
    QCOMPARE(steps(), 14);

    if (const QByteArray path = qgetenv("VORTAK_MISSIONS_SNAPSHOT"); !path.isEmpty()) {
        d.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d.w));
        d.w.grab().save(QString::fromLocal8Bit(path));
    }

    // Switching off must undo what switching on did: colour, timer and the three locked controls.
    d.click("BitBtn9");
    QCOMPARE(d.newLines(), QStringList{"Прохождение движух выключено"});
    QCOMPARE(captionColour(missions.walkButton()), windowTextColour());
    QVERIFY(!d.w.game().missionWalk().ticker().isActive());
    QVERIFY(missions.prisonBox().isEnabled() && missions.nightBox().isEnabled() && missions.presentsBox().isEnabled());
}

void TestMainWindowActions::urgentTasksInTheWindow_data()
{
    QTest::addColumn<QString>("id");
    // getFriendRatings at the session start, then any later load (as the attack window's "Обновить").
    QTest::addColumn<QStringList>("friendLists");
    QTest::addColumn<QStringList>("sent");

    // Friend 33 stands last, so the expected enemy tells the end of the list from its beginning.
    const QString three = R"([{"uid":"11","rating":"5"},{"uid":"22","rating":"6"},{"uid":"33","rating":"7"}])";
    QTest::newRow("Подняться: a click of Собрать сиги") << "5" << QStringList{three} << QStringList{"office"};
    QTest::newRow("Повысить авторитет: a click of Собрать прибыль")
        << "7" << QStringList{three} << QStringList{"getAllBuildingsRewardsInfo"};
    QTest::newRow("Наехать на терпилу: the last friend")
        << "6" << QStringList{three} << QStringList{"challengeToDuel enemy=33", "challengeToDuel enemy=33"};
    // The null string is the empty reply to the session start and the second entry answers the
    // later load. The expected enemy is empty, so the list taken at the start is the one that
    // counts.
    QTest::newRow("Наехать на терпилу: no friends at the start, a later list does not count")
        << "6" << QStringList{QString(), three} << QStringList{"challengeToDuel enemy=", "challengeToDuel enemy="};
}

void TestMainWindowActions::urgentTasksInTheWindow()
{
    // The group's own buttons and the session's friend list behind the tasks, not stand-ins.
    QFETCH(QString, id);
    QFETCH(QStringList, friendLists);
    DemoWindow d;
    sim::SimServer& server = d.setup.server(1);
    // Must be set before startSession(), which takes the first list. The loop below asks once more
    // for each further list, so a row with a single one makes no later load.
    server.setReplySequence("getFriendRatings", friendLists);
    d.w.startSession();
    for (qsizetype i = 1; i < friendLists.size(); ++i)
        d.game.getFriends();
    // One open task with the row's id, then a job with id 0, which must cause no request: the
    // expected list names the requests of the first job and nothing else.
    server.setReply("getUsersTasks",
        "<date>25.12.2026</date><job><count>0</count><amount>3</amount><id>" + id + "</id></job><job><id>0</id></job>");
    // No ideas and a profit still 600 seconds away keep each button's work to a single request, so
    // the expected lists stay short.
    server.setReply("office", "<ideascount>0</ideascount>");
    server.setReply("getAllBuildingsRewardsInfo", "<timetoprofit>600</timetoprofit>");
    // Forgets the requests of the session start, so that the first one in sent() is the click's
    // own.
    server.clearRequests();

    d.click("BitBtn6");
    QStringList sent = d.sent();
    // value(0) gives an empty string when nothing was sent, so the comparison fails cleanly. The
    // task list is always asked for first; what follows it is compared with the row.
    QCOMPARE(sent.value(0), "getUsersTasks");
    QTEST(sent.mid(1), "sent");
}

void TestMainWindowActions::switchesTellTheirNextTick_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("offText");
    QTest::addColumn<QString>("interval"); ///< the boss box's text; empty for the others
    QTest::addColumn<int>("seconds");      ///< until the next tick; 0: no timer runs

    // Twelve minutes are 12 * 60 = 720 seconds. The empty interval leaves the boss box as it is.
    QTest::newRow("Автовыполнение") << "BitBtn7"
                                    << "Каждые 12 минут выполняет действия, отмеченные правой кнопкой"
                                    << "" << 720;
    QTest::newRow("Автопрохождение") << "BitBtn9"
                                     << "Раз в минуту проходит движухи выбранной тюряги"
                                     << "" << 60;
    const QString bossText = "Бьёт боссов из очереди; бой проверяется через интервал из поля «Обновлять каждые»";
    QTest::newRow("Атаковать every 45 s") << "BitBtn14" << bossText << "45" << 45;
    // "0" is not empty, so it is typed into the box and leaves the attack on without a timer.
    QTest::newRow("Атаковать with no interval") << "BitBtn14" << bossText << "0" << 0;
}

// Reads the tool tip before the switch, while it is on and after it is off again. The preparation
// is the same for all rows, whichever button is under test.
void TestMainWindowActions::switchesTellTheirNextTick()
{
    QFETCH(QString, button);
    QFETCH(QString, offText);
    QFETCH(QString, interval);
    QFETCH(int, seconds);

    DemoWindow d;
    d.w.startSession();
    d.w.game().autoExecution().setMarked(AutoExecution::Cigarettes, true);
    // A keyless boss to fight, so that the attack stays on after its first step.
    test::child<BossBattleGroup>(d.w, "bossBattleGroup").queuePanel().BossListAdd(QStringLiteral("Кирпич"));
    // The interval box is recognised by its maximum length, so any other line edit given the same
    // limit would receive the text too.
    for (QLineEdit* edit : d.w.findChildren<QLineEdit*>()) {
        if (!interval.isEmpty() && edit->maxLength() == BossBattle::IntervalDigits)
            edit->setText(interval);
    }
    QPushButton& control = d.button(qPrintable(button));
    // What a pointer resting on the button shows now.
    const auto tip = [&control] {
        // The event is sent before toolTip() is read, so that a button which renews its text on
        // hover has done so by then.
        QHelpEvent event(QEvent::ToolTip, QPoint(4, 4), control.mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(&control, &event);
        return control.toolTip();
    };
    QCOMPARE(tip(), offText);

    d.click(qPrintable(button));
    const QString shown = tip();
    if (seconds == 0) {
        QCOMPARE(shown, "Включено, таймер не идёт (интервал не задан)");
    } else {
        const QString prefix = "Включено. Следующий запуск в ";
        QVERIFY2(shown.startsWith(prefix), qPrintable(shown));
        // The rest after the prefix must be a bare time of day such as 9:05:00; anything else
        // parses as invalid and fails on the next line.
        const QTime next = QTime::fromString(shown.mid(prefix.size()), "H:mm:ss");
        QVERIFY2(next.isValid(), qPrintable(shown));
        // Seconds from now to the time shown, across midnight too; the tick that ran at the switch
        // restarted nothing, so the next one is a whole interval away, less what the test took.
        const int ahead = (QTime::currentTime().secsTo(next) + 86400) % 86400;
        // At 23:59:40 with 0:00:25 shown, secsTo() gives -86355, and adding a day of 86400 makes
        // it 45. The window allows five seconds for a slow test and one for rounding to whole
        // seconds: 40 to 46 for an interval of 45.
        QVERIFY2(ahead >= seconds - 5 && ahead <= seconds + 1, qPrintable(shown));
    }

    d.click(qPrintable(button));
    QCOMPARE(tip(), offText);
}

// Creates the QApplication that widgets need. The include below is required because a Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindowActions)
#include "TestMainWindowActions.moc"
