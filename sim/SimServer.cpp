// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimServer.h"

#include "DemoGame.h"
#include "HttpRequestReader.h"
#include "Sockets.h"
#include "WireHelpers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace vortak::sim
{

namespace
{
// Runs a small HTTP server on the loopback address: one acceptor thread polls the listening socket
// and starts a thread per connection. That thread loops over read, answer and the returned Ending
// until the connection is to be closed or reset. A request is recorded first, then its fault and
// reply text are looked up, and answerGame turns both into bytes on the socket. Scripts, faults,
// the record and the update files share one mutex, the listener state has a second and the
// connection list a third; no two of them are held together. A started server can be started again
// only after stop() has joined its threads.
constexpr QLatin1StringView kGamePath("/prison/universal.php");
constexpr QLatin1StringView kVersionPath("/Vortak/version.txt");
constexpr QLatin1StringView kDownloadPath("/Vortak/download.txt");
constexpr int kDripIntervalMs = 6000;
constexpr int kTrickleIntervalMs = 1000;
constexpr qsizetype kOversizedBytes = 17 * 1024 * 1024;
constexpr int kLateMs = 300;
constexpr qsizetype kResetBodyBytes = 4096;

// What a connection thread does once answer() returns: read the next request, close normally, or
// close with a reset. The socket is not closed inside the answering code, so that serve() stays
// the one place that gives up the descriptor.
enum class Ending {
    KeepOpen,
    Close,
    Reset,
};

QByteArray statusReason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Builds the status line and headers up to and including the blank line. The length must be that
// of the body as sent, after any compression, re-encoding or padding, because a kept connection
// has no other mark for the end of the reply. Each line in extraHeaders has to bring its own CRLF.
QByteArray head(
    int status, const QByteArray& contentType, qsizetype length, bool keepAlive, const QByteArray& extraHeaders = {})
{
    QByteArray out;
    out.reserve(160 + extraHeaders.size());
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusReason(status) + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(length) + "\r\n";
    out += extraHeaders;
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return out;
}

/// Waits ms milliseconds; false as soon as the peer closes or stop() shuts the socket down.
bool waitQuietly(net::Socket fd, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char sink[4096];
    for (;;) {
        // Rounded up: a last fraction of a millisecond is waited for, not dropped.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return true;
        net::Waiter waiter{fd};
        const int ready = net::poll(&waiter, 1, static_cast<int>(left));
        if (ready < 0 && !net::interrupted())
            return false;
        if (ready > 0) {
            const qsizetype got = net::receive(fd, sink, sizeof sink);
            if (got <= 0 && !(got < 0 && net::interrupted()))
                return false;
        }
    }
}

// Tests for the Unicode block U+0400 to U+04FF. One such character is enough for the windows-1251
// fault to leave the text as it is.
bool hasCyrillic(const QString& text)
{
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF; });
}

struct Script
{
    QStringList bodies;
    // Index of the body the next request gets. It stops at the last index, so it stays valid for a
    // list that is not empty.
    qsizetype next = 0;
};

struct Connection
{
    // Written only by its own thread (to kNoSocket, under the connections mutex) and read under it.
    net::Socket fd = net::kNoSocket;
    std::thread thread;
    std::atomic<bool> finished{false};
};

} // namespace

QString RecordedRequest::field(const QString& name) const
{
    for (const auto& [key, value] : fields) {
        if (key == name)
            return value;
    }
    return {};
}

class SimServer::Impl
{
public:
    // The threads use this object's members, and destroying a joinable std::thread ends the
    // process, so both have to be dealt with before the members go. On a server that is not
    // running, stop() returns at once.
    ~Impl() { stop(); }

    bool start(quint16 port);
    void stop();
    void setFault(const QString& method, Fault fault);
    void clearScripts();

