// SPDX-License-Identifier: GPL-3.0-or-later
#include "Children.h"
#include "ShellTestSetup.h"
#include "SteppingClock.h"
#include "session/Game.h"
#include "ui/ActionsGroup.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossInventoryGroup.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/FriendActionsGroup.h"
#include "ui/InfoGroup.h"
#include "ui/LogPanel.h"
#include "ui/MissionsGroup.h"
#include "ui/TForm2.h"
#include "ui/TrayIcon.h"
#include "ui/widgets/CreditLabel.h"
#include "ui/widgets/MessageBox.h"
#include "ui/widgets/ScrollToFit.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace vortak;

// Drives the main window and its session end to end through Qt Test: layout, scrolling on small
// screens, the log and its file, the clock, configuration, friend loading, the tray, the credit
// link and shutdown. Each test builds its own ShellTestSetup, then a Game on that setup's config
// path, then a TForm2 that refers to the Game, so the locals go in reverse order, window first.
// Widgets are looked up by object name, which makes those names part of what the tests fix. Ticks,
// tray signals and key presses are sent directly, and waits are used where the result arrives
// through the event loop.
class TestMainWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frame();
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row, so
    // the two names must change together.
    void fitsTheScreen_data();
    void fitsTheScreen();
    void logLinesAndTheirFile();
    void logKeepsTheNewestLineInView();
    void clockDrivesTheLabels();
    void dailyResetSetsTheFlags();
    void automaticLoginFlag_data();
    void automaticLoginFlag();
    void getFriends();
    void minimiseAndTray();
    void minimiseWithoutTray();
    void doubleClickOnTheTrayTogglesOnce();
    void realTray();
    void creditLine();
    void closeEndsTheProgram();
    void sessionOutlivesItsWindow();
};

