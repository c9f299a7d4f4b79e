// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/TrayNotices.h"

#include <QTest>

using namespace vortak;

// Checks which log lines TrayNotices::forLogLine turns into a tray notice. Each data row pairs a
// log line with the notice expected from it, and the test function runs once per row. In these
// rows a notice appears only when a known text directly follows the time stamp and ends the line.
class TestTrayNotices final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forLogLine_data();
    void forLogLine();
};

void TestTrayNotices::forLogLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("notice"); // empty: none
    QTest::newRow("queue empty") << QStringLiteral("[14:03:09] Все боссы завалены!")
                                 << QStringLiteral("Все боссы завалены!");
    QTest::newRow("urgent tasks done") << QStringLiteral("[3:30:00] Срочняки выполнены")
                                       << QStringLiteral("Срочняки выполнены");
    QTest::newRow("an error of the urgent tasks")
        << QStringLiteral("[3:30:00] Ошибка при выполнении срочняков") << QString();
    QTest::newRow("more after the text") << QStringLiteral("[3:30:00] Срочняки выполнены: 4/4") << QString();
    QTest::newRow("unstamped line") << QStringLiteral("Все боссы завалены!") << QString();
    QTest::newRow("quoted inside another line")
        << QStringLiteral("[1:00:00] Друг написал: [1:00:00] Все боссы завалены!") << QString();
}

void TestTrayNotices::forLogLine()
{
    QFETCH(QString, line);
    QFETCH(QString, notice);
    const std::optional<QString> found = TrayNotices::forLogLine(line);
    // An absent notice and an empty one look alike after value_or, so the has_value comparison
    // below is what tells a missing result from an optional that holds an empty string.
    QCOMPARE(found.value_or(QString()), notice);
    QCOMPARE(found.has_value(), !notice.isEmpty());
}

QTEST_GUILESS_MAIN(TestTrayNotices)
#include "TestTrayNotices.moc"
