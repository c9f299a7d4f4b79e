// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HeadlessProgram.h"

#include "app/Headless.h"

namespace vortak
{

// Enters through runWith rather than run, because options already holds the parsed command line.
int runHeadlessProgram(int& argc, char** argv, const CommandLine& options)
{
    return HeadlessStart::runWith(argc, argv, options);
}

} // namespace vortak
