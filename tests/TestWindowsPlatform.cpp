// SPDX-License-Identifier: GPL-3.0-or-later
// What only Windows has: the per-user protection of the stored key, the Run value of the autostart,
// the end of a Windows session and the programs' own resources. Run under Wine here.
#include "shell/process/Autostart.h"
#include "shell/process/TerminationSignals.h"
#include "shell/secrets/KeyProtection.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>

#include <csignal>
#include <string>
#include <vector>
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

// A value of the version details, as Properties -> Details shows it.
QString versionString(const std::vector<char>& info, const wchar_t* name)
{
    void* value = nullptr;
    UINT size = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\041904B0\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &size) || size == 0)
        return {};
    return QString::fromWCharArray(static_cast<const wchar_t*>(value)).trimmed();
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
    void programResources_data();
    void programResources();
    void configInOtherLetterCaseIsTheSameProgram_data();
    void configInOtherLetterCaseIsTheSameProgram();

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

void TestWindowsPlatform::programResources_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("vortak.exe") << QStringLiteral(VORTAK_PROGRAM);
    QTest::newRow("vortak-headless.exe") << QStringLiteral(VORTAK_HEADLESS_PROGRAM);
}

// Both programs carry what Explorer shows and what Windows reads before they run: the version
// details, the icon, and the manifest that keeps them unelevated, on this Windows's behaviour and
// sharp on a scaled screen.
void TestWindowsPlatform::programResources()
{
    QFETCH(QString, program);
    const std::wstring path = QDir::toNativeSeparators(QFileInfo(program).absoluteFilePath()).toStdWString();
    const QString fileName = QFileInfo(program).fileName();

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    QVERIFY2(size > 0, "no version details");
    std::vector<char> info(size);
    QVERIFY(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    QVERIFY(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    const QString version = QStringLiteral(VORTAK_VERSION);
    const QString fixedVersion = QStringLiteral("%1.%2.%3.%4")
                                     .arg(HIWORD(fixed->dwFileVersionMS))
                                     .arg(LOWORD(fixed->dwFileVersionMS))
                                     .arg(HIWORD(fixed->dwFileVersionLS))
                                     .arg(LOWORD(fixed->dwFileVersionLS));
    QVERIFY2(fixedVersion.startsWith(version), qPrintable(fixedVersion));
    QCOMPARE(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    QCOMPARE(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    QCOMPARE(versionString(info, L"ProductName"), QStringLiteral("Vortak"));
    QCOMPARE(versionString(info, L"CompanyName"), QStringLiteral("Ostrel"));
    QCOMPARE(versionString(info, L"FileVersion"), fixedVersion);
    QCOMPARE(versionString(info, L"ProductVersion"), fixedVersion);
    QCOMPARE(versionString(info, L"OriginalFilename"), fileName);
    QVERIFY(versionString(info, L"LegalCopyright").contains(QStringLiteral("Ostrel")));
    const QString description = versionString(info, L"FileDescription");
    QVERIFY2(description.startsWith(QStringLiteral("Vortak "))
            && description.contains(QRegularExpression(QStringLiteral("[а-я]"))),
        qPrintable(description));

    const HMODULE module =
        LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    QVERIFY(module);
    const auto unload = qScopeGuard([module] { FreeLibrary(module); });
    QVERIFY2(FindResourceW(module, L"IDI_ICON1", MAKEINTRESOURCEW(14)), "no icon");       // RT_GROUP_ICON
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    QVERIFY2(found, "no manifest");
    const QByteArray manifest(
        static_cast<const char*>(LockResource(LoadResource(module, found))), qsizetype(SizeofResource(module, found)));
    for (const char* part :
        {"level=\"asInvoker\"", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "PerMonitorV2", "true/pm"})
        QVERIFY2(manifest.contains(part), part);
}

void TestWindowsPlatform::configInOtherLetterCaseIsTheSameProgram_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("wholePath");
    QTest::addColumn<int>("code"); // the window's second start raised it; one without windows failed
    QTest::newRow("vortak.exe, the file's name in capitals") << QStringLiteral(VORTAK_PROGRAM) << false << 0;
    QTest::newRow("vortak-headless.exe, the whole path in capitals")
        << QStringLiteral(VORTAK_HEADLESS_PROGRAM) << true << 4;
}

// Windows' names match in any letter case: a second start whose --config is the running program's
// file spelt otherwise is refused, and the first runs on.
void TestWindowsPlatform::configInOtherLetterCaseIsTheSameProgram()
{
    QFETCH(QString, second);
    QFETCH(bool, wholePath);
    QFETCH(int, code);
    const QTemporaryDir dir;
    const QString config = QDir::toNativeSeparators(dir.filePath(QStringLiteral("config.ini")));
    const QString otherCase =
        wholePath ? config.toUpper() : QDir::toNativeSeparators(dir.filePath(QStringLiteral("CONFIG.INI")));
    QVERIFY(otherCase != config);

    QProcess first;
    first.start(QStringLiteral(VORTAK_PROGRAM), {QStringLiteral("--config"), config});
    QVERIFY(first.waitForStarted(5000));
    const auto stop = qScopeGuard([&first] {
        first.kill();
        first.waitForFinished(10000);
    });
    // Its log begins after the claim.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("vortak.log"))), 30000);

    QProcess again;
    again.start(second, {QStringLiteral("--config"), otherCase});
    QVERIFY(again.waitForFinished(30000));
    QCOMPARE(again.exitStatus(), QProcess::NormalExit);
    QCOMPARE(again.exitCode(), code);
    const QString said = QString::fromUtf8(again.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("уже используется запущенной программой Vortak")), qPrintable(said));
    QCOMPARE(first.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestWindowsPlatform)
#include "TestWindowsPlatform.moc"
