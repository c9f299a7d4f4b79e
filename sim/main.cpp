// SPDX-License-Identifier: GPL-3.0-or-later
// vortak-sim --port N: the stand-in game server with the demo game, until killed.
#include "SimServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <pthread.h>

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
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    QTextStream err(stderr);
    if (!ok || port > 65535) {
        err << "vortak-sim: bad port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }

    // Block the ending signals before the server's threads exist, so that they all inherit the
    // mask and only sigwait below receives them.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    vortak::sim::SimServer server;
    server.enableDemoGame(true);
    server.setRecording(false);
    if (!server.start(static_cast<quint16>(port))) {
        err << "vortak-sim: cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "vortak-sim listening on " << server.address() << Qt::endl;

    int received = 0;
    sigwait(&endSignals, &received);
    server.stop();
    return 0;
}
