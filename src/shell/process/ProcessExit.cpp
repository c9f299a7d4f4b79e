// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/ProcessExit.h"

#include <QFile>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

namespace vortak
{

namespace
{
std::function<void(int)> g_handler;
QStringList g_removeAtExit;
std::function<void()> g_finalStep;
} // namespace

void ProcessExit::now(int code)
{
    // Also before a test's ending, which can then see what it wrote.
    if (g_finalStep)
        g_finalStep();
    if (g_handler) {
        g_handler(code);
        return;
    }
    for (const QString& path : std::as_const(g_removeAtExit))
        QFile::remove(path);
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit skips static destructors and atexit handlers, which would otherwise run while worker
    // threads and nested event loops still use the objects they tear down.
    ::_exit(code);
}

void ProcessExit::removeAtExit(const QString& path)
{
    if (!g_removeAtExit.contains(path))
        g_removeAtExit.append(path);
}

void ProcessExit::setFinalStep(std::function<void()> step)
{
    g_finalStep = std::move(step);
}

void ProcessExit::setHandlerForTesting(std::function<void(int)> handler)
{
    g_handler = std::move(handler);
}

} // namespace vortak
