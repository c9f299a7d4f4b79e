// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vortak
{

struct CommandLine;

/// --status: asks the service that runs for the config file (over its single-instance socket,
/// claiming nothing) and prints its line for each account. Returns the exit code: 0, or 3 when no
/// service runs for the file (none at all, or a program with windows).
int printServiceStatus(int& argc, char** argv, const CommandLine& options);

} // namespace vortak
