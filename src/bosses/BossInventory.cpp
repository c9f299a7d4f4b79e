// SPDX-License-Identifier: GPL-3.0-or-later
#include "bosses/BossInventory.h"

#include "api/ReplyParsing.h"
#include "bosses/BossNames.h"
#include "bosses/WholeNumber.h"

namespace vortak
{

namespace
{
const QChar Quote = u'"';

/// Removes from text everything up to and including the first end; all of it when end is missing.
void dropThrough(QString& text, const QString& end)
{
    const qsizetype at = text.indexOf(end);
    text = at < 0 ? QString() : text.mid(at + end.size());
}

QString orZero(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("0") : value;
}

/// The count of the entry that opens with begin. A missing entry counts 0: cut by position alone,
/// the text before the next entry's end would show as its count (">7").
QString entryCount(const QString& text, const QString& begin, const QString& end)
{
    if (!text.contains(begin))
        return QStringLiteral("0");
    return orZero(Pars1(text, begin, end));
}
} // namespace

QStringList weaponNames()
{
    return {QStringLiteral("Финка"), QStringLiteral("Самопал"), QStringLiteral("Яд")};
}

QStringList buffNames()
{
    return {QStringLiteral("Солнышко"), QStringLiteral("Шепот"),  QStringLiteral("Ворош. стрелок"),
            QStringLiteral("Скунс"),    QStringLiteral("Шанель"), QStringLiteral("Яичница"),
            QStringLiteral("Заныканый шмот")};
}

QString winHint(const QString& simple, const QString& cool, const QString& epic)
{
    return QStringLiteral("Пацанский ") + simple + HintLineBreak + QStringLiteral("Блатной ") + cool + HintLineBreak +
           QStringLiteral("Авторитетный ") + epic;
}

QString zeroWinHint()
{
    return winHint(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
}

BossInventory bossInventoryFromReply(const QString& reply)
{
    BossInventory inventory;

    const QStringList weapons = weaponNames();
    QString spells = Pars(reply, QStringLiteral("collected_spells"));
    for (int id = 4; id <= 6; ++id) {
        const QString count = entryCount(spells, QStringLiteral("<spell id=") + Quote + QString::number(id) + Quote + u'>',
                                         QStringLiteral("</spell>"));
        dropThrough(spells, QStringLiteral("</spell>"));
        inventory.weapons << weapons[id - 4] + QStringLiteral(" x") + count;
    }

    const QStringList buffs = buffNames();
    QString flasks = Pars(reply, QStringLiteral("playerFlasks"));
    for (int id = 3; id <= 8; ++id) {
        const QString count = entryCount(flasks, QStringLiteral("<flask id=") + Quote + QString::number(id) + Quote + u'>',
                                         QStringLiteral("</flask>"));
        dropThrough(flasks, QStringLiteral("</flask>"));
        inventory.buffs << buffs[id - 3] + QStringLiteral(" x") + count;
    }
    inventory.buffs << buffs.last();

    QString wins = Pars(reply, QStringLiteral("playerWins"));
    try {
        for (int i = 0; i < BossCount; ++i) {
            const QString entry = Pars(wins, QStringLiteral("playerWin"));
            const QString id = Pars(wins, QStringLiteral("bossId"));
            if (id.isEmpty())
                break;
            const int bossId = wholeNumber(id);
            dropThrough(wins, QStringLiteral("</playerWin>"));
            const QString all = orZero(Pars(entry, QStringLiteral("winCount")));
            const QString cool = orZero(Pars(entry, QStringLiteral("coolWinCount")));
            const QString epic = orZero(Pars(entry, QStringLiteral("epicWinCount")));
            const QString keys = orZero(Pars(entry, QStringLiteral("droppedKeys")));
            const qint64 simple = qint64(wholeNumber(all)) - wholeNumber(cool) - wholeNumber(epic);
            inventory.rows.append({inventoryRowOfBoss(bossId), QString::number(wholeNumber(all)),
                                   winHint(QString::number(simple), cool, epic), keys});
        }
    } catch (const ParseError&) {
        inventory.failed = true;
    }
    return inventory;
}

} // namespace vortak
