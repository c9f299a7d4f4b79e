// SPDX-License-Identifier: GPL-3.0-or-later
#include "WireHelpers.h"

#include <zlib.h>

namespace vortak::sim::wire
{

// Turns the server's replies into bytes on the wire and request bodies back into text. Both
// sendAll forms end in one loop that continues after partial sends and repeats interrupted ones; a
// false result may leave part of the data already sent. The encoders and the form decoder keep no
// state, so they can be called in any order.
bool sendAll(net::Socket fd, const char* data, qsizetype size)
{
    while (size > 0) {
        // May take fewer bytes than offered: if 4000 of 10000 go out, the next round offers the
        // remaining 6000.
        const qsizetype sent = net::send(fd, data, size);
        if (sent < 0) {
            if (net::interrupted())
                continue;
            return false;
        }
        data += sent;
        size -= sent;
    }
    return true;
}

bool sendAll(net::Socket fd, const QByteArray& data)
{
    return sendAll(fd, data.constData(), data.size());
}

QByteArray gzipCompress(const QByteArray& data)
{
    z_stream stream{};
    // windowBits 15 + 16 asks zlib for a gzip header and trailer instead of a bare zlib stream.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound() gives the worst-case size, so a single deflate() call with Z_FINISH has room
    // for the whole stream.
    QByteArray out(
        static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    const auto produced = static_cast<qsizetype>(stream.total_out);
    deflateEnd(&stream);
    // Any other code means the stream is incomplete; the caller gets an empty array rather than a
    // cut one.
    if (rc != Z_STREAM_END)
        return {};
    out.truncate(produced);
    return out;
}

QByteArray toWindows1251(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    // Works on UTF-16 units, so a character outside the BMP becomes two question marks.
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80)
            out.append(static_cast<char>(u));
        else if (u >= 0x0410 && u <= 0x044F)
            out.append(static_cast<char>(0xC0 + (u - 0x0410)));
        else if (u == 0x0401)
            out.append(static_cast<char>(0xA8)); // Ё
        else if (u == 0x0451)
            out.append(static_cast<char>(0xB8)); // ё
        else if (u == 0x2116)
            out.append(static_cast<char>(0xB9)); // №
        else if (u == 0x00A0)
            out.append(static_cast<char>(0xA0));
        else
            out.append('?');
    }
    return out;
}

QList<QPair<QString, QString>> decodeForm(const QByteArray& body)
{
    QList<QPair<QString, QString>> fields;
    if (body.isEmpty())
        return fields;
    // '+' is replaced before percent-decoding, so an encoded plus (%2B) survives as '+'.
    const auto decode = [](QByteArray part) {
        part.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
    };
    // Splitting comes before decoding, so %26 or %3D inside a value does not separate anything.
    // "a=1&b" gives (a, 1) and (b, null string).
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            fields.append({decode(pair), QString()});
        else
            fields.append({decode(pair.left(eq)), decode(pair.mid(eq + 1))});
    }
    return fields;
}

} // namespace vortak::sim::wire
