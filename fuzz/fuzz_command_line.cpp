// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, as the program reads it before anything else: any arguments (the input's
// pieces between zero bytes). Either the program ends with 0 or 2, or it goes on with options it
// can use: --stats reads no day beyond what the history's day numbers hold.
#include "Check.h"
#include "app/CommandLine.h"
#include "shell/history/HistorySchema.h"

#include <QDate>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>

using namespace vortak;

namespace
{
/// The help, the version and the complaints go to nowhere rather than fill the run's log.
class Quiet
{
public:
    Quiet()
    {
        static FILE* const nowhere = std::fopen("/dev/null", "w");
        CHECK(nowhere != nullptr);
        m_output = stdout;
        m_errors = stderr;
        stdout = nowhere;
        stderr = nowhere;
    }
    ~Quiet()
    {
        std::fflush(stdout);
        stdout = m_output;
        stderr = m_errors;
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    FILE* m_output;
    FILE* m_errors;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList arguments{QStringLiteral("vortak")};
    for (const QByteArray& piece :
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\0'))
        arguments << QString::fromUtf8(piece);
    if (size == 0)
        arguments.removeLast();

    CommandLine options;
    std::optional<int> code;
    {
        const Quiet quiet;
        code = CommandLine::parse(arguments, options);
    }
    if (code) {
        CHECK(*code == 0 || *code == 2);
        return 0;
    }
    CHECK(options.days >= 1 && options.days <= CommandLine::MaxDays);
    // vortak --stats's first day, as a day number of the history.
    const QDate today = QDate::currentDate();
    const QDate from = today.addDays(1 - options.days);
    CHECK(history::dateOfDay(history::dayNumber(from)) == from);
    CHECK(history::dayNumber(from) <= history::dayNumber(today));
    return 0;
}
