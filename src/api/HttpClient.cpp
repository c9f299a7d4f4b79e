// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/HttpClient.h"

#include "api/ReplyDecoding.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>

namespace vortak
{

namespace
{

using Clock = std::chrono::steady_clock;

constexpr char UserAgent[] = "Mozilla/5.0 (Windows NT 6.1; rv:10.0.2) Gecko/20100101 Firefox/10.0.2";
constexpr char AcceptHeader[] = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr char AcceptLanguageHeader[] = "Accept-Language: ru-ru,ru;q=0.8,en-us;q=0.5,en;q=0.3";
constexpr char AcceptEncoding[] = "gzip, deflate";
constexpr char FormContentType[] = "Content-Type: application/x-www-form-urlencoded";
// curl would otherwise ask for "100-continue" on larger bodies and wait for it.
constexpr char NoExpect[] = "Expect:";

// curl_global_init is not thread-safe and must run before any thread uses curl: the first client
// does it, under the guard of a function-local static.
bool ensureCurlGlobalInit()
{
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

// The header lists are the same for every client and curl only reads them: built once per process
// instead of twice per request.
struct HeaderLists
{
    curl_slist* post = nullptr;
    curl_slist* get = nullptr;

    HeaderLists()
    {
        ensureCurlGlobalInit();
        for (curl_slist** list : {&post, &get}) {
            *list = curl_slist_append(*list, AcceptHeader);
            *list = curl_slist_append(*list, AcceptLanguageHeader);
            if (list == &post)
                *list = curl_slist_append(*list, FormContentType);
            *list = curl_slist_append(*list, NoExpect);
        }
    }
    ~HeaderLists()
    {
        curl_slist_free_all(post);
        curl_slist_free_all(get);
    }
    HeaderLists(const HeaderLists&) = delete;
    HeaderLists& operator=(const HeaderLists&) = delete;
};

const HeaderLists& headerLists()
{
    static const HeaderLists lists;
    return lists;
}

HttpFailure failureOf(CURLcode result)
{
    switch (result) {
    case CURLE_OK:
        return HttpFailure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
        return HttpFailure::NameNotFound;
    case CURLE_COULDNT_CONNECT:
        return HttpFailure::Refused;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailure::TimedOut;
    default:
        return HttpFailure::BrokenTransfer;
    }
}

} // namespace

class HttpClient::Impl final
{
public:
    Impl(const QString& referer, HttpLimits limits);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    HttpReply exchange(const QString& url, const QByteArray* postBody);
    void abort();

private:
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static int onRequestReady(
        void* self, char* connPrimaryIp, char* connLocalIp, int connPrimaryPort, int connLocalPort);
    HttpFailure runTransfer();

    const QByteArray m_referer;
    const HttpLimits m_limits;
    CURL* m_easy = nullptr;
    CURLM* m_multi = nullptr;
    const HeaderLists& m_headers;
    std::atomic<bool> m_aborted{false};

    // State of the exchange under way.
    QByteArray m_received;
    bool m_tooLarge = false;
    bool m_requestSent = false;
    Clock::time_point m_lastActivity; ///< the end of the last wait that the connection ended
};

HttpClient::Impl::Impl(const QString& referer, HttpLimits limits)
    : m_referer(referer.toUtf8())
    , m_limits(limits)
    , m_headers(headerLists())
{
    if (!ensureCurlGlobalInit())
        return;
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
    if (m_easy == nullptr || m_multi == nullptr)
        return;

    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Only the game's own addresses are used: no proxy from the environment.
    curl_easy_setopt(m_easy, CURLOPT_PROXY, "");
    curl_easy_setopt(m_easy, CURLOPT_USERAGENT, UserAgent);
    curl_easy_setopt(m_easy, CURLOPT_ACCEPT_ENCODING, AcceptEncoding);
    if (!m_referer.isEmpty())
        curl_easy_setopt(m_easy, CURLOPT_REFERER, m_referer.constData());
    curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_limits.connectTimeoutMs));
    // curl ends the transfer at this deadline itself; curl_multi_poll wakes for it.
    curl_easy_setopt(m_easy, CURLOPT_TIMEOUT_MS, static_cast<long>(m_limits.totalTimeoutMs));
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &Impl::onBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_PREREQFUNCTION, &Impl::onRequestReady);
    curl_easy_setopt(m_easy, CURLOPT_PREREQDATA, this);
}

HttpClient::Impl::~Impl()
{
    if (m_multi != nullptr)
        curl_multi_cleanup(m_multi);
    if (m_easy != nullptr)
        curl_easy_cleanup(m_easy);
}

