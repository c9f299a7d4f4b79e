// SPDX-License-Identifier: GPL-3.0-or-later
// One blocking HTTP exchange over libcurl with the game client's headers and time-outs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

namespace vortak
{

/// Bounds every exchange: a silent server must never hang a run.
struct HttpLimits
{
    int connectTimeoutMs = 5100;
    int readTimeoutMs = 5000;               // longest pause between two received bytes
    int totalTimeoutMs = 30000;             // the whole exchange: a server that drips never trips the read time-out
    qint64 maxBodyBytes = 16 * 1024 * 1024; // after decompression; a larger reply is a failure
};

/// Encodes "name=value" fields the way the game's form posts are encoded (see FormEncoding).
QByteArray encodeFormFields(const QStringList& fields);

/// A reusable client: the friend workers keep one for a whole run; Func makes one per call.
/// Not thread-safe: one thread uses one client. Never throws.
class HttpClient final
{
public:
    explicit HttpClient(QString referer = {}, HttpLimits limits = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// POST of the encoded fields to url; the body decoded in its declared charset (UTF-8 when
    /// none is declared), or the empty text on any failure (connect, time-out, a status other than 2xx,
    /// size).
    QString post(const QString& url, const QStringList& fields);
    /// Plain GET (the update site); same failure rule.
    QString get(const QString& url);
    /// Makes a running exchange on another thread give up soon (the program is closing).
    void abort();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vortak
