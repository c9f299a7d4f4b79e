// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppStart.h"

// Passes the process arguments to AppStart::run, whose result becomes the exit code.
int main(int argc, char* argv[])
{
    return vortak::AppStart::run(argc, argv);
}
