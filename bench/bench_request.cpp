// SPDX-License-Identifier: GPL-3.0-or-later
// Func's cost over a bare exchange, its CPU use while a silent server keeps it waiting, and how
// soon the waiting thread wakes once a worker has ended. Prints one line per figure.
#include "SimServer.h"
#include "api/GameClient.h"
#include "api/HttpClient.h"
#include "api/MyThread.h"

#include <QCoreApplication>
#include <QThread>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <vector>

using namespace vortak;
using Clock = std::chrono::steady_clock;

namespace
{

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double microsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

size_t discard(char*, size_t size, size_t count, void* target)
{
    const size_t bytes = size * count;
    static_cast<QByteArray*>(target)->append(QByteArray(static_cast<qsizetype>(bytes), '\0'));
    return bytes;
}

// The plainest exchange libcurl can do: a new handle, so a new connection, one POST, the body kept.
bool barePost(const QByteArray& url, const QByteArray& body)
{
    CURL* curl = curl_easy_init();
    QByteArray reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    const bool ok = curl_easy_perform(curl) == CURLE_OK && !reply.isEmpty();
    curl_easy_cleanup(curl);
    return ok;
}

// The floor of the request's design, without any of our code: a new thread with a new multi handle
// and a new connection, the headers and options of a game request, the body kept, the thread joined.
bool floorPost(const QByteArray& url, const QByteArray& body, const QByteArray& referer)
{
    bool ok = false;
    std::thread worker([&] {
        CURL* curl = curl_easy_init();
        CURLM* multi = curl_multi_init();
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
        headers = curl_slist_append(headers, "Accept-Language: ru-ru,ru;q=0.8,en-us;q=0.5,en;q=0.3");
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        headers = curl_slist_append(headers, "Expect:");
        QByteArray reply;
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(
            curl, CURLOPT_USERAGENT, "Mozilla/5.0 (Windows NT 6.1; rv:10.0.2) Gecko/20100101 Firefox/10.0.2");
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
        curl_easy_setopt(curl, CURLOPT_REFERER, referer.constData());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        curl_multi_add_handle(multi, curl);
        int running = 1;
        while (running != 0 && curl_multi_perform(multi, &running) == CURLM_OK && running != 0)
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        int pending = 0;
        const CURLMsg* message = curl_multi_info_read(multi, &pending);
        ok = message != nullptr && message->data.result == CURLE_OK && !reply.isEmpty();
        curl_multi_remove_handle(multi, curl);
        curl_multi_cleanup(multi);
        curl_easy_cleanup(curl);
        curl_slist_free_all(headers);
    });
    worker.join();
    return ok;
}

double cpuMillis()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A listener that never accepts: the kernel completes the connection, the request is never read,
// and no thread of this process works on the server side.
int silentListener(quint16& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Long enough for the waiting thread to be asleep in its loop when this ends.
void stampAfterPause(Clock::time_point& endedAt)
{
    std::this_thread::sleep_for(std::chrono::microseconds(1500));
    endedAt = Clock::now();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 400;

    sim::SimServer server;
    if (!server.start()) {
        std::fprintf(stderr, "cannot start the stand-in server\n");
        return 1;
    }
    const QString reply = QStringLiteral("<result>1</result><money>12345</money>");
    server.setReply("office", reply);

    SignatureTable signatures;
    signatures.generateSig();
    ServerTable servers;
    servers.servers.fill(server.address());
    servers.referer = QStringLiteral("http://referer.test/app/index.html");
    GameClient client(servers, signatures);
    const QStringList args{"123456", "key", "office", "getidea=3"};
    const QByteArray url = GameClient::methodUrl(server.address(), "office").toUtf8();
    const QByteArray body = encodeFormFields(GameClient::formFields(args, signatures));
    const QByteArray referer = servers.referer.toUtf8();

    // Round trip, in a shuffled order each round so that all variants see the same machine load.
    // The reference shows the floor of a thread per exchange: the same client on a plain
    // std::thread that is joined, with no event loop around it.
    const QString referenceUrl = QString::fromUtf8(url);
    const QStringList referenceFields = GameClient::formFields(args, signatures);
    int failures = 0;
    std::vector<std::function<bool()>> variants{
        [&] { return client.Func(args) == reply; },
        [&] { return barePost(url, body); },
        [&] {
            HttpClient threadClient(servers.referer);
            QString text;
            std::thread worker([&] { text = threadClient.post(referenceUrl, referenceFields).text; });
            worker.join();
            return text == reply;
        },
        [&] { return floorPost(url, body, referer); },
    };
    std::vector<std::vector<double>> times(variants.size());
    std::mt19937 shuffle(12345);
    std::vector<size_t> order{0, 1, 2, 3};
    for (int i = 0; i < rounds + 20; ++i) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (const size_t v : order) {
            const auto start = Clock::now();
            failures += variants[v]() ? 0 : 1;
            if (i >= 20) // the first rounds only warm up
                times[v].push_back(microsSince(start));
        }
    }
    // Nothing else of the process may run during the silent wait measured next.
    server.stop();
    const double funcMedian = medianOf(times[0]);
    const double bareMedian = medianOf(times[1]);
    const double threadMedian = medianOf(times[2]);
    const double floorMedian = medianOf(times[3]);
    std::printf("round trip, median of %d: Func %.1f us, bare libcurl POST %.1f us, ratio %.2f (target <= 1.35); "
                "floor (new thread, new multi handle, same headers, no Qt) %.1f us, ratio %.2f, Func / floor %.2f; "
                "HttpClient on a joined std::thread %.1f us, ratio %.2f%s\n",
        rounds, funcMedian, bareMedian, funcMedian / bareMedian, floorMedian, floorMedian / bareMedian,
        funcMedian / floorMedian, threadMedian, threadMedian / bareMedian, failures ? " FAILURES" : "");

    // CPU while waiting on a server that never answers.
    quint16 silentPort = 0;
    const int silentFd = silentListener(silentPort);
    if (silentFd < 0) {
        std::fprintf(stderr, "cannot open the silent listener\n");
        return 1;
    }
    ServerTable silent;
    silent.servers.fill(QStringLiteral("127.0.0.1:") + QString::number(silentPort));
    GameClient silentClient(silent, signatures);
    const double cpuBefore = cpuMillis();
    const auto waitStart = Clock::now();
    const QString silentReply = silentClient.Func(args);
    const double waitedMs = microsSince(waitStart) / 1000.0;
    const double cpuUsed = cpuMillis() - cpuBefore;
    ::close(silentFd);
    std::printf("silent server: Func ended after %.0f ms with %s, CPU of the process %.2f ms (target <= 5)\n", waitedMs,
        silentReply.isEmpty() ? "the empty text" : "A REPLY", cpuUsed);

    // Wake: from the worker's end to the end of the wait.
    std::vector<double> wakes;
    for (int i = 0; i < std::max(rounds, 1000); ++i) {
        Clock::time_point endedAt;
        runAndWait([&] { stampAfterPause(endedAt); });
        wakes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - endedAt).count());
    }
    std::printf("wake latency, median of %zu: %.4f ms, 90th percentile %.4f ms (target <= 0.1 median)\n", wakes.size(),
        medianOf(wakes), [&] {
            std::sort(wakes.begin(), wakes.end());
            return wakes[wakes.size() * 9 / 10];
        }());
    return failures == 0 && silentReply.isEmpty() ? 0 : 1;
}
