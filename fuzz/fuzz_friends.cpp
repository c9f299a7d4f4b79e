// SPDX-License-Identifier: GPL-3.0-or-later
// The friend-list walk: any reply must give the same friends as the record-by-record walk that
// cuts with Pars1 and deletes each record from the rest.
#include "api/ReplyParsing.h"
#include "game/FriendList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vortak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    FriendList list;
    const int n = list.load(reply);

    QString rest = reply;
    int expected = 0;
    while (rest.size() > 10 && expected < FriendList::Capacity) {
        const qsizetype brace = rest.indexOf(QLatin1Char('}'));
        if (brace < 0)
            break;
        ++expected;
        if (list.id(expected) != Pars1(rest, QStringLiteral("\"uid\":\""), QStringLiteral("\",\"rating\"")))
            std::abort();
        if (list.rating(expected) != Pars1(rest, QStringLiteral("\"rating\":\""), QStringLiteral("\"}")))
            std::abort();
        rest.remove(0, brace + 1);
    }
    if (n != expected)
        std::abort();
    return 0;
}
