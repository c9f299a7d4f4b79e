// SPDX-License-Identifier: GPL-3.0-or-later
// The tray's balloons: which moments of the session become one, as the features note them.
#include "TestGameContext.h"
#include "bosses/BossBattle.h"
#include "session/Game.h"
#include "session/TrayNotices.h"

#include <QSignalSpy>
#include <QTest>

using namespace vortak;

// The table test pins which session events have a notice text, and the second test triggers one
// such event in a real game and compares its text with the log. SessionEvent is declared as a
// metatype because it travels in a QVariant twice: as a column of the data table and as the
// argument that QSignalSpy stores.
Q_DECLARE_METATYPE(vortak::SessionEvent)

class TestTrayNotices final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forEvent_data();
    void forEvent();
    void noticeSaysWhatTheLogSays();
};

void TestTrayNotices::forEvent_data()
{
    QTest::addColumn<SessionEvent>("event");
    QTest::addColumn<QString>("notice"); // empty: none
    QTest::newRow("queue empty") << SessionEvent::BossQueueEmpty << QStringLiteral("Все боссы завалены!");
    QTest::newRow("urgent tasks done") << SessionEvent::UrgentTasksDone << QStringLiteral("Срочняки выполнены");
    QTest::newRow("a refresh") << SessionEvent::InformationRefreshed << QString();
}

void TestTrayNotices::forEvent()
{
    QFETCH(SessionEvent, event);
    QFETCH(QString, notice);
    const std::optional<QString> found = TrayNotices::forEvent(event);
    QCOMPARE(found.value_or(QString()), notice);
    // An empty text and no notice look alike after value_or, so this line tells them apart: the
    // refresh row must give an empty optional, not an optional that holds an empty string.
    QCOMPARE(found.has_value(), !notice.isEmpty());
}

void TestTrayNotices::noticeSaysWhatTheLogSays()
{
    // "Атаковать" with an empty queue: the session notes it once, beside the line that says so.
    TestGameContext context;
    Game& game = context.game();
    QSignalSpy events(&game, &Game::eventNoted);
    context.server().setReply(QStringLiteral("getBoss"), QStringLiteral("<screen>boss</screen>"));
    BossBattle& bosses = game.bosses();
    bosses.BitBtn14Click();
    QCOMPARE(events.size(), 1);
    const auto event = events.at(0).at(0).value<SessionEvent>();
    QCOMPARE(int(event), int(SessionEvent::BossQueueEmpty));
    // The notice has to equal a whole log line, as contains() on a list compares full strings, so
    // a reworded log line breaks this test.
    QVERIFY(context.logLines().contains(*TrayNotices::forEvent(event)));
    QVERIFY(!bosses.bossAttackOn());
}

QTEST_GUILESS_MAIN(TestTrayNotices)
#include "TestTrayNotices.moc"
