// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/Prisons.h"

namespace vortak
{

// Supplies the fixed table that turns a selector position into a name and a city id. The mission
// walk indexes it with the selected position and sends the city value, so position 1 leads to
// city=10, not city=1. Moving a row therefore changes what a selection means unless the selector
// is filled in the same order.
const QList<Prison>& prisons()
{
    // The game numbers its cities in the order they were added, not in the order players meet them.
    static const QList<Prison> Prisons = {
        {QStringLiteral("Бутырка"), 1},
        {QStringLiteral("Красная пресня"), 10},
        {QStringLiteral("Софийка"), 20},
        {QStringLiteral("Кресты"), 2},
        {QStringLiteral("Владимирский Централ"), 3},
        {QStringLiteral("Угольки"), 21},
        {QStringLiteral("Матросская тишина"), 4},
        {QStringLiteral("Вологодский пятак"), 5},
        {QStringLiteral("Белый лебедь"), 6},
        {QStringLiteral("Орловский централ"), 7},
        {QStringLiteral("Черный дельфин"), 8},
        {QStringLiteral("Москва (не доступна)"), 9},
        {QStringLiteral("Петя"), 11},
        {QStringLiteral("Яша"), 12},
        {QStringLiteral("Илюша"), 13},
        {QStringLiteral("Нинка"), 14},
        {QStringLiteral("Ашот"), 15},
        {QStringLiteral("Шура"), 16},
        {QStringLiteral("Макар"), 17},
        {QStringLiteral("Сева"), 18},
        {QStringLiteral("Жора"), 19},
        {QStringLiteral("Янка"), 22},
        {QStringLiteral("Ванька"), 23},
    };
    // The list is built on the first call and lives until the program ends, so callers may keep
    // the reference.
    return Prisons;
}

} // namespace vortak
