// SPDX-License-Identifier: GPL-3.0-or-later
#include "Children.h"
#include "ShellTestSetup.h"
#include "session/Game.h"
#include "ui/TForm2.h"
#include "ui/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace vortak;

class TestTrayIcon final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programIconAtEverySize();
    void programIconFromTheResource_data();
    void programIconFromTheResource();
    void windowsIconFromTheSamePictures_data();
    void windowsIconFromTheSamePictures();
    void menuShowsHidesAndEnds();
    void appearsWithALateNotificationArea();
    void noticesOnlyInTheTray();
    void momentsOfTheSessionAsBalloons();
};

namespace
{
const QList<int> programIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// The SVG's picture: a maroon rounded square with a white V, transparent corners. A picture that
// failed to load, or one of another size scaled, would miss some of these pixels.
void verifyThePicture(const QImage& picture, int size)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(size, size));
    const auto at = [&](double x, double y) { return image.pixelColor(int(x * size / 32), int(y * size / 32)); };
    QCOMPARE(at(0, 0).alpha(), 0);
    QCOMPARE(at(31.5, 31.5).alpha(), 0);
    QCOMPARE(at(4, 16), QColor(128, 0, 0));
    QCOMPARE(at(28, 16), QColor(128, 0, 0));
    QCOMPARE(at(16, 27), QColor(128, 0, 0));
    QCOMPARE(at(16, 22), QColor(Qt::white)); // the point of the V
    QCOMPARE(at(10, 10), QColor(Qt::white)); // its left arm
    QCOMPARE(at(16, 10), QColor(128, 0, 0)); // between its arms
}
} // namespace

// Each size is a picture of its own, not one scaled by QIcon, which would blur the small ones.
void TestTrayIcon::programIconAtEverySize()
{
    QList<int> sizes;
    for (const QSize& size : TrayIcon::programIcon().availableSizes())
        sizes << size.width();
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, programIconSizes);
}

void TestTrayIcon::programIconFromTheResource_data()
{
    QTest::addColumn<int>("size");
    for (const int size : programIconSizes)
        QTest::addRow("%d", size) << size;
}

void TestTrayIcon::programIconFromTheResource()
{
    QFETCH(int, size);
    const QIcon icon = TrayIcon::programIcon();
    QVERIFY(!icon.isNull());
    verifyThePicture(icon.pixmap(size, size).toImage(), size);
}

void TestTrayIcon::windowsIconFromTheSamePictures_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 24, 32, 48, 256})
        QTest::addRow("%d", size) << size;
}

// The .ico that vortak.exe carries on Windows, made of the same PNGs.
void TestTrayIcon::windowsIconFromTheSamePictures()
{
    QFETCH(int, size);
    QImageReader reader(QStringLiteral(VORTAK_ICON_ICO));
    QImage found;
    for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i) {
        const QImage image = reader.read();
        if (image.width() == size)
            found = image;
    }
    QVERIFY2(!found.isNull(), "no picture of that size in " VORTAK_ICON_ICO);
    verifyThePicture(found, size);
}

namespace
{
QStringList menuTexts(TrayIcon& tray)
{
    Q_EMIT tray.menu().aboutToShow();
    QStringList texts;
    for (const QAction* action : tray.menu().actions())
        texts << action->text();
    return texts;
}
} // namespace

// The menu names what its first entry will do to the main window, which it toggles as a click
// does; "Статистика" asks for the history's window; "Выход" ends the program as closing the main
// window does.
void TestTrayIcon::menuShowsHidesAndEnds()
{
    test::ShellTestSetup setup;
    TrayIcon::setAvailableForTesting(true);
    Game game(setup.configPath());
    TForm2 main(game);
    TrayIcon& tray = test::child<TrayIcon>(main, "trayIcon");
    main.showAfterLogin();
    QVERIFY(main.isVisible());
    QCOMPARE(menuTexts(tray),
        QStringList({QStringLiteral("Скрыть"), QStringLiteral("Статистика"), QStringLiteral("Выход")}));
    tray.menu().actions().at(0)->trigger();
    QVERIFY(!main.isVisible());
    QCOMPARE(menuTexts(tray),
        QStringList({QStringLiteral("Показать"), QStringLiteral("Статистика"), QStringLiteral("Выход")}));
    tray.menu().actions().at(0)->trigger();
    QVERIFY(main.isVisible());

    const QSignalSpy statistics(&tray, &TrayIcon::statisticsRequested);
    tray.menu().actions().at(1)->trigger();
    QCOMPARE(statistics.count(), 1);
    QVERIFY(main.isVisible());

    QVERIFY(!setup.exitCode());
    tray.menu().actions().at(2)->trigger();
    QCOMPARE(setup.exitCode(), std::optional<int>(0));
    QVERIFY(!tray.isVisible());
}

// No notification area at the login (the panel starts later): the icon is looked for until one
// appears, then shown; hiding it stops the search.
void TestTrayIcon::appearsWithALateNotificationArea()
{
    TrayIcon::setAvailableForTesting(false);
    TrayIcon tray;
    tray.setVisible(true);
    QVERIFY(tray.isVisible());
    QVERIFY(!tray.isShownInTray());
    QVERIFY(tray.trayWatch().isActive());
    tray.trayWatch().setInterval(10);
    QTest::qWait(50);
    QVERIFY(!tray.isShownInTray());

    TrayIcon::setAvailableForTesting(true);
    QTRY_VERIFY(tray.isShownInTray());
    QVERIFY(!tray.trayWatch().isActive());
    tray.setVisible(false);
    QVERIFY(!tray.isShownInTray());

    TrayIcon::setAvailableForTesting(false);
    tray.setVisible(true);
    tray.setVisible(false);
    QVERIFY(!tray.trayWatch().isActive());
    TrayIcon::setAvailableForTesting(std::nullopt);
}

void TestTrayIcon::noticesOnlyInTheTray()
{
    TrayIcon::setAvailableForTesting(true);
    TrayIcon tray;
    tray.notify(QStringLiteral("Vortak"), QStringLiteral("до входа"));
    tray.setVisible(true);
    tray.notify(QStringLiteral("Vortak"), QStringLiteral("Все боссы завалены!"));
    tray.setVisible(false);
    tray.notify(QStringLiteral("Vortak"), QStringLiteral("после выхода"));
    QCOMPARE(tray.notices(), QStringList{QStringLiteral("Все боссы завалены!")});
    TrayIcon::setAvailableForTesting(std::nullopt);
}

void TestTrayIcon::momentsOfTheSessionAsBalloons()
{
    TrayIcon::setAvailableForTesting(true);
    test::ShellTestSetup setup;
    Game game(setup.configPath());
    game.session().accountName = QStringLiteral("Main");
    TrayIcon tray;
    tray.notifyMomentsOf(game);
    game.noteEvent(SessionEvent::BossQueueEmpty); // before the login: no icon, no balloon
    tray.setVisible(true);
    game.noteEvent(SessionEvent::BossQueueEmpty);
    game.noteEvent(SessionEvent::InformationRefreshed);
    game.noteEvent(SessionEvent::UrgentTasksDone);
    QCOMPARE(
        tray.notices(), (QStringList{QStringLiteral("Все боссы завалены!"), QStringLiteral("Срочняки выполнены")}));
    TrayIcon::setAvailableForTesting(std::nullopt);
}

QTEST_MAIN(TestTrayIcon)
#include "TestTrayIcon.moc"
