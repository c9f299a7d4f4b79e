// SPDX-License-Identifier: GPL-3.0-or-later
// Game replies come from outside: cutting values out of any text must neither crash nor read past
// it, and the decoders fail only with their own error.
#include "api/ReplyParsing.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vortak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first bytes up to a newline are the tag (or Beg / Fin split at a tab), the rest is the reply.
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype newline = input.indexOf(QLatin1Char('\n'));
    const QString head = newline < 0 ? QString() : input.left(newline);
    const QString reply = newline < 0 ? input : input.mid(newline + 1);
    const QString beg = head.section(QLatin1Char('\t'), 0, 0);
    const QString fin = head.section(QLatin1Char('\t'), 1);

    const QString value = Pars(reply, head);
    if (!value.isEmpty() && !reply.contains(value))
        std::abort();
    const QString between = Pars1(reply, beg, fin);
    if (!between.isEmpty() && !reply.contains(between))
        std::abort();

    try {
        ANSItoStr(reply);
    } catch (const ParseError&) { }
    try {
        SecToTime(head);
    } catch (const ParseError&) { }
    return 0;
}
