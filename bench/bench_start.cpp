// SPDX-License-Identifier: GPL-3.0-or-later
// Start to the login window shown, and the resident memory after a login, in one process with the
// program's own start code against the demo's stand-in server. Run:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_start [runs]
#include "BenchEnvironment.h"
#include "app/AppStart.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/widgets/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <vector>

using namespace vortak;

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    bench::isolateFromTheUser(home);

    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    MessageBox::setNonInteractive(true);
    QTextStream out(stdout);

    std::vector<qint64> shown;
    long rssAfterLogin = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto start = std::make_unique<AppStart>();
        AppStart::Options options;
        options.demo = true;
        if (!start->start(options)) {
            out << "start failed" << Qt::endl;
            return 1;
        }
        if (!QTest::qWaitForWindowExposed(&start->loginWindow(), 5000)) {
            out << "login window not shown" << Qt::endl;
            return 1;
        }
        shown.push_back(run == 0 ? sinceStart.elapsed() : timer.elapsed());
        if (run == 0) {
            out << "first start (QApplication included) to login window shown: " << shown.back() << " ms" << Qt::endl;
            start->loginWindow().Button1Click();
            if (!start->loginWindow().isLoggedIn()) {
                out << "login failed" << Qt::endl;
                return 1;
            }
            QTest::qWait(200);
            rssAfterLogin = bench::residentKiB();
        }
    }
    std::sort(shown.begin() + 1, shown.end());
    if (runs > 1)
        out << "later starts (windows and demo server) to login window shown, median: "
            << shown[1 + (shown.size() - 1) / 2] << " ms over " << runs - 1 << " runs" << Qt::endl;
    out << "resident memory after a login: " << rssAfterLogin / 1024.0 << " MiB" << Qt::endl;
    std::fflush(stdout);
    // The windows end the program at once when closed; here the bench just ends.
    std::_Exit(0);
}
