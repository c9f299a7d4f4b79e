// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/LogFile.h"

#include "shell/time/Clock.h"

#include <QDir>
#include <QFileInfo>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vortak
{

bool LogFile::open(const QString& path)
{
    close();
    m_path = path;
    m_failure.clear();
    // The folder of a config.ini named on the command line may not be there yet: its first save
    // would create it, and the log must not be lost until then.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        m_failure = QStringLiteral("не удалось создать папку %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return openFile();
}

bool LogFile::openFile()
{
#ifdef _WIN32
    m_file.setFileName(m_path);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return true;
    // The system's own text would come in the system's language: the usual causes in the player's.
    const QFileInfo info(m_path);
    if (info.isDir())
        m_failure = QStringLiteral("на его месте папка");
    else if (info.exists() && !info.isWritable())
        m_failure = QStringLiteral("нет прав на запись");
    else
        m_failure = QStringLiteral("ошибка открытия (%1)").arg(m_file.errorString());
    return false;
#else
    // Readable by its owner alone from its creation, as config.ini: the log tells what the player
    // does and when. A file that is there keeps its permissions.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        switch (errno) {
        case EACCES:
        case EPERM:
            m_failure = QStringLiteral("нет прав на запись");
            break;
        case EROFS:
            m_failure = QStringLiteral("диск доступен только для чтения");
            break;
        case EISDIR:
            m_failure = QStringLiteral("на его месте папка");
            break;
        case ENOSPC:
            m_failure = QStringLiteral("диск заполнен");
            break;
        default:
            m_failure = qt_error_string(errno);
        }
        return false;
    }
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        m_failure = m_file.errorString();
        ::close(fd);
        return false;
    }
    return true;
#endif
}

QString LogFile::failureText() const
{
    if (m_failure.isEmpty())
        return {};
    return QStringLiteral("Не удалось открыть файл журнала %1 для записи: %2. Журнал в файл не записывается.")
        .arg(QDir::toNativeSeparators(m_path), m_failure);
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

QString LogFile::pathForAccount(const QString& configPath, const QString& account)
{
    // Windows' list, for a config folder that a Windows machine shares too, and control characters.
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    QString name = account;
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c))
            c = u'_';
    }
    // Windows drops a name's closing dots and blanks, and with them its difference from another.
    for (qsizetype i = name.size() - 1; i >= 0 && (name.at(i) == u'.' || name.at(i) == u' '); --i)
        name[i] = u'_';
    return QFileInfo(configPath).absoluteDir().filePath(QStringLiteral("vortak-") + name + QStringLiteral(".log"));
}

QString LogFile::stampedLine(const QString& Str)
{
    return QLatin1Char('[') + timeText(Clock::instance().now().time()) + QLatin1String("] ") + Str;
}

} // namespace vortak
