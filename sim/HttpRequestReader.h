// SPDX-License-Identifier: GPL-3.0-or-later
// Reads HTTP/1.x requests off one blocking socket, keeping bytes of a pipelined next request.
#pragma once

#include "Sockets.h"

#include <QByteArray>
#include <QList>
#include <QPair>

namespace vortak::sim
{

struct HttpRequest
{
    QByteArray verb;
    QByteArray target; ///< path with query, as sent
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const; ///< first header of that name, case-insensitive
    bool keepAlive() const;
};

class HttpRequestReader final
{
public:
    enum class Status {
        Complete,
        Closed, ///< the peer closed, the socket was shut down, or it stayed idle too long
        Malformed,
    };

    explicit HttpRequestReader(net::Socket fd);

    Status read(HttpRequest& request);

private:
    bool fill(int idleTimeoutMs);
    Status readChunkedBody(HttpRequest& request);
    Status readLine(QByteArray& line);

    net::Socket m_fd;
    QByteArray m_buffer;
};

} // namespace vortak::sim
