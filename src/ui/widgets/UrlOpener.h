// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>
#include <functional>

/// Opens addresses in the user's default web browser, and the program's own files with the desktop;
/// tests see the address instead.
namespace vortak::UrlOpener
{
/// Opens only http and https addresses; false for anything else or when the desktop refuses.
bool open(const QUrl& url);
/// Opens one of the program's own files or folders with the desktop's program for it; false for
/// an empty path or when the desktop refuses.
bool openLocal(const QString& path);
/// An empty handler restores the browser.
void setHandlerForTesting(std::function<void(const QUrl&)> handler);
} // namespace vortak::UrlOpener
