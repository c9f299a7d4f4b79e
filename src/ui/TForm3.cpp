// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TForm3.h"

#include "ui/TrayIcon.h"

namespace vortak
{

TForm3::TForm3(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Дополнительные настройки"));
    setWindowIcon(TrayIcon::programIcon());
    setFixedSize(360, 300);
    hide();
}

} // namespace vortak
