// SPDX-License-Identifier: GPL-3.0-or-later
// What only Windows has: the per-user protection of the stored key, the Run value of the autostart
// and the end of a Windows session. Run under Wine here.
#include "shell/process/Autostart.h"
#include "shell/process/TerminationSignals.h"
#include "shell/secrets/KeyProtection.h"

#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <windows.h>

using namespace vortak;

namespace
{
constexpr auto RunKey = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr auto EntryName = "Vortak by Ostrel";

// What reg.exe, the system's own tool, finds under the Run key for our value; empty when none.
QString runValueSeenByReg()
{
    QProcess reg;
    reg.start(QStringLiteral("reg"),
        {QStringLiteral("query"), QLatin1String(RunKey), QStringLiteral("/v"), QLatin1String(EntryName)});
    if (!reg.waitForFinished(30000) || reg.exitCode() != 0)
        return {};
    for (const QString& line : QString::fromLocal8Bit(reg.readAllStandardOutput()).split(u'\n')) {
        const qsizetype at = line.indexOf(QLatin1String("REG_SZ"));
        if (line.contains(QLatin1String(EntryName)) && at >= 0)
            return line.mid(at + 6).trimmed();
    }
    return {};
}
} // namespace

class TestWindowsPlatform final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void protectionRoundTrip_data();
    void protectionRoundTrip();
    void damagedProtectedValueReadsEmpty_data();
    void damagedProtectedValueReadsEmpty();
    void runValueWrittenAndRemoved();
    void sessionEndComesAsTermination();

private:
    QVariant m_runValueBefore;
};

void TestWindowsPlatform::initTestCase()
{
    // The player's own autostart value, should the test run on a real machine, is put back after.
    m_runValueBefore = QSettings(QLatin1String(RunKey), QSettings::NativeFormat).value(QLatin1String(EntryName));
}

void TestWindowsPlatform::cleanupTestCase()
{
    QSettings key(QLatin1String(RunKey), QSettings::NativeFormat);
    if (m_runValueBefore.isValid())
        key.setValue(QLatin1String(EntryName), m_runValueBefore);
    else
        key.remove(QLatin1String(EntryName));
}

void TestWindowsPlatform::protectionRoundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("hex key") << QStringLiteral("0123456789abcdef0123456789abcdef");
    QTest::newRow("Cyrillic and blanks") << QStringLiteral(" ключ с пробелами ");
    QTest::newRow("long") << QString(4096, u'k');
}

// The key is kept with the per-user protection of the system, never as a keyring entry or in clear;
// another user's or another machine's value cannot be opened by this user (the system's own rule:
// Wine protects with one built-in secret, so here it would open, and that case is not tested).
void TestWindowsPlatform::protectionRoundTrip()
{
    QFETCH(QString, key);
    const QString stored = protectAuth(QStringLiteral("auth [main] C:/Vortak/config.ini"), key);
    QVERIFY2(stored.startsWith(QLatin1String("$vortak1$dpapi$")), qPrintable(stored));
    QVERIFY(!stored.contains(key));
    const UnprotectedAuth read = readAuth(stored);
    QVERIFY(read.readable);
    QCOMPARE(read.key, key);
    QVERIFY2(protectAuth({}, key) != stored, "each protection is salted anew");
}

void TestWindowsPlatform::damagedProtectedValueReadsEmpty_data()
{
    const QString good = protectAuth({}, QStringLiteral("0123456789abcdef"));
    QTest::addColumn<QString>("stored");
    QString flipped = good;
    flipped[flipped.size() - 5] = flipped[flipped.size() - 5] == u'A' ? u'B' : u'A';
    QTest::newRow("a character changed") << flipped;
    QTest::newRow("cut short") << good.left(good.size() - 20);
    QTest::newRow("no data") << QStringLiteral("$vortak1$dpapi$");
    QTest::newRow("not base64") << QStringLiteral("$vortak1$dpapi$!!!");
    QTest::newRow("a sealed value of Linux") << QStringLiteral("$vortak1$sealed$AAAA");
}

void TestWindowsPlatform::damagedProtectedValueReadsEmpty()
{
    QFETCH(QString, stored);
    QCOMPARE(readAuth(stored).key, QString());
}

// The value is the quoted full path, with --config only when one was given, as reg.exe reads it.
void TestWindowsPlatform::runValueWrittenAndRemoved()
{
    const QString program = QStringLiteral("C:\\Program Files\\Vortak\\vortak.exe");
    QVERIFY(Autostart::enable(program));
    QVERIFY(Autostart::isEnabled());
    QCOMPARE(runValueSeenByReg(), QStringLiteral("\"C:\\Program Files\\Vortak\\vortak.exe\""));

    QVERIFY(Autostart::enable(program, {QStringLiteral("--config"), QStringLiteral("D:\\My games\\config.ini")}));
    QCOMPARE(runValueSeenByReg(),
        QStringLiteral("\"C:\\Program Files\\Vortak\\vortak.exe\" \"--config\" \"D:\\My games\\config.ini\""));

    QVERIFY(Autostart::disable());
    QVERIFY(!Autostart::isEnabled());
    QCOMPARE(runValueSeenByReg(), QString());
    QVERIFY2(Autostart::disable(), "removing a value that is not there is no failure");
}

// A log-off or shut-down ends the program as SIGTERM does on Linux, before the message that
// announces it returns; the console's Ctrl+C comes through the event loop as SIGINT.
void TestWindowsPlatform::sessionEndComesAsTermination()
{
    TerminationSignals signals;
    QVERIFY(signals.isInstalled());
    QSignalSpy spy(&signals, &TerminationSignals::received);
    const HWND window = FindWindowW(L"VortakSessionEnd", nullptr);
    QVERIFY(window);
    QCOMPARE(SendMessageW(window, WM_QUERYENDSESSION, 0, 0), LRESULT(TRUE));
    QCOMPARE(spy.count(), 0);
    SendMessageW(window, WM_ENDSESSION, FALSE, 0);
    QCOMPARE(spy.count(), 0);
    SendMessageW(window, WM_ENDSESSION, TRUE, 0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), int(SIGTERM));

    if (AllocConsole() && GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        QTRY_COMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toInt(), int(SIGINT));
    }
}

QTEST_GUILESS_MAIN(TestWindowsPlatform)
#include "TestWindowsPlatform.moc"
