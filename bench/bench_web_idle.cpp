// SPDX-License-Identifier: GPL-3.0-or-later
// What the control server costs while no client is connected: the resident memory it adds (its
// thread, the library's pools, the watchdog) and the CPU time and wake-ups of the whole process
// over an idle period; then, with one client logged in and its event stream open, how long an
// event takes from publish() to the client's socket (200 events, p50 and p95). Run:
//   build/bench/bench_web_idle [SECONDS]   # SECONDS defaults to 30
#include "web/HttpServer.h"
#include "web/WebPassword.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <sys/resource.h>

using namespace vortak;

namespace
{
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

struct Usage
{
    double cpuSeconds = 0;
    long voluntary = 0;
};

Usage processUsage()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw};
}

class NoCalls final : public web::Handler
{
public:
    web::Response handle(const web::Request& /*request*/) override { return {}; }
};

void settle(int ms)
{
    QTimer::singleShot(ms, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 30;
    // The hash is made before the first figure: a stored password's start does not make one.
    const QByteArray hash = web::WebPassword::hash("bench-password");
    NoCalls handler;
    settle(200);
    const long before = residentKiB();
    web::HttpServer::Options options;
    options.passwordHash = hash;
    web::HttpServer server(options, handler);
    if (!server.listen())
        return 1;
    settle(500);
    const long after = residentKiB();
    const Usage start = processUsage();
    settle(seconds * 1000);
    const Usage end = processUsage();
    QTextStream(stdout) << "control server on " << server.url() << ", no client, " << seconds << " s\n"
                        << "resident memory added: " << (after - before) << " KiB (" << before << " -> " << after
                        << " KiB)\n"
                        << "CPU time of the process while idle: " << (end.cpuSeconds - start.cpuSeconds) * 1000
                        << " ms; voluntary context switches: " << (end.voluntary - start.voluntary) << "\n";

    // The stream's latency: a client logged in, its stream open.
    QTcpSocket login;
    QByteArray answer;
    QObject::connect(&login, &QTcpSocket::readyRead, [&] { answer += login.readAll(); });
    login.connectToHost(QHostAddress(QHostAddress::LocalHost), server.port());
    const QByteArray body = R"({"password": "bench-password"})";
    login.write("POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: application/json\r\n"
                "Content-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    if (!QTest::qWaitFor([&] { return login.state() == QAbstractSocket::UnconnectedState; }, 10000))
        return 1;
    const qsizetype at = answer.indexOf("vortak_session=");
    const QByteArray cookie = answer.mid(at, answer.indexOf(';', at) - at);
    QTcpSocket stream;
    QByteArray events;
    QObject::connect(&stream, &QTcpSocket::readyRead, [&] { events += stream.readAll(); });
    stream.connectToHost(QHostAddress(QHostAddress::LocalHost), server.port());
    stream.write("GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\n\r\n");
    if (!QTest::qWaitFor([&] { return events.contains(": open"); }, 10000))
        return 1;
    // The wait sleeps in an event loop that the arrival ends: QTest::qWaitFor would add its 10 ms steps.
    QList<qint64> micros;
    QElapsedTimer clock;
    QByteArray mark;
    QEventLoop wait;
    QObject::connect(&stream, &QTcpSocket::readyRead, &wait, [&] {
        if (events.contains(mark))
            wait.quit();
    });
    for (int i = 0; i < 200; ++i) {
        mark = "\"n\":" + QByteArray::number(i) + '}';
        clock.start();
        server.publish("log", R"({"account":"bench","text":"строка журнала",)" + mark);
        QTimer::singleShot(5000, &wait, &QEventLoop::quit);
        if (!events.contains(mark))
            wait.exec();
        if (!events.contains(mark))
            return 1;
        micros.append(clock.nsecsElapsed() / 1000);
        events.clear();
    }
    std::sort(micros.begin(), micros.end());
    QTextStream(stdout) << "an event from publish() to the stream's client, 200 events: p50 " << micros[100]
                        << " us, p95 " << micros[190] << " us, max " << micros.back() << " us\n";
    return 0;
}
