// SPDX-License-Identifier: GPL-3.0-or-later
// The headless start (as the user unit runs it) on a config.ini of many accounts whose keys were
// written in clear: the time from before the application object to the first login probe that the
// stand-in server receives, with every key sealed on the way; with "sealed", a later start, whose
// keys are all sealed already. Run:
//   build/bench/bench_headless [SECTIONS] [sealed]   # 100000 sections in clear by default
#include "BenchEnvironment.h"
#include "SimServer.h"
#include "app/Headless.h"
#include "shell/secrets/KeyProtection.h"
#include "shell/settings/AppPaths.h"
#include "shell/settings/ConfigFile.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace vortak;

namespace
{
constexpr auto Account = "Демо";

QByteArray configText(int sections, const QString& server, bool sealed)
{
    AuthSealer sealer;
    const auto stored = [&](const QByteArray& key) {
        return sealed ? sealer.protect(QString::fromLatin1(key)).toLatin1() : key;
    };
    QByteArray text;
    text.reserve(sections * 120);
    text += "[programmSettings]\r\nload=manual\r\n";
    text += "lastLogin=" + QByteArray(Account) + "\r\n";
    for (int number = 1; number <= 6; ++number)
        text += "server" + QByteArray::number(number) + '=' + server.toUtf8() + "\r\n";
    for (int i = 0; i < sections - 2; ++i) {
        text += "[Игрок " + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(100000 + i)
            + "\r\nauth=" + stored("key" + QByteArray::number(i)) + "\r\nactions=0000000\r\nprison=0\r\n";
    }
    text += "[" + QByteArray(Account) + "]\r\nid=100500\r\nauth=" + stored("demo-key") + "\r\n";
    return text;
}
} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    bench::isolateFromTheUser(home);
    const int sections = argc > 1 ? std::max(2, atoi(argv[1])) : 100000;
    const bool sealed = argc > 2 && qstrcmp(argv[2], "sealed") == 0;
    // The per-user folders of the program itself, where the key file is found (and made here first).
    AppPaths::setApplicationNames();

    // The run echoes its log to standard output for the journal; the figures go to the terminal.
    const int figures = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    FILE* out = ::fdopen(figures, "w");
    if (figures < 0 || null < 0 || !out)
        return 1;

    sim::SimServer server;
    server.enableDemoGame(true);
    if (!server.start(0)) {
        std::fprintf(out, "the stand-in server cannot listen\n");
        return 1;
    }
    const QString config = home.filePath(QStringLiteral("config.ini"));
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(configText(sections, server.address(), sealed)) < 0)
            return 1;
    }
    std::fprintf(out, "config.ini: %d sections, %lld KiB, every key %s\n", sections,
        static_cast<long long>(QFile(config).size() / 1024), sealed ? "sealed already" : "in clear");
    std::fflush(out);
    ::dup2(null, STDOUT_FILENO);

    const QDateTime began = QDateTime::currentDateTimeUtc();
    QElapsedTimer timer;
    timer.start();
    QCoreApplication app(argc, argv);
    HeadlessStart start;
    CommandLine options;
    options.configOption = config;
    options.headless = true;
    const bool started = start.start(options);
    const qint64 toLoggedIn = timer.elapsed();

    qint64 toProbe = -1;
    for (const sim::RecordedRequest& request : server.requests()) {
        if (request.method == QLatin1String("office")) {
            toProbe = began.msecsTo(request.time);
            break;
        }
    }
    const ConfigFile file(config);
    const bool allSealed = file.read(QStringLiteral("Игрок 0"), QStringLiteral("auth")).startsWith(u'$')
        && file.read(QString::fromUtf8(Account), QStringLiteral("auth")).startsWith(u'$');
    const bool loggedIn = started && start.headless().isLoggedIn();
    std::fprintf(out, "start to the first login probe: %lld ms (target 2000 ms); to logged in: %lld ms%s%s\n",
        static_cast<long long>(toProbe), static_cast<long long>(toLoggedIn), allSealed ? "" : " — KEYS NOT SEALED",
        loggedIn ? "" : " — NOT LOGGED IN");
    std::fflush(out);
    // The windows end the program at once when closed; here the bench just ends.
    std::_Exit(allSealed && loggedIn && toProbe >= 0 ? 0 : 1);
}
