// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

/// Ends the process at once with a clean exit code: a close must not wait for a request that is
/// waiting in a nested event loop, nor for worker threads, and no destructor may run under them.
namespace vortak::ProcessExit
{
/// Ends the process; returns only when a test installed a handler (which is then called instead).
void now(int code = 0);
/// A file of this run (a lock, a socket) that the ending removes, since no destructor will.
void removeAtExit(const QString& path);
/// What the ending does first: the last write and the close of this run's history, which no
/// destructor will make.
/// It runs while worker threads may still use what it writes, so it must be safe beside them. An
/// empty step (the owner's end) does nothing.
void setFinalStep(std::function<void()> step);
/// Tests replace the ending; an empty handler restores it.
void setHandlerForTesting(std::function<void(int)> handler);
} // namespace vortak::ProcessExit