void TestMainWindow::frame()
{
    test::ShellTestSetup setup;
    Game game(setup.configPath());
    TForm2 w(game);
    QCOMPARE(w.windowTitle(), QStringLiteral("Vortak by Ostrel"));
    QCOMPARE(w.size(), QSize(766, 596));
    // Equal minimum and maximum sizes are what keep the user from resizing the window, so the
    // layout below can be checked in fixed pixels.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));

    // Each lookup also asserts the widget's class, since child() is asked for a type as well as a
    // name. The pointers stay valid because the window outlives the list.
    const QList<QPair<QGroupBox*, QString>> groups{
        {&test::child<InfoGroup>(w, "GroupBox1"), QStringLiteral("Основная информация")},
        {&test::child<BossInventoryGroup>(w, "GroupBox2"), QStringLiteral("Боссы      Побед    Ключей")},
        {&test::child<ActionsGroup>(w, "actionsGroup"), QStringLiteral("Действия")},
        {&test::child<MissionsGroup>(w, "missionsGroup"), QStringLiteral("Движухи")},
        {&test::child<QGroupBox>(w, "logGroup"), QStringLiteral("Логи")},
        {&test::child<BossBattleGroup>(w, "bossBattleGroup"), QStringLiteral("Бой с боссами")},
    };
    const QRect client(0, 0, 766, 596);
    // Starts with the four widgets outside the groups. Each group is compared with these and with
    // the groups before it, then added, so each pair of groups is compared once. The four are not
    // compared with one another here; the checks on x further down order the three labels.
    QList<QRect> taken{test::child<QPushButton>(w, "refreshButton").geometry(),
        test::child<CreditLabel>(w, "creditLabel").geometry(), test::child<QLabel>(w, "dayLabel").geometry(),
        test::child<QLabel>(w, "uptimeLabel").geometry()};
    for (const auto& [group, title] : groups) {
        QCOMPARE(group->title(), title);
        QCOMPARE(group->parentWidget(), &w);
        QVERIFY2(client.contains(group->geometry()), qPrintable(title));
        for (const QRect& other : taken)
            QVERIFY2(!other.intersects(group->geometry()), qPrintable(title));
        taken << group->geometry();
    }
    QCOMPARE(test::child<QPushButton>(w, "refreshButton").text(), QStringLiteral("Обновить информацию"));
    QVERIFY(
        test::child<QPushButton>(w, "refreshButton").y() > test::child<InfoGroup>(w, "GroupBox1").geometry().bottom());
    // The battle group fills the lower part; the three labels run along the bottom edge.
    QVERIFY(test::child<BossBattleGroup>(w, "bossBattleGroup").y()
        > test::child<InfoGroup>(w, "GroupBox1").geometry().bottom());
    // The client area is 766 pixels wide, so 758 leaves 8 pixels in total for the left and right
    // margins.
    QCOMPARE(test::child<BossBattleGroup>(w, "bossBattleGroup").width(), 758);
    QVERIFY(test::child<CreditLabel>(w, "creditLabel").x() < test::child<QLabel>(w, "dayLabel").x());
    QVERIFY(test::child<QLabel>(w, "dayLabel").x() < test::child<QLabel>(w, "uptimeLabel").x());
    // QRect::bottom() is y + height - 1, the last row inside the rectangle. The client rows run
    // from 0 to 595, so a bottom below 596 means the label is not cut off.
    QVERIFY(test::child<QLabel>(w, "uptimeLabel").geometry().bottom() < 596);
    QVERIFY(test::child<CreditLabel>(w, "creditLabel").y()
        > test::child<BossBattleGroup>(w, "bossBattleGroup").geometry().bottom());

    QCOMPARE(test::child<BossBattleGroup>(w, "bossBattleGroup").currentBattle().title(),
        QStringLiteral("Текущий бой с боссом"));
    QCOMPARE(test::child<BossBattleGroup>(w, "bossBattleGroup").currentBattle().parentWidget(),
        &test::child<BossBattleGroup>(w, "bossBattleGroup"));
    QCOMPARE(test::child<FriendActionsGroup>(w, "friendActionsGroup").title(), QString());
    // rect() is in the battle group's own coordinates and starts at 0,0, while geometry() is
    // relative to the parent widget. The comparison therefore has its meaning only while the
    // friend group is a direct child of the current battle group.
    QVERIFY(test::child<BossBattleGroup>(w, "bossBattleGroup")
                .currentBattle()
                .rect()
                .contains(test::child<FriendActionsGroup>(w, "friendActionsGroup").geometry()));
    const QStringList buttons{QStringLiteral("Прокачать бицуху корешам"), QStringLiteral("Отправить подогревы корешам"),
        QStringLiteral("Харкнуть в баланду корешам"), QStringLiteral("Дополнительные настройки"),
        QStringLiteral("Дополнительные функции")};
    for (const QString& caption : buttons) {
        bool found = false;
        // findChildren() searches the whole subtree, so a button may sit in a nested container.
        // The captions are matched as text, in no particular order, and extra buttons do not fail
        // the test.
        for (auto* button : test::child<FriendActionsGroup>(w, "friendActionsGroup").findChildren<QPushButton*>())
            found = found || button->text() == caption;
        QVERIFY2(found, qPrintable(caption));
    }
    for (int i = 1; i <= 3; ++i) {
        QCOMPARE(test::child<QProgressBar>(w, QStringLiteral("ProgressBar%1").arg(i)).height(), 23);
        // The window has not been shown in this test, so isVisible() would be false for each
        // widget in it. isHidden() is true only for a widget that would stay hidden when its
        // parent is shown.
        QVERIFY(test::child<QProgressBar>(w, QStringLiteral("ProgressBar%1").arg(i)).isHidden());
        QCOMPARE(test::child<QProgressBar>(w, QStringLiteral("ProgressBar%1").arg(i)).objectName(),
            QStringLiteral("ProgressBar") + QString::number(i));
    }
    // No event loop has run since the window was built, so its timer cannot have fired and the
    // labels still hold their starting texts.
    QCOMPARE(test::child<QLabel>(w, "uptimeLabel").text(), QStringLiteral("0:00:00"));
    QCOMPARE(test::child<QLabel>(w, "dayLabel").text(), QStringLiteral("0 дней"));
}

