// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

namespace vortak
{

/// The mirror of the log panel: vortak.log beside the config.ini in use, UTF-8, every line flushed
/// at once so that nothing is lost when the program ends abruptly. The file spans days, so each line
/// begins with its date; at 10 MiB it becomes vortak.log.1 (five old files kept) and a new one begins.
/// A new file is readable by its owner only.
class LogFile final
{
public:
    static constexpr qint64 RotationSize = 10 * 1024 * 1024;
    static constexpr int KeptFiles = 5;

    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    /// Appends to the file at path from now on, creating its folder when needed; false when it
    /// cannot be opened (the panel goes on, failureText says why).
    bool open(const QString& path);
    /// "Не удалось открыть файл журнала …" with the file and the reason, in one line; empty while
    /// the file is written.
    QString failureText() const;
    bool isOpen() const { return m_file.isOpen(); }
    const QString& path() const { return m_path; }
    /// Writes "YYYY-MM-DD " + line, first rotating the files when this one has reached its size.
    void append(const QString& line);
    void close();
    /// Tests rotate at a smaller size.
    void setRotationSize(qint64 bytes) { m_rotationSize = bytes; }

    /// The file name beside a config.ini.
    static QString pathBeside(const QString& configPath);
    /// One account's file beside a config.ini when a service plays several: vortak-NAME.log, every
    /// character that a file name cannot hold (on Windows or here) made "_".
    static QString pathForAccount(const QString& configPath, const QString& account);
    /// "[" + H:MM:SS of the clock's local time + "] " + Str.
    static QString stampedLine(const QString& Str);

private:
    bool openFile();
    void rotate();

    QString m_path;
    QString m_failure; ///< why the file could not be opened, in Russian
    QFile m_file;
    qint64 m_rotationSize = RotationSize;
};

} // namespace vortak
