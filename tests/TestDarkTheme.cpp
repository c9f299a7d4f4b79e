// SPDX-License-Identifier: GPL-3.0-or-later
// The main window under Fusion with a dark palette, as a player's dark desktop shows it: every text
// reads against what is drawn behind it, measured in the rendered pixels, and fits its place.
#include "Children.h"
#include "ShellTestSetup.h"
#include "session/Game.h"
#include "ui/BossBattleGroup.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/HitsGroup.h"
#include "ui/TForm2.h"
#include "ui/widgets/CaptionColour.h"
#include "ui/widgets/Gauge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <functional>

using namespace vortak;

class TestDarkTheme final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyTextReadsAgainstItsBackground_data();
    void everyTextReadsAgainstItsBackground();
    void captionsOfTheDefaultPaletteStay();

private:
    QString m_style;
    QFont m_font;
};

namespace
{
QPalette darkPalette()
{
    // As dark desktop themes have it: light text on dark grey, a blue selection, greyed disabled texts.
    QPalette palette;
    const QColor window(53, 53, 53);
    const QColor text(230, 230, 230);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(35, 35, 35));
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, QColor(42, 130, 218));
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return palette;
}

/// A widget's text, and a way to set it (to take it away and to put it back).
struct Text
{
    QString text;
    std::function<void(const QString&)> set;
};

std::optional<Text> textOf(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return Text{label->text(), [label](const QString& text) { label->setText(text); }};
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return Text{button->text(), [button](const QString& text) { button->setText(text); }};
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return Text{group->title(), [group](const QString& text) { group->setTitle(text); }};
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return Text{edit->text(), [edit](const QString& text) { edit->setText(text); }};
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        const int index = combo->currentIndex();
        return Text{combo->currentText(),
            [combo, index](const QString& text) { combo->setCurrentIndex(text.isEmpty() ? -1 : index); }};
    }
    return std::nullopt;
}

#ifndef _WIN32
/// A caption as drawn: a mnemonic's "&" is an underline, "&&" a single "&".
QString drawnText(QString text)
{
    return text.replace(QLatin1String("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
}

/// The pixels to spare beside a widget's text (negative: the text is cut or runs into a neighbour).
int roomFor(const QWidget& widget)
{
    const QFontMetrics metrics = widget.fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return label->wordWrap() ? 0
                                 : label->contentsRect().width() - metrics.horizontalAdvance(drawnText(label->text()));
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
        // Where the style draws the title, as QGroupBox asks it.
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        // A title may run past its frame, not into the next group ("Ключей" over "Действия").
        const QRect placed = title.translated(group->pos());
        int room = 0;
        for (const QWidget* sibling : group->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (sibling != group && sibling->isVisible() && sibling->geometry().intersects(placed))
                room = qMin(room, -sibling->geometry().intersected(placed).width());
        }
        return room;
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&widget))
        // A push button's size hint carries the style's wide margins; its text is what must fit.
        return button->width() - metrics.horizontalAdvance(drawnText(button->text())) - 8;
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return button->width() - button->sizeHint().width();
    return 0;
}
#endif

/// The highest contrast between a pixel of with and the same pixel of without: the text's strokes
/// against what lies behind them. 1 where the text left no pixel of its own.
double textContrast(const QImage& with, const QImage& without)
{
    double best = 1;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QRgb shown = with.pixel(x, y);
            const QRgb behind = without.pixel(x, y);
            if (shown != behind)
                best = qMax(best, contrastRatio(QColor(shown), QColor(behind)));
        }
    }
    return best;
}
} // namespace

void TestDarkTheme::initTestCase()
{
    m_style = QApplication::style()->name();
    m_font = QApplication::font();
}

void TestDarkTheme::cleanupTestCase()
{
    QApplication::setStyle(QStyleFactory::create(m_style));
    QApplication::setPalette(QPalette());
    QApplication::setFont(m_font);
}

void TestDarkTheme::everyTextReadsAgainstItsBackground_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("larger"); // points over the desktop's font
    QTest::newRow("Fusion") << QStringLiteral("Fusion") << 0;
#ifndef _WIN32
    // Dark desktop themes often come with a point more.
    QTest::newRow("Fusion, a larger font") << QStringLiteral("Fusion") << 1;
