// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HeadlessProgram.h"

#include <cstdio>
#include <string>
#include <windows.h>

namespace vortak
{

int runHeadlessProgram(int /*argc*/, char** /*argv*/)
{
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    path.resize(length);
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"vortak-headless.exe";

    // The command line exactly as this program got it, quoting and all; the console this program
    // writes to (useParentConsole) is the child's too, and without one the child opens none.
    std::wstring commandLine = GetCommandLineW();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Output sent to a file or a pipe (a service, a test) goes on to the same place.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const DWORD flags = GetConsoleWindow() ? 0 : CREATE_NO_WINDOW;
    if (!CreateProcessW(
            path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "vortak: не удалось запустить vortak-headless.exe (ошибка %lu)\n", GetLastError());
        return 1;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return int(code);
}

} // namespace vortak
