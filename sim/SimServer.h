// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in game server: speaks the game's wire format on 127.0.0.1 for the tests and the demo.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

namespace vortak::sim
{

class DemoGame;

/// What the server does with a request instead of answering normally. The reply text used by the
/// faults that send one is the method's script, else the demo game's reply, else the empty text; for
/// an update file it is the file's text.
enum class Fault {
    None,
    Refused,       ///< for every method: the port stops listening, connections are refused (the port stays
                   ///< bound and listens again when the fault is cleared); for one method: the request is
                   ///< read, then the connection is reset before any answer
    Silent,        ///< accepts and reads the request, never answers until the client leaves or stop()
    Drip,          ///< status line and headers at once, then one body byte every 6 s (past a 5 s read time-out)
    Trickle,       ///< status line and headers at once, then one body byte every second (within a read time-out)
    Crawl,         ///< the whole answer, status line and headers included, one byte every second
    Late,          ///< the normal answer, sent 300 ms after the request was read (well within a time-out)
    ResetMidBody,  ///< headers with Content-Length, the first half of the body (padded to 4 KiB), then RST
    CloseNoStatus, ///< reads the request and closes the connection before any status line
    ErrorStatus,   ///< answers 500; the body is the reply text, or a short error page when that is empty
    Redirect,      ///< answers 302 with a Location header; the body is the reply text
    Gzip,          ///< the reply text gzip-compressed (Content-Encoding: gzip), whatever the request accepts
    Windows1251,   ///< the reply text in windows-1251, declared in Content-Type, never compressed; a text
                   ///< without Cyrillic gets "<text>Тюряга</text>" appended so that the charset matters
    Oversized,     ///< the reply text padded with spaces to a 17 MiB body (Content-Length declared)
};

struct RecordedRequest
{
    QString method;                               ///< the game method (the query after '?'), else empty
    QString path;                                 ///< the path with the query
    QByteArray body;                              ///< raw body as received
    QList<QPair<QString, QString>> fields;        ///< decoded form fields in order
    QList<QPair<QByteArray, QByteArray>> headers; ///< request headers as received
    QDateTime time;                               ///< when it had been read in full (UTC)

    QString field(const QString& name) const; ///< first field of that name, empty if none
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
    /// Fault for one method, or for every game method when method is empty; a method's own fault wins.
    /// The update files take faults only by their path ("/Vortak/version.txt"), never from the empty
    /// method (except Refused for every method, which closes the whole port).
    /// Replies are never compressed except under Gzip.
    void setFault(const QString& method, Fault fault);
    void clearScripts(); ///< replies, sequences and faults

    /// The update site's /Vortak/version.txt and /Vortak/download.txt; an empty text answers 404.
    void setUpdateFiles(const QString& version, const QString& download);

    /// Turns on the small stateful demo game for methods that have no script (see DemoGame.h).
    void enableDemoGame(bool on = true);
    /// The demo game itself (it lives as long as the server, on or off), e.g. for its friend ids.
    DemoGame& demoGame();

    /// Every request received (game requests, update files, unknown paths), faulted ones included,
    /// while recording is on (the default).
    QList<RecordedRequest> requests() const;
    /// Off for a server that runs for days (the demo): the record would grow with every request.
    void setRecording(bool on);
    void clearRequests();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vortak::sim
