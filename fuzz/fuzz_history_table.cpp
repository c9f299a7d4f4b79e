// SPDX-License-Identifier: GPL-3.0-or-later
// The per-day table that "Статистика" and vortak --stats show, over a history file that holds
// anything (see HistoryFile.h): a row a day read, every column of each, and totals that are the
// sums of the rows, held at the 64-bit limits.
#include "Check.h"
#include "HistoryFile.h"
#include "session/HistoryTable.h"
#include "shell/history/HistoryReader.h"
#include "shell/history/HistorySchema.h"

#include <cstddef>
#include <cstdint>
#include <optional>

using namespace vortak;

namespace
{
/// A cell's figures: "N", or "N из M" of a friend run.
std::pair<qint64, std::optional<qint64>> figuresOf(const QString& cell)
{
    const QStringList parts = cell.split(QStringLiteral(" из "));
    CHECK(parts.size() == 1 || parts.size() == 2);
    bool ok = false;
    const qint64 first = parts.at(0).toLongLong(&ok);
    CHECK(ok);
    if (parts.size() == 1)
        return {first, std::nullopt};
    const qint64 second = parts.at(1).toLongLong(&ok);
    CHECK(ok);
    return {first, second};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::HistoryFile file;
    fuzz::InputReader input(data, size);
    const auto [from, to] = fuzz::rangeOf(input);
    file.write(input);

    const HistoryReader reader(file.path());
    for (const QString& account : fuzz::Accounts) {
        const QList<HistoryDay> days = reader.days(account, from, to);
        const HistoryTable table = HistoryTable::build(days);
        CHECK(!table.columns.isEmpty() && table.columns.constFirst() == u"День");
        CHECK(table.rows.size() == days.size());
        CHECK(table.isEmpty() == days.isEmpty());
        CHECK(table.totals.isEmpty() == days.isEmpty());
        for (qsizetype row = 0; row < table.rows.size(); ++row) {
            CHECK(table.rows.at(row).size() == table.columns.size());
            CHECK(table.rows.at(row).constFirst() == days.at(row).day.toString(QStringLiteral("dd.MM.yyyy")));
        }
        if (!table.isEmpty()) {
            CHECK(table.totals.size() == table.columns.size());
            CHECK(table.totals.constFirst() == u"Всего");
            // A cell "0" is a friend run of a day without one: it adds nothing to "N из M".
            for (qsizetype column = 1; column < table.columns.size(); ++column) {
                qint64 first = 0;
                qint64 second = 0;
                for (const QStringList& row : table.rows) {
                    const auto [counted, of] = figuresOf(row.at(column));
                    first = history::saturatingAdd(first, counted);
                    second = history::saturatingAdd(second, of.value_or(0));
                }
                const auto [total, totalOf] = figuresOf(table.totals.at(column));
                CHECK(total == first);
                CHECK(totalOf.value_or(0) == second);
            }
        }
        const QString text = table.text();
        // The titles, a line a day, and the rule and the totals under them.
        CHECK(text.count(u'\n') == 1 + table.rows.size() + (table.isEmpty() ? 0 : 2));
        CHECK(table.csv().startsWith("\xEF\xBB\xBF"));
    }
    return 0;
}
