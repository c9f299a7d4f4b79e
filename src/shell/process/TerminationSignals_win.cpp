// SPDX-License-Identifier: GPL-3.0-or-later
// Windows has no SIGTERM: Ctrl+C or a closed console comes to a console handler on a thread of its
// own; a log-off or shut-down comes as WM_ENDSESSION to every top-level window, and taskkill as
// WM_CLOSE, so a hidden one is kept for them (a message-only window gets no such broadcast). All
// end the program as the signals do on Linux.
#include "shell/process/TerminationSignals.h"

#include <QMetaObject>

#include <atomic>
#include <csignal>
#include <windows.h>

namespace vortak
{

namespace
{
std::atomic<TerminationSignals*> g_instance{nullptr};
HANDLE g_ended = nullptr;
HWND g_window = nullptr;
constexpr wchar_t WindowClass[] = L"VortakSessionEnd";

void receive(int signalNumber)
{
    if (TerminationSignals* instance = g_instance.load())
        QMetaObject::invokeMethod(
            instance, [instance, signalNumber] { Q_EMIT instance->received(signalNumber); }, Qt::QueuedConnection);
}

BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        receive(SIGINT);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        receive(SIGTERM);
        // The system ends the process once this returns: wait for the program's own end, within
        // the five seconds Windows grants.
        WaitForSingleObject(g_ended, 4500);
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CALLBACK onWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_CLOSE:
        // taskkill without /F (and QProcess::terminate) closes each top-level window of the process:
        // the polite end, as SIGTERM is. Left to DefWindowProc it would destroy this window alone,
        // and with it the program's hearing of the session's end.
        receive(SIGTERM);
        return 0;
    case WM_ENDSESSION:
        // Handled right here, on the user-interface thread: once this returns the process may be
        // gone, and the program's end saves what it must without waiting for the event loop.
        if (wParam)
            if (TerminationSignals* instance = g_instance.load())
                Q_EMIT instance->received(SIGTERM);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    TerminationSignals* none = nullptr;
    if (!g_instance.compare_exchange_strong(none, this))
        return;
    g_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = onWindowMessage;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = WindowClass;
    RegisterClassW(&windowClass);
    g_window = CreateWindowExW(
        0, WindowClass, L"Vortak", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_installed)
        return;
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    g_instance = nullptr;
    if (g_window)
        DestroyWindow(g_window);
    g_window = nullptr;
    UnregisterClassW(WindowClass, GetModuleHandleW(nullptr));
    SetEvent(g_ended);
}

} // namespace vortak
