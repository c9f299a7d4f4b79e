// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/TrayNotices.h"

#include <QRegularExpression>

namespace vortak
{

// Strips the time stamp from a panel line and passes the rest on only when it equals one of two
// fixed texts.
std::optional<QString> TrayNotices::forLogLine(const QString& line)
{
    static const QRegularExpression stamped(QStringLiteral("^\\[\\d{1,2}:\\d\\d:\\d\\d\\] (.*)$"));
    const QRegularExpressionMatch match = stamped.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const QString text = match.captured(1);
    // Whole texts are compared, so rewording either log message ends its notice.
    if (text == QStringLiteral("Срочняки выполнены") || text == QStringLiteral("Все боссы завалены!"))
        return text;
    return std::nullopt;
}

} // namespace vortak
