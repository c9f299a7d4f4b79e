// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/UrlOpener.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace vortak
{

namespace
{
// Checks an address or path, then gives it to g_handler when one is set and to QDesktopServices
// otherwise; with a handler the result is true whatever it does.
std::function<void(const QUrl&)> g_handler;
}

bool UrlOpener::open(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    if (g_handler) {
        g_handler(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

bool UrlOpener::openLocal(const QString& path)
{
    if (path.isEmpty())
        return false;
    // A relative path is resolved against the working folder first, so that the file address is
    // complete.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (g_handler) {
        g_handler(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

void UrlOpener::setHandlerForTesting(std::function<void(const QUrl&)> handler)
{
    g_handler = std::move(handler);
}

} // namespace vortak
