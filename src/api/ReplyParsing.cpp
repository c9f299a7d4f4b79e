// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/ReplyParsing.h"

#include <QByteArray>

#include <algorithm>

namespace vortak
{

namespace
{

// An empty needle, or an empty text, is "not found" (-1), as the positional rules count it.
qsizetype indexOf(const QString& text, const QString& needle)
{
    if (needle.isEmpty() || text.isEmpty())
        return -1;
    return text.indexOf(needle);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString twoDigits(qint64 part)
{
    QString text = QString::number(part);
    if (text.size() < 2)
        text.prepend(QLatin1Char('0'));
    return text;
}

} // namespace

QString Pars(const QString& Str, const QString& Word)
{
    const QString open = QLatin1Char('<') + Word + QLatin1Char('>');
    const QString close = QLatin1String("</") + Word + QLatin1Char('>');
    return cutBetween(Str, 0, indexOf(Str, open), open.size(), indexOf(Str, close)).toString();
}

QString Pars1(const QString& Str, const QString& Beg, const QString& Fin)
{
    return cutBetween(Str, 0, indexOf(Str, Beg), Beg.size(), indexOf(Str, Fin)).toString();
}

QStringView cutBetween(QStringView reply, qsizetype restStart, qsizetype begAt, qsizetype begLength, qsizetype finAt)
{
    // Positions 1-based within the rest, 0 = not found: callers rely on the arithmetic that follows
    // from that, including for a missing opening text.
    const qsizetype restLength = reply.size() - restStart;
    const qsizetype b = begAt < 0 ? 0 : begAt - restStart + 1;
    const qsizetype e = finAt < 0 ? 0 : finAt - restStart + 1;
    qsizetype start = b + begLength;
    const qsizetype count = e - b - begLength;
    if (start < 1)
        start = 1;
    if (start > restLength || count < 0)
        return {};
    const qsizetype length = std::min(count, restLength - start + 1);
    return reply.mid(restStart + start - 1, length);
}

NextOccurrence::NextOccurrence(QStringView text, QStringView needle)
    : m_text(text)
    , m_needle(needle)
{ }

qsizetype NextOccurrence::from(qsizetype from)
{
    if (m_found == -2 || (m_found != -1 && m_found < from))
        m_found = m_text.indexOf(m_needle, from);
    return m_found;
}

QString ANSItoStr(const QString& ANSI)
{
    // Encoded values are pure ASCII; anything else is passed on as its UTF-8 bytes.
    const QByteArray in = ANSI.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n && in[i] != '\0'; ++i) {
        const char c = in[i];
        if (c == '+') {
            out.append(' ');
        } else if (c == '%') {
            if (i + 1 < n && in[i + 1] == '%') {
                out.append('%');
                ++i;
                continue;
            }
            if (i + 2 >= n || in[i + 1] == '\0' || in[i + 2] == '\0')
                throw ParseError("incomplete percent escape");
            const int high = hexValue(in[i + 1]);
            const int low = hexValue(in[i + 2]);
            if (high < 0 || low < 0)
                throw ParseError("invalid percent escape");
            out.append(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return QString::fromUtf8(out);
}

QString SecToTime(const QString& Sec)
{
    // Decimal only, an optional sign, nothing around it.
    qsizetype digitsFrom = (Sec.startsWith(QLatin1Char('-')) || Sec.startsWith(QLatin1Char('+'))) ? 1 : 0;
    if (Sec.size() <= digitsFrom)
        throw ParseError("not a whole number");
    for (qsizetype i = digitsFrom; i < Sec.size(); ++i) {
        if (Sec[i] < QLatin1Char('0') || Sec[i] > QLatin1Char('9'))
            throw ParseError("not a whole number");
    }
    bool ok = false;
    const qint64 n = Sec.toLongLong(&ok, 10);
    if (!ok)
        throw ParseError("number out of range");

    // C++ division truncates toward zero and the remainder keeps the sign of n, which is what the
    // countdowns have always shown for negative values.
    const qint64 hours = n / 3600;
    const qint64 minutes = (n / 60) % 60;
    const qint64 seconds = n % 60;
    return QString::number(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
}

} // namespace vortak