void TestMainWindow::fitsTheScreen_data()
{
    // The margins of 8, 31, 8 and 8 take 16 pixels from the width and 39 from the height. The
    // client area of 766 x 596 thus needs at least 782 x 635, the size of the "just fits" row; its
    // left edge at 100 shows that the origin need not be 0.
    QTest::addColumn<QRect>("available"); // the screen less its taskbar, in the window's pixels
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<bool>("across"); // a horizontal scroll bar
    QTest::addColumn<bool>("down");   // a vertical one
    QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1040) << QMargins(8, 31, 8, 8) << false << false;
    QTest::newRow("just fits") << QRect(100, 0, 782, 635) << QMargins(8, 31, 8, 8) << false << false;
    // 1366 x 768 at 125 %, the taskbar below: the window is too tall.
    QTest::newRow("1366 x 768 at 125 %") << QRect(0, 0, 1093, 576) << QMargins(8, 31, 8, 8) << false << true;
    // The room left here is 684 x 461, short in both directions. In the row above it is 1077 x
    // 537, so only the height is short. In the row below it is 766 x 561: the width fits exactly
    // until the vertical bar takes some of it, and then a horizontal bar is needed too.
    QTest::newRow("too narrow and too low") << QRect(0, 0, 700, 500) << QMargins(8, 31, 8, 8) << true << true;
    // The vertical bar takes the width that was just enough.
    QTest::newRow("too low, then too narrow") << QRect(0, 0, 782, 600) << QMargins(8, 31, 8, 8) << true << true;
}

// The fixed client area stays as it is; only a screen too small for it (its frame included) puts
// it in a scrolled frame that fits, each widget where it was inside.
void TestMainWindow::fitsTheScreen()
{
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    QFETCH(bool, across);
    QFETCH(bool, down);
    test::ShellTestSetup setup;
    Game game(setup.configPath());
    TForm2 w(game);
    const QSize client(766, 596);
    // Taken before any scrolling is set up, to prove later that moving the group into the scrolled
    // frame leaves its position and size alone.
    const QRect logGroup = test::child<QGroupBox>(w, "logGroup").geometry();
    // Shown first on the test's own screen, where it fits (the window calls this before each show).
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.findChild<QScrollArea*>());

    // The window is already on the screen, so the function has to work on a shown window and not
    // just before the first show. With enough room it reports false and must leave the widget tree
    // as it was.
    QCOMPARE(scrollToFit(w, client, available, frame), across || down);
    const QSize room = available.size().shrunkBy(frame);
    // room is the available size less the frame margins, the largest client area whose frame still
    // fits on the screen. The message gives the actual size when the check fails.
    QVERIFY2(w.width() <= room.width() && w.height() <= room.height(),
        qPrintable(QStringLiteral("%1 x %2").arg(w.width()).arg(w.height())));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    auto* area = w.findChild<QScrollArea*>();
    if (!across && !down) {
        QCOMPARE(w.size(), client);
        QVERIFY(!area);
        QCOMPARE(test::child<QGroupBox>(w, "logGroup").parentWidget(), &w);
        return;
    }
    QVERIFY(area);
    QCOMPARE(area->geometry(), w.rect());
    QCOMPARE(area->widget()->size(), client);
    // The groups change parent when the frame is put in: they move from the window to the scroll
    // area's inner widget. Code that relies on parentWidget() being the window holds only while
    // the screen is large enough.
    QCOMPARE(test::child<QGroupBox>(w, "logGroup").parentWidget(), area->widget());
    QCOMPARE(test::child<QGroupBox>(w, "logGroup").geometry(), logGroup);
    QCOMPARE(test::child<InfoGroup>(w, "GroupBox1").parentWidget(), area->widget());
    // Scroll bars are shown or hidden while layout events are handled, so these two checks poll
    // instead of looking once.
    QTRY_COMPARE(area->horizontalScrollBar()->isVisible(), across);
    QTRY_COMPARE(area->verticalScrollBar()->isVisible(), down);
    // QWidget::setParent() hides the widget it moves. This catches a group that was moved into the
    // scrolled frame and not shown again.
    QVERIFY(test::child<QGroupBox>(w, "logGroup").isVisible());
    // The range must reach exactly to the last row of the client area. With a viewport 537 pixels
    // high, for instance, the maximum is 596 - 537 = 59.
    if (down)
        QCOMPARE(area->verticalScrollBar()->maximum(), client.height() - area->viewport()->height());

    // Moved to a large screen, the window is its client area again.
    QVERIFY(scrollToFit(w, client, QRect(0, 0, 1920, 1040), frame));
    QCOMPARE(w.size(), client);
    QTRY_VERIFY(!area->verticalScrollBar()->isVisible());
    QVERIFY(!area->horizontalScrollBar()->isVisible());
}

