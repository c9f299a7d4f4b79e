// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "web/RequestGate.h"
#include "web/WebTypes.h"

#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTimer;

namespace vortak::web
{

struct Exchange;
struct Stream;

/// Where the control server listens: --web [ADDRESS:]PORT.
struct ListenAddress
{
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = 0;

    /// "8090", "0", "192.168.1.5:8090", "[::1]:8090". Nullopt, with a Russian reason, for anything else.
    static std::optional<ListenAddress> parse(const QString& text, QString* error = nullptr);
};

/// The control server's transport, on libmicrohttpd: it parses on its own thread, within the
/// limits below, and hands each request that has fully arrived to the Qt thread, where the
/// RequestGate decides and the Handler answers; the connection waits, suspended, meanwhile. So the
/// game never waits for a client, and a slow client holds only its own connection.
class HttpServer final : public QObject, public EventSink
{
    Q_OBJECT

public:
    static constexpr unsigned ConnectionLimit = 200;
    static constexpr unsigned PerAddressLimit = 20;
    static constexpr int ArrivalSeconds = 10; ///< a request (headers and body) must arrive within this
    static constexpr int KeepAliveMs = 15 * 1000;
    static constexpr qsizetype StreamBacklog = 1024 * 1024; ///< a stream further behind is closed

    struct Options
    {
        ListenAddress listen;
        QByteArray passwordHash; ///< crypto_pwhash_str's text
        QStringList hosts;       ///< webHosts: further names a Host header may give
        RequestGate::Now now;    ///< the clock of the sessions and the lockout; UTC now when empty
        /// The password check, run off the Qt thread; WebPassword::verify when empty.
        std::function<bool(const QByteArray& hash, const QByteArray& password)> verify;
    };

    HttpServer(Options options, Handler& handler, QObject* parent = nullptr);
    ~HttpServer() override;

    /// Binds and starts serving. False, with a Russian reason, when the address cannot be bound.
    bool listen(QString* error = nullptr);
    quint16 port() const;
    /// http://ADDRESS:PORT/ as a browser is to open it.
    QString url() const;

    // EventSink
    void publish(const QByteArray& event, const QByteArray& jsonData) override;
    int streamCount() const override;

    struct Core;

private:
    /// From any thread: work for the Qt thread. It travels through a queue under our own lock, so
    /// that what a library thread wrote is seen whole (and the thread sanitizer sees why).
    void toQtThread(std::function<void()> work);
    Q_INVOKABLE void runQueuedWork();
    void process(const std::shared_ptr<Exchange>& exchange);
    void finishLogin(const std::shared_ptr<Exchange>& exchange, bool right);
    void answer(const std::shared_ptr<Exchange>& exchange, Response response);
    void openStream(const std::shared_ptr<Exchange>& exchange, const QByteArray& session);
    void closeStreams(const QByteArray& session);
    void keepAlive();

    Options m_options;
    Handler& m_handler;
    std::unique_ptr<RequestGate> m_gate;
    std::unique_ptr<Core> m_core;
    QTimer* m_keepAlive = nullptr;
    bool m_checking = false;
    std::mutex m_queuedMutex;
    std::deque<std::function<void()>> m_queued;
};

} // namespace vortak::web
