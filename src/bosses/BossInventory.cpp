// SPDX-License-Identifier: GPL-3.0-or-later
#include "bosses/BossInventory.h"

#include "api/ReplyParsing.h"
#include "api/WholeNumber.h"
#include "bosses/BossNames.h"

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

/// "Name xCount" for the entries <tag id="firstId"> … in the section, one name per id in order;
/// each entry is dropped from the section once read, so a later id is searched behind it.
QStringList countedEntries(QString section, const QString& tag, int firstId, const QStringList& names)
{
    const QString end = QStringLiteral("</") + tag + u'>';
    QStringList entries;
    for (int i = 0; i < names.size(); ++i) {
        const QString begin = u'<' + tag + QStringLiteral(" id=") + Quote + QString::number(firstId + i) + Quote + u'>';
        const QString count = entryCount(section, begin, end);
        dropThrough(section, end);
        entries << names[i] + QStringLiteral(" x") + count;
    }
    return entries;
}
} // namespace

QStringList weaponNames()
{
    return {QStringLiteral("Финка"), QStringLiteral("Самопал"), QStringLiteral("Яд")};
}

QStringList buffNames()
{
    return {QStringLiteral("Солнышко"), QStringLiteral("Шепот"), QStringLiteral("Ворош. стрелок"),
        QStringLiteral("Скунс"), QStringLiteral("Шанель"), QStringLiteral("Яичница"), QStringLiteral("Заныканый шмот")};
}

QString winHint(const QString& simple, const QString& cool, const QString& epic)
{
    return QStringLiteral("Пацанский ") + simple + HintLineBreak + QStringLiteral("Блатной ") + cool + HintLineBreak
        + QStringLiteral("Авторитетный ") + epic;
}

QString zeroWinHint()
{
    return winHint(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
}

BossInventory bossInventoryFromReply(const QString& reply)
{
    BossInventory inventory;

    // Weapons are spells 4 to 6; buffs are flasks 3 to 8, then the stash buff, which has no count.
    inventory.weapons = countedEntries(
        Pars(reply, QStringLiteral("collected_spells")), QStringLiteral("spell"), FirstWeaponSpell, weaponNames());
    const QStringList buffs = buffNames();
    inventory.buffs = countedEntries(
        Pars(reply, QStringLiteral("playerFlasks")), QStringLiteral("flask"), 3, buffs.mid(0, buffs.size() - 1));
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
