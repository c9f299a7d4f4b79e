// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TrayIcon.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace vortak;

class TestTrayIcon final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programIconFromTheResource_data();
    void programIconFromTheResource();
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

QTEST_MAIN(TestTrayIcon)
#include "TestTrayIcon.moc"
