// SPDX-License-Identifier: GPL-3.0-or-later
// The few socket calls the stand-in server makes, over POSIX sockets (Sockets_unix.cpp) or Winsock
// (Sockets_win.cpp), so that every fault mode behaves the same on both.
#pragma once

#include <QtGlobal>

namespace vortak::sim::net
{

#ifdef _WIN32
using Socket = quintptr; // Winsock's SOCKET, without <winsock2.h> in every file that holds one
inline constexpr Socket kNoSocket = ~Socket(0);
#else
using Socket = int;
inline constexpr Socket kNoSocket = -1;
#endif

/// A TCP socket bound to 127.0.0.1:port (0: a free one) that child processes do not inherit;
/// kNoSocket when it cannot bind.
Socket bindLoopback(quint16 port);
bool listen(Socket socket);
quint16 localPort(Socket socket);
/// The next connection on a listening socket, sent without delay (TCP_NODELAY); kNoSocket if none.
Socket accept(Socket listener);
/// A connection to 127.0.0.1:port, for clients of the server (the tests); kNoSocket when refused.
Socket connectLoopback(quint16 port);

void close(Socket socket);
/// Resets the connection (RST instead of FIN) and closes the socket.
void closeWithReset(Socket socket);
/// Shuts both directions down; a thread waiting on the socket in poll() wakes up and finds it closed.
void shutdownBoth(Socket socket);

/// Like ::send and ::recv, never raising SIGPIPE; -1 on an error (see interrupted()).
qsizetype send(Socket socket, const char* data, qsizetype size);
qsizetype receive(Socket socket, char* data, qsizetype size);

struct Waiter
{
    Socket socket = kNoSocket;
    bool readable = false; ///< set by poll()
};
/// Waits until one of the sockets is readable, closed or failed, or the time runs out (-1: no
/// limit); returns how many are ready, 0 on time-out, -1 on an error (see interrupted()).
int poll(Waiter* waiters, int count, int timeoutMs);

/// The last failed call was interrupted by a signal and may simply be repeated.
bool interrupted();

/// Wakes a thread that waits in poll(): the socket to wait on is handle(); wake() may be called
/// from any thread, any number of times before the waiting thread drains them.
class Waker final
{
public:
    Waker() = default;
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    bool open();
    void close();
    Socket handle() const { return m_socket; }
    void wake();
    void drain();

private:
    Socket m_socket = kNoSocket;
};

} // namespace vortak::sim::net
