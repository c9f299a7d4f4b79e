// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/Undumpable.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace vortak
{

void makeProcessUndumpable()
{
#ifdef __linux__
    // A crash's core file held copies of the key; ptrace and /proc/PID/mem are refused to the user's
    // other processes too. Programs that this one starts (a browser) are dumpable again after exec.
    (void)::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

} // namespace vortak