void TestMainWindow::logLinesAndTheirFile()
{
    test::ShellTestSetup setup;
    test::SteppingClock clock(QDateTime(QDate(2026, 3, 1), QTime(3, 4, 5)));
    Game game(setup.configPath());
    TForm2 w(game);
    // The title line is in the panel as soon as the window exists and has no time stamp.
    QCOMPARE(test::child<LogPanel>(w, "Memo1").lineCount(), 1);
    QCOMPARE(test::child<LogPanel>(w, "Memo1").toPlainText(), QStringLiteral("Vortak by Ostrel"));
    // Read-only: what is typed into the panel changes nothing.
    QTest::keyClicks(&test::child<LogPanel>(w, "Memo1"), QStringLiteral("abc"));
    QTest::keyClick(&test::child<LogPanel>(w, "Memo1"), Qt::Key_Backspace);
    QTest::keyClick(&test::child<LogPanel>(w, "Memo1"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(test::child<LogPanel>(w, "Memo1").toPlainText(), QStringLiteral("Vortak by Ostrel"));
    // Log() puts the clock's time in front, with the hour not padded: 3:04:05 and not 03:04:05.
    // logRaw() adds no stamp, yet its line reaches the same panel and file.
    w.Log(QStringLiteral("Собрано 15 папирос"));
    clock.setTime(QTime(14, 0, 9));
    w.Log(QStringLiteral("Вы активировали усиление!"));
    game.logRaw(QStringLiteral("Из друзей 0 человек играют в Тюрягу"));
    QCOMPARE(test::child<LogPanel>(w, "Memo1").toPlainText(),
        QStringLiteral("Vortak by Ostrel\n[3:04:05] Собрано 15 папирос\n[14:00:09] Вы активировали усиление!\n"
                       "Из друзей 0 человек играют в Тюрягу"));

    // Mirrored at once, before anything is closed.
    QCOMPARE(setup.logText(),
        QStringLiteral("Vortak by Ostrel\n[3:04:05] Собрано 15 папирос\n[14:00:09] Вы активировали усиление!\n"
                       "Из друзей 0 человек играют в Тюрягу\n"));
}

void TestMainWindow::logKeepsTheNewestLineInView()
{
    test::ShellTestSetup setup;
    Game game(setup.configPath());
    TForm2 w(game);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int i = 0; i < 3000; ++i)
        w.Log(QStringLiteral("строка ") + QString::number(i));
    // Lets pending layout and scroll updates run before the scroll bar is read.
    QApplication::processEvents();
    QScrollBar* bar = test::child<LogPanel>(w, "Memo1").verticalScrollBar();
    // Without this check the next one could pass on an empty range, as 0 equals 0.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // The title line plus 3000 logged lines: the panel drops none of them at this length.
    QCOMPARE(test::child<LogPanel>(w, "Memo1").lineCount(), 3001);
    QVERIFY(test::child<LogPanel>(w, "Memo1").lastLine().endsWith(QStringLiteral("] строка 2999")));
}

void TestMainWindow::clockDrivesTheLabels()
{
    test::ShellTestSetup setup;
    test::SteppingClock clock;
    Game game(setup.configPath());
    TForm2 w(game);
    // Records the uptime label at the moment each countdownsTick arrives, which shows whether the
    // label was updated before or after the signal.
    QStringList order;
    connect(&w.uptimeClock(), &UptimeClock::countdownsTick, this,
        [&] { order << test::child<QLabel>(w, "uptimeLabel").text(); });
    // The ticks are called directly and no event loop runs meanwhile, so the real timer cannot add
    // one. 61 ticks make one minute and one second, which also tests the carry from seconds to
    // minutes.
    for (int i = 0; i < 61; ++i)
        w.uptimeClock().tick();
    QCOMPARE(test::child<QLabel>(w, "uptimeLabel").text(), QStringLiteral("0:01:01"));
    // The countdowns take their second after the uptime has taken its own.
    QCOMPARE(order.size(), 61);
    QCOMPARE(order.first(), QStringLiteral("0:00:01"));

    // The real timer runs from the start, once a second.
    QTRY_COMPARE_WITH_TIMEOUT(test::child<QLabel>(w, "uptimeLabel").text(), QStringLiteral("0:01:02"), 3000);
}

void TestMainWindow::dailyResetSetsTheFlags()
{
    test::ShellTestSetup setup;
    test::SteppingClock clock(QDateTime(QDate(2026, 3, 1), QTime(3, 30, 0)));
    Game game(setup.configPath());
    TForm2 w(game);
    // The spy has to be connected before the tick, or it would miss the signal. Both flags are
    // cleared first, so finding them true can only come from what the tick sets off.
    QSignalSpy resets(&w.uptimeClock(), &UptimeClock::dailyReset);
    w.session().flags.cigarettes = false;
    w.session().flags.urgentTasks = false;
    w.uptimeClock().tick();
    QCOMPARE(resets.count(), 1);
    QVERIFY(w.session().flags.cigarettes);
    QVERIFY(w.session().flags.urgentTasks);
}

void TestMainWindow::automaticLoginFlag_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("autoLogin");
    QTest::newRow("auto") << QStringLiteral("[programmSettings]\nload=auto\n") << true;
    QTest::newRow("manual") << QStringLiteral("[programmSettings]\nload=manual\n") << false;
    QTest::newRow("missing") << QStringLiteral("[Main]\nid=1\n") << false;
    // Begins with the wanted word but has a different case and an extra character; a comparison by
    // prefix that ignored case would wrongly accept it.
    QTest::newRow("other text") << QStringLiteral("[programmSettings]\nload=Auto1\n") << false;
}

