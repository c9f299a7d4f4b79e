// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WeaponsGroup.h"

#include "api/WholeNumber.h"
#include "bosses/BossInventory.h"
#include "game/GameContext.h"
#include "game/RunLogged.h"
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
constexpr int AmountMin = 1;
constexpr int AmountMax = 1000000;
} // namespace

WeaponsGroup::WeaponsGroup(GameContext& context, std::function<int()> currentBossId, QWidget* parent)
    : QGroupBox(QStringLiteral("Оружия и усиления"), parent)
    , m_context(context)
    , m_actions(context)
    , m_currentBossId(std::move(currentBossId))
{
    resize(157, 136);
    m_weapons = new QComboBox(this);
    m_weapons->setGeometry(4, 18, 86, 24);
    m_weapons->addItems(weaponNames());
    auto* times = new QLabel(QStringLiteral("X"), this);
    times->setGeometry(92, 18, 8, 24);
    m_amount = new QLineEdit(QStringLiteral("1"), this);
    m_amount->setGeometry(100, 18, 40, 24);
    m_amount->setMaxLength(7);
    m_amount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_amount));
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    up->setGeometry(140, 18, 13, 12);
    auto* down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setGeometry(140, 30, 13, 12);
    connect(up, &QToolButton::clicked, this, [this] { stepAmount(1); });
    connect(down, &QToolButton::clicked, this, [this] { stepAmount(-1); });

    m_useWeapon = new QPushButton(QStringLiteral("Ударить"), this);
    m_useWeapon->setGeometry(4, 46, 74, 25);
    m_buyWeapon = new QPushButton(QStringLiteral("Купить"), this);
    m_buyWeapon->setGeometry(80, 46, 73, 25);

    m_buffs = new QComboBox(this);
    m_buffs->setGeometry(4, 78, 149, 24);
    m_buffs->addItems(buffNames());
    m_activateBuff = new QPushButton(QStringLiteral("Активировать"), this);
    m_activateBuff->setGeometry(4, 106, 93, 25);
    m_buyBuff = new QPushButton(QStringLiteral("Купить"), this);
    m_buyBuff->setGeometry(99, 106, 54, 25);

    connect(m_useWeapon, &QPushButton::clicked, this, &WeaponsGroup::useWeapon);
    connect(m_buyWeapon, &QPushButton::clicked, this, &WeaponsGroup::buyWeapon);
    connect(m_activateBuff, &QPushButton::clicked, this, &WeaponsGroup::activateBuff);
    connect(m_buyBuff, &QPushButton::clicked, this, &WeaponsGroup::buyBuff);
}

void WeaponsGroup::setSelectorEntries(const QStringList& weapons, const QStringList& buffs)
{
    m_weapons->clear();
    m_weapons->addItems(weapons);
    m_weapons->setCurrentIndex(0);
    m_buffs->clear();
    m_buffs->addItems(buffs);
    m_buffs->setCurrentIndex(0);
}

void WeaponsGroup::stepAmount(int delta)
{
    const std::optional<int> amount = wholeNumberIfAny(m_amount->text());
    const int value = amount ? *amount + delta : AmountMin;
    m_amount->setText(QString::number(qBound(AmountMin, value, AmountMax)));
}

void WeaponsGroup::useWeapon()
{
    runLogged(m_context, QStringLiteral("Ошибка использования оружия"), [this] {
        const int position = m_weapons->currentIndex();
        if (position < 0)
            return;
        const QString amount = m_amount->text();
        if (!MessageBox::ask(this, QStringLiteral("Вопрос"), BossActions::useWeaponQuestion(amount, position),
                MessageBox::Icon::Information, false))
            return;
        m_actions.hitBoss(m_currentBossId ? m_currentBossId() : 0, QString::number(position + 4), amount);
        Q_EMIT refreshRequested();
    });
}

void WeaponsGroup::buyWeapon()
{
    runLogged(m_context, QStringLiteral("Ошибка при покупке оружия"), [this] {
        const int position = m_weapons->currentIndex();
        if (position < 0)
            return;
        const QString amount = m_amount->text();
        if (!MessageBox::ask(this, QStringLiteral("Подтверждение"), BossActions::buyWeaponQuestion(amount, position),
                MessageBox::Icon::Information, false))
            return;
        if (m_actions.buyWeapon(position, amount))
            Q_EMIT refreshRequested();
    });
}

int WeaponsGroup::selectedBuff() const
{
    return m_buffs->currentIndex();
}

void WeaponsGroup::activateBuff()
{
    const int position = selectedBuff();
    if (position < 0)
        return;
    m_actions.activateBuff(position);
}

void WeaponsGroup::buyBuff()
{
    // A failure is dropped silently, as the game client always did.
    runQuietly([this] {
        const int position = selectedBuff();
        if (position < 0)
            return;
        if (position == StashPosition) {
            m_context.Log(QStringLiteral("Нельзя купить шмот"));
            return;
        }
        if (!MessageBox::ask(this, QStringLiteral("Вопрос"), BossActions::buyBuffQuestion(position),
                MessageBox::Icon::Information, false))
            return;
        if (m_actions.buyBuff(position))
            Q_EMIT refreshRequested();
    });
}

} // namespace vortak
