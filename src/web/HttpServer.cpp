// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/HttpServer.h"

#include "web/WebPassword.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif
#include <microhttpd.h>
#include <sodium.h>

namespace vortak::web
{

// Runs the web server on libmicrohttpd, whose own thread accepts connections and reads requests
// while all decisions are made on the Qt thread. onRequest() gathers a request into an Exchange,
// suspends its connection and posts it; process() asks the gate, and answer() or openStream()
// stores the reply and resumes the connection, upon which the library calls onRequest() again to
// send it. Event streams stay open: publish() and keepAlive() append to their pending bytes and
// readStream() drains them. Core::mutex guards what the two threads share. A third thread shuts
// connections whose request arrives too slowly, and a fourth checks a password.
std::optional<ListenAddress> ListenAddress::parse(const QString& text, QString* error)
{
    // Each refusal goes through here, so error is filled only when the caller passed one and the
    // result is empty either way.
    const auto fail = [&](const QString& why) -> std::optional<ListenAddress> {
        if (error != nullptr)
            *error = why;
        return std::nullopt;
    };
    ListenAddress result;
    QString portText = text.trimmed();
    // The last colon parts host from port: "[::1]:8090" gives "[::1]" and "8090". Text without a
    // colon is a port alone and leaves the address as ListenAddress initialises it.
    const qsizetype colon = portText.lastIndexOf(u':');
    if (colon >= 0) {
        QString host = portText.left(colon);
        portText = portText.mid(colon + 1);
        // QHostAddress wants the address without its brackets. A bare "::1:8090" would split into
        // "::1" and "8090", but the last group could as well belong to the address, so a host with
        // a colon and no brackets is refused.
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        else if (host.contains(u':'))
            return fail(QStringLiteral("Адрес IPv6 пишется в квадратных скобках: [::1]:8090"));
        // QHostAddress parses numeric addresses and looks up no names, so this one name is
        // translated by hand.
        if (host == QLatin1String("localhost"))
            host = QStringLiteral("127.0.0.1");
        result.address = QHostAddress(host);
        // ":8090" has a colon but an empty host and is refused here; only "8090" means a port
        // alone.
        if (result.address.isNull() || host.isEmpty())
            return fail(QStringLiteral("«%1» — не IP-адрес этого компьютера").arg(host));
    }
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    // Without the range check 70000 would be cut to 4464 by the quint16 below. 0 passes: the
    // system then picks a free port, which port() reports.
    if (!ok || port > 65535)
        return fail(QStringLiteral("«%1» — не номер порта (0–65535)").arg(portText));
    result.port = quint16(port);
    return result;
}

/// A stream of /api/events. Its bytes wait in pending until the connection can take them.
struct Stream
{
    MHD_Connection* connection = nullptr;
    HttpServer::Core* core = nullptr;
    // The login session the stream was opened under; closeStreams() compares it at logout and when
    // the session expires.
    QByteArray session;
    // Under Core::mutex.
    QByteArray pending;
    // Set when the stream is to end. readStream() still sends what is left in pending before it
    // reports the end.
    bool closed = false;
    // True from just before readStream() suspends the connection until wake() claims it, so each
    // suspension is matched by one resume.
    bool suspended = false;
    // Set by the library's thread when it is done with the stream's reply.
    std::atomic<bool> gone{false};

    /// A resting connection is to be resumed, once Core::mutex is let go, to send or to end.
    void wake(std::vector<MHD_Connection*>& resume)
    {
        if (suspended) {
            suspended = false;
            resume.push_back(connection);
        }
    }
};

/// One request on its way: filled on the library's thread, answered on the Qt thread.
struct Exchange
{
    // The state only moves forward: Reading while the body arrives, Waiting while the connection
    // is suspended for the Qt thread, Ready once a reply is stored. A reply is accepted only in
    // Waiting, so the first one wins.
    enum class State { Reading, Waiting, Ready };

