// SPDX-License-Identifier: GPL-3.0-or-later
// What a later start (or anything else of the user) sends to the running program's socket: any
// bytes, in any number of writes, then the end of the connection. The program reads every write,
// asks for its window only when "raise\n" came, and lets the connection go when the peer does.
#include "Check.h"
#include "shell/process/SingleInstance.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace vortak;

namespace
{
constexpr int WaitMs = 5000;
const QByteArray RaiseMessage("raise\n");
const QByteArray StatusMessage("status\n");
// What the program answers a status question with: its lines, each made one line.
const QByteArray StatusAnswer("Демо: в игре\nвторая строка\n");

struct Program
{
    QTemporaryDir runtime;
    QTemporaryDir files;
    std::unique_ptr<SingleInstance> instance;
    QLocalServer* server = nullptr;
    QString socketPath;
    int raised = 0;
};

Program& program()
{
    static Program* const running = [] {
        static int argc = 1;
        static char name[] = "fuzz_single_instance";
        static char* argv[] = {name, nullptr};
        auto* program = new Program;
        // The lock and the socket go to the runtime folder: one of the process's own.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(program->runtime.path()));
        new QCoreApplication(argc, argv);
        const QString config = program->files.filePath(QStringLiteral("config.ini"));
        program->instance = std::make_unique<SingleInstance>(config);
        CHECK(program->instance->claim());
        program->server = program->instance->findChild<QLocalServer*>();
        CHECK(program->server && program->server->isListening());
        program->socketPath = program->server->fullServerName();
        QObject::connect(program->instance.get(), &SingleInstance::raiseRequested, [program] { ++program->raised; });
        program->instance->setStatusLines([] {
            return QStringList{QStringLiteral("Демо: в игре"), QStringLiteral("вторая\nстрока")};
        });
        return program;
    }();
    return *running;
}

/// Runs the event loop until done() holds after one of sender's signal, or the time runs out.
template <typename Sender, typename Signal>
bool runUntil(Sender* sender, Signal signal, const std::function<bool()>& done)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    timeout.start(WaitMs);
    loop.exec();
    return done();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    Program& running = program();
    running.raised = 0;

    // The writes, split at 0x01.
    const QList<QByteArray> writes =
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\x01');

    QLocalSocket peer;
    peer.connectToServer(running.socketPath);
    CHECK(peer.waitForConnected(WaitMs));
    // The program's end of the connection, once it has taken it.
    const auto accepted = [&running] { return running.server->findChildren<QLocalSocket*>().size() == 1; };
    CHECK(runUntil(running.server, &QLocalServer::newConnection, accepted));
    QPointer<QLocalSocket> own = running.server->findChildren<QLocalSocket*>().constFirst();

    // Each write is read before the next is sent: the program sees the writes one by one.
    int reads = 0;
    QObject::connect(own.data(), &QLocalSocket::readyRead, [&reads] { ++reads; });
    bool wholeMessage = false;
    // What the program holds of a message still in parts, kept as it keeps it: a raise empties it;
    // a status question is answered, and then the program ends the connection itself.
    QByteArray held;
    bool asked = false;
    for (const QByteArray& bytes : writes) {
        if (bytes.isEmpty())
            continue;
        wholeMessage = wholeMessage || bytes.contains(RaiseMessage);
        held += bytes;
        if (held.contains(RaiseMessage))
            held.clear();
        asked = held.contains(StatusMessage);
        const int before = reads;
        CHECK(peer.write(bytes) == bytes.size());
        CHECK(peer.waitForBytesWritten(WaitMs) || peer.bytesToWrite() == 0);
        CHECK(runUntil(own.data(), &QLocalSocket::readyRead,
            [&] { return reads > before && (!own || own->bytesAvailable() == 0); }));
        if (asked)
            break;
    }
    if (asked) {
        // The answer, whole, then the end of the connection.
        CHECK(runUntil(
            &peer, &QLocalSocket::disconnected, [&peer] { return peer.state() == QLocalSocket::UnconnectedState; }));
        CHECK(peer.readAll() == StatusAnswer);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CHECK(own.isNull());
        CHECK(running.raised > 0 || !wholeMessage);
        return 0;
    }

    // The peer leaves: so does the program's end of it.
    bool left = false;
    QObject::connect(own.data(), &QLocalSocket::disconnected, [&left] { left = true; });
    peer.disconnectFromServer();
    CHECK(runUntil(own.data(), &QLocalSocket::disconnected, [&left] { return left; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CHECK(own.isNull());

    // A raise only for a message that came, and for every one that came in one write.
    const bool anywhere = writes.join().contains(RaiseMessage);
    CHECK(running.raised == 0 || anywhere);
    CHECK(running.raised > 0 || !wholeMessage);
    return 0;
}
