// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

namespace vortak
{

/// One program per config.ini: two programs on one account would fight over its timers and over the
/// file. The first start for a file holds a lock and listens; a later start for the same file asks
/// it to raise its window and ends. Another file is another program.
///
/// A start holds the file by its path and, when the file is there, also by the file's identity at
/// the start (fileIdentity): another path to the same file (a hard link) is then the same program.
/// Never by the identity alone: every save replaces config.ini, and the file then has a new one.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString& configPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// True when this is the only program for the file (it then listens for later starts); false
    /// when another one runs, which has been asked to raise its window.
    bool claim();

    /// The lock and socket name of a config.ini: the same for every spelling of its path.
    static QString keyFor(const QString& configPath);
    /// Where the lock of a config.ini is kept (a program killed leaves it there).
    static QString lockFileFor(const QString& configPath);

    /// What this program tells a later start that asks for its status (askStatus): one line each;
    /// unset, it answers nothing (a window has no accounts to report).
    void setStatusLines(std::function<QStringList()> lines) { m_statusLines = std::move(lines); }
    /// Asks the program that holds configPath for its status lines, without claiming anything:
    /// nullopt when none runs for the file, an empty list when the one that runs keeps no status.
    static std::optional<QStringList> askStatus(const QString& configPath);

Q_SIGNALS:
    /// A later start for the same file asked for the window.
    void raiseRequested();

private:
    /// One name the program holds the file by: a lock, and the socket where later starts call.
    struct Hold
    {
        QString lockPath;
        QString socketPath;
        std::unique_ptr<QLockFile> lock;
        QLocalServer* server = nullptr;
    };
    enum class Taken { Yes, Held, Unavailable };
    static Taken take(Hold& hold);
    void listen(Hold& hold);
    static void askToRaise(const QString& socketPath);
    void acceptConnection(QLocalServer* server);

    QString m_configPath;
    Hold m_path;
    Hold m_file;
    QString m_holderNote; ///< the path this start wrote beside the lock of the file's identity
    std::function<QStringList()> m_statusLines;
};

} // namespace vortak
