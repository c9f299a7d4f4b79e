// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Headless.h"

// Passes the arguments to HeadlessStart::run, whose result becomes the exit code.
int main(int argc, char* argv[])
{
    return vortak::HeadlessStart::run(argc, argv);
}
