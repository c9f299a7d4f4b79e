// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/Notices.h"

#include <QStringList>

namespace vortak
{

// Flattens a message box into a single log line. LoggedNotices passes that line to its log
// function, and for a question also records the No it returns.
QString Notices::logLine(const QString& title, const QString& text, const QString& answer)
{
    QString line = title + QLatin1String(":");
    for (const QString& part : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString sentence = part.simplified();
        // The title's colon or a sentence's own mark is kept, else a full stop separates: "A" with
        // "B\nC!\nD" gives "A: B. C! D".
        if (line.back() != u':' && !QStringLiteral(".!?").contains(line.back()))
            line += QLatin1Char('.');
        line += QLatin1Char(' ') + sentence;
    }
    if (!answer.isEmpty())
        line += QStringLiteral(" — ") + answer;
    return line;
}

LoggedNotices::LoggedNotices(std::function<void(const QString&)> log)
    : m_log(std::move(log))
{ }

void LoggedNotices::show(const QString& title, const QString& text, Icon /*icon*/)
{
    m_log(logLine(title, text));
}

bool LoggedNotices::ask(const QString& title, const QString& text, Icon /*icon*/, bool /*beep*/)
{
    m_log(logLine(title, text, QStringLiteral("ответ: Нет")));
    return false;
}

} // namespace vortak
