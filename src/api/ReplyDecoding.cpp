// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/ReplyDecoding.h"

#include "shell/text/Windows1251.h"

#include <QStringDecoder>

namespace vortak
{

// Finds the charset name by text search and hands it to a QStringDecoder; an empty or unknown name
// falls through to UTF-8.
QByteArray charsetOf(QByteArrayView contentType)
{
    const QByteArray type = contentType.toByteArray();
    // Lower-casing serves the search alone and keeps byte positions, so the name is cut from the
    // original.
    const qsizetype at = type.toLower().indexOf("charset=");
    if (at < 0)
        return {};
    QByteArray charset = type.mid(at + 8);
    const qsizetype end = charset.indexOf(';');
    if (end >= 0)
        charset.truncate(end);
    charset = charset.trimmed();
    // The size check keeps a lone quote from counting as both ends.
    if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
        charset = charset.mid(1, charset.size() - 2);
    return charset;
}

QString decodeReplyBody(const QByteArray& body, QByteArrayView contentType)
{
    const QByteArray charset = charsetOf(contentType);
    // The game's own code page, decoded by us: a Qt without ICU (the Windows build) knows only the
    // Unicode encodings and Latin-1.
    const QByteArray name = charset.toLower();
    if (name == "windows-1251" || name == "cp1251")
        return decodeWindows1251(body);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    return utf8.decode(body);
}

} // namespace vortak
