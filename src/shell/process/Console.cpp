// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/Console.h"

#ifdef _WIN32
#include <cstdio>
#include <windows.h>
#endif

namespace vortak
{

void useParentConsole()
{
#ifdef _WIN32
    const auto handedOver = [](DWORD which) {
        const HANDLE handle = GetStdHandle(which);
        return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
    };
    const bool output = handedOver(STD_OUTPUT_HANDLE);
    const bool errors = handedOver(STD_ERROR_HANDLE);
    if ((!output || !errors) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!output)
            (void)std::freopen("CONOUT$", "w", stdout);
        if (!errors)
            (void)std::freopen("CONOUT$", "w", stderr);
    }
    SetConsoleOutputCP(CP_UTF8);
#endif
}

} // namespace vortak
