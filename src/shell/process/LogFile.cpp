// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/LogFile.h"

#include "shell/time/Clock.h"

#include <QDir>
#include <QFileInfo>

namespace vortak
{

// Appends dated lines to one file and moves it through numbered old files by size. append does
// nothing until open has succeeded, and it checks the size before writing, so the file can pass
// the limit by one line. rotate reopens the same path, which can fail, hence the second isOpen
// test in append.
bool LogFile::open(const QString& path)
{
    close();
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void LogFile::append(const QString& line)
{
    if (!m_file.isOpen())
        return;
    if (m_file.size() >= m_rotationSize) {
        rotate();
        if (!m_file.isOpen())
            return;
    }
    const QByteArray date = Clock::instance().now().date().toString(Qt::ISODate).toLatin1();
    m_file.write(date + ' ' + line.toUtf8() + '\n');
    m_file.flush();
}

void LogFile::rotate()
{
    const QString path = m_file.fileName();
    m_file.close();
    const auto old = [&](int n) -> QString { return path + QLatin1Char('.') + QString::number(n); };
    QFile::remove(old(KeptFiles));
    // Counts down so that each target name is free: .4 to .5 first, .1 to .2 last. QFile::rename
    // does not overwrite, so counting up would fail on existing files.
    for (int n = KeptFiles - 1; n >= 1; --n)
        QFile::rename(old(n), old(n + 1));
    QFile::rename(path, old(1));
    // When the rename failed the file goes on growing rather than the log being lost.
    m_file.setFileName(path);
    (void)m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void LogFile::close()
{
    if (m_file.isOpen())
        m_file.close();
}

QString LogFile::pathBeside(const QString& configPath)
{
    return QFileInfo(configPath).absoluteDir().filePath(QStringLiteral("vortak.log"));
}

QString LogFile::stampedLine(const QString& Str)
{
    return QLatin1Char('[') + timeText(Clock::instance().now().time()) + QLatin1String("] ") + Str;
}

} // namespace vortak
