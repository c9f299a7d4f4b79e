// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/SingleInstance.h"

#include "shell/process/ProcessExit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace vortak
{

namespace
{
constexpr auto RaiseMessage = "raise\n";
constexpr int WaitMs = 2000;

QString runtimeDir()
{
#ifdef _WIN32
    // Windows has no runtime folder (Qt gives the profile's top): the user's own temporary folder.
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
#else
    // $XDG_RUNTIME_DIR: private to the user and gone at logout, as a lock of a running program should be.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
#endif
}
} // namespace

SingleInstance::SingleInstance(const QString& configPath, QObject* parent)
    : QObject(parent)
{
    const QString base = QDir(runtimeDir()).filePath(keyFor(configPath));
    m_lockPath = lockFileFor(configPath);
#ifdef _WIN32
    // A named pipe, whose name is no path: one name space for the whole machine, each user's own
    // by the key's hash of a path in that user's folders and by UserAccessOption.
    m_socketPath = keyFor(configPath);
#else
    m_socketPath = base + QStringLiteral(".socket");
#endif
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFileFor(const QString& configPath)
{
    return QDir(runtimeDir()).filePath(keyFor(configPath) + QStringLiteral(".lock"));
}

QString SingleInstance::keyFor(const QString& configPath)
{
    // The file may not exist yet (it is created on the first write), its folder usually does.
    const QFileInfo file(configPath);
    const QString dir = file.absoluteDir().canonicalPath();
    const QString path = dir.isEmpty() ? file.absoluteFilePath() : QDir(dir).filePath(file.fileName());
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("vortak-") + QString::fromLatin1(hash);
}

bool SingleInstance::claim()
{
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Only a dead holder makes the lock stale, never its age: the program runs for weeks.
    m_lock->setStaleLockTime(0);
    bool locked = m_lock->tryLock(0);
    // Qt takes any running program with the holder's process id and name for the holder, but ids
    // come round again: after a restart of Windows, whose lock files outlive it, and at every start
    // of a Wine session, often to this very program. The file itself tells: a live holder keeps it
    // open (Windows) or locked (elsewhere), and then it cannot be removed.
    if (!locked && m_lock->error() == QLockFile::LockFailedError && m_lock->removeStaleLockFile())
        locked = m_lock->tryLock(0);
    if (locked) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(m_socketPath); // left by a program that died
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
        m_server->listen(m_socketPath);
        // The program ends without running destructors: the lock and the socket go by name.
        ProcessExit::removeAtExit(m_socketPath);
        ProcessExit::removeAtExit(m_lockPath);
        return true;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        // No lock can be made here (an unwritable folder): run rather than refuse to start.
        m_lock.reset();
        return true;
    }
    m_lock.reset();
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (socket.waitForConnected(WaitMs)) {
        socket.write(RaiseMessage);
        socket.waitForBytesWritten(WaitMs);
        socket.disconnectFromServer();
    }
    return false;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains(RaiseMessage))
                Q_EMIT raiseRequested();
        });
    }
}

} // namespace vortak