    MHD_Connection* connection = nullptr;
    Request request;
    // Under Core::mutex.
    State state = State::Reading;
    Response response;
    // Set by openStream() alone; when it is null, queue() sends response with its body as an
    // ordinary reply.
    std::shared_ptr<Stream> stream;
};

namespace
{
using SteadyClock = std::chrono::steady_clock;

/// A connection as the arrival watchdog sees it: the request on it must be in by the deadline.
struct Link
{
    MHD_socket socket = MHD_INVALID_SOCKET;
    // Empty while a request is being answered or a stream is open: the watchdog then leaves the
    // connection alone.
    std::optional<SteadyClock::time_point> deadline;
};

// Shuts the connection down without closing the descriptor, which stays the library's to close;
// its number therefore cannot be given to another socket meanwhile.
void closeSocket(MHD_socket socket)
{
#ifdef Q_OS_WIN
    ::shutdown(socket, SD_BOTH);
#else
    ::shutdown(socket, SHUT_RDWR);
#endif
}
} // namespace

struct HttpServer::Core
{
    HttpServer* server = nullptr;
    MHD_Daemon* daemon = nullptr;

    // Guards the exchanges' states and replies, the streams' buffers and the fields below up to
    // streams. setDeadline() takes linkMutex while onRequest() holds this one, so this one must
    // not be taken under linkMutex.
    std::mutex mutex;
    bool stopping = false;
    // Plain pointers are enough: a waiting exchange's connection is suspended, so onCompleted()
    // cannot free it, and each is taken out of the set before its connection is resumed.
    std::set<Exchange*> waiting;
    std::vector<std::shared_ptr<Stream>> streams; // the Qt thread's list

    // The latest password check. It is joined before the next one starts and in the destructor.
    std::thread check;
    unsigned connections = 0; // the library's thread only

    // The arrival watchdog: MHD's own time-out counts from the last byte, so one byte a second
    // would hold a connection for ever; this one counts from the request's start.
    std::mutex linkMutex;
    std::condition_variable linkChange;
    // Filled and emptied by onConnection(); the watchdog follows these pointers only under
    // linkMutex.
    std::set<Link*> links;
    bool quit = false;
    std::thread watchdog;

    // Each round shuts the overdue connections and finds the nearest deadline still ahead. With
    // deadlines 3 s and 7 s away it sleeps 3 s, or less if a change is notified. An early wake-up
    // does no harm, as everything is worked out afresh.
    void watch()
    {
        std::unique_lock lock(linkMutex);
        while (!quit) {
            std::optional<SteadyClock::time_point> next;
            const auto now = SteadyClock::now();
            for (Link* link : links) {
                if (!link->deadline)
                    continue;
                if (*link->deadline <= now) {
                    // The library sees the end of the connection and closes it on its own thread.
                    closeSocket(link->socket);
                    // Without this the link would count as overdue again in each later round until
                    // the library closes the connection.
                    link->deadline.reset();
                } else if (!next || *link->deadline < *next) {
                    next = link->deadline;
                }
            }
            if (next)
                linkChange.wait_until(lock, *next);
            else
                linkChange.wait(lock);
        }
    }

    /// To the Qt thread, where the request is decided and answered.
    void post(const std::shared_ptr<Exchange>& exchange)
    {
        // The queued call holds a share of the exchange, so it stays valid there whatever the
        // library frees in the meantime.
        server->toQtThread([target = server, exchange] { target->process(exchange); });
    }

