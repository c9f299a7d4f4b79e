// SPDX-License-Identifier: GPL-3.0-or-later
#include "bosses/BossNames.h"

#include "api/ReplyParsing.h"

#include <array>

namespace vortak
{

namespace
{
// Translates between game boss ids, names, mode digits and two window orders through fixed tables.
// Ids and rows count from 1 and the arrays from 0, hence the - 1 in the lookups. Names stands in
// id order, while the other two tables hold ids, so reordering Names would relabel the rows and
// buttons.
const std::array<const char16_t*, BossCount> Names = {u"Кирпич", u"Сизый", u"Махно", u"Лютый", u"Шайба", u"Палыч",
    u"Циклоп", u"Бес", u"Палёный", u"Борзов", u"Хирург", u"Раиса", u"Близнецы", u"Бурят", u"Дюбель", u"Дядя Миша"};

// Game boss id of each inventory row, rows 1..16.
constexpr std::array<int, BossCount> RowBoss = {1, 2, 3, 4, 5, 14, 11, 6, 7, 12, 8, 9, 13, 10, 15, 16};

// Same order as RowBoss, except that id 16 stands eighth instead of last.
constexpr std::array<int, BossCount> QueueButtonBoss = {1, 2, 3, 4, 5, 14, 11, 16, 6, 7, 12, 8, 9, 13, 10, 15};
} // namespace

QString bossName(int bossId)
{
    if (bossId < 1 || bossId > BossCount)
        throw ParseError("boss id out of range");
    return QString::fromUtf16(Names[bossId - 1]);
}

int bossIdOfName(const QString& name)
{
    for (int id = 1; id <= BossCount; ++id) {
        if (name == QStringView(Names[id - 1]))
            return id;
    }
    // Ids start at 1, so 0 cannot be mistaken for a boss.
    return 0;
}

QString modeName(int modeDigit)
{
    switch (modeDigit) {
    case 1:
        return QStringLiteral("simple");
    case 2:
        return QStringLiteral("cool");
    case 3:
        return QStringLiteral("epic");
    default:
        return {};
    }
}

QString modeShownName(int modeDigit)
{
    switch (modeDigit) {
    case 1:
        return QStringLiteral("Пацанский");
    case 2:
        return QStringLiteral("Блатной");
    case 3:
        return QStringLiteral("Авторитетный");
    default:
        return {};
    }
}

int inventoryRowOfBoss(int bossId)
{
    // Searches RowBoss backwards from id to row: id 14 sits at index 5, which is row 6.
    for (int row = 1; row <= BossCount; ++row) {
        if (RowBoss[row - 1] == bossId)
            return row;
    }
    throw ParseError("boss id out of range");
}

int bossOfInventoryRow(int row)
{
    // at() checks the index, so a row outside 1..16 throws std::out_of_range, not ParseError.
    return RowBoss.at(row - 1);
}

QStringList queueButtonNames()
{
    QStringList names;
    for (int id : QueueButtonBoss)
        names << bossName(id);
    return names;
}

} // namespace vortak
