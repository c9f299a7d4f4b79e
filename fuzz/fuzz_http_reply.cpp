// SPDX-License-Identifier: GPL-3.0-or-later
// A game server's reply as the HTTP client turns it into text: any Content-Type and any body must
// decode without a crash, and a declared charset is read only from the header it stands in.
#include "api/ReplyDecoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vortak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Up to the first newline: the Content-Type value; the rest: the body.
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArrayView contentType = newline < 0 ? QByteArrayView() : input.first(newline);
    const QByteArray body = (newline < 0 ? input : input.sliced(newline + 1)).toByteArray();

    const QByteArray charset = charsetOf(contentType);
    if (charset.contains(';') || !contentType.toByteArray().contains(charset))
        std::abort();

    const QString text = decodeReplyBody(body, contentType);
    // Without a charset the body is UTF-8: valid UTF-8 comes back byte for byte, but for a leading
    // byte-order mark, which is not text.
    const QByteArrayView expected =
        QByteArrayView(body).startsWith("\xEF\xBB\xBF") ? QByteArrayView(body).sliced(3) : body;
    if (charset.isEmpty() && expected.isValidUtf8() && text.toUtf8() != expected)
        std::abort();
    return 0;
}
