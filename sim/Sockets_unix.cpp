// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sockets.h"

#include <QVarLengthArray>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vortak::sim::net
{

namespace
{
// Carries the server's socket calls straight to the Linux system calls, on the loopback address
// only and with descriptors that child processes do not inherit. A server goes through
// bindLoopback, listen and accept in that order, and waits in poll() before it reads. The error of
// a failed send, receive or poll stays in errno, so interrupted() has to be asked before another
// call overwrites it. A Waker's eventfd can stand in the same poll() as the connections, which
// lets another thread end the wait.
sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}
} // namespace

Socket bindLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kNoSocket;
    // The refusing server closes its listener and binds the port again while connections on it
    // are still open or in TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // With port 0 the kernel picks a free port at bind time; localPort() then tells which one.
    const sockaddr_in address = loopback(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return kNoSocket;
    }
    return fd;
}

bool listen(Socket socket)
{
    return ::listen(socket, SOMAXCONN) == 0;
}

quint16 localPort(Socket socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    // The port comes back in network byte order. A result of 0 means failure, since a bound TCP
    // socket has a nonzero port.
    return ntohs(address.sin_port);
}

Socket accept(Socket listener)
{
    // Linux does not pass the listener's close-on-exec flag on to accepted sockets, so it is asked
    // for again here.
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return kNoSocket;
    // Without it a kept connection waits for delayed ACKs: tens of milliseconds per request.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

Socket connectLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kNoSocket;
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return kNoSocket;
    }
    return fd;
}

void close(Socket socket)
{
    ::close(socket);
}

void closeWithReset(Socket socket)
{
    // Lingering switched on with a time of zero makes close() drop unsent data and send RST.
    const linger hard{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(socket);
}

void shutdownBoth(Socket socket)
{
    ::shutdown(socket, SHUT_RDWR);
}

qsizetype send(Socket socket, const char* data, qsizetype size)
{
    // MSG_NOSIGNAL: a client that hung up must not kill the test process with SIGPIPE.
    return ::send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL);
}

qsizetype receive(Socket socket, char* data, qsizetype size)
{
    // A result of 0 is the peer's orderly end of the stream, not an error.
    return ::recv(socket, data, static_cast<size_t>(size), 0);
}

int poll(Waiter* waiters, int count, int timeoutMs)
{
    QVarLengthArray<pollfd, 4> fds;
    for (int i = 0; i < count; ++i)
        fds.append({waiters[i].socket, POLLIN, 0});
    const int ready = ::poll(fds.data(), static_cast<nfds_t>(count), timeoutMs);
    // Any event counts, not only POLLIN: the kernel reports POLLHUP and POLLERR unasked, and the
    // next receive() then shows what happened. A time-out or an error clears every flag.
    for (int i = 0; i < count; ++i)
        waiters[i].readable = ready > 0 && fds[i].revents != 0;
    return ready;
}

bool interrupted()
{
    return errno == EINTR;
}

Waker::~Waker()
{
    close();
}

bool Waker::open()
{
    // Non-blocking, so that drain() with no wake pending returns at once instead of hanging.
    m_socket = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return m_socket >= 0;
}

void Waker::close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    // Makes a second close harmless, such as the destructor's after an explicit one.
    m_socket = kNoSocket;
}

void Waker::wake()
{
    // An eventfd takes writes of eight bytes and adds the value to its counter.
    const quint64 one = 1;
    [[maybe_unused]] const auto written = ::write(m_socket, &one, sizeof one);
}

void Waker::drain()
{
    // One read takes the whole counter and resets it: after three wakes it yields 3, and the
    // handle is no longer readable.
    quint64 count = 0;
    [[maybe_unused]] const auto got = ::read(m_socket, &count, sizeof count);
}

} // namespace vortak::sim::net
