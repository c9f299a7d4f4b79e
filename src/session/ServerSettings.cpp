// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/ServerSettings.h"

#include "shell/settings/ProgramSettings.h"

namespace vortak
{

ServerTable serverTable(const ProgramSettings& settings)
{
    const QStringList values = settings.serverValues();
    ServerTable table;
    for (size_t i = 0; i < table.servers.size(); ++i)
        table.servers[i] = values.at(qsizetype(i));
    table.referer = values.at(6);
    return table;
}

bool hasOnlyPlaceholderServers(const ServerTable& table)
{
    for (int number = 1; number <= 6; ++number) {
        if (!ProgramSettings::isPlaceholderServer(number, table.servers[static_cast<size_t>(number - 1)]))
            return false;
    }
    return true;
}

} // namespace vortak