    // Scripts, faults, the record and the update files.
    mutable std::mutex mutex;
    std::map<QString, Script> scripts;
    std::map<QString, Fault> faults;
    // Applies to game methods without an entry of their own in faults. None is never stored in
    // that map, since setFault() erases the entry instead.
    Fault globalFault = Fault::None;
    QString version;
    QString download;
    bool demoOn = false;
    bool recording = true;
    QList<RecordedRequest> requests;
    // Not covered by the mutex above: replyBody() calls it after releasing the lock, and
    // demoGame() hands out a plain reference.
    DemoGame demo;

    // The port really bound, also when 0 was asked for. It is atomic because SimServer::port()
    // reads it without a lock.
    std::atomic<quint16> port{0};

private:
    void acceptLoop();
    void applyRefusal();
    void serve(Connection* connection);
    Ending answer(net::Socket fd, const HttpRequest& request);
    Ending answerGame(net::Socket fd, const HttpRequest& request, const QString& method, const RecordedRequest& record,
        Fault fault, const QString* fileText = nullptr);
    QString replyBody(const QString& method, const QList<QPair<QString, QString>>& fields);
    void reapFinished();

    // The listening socket belongs to the acceptor thread; others ask it to change through m_wake.
    std::mutex m_listenMutex;
    std::condition_variable m_listenChanged;
    bool m_wantRefused = false;
    bool m_listening = false;
    bool m_running = false;
    net::Socket m_listenFd = net::kNoSocket;
    net::Waker m_wake;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;

    std::mutex m_connectionsMutex;
    std::list<std::unique_ptr<Connection>> m_connections;
};

