// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WeaponsGroup.h"

#include "bosses/BossActions.h"
#include "bosses/BossBattle.h"
#include "bosses/BossInventory.h"
#include "ui/widgets/MessageBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace vortak
{

namespace
{
// Lays out the weapon and buff controls and turns their clicks into boss battle calls. The hit and
// buy handlers read a selector's position, and for weapons the amount text, before BossActions
// words a question; BossBattle is called after a yes, or at once where there is nothing to ask.
// Activating a buff asks nothing. Positions are passed on instead of names, so the order of the
// selector entries carries meaning. The amount box holds the only copy of the amount, which
// travels on as text.
bool confirmed(QWidget* parent, const QString& title, const QString& question)
{
    return MessageBox::ask(parent, title, question, MessageBox::Icon::Information, false);
}
} // namespace

WeaponsGroup::WeaponsGroup(BossBattle& bosses, QWidget* parent)
    : QGroupBox(QStringLiteral("Оружия и усиления"), parent)
    , m_bosses(bosses)
{
    // Children are placed by hand, without a layout. The rows end at x = 153, for example 140 + 13
    // for the arrows and 80 + 73 for the buy button, which leaves the same 4 pixels on the right
    // as on the left.
    resize(157, 136);
    m_weapons = new QComboBox(this);
    m_weapons->setGeometry(4, 18, 86, 24);
    m_weapons->setAccessibleName(QStringLiteral("Оружие"));
    m_weapons->addItems(weaponNames());
    auto* times = new QLabel(QStringLiteral("X"), this);
    times->setGeometry(92, 18, 8, 24);
    m_amount = new QLineEdit(QStringLiteral("1"), this);
    times->setBuddy(m_amount);
    m_amount->setGeometry(100, 18, 40, 24);
    // Seven digits keep a typed amount at 9999999 or less, well inside an int.
    m_amount->setMaxLength(7);
    m_amount->setAccessibleName(QStringLiteral("Количество"));
    // The pattern must match the whole text, so signs, spaces and points cannot be typed. It also
    // matches an empty box, so the handlers can get an empty amount.
    m_amount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_amount));
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    // The two arrows share the height of the amount box: 12 + 12 = 24, the second starting at 18 +
    // 12 = 30.
    up->setGeometry(140, 18, 13, 12);
    up->setAccessibleName(QStringLiteral("Больше"));
    auto* down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setGeometry(140, 30, 13, 12);
    down->setAccessibleName(QStringLiteral("Меньше"));
    connect(up, &QToolButton::clicked, this, [this] { stepAmount(1); });
    connect(down, &QToolButton::clicked, this, [this] { stepAmount(-1); });

    m_useWeapon = new QPushButton(QStringLiteral("Ударить"), this);
    m_useWeapon->setGeometry(4, 46, 74, 25);
    m_buyWeapon = new QPushButton(QStringLiteral("Купить"), this);
    m_buyWeapon->setGeometry(80, 46, 73, 25);
    // Two buttons say "Купить": read aloud, each says what it buys.
    m_buyWeapon->setAccessibleName(QStringLiteral("Купить оружие"));

    m_buffs = new QComboBox(this);
    m_buffs->setGeometry(4, 78, 149, 24);
    m_buffs->setAccessibleName(QStringLiteral("Усиление"));
    m_buffs->addItems(buffNames());
    m_activateBuff = new QPushButton(QStringLiteral("Активировать"), this);
    m_activateBuff->setGeometry(4, 106, 93, 25);
    m_buyBuff = new QPushButton(QStringLiteral("Купить"), this);
    m_buyBuff->setGeometry(99, 106, 54, 25);
    m_buyBuff->setAccessibleName(QStringLiteral("Купить усиление"));

    connect(m_useWeapon, &QPushButton::clicked, this, &WeaponsGroup::useWeapon);
    connect(m_buyWeapon, &QPushButton::clicked, this, &WeaponsGroup::buyWeapon);
    connect(m_activateBuff, &QPushButton::clicked, this, &WeaponsGroup::activateBuff);
    connect(m_buyBuff, &QPushButton::clicked, this, &WeaponsGroup::buyBuff);
}

void WeaponsGroup::setSelectorEntries(const QStringList& weapons, const QStringList& buffs)
{
    // An empty list has no row 0, so the index stays at -1, the value on which useWeapon(),
    // buyWeapon() and buyBuff() return.
    m_weapons->clear();
    m_weapons->addItems(weapons);
    m_weapons->setCurrentIndex(0);
    m_buffs->clear();
    m_buffs->addItems(buffs);
    m_buffs->setCurrentIndex(0);
}

void WeaponsGroup::stepAmount(int delta)
{
    m_amount->setText(QString::number(BossActions::stepAmount(m_amount->text(), delta)));
}

// Each button asks what the player confirms, when there is something to confirm; the boss battle
// then decides and reports.
void WeaponsGroup::useWeapon()
{
    const int position = m_weapons->currentIndex();
    if (position < 0)
        return;
    // Position and amount are read before the question, so the hit uses what the player confirmed
    // even if the controls change while the box is open.
    const QString amount = m_amount->text();
    if (!confirmed(this, QStringLiteral("Вопрос"), BossActions::useWeaponQuestion(amount, position)))
        return;
    m_bosses.useWeapon(position, amount);
}

void WeaponsGroup::buyWeapon()
{
    const int position = m_weapons->currentIndex();
    if (position < 0)
        return;
    const QString amount = m_amount->text();
    // An amount that is no number has no price to ask about: the purchase refuses it.
    const std::optional<QString> question = BossActions::buyWeaponQuestion(amount, position);
    // The order of the test matters: question is read only when it holds a text, and without one
    // the call goes on to the boss battle.
    if (question && !confirmed(this, QStringLiteral("Подтверждение"), *question))
        return;
    m_bosses.buyWeapon(position, amount);
}

void WeaponsGroup::activateBuff()
{
    m_bosses.activateBuff(m_buffs->currentIndex());
}

void WeaponsGroup::buyBuff()
{
    const int position = m_buffs->currentIndex();
    if (position < 0)
        return;
    // The stash is never sold: nothing to ask, the purchase refuses it with its own line.
    if (BossActions::buffForSale(position)
        && !confirmed(this, QStringLiteral("Вопрос"), BossActions::buyBuffQuestion(position)))
        return;
    m_bosses.buyBuff(position);
}

} // namespace vortak
