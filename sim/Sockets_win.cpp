// SPDX-License-Identifier: GPL-3.0-or-later
// Winsock differs from POSIX sockets where the server relies on it: nothing promises that shutdown()
// wakes a thread waiting on the socket in WSAPoll(), so poll() waits in short slices and looks
// between them for sockets shut down here; there is no eventfd, so the waker is a UDP socket that
// sends to itself.
#include "Sockets.h"

#include <QVarLengthArray>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>

namespace vortak::sim::net
{

namespace
{
// How late a waiting thread learns of a shutdown: only stop() shuts sockets down.
constexpr int kShutdownCheckMs = 50;

std::mutex g_shutMutex;
std::set<Socket> g_shut; // shut down by shutdownBoth() and not yet closed

bool isShut(Socket socket)
{
    const std::lock_guard lock(g_shutMutex);
    return g_shut.contains(socket);
}

bool started()
{
    // Never cleaned up: the server may run until the process ends.
    static const bool ok = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ok;
}

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

/// WSA_FLAG_NO_HANDLE_INHERIT: Windows sockets are inheritable by default, and a child process that
/// held the listener would keep the port open.
Socket openSocket(int type, int protocol)
{
    if (!started())
        return kNoSocket;
    const SOCKET s =
        ::WSASocketW(AF_INET, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    return s == INVALID_SOCKET ? kNoSocket : Socket(s);
}

bool setFlag(Socket socket, int level, int name)
{
    const BOOL on = TRUE;
    return ::setsockopt(SOCKET(socket), level, name, reinterpret_cast<const char*>(&on), sizeof on) == 0;
}
} // namespace

Socket bindLoopback(quint16 port)
{
    const Socket socket = openSocket(SOCK_STREAM, IPPROTO_TCP);
    if (socket == kNoSocket)
        return kNoSocket;
    // The refusing server closes its listener and binds the port again while connections on it
    // are still open; Windows refuses that bind without SO_REUSEADDR, as Linux does.
    setFlag(socket, SOL_SOCKET, SO_REUSEADDR);
    const sockaddr_in address = loopback(port);
    if (::bind(SOCKET(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(socket);
        return kNoSocket;
    }
    return socket;
}

bool listen(Socket socket)
{
    return ::listen(SOCKET(socket), SOMAXCONN) == 0;
}

quint16 localPort(Socket socket)
{
    sockaddr_in address{};
    int length = sizeof address;
    if (::getsockname(SOCKET(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

Socket accept(Socket listener)
{
    const SOCKET s = ::accept(SOCKET(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET)
        return kNoSocket;
    // An accepted socket is inheritable whatever the listener was.
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    // Without it a kept connection waits for delayed ACKs: tens of milliseconds per request.
    setFlag(Socket(s), IPPROTO_TCP, TCP_NODELAY);
    return Socket(s);
}

Socket connectLoopback(quint16 port)
{
    const Socket socket = openSocket(SOCK_STREAM, IPPROTO_TCP);
    if (socket == kNoSocket)
        return kNoSocket;
    const sockaddr_in address = loopback(port);
    if (::connect(SOCKET(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(socket);
        return kNoSocket;
    }
    return socket;
}

void close(Socket socket)
{
    {
        // Before closesocket(): from then on the same handle may come back for a new socket.
        const std::lock_guard lock(g_shutMutex);
        g_shut.erase(socket);
    }
    ::closesocket(SOCKET(socket));
}

void closeWithReset(Socket socket)
{
    const linger hard{1, 0};
    ::setsockopt(SOCKET(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
    close(socket);
}

void shutdownBoth(Socket socket)
{
    {
        const std::lock_guard lock(g_shutMutex);
        g_shut.insert(socket);
    }
    ::shutdown(SOCKET(socket), SD_BOTH);
}

qsizetype send(Socket socket, const char* data, qsizetype size)
{
    // A blocking send() to a client that stopped reading is woken by no shutdown() (under Wine it
    // waits for ever, and stop() with it): the send goes out without blocking, and while the
    // socket has no room it waits for room and gives up once stop() shut it. No SIGPIPE on
    // Windows: a client that hung up is only an error here.
    const int chunk = static_cast<int>(std::min<qsizetype>(size, 1 << 30));
    for (;;) {
        u_long nonBlocking = 1;
        ::ioctlsocket(SOCKET(socket), FIONBIO, &nonBlocking);
        const int sent = ::send(SOCKET(socket), data, chunk, 0);
        const int error = sent == SOCKET_ERROR ? ::WSAGetLastError() : 0;
        u_long blocking = 0;
        ::ioctlsocket(SOCKET(socket), FIONBIO, &blocking);
        if (sent != SOCKET_ERROR)
            return sent;
        if (error != WSAEWOULDBLOCK || isShut(socket)) {
            ::WSASetLastError(error == WSAEWOULDBLOCK ? WSAESHUTDOWN : error);
            return -1;
        }
        // Wine does not always wake a wait for room as soon as there is some: short slices keep a
        // large reply as fast as a blocking send.
        WSAPOLLFD room{SOCKET(socket), POLLOUT, 0};
        if (::WSAPoll(&room, 1, 1) == SOCKET_ERROR)
            return -1;
    }
}

qsizetype receive(Socket socket, char* data, qsizetype size)
{
    const int got = ::recv(SOCKET(socket), data, static_cast<int>(std::min<qsizetype>(size, 1 << 30)), 0);
    return got == SOCKET_ERROR ? -1 : got;
}

int poll(Waiter* waiters, int count, int timeoutMs)
{
    QVarLengthArray<WSAPOLLFD, 4> fds;
    for (int i = 0; i < count; ++i)
        fds.append({SOCKET(waiters[i].socket), POLLIN, 0});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int shut = 0;
        for (int i = 0; i < count; ++i) {
            waiters[i].readable = isShut(waiters[i].socket);
            shut += waiters[i].readable ? 1 : 0;
        }
        if (shut > 0)
            return shut;
        int slice = kShutdownCheckMs;
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            slice = static_cast<int>(std::clamp<qint64>(left, 0, kShutdownCheckMs));
        }
        const int ready = ::WSAPoll(fds.data(), static_cast<ULONG>(count), slice);
        if (ready == SOCKET_ERROR)
            return -1;
        if (ready > 0 || (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline)) {
            for (int i = 0; i < count; ++i)
                waiters[i].readable = ready > 0 && fds[i].revents != 0;
            return ready;
        }
    }
}

bool interrupted()
{
    return ::WSAGetLastError() == WSAEINTR;
}

Waker::~Waker()
{
    close();
}

bool Waker::open()
{
    m_socket = openSocket(SOCK_DGRAM, IPPROTO_UDP);
    if (m_socket == kNoSocket)
        return false;
    // Connected to its own address, it takes datagrams from nobody else.
    sockaddr_in address = loopback(0);
    int length = sizeof address;
    u_long nonBlocking = 1;
    if (::bind(SOCKET(m_socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(SOCKET(m_socket), reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::connect(SOCKET(m_socket), reinterpret_cast<const sockaddr*>(&address), length) != 0
        || ::ioctlsocket(SOCKET(m_socket), FIONBIO, &nonBlocking) != 0) {
        close();
        return false;
    }
    return true;
}

void Waker::close()
{
    if (m_socket != kNoSocket)
        net::close(m_socket);
    m_socket = kNoSocket;
}

void Waker::wake()
{
    // A full buffer needs no more datagrams: the waiting thread has plenty to wake on.
    const char byte = 1;
    ::send(SOCKET(m_socket), &byte, 1, 0);
}

void Waker::drain()
{
    char sink[64];
    while (::recv(SOCKET(m_socket), sink, sizeof sink, 0) > 0) { }
}

} // namespace vortak::sim::net
