// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellTestSetup.h"
#include "session/GameSession.h"
#include "ui/TForm2.h"
#include "ui/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace vortak;

class TestTrayIcon final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programIconFromTheResource_data();
    void programIconFromTheResource();
    void menuShowsHidesAndEnds();
    void appearsWithALateNotificationArea();
    void noticesOnlyInTheTray();
};

void TestTrayIcon::programIconFromTheResource_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("tray 16") << 16;
    QTest::newRow("window 32") << 32;
    QTest::newRow("launcher 256") << 256;
}

// The icon is the SVG shipped in the resource: a maroon rounded square with a white V, transparent
// corners. An icon that failed to load would be empty or fully transparent.
void TestTrayIcon::programIconFromTheResource()
{
    QFETCH(int, size);
    const QIcon icon = TrayIcon::programIcon();
    QVERIFY(!icon.isNull());
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(size, size));
    const auto at = [&](double x, double y) { return image.pixelColor(int(x * size / 32), int(y * size / 32)); };
    QCOMPARE(at(0, 0).alpha(), 0);
    QCOMPARE(at(31.5, 31.5).alpha(), 0);
    QCOMPARE(at(4, 16), QColor(128, 0, 0));
    QCOMPARE(at(28, 16), QColor(128, 0, 0));
    QCOMPARE(at(16, 27), QColor(128, 0, 0));
    QCOMPARE(at(16, 22), QColor(Qt::white)); // the point of the V
    QCOMPARE(at(9.3, 8.5), QColor(Qt::white));
    QCOMPARE(at(16, 10), QColor(128, 0, 0)); // between its arms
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
// does; "Выход" ends the program as closing the main window does.
void TestTrayIcon::menuShowsHidesAndEnds()
{
    test::ShellTestSetup setup;
    TrayIcon::setAvailableForTesting(true);
    GameSession game(setup.configPath());
    TForm2 main(game);
    TrayIcon& tray = main.trayIcon();
    main.showAfterLogin();
    QVERIFY(main.isVisible());
    QCOMPARE(menuTexts(tray), QStringList({QStringLiteral("Скрыть"), QStringLiteral("Выход")}));
    tray.menu().actions().at(0)->trigger();
    QVERIFY(!main.isVisible());
    QCOMPARE(menuTexts(tray), QStringList({QStringLiteral("Показать"), QStringLiteral("Выход")}));
    tray.menu().actions().at(0)->trigger();
    QVERIFY(main.isVisible());

    QVERIFY(!setup.exitCode());
    tray.menu().actions().at(1)->trigger();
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

QTEST_MAIN(TestTrayIcon)
#include "TestTrayIcon.moc"
