// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CurrentBattleGroup.h"

#include "bosses/BossBattle.h"
#include "ui/HitsGroup.h"
#include "ui/WeaponsGroup.h"
#include "ui/widgets/CaptionColour.h"
#include "ui/widgets/Gauge.h"
#include "ui/widgets/NextTickToolTip.h"
#include "ui/widgets/UrlOpener.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace vortak
{

namespace
{
// Builds and updates the panel of one boss battle on a fixed pixel layout. The constructor creates
// the child widgets and connects the interval box and the two buttons to the BossBattle; from then
// on the show methods and BossClear carry its state into the widgets. No layout manager is at
// work, so code that changes a text also decides whether its label is resized and moved. The text
// over each gauge is repeated as that gauge's accessible description and has to be updated with
// it.
constexpr int HealthTextHomeLeft = 136;
const QRect HealthGaugePlace(8, 44, 282, 26);
const QRect TimeGaugePlace(8, 76, 282, 26);

// With comic set, Comic Sans MS is tried first and the base family is the fallback where it is not
// installed.
QFont largeFont(const QFont& base, bool comic)
{
    QFont f = base;
    if (comic)
        f.setFamilies({QStringLiteral("Comic Sans MS"), base.family()});
    f.setPointSize(12);
    return f;
}

// The text is centred once, for the size it has now. A caller that changes it later has to resize
// and move the label itself.
QLabel* textOverGauge(const QString& text, const QRect& gauge, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(largeFont(parent->font(), false));
    label->adjustSize();
    label->move(
        gauge.left() + (gauge.width() - label->width()) / 2, gauge.top() + (gauge.height() - label->height()) / 2);
    // The label is a sibling of the gauge, not its child, so the stacking order decides which of
    // the two is seen.
    label->raise();
    return label;
}
} // namespace

CurrentBattleGroup::CurrentBattleGroup(BossBattle& bosses, QWidget* parent)
    : QGroupBox(QStringLiteral("Текущий бой с боссом"), parent)
{
    // The size has to be set before placeDifficulty(), which measures from the group's right edge.
    resize(502, 300);
    m_bossName = new QLabel(QStringLiteral("Имя босса"), this);
    m_bossName->setFont(largeFont(font(), true));
    m_bossName->move(8, 16);
    m_bossName->adjustSize();
    m_difficulty = new QLabel(QStringLiteral("Сложность"), this);
    m_difficulty->setFont(largeFont(font(), true));
    // Only the y counts here; placeDifficulty() works out the x from the label's width.
    m_difficulty->move(0, 16);
    placeDifficulty();

    m_healthGauge = new Gauge(this);
    m_healthGauge->setGeometry(HealthGaugePlace);
    m_healthGauge->setAccessibleName(QStringLiteral("Здоровье босса"));
    m_healthText = textOverGauge(QStringLiteral("0/0"), HealthGaugePlace, this);
    // Replaces the centred x with the fixed home position, which BossClear() also returns to. The
    // y from textOverGauge() stays.
    m_healthText->move(HealthTextHomeLeft, m_healthText->y());
    // The texts over the gauges are what a reader hears of them.
    m_healthGauge->setAccessibleDescription(m_healthText->text());
    m_timeGauge = new Gauge(this);
    m_timeGauge->setGeometry(TimeGaugePlace);
    m_timeGauge->setAccessibleName(QStringLiteral("Время боя"));
    // Set here already, so that showCountdown(), which passes only a progress, has its scale
    // before the first showBattle().
    m_timeGauge->setMaximum(BattleSeconds);
    m_timeText = textOverGauge(QStringLiteral("0:00:00"), TimeGaugePlace, this);
    m_timeGauge->setAccessibleDescription(m_timeText->text());

    auto* every = new QLabel(QStringLiteral("Обновлять &каждые"), this);
    every->setGeometry(8, 108, 118, 22);
    // The box takes its text from the boss battle before textChanged is connected, so building the
    // panel does not send that text back.
    m_interval = new QLineEdit(bosses.intervalText(), this);
    every->setBuddy(m_interval);
    m_interval->setGeometry(128, 108, 48, 22);
    m_interval->setAccessibleName(QStringLiteral("Обновлять каждые (сек)"));
    m_interval->setMaxLength(BossBattle::IntervalDigits);
    // The pattern also accepts an empty text, so clearing the box passes an empty string to
    // setIntervalText(). A validator restricts typing only; setText() goes past it.
    m_interval->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_interval));
    // Every change, typed or set, goes to the boss battle, which keeps the interval.
    connect(
        m_interval, &QLineEdit::textChanged, this, [&bosses](const QString& text) { bosses.setIntervalText(text); });
    auto* seconds = new QLabel(QStringLiteral("сек"), this);
    seconds->setGeometry(180, 108, 30, 22);

    m_attack = new QPushButton(QStringLiteral("Атаковать"), this);
    m_attack->setObjectName(QStringLiteral("BitBtn14"));
    m_attack->setGeometry(8, 134, 139, 24);
    showCaptionState(*m_attack, CaptionState::Plain);
    m_refresh = new QPushButton(QStringLiteral("Обновить"), this);
    m_refresh->setObjectName(QStringLiteral("Button25"));
    m_refresh->setGeometry(151, 134, 139, 24);
    connect(m_attack, &QPushButton::clicked, this, [&bosses] { bosses.BitBtn14Click(); });
    attachNextTickToolTip(
        *m_attack, bosses.ticker(), [&bosses] { return bosses.bossAttackOn(); },
        QStringLiteral("Бьёт боссов из очереди; бой проверяется через интервал из поля «Обновлять каждые»"));
    connect(m_refresh, &QPushButton::clicked, this, [&bosses] { bosses.getBoss(); });

    auto* damageGroup = new QGroupBox(QStringLiteral("Статистика урона"), this);
    damageGroup->setGeometry(295, 40, 204, 118);
    // A child of damageGroup, so its geometry counts from that group's corner.
    m_damageList = new QListWidget(damageGroup);
    m_damageList->setObjectName(QStringLiteral("ListBox2"));
    m_damageList->setGeometry(4, 16, 196, 98);
    m_damageList->setAccessibleName(damageGroup->title());
    connect(m_damageList, &QListWidget::itemDoubleClicked, this, &CurrentBattleGroup::ListBox2DblClick);

    // The weapons take x 3 to 159 and the hits 162 to 292, which keeps the area from x 295 free
    // for friendActionsPlace().
    m_weapons = new WeaponsGroup(bosses, this);
    m_weapons->setGeometry(3, 160, 157, 136);
    m_hits = new HitsGroup(bosses, this);
    m_hits->setGeometry(162, 160, 131, 136);
}