    void setDeadline(MHD_Connection* connection, bool start)
    {
        // The socket context is the Link that onConnection() stored for this connection; without
        // one there is nothing to time.
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        if (info == nullptr || info->socket_context == nullptr)
            return;
        auto* link = static_cast<Link*>(info->socket_context);
        const std::lock_guard lock(linkMutex);
        if (start)
            link->deadline = SteadyClock::now() + std::chrono::seconds(ArrivalSeconds);
        else
            link->deadline.reset();
        // The watchdog may be sleeping towards a later deadline, or without one, and has to work
        // out its wait again.
        linkChange.notify_one();
    }
};

namespace
{
size_t keepEscaped(void* /*cls*/, MHD_Connection* /*connection*/, char* text)
{
    // The path and the query reach the handler as they were sent: a name may hold an encoded '/'.
    return std::strlen(text);
}

MHD_Result addHeader(void* cls, MHD_ValueKind /*kind*/, const char* key, const char* value)
{
    // The strings are copied, since the request is read later on another thread. A header without
    // a value is kept as an empty one.
    static_cast<Request*>(cls)->headers.emplaceBack(QByteArray(key), QByteArray(value != nullptr ? value : ""));
    return MHD_YES;
}

MHD_Result addArgument(void* cls, MHD_ValueKind /*kind*/, const char* key, const char* value)
{
    // Puts the query back together from the parts the library split: "a" = "1" and then "b" with a
    // null value give "a=1&b". A null value means there was no '=', so none is added.
    auto& query = *static_cast<QByteArray*>(cls);
    if (!query.isEmpty())
        query += '&';
    query += key;
    if (value != nullptr) {
        query += '=';
        query += value;
    }
    return MHD_YES;
}

ssize_t readStream(void* cls, uint64_t /*pos*/, char* buffer, size_t max)
{
    // Called on the library's thread whenever the connection can take more bytes. It hands over
    // pending bytes first, then reports the end if the stream is closed, and otherwise suspends
    // the connection.
    Stream& stream = **static_cast<std::shared_ptr<Stream>*>(cls);
    const std::lock_guard lock(stream.core->mutex);
    if (!stream.pending.isEmpty()) {
        const qsizetype n = std::min(stream.pending.size(), qsizetype(max));
        std::memcpy(buffer, stream.pending.constData(), size_t(n));
        // Only what was copied is dropped: with 5000 bytes pending and room for 4096, the other
        // 904 go out on the next call. This is also why the position argument is not needed.
        stream.pending.remove(0, n);
        return ssize_t(n);
    }
    if (stream.closed || stream.core->stopping)
        return MHD_CONTENT_READER_END_OF_STREAM;
    // Nothing to send: the connection rests until publish() or the keep-alive resumes it.
    stream.suspended = true;
    // Done under the mutex together with the flag, so that wake() cannot claim a connection that
    // is not suspended yet. The 0 returned means no data for now, and the library does not ask
    // again until the resume.
    MHD_suspend_connection(stream.connection);
    return 0;
}

void freeStream(void* cls)
{
    // Frees the library's share only. The Qt thread's list may keep the Stream until its next
    // sweep, and gone tells it that the connection must not be used any more.
    auto* holder = static_cast<std::shared_ptr<Stream>*>(cls);
    (*holder)->gone = true;
    delete holder;
}

MHD_Result queue(MHD_Connection* connection, Response response, const std::shared_ptr<Stream>& stream = {})
{
    MHD_Response* reply = nullptr;
    if (stream) {
        // The library holds its own share of the stream through this heap pointer, and
        // freeStream() deletes it when the reply is destroyed. The size is unknown because the
        // stream has no set end.
        reply = MHD_create_response_from_callback(
            MHD_SIZE_UNKNOWN, 4096, readStream, new std::shared_ptr<Stream>(stream), freeStream);
        // A stream is quiet between its events: the library's idle time-out is not for it.
        MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT, 0u);
    } else {
        // The body belongs to a local variable that is gone when this function returns, so the
        // library must take a copy.
        reply =
            MHD_create_response_from_buffer(size_t(response.body.size()), response.body.data(), MHD_RESPMEM_MUST_COPY);
    }
    if (reply == nullptr)
        return MHD_NO;
    MHD_add_response_header(reply, "Content-Type", response.contentType.constData());
    for (const auto& [name, value] : response.headers)
        MHD_add_response_header(reply, name.constData(), value.constData());
    const MHD_Result result = MHD_queue_response(connection, unsigned(response.status), reply);
    // Gives up our reference only; a queued reply lives until the library has sent it. If queueing
    // failed, this frees it at once, and a stream's share with it.
    MHD_destroy_response(reply);
    return result;
}

MHD_Result refuse(MHD_Connection* connection, int status, const QByteArray& code, const QString& text)
{
    // Answers directly on the library's thread, without the gate or the handler. The connection is
    // closed afterwards, as part of the request may still be unread.
    Response response = errorResponse(status, code, text);
    RequestGate::secure(response);
    response.headers.emplaceBack("Connection", "close");
    return queue(connection, std::move(response));
}

MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
    const char* /*version*/, const char* upload, size_t* uploadSize, void** context)
{
    // The library calls this several times for one request: once with the headers, once for each
    // piece of the body, once with an empty upload when all is in, and again after the connection
    // is resumed.
    auto* core = static_cast<HttpServer::Core*>(cls);
    auto*& holder = reinterpret_cast<std::shared_ptr<Exchange>*&>(*context);
    if (holder == nullptr) {
        auto exchange = std::make_shared<Exchange>();
        exchange->connection = connection;
        Request& request = exchange->request;
        request.method = method;
        request.path = url;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, addHeader, &request);
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, addArgument, &request.query);
        // The library turns '+' into a space before the no-op unescape: a raw space never arrives.
        request.query.replace(' ', '+');
        if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
            request.peer = QHostAddress(info->client_addr).toString();
        // Stored before the checks below, so that onCompleted() frees the exchange of a refused
        // request as well.
        holder = new std::shared_ptr<Exchange>(std::move(exchange));
        for (const auto& [key, value] : request.headers)
            if (key.size() + value.size() > RequestGate::MaxHeader)
                return refuse(connection, 431, "too-large", QStringLiteral("Слишком длинный заголовок запроса"));
        bool ok = false;
        const qlonglong length = headerValue(request, "Content-Length").trimmed().toLongLong(&ok);
        // Refuses a declared size before any of the body is read. A missing or unreadable length
        // passes here and is caught by the running count below.
        if (ok && length > RequestGate::MaxBody)
            return refuse(connection, 413, "too-large", QStringLiteral("Слишком большое тело запроса"));
        return MHD_YES;
    }
    Exchange& exchange = **holder;
    if (*uploadSize != 0) {
        // A body sent in chunks, past the limit: the connection ends here.
        if (exchange.request.body.size() + qsizetype(*uploadSize) > RequestGate::MaxBody)
            return MHD_NO;
        // The whole piece is taken, which the zero written to uploadSize tells the library;
        // otherwise it would offer the rest again.
        exchange.request.body.append(upload, qsizetype(*uploadSize));
        *uploadSize = 0;
        return MHD_YES;
    }

    std::unique_lock lock(core->mutex);
    // The call after the resume: the Qt thread has stored its reply, and it is moved out under the
    // lock and sent without it.
    if (exchange.state == Exchange::State::Ready) {
        Response response = std::move(exchange.response);
        const std::shared_ptr<Stream> stream = std::move(exchange.stream);
        lock.unlock();
        return queue(connection, std::move(response), stream);
    }
    if (exchange.state == Exchange::State::Waiting)
        return MHD_YES;
    // The request is complete, so its arrival time ends here; neither a slow handler nor a
    // long-lived stream counts against it. onCompleted() starts the clock again.
    core->setDeadline(connection, false);
    if (core->stopping) {
        lock.unlock();
        return refuse(connection, 503, "stopping", QStringLiteral("Служба завершает работу"));
    }
    // State, set entry and suspension change under one lock and before the post. Otherwise
    // answer() could resume a connection that is not suspended yet, or the destructor could miss
    // it.
    exchange.state = Exchange::State::Waiting;
    core->waiting.insert(&exchange);
    MHD_suspend_connection(connection);
    lock.unlock();
    core->post(*holder);
    return MHD_YES;
}

