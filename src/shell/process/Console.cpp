// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/Console.h"

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <io.h>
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
    // Text mode would turn each "\n" into "\r\n", and on the console read the UTF-8 as the C locale's
    // characters: what the program prints is the same bytes as on Linux, in a pipe, a file or the
    // console (which starts a new line at "\n" alone). The console gets a buffer too, which every
    // line flushes: without one the C library hands it the text byte by byte, and it decodes each byte
    // of a Cyrillic letter alone. A stream with nowhere to go (a start from the menu) has no
    // descriptor, and the C library would abort on it.
    for (FILE* stream : {stdout, stderr}) {
        const int descriptor = _fileno(stream);
        if (descriptor < 0)
            continue;
        (void)_setmode(descriptor, _O_BINARY);
        if (_isatty(descriptor))
            (void)std::setvbuf(stream, nullptr, _IOFBF, 4096);
    }
    SetConsoleOutputCP(CP_UTF8);
#endif
}

} // namespace vortak