#endif
    QTest::newRow("Windows") << QStringLiteral("Windows") << 0;
}

void TestDarkTheme::everyTextReadsAgainstItsBackground()
{
    QFETCH(QString, style);
    QApplication::setStyle(QStyleFactory::create(style));
    QFETCH(int, larger);
    QApplication::setPalette(darkPalette());
    QFont font = m_font;
    font.setPointSize(font.pointSize() + larger);
    QApplication::setFont(font);
    test::ShellTestSetup setup;
    Game game(setup.configPath());
    TForm2 main(game);
    // Every caption colour on, as the displays paint them: the switches, a mark, the automatic hit.
    for (const char* name : {"BitBtn7", "BitBtn9"})
        showCaptionState(*main.findChild<QAbstractButton*>(QLatin1String(name)), CaptionState::On);
    showCaptionState(*main.findChild<QAbstractButton*>(QStringLiteral("BitBtn1")), CaptionState::Marked);
    CurrentBattleGroup& battle = test::child<BossBattleGroup>(main, "bossBattleGroup").currentBattle();
    battle.showBossAttack(true);
    battle.hits().showAutomaticHit(2);
    // The texts over the gauges lie over their fill too: the health's lime, the time's maroon.
    const QList<Gauge*> gauges = main.findChildren<Gauge*>();
    QCOMPARE(gauges.size(), 2);
    for (Gauge* gauge : gauges) {
        gauge->setMaximum(10);
        gauge->setProgress(7);
        gauge->setForeColour(gauge == gauges.first() ? QColor(0, 255, 0) : QColor(128, 0, 0));
    }
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    int checked = 0;
    for (QWidget* widget : main.findChildren<QWidget*>()) {
        // Greyed texts of disabled controls need not read (WCAG leaves them out).
        if (!widget->isVisibleTo(&main) || !widget->isEnabled())
            continue;
        std::optional<Text> text = textOf(widget);
        if (!text || text->text.trimmed().isEmpty())
            continue;
        const QRect area(widget->mapTo(&main, QPoint(0, 0)), widget->size());
        const QImage with = main.grab(area).toImage();
        text->set(QString());
        const QImage without = main.grab(area).toImage();
        text->set(text->text);
        const double contrast = textContrast(with, without);
        QVERIFY2(contrast >= ReadableContrast,
            qPrintable(
                QStringLiteral("«%1» (%2): %3:1").arg(text->text, widget->objectName()).arg(contrast, 0, 'f', 2)));
        ++checked;
#ifndef _WIN32
        // Measured with Debian's fonts; Wine's stand-ins for Windows' fonts have other widths.
        const int room = roomFor(*widget);
        QVERIFY2(room >= 0,
            qPrintable(QStringLiteral("«%1» (%2) lacks %3 px").arg(text->text, widget->objectName()).arg(-room)));
#endif
    }
    QVERIFY2(checked > 100, qPrintable(QString::number(checked)));
}

void TestDarkTheme::captionsOfTheDefaultPaletteStay()
{
    QApplication::setPalette(QPalette());
    test::ShellTestSetup setup;
    Game game(setup.configPath());
    TForm2 main(game);
    auto* autoExecution = main.findChild<QAbstractButton*>(QStringLiteral("BitBtn7"));
    QVERIFY(autoExecution != nullptr);
    showCaptionState(*autoExecution, CaptionState::On);
    QCOMPARE(captionColour(*autoExecution), SwitchOnColour);

    // Under the dark one, a lighter blue, and back under the default.
    QApplication::setPalette(darkPalette());
    QCoreApplication::processEvents();
    const QColor light = captionColour(*autoExecution);
    QCOMPARE(light.hslHue(), SwitchOnColour.hslHue());
    QVERIFY(light.lightness() > SwitchOnColour.lightness());
    QVERIFY(contrastRatio(light, darkPalette().color(QPalette::Button)) >= ReadableContrast);
    QApplication::setPalette(QPalette());
    QCoreApplication::processEvents();
    QCOMPARE(captionColour(*autoExecution), SwitchOnColour);
}

QTEST_MAIN(TestDarkTheme)
#include "TestDarkTheme.moc"
