// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/TrayNotices.h"

namespace vortak
{

std::optional<QString> TrayNotices::forEvent(SessionEvent event)
{
    switch (event) {
    case SessionEvent::UrgentTasksDone:
        return QStringLiteral("Срочняки выполнены");
    case SessionEvent::BossQueueEmpty:
        return QStringLiteral("Все боссы завалены!");
    case SessionEvent::InformationRefreshed:
        break;
    }
    return std::nullopt;
}

} // namespace vortak
