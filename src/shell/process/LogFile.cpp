// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/LogFile.h"

#include "shell/time/Clock.h"

#include <QDir>
#include <QFileInfo>

namespace vortak
{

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
    m_file.write(line.toUtf8());
    m_file.write("\n", 1);
    m_file.flush();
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
