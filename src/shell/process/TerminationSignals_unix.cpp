// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/TerminationSignals.h"

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vortak
{

namespace
{
// A signal handler may only write to a descriptor: the event loop reads the other end.
std::array<int, 2> g_pipe{-1, -1};
constexpr std::array<int, 2> Signals{SIGTERM, SIGINT};

// Runs in signal context, so it only passes the number on; readPipe does the rest in the event
// loop.
extern "C" void onSignal(int signalNumber)
{
    const auto byte = static_cast<unsigned char>(signalNumber);
    // write may change errno, and the interrupted code may be about to read its own value.
    const int saved = errno;
    (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    // An open pipe means another object is installed; this one then keeps a null notifier, so its
    // destructor leaves the other's handlers alone.
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe.data()) != 0)
        return;
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : Signals)
        ::sigaction(signalNumber, &action, nullptr);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // The defaults come back first: a signal arriving after the close would make onSignal write to
    // a closed descriptor.
    for (const int signalNumber : Signals)
        ::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe = {-1, -1};
}

void TerminationSignals::readPipe()
{
    unsigned char byte = 0;
    // Takes one signal at a time; the notifier fires again while bytes remain.
    if (::read(g_pipe[0], &byte, 1) == 1)
        Q_EMIT received(int(byte));
}

} // namespace vortak
