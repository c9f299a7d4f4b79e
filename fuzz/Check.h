// SPDX-License-Identifier: GPL-3.0-or-later
// A failed property stops the run like a sanitizer finding, naming the line of the target.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace vortak::fuzz
{
[[noreturn]] inline void failedAt(const char* file, int line)
{
    std::fprintf(stderr, "check failed at %s:%d\n", file, line);
    std::abort();
}
} // namespace vortak::fuzz

#define CHECK(condition) ((condition) ? void() : vortak::fuzz::failedAt(__FILE__, __LINE__))
