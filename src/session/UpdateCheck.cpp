// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/UpdateCheck.h"

#include "api/HttpClient.h"

#include <QUrl>

#include <algorithm>

#ifndef VORTAK_VERSION_TEXT
// Fetches two small text files over HTTP from a configurable host and compares the published
// version with the one compiled in. The steps do not call one another, so the caller has to pass a
// fetched address through isWebAddress itself.
#define VORTAK_VERSION_TEXT "?.?.?.?"
#endif

namespace vortak
{

UpdateCheck::UpdateCheck(QString updateHost, HttpLimits limits)
    : m_host(std::move(updateHost))
    , m_limits(limits)
{
    // The smaller cap wins: a limit of 10000 becomes 4096, one of 100 stays 100.
    m_limits.maxBodyBytes = std::min(m_limits.maxBodyBytes, MaxFileBytes);
}

QString UpdateCheck::GetFileVersion()
{
    return QStringLiteral(VORTAK_VERSION_TEXT);
}

QString UpdateCheck::GetVersion() const
{
    return fetch(QStringLiteral("/Vortak/version.txt"));
}

QString UpdateCheck::downloadAddress() const
{
    return fetch(QStringLiteral("/Vortak/download.txt"));
}

QString UpdateCheck::fetch(const QString& path) const
{
    if (m_host.isEmpty())
        return {};
    // A fresh client per fetch, with the time-outs of the game's requests (connect 5100 ms, read 5000 ms, 30 s).
    HttpClient http({}, m_limits);
    return http.get(QStringLiteral("http://") + m_host + path).text;
}

bool UpdateCheck::isOffered(const QString& published, const QString& programVersion)
{
    return !published.isEmpty() && published != programVersion;
}

QString UpdateCheck::question(const QString& published)
{
    return QStringLiteral("Хотите скачать новую версию бота ") + published + QLatin1Char('?');
}

bool UpdateCheck::isWebAddress(const QString& address)
{
    // Trimming drops a line break at the file's end, which strict parsing would reject.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace vortak
