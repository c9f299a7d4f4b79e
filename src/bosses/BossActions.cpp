// SPDX-License-Identifier: GPL-3.0-or-later
#include "bosses/BossActions.h"

#include "api/ReplyParsing.h"
#include "api/WholeNumber.h"
#include "bosses/BossInventory.h"
#include "bosses/BossNames.h"
#include "game/GameContext.h"
#include "game/RunLogged.h"

#include <array>

namespace vortak
{

namespace
{
// Turns the player's hits, weapons, buffs and keys into game requests and reports the answers.
// Each action sends its parameters through the context, takes the "code" field of the reply and
// treats "0" as success; the log line, and for buffs and keys a history entry, follow from that.
// The static helpers map selector positions to ids, names, prices and question texts. hitBoss
// wraps its request in runLogged itself, while the other actions let exceptions out to their
// caller.
constexpr std::array<int, HitButtonCount> HitSpells = {1, 2, 3, 7};
constexpr std::array<int, WeaponCount> WeaponPrices = {4, 5, 18};

QString code(const QString& reply)
{
    return Pars(reply, QStringLiteral("code"));
}
} // namespace

BossActions::BossActions(GameContext& context)
    : m_context(context)
{ }

// Hit numbers start at 1 but the table at 0, so hit 4 gives spell 7. A number outside 1..4 makes
// at() throw std::out_of_range.
int BossActions::hitSpellId(int hitNumber)
{
    return HitSpells.at(hitNumber - 1);
}

// Plain addition without a range check: the caller must keep position within 0..2.
int BossActions::weaponSpellId(int position)
{
    return FirstWeaponSpell + position;
}

QString BossActions::hitCaption(int hitNumber)
{
    static const std::array<const char16_t*, HitButtonCount> Captions = {
        u"Пальцем в глаз", u"Коленом в ухо", u"Пыром в солнышко", u"Удар в пах"};
    return QString::fromUtf16(Captions.at(hitNumber - 1));
}

bool BossActions::hitBoss(int currentBossId, const QString& spellId, const QString& amount)
{
    // Set only from the reply, so it stays false when the request ends in an exception.
    bool hit = false;
    runLogged(m_context, QStringLiteral("Ошибка при ударе босса"), [&] {
        const QString reply = m_context.call(QStringLiteral("hitBoss"),
            {QStringLiteral("boss_id=") + QString::number(currentBossId), QStringLiteral("amount=") + amount,
                QStringLiteral("spell_id=") + spellId});
        hit = code(reply) == u"0";
        if (hit)
            m_context.Log(QStringLiteral("Вы нанесли боссу ") + Pars(reply, QStringLiteral("damage"))
                + QStringLiteral(" урона!"));
        else
            m_context.Log(QStringLiteral("Нельзя ударить босса"));
    });
    return hit;
}

QString BossActions::weaponName(int position)
{
    return weaponNames().at(position);
}

int BossActions::weaponPrice(int position)
{
    // Throws std::out_of_range for a position outside the table.
    return WeaponPrices.at(position);
}

QString BossActions::useWeaponQuestion(const QString& amountText, int position)
{
    return QStringLiteral("Вы хотите ипользовать ") + amountText + u' ' + weaponName(position) + u'?';
}

std::optional<QString> BossActions::buyWeaponQuestion(const QString& amountText, int position)
{
    const std::optional<int> amount = wholeNumberIfAny(amountText);
    if (!amount)
        return std::nullopt;
    // Multiplied in 64 bits, since an amount that fits an int may not fit once priced: 200000000
    // at 18 is 3600000000. An amount of 3 at position 2 gives 54.
    const qint64 total = qint64(*amount) * weaponPrice(position);
    return QStringLiteral("Вы хотите купить ") + amountText + u' ' + weaponName(position) + QStringLiteral(" за ")
        + QString::number(total) + QStringLiteral(" рублей?");
}

bool BossActions::buyWeapon(int position, const QString& amountText)
{
    // An amount the game could not read is refused before it is sent, as the question refuses it.
    (void)wholeNumber(amountText);
    // The amount is sent as the text that was typed, not as the parsed number.
    const QString reply = m_context.call(QStringLiteral("buySpell"),
        {QStringLiteral("buy_type=collected"), QStringLiteral("spell_id=") + QString::number(weaponSpellId(position)),
            QStringLiteral("amount=") + amountText});
    if (code(reply) == u"0") {
        m_context.Log(QStringLiteral("Вы успешно купили оружие"));
        return true;
    }
    m_context.Log(QStringLiteral("Не удалось купить оружие"));
    return false;
}

int BossActions::stepAmount(const QString& amountText, int delta)
{
    const std::optional<int> amount = wholeNumberIfAny(amountText);
    // The sum is taken in 64 bits so that a huge typed number plus delta cannot overflow before it
    // is clamped. "1" with delta -1 gives 0 and is raised to 1; "999999" with delta 10 is cut to
    // 1000000. Text that is no number gives 1, and delta is ignored.
    const qint64 value = amount ? qint64(*amount) + delta : AmountMin;
    return int(qBound(qint64(AmountMin), value, qint64(AmountMax)));
}

QString BossActions::buffName(int position)
{
    return buffNames().at(position);
}

QString BossActions::buffPrice(int position)
{
    // Positions 0 to 2 cost 3, the rest 5. The price is text because it only goes into the
    // question.
    return position < 3 ? QStringLiteral("3") : QStringLiteral("5");
}

void BossActions::activateBuff(int position)
{
    // The stash has its own buff id, 16, outside the position + 3 rule below, so it must be
    // handled and left first; otherwise position 6 would ask for buff 9. Answers other than "0"
    // and "4" leave no line.
    if (position == StashPosition) {
        const QString answer = code(m_context.call(QStringLiteral("useBuff"), {QStringLiteral("buff_id=16")}));
        if (answer == u"0") {
            m_context.Log(QStringLiteral("Заныканый шмот активирован"));
            m_context.noteOutcome(HistoryKind::BuffUsed, buffName(position));
        } else if (answer == u"4")
            m_context.Log(QStringLiteral("Еще нельзя активировать шмот"));
        return;
    }
    // Ordinary buffs are numbered from 3: position 0 is buff 3, position 5 is buff 8.
    const QString answer =
        code(m_context.call(QStringLiteral("useBuff"), {QStringLiteral("buff_id=") + QString::number(position + 3)}));
    if (answer == u"0") {
        m_context.Log(QStringLiteral("Вы активировали усиление!"));
        m_context.noteOutcome(HistoryKind::BuffUsed, buffName(position));
    }
}

bool BossActions::buffForSale(int position)
{
    return position != StashPosition;
}

QString BossActions::buyBuffQuestion(int position)
{
    return QStringLiteral("Вы хотите купить усиление ") + buffName(position) + QStringLiteral(" за ")
        + buffPrice(position) + QStringLiteral(" туалетки?");
}

bool BossActions::buyBuff(int position)
{
    // Checked before the request, because the position + 3 rule would turn the stash into flask 9.
    if (!buffForSale(position)) {
        m_context.Log(QStringLiteral("Нельзя купить шмот"));
        return false;
    }
    // Flasks share the numbering of the ordinary buffs and are bought one at a time.
    const QString reply = m_context.call(QStringLiteral("buyFlask"),
        {QStringLiteral("flask_id=") + QString::number(position + 3), QStringLiteral("amount=1")});
    if (code(reply) == u"0") {
        m_context.Log(QStringLiteral("Вы успешно купили усиление"));
        return true;
    }
    m_context.Log(QStringLiteral("Не удалось купить усиление"));
    return false;
}

std::optional<QString> BossActions::keyQuestion(int keyId)
{
    switch (keyId) {
    case 1:
        return QStringLiteral("Хотите купить ключ от Кирпича за 3 рубля?");
    case 2:
        return QStringLiteral("Хотите купить ключ от Сизого за 6 рублей?");
    case 6:
        return QStringLiteral("Хотите купить ключ от Палыча за 3 туалетки?");
    case 7:
        return QStringLiteral("Хотите купить ключ от Циклопа за 6 туалеток?");
    // No question is needed for the other keys; this does not mean that they cannot be bought.
    default:
        return std::nullopt;
    }
}

bool BossActions::buyKey(int keyId)
{
    // Looked up before the request on purpose: an id outside 1..16 throws here, so nothing is sent
    // for it.
    const QString name = bossName(keyId);
    const QString answer =
        code(m_context.call(QStringLiteral("buyKey"), {QStringLiteral("key_id=") + QString::number(keyId)}));
    if (answer == u"0") {
        m_context.Log(QStringLiteral("Вы купили ключ для босса ") + name);
        m_context.noteOutcome(HistoryKind::KeyBought, name);
        return true;
    }
    // Any other refusal returns false without a log line.
    if (answer == u"1")
        m_context.Log(QStringLiteral("Нельзя купить ключ от босса ") + name);
    else if (answer == u"3")
        m_context.Log(QStringLiteral("Нет денег для покупки ключа"));
    return false;
}

} // namespace vortak
