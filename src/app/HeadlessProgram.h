// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vortak
{

/// vortak --headless: the program without windows is an executable of its own beside this one,
/// which links no GUI library; it runs with the same arguments. On Linux it replaces this process
/// (same process id, for the service manager); on Windows it runs as a child whose exit code this
/// process returns. Returns only when it could not be started, with the exit code 1.
int runHeadlessProgram(int argc, char** argv);

} // namespace vortak
