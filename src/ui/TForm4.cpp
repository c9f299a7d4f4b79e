// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TForm4.h"

#include "ui/TrayIcon.h"

namespace vortak
{

TForm4::TForm4(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Дополнительные функции"));
    setWindowIcon(TrayIcon::programIcon());
    setFixedSize(360, 300);
    hide();
}

} // namespace vortak
