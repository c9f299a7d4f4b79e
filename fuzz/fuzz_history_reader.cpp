// SPDX-License-Identifier: GPL-3.0-or-later
// The history file as the window "Статистика" and vortak --stats read it, whatever it holds (see
// HistoryFile.h): reading never crashes, and what it gives is in order and within what was asked.
#include "Check.h"
#include "HistoryFile.h"
#include "shell/history/HistoryReader.h"

#include <cstddef>
#include <cstdint>

using namespace vortak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::HistoryFile file;
    fuzz::InputReader input(data, size);
    const auto [from, to] = fuzz::rangeOf(input);
    file.write(input);

    const HistoryReader reader(file.path());
    QStringList accounts = reader.accounts();
    CHECK(reader.isOpen() || accounts.isEmpty());
    for (const QString& account : fuzz::Accounts) {
        if (!accounts.contains(account))
            accounts << account;
    }
    for (const QString& account : accounts.mid(0, 8)) {
        const QList<HistoryDay> days = reader.days(account, from, to);
        QDate before;
        for (const HistoryDay& day : days) {
            // Dates only, each once, in order, within the range.
            CHECK(day.day.isValid());
            CHECK(!before.isValid() || before < day.day);
            CHECK(day.day >= from && day.day <= to);
            CHECK(!day.kinds.empty());
            for (const auto& [kind, details] : day.details)
                CHECK(historyDetailCounts(kind) && day.kinds.count(kind) == 1 && !details.empty());
            before = day.day;
        }
        for (const QString& name : fuzz::ValueNames) {
            QDateTime earlier;
            for (const HistoryPoint& point : reader.values(account, name, from, to)) {
                CHECK(point.when.isValid());
                CHECK(!earlier.isValid() || earlier <= point.when);
                earlier = point.when;
            }
        }
    }
    return 0;
}
