// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/LogFile.h"

#include "shell/time/Clock.h"

#include <QDir>
#include <QFileInfo>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vortak
{

bool LogFile::open(const QString& path)
{
    close();
    m_path = path;
    return openFile();
}

bool LogFile::openFile()
{
#ifdef _WIN32
    m_file.setFileName(m_path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
#else
    // Readable by its owner alone from its creation, as config.ini: the log tells what the player
    // does and when. A file that is there keeps its permissions.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#endif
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
    const QString& path = m_path;
    m_file.close();
    const auto old = [&](int n) -> QString { return path + QLatin1Char('.') + QString::number(n); };
    QFile::remove(old(KeptFiles));
    for (int n = KeptFiles - 1; n >= 1; --n)
        QFile::rename(old(n), old(n + 1));
    QFile::rename(path, old(1));
    // When the rename failed the file goes on growing rather than the log being lost.
    (void)openFile();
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
