// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/ScrollToFit.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace vortak
{

namespace
{
constexpr auto ScrollAreaName = "scrolledContent";
}

bool scrollToFit(QWidget& window, const QSize& client, const QRect& available, const QMargins& frame)
{
    const QSize room = available.size().shrunkBy(frame);
    auto* area = window.findChild<QScrollArea*>(QLatin1String(ScrollAreaName), Qt::FindDirectChildrenOnly);
    if (!area && client.width() <= room.width() && client.height() <= room.height()) {
        window.setFixedSize(client);
        return false;
    }
    if (!area) {
        auto* content = new QWidget;
        content->setFixedSize(client);
        // Every widget of the window moves, each where it was; one hidden on purpose stays hidden,
        // the others show with the content.
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isWindow())
                continue;
            const QRect geometry = child->geometry();
            child->setParent(content);
            child->setGeometry(geometry);
        }
        area = new QScrollArea(&window);
        area->setObjectName(QLatin1String(ScrollAreaName));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(content);
        area->show();
    }
    // A scroll bar in one direction takes room from the other, which may then need its own.
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    bool across = client.width() > room.width();
    bool down = client.height() > room.height();
    down = down || (across && client.height() + bar > room.height());
    across = across || (down && client.width() + bar > room.width());
    const QSize size(std::min(client.width() + (down ? bar : 0), room.width()),
        std::min(client.height() + (across ? bar : 0), room.height()));
    window.setFixedSize(size);
    area->setGeometry(0, 0, size.width(), size.height());
    return true;
}

} // namespace vortak
