// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

namespace vortak
{

/// The mirror of the log panel: vortak.log beside the config.ini in use, UTF-8, every line flushed
/// at once so that nothing is lost when the program ends abruptly.
class LogFile final
{
public:
    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    /// Appends to the file at path from now on; false when it cannot be opened (the panel goes on).
    bool open(const QString& path);
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    void append(const QString& line);
    void close();

    /// The file name beside a config.ini.
    static QString pathBeside(const QString& configPath);
    /// "[" + H:MM:SS of the clock's local time + "] " + Str.
    static QString stampedLine(const QString& Str);

private:
    QFile m_file;
};

} // namespace vortak
