// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppStart.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return vortak::AppStart::run(app);
}
