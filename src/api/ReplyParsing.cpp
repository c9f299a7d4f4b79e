// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/ReplyParsing.h"

#include <QByteArray>

namespace vortak
{

namespace
{

// Positions are 1-based and 0 means "not found": callers rely on the arithmetic that follows from
// that, including for a missing opening tag.
qsizetype find(const QString& subText, const QString& text)
{
    if (subText.isEmpty() || text.isEmpty())
        return 0;
    return text.indexOf(subText) + 1;
}

QString cut(const QString& text, qsizetype start, qsizetype count)
{
    if (start < 1)
        start = 1;
    if (start > text.size())
        return {};
    if (count < 0)
        return {};
    if (count > text.size() - start + 1)
        count = text.size() - start + 1;
    return text.mid(start - 1, count);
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
    const qsizetype length = Word.size();
    const qsizetype begin = find(QLatin1Char('<') + Word + QLatin1Char('>'), Str);
    const qsizetype end = find(QLatin1String("</") + Word + QLatin1Char('>'), Str);
    return cut(Str, begin + length + 2, end - begin - length - 2);
}

QString Pars1(const QString& Str, const QString& Beg, const QString& Fin)
{
    const qsizetype length = Beg.size();
    const qsizetype begin = find(Beg, Str);
    const qsizetype end = find(Fin, Str);
    return cut(Str, begin + length, end - begin - length);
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