size_t HttpClient::Impl::onBody(char* data, size_t size, size_t count, void* self)
{
    auto* impl = static_cast<Impl*>(self);
    const size_t bytes = size * count;
    if (impl->m_received.size() + static_cast<qint64>(bytes) > impl->m_limits.maxBodyBytes) {
        // Returning less than given makes curl end the transfer: the rest is never read.
        impl->m_tooLarge = true;
        return 0;
    }
    impl->m_received.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

int HttpClient::Impl::onRequestReady(void* self, char*, char*, int, int)
{
    // Connected: from now on the read time-out applies.
    auto* impl = static_cast<Impl*>(self);
    impl->m_requestSent = true;
    impl->m_lastActivity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

HttpFailure HttpClient::Impl::runTransfer()
{
    // The read time-out is timed here, as the longest wait for the connection: curl's own
    // low-speed limit only starts counting late on a POST with a body, and its callbacks come per
    // whole header line or per decoded piece of the body, so a server that sends a byte a second
    // could look silent for as long as a line or a compressed block takes.
    const auto readTimeout = std::chrono::milliseconds(m_limits.readTimeoutMs);
    int running = 0;
    for (;;) {
        if (curl_multi_perform(m_multi, &running) != CURLM_OK)
            return HttpFailure::BrokenTransfer;
        if (running == 0)
            break;
        // The program is closing: nobody reads the reason.
        if (m_aborted.load())
            return HttpFailure::BrokenTransfer;
        int waitMs = 1000;
        if (m_requestSent) {
            const auto left = m_lastActivity + readTimeout - Clock::now();
            if (left <= Clock::duration::zero())
                return HttpFailure::TimedOut;
            const auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            waitMs = static_cast<int>(std::clamp<decltype(leftMs)>(leftMs, 1, waitMs));
        }
        // Events are counted only on curl's own sockets (never for a wakeup): data or the end of
        // the reply came in, or the request could go on out. Either ends one wait for the server.
        int events = 0;
        if (curl_multi_poll(m_multi, nullptr, 0, waitMs, &events) != CURLM_OK)
            return HttpFailure::BrokenTransfer;
        if (events > 0)
            m_lastActivity = Clock::now();
    }
    int pending = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &pending)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy)
            return failureOf(message->data.result);
    }
    return HttpFailure::BrokenTransfer;
}

HttpReply HttpClient::Impl::exchange(const QString& url, const QByteArray* postBody)
{
    if (m_easy == nullptr || m_multi == nullptr || m_aborted.load())
        return {{}, HttpFailure::BrokenTransfer};

    const QByteArray urlBytes = url.toUtf8();
    curl_easy_setopt(m_easy, CURLOPT_URL, urlBytes.constData());
    if (postBody != nullptr) {
        curl_easy_setopt(m_easy, CURLOPT_POST, 1L);
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDS, postBody->constData());
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
        curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers.post);
    } else {
        curl_easy_setopt(m_easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers.get);
    }

    m_received.clear();
    m_tooLarge = false;
    m_requestSent = false;
    m_lastActivity = Clock::now();

    if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK)
        return {{}, HttpFailure::BrokenTransfer};
    HttpReply reply;
    reply.failure = runTransfer();
    curl_multi_remove_handle(m_multi, m_easy);

    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    // Our own refusal of the rest ends the transfer as a write error.
    if (m_tooLarge)
        reply.failure = HttpFailure::TooLarge;
    // A redirect is not followed and its body is not the page asked for: only 2xx is a reply.
    else if (!reply.failed() && (status < 200 || status >= 300))
        reply.failure = HttpFailure::ErrorStatus;
    if (!reply.failed()) {
        char* contentType = nullptr;
        curl_easy_getinfo(m_easy, CURLINFO_CONTENT_TYPE, &contentType);
        reply.text =
            decodeReplyBody(m_received, contentType == nullptr ? QByteArrayView() : QByteArrayView(contentType));
    }
    // Nothing of this reply may linger into the next exchange of a reused client.
    m_received = QByteArray();
    return reply;
}

void HttpClient::Impl::abort()
{
    m_aborted.store(true);
    if (m_multi != nullptr)
        curl_multi_wakeup(m_multi);
}

QString describeHttpFailure(HttpFailure failure)
{
    switch (failure) {
    case HttpFailure::None:
        return QStringLiteral("ответ получен");
    case HttpFailure::Refused:
        return QStringLiteral("сервер не принял соединение");
    case HttpFailure::NameNotFound:
        return QStringLiteral("имя сервера не найдено");
    case HttpFailure::TimedOut:
        return QStringLiteral("сервер не ответил вовремя");
    case HttpFailure::ErrorStatus:
        return QStringLiteral("сервер ответил кодом ошибки");
    case HttpFailure::BrokenTransfer:
        return QStringLiteral("связь оборвалась во время обмена");
    case HttpFailure::TooLarge:
        return QStringLiteral("ответ сервера слишком велик");
    }
    return {};
}

HttpClient::HttpClient(const QString& referer, HttpLimits limits)
    : m_impl(std::make_unique<Impl>(referer, limits))
{ }

HttpClient::~HttpClient() = default;

HttpReply HttpClient::post(const QString& url, const QStringList& fields)
{
    const QByteArray body = encodeFormFields(fields);
    return m_impl->exchange(url, &body);
}

HttpReply HttpClient::get(const QString& url)
{
    return m_impl->exchange(url, nullptr);
}

void HttpClient::abort()
{
    m_impl->abort();
}

} // namespace vortak