void TestMainWindow::automaticLoginFlag()
{
    QFETCH(QString, config);
    QFETCH(bool, autoLogin);
    test::ShellTestSetup setup;
    // The file is written before Game and the window are built, so the flag is already read from
    // it by the time the window exists.
    setup.writeConfig(config);
    Game game(setup.configPath());
    TForm2 w(game);
    QCOMPARE(w.session().autoLogin, autoLogin);
}

void TestMainWindow::getFriends()
{
    test::ShellTestSetup setup;
    Game game(setup.configPath());
    TForm2 w(game);
    // The server table and serverNumber together choose the simulated server that gets the
    // request, so both are set before getFriends() is called.
    game.setServers(setup.serverTable());
    w.session().serverNumber = 2;
    w.session().userId = QStringLiteral("42");
    setup.server(2).setReply(QStringLiteral("getFriendRatings"),
        QStringLiteral("[{\"uid\":\"11\",\"rating\":\"5\"},{\"uid\":\"12\",\"rating\":\"7\"}]"));
    QCOMPARE(w.getFriends(), 2);
    // Friends are numbered from 1: id(2) is the second element of the reply and rating(1) belongs
    // to the first.
    QCOMPARE(w.friends().id(2), QStringLiteral("12"));
    QCOMPARE(w.friends().rating(1), QStringLiteral("5"));
    const auto request = setup.server(2).requests().last();
    QCOMPARE(request.method, QStringLiteral("getFriendRatings"));
    QCOMPARE(request.field(QStringLiteral("user")), QStringLiteral("42"));

    // A failed load gives 0 and leaves the list as it was.
    setup.server(2).setFault(QStringLiteral("getFriendRatings"), sim::Fault::ErrorStatus);
    QCOMPARE(w.getFriends(), 0);
    QCOMPARE(w.friends().id(2), QStringLiteral("12"));
}

