// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api/ServerTable.h"

namespace vortak
{

class ProgramSettings;

/// The six servers and the Referer of config.ini for the request core.
ServerTable serverTable(const ProgramSettings& settings);
/// True while all six servers are still the placeholders of a fresh config.ini: a login would only
/// wait for hosts that do not exist.
bool hasOnlyPlaceholderServers(const ServerTable& table);

} // namespace vortak
