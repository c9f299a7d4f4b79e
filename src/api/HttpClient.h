// SPDX-License-Identifier: GPL-3.0-or-later
// One blocking HTTP exchange over libcurl with the headers and time-outs of the game's requests.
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

/// Why an exchange gave no reply.
enum class HttpFailure {
    None,           ///< a reply came (its body may well be empty)
    Refused,        ///< the server refused the connection, or none could be made
    NameNotFound,   ///< the server's name does not resolve
    TimedOut,       ///< no connection, no data or no end of the reply within its time-out
    ErrorStatus,    ///< a status other than 2xx (a redirect included)
    BrokenTransfer, ///< the connection broke off or the reply could not be read
    TooLarge,       ///< the reply is larger than the limit
};

/// The reason as the log tells it to the player, e.g. "сервер не ответил вовремя".
QString describeHttpFailure(HttpFailure failure);

/// The result of one exchange.
struct HttpReply
{
    QString text; ///< the body decoded in its declared charset; the empty text on a failure
    HttpFailure failure = HttpFailure::None;

    bool failed() const { return failure != HttpFailure::None; }
};

/// Encodes "name=value" fields the way the game's form posts are encoded (see FormEncoding).
QByteArray encodeFormFields(const QStringList& fields);

/// A reusable client: the friend workers keep one for a whole run; Func makes one per call.
/// Not thread-safe: one thread uses one client. Never throws.
class HttpClient final
{
public:
    explicit HttpClient(const QString& referer = {}, HttpLimits limits = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// POST of the encoded fields to url; the body decoded in its declared charset (UTF-8 when
    /// none is declared), or the empty text and the reason on any failure (connect, time-out, a
    /// status other than 2xx, a broken transfer, size).
    HttpReply post(const QString& url, const QStringList& fields);
    /// Plain GET (the update site); same failure rule.
    HttpReply get(const QString& url);
    /// Makes a running exchange on another thread give up soon (the program is closing).
    void abort();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vortak