void TestMainWindow::minimiseAndTray()
{
    test::ShellTestSetup setup;
    TrayIcon::setAvailableForTesting(true);
    Game game(setup.configPath());
    TForm2 w(game);
    w.showAfterLogin();
    QVERIFY(w.isVisible());
    QVERIFY(test::child<TrayIcon>(w, "trayIcon").isVisible());
    w.showMinimized();
    // Hiding after a minimise may need a pass through the event loop, hence the polling. The
    // clicks below are signals handled at once, so their effect is checked directly.
    QTRY_VERIFY(!w.isVisible());

    // A click brings it back restored, a second click hides it again.
    Q_EMIT test::child<TrayIcon>(w, "trayIcon").clicked();
    QVERIFY(w.isVisible());
    QVERIFY(!w.isMinimized());
    Q_EMIT test::child<TrayIcon>(w, "trayIcon").clicked();
    QVERIFY(!w.isVisible());
}

void TestMainWindow::doubleClickOnTheTrayTogglesOnce()
{
    test::ShellTestSetup setup;
    TrayIcon::setAvailableForTesting(true);
    Game game(setup.configPath());
    TForm2 w(game);
    w.showAfterLogin();
    QVERIFY(w.isVisible());
    auto* icon = test::child<TrayIcon>(w, "trayIcon").findChild<QSystemTrayIcon*>();
    QVERIFY(icon);
    // Shortened so that the waits of 250 ms below are clearly longer than a double click. Within
    // the interval, a DoubleClick that follows a Trigger belongs to the same gesture and must not
    // toggle the window back.
    QApplication::setDoubleClickInterval(100);

    // As the desktop reports a double click: a click, then the double click.
    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    Q_EMIT icon->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(!w.isVisible());
    // This Trigger comes straight after the DoubleClick that ended the first gesture and still
    // counts as a new click, so the window returns.
    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    Q_EMIT icon->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(w.isVisible());

    // Clicks apart are clicks each; a double click on its own counts once; the menu click none.
    QTest::qWait(250);
    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    QVERIFY(!w.isVisible());
    QTest::qWait(250);
    Q_EMIT icon->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(w.isVisible());
    Q_EMIT icon->activated(QSystemTrayIcon::Context);
    QVERIFY(w.isVisible());
}

void TestMainWindow::minimiseWithoutTray()
{
    test::ShellTestSetup setup;
    TrayIcon::setAvailableForTesting(false);
    Game game(setup.configPath());
    TForm2 w(game);
    w.showAfterLogin();
    w.showMinimized();
    // The window must not vanish, and a polling check would pass at once. The fixed wait gives a
    // delayed hide the time to happen before the check.
    QTest::qWait(50);
    // An ordinary minimise: the window stays reachable from the task bar.
    QVERIFY(w.isVisible());
}

void TestMainWindow::realTray()
{
    // Runs against the desktop's own tray, without forcing the availability as the other tray
    // tests do, so it can only run where there is one.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("this desktop has no notification area");
    test::ShellTestSetup setup;
    Game game(setup.configPath());
    TForm2 w(game);
    QVERIFY(TrayIcon::isAvailable());
    w.showAfterLogin();
    QVERIFY(test::child<TrayIcon>(w, "trayIcon").isVisible());
    w.showMinimized();
    QTRY_VERIFY(!w.isVisible());
    Q_EMIT test::child<TrayIcon>(w, "trayIcon").clicked();
    QVERIFY(w.isVisible());
}

