// SPDX-License-Identifier: GPL-3.0-or-later
// The seam between the control server's transport (HttpServer) and what answers its calls.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace vortak::web
{

/// One request as it arrived: the path and the query still percent-encoded.
struct Request
{
    QByteArray method;
    QByteArray path;
    QByteArray query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString peer;
};

struct Response
{
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

class Handler
{
public:
    virtual ~Handler() = default;
    /// Called on the Qt (game) thread, for authenticated requests only (the server has done login/logout/auth).
    virtual Response handle(const Request& request) = 0;
};

class EventSink
{
public:
    virtual ~EventSink() = default;
    /// Sends one event to every open authenticated stream; callable from the Qt thread.
    virtual void publish(const QByteArray& event, const QByteArray& jsonData) = 0;
    virtual int streamCount() const = 0;
};

/// The first value of a header by its name in any letter case; empty when missing.
QByteArray headerValue(const Request& request, const QByteArray& name);

/// {"error": text, "code": code} with the status; the JSON error of every call.
Response errorResponse(int status, const QByteArray& code, const QString& text);

} // namespace vortak::web