void onCompleted(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode /*code*/)
{
    auto* core = static_cast<HttpServer::Core*>(cls);
    // Drops the library's share of the exchange; a queued step or a password check may still hold
    // another.
    delete static_cast<std::shared_ptr<Exchange>*>(*context);
    *context = nullptr;
    // The next request on a kept-alive connection has its own time to arrive.
    core->setDeadline(connection, true);
}

MHD_Result acceptConnection(void* cls, const sockaddr* /*address*/, socklen_t /*length*/)
{
    // At its own limit the library stops accepting and leaves the rest waiting in the backlog; a
    // connection past ours is closed at once instead.
    return static_cast<HttpServer::Core*>(cls)->connections < HttpServer::ConnectionLimit ? MHD_YES : MHD_NO;
}

void onConnection(void* cls, MHD_Connection* connection, void** socketContext, MHD_ConnectionNotificationCode code)
{
    auto* core = static_cast<HttpServer::Core*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED)
        ++core->connections;
    else
        --core->connections;
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        auto* link = new Link;
        // If the library gives no descriptor, socket keeps its invalid value.
        if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
            link->socket = info->connect_fd;
        // The clock starts with the connection, so a client that connects and sends nothing is cut
        // off too.
        link->deadline = SteadyClock::now() + std::chrono::seconds(HttpServer::ArrivalSeconds);
        *socketContext = link;
        const std::lock_guard lock(core->linkMutex);
        core->links.insert(link);
        core->linkChange.notify_one();
    } else {
        // Called before the library closes the socket: the watchdog never touches a reused one.
        auto* link = static_cast<Link*>(*socketContext);
        if (link == nullptr)
            return;
        {
            // Removed under the lock and deleted after it: from then on the watchdog has no way to
            // reach the link.
            const std::lock_guard lock(core->linkMutex);
            core->links.erase(link);
        }
        delete link;
        *socketContext = nullptr;
    }
}
} // namespace