bool SimServer::Impl::start(quint16 wantedPort)
{
    const std::lock_guard lock(m_listenMutex);
    if (m_running)
        return false;
    const net::Socket fd = net::bindLoopback(wantedPort);
    if (fd == net::kNoSocket)
        return false;
    // While refusing, the port stays bound but not listening, so that nobody else takes it.
    if (!m_wantRefused && !net::listen(fd)) {
        net::close(fd);
        return false;
    }
    if (!m_wake.open()) {
        net::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_listening = !m_wantRefused;
    port = net::localPort(fd);
    m_stopping = false;
    m_running = true;
    m_acceptor = std::thread([this] { acceptLoop(); });
    return true;
}

void SimServer::Impl::stop()
{
    {
        const std::lock_guard lock(m_listenMutex);
        if (!m_running)
            return;
        m_stopping = true;
    }
    m_wake.wake();
    m_acceptor.join();

    std::list<std::unique_ptr<Connection>> connections;
    {
        const std::lock_guard lock(m_connectionsMutex);
        // Shutting the sockets down wakes every connection thread, silent and dripping ones included.
        for (const auto& connection : m_connections) {
            if (connection->fd != net::kNoSocket)
                net::shutdownBoth(connection->fd);
        }
        connections.swap(m_connections);
    }
    for (const auto& connection : connections)
        connection->thread.join();

    const std::lock_guard lock(m_listenMutex);
    if (m_listenFd != net::kNoSocket)
        net::close(m_listenFd);
    m_wake.close();
    m_listenFd = net::kNoSocket;
    m_listening = false;
    m_running = false;
    m_listenChanged.notify_all();
}

void SimServer::Impl::setFault(const QString& method, Fault fault)
{
    {
        const std::lock_guard lock(mutex);
        if (method.isEmpty())
            globalFault = fault;
        else if (fault == Fault::None)
            faults.erase(method);
        else
            faults[method] = fault;
    }
    if (!method.isEmpty())
        return;
    std::unique_lock lock(m_listenMutex);
    m_wantRefused = fault == Fault::Refused;
    if (!m_running)
        return;
    m_wake.wake();
    // Callers expect the refusal (or its end) to be in force when this returns.
    m_listenChanged.wait_for(
        lock, std::chrono::seconds(2), [this] { return !m_running || m_stopping || m_listening != m_wantRefused; });
}

void SimServer::Impl::clearScripts()
{
    {
        const std::lock_guard lock(mutex);
        scripts.clear();
        faults.clear();
    }
    // Called after the block above has released the mutex, because setFault() locks the same
    // non-recursive mutex. It clears the global fault and reopens a refusing port. The update
    // files, the record and the demo game are left as they are.
    setFault(QString(), Fault::None);
}

void SimServer::Impl::applyRefusal()
{
    const std::lock_guard lock(m_listenMutex);
    if (m_wantRefused && m_listening) {
        // Closing drops the connections waiting in the backlog too; a bound, non-listening socket
        // answers new connections with a reset, which clients see as "connection refused".
        net::close(m_listenFd);
        m_listenFd = net::bindLoopback(port);
        m_listening = false;
    } else if (!m_wantRefused && !m_listening) {
        if (m_listenFd == net::kNoSocket)
            m_listenFd = net::bindLoopback(port);
        m_listening = m_listenFd != net::kNoSocket && net::listen(m_listenFd);
    }
    m_listenChanged.notify_all();
}

void SimServer::Impl::acceptLoop()
{
    while (!m_stopping) {
        applyRefusal();
        // The listener only while listening: a socket that is not would count as ready at once.
        net::Waiter waiters[2] = {{m_wake.handle()}, {m_listenFd}};
        const int ready = net::poll(waiters, m_listening ? 2 : 1, 1000);
        if (ready < 0 && !net::interrupted())
            break;
        if (waiters[0].readable)
            m_wake.drain();
        if (waiters[1].readable && !m_stopping) {
            const net::Socket fd = net::accept(m_listenFd);
            if (fd != net::kNoSocket) {
                auto connection = std::make_unique<Connection>();
                connection->fd = fd;
                Connection* raw = connection.get();
                const std::lock_guard lock(m_connectionsMutex);
                m_connections.push_back(std::move(connection));
                raw->thread = std::thread([this, raw] { serve(raw); });
            }
        }
        reapFinished();
    }
}

// Joins threads that have ended, so that a long-running server does not collect them. Entries are
// moved out under the mutex and joined after it is released, which keeps other connections from
// waiting on the joins.
void SimServer::Impl::reapFinished()
{
    std::list<std::unique_ptr<Connection>> finished;
    {
        const std::lock_guard lock(m_connectionsMutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if ((*it)->finished) {
                finished.push_back(std::move(*it));
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& connection : finished)
        connection->thread.join();
}

void SimServer::Impl::serve(Connection* connection)
{
    const net::Socket fd = connection->fd;
    HttpRequestReader reader(fd);
    HttpRequest request;
    Ending ending = Ending::Close;
    for (;;) {
        const auto status = reader.read(request);
        if (status == HttpRequestReader::Status::Malformed) {
            const QByteArray body = "Bad Request";
            wire::sendAll(fd, head(400, "text/plain", body.size(), false) + body);
            ending = Ending::Close;
            break;
        }
        if (status == HttpRequestReader::Status::Closed) {
            ending = Ending::Close;
            break;
        }
        ending = answer(fd, request);
        if (ending != Ending::KeepOpen)
            break;
    }
    {
        const std::lock_guard lock(m_connectionsMutex);
        if (ending == Ending::Reset)
            net::closeWithReset(fd);
        else
            net::close(fd);
        connection->fd = net::kNoSocket;
    }
    connection->finished = true;
}

Ending SimServer::Impl::answer(net::Socket fd, const HttpRequest& request)
{
    const QString target = QString::fromUtf8(request.target);
    const qsizetype question = target.indexOf(u'?');
    const QString path = question < 0 ? target : target.left(question);
    const QString method = question < 0 ? QString() : target.mid(question + 1);

    RecordedRequest record;
    record.method = method;
    record.path = target;
    record.body = request.body;
    record.fields = wire::decodeForm(request.body);
    record.headers = request.headers;
    // UTC: local time would call tzset() on every connection thread, which ThreadSanitizer reports.
    record.time = QDateTime::currentDateTimeUtc();

    const bool isGame = path == kGamePath;
    const bool isUpdate = path == kVersionPath || path == kDownloadPath;
    Fault fault = Fault::None;
    QString updateText;
    {
        const std::lock_guard lock(mutex);
        if (recording)
            requests.append(record);
        const QString faultKey = isGame ? method : path;
        if (const auto it = faults.find(faultKey); it != faults.end())
            fault = it->second;
        else if (isGame)
            fault = globalFault;
        if (isUpdate)
            updateText = path == kVersionPath ? version : download;
    }

    const bool keepAlive = request.keepAlive();
    if (isGame)
        return answerGame(fd, request, method, record, fault);
    if (isUpdate && fault != Fault::None)
        return answerGame(fd, request, method, record, fault, &updateText);

    if (isUpdate && !updateText.isEmpty()) {
        const QByteArray body = updateText.toUtf8();
        if (!wire::sendAll(fd, head(200, "text/plain; charset=utf-8", body.size(), keepAlive) + body))
            return Ending::Close;
    } else {
        const QByteArray body = "Not Found";
        if (!wire::sendAll(fd, head(404, "text/plain", body.size(), keepAlive) + body))
            return Ending::Close;
    }
    return keepAlive ? Ending::KeepOpen : Ending::Close;
}

QString SimServer::Impl::replyBody(const QString& method, const QList<QPair<QString, QString>>& fields)
{
    {
        const std::lock_guard lock(mutex);
        if (const auto it = scripts.find(method); it != scripts.end()) {
            Script& script = it->second;
            if (script.bodies.isEmpty())
                return {};
            QString body = script.bodies.at(script.next);
            if (script.next + 1 < script.bodies.size())
                ++script.next;
            return body;
        }
        if (!demoOn)
            return {};
    }
    return demo.reply(method, fields);
}

Ending SimServer::Impl::answerGame(net::Socket fd, const HttpRequest& request, const QString& method,
    const RecordedRequest& record, Fault fault, const QString* fileText)
{
    const bool keepAlive = request.keepAlive();
    const Ending afterReply = keepAlive ? Ending::KeepOpen : Ending::Close;
    const QByteArray utf8Type = "text/html; charset=utf-8";
    switch (fault) {
    case Fault::Refused:
        // The listener itself refuses when this is set for every method; for one method the
        // closest a running server can do is reset the connection before any answer.
        return Ending::Reset;
    case Fault::Silent:
        while (waitQuietly(fd, 60000)) { }
        return Ending::Close;
    case Fault::CloseNoStatus:
        return Ending::Close;
    case Fault::Late:
        if (!waitQuietly(fd, kLateMs))
            return Ending::Close;
        fault = Fault::None;
        break;
    default:
        break;
    }

    const QString text = fileText != nullptr ? *fileText : replyBody(method, record.fields);
    switch (fault) {
    case Fault::None: {
        const QByteArray body = text.toUtf8();
        return wire::sendAll(fd, head(200, utf8Type, body.size(), keepAlive) + body) ? afterReply : Ending::Close;
    }
    case Fault::ErrorStatus: {
        const QByteArray body =
            text.isEmpty() ? QByteArray("<html><body>500 Internal Server Error</body></html>") : text.toUtf8();
        return wire::sendAll(fd, head(500, utf8Type, body.size(), keepAlive) + body) ? afterReply : Ending::Close;
    }
    case Fault::Redirect: {
        const QByteArray body = text.toUtf8();
        const QByteArray location = "Location: http://127.0.0.1/moved.php\r\n";
        return wire::sendAll(fd, head(302, utf8Type, body.size(), keepAlive, location) + body) ? afterReply
                                                                                               : Ending::Close;
    }
    case Fault::Gzip: {
        // Sent compressed whatever the request advertised, to see that the client copes.
        const QByteArray body = wire::gzipCompress(text.toUtf8());
        return wire::sendAll(fd, head(200, utf8Type, body.size(), keepAlive, "Content-Encoding: gzip\r\n") + body)
            ? afterReply
            : Ending::Close;
    }
    case Fault::Windows1251: {
        const QString withCyrillic = hasCyrillic(text) ? text : text + QStringLiteral("<text>Тюряга</text>");
        const QByteArray body = wire::toWindows1251(withCyrillic);
        return wire::sendAll(fd, head(200, "text/html; charset=windows-1251", body.size(), keepAlive) + body)
            ? afterReply
            : Ending::Close;
    }
    case Fault::Oversized: {
        QByteArray body = text.toUtf8();
        body.append(kOversizedBytes - body.size(), ' ');
        return wire::sendAll(fd, head(200, utf8Type, body.size(), keepAlive) + body) ? afterReply : Ending::Close;
    }
    case Fault::Drip:
    case Fault::Trickle: {
        const QByteArray body = text.isEmpty() ? QByteArray("<result>1</result>") : text.toUtf8();
        if (!wire::sendAll(fd, head(200, utf8Type, body.size(), keepAlive)))
            return Ending::Close;
        const int intervalMs = fault == Fault::Drip ? kDripIntervalMs : kTrickleIntervalMs;
        for (const char byte : body) {
            if (!waitQuietly(fd, intervalMs) || !wire::sendAll(fd, &byte, 1))
                return Ending::Close;
        }
        return afterReply;
    }
    case Fault::Crawl: {
        const QByteArray body = text.isEmpty() ? QByteArray("<result>1</result>") : text.toUtf8();
        const QByteArray answer = head(200, utf8Type, body.size(), keepAlive) + body;
        for (const char byte : answer) {
            if (!waitQuietly(fd, kTrickleIntervalMs) || !wire::sendAll(fd, &byte, 1))
                return Ending::Close;
        }
        return afterReply;
    }
    case Fault::ResetMidBody: {
        QByteArray body = text.toUtf8();
        if (body.size() < kResetBodyBytes)
            body.append(kResetBodyBytes - body.size(), ' ');
        if (!wire::sendAll(fd, head(200, utf8Type, body.size(), keepAlive) + body.left(body.size() / 2)))
            return Ending::Close;
        // Give the client a moment to take in the headers and the first half before the reset.
        waitQuietly(fd, 100);
        return Ending::Reset;
    }
    default:
        return Ending::Close;
    }
}

SimServer::SimServer()
    : m_impl(std::make_unique<Impl>())
{ }

SimServer::~SimServer() = default;

bool SimServer::start(quint16 port)
{
    return m_impl->start(port);
}

void SimServer::stop()
{
    m_impl->stop();
}

// Is 0 before the first successful start and keeps the last port after stop().
quint16 SimServer::port() const
{
    return m_impl->port;
}

QString SimServer::address() const
{
    return QStringLiteral("127.0.0.1:") + QString::number(port());
}

void SimServer::setReply(const QString& method, const QString& body)
{
    setReplySequence(method, {body});
}

// Replaces the method's earlier script and begins again at the first body, even if the list is the
// same.
void SimServer::setReplySequence(const QString& method, const QStringList& bodies)
{
    const std::lock_guard lock(m_impl->mutex);
    m_impl->scripts[method] = Script{bodies, 0};
}

void SimServer::setFault(const QString& method, Fault fault)
{
    m_impl->setFault(method, fault);
}

void SimServer::clearScripts()
{
    m_impl->clearScripts();
}

void SimServer::setUpdateFiles(const QString& version, const QString& download)
{
    const std::lock_guard lock(m_impl->mutex);
    m_impl->version = version;
    m_impl->download = download;
}

void SimServer::enableDemoGame(bool on)
{
    const std::lock_guard lock(m_impl->mutex);
    m_impl->demoOn = on;
}

DemoGame& SimServer::demoGame()
{
    return m_impl->demo;
}

// Returns a copy made under the lock, so the caller can go through it while new requests are being
// added.
QList<RecordedRequest> SimServer::requests() const
{
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

void SimServer::setRecording(bool on)
{
    const std::lock_guard lock(m_impl->mutex);
    m_impl->recording = on;
}

void SimServer::clearRequests()
{
    const std::lock_guard lock(m_impl->mutex);
    m_impl->requests.clear();
}

} // namespace vortak::sim
