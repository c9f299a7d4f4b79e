// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>

using namespace vortak;

class TestTerminationSignals final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalsArriveOnTheEventLoop_data();
    void signalsArriveOnTheEventLoop();
};

void TestTerminationSignals::signalsArriveOnTheEventLoop_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM (systemctl stop, logout)") << int(SIGTERM);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
}

// The process lives on (the handler only reports) and the report comes through the event loop,
// where ending the program is safe; a second signal is reported again.
void TestTerminationSignals::signalsArriveOnTheEventLoop()
{
    QFETCH(int, signalNumber);
    TerminationSignals signals;
    QVERIFY(signals.isInstalled());
    QSignalSpy spy(&signals, &TerminationSignals::received);
    QCOMPARE(::raise(signalNumber), 0);
    QCOMPARE(spy.count(), 0);
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
    ::raise(signalNumber);
    QTRY_COMPARE(spy.count(), 2);
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "TestTerminationSignals.moc"
