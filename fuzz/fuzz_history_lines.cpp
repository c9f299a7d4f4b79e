// SPDX-License-Identifier: GPL-3.0-or-later
// The log lines the history takes its outcomes from: any text, as a line of the log panel with
// its stamp or without. An outcome is of a kind the history knows, with figures no line can make
// negative, and its detail is text of the line.
#include "Check.h"
#include "session/HistoryLines.h"

#include <cstddef>
#include <cstdint>

using namespace vortak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QString> text = HistoryLines::unstamped(line);
    // (A line's end may stand before a last "\n", which the log's lines never hold.)
    if (text)
        CHECK(line.startsWith(u'[') && (line.endsWith(*text) || line.endsWith(*text + u'\n'))
            && line.size() >= text->size() + 10);
    // The stamp put before a line's text is taken off again.
    const QString stamped = QStringLiteral("[12:34:56] ") + line;
    const std::optional<QString> again = HistoryLines::unstamped(stamped);
    CHECK(!again || *again == line || line.endsWith(u'\n'));
    if (!line.contains(u'\n'))
        CHECK(again == line);

    for (const QString& candidate : {line, text.value_or(QString())}) {
        const std::optional<HistoryLine> outcome = HistoryLines::forText(candidate);
        if (!outcome)
            continue;
        CHECK(historyKindOfKey(historyKey(outcome->kind)) == outcome->kind);
        CHECK(outcome->amount >= 0 && outcome->total >= 0);
        CHECK(outcome->detail.isEmpty() || candidate.contains(outcome->detail)
            || outcome->kind == HistoryKind::FriendRun);
        if (outcome->kind == HistoryKind::StashFound || outcome->kind == HistoryKind::KeyBought)
            CHECK(!outcome->detail.isEmpty());
        // The same text gives the same outcome.
        CHECK(HistoryLines::forText(candidate) == outcome);
    }
    return 0;
}
