// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a received HTTP body into text: the charset its Content-Type declares, UTF-8 otherwise.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vortak
{

/// The charset parameter of a Content-Type value ("text/html; charset=windows-1251"), unquoted;
/// empty when there is none.
QByteArray charsetOf(QByteArrayView contentType);

/// The body decoded in the charset that contentType declares; UTF-8 when it declares none or one
/// that is not known. Malformed bytes become replacement characters; never throws.
QString decodeReplyBody(const QByteArray& body, QByteArrayView contentType);

} // namespace vortak
