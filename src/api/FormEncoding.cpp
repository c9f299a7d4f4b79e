// SPDX-License-Identifier: GPL-3.0-or-later
// The form encoding of the game's POST bodies: name and value encoded apart, letters, digits and
// "*-._" kept, space as "+", every other UTF-8 byte as upper-case "%XX".
#include "api/HttpClient.h"

#include <algorithm>

namespace vortak
{

namespace
{

constexpr bool isKept(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-'
        || c == '.' || c == '_';
}

// Writes the encoded units at out and returns the end; out has room for three bytes per unit. Units
// are UTF-8 bytes, or UTF-16 units below 0x80 (which are the same bytes).
template <typename Unit> char* appendEncoded(char* out, const Unit* begin, const Unit* end)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (const Unit* at = begin; at != end; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if (isKept(c)) {
            *out++ = static_cast<char>(c);
        } else if (c == ' ') {
            *out++ = '+';
        } else {
            *out++ = '%';
            *out++ = Hex[c >> 4];
            *out++ = Hex[c & 0x0F];
        }
    }
    return out;
}

template <typename Unit> char* appendField(char* out, const Unit* begin, const Unit* end)
{
    // Name and value are encoded apart: the first '=' stays as it is.
    const Unit* equals = std::find(begin, end, Unit('='));
    out = appendEncoded(out, begin, equals);
    if (equals != end) {
        *out++ = '=';
        out = appendEncoded(out, equals + 1, end);
    }
    return out;
}

} // namespace

QByteArray encodeFormFields(const QStringList& fields)
{
    // This runs for every request: one buffer of the largest size the encoding can take (a UTF-16
    // unit is at most three UTF-8 bytes, each at most three characters), written straight through.
    // An ASCII field is encoded from its own units; any other is converted to UTF-8 first. The first
    // '=' of the text is the first '=' byte of its UTF-8 form (no multi-byte sequence holds one).
    qsizetype room = fields.size();
    for (const QString& field : fields)
        room += 9 * field.size();
    QByteArray body(room, Qt::Uninitialized);
    char* const start = body.data();
    char* out = start;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            *out++ = '&';
        const QString& field = fields[i];
        const auto* units = reinterpret_cast<const char16_t*>(field.constData());
        const char16_t* unitsEnd = units + field.size();
        if (std::all_of(units, unitsEnd, [](char16_t unit) { return unit < 0x80; })) {
            out = appendField(out, units, unitsEnd);
        } else {
            const QByteArray utf8 = field.toUtf8();
            out = appendField(out, utf8.constData(), utf8.constData() + utf8.size());
        }
    }
    body.truncate(out - start);
    return body;
}

} // namespace vortak