QColor CurrentBattleGroup::shadeColour(GaugeShade shade)
{
    // There is no default label, so a compiler can warn when a new shade has no case; a value
    // outside the cases gives black.
    switch (shade) {
    case GaugeShade::Lime:
        return {0, 255, 0};
    case GaugeShade::Green:
        return {0, 128, 0};
    case GaugeShade::Olive:
        return {128, 128, 0};
    case GaugeShade::Maroon:
        return {128, 0, 0};
    }
    return Qt::black;
}

// Keeps the label 5 pixels from the right edge: in a group 502 wide, a label of 90 goes to x = 502
// - 90 - 5 = 407. Call it after each change of the text, since the width changes too.
void CurrentBattleGroup::placeDifficulty()
{
    m_difficulty->adjustSize();
    m_difficulty->move(width() - m_difficulty->width() - 5, m_difficulty->y());
}

void CurrentBattleGroup::placeHealthText()
{
    // The new width is needed first: a text 82 wide over the gauge at x 8, width 282, goes to 8 +
    // (282 - 82) / 2 = 108.
    m_healthText->adjustSize();
    m_healthText->move(m_healthGauge->x() + (m_healthGauge->width() - m_healthText->width()) / 2, m_healthText->y());
}

void CurrentBattleGroup::showBattle(const BattleScreen& view)
{
    // A view without a boss changes nothing and keeps the previous battle on show; emptying the
    // panel is the work of BossClear().
    if (!view.bossId)
        return;
    m_bossName->setText(view.bossName);
    m_bossName->adjustSize();
    if (view.difficulty)
        m_difficulty->setText(*view.difficulty);
    placeDifficulty();
    // This field and those below are optional: one that is absent leaves its widgets as they were.
    if (view.health) {
        m_healthGauge->setMaximum(view.health->maximum);
        m_healthGauge->setProgress(view.health->progress);
        // Health can come without a shade; the gauge then keeps its last colour.
        if (view.health->shade)
            m_healthGauge->setForeColour(shadeColour(*view.health->shade));
    }
    if (view.healthText) {
        m_healthText->setText(*view.healthText);
        m_healthGauge->setAccessibleDescription(m_healthText->text());
        placeHealthText();
    }
    if (view.time) {
        m_timeGauge->setMaximum(BattleSeconds);
        m_timeGauge->setProgress(view.time->seconds);
        m_timeGauge->setForeColour(shadeColour(view.time->shade));
        m_timeText->setText(view.time->text);
        m_timeGauge->setAccessibleDescription(m_timeText->text());
        m_timeText->adjustSize();
        m_timeText->move(m_timeGauge->x() + (m_timeGauge->width() - m_timeText->width()) / 2, m_timeText->y());
    }
    if (view.damageLines) {
        // addItems() appends, so the old lines have to go first.
        m_damageList->clear();
        m_damageList->addItems(*view.damageLines);
    }
}

