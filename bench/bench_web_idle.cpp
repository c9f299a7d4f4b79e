// SPDX-License-Identifier: GPL-3.0-or-later
// What the control server costs while no client is connected: the resident memory it adds (its
// thread, the library's pools, the watchdog) and the CPU time and wake-ups of the whole process
// over an idle period. Run:
//   build/bench/bench_web_idle [SECONDS]   # SECONDS defaults to 30
#include "web/HttpServer.h"
#include "web/WebPassword.h"

#include <QCoreApplication>
#include <QFile>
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
    return 0;
}
