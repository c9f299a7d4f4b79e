// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api/HttpClient.h"

#include <QString>

namespace vortak
{

/// Compares the program's version with the one its maker publishes on the update site.
class UpdateCheck final
{
public:
    /// The published files are a few bytes; a longer body is a failed fetch, not a question.
    static constexpr qint64 MaxFileBytes = 4096;

    /// host or host:port of the update site; empty turns the check off. limits bound each fetch (the
    /// time-outs of the game's requests); the body is capped at MaxFileBytes whatever they say.
    explicit UpdateCheck(QString updateHost, HttpLimits limits = {});

    bool isEnabled() const { return !m_host.isEmpty(); }

    /// The running program's version, four numbers joined by points, "?.?.?.?" when unknown.
    static QString GetFileVersion();
    /// The body of /Vortak/version.txt as it stands, or the empty text on any failure or when off.
    QString GetVersion() const;
    /// The body of /Vortak/download.txt, or the empty text.
    QString downloadAddress() const;

    /// Any difference of the texts is an update; an empty published text is none.
    static bool isOffered(const QString& published, const QString& programVersion);
    static QString question(const QString& published);
    /// Only http and https addresses are opened in the browser.
    static bool isWebAddress(const QString& address);

private:
    QString fetch(const QString& path) const;

    QString m_host;
    HttpLimits m_limits;
};

} // namespace vortak