void CurrentBattleGroup::BossClear()
{
    m_bossName->setText(QStringLiteral("Имя босса"));
    m_bossName->adjustSize();
    m_difficulty->setText(QStringLiteral("Сложность"));
    placeDifficulty();
    m_healthGauge->setProgress(0);
    m_timeGauge->setProgress(0);
    m_healthText->setText(QStringLiteral("0/0"));
    m_healthGauge->setAccessibleDescription(m_healthText->text());
    m_healthText->adjustSize();
    // Back to the home position instead of the centre that placeHealthText() would compute.
    m_healthText->move(HealthTextHomeLeft, m_healthText->y());
    m_timeText->setText(QStringLiteral("0:00:00"));
    m_timeGauge->setAccessibleDescription(m_timeText->text());
}

void CurrentBattleGroup::showCountdown(const QString& text, int progress, GaugeColour colour)
{
    m_timeText->setText(text);
    m_timeGauge->setAccessibleDescription(m_timeText->text());
    // The maximum is not touched: progress is on the BattleSeconds scale set by the constructor
    // and showBattle().
    m_timeGauge->setProgress(progress);
    switch (colour) {
    case GaugeColour::Green:
        m_timeGauge->setForeColour(shadeColour(GaugeShade::Green));
        break;
    case GaugeColour::Olive:
        m_timeGauge->setForeColour(shadeColour(GaugeShade::Olive));
        break;
    case GaugeColour::Maroon:
        m_timeGauge->setForeColour(shadeColour(GaugeShade::Maroon));
        break;
    // The gauge keeps the colour of an earlier call or of showBattle().
    case GaugeColour::Unchanged:
        break;
    }
}

void CurrentBattleGroup::showBossAttack(bool on)
{
    showCaptionState(*m_attack, on ? CaptionState::On : CaptionState::Plain);
}

void CurrentBattleGroup::showInterval(const QString& text, bool editable)
{
    // Setting an equal text would still move the cursor and drop the undo history while the user
    // types. A different text fires textChanged and so also reaches setIntervalText().
    if (m_interval->text() != text)
        m_interval->setText(text);
    m_interval->setEnabled(editable);
}

void CurrentBattleGroup::setProfileUrlSource(std::function<QString()> source)
{
    m_profileUrl = std::move(source);
}

void CurrentBattleGroup::ListBox2DblClick(QListWidgetItem* item)
{
    // Without a source there is no prefix to build an address from, so the double click does
    // nothing.
    if (!item || !m_profileUrl)
        return;
    const QString line = item->text();
    // The id ends at the first " - ": "123 - 4500" gives "123", and a line without the separator
    // is taken whole.
    const qsizetype dash = line.indexOf(QStringLiteral(" - "));
    const QString userId = dash < 0 ? line : line.left(dash);
    // Only web addresses: the prefix comes from config.ini and the id from a game reply.
    UrlOpener::open(QUrl(m_profileUrl() + userId));
}

} // namespace vortak
