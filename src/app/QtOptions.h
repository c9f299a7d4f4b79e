// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own command-line options of a program with windows: QApplication takes them out of the
// arguments before the program reads its own.
#pragma once

#include <QString>
#include <QStringList>

namespace vortak
{

struct QtOptions
{
    QStringList rest;     ///< the arguments without Qt's options, in their order
    QStringList taken;    ///< Qt's options as written (-style, --platform, -style=Fusion), without values
    QString missingValue; ///< the first of Qt's options that wants a value and has none, as written
    QString platform;     ///< the value of -platform, empty without one

    /// Splits arguments (the program first) as QApplication does: -name and --name alike, the
    /// value as the next argument, or after '=' for -style and -stylesheet.
    static QtOptions split(const QStringList& arguments);
    /// The lines of --help-all that list them.
    static QString helpText();
};

} // namespace vortak
