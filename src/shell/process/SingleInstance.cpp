// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/SingleInstance.h"

#include "shell/process/FileIdentity.h"
#include "shell/process/ProcessExit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>

namespace vortak
{

namespace
{
constexpr auto RaiseMessage = "raise\n";
constexpr auto StatusMessage = "status\n";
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

QString socketPathFor(const QString& key)
{
#ifdef _WIN32
    // A named pipe, whose name is no path: one name space for the whole machine, each user's own
    // by the key's hash of a path in that user's folders and by UserAccessOption.
    return key;
#else
    return QDir(runtimeDir()).filePath(key + QStringLiteral(".socket"));
#endif
}

QString hashed(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// A holder names the path it started on beside the lock of the file's identity.
bool writeHolderPath(const QString& notePath, const QString& configPath)
{
    QSaveFile note(notePath);
    return note.open(QIODevice::WriteOnly) && note.write(QFileInfo(configPath).absoluteFilePath().toUtf8()) >= 0
        && note.commit();
}

// A save replaces the holder's file and frees the old file's number, which the disk gives to the
// next new file (ext4 at once): the lock of that number is then the holder's no longer. Without
// the holder's note (a holder that is only starting) the lock counts as the holder's.
bool holderMovedOn(const QString& notePath, const QString& identity)
{
    QFile note(notePath);
    if (!note.open(QIODevice::ReadOnly))
        return false;
    const QString holderPath = QString::fromUtf8(note.readAll());
    return !holderPath.isEmpty() && fileIdentity(holderPath) != identity;
}
} // namespace

SingleInstance::SingleInstance(const QString& configPath, QObject* parent)
    : QObject(parent)
    , m_configPath(configPath)
{
    m_path.lockPath = lockFileFor(configPath);
    m_path.socketPath = socketPathFor(keyFor(configPath));
}

SingleInstance::~SingleInstance()
{
    if (!m_holderNote.isEmpty())
        QFile::remove(m_holderNote);
}

QString SingleInstance::lockFileFor(const QString& configPath)
{
    return QDir(runtimeDir()).filePath(keyFor(configPath) + QStringLiteral(".lock"));
}

QString SingleInstance::keyFor(const QString& configPath)
{
    // The file may not exist yet (it is created on the first write), its folder usually does.
    const QFileInfo file(configPath);
    const QString dir = file.absoluteDir().canonicalPath();
    QString path = dir.isEmpty() ? file.absoluteFilePath() : QDir(dir).filePath(file.fileName());
#ifdef _WIN32
    // Windows' file names match in any letter case.
    path = path.toCaseFolded();
#endif
    return QStringLiteral("vortak-") + hashed(path);
}

SingleInstance::Taken SingleInstance::take(Hold& hold)
{
    hold.lock = std::make_unique<QLockFile>(hold.lockPath);
    // Only a dead holder makes the lock stale, never its age: the program runs for weeks.
    hold.lock->setStaleLockTime(0);
    bool locked = hold.lock->tryLock(0);
    // Qt takes any running program with the holder's process id and name for the holder, but ids
    // come round again: after a restart of Windows, whose lock files outlive it, and at every start
    // of a Wine session, often to this very program. The file itself tells: a live holder keeps it
    // open (Windows) or locked (elsewhere), and then it cannot be removed.
    if (!locked && hold.lock->error() == QLockFile::LockFailedError && hold.lock->removeStaleLockFile())
        locked = hold.lock->tryLock(0);
    if (locked)
        return Taken::Yes;
    const bool held = hold.lock->error() == QLockFile::LockFailedError;
    hold.lock.reset();
    return held ? Taken::Held : Taken::Unavailable;
}

void SingleInstance::listen(Hold& hold)
{
    auto* server = new QLocalServer(this);
    hold.server = server;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(hold.socketPath); // left by a program that died
    connect(server, &QLocalServer::newConnection, this, [this, server] { acceptConnection(server); });
    server->listen(hold.socketPath);
    // The program ends without running destructors: the lock and the socket go by name.
    ProcessExit::removeAtExit(hold.socketPath);
    ProcessExit::removeAtExit(hold.lockPath);
}

void SingleInstance::askToRaise(const QString& socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(WaitMs)) {
        socket.write(RaiseMessage);
        socket.waitForBytesWritten(WaitMs);
        socket.disconnectFromServer();
    }
}

bool SingleInstance::claim()
{
    const Taken byPath = take(m_path);
    if (byPath == Taken::Held) {
        askToRaise(m_path.socketPath);
        return false;
    }
    // The path first: it tells a later start by the same path even after a save has given the file
    // a new identity.
    Taken byFile = Taken::Unavailable;
    QString note;
    if (const QString identity = fileIdentity(m_configPath); !identity.isEmpty()) {
        const QString key = QStringLiteral("vortak-file-") + hashed(identity);
        m_file.lockPath = QDir(runtimeDir()).filePath(key + QStringLiteral(".lock"));
        m_file.socketPath = socketPathFor(key);
        note = QDir(runtimeDir()).filePath(key + QStringLiteral(".path"));
        byFile = take(m_file);
        if (byFile == Taken::Held && holderMovedOn(note, identity))
            byFile = Taken::Unavailable;
        if (byFile == Taken::Held) {
            // Another path to the same file, held by the program that started on it.
            m_path.lock.reset();
            askToRaise(m_file.socketPath);
            return false;
        }
    }
    // No lock can be made here (an unwritable folder): run rather than refuse to start.
    if (byPath == Taken::Yes)
        listen(m_path);
    if (byFile == Taken::Yes) {
        listen(m_file);
        if (writeHolderPath(note, m_configPath)) {
            m_holderNote = note;
            ProcessExit::removeAtExit(note);
        }
    }
    return true;
}

void SingleInstance::acceptConnection(QLocalServer* server)
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A message may come in parts; each is one line.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
            *received += socket->readAll();
            if (received->contains(RaiseMessage)) {
                received->clear();
                Q_EMIT raiseRequested();
            }
            if (received->contains(StatusMessage)) {
                received->clear();
                QByteArray answer;
                if (m_statusLines) {
                    for (const QString& line : m_statusLines())
                        answer += line.toUtf8().replace('\n', ' ') + '\n';
                }
                socket->write(answer);
                socket->disconnectFromServer(); // after what is written: the end of the answer
            }
        });
    }
}

std::optional<QStringList> SingleInstance::askStatus(const QString& configPath)
{
    // The running program listens on its path's name (and on its file's, which a later save
    // changes): the path's is the one to ask.
    QLocalSocket socket;
    socket.connectToServer(socketPathFor(keyFor(configPath)));
    if (!socket.waitForConnected(WaitMs))
        return std::nullopt;
    socket.write(StatusMessage);
    socket.waitForBytesWritten(WaitMs);
    QByteArray answer;
    // A service busy with a request answers when its wait runs the loop: allow it the read time-out.
    constexpr int AnswerMs = 10000;
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(AnswerMs))
        answer += socket.readAll();
    answer += socket.readAll();
    QStringList lines;
    for (const QByteArray& line : answer.split('\n')) {
        if (!line.isEmpty())
            lines << QString::fromUtf8(line);
    }
    return lines;
}

} // namespace vortak
