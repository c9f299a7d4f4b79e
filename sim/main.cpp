// SPDX-License-Identifier: GPL-3.0-or-later
// vortak-sim --port N [--friends ID:N]...: the stand-in game server with the demo game, until killed.
#include "DemoGame.h"
#include "SimServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <pthread.h>
#endif

#ifdef _WIN32
namespace
{
HANDLE g_endAsked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
HANDLE g_stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);

// Windows has no SIGTERM: Ctrl+C or a closed console comes to this handler on a thread of its own.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    SetEvent(g_endAsked);
    // After a closed console, a log-off or a shut-down the system ends the process once this
    // returns: let the server stop first, within the five seconds Windows grants.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        WaitForSingleObject(g_stopped, 4500);
    return TRUE;
}
} // namespace
#endif

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vortak-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in game server for Vortak (127.0.0.1 only)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free one)."),
        QStringLiteral("N"), QStringLiteral("0"));
    parser.addOption(portOption);
    const QCommandLineOption friendsOption(QStringLiteral("friends"),
        QStringLiteral("The player of user id ID has N friends instead of 100 (repeatable)."), QStringLiteral("ID:N"));
    parser.addOption(friendsOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    QTextStream err(stderr);
    if (!ok || port > 65535) {
        err << "vortak-sim: bad port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }

#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    // Block the ending signals before the server's threads exist, so that they all inherit the
    // mask and only sigwait below receives them.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
#endif

    vortak::sim::SimServer server;
    for (const QString& given : parser.values(friendsOption)) {
        const qsizetype colon = given.lastIndexOf(u':');
        const uint friends = colon > 0 ? given.mid(colon + 1).toUInt(&ok) : 0;
        if (colon <= 0 || !ok || friends > 1000000) {
            err << "vortak-sim: bad --friends (ID:N): " << given << Qt::endl;
            return 2;
        }
        server.demoGame().setFriendCount(given.left(colon), static_cast<int>(friends));
    }
    server.enableDemoGame(true);
    server.setRecording(false);
    if (!server.start(static_cast<quint16>(port))) {
        err << "vortak-sim: cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "vortak-sim listening on " << server.address() << Qt::endl;

#ifdef _WIN32
    WaitForSingleObject(g_endAsked, INFINITE);
    server.stop();
    SetEvent(g_stopped);
#else
    int received = 0;
    sigwait(&endSignals, &received);
    server.stop();
#endif
    return 0;
}
