// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in game server: speaks the game's wire format on 127.0.0.1 for the tests and the demo.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QList>
#include <QPair>
#include <memory>

namespace vortak::sim
{

/// What the server does with a request instead of answering normally.
enum class Fault
{
    None,
    Refused,       ///< the whole server stops accepting: connections are refused
    Silent,        ///< accepts the request and never answers
    Drip,          ///< answers one byte at a time, slower than the client's read time-out
    ResetMidBody,  ///< sends headers and part of the body, then resets the connection
    CloseNoStatus, ///< closes the connection before any status line
    ErrorStatus,   ///< answers 500 with a body
    Gzip,          ///< gzip-compressed body (Content-Encoding: gzip)
    Windows1251,   ///< body encoded in windows-1251, declared in Content-Type
    Oversized,     ///< a body larger than the client accepts (17 MiB)
};

struct RecordedRequest
{
    QString method;                              ///< the game method (the query after '?')
    QString path;                                ///< the path with the query
    QByteArray body;                             ///< raw body as received
    QList<QPair<QString, QString>> fields;       ///< decoded form fields in order
    QList<QPair<QByteArray, QByteArray>> headers;///< request headers as received
    QDateTime time;

    QString field(const QString& name) const;    ///< first field of that name, empty if none
};

/// Thread-safe: scripts may be changed while requests are served.
class SimServer final
{
public:
    SimServer();
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    /// Listens on 127.0.0.1 (port 0 picks a free one). Returns false when it cannot bind.
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const;
    QString address() const; ///< "127.0.0.1:PORT"

    /// Every request of this game method gets this body (UTF-8).
    void setReply(const QString& method, const QString& body);
    /// Successive requests get successive bodies; the last one repeats.
    void setReplySequence(const QString& method, const QStringList& bodies);
    /// Fault for one method, or for every method when method is empty.
    void setFault(const QString& method, Fault fault);
    void clearScripts();

    /// The update site's /Vortak/version.txt and /Vortak/download.txt; an empty text answers 404.
    void setUpdateFiles(const QString& version, const QString& download);

    /// Turns on the small stateful demo game for methods that have no script.
    void enableDemoGame(bool on = true);

    QList<RecordedRequest> requests() const;
    void clearRequests();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vortak::sim
