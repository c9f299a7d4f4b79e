// SPDX-License-Identifier: GPL-3.0-or-later
// The count of a sendPresent reply: any reply must count as the element-by-element walk that takes
// each response element with Pars and cuts the rest behind its first "</response>".
#include "api/ReplyParsing.h"
#include "friends/FriendRequests.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vortak;

namespace
{
// Replies rarely hold the tags by chance: an input that starts with an odd byte is read as a
// sequence of the pieces that make the walk take its turns instead of as text.
QString replyOf(const uint8_t* data, size_t size)
{
    if (size == 0 || data[0] % 2 == 0)
        return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const char* const pieces[] = {
        "<response>", "</response>", "<code>", "</code>", "0", "5", "x", "<response", ">", "</code", "<"};
    QString reply;
    for (size_t i = 1; i < size; ++i)
        reply += QLatin1String(pieces[data[i] % (sizeof(pieces) / sizeof(pieces[0]))]);
    return reply;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString reply = replyOf(data, size);
    const int counted = FriendRequests::countPresentReplies(reply);

    QString rest = reply;
    int expected = 0;
    for (;;) {
        const QString element = Pars(rest, QStringLiteral("response"));
        if (element.isEmpty())
            break;
        if (Pars(element, QStringLiteral("code")) == u"0")
            ++expected;
        rest.remove(0, rest.indexOf(QStringLiteral("</response>")) + 11);
    }
    if (counted != expected)
        std::abort();
    return 0;
}
