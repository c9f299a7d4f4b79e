// SPDX-License-Identifier: GPL-3.0-or-later
#include "BossFixture.h"
#include "ui/HitsGroup.h"
#include "ui/widgets/CaptionColour.h"
#include "ui/widgets/RightClickButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vortak;

/// A desktop theme switch while the program runs must not change what a caption says.
class TestCaptionStates final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QApplication::setPalette(QPalette()); }
    void statesSurviveAPaletteChange();
};

void TestCaptionStates::statesSurviveAPaletteChange()
{
    BossFixture f;
    HitsGroup& hits = f.panel().hits();
    f.bosses.hitButtons(3);
    f.panel().intervalBox().clear(); // the switch goes on without a watch step
    f.bosses.BitBtn14Click();
    QVERIFY(f.bosses.bossAttackOn());

    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(200, 90, 0));
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();

    QCOMPARE(f.bosses.automaticHit(), 3);
    QCOMPARE(captionColour(hits.hitButton(3)), QColor(200, 90, 0));
    QCOMPARE(captionColour(hits.hitButton(1)), QColor(230, 230, 230));
    QVERIFY(f.bosses.bossAttackOn());
    QCOMPARE(captionColour(f.panel().attackButton()), SwitchOnColour);

    // Unmarking after the switch still works from the state, not from the old colours.
    f.bosses.hitButtons(3);
    QCOMPARE(f.bosses.automaticHit(), 0);
    QCOMPARE(captionColour(hits.hitButton(3)), QColor(230, 230, 230));
    f.bosses.BitBtn14Click();
    QVERIFY(!f.bosses.bossAttackOn());
    QCOMPARE(captionColour(f.panel().attackButton()), QColor(230, 230, 230));
}

QTEST_MAIN(TestCaptionStates)
#include "TestCaptionStates.moc"
