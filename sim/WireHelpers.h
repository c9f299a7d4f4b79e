// SPDX-License-Identifier: GPL-3.0-or-later
// Small socket and encoding helpers shared by the stand-in server's connection code.
#pragma once

#include "Sockets.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace vortak::sim::wire
{

/// Sends all bytes; false when the peer is gone or the socket was shut down.
bool sendAll(net::Socket fd, const char* data, qsizetype size);
bool sendAll(net::Socket fd, const QByteArray& data);

QByteArray gzipCompress(const QByteArray& data);

/// Characters outside windows-1251 become '?'.
QByteArray toWindows1251(const QString& text);

/// application/x-www-form-urlencoded: '&'-separated, split at the first '=', '+' is a space.
QList<QPair<QString, QString>> decodeForm(const QByteArray& body);

} // namespace vortak::sim::wire
