// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HeadlessProgram.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace vortak
{

int runHeadlessProgram(int& /*argc*/, char** argv, const CommandLine& /*options*/)
{
    // Beside the running executable, wherever it was started from (a build, /usr/bin).
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = "vortak-headless";
    if (length > 0) {
        self[length] = '\0';
        path = self;
        path = path.substr(0, path.rfind('/') + 1) + "vortak-headless";
    }
    execv(path.c_str(), argv);
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the program has one thread still, before any start.
    std::fprintf(stderr, "vortak: не удалось запустить %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
}

} // namespace vortak