void TestMainWindow::creditLine()
{
    test::ShellTestSetup setup;
    Game game(setup.configPath());
    TForm2 w(game);
    w.setCredit(QStringLiteral("Vortak by Ostrel"), QStringLiteral("https://vk.com/ostrel"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    CreditLabel& credit = test::child<CreditLabel>(w, "creditLabel");
    QCOMPARE(credit.text(), QStringLiteral("Vortak by Ostrel"));
    QCOMPARE(credit.cursor().shape(), Qt::PointingHandCursor);
    // The enter and leave events are sent to the label directly, so the result does not depend on
    // where the real mouse pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&credit, &enter);
    QVERIFY(credit.isHighlighted());
    QVERIFY(credit.font().underline());
    QCOMPARE(credit.palette().color(QPalette::WindowText), QColor(Qt::blue));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&credit, &leave);
    QVERIFY(!credit.isHighlighted());
    QVERIFY(!credit.font().underline());
    QTest::mouseClick(&credit, Qt::LeftButton, {}, QPoint(3, 3));
    // The setup records the address instead of leaving it to a browser. Comparing the whole list
    // also proves that one click opens it exactly once.
    QCOMPARE(setup.openedUrls(), QList<QUrl>{QUrl(QStringLiteral("https://vk.com/ostrel"))});
}

void TestMainWindow::closeEndsTheProgram()
{
    test::ShellTestSetup setup;
    TrayIcon::setAvailableForTesting(true);
    Game game(setup.configPath());
    TForm2 w(game);
    w.showAfterLogin();
    w.Log(QStringLiteral("последняя строка"));
    QVERIFY(test::child<TrayIcon>(w, "trayIcon").isVisible());
    w.close();
    // The setup catches the exit request, so the test process goes on. An empty optional would
    // mean that no exit was asked for, which differs from an exit with code 0.
    QCOMPARE(setup.exitCode(), std::optional<int>(0));
    QVERIFY(!test::child<TrayIcon>(w, "trayIcon").isVisible());
    QVERIFY(setup.logText().endsWith(QStringLiteral("] последняя строка\n")));
}

void TestMainWindow::sessionOutlivesItsWindow()
{
    // A session whose window is gone runs on as one without windows: nothing it shows reaches the
    // window's groups any more, and its boxes are log lines again.
    test::ShellTestSetup setup;
    setup.writeConfig(QStringLiteral("[Main]\nid=12345\nprison=x\n"));
    Game game(setup.configPath());
    game.session().accountName = QStringLiteral("Main");
    auto window = std::make_unique<TForm2>(game);
    // Destroys the window while game lives on. The calls below would crash or misbehave if the
    // session still held pointers or callbacks into the window.
    window.reset();

    QStringList lines;
    // Connected after the window has gone, so the list holds only what the session logs on its
    // own.
    connect(&game, &GameSession::lineLogged, this, [&lines](const QString& line) { lines << line; });
    game.loadConfig();
    game.autoExecution().toggleMark(AutoExecution::Profit);
    game.missionWalk().setPrison(2);
    game.bosses().setAutomaticHit(2);
    game.information().setValue(InfoCaption::ProfitCountdown, QStringLiteral("0:00:05"));
    // One tick takes one second off the stored text, from 0:00:05 to 0:00:04, with no label there
    // to show it.
    game.information().countdownTick();
    game.friendRuns().startSoup();
    QVERIFY(game.autoExecution().isMarked(AutoExecution::Profit));
    QCOMPARE(game.missionWalk().prison(), 2);
    QCOMPARE(game.bosses().automaticHit(), 2);
    QCOMPARE(game.information().value(InfoCaption::ProfitCountdown), QStringLiteral("0:00:04"));
    // No message box may appear without a window; the failure text must turn up among the logged
    // lines instead, and these are printed in full if it does not.
    QVERIFY(MessageBox::shownBoxes().isEmpty());
    QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                 [](const QString& line) { return line.contains(QStringLiteral("Не удалось применить")); }),
        qPrintable(lines.join(u'\n')));
    // The run started above works on through the event loop, so the test waits up to 15 seconds
    // for the count of running soup runs to return to 0 before game is destroyed.
    QTRY_COMPARE_WITH_TIMEOUT(game.friendRuns().running(FriendRunKind::Soup), 0, 15000);
}

// Supplies main(), which creates the application object that widgets need before any test runs.
// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