HttpServer::HttpServer(Options options, Handler& handler, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_handler(handler)
    , m_core(std::make_unique<Core>())
{
    m_core->server = this;
    // A verify function in the options replaces the real password hashing; it is called on the
    // check thread, not the Qt thread.
    if (!m_options.verify)
        m_options.verify = [](const QByteArray& hash, const QByteArray& password) {
            return WebPassword::verify(hash, password);
        };
    m_gate = std::make_unique<RequestGate>(m_options.listen.address.toString(), m_options.hosts, m_options.now);
    m_keepAlive = new QTimer(this);
    // The timer is only set up here; openStream() starts it and keepAlive() stops it when no
    // stream is left.
    m_keepAlive->setInterval(KeepAliveMs);
    connect(m_keepAlive, &QTimer::timeout, this, &HttpServer::keepAlive);
}

HttpServer::~HttpServer()
{
    // The check thread uses this object, so it must end first. The finishLogin() it queues no
    // longer runs, so its exchange is still waiting and gets the 503 below.
    if (m_core->check.joinable())
        m_core->check.join();
    if (m_core->daemon != nullptr) {
        // The library must have no suspended connection when it stops: each gets its end now.
        std::vector<MHD_Connection*> resume;
        {
            const std::lock_guard lock(m_core->mutex);
            // Set under the same lock that empties the waiting set: a request completed later sees
            // it in onRequest() and is refused instead of being suspended for a Qt thread that no
            // longer answers.
            m_core->stopping = true;
            for (Exchange* exchange : m_core->waiting) {
                exchange->response = errorResponse(503, "stopping", QStringLiteral("Служба завершает работу"));
                RequestGate::secure(exchange->response);
                exchange->state = Exchange::State::Ready;
                resume.push_back(exchange->connection);
            }
            m_core->waiting.clear();
            for (const auto& stream : m_core->streams) {
                stream->closed = true;
                stream->wake(resume);
            }
        }
        for (MHD_Connection* connection : resume)
            MHD_resume_connection(connection);
        // Waits for the library's thread to end. Its callbacks use Core until then, so this has to
        // come before m_core is destroyed.
        MHD_stop_daemon(m_core->daemon);
    }
    if (m_core->watchdog.joinable()) {
        {
            const std::lock_guard lock(m_core->linkMutex);
            // Changed under linkMutex, or the notification could fall between the watchdog's test
            // of quit and its wait and be lost, and the join below would never return.
            m_core->quit = true;
            m_core->linkChange.notify_one();
        }
        m_core->watchdog.join();
    }
}

bool HttpServer::listen(QString* error)
{
    // Call this once per object, even after a failure: the watchdog thread is started before the
    // daemon, and assigning over a running std::thread terminates the program.
    const QHostAddress& address = m_options.listen.address;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr* socketAddress = nullptr;
    // The library runs its own thread, and connections may be suspended, on which both the waiting
    // requests and the quiet streams depend.
    unsigned flags = MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(m_options.listen.port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        // The IPv6 bytes are in network order already and are copied as they are, while
        // toIPv4Address() returns a host-order number that needs htonl().
        std::memcpy(&v6.sin6_addr, &bytes, sizeof bytes);
        socketAddress = reinterpret_cast<const sockaddr*>(&v6);
        flags |= MHD_USE_IPv6;
    } else {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(m_options.listen.port);
        v4.sin_addr.s_addr = htonl(address.toIPv4Address());
        socketAddress = reinterpret_cast<const sockaddr*>(&v4);
    }
    // Started first, because the daemon may accept a connection before MHD_start_daemon() returns.
    m_core->watchdog = std::thread([core = m_core.get()] { core->watch(); });
    errno = 0;
    // The library's limit lies 8 above ours, which leaves acceptConnection() room to turn a
    // connection away before the library stops accepting.
    m_core->daemon = MHD_start_daemon(flags, m_options.listen.port, acceptConnection, m_core.get(), onRequest,
        m_core.get(), MHD_OPTION_SOCK_ADDR, socketAddress, MHD_OPTION_CONNECTION_LIMIT, ConnectionLimit + 8,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, PerAddressLimit, MHD_OPTION_CONNECTION_TIMEOUT, unsigned(ArrivalSeconds),
        // The request line and the headers live in this pool: a header of more than 8 KiB is
        // refused by us, a set of them past this by the library itself.
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(16 * 1024), MHD_OPTION_NOTIFY_COMPLETED, onCompleted, m_core.get(),
        MHD_OPTION_NOTIFY_CONNECTION, onConnection, m_core.get(), MHD_OPTION_UNESCAPE_CALLBACK, keepEscaped, nullptr,
        MHD_OPTION_END);
    if (m_core->daemon == nullptr) {
        // Saved before the string calls below can change errno. It was cleared before the start,
        // so an old error is not reported as the cause.
        const int cause = errno;
        if (error != nullptr)
            *error = QStringLiteral("Не удалось открыть адрес %1:%2 для страницы управления%3")
                         .arg(address.toString())
                         .arg(m_options.listen.port)
                         .arg(cause != 0 ? QStringLiteral(": ") + qt_error_string(cause) : QString());
        return false;
    }
    return true;
}

quint16 HttpServer::port() const
{
    if (m_core->daemon == nullptr)
        return 0;
    // Asks the daemon for the port really bound, which differs from the configured one when that
    // is 0. Before a successful listen() the answer is 0.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_core->daemon, MHD_DAEMON_INFO_BIND_PORT);
    return info != nullptr ? info->port : 0;
}

QString HttpServer::url() const
{
    const QHostAddress& address = m_options.listen.address;
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? QStringLiteral("[%1]").arg(address.toString())
        : address.toString();
    return QStringLiteral("http://%1:%2/").arg(host).arg(port());
}

void HttpServer::toQtThread(std::function<void()> work)
{
    {
        const std::lock_guard lock(m_queuedMutex);
        m_queued.push_back(std::move(work));
    }
    // Each item posts one event, but the first run takes the whole queue: after three quick posts
    // it does all three, and the other two events find nothing.
    QMetaObject::invokeMethod(this, "runQueuedWork", Qt::QueuedConnection);
}

void HttpServer::runQueuedWork()
{
    std::deque<std::function<void()>> work;
    {
        const std::lock_guard lock(m_queuedMutex);
        // The queue is swapped out so that the steps run without the lock; they may call
        // toQtThread() themselves, which takes it.
        work.swap(m_queued);
    }
    for (const auto& step : work)
        step();
}

void HttpServer::process(const std::shared_ptr<Exchange>& exchange)
{
    // Runs on the Qt thread, so the gate, the handler and m_checking need no lock. The gate is
    // told whether a password check is under way.
    RequestGate::Decision decision = m_gate->admit(exchange->request, m_checking);
    switch (decision.route) {
    case RequestGate::Route::Reply:
        answer(exchange, std::move(decision.response));
        return;
    case RequestGate::Route::Logout:
        closeStreams(decision.session);
        answer(exchange, std::move(decision.response));
        return;
    case RequestGate::Route::Events:
        openStream(exchange, decision.session);
        return;
    case RequestGate::Route::Forward:
        answer(exchange, m_handler.handle(exchange->request));
        return;
    case RequestGate::Route::Login:
        break;
    }
    // One check at a time, each on a thread of its own: Argon2id takes 19 MiB and about 20 ms.
    m_checking = true;
    // finishLogin() may have run while the old thread is just returning. It must still be joined,
    // since assigning to a joinable std::thread terminates the program.
    if (m_core->check.joinable())
        m_core->check.join();
    m_core->check = std::thread([this, exchange, password = std::move(decision.password)]() mutable {
        const bool right = m_options.verify(m_options.passwordHash, password);
        sodium_memzero(password.data(), size_t(password.size()));
        // The result goes back to the Qt thread, because the gate and m_checking are used only
        // there.
        toQtThread([this, exchange, right] { finishLogin(exchange, right); });
    });
}

void HttpServer::finishLogin(const std::shared_ptr<Exchange>& exchange, bool right)
{
    m_checking = false;
    answer(exchange, m_gate->loginChecked(exchange->request.peer, right));
    // The login request's body held the password as well, so it is wiped once the gate is done
    // with the request. The share held here keeps it valid even if the library has already
    // finished the exchange.
    sodium_memzero(exchange->request.body.data(), size_t(exchange->request.body.size()));
}

void HttpServer::answer(const std::shared_ptr<Exchange>& exchange, Response response)
{
    RequestGate::secure(response);
    // A Cache-Control that the handler chose is kept, in whatever letter case; all other replies
    // are marked as not to be stored.
    if (std::none_of(response.headers.cbegin(), response.headers.cend(),
            [](const auto& header) { return header.first.compare("Cache-Control", Qt::CaseInsensitive) == 0; }))
        response.headers.emplaceBack("Cache-Control", "no-store");
    MHD_Connection* connection = nullptr;
    {
        const std::lock_guard lock(m_core->mutex);
        // Only a waiting exchange has a suspended connection. A second reply would overwrite the
        // first and resume a connection that is already running.
        if (exchange->state != Exchange::State::Waiting)
            return;
        exchange->response = std::move(response);
        exchange->state = Exchange::State::Ready;
        m_core->waiting.erase(exchange.get());
        connection = exchange->connection;
    }
    MHD_resume_connection(connection);
}

void HttpServer::openStream(const std::shared_ptr<Exchange>& exchange, const QByteArray& session)
{
    auto stream = std::make_shared<Stream>();
    stream->connection = exchange->connection;
    stream->core = m_core.get();
    stream->session = session;
    // The first bytes tell the client the stream is open; retry: how long its browser waits to reconnect.
    stream->pending = "retry: 3000\n: open\n\n";
    Response response;
    response.contentType = "text/event-stream; charset=utf-8";
    response.headers.emplaceBack("X-Accel-Buffering", "no");
    // A stream that ends (logout, the session's hour) ends its connection too.
    response.headers.emplaceBack("Connection", "close");
    MHD_Connection* connection = nullptr;
    RequestGate::secure(response);
    response.headers.emplaceBack("Cache-Control", "no-store");
    {
        const std::lock_guard lock(m_core->mutex);
        if (exchange->state != Exchange::State::Waiting)
            return;
        exchange->response = std::move(response);
        exchange->stream = stream;
        exchange->state = Exchange::State::Ready;
        m_core->waiting.erase(exchange.get());
        // From here publish() may add to pending. suspended is still false, so wake() leaves the
        // connection alone and the resume below is the only one.
        m_core->streams.push_back(stream);
        connection = exchange->connection;
    }
    MHD_resume_connection(connection);
    if (!m_keepAlive->isActive())
        m_keepAlive->start();
}

void HttpServer::publish(const QByteArray& event, const QByteArray& jsonData)
{
    // A line break inside a field would end it and let the rest be read as another field, so
    // breaks are removed. In JSON they can only be white space between tokens, as strings carry
    // them escaped.
    QByteArray name = event;
    name.replace('\n', "").replace('\r', "");
    QByteArray data = jsonData;
    data.replace('\n', "").replace('\r', "");
    const QByteArray frame = "event: " + name + "\ndata: " + data + "\n\n";
    std::vector<MHD_Connection*> resume;
    {
        const std::lock_guard lock(m_core->mutex);
        for (const auto& stream : m_core->streams) {
            if (stream->gone || stream->closed)
                continue;
            if (stream->pending.size() + frame.size() > StreamBacklog)
                stream->closed = true; // a client that does not read is let go
            else
                stream->pending.append(frame.constData(), frame.size()); // a copy: never shared across threads
            // A stream just closed for its backlog is woken too; at rest it would never get to
            // report its end.
            stream->wake(resume);
        }
        std::erase_if(m_core->streams, [](const auto& stream) { return stream->gone.load(); });
    }
    for (MHD_Connection* connection : resume)
        MHD_resume_connection(connection);
}

int HttpServer::streamCount() const
{
    const std::lock_guard lock(m_core->mutex);
    // Finished streams stay in the list until the next sweep, so its size alone could be too high.
    return int(std::count_if(m_core->streams.cbegin(), m_core->streams.cend(),
        [](const auto& stream) { return !stream->gone && !stream->closed; }));
}

void HttpServer::closeStreams(const QByteArray& session)
{
    std::vector<MHD_Connection*> resume;
    {
        const std::lock_guard lock(m_core->mutex);
        for (const auto& stream : m_core->streams) {
            // An empty session matches every stream; otherwise only those opened under that
            // session are ended.
            if (stream->gone || stream->closed || (!session.isEmpty() && stream->session != session))
                continue;
            stream->closed = true;
            stream->wake(resume);
        }
    }
    for (MHD_Connection* connection : resume)
        MHD_resume_connection(connection);
}

void HttpServer::keepAlive()
{
    // Sessions are collected first and checked after the lock is released: closeStreams() takes
    // the same mutex, which is not recursive. A session with several streams is checked once.
    QList<QByteArray> sessions;
    {
        const std::lock_guard lock(m_core->mutex);
        std::erase_if(m_core->streams, [](const auto& stream) { return stream->gone.load(); });
        for (const auto& stream : m_core->streams)
            if (!stream->closed && !sessions.contains(stream->session))
                sessions.append(stream->session);
    }
    for (const QByteArray& session : sessions)
        if (!m_gate->sessionAlive(session))
            closeStreams(session);
    std::vector<MHD_Connection*> resume;
    bool any = false;
    {
        const std::lock_guard lock(m_core->mutex);
        for (const auto& stream : m_core->streams) {
            if (stream->closed)
                continue;
            any = true;
            // A line starting with a colon is a comment in the event-stream format: the browser
            // ignores it, but the bytes keep the connection from looking idle.
            stream->pending += ": keep-alive\n\n";
            stream->wake(resume);
        }
    }
    for (MHD_Connection* connection : resume)
        MHD_resume_connection(connection);
    // No stream, no timer: an idle server takes no time at all.
    if (!any)
        m_keepAlive->stop();
}

} // namespace vortak::web
