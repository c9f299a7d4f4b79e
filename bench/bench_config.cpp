// SPDX-License-Identifier: GPL-3.0-or-later
// A config.ini of many accounts: the program's start to the login window, the login (the probe and
// the session start, which read the file again), and "Сохранить" of one account. Run:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_config [SECTIONS] [SAVES]
#include "BenchEnvironment.h"
#include "SimServer.h"
#include "app/AppStart.h"
#include "shell/settings/ConfigFile.h"
#include "ui/TForm1.h"
#include "ui/widgets/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <vector>

using namespace vortak;

namespace
{
constexpr auto DemoAccount = "Демо";

// The count takes in the settings section and the demo account, so 100000 gives 99998 generated
// accounts between the two. It must be at least 2, which main ensures.
QByteArray configText(int sections, const QString& server)
{
    QByteArray text;
    // A generated section with a five-digit number takes 73 bytes in UTF-8, where each Cyrillic
    // letter is two, so at large counts 120 per section spares the loop any reallocation.
    text.reserve(sections * 120);
    text += "[programmSettings]\r\nload=manual\r\n";
    text += "lastLogin=" + QByteArray(DemoAccount) + "\r\n";
    for (int number = 1; number <= 6; ++number)
        text += "server" + QByteArray::number(number) + '=' + server.toUtf8() + "\r\n";
    for (int i = 0; i < sections - 2; ++i) {
        text += "[Игрок " + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(100000 + i) + "\r\nauth=key"
            + QByteArray::number(i) + "\r\nactions=0000000\r\nprison=0\r\n";
    }
    // The account in use stands last: every lookup has the whole file to go through.
    text += "[" + QByteArray(DemoAccount) + "]\r\nid=100500\r\nauth=demo-key\r\n";
    return text;
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; of an even number
// of values it gives the upper middle one, index 2 of 4.
qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed.
    bench::isolateFromTheUser(home);

    QApplication app(argc, argv);
    // Text that is no number becomes 0 in atoi and is then raised to the minimum of 2, the two
    // sections configText writes in any case.
    const int sections = argc > 1 ? std::max(2, atoi(argv[1])) : 100000;
    const int saves = argc > 2 ? std::max(1, atoi(argv[2])) : 9;
    MessageBox::setNonInteractive(true);
    QTextStream out(stdout);

    sim::SimServer server;
    server.enableDemoGame(true);
    if (!server.start(0)) {
        out << "the stand-in server cannot listen" << Qt::endl;
        return 1;
    }
    const QString config = home.filePath(QStringLiteral("config.ini"));
    {
        // The block ends the QFile's life, so its buffer is on disk before the size is taken and
        // the program opens the file.
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(configText(sections, server.address())) < 0)
            return 1;
    }
    out << "config.ini: " << sections << " sections, " << QFile(config).size() / 1024 << " KiB" << Qt::endl;

    QElapsedTimer timer;
    timer.start();
    AppStart start;
    AppStart::Options options;
    options.configOption = config;
    // Every section but programmSettings has to appear as an account, 99999 of 100000. A start
    // that loaded only part of the file would otherwise pass for a fast one.
    if (!start.start(options) || start.loginWindow().ComboBox1().count() != sections - 1) {
        out << "start failed" << Qt::endl;
        return 1;
    }
    const qint64 toLogin = timer.elapsed();
    out << "start to the login window (windows, accounts, last login): " << toLogin << " ms" << Qt::endl;

    timer.restart();
    // The login state is asked right after this call with no event loop in between, so the login
    // has to be complete when the handler returns.
    start.loginWindow().Button1Click();
    const qint64 login = timer.elapsed();
    if (!start.loginWindow().isLoggedIn()) {
        out << "login failed" << Qt::endl;
        return 1;
    }
    out << "\"Вход\" (probe and session start): " << login << " ms; start to logged in: " << toLogin + login
        << " ms (target for start to the probe: 2000 ms)" << Qt::endl;

    // "Сохранить" of the account in use, a changed id each time so that every save writes.
    TForm1& window = start.loginWindow();
    std::vector<qint64> times;
    for (int i = 0; i < saves; ++i) {
        window.Edit1().setText(QString::number(100500 + i));
        // Restarted after the field is filled, so that only the click is timed.
        timer.restart();
        window.Button3Click();
        times.push_back(timer.elapsed());
    }
    // Opened after the saves, to check the file itself instead of the window's field. Only the
    // last id counts: 100508 after 9 saves. The result also decides the exit code.
    const ConfigFile file(config);
    const bool saved =
        file.read(QString::fromUtf8(DemoAccount), QStringLiteral("id")) == QString::number(100500 + saves - 1);
    out << "\"Сохранить\" of one account, median of " << saves << ": " << median(times) << " ms (target 200 ms)"
        << (saved ? "" : " — NOT SAVED") << Qt::endl;

    times.clear();
    for (int i = 0; i < saves; ++i) {
        timer.restart();
        (void)file.read(QString::fromUtf8(DemoAccount), QStringLiteral("auth"));
        // Whole milliseconds: a read that takes less than one counts as 0.
        times.push_back(timer.elapsed());
    }
    out << "one key read, median: " << median(times) << " ms" << Qt::endl;

    times.clear();
    for (int i = 0; i < saves; ++i) {
        timer.restart();
        (void)file.sections();
        times.push_back(timer.elapsed());
    }
    out << "the section list, median: " << median(times) << " ms" << Qt::endl;

    ConfigFile writable(config);
    times.clear();
    for (int i = 0; i < saves; ++i) {
        timer.restart();
        // The value differs in each round, so no write repeats the one before it.
        writable.write(QString::fromUtf8(DemoAccount), QStringLiteral("prison"), QString::number(i));
        times.push_back(timer.elapsed());
    }
    out << "one key written, median: " << median(times) << " ms" << Qt::endl;
    // _Exit does not flush the stdio buffers, so this has to be done first.
    std::fflush(stdout);
    // The windows end the program at once when closed; here the bench just ends.
    std::_Exit(saved ? 0 : 1);
}
