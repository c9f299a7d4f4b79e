// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/CaptionColour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPalette>

namespace vortak
{

QColor captionColour(const QAbstractButton& button)
{
    return button.palette().color(QPalette::ButtonText);
}

void setCaptionColour(QAbstractButton& button, const QColor& colour)
{
    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, colour);
    button.setPalette(palette);
}

QColor windowTextColour()
{
    return QApplication::palette().color(QPalette::WindowText);
}

QColor highlightColour()
{
    return QApplication::palette().color(QPalette::Highlight);
}

} // namespace vortak
