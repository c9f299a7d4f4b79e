// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/time/Countdown.h"

#include "shell/time/Clock.h"

#include <QTime>

namespace vortak
{

namespace
{
std::optional<QTime> parse(const QString& timeText)
{
    // "H" takes one or two digits, so "3:30:00" and "23:59:59" both read; 24 hours and more do not.
    const QTime time = QTime::fromString(timeText, QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    return time;
}
} // namespace

std::optional<QString> addOneSecond(const QString& timeText)
{
    const auto time = parse(timeText);
    if (!time)
        return std::nullopt;
    return vortak::timeText(time->addSecs(1));
}

std::optional<QString> subtractOneSecond(const QString& timeText)
{
    const auto time = parse(timeText);
    if (!time)
        return std::nullopt;
    if (*time == QTime(0, 0, 0))
        return vortak::timeText(*time);
    return vortak::timeText(time->addSecs(-1));
}

} // namespace vortak
