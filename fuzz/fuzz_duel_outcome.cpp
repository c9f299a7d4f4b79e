// SPDX-License-Identifier: GPL-3.0-or-later
// The attack window's reading of a challengeToDuel reply: a win only for "1", the rating when it is
// a whole number, and one item for each of the two item elements that holds one.
#include "api/ReplyParsing.h"
#include "api/WholeNumber.h"
#include "friends/FriendAttack.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vortak;

namespace
{
// Replies rarely hold the tags by chance: an input that starts with an odd byte is read as a
// sequence of the pieces the reading looks for instead of as text.
QString replyOf(const uint8_t* data, size_t size)
{
    if (size == 0 || data[0] % 2 == 0)
        return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const char* const pieces[] = {"<win>", "</win>", "<rating>", "</rating>", "<collectionItem>",
        "</collectionItem>", "<itemId>", "</itemId>", "1", "-", "7", "x", "<", ">", "2147483648"};
    QString reply;
    for (size_t i = 1; i < size; ++i)
        reply += QLatin1String(pieces[data[i] % (sizeof(pieces) / sizeof(pieces[0]))]);
    return reply;
}

bool isWhole(const QString& text)
{
    try {
        wholeNumber(text);
        return true;
    } catch (const ParseError&) {
        return false;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString reply = replyOf(data, size);
    const FriendAttack::Outcome outcome = FriendAttack::outcomeOf(reply);

    if (outcome.win != (Pars(reply, QStringLiteral("win")) == u"1"))
        std::abort();
    const QString rating = Pars(reply, QStringLiteral("rating"));
    // Qt's own conversion as the reference for the value.
    if (outcome.rating.has_value() != isWhole(rating) || (outcome.rating && *outcome.rating != rating.toInt()))
        std::abort();
    const int items = int(isWhole(Pars(reply, QStringLiteral("collectionItem"))))
        + int(isWhole(Pars(reply, QStringLiteral("itemId"))));
    if (outcome.items != items)
        std::abort();
    return 0;
}
