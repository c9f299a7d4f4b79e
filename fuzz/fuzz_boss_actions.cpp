// SPDX-License-Identifier: GPL-3.0-or-later
// The hits, weapons, buffs and keys on any replies (hitBoss, buySpell, useBuff, buyFlask, buyKey)
// and their questions on any amount: each action sends its one request (none for a weapon amount
// that is no number, nor for the stash), reports success exactly when the reply's code is "0", logs
// at most one line and lets no failure out but the ones its callers catch.
#include "Check.h"
#include "ScriptedContext.h"
#include "api/ReplyParsing.h"
#include "api/WholeNumber.h"
#include "bosses/BossActions.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vortak;

namespace
{
// Replies rarely hold the tags by chance: an input whose second byte is odd is read as a sequence
// of the pieces the actions look for.
QString textOf(const uint8_t* data, size_t size, bool pieces)
{
    if (!pieces)
        return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const char* const Pieces[] = {"\x01", "<code>", "</code>", "<damage>", "</damage>", "0", "1", "3", "4", "-",
        "12", "2147483647", "9", " ", "<code>0</code>"};
    QString text;
    for (size_t i = 0; i < size; ++i)
        text += QLatin1String(Pieces[data[i] % (sizeof(Pieces) / sizeof(Pieces[0]))]);
    return text;
}

bool codeIsZero(const QString& reply)
{
    return Pars(reply, QStringLiteral("code")) == u"0";
}

/// Runs one action: exactly one request of method, at most one new log line; the reply it got.
template <typename Action>
QString once(fuzz::ScriptedContext& context, const QString& method, qsizetype replyIndex, const QStringList& replies,
    Action action)
{
    const qsizetype requests = context.methods.size();
    const qsizetype lines = context.lines.size();
    action();
    CHECK(context.methods.size() == requests + 1 && context.methods.constLast() == method);
    CHECK(context.lines.size() <= lines + 1);
    return replies.isEmpty() ? QString() : replies.at(replyIndex % replies.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 64 * 1024)
        return 0;
    // The first byte chooses the positions; the rest are replies split at 0x01, the first of
    // them also the amount typed for the hit and the weapon.
    const QString text = textOf(data + 2, size - 2, data[1] & 1);
    const QStringList replies = text.split(QChar(1));
    const QString& amount = replies.constFirst();
    const int weapon = data[0] % 3;
    const int buff = data[0] % 7;
    const int bossId = data[0] % 18; // 0 and 17 are no bosses
    fuzz::ScriptedContext context(replies);
    BossActions actions(context);

    qsizetype next = 0;
    const QString hit = once(context, QStringLiteral("hitBoss"), next++, replies,
        [&] { actions.hitBoss(bossId, QString::number(BossActions::hitSpellId(data[1] % 4 + 1)), amount); });
    CHECK(context.lines.constLast()
        == (codeIsZero(hit)
                ? QStringLiteral("Вы нанесли боссу ") + Pars(hit, QStringLiteral("damage")) + QStringLiteral(" урона!")
                : QStringLiteral("Нельзя ударить босса")));

    // An amount that is no whole number is refused before it is sent.
    const std::optional<int> number = wholeNumberIfAny(amount);
    bool bought = false;
    if (number) {
        const QString spell = once(
            context, QStringLiteral("buySpell"), next++, replies, [&] { bought = actions.buyWeapon(weapon, amount); });
        CHECK(bought == codeIsZero(spell));
    } else {
        const qsizetype requests = context.methods.size();
        bool refused = false;
        try {
            actions.buyWeapon(weapon, amount);
        } catch (const ParseError&) {
            refused = true;
        }
        CHECK(refused && context.methods.size() == requests);
    }

    once(context, QStringLiteral("useBuff"), next++, replies, [&] { actions.activateBuff(buff); });

    if (BossActions::buffForSale(buff)) {
        const QString flask =
            once(context, QStringLiteral("buyFlask"), next++, replies, [&] { bought = actions.buyBuff(buff); });
        CHECK(bought == codeIsZero(flask));
        CHECK(BossActions::buyBuffQuestion(buff).contains(BossActions::buffName(buff)));
    } else {
        // The stash is never sold: its line and no request.
        const qsizetype requests = context.methods.size();
        CHECK(!actions.buyBuff(buff));
        CHECK(context.methods.size() == requests && context.lines.constLast() == QStringLiteral("Нельзя купить шмот"));
    }

    if (bossId >= 1 && bossId <= 16) {
        const QString key =
            once(context, QStringLiteral("buyKey"), next++, replies, [&] { bought = actions.buyKey(bossId); });
        CHECK(bought == codeIsZero(key));
    } else {
        // No request for a key that names no boss: the caller reports the failure.
        const qsizetype requests = context.methods.size();
        bool refused = false;
        try {
            actions.buyKey(bossId);
        } catch (const ParseError&) {
            refused = true;
        }
        CHECK(refused && context.methods.size() == requests);
    }

    // The questions on the typed amount: a whole number gives the price, anything else no
    // question (the purchase refuses it).
    CHECK(BossActions::useWeaponQuestion(amount, weapon).contains(amount));
    const std::optional<QString> question = BossActions::buyWeaponQuestion(amount, weapon);
    CHECK(question.has_value() == number.has_value());
    if (question)
        CHECK(question->contains(QString::number(qint64(*number) * BossActions::weaponPrice(weapon))));
    return 0;
}
