// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vortak
{

/// On Windows the program is a windowed one and gets no console of its own, so that a start from
/// the menu opens none: what --help, --version and --headless print goes to the console it was
/// started from, if any, in UTF-8 so that Russian reads as such, with "\n" line ends as on Linux.
/// Output already sent to a file or a pipe stays there. Nothing to do elsewhere.
void useParentConsole();

} // namespace vortak
