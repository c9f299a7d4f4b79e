// SPDX-License-Identifier: GPL-3.0-or-later
// Appending to the log panel when it already holds 1,000 or 200,000 lines. Run:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_logpanel
#include "ui/LogPanel.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

using namespace vortak;

namespace
{
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

void BM_logAppend(benchmark::State& state)
{
    LogPanel panel;
    panel.resize(190, 230);
    panel.show();
    const int existing = static_cast<int>(state.range(0));
    for (int i = 0; i < existing; ++i)
        panel.appendLine(QStringLiteral("[12:34:56] Собрано 15 папирос, строка ") + QString::number(i));
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        panel.appendLine(QStringLiteral("[12:34:57] Вы успешно купили усиление ") + QString::number(++n));
        // The panel repaints between lines as it does in the running program.
        if (n % 16 == 0)
            QApplication::processEvents();
    }
    state.counters["lines"] = panel.lineCount();
    state.counters["rss_MiB"] = residentMiB();
}
} // namespace

BENCHMARK(BM_logAppend)->Arg(1000)->Arg(200000)->Unit(benchmark::kMicrosecond)->Iterations(20000);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
