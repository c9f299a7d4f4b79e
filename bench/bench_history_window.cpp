// SPDX-License-Identifier: GPL-3.0-or-later
// The window "Статистика" on a year of a busy account: the time to show the last 30 days (its
// opening) and all of it, offscreen. The year is bench_history's file (see README).
#include "shell/history/HistoryStore.h"
#include "ui/HistoryWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableWidget>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace vortak;

namespace
{
// Measures a complete window rather than bare queries. Each of 11 runs builds a new window on one
// shared store, shows it for the account, then switches its period to everything, handling pending
// events before each clock reading. The median and the worst of both steps are printed at the end,
// with the row counts of the last run.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}
} // namespace

int main(int argc, char* argv[])
{
    // Has to come before QApplication, which chooses its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    // The argument count is tested first, so argv[1] is not read when it is absent.
    if (argc < 2 || !QFileInfo::exists(QString::fromLocal8Bit(argv[1]))) {
        out << "usage: bench_history_window FILE   (FILE made by bench_history EVENTS FILE)" << Qt::endl;
        return 2;
    }
    HistoryStore store(QString::fromLocal8Bit(argv[1]));
    // Must match the account name that bench_history writes.
    const QString account = QStringLiteral("Вася");
    std::vector<double> opened;
    std::vector<double> all;
    int monthRows = 0;
    int allRows = 0;
    for (int run = 0; run < 11; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Constructed inside the timed span but destroyed at the end of the run, after both
        // readings.
        HistoryWindow window(store);
        window.showFor(account);
        QCoreApplication::processEvents();
        opened.push_back(double(timer.nsecsElapsed()) / 1e6);
        monthRows = window.table().rowCount();
        timer.restart();
        // The cast relies on the box listing the periods in the order of the enum.
        window.periodBox().setCurrentIndex(int(HistoryWindow::Period::All));
        QCoreApplication::processEvents();
        all.push_back(double(timer.nsecsElapsed()) / 1e6);
        allRows = window.table().rowCount();
    }
    out << "(" << monthRows << " rows of the month, " << allRows << " of all, with the totals)" << Qt::endl;
    out << "open the window on the last 30 days: median " << median(opened) << " ms, worst "
        << *std::max_element(opened.begin(), opened.end()) << " ms of 11 (target <= 300 ms)" << Qt::endl;
    out << "switch to Всё: median " << median(all) << " ms, worst " << *std::max_element(all.begin(), all.end())
        << " ms" << Qt::endl;
    return 0;
}
