// SPDX-License-Identifier: GPL-3.0-or-later
// The form encoding of the game's POST bodies: name and value encoded apart, letters, digits and
// "*-._" kept, space as "+", every other UTF-8 byte as upper-case "%XX".
#include "api/HttpClient.h"

namespace vortak
{

namespace
{

void appendEncoded(QByteArray& out, const QString& text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-'
            || c == '.' || c == '_') {
            out.append(static_cast<char>(c));
        } else if (c == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(Hex[c >> 4]);
            out.append(Hex[c & 0x0F]);
        }
    }
}

} // namespace

QByteArray encodeFormFields(const QStringList& fields)
{
    QByteArray body;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            body.append('&');
        const QString& field = fields[i];
        const qsizetype equals = field.indexOf(QLatin1Char('='));
        if (equals < 0) {
            appendEncoded(body, field);
            continue;
        }
        appendEncoded(body, field.left(equals));
        body.append('=');
        appendEncoded(body, field.mid(equals + 1));
    }
    return body;
}

} // namespace vortak
