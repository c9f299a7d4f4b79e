// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vortak
{

struct CommandLine;

/// vortak --headless: the program without windows. On Linux it is the executable vortak-headless
/// beside this one, which links no GUI library and replaces this process with the same arguments
/// (same process id, for the service manager); it returns only when that could not be started,
/// with the exit code 1. Windows has no such replacement, and a parent that only waits would stand
/// between its child and the session's end: there it runs in this process, on a QCoreApplication
/// (no window, no platform plug-in), and returns its exit code; vortak-headless.exe is there too.
int runHeadlessProgram(int& argc, char** argv, const CommandLine& options);

} // namespace vortak
