// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/AutostartEntry.h"

#include "shell/process/Autostart.h"

#include <QCoreApplication>

namespace vortak
{

bool AutostartEntry::enable(WriteError* error)
{
    // The path is that of the running executable, so an entry enabled from one copy of the program
    // starts that copy with the arguments set last.
    return Autostart::enable(QCoreApplication::applicationFilePath(), m_arguments, error);
}

bool AutostartEntry::disable(WriteError* error)
{
    return Autostart::disable(error);
}

QString AutostartEntry::location() const
{
    return Autostart::entryLocation();
}

} // namespace vortak
