// SPDX-License-Identifier: GPL-3.0-or-later
// The update check's fetches against the stand-in update site.
#include "SimServer.h"
#include "session/UpdateCheck.h"

#include <QElapsedTimer>
#include <QTest>

using namespace vortak;
using vortak::sim::Fault;
using vortak::sim::SimServer;

// Serves a version text and a download text from a local SimServer and checks what UpdateCheck
// makes of them. A text of up to 4096 bytes comes back unchanged, while one that is longer or too
// slow comes back as an empty string. The two files are fetched independently, so one can fail
// while the other is read. The test of web addresses calls a static function and makes no fetch.
class TestUpdateCheck final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void filesUpToTheirLimit_data();
    void filesUpToTheirLimit();
    void hugeVersionFileIsNoOffer();
    void deadlineEndsATricklingFile();
    void onlyWebAddressesOpen_data();
    void onlyWebAddressesOpen();

private:
    SimServer m_sim;
};

void TestUpdateCheck::initTestCase()
{
    // A failed check in initTestCase makes Qt Test skip the test functions, so none of them runs
    // without its server.
    QVERIFY(m_sim.start());
}

// Qt Test calls this before each data row as well, so rows don't see the scripts and requests of
// the row before.
void TestUpdateCheck::init()
{
    m_sim.clearScripts();
    m_sim.clearRequests();
}

void TestUpdateCheck::filesUpToTheirLimit_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("download");
    QTest::addColumn<bool>("versionRead");
    QTest::addColumn<bool>("downloadRead");

    // The part up to the last slash has 20 characters, so 4076 letters fill it up to exactly 4096
    // bytes.
    const QString address = "http://example.test/" + QString(4096 - 20, QLatin1Char('a'));
    QTest::newRow("short texts, as published")
        << QStringLiteral(" 1.0.1.0\r\n") << QStringLiteral("http://e.test/v.zip") << true << true;
    // The limit itself is still allowed: 4096 bytes are read, 4097 in the next two rows are not.
    QTest::newRow("both at the limit") << QString(4096, QLatin1Char('9')) << address << true << true;
    QTest::newRow("version one byte over") << QString(4097, QLatin1Char('9')) << address << false << true;
    QTest::newRow("download one byte over") << QStringLiteral("1.0.1.0") << address + QLatin1Char('x') << true << false;
    // The limit counts bytes, not characters: 2049 Cyrillic letters are 4098 bytes.
    QTest::newRow("cyrillic over in bytes") << QString(2049, QChar(0x0416)) << QString() << false << false;
}

void TestUpdateCheck::filesUpToTheirLimit()
{
    QFETCH(QString, version);
    QFETCH(QString, download);
    QFETCH(bool, versionRead);
    QFETCH(bool, downloadRead);

    m_sim.setUpdateFiles(version, download);
    const UpdateCheck check(m_sim.address());
    // The text is expected as served, untrimmed: the first row's leading space and line break must
    // come back too. A refused text is expected as an empty string.
    QCOMPARE(check.GetVersion(), versionRead ? version : QString());
    QCOMPARE(check.downloadAddress(), downloadRead ? download : QString());
}

void TestUpdateCheck::hugeVersionFileIsNoOffer()
{
    // 15 MiB once froze the start and asked an unreadable question: now it is a failed fetch, fast.
    m_sim.setUpdateFiles(QString(15 * 1024 * 1024, QLatin1Char('1')), QStringLiteral("http://e.test/v.zip"));
    const UpdateCheck check(m_sim.address());
    QElapsedTimer timer;
    timer.start();
    const QString published = check.GetVersion();
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(published, QString());
    // The empty string of a failed fetch must not count as a version newer than the running one,
    // or the user would be asked about nothing.
    QVERIFY(!UpdateCheck::isOffered(published, QStringLiteral("1.0.0.9")));
}

void TestUpdateCheck::deadlineEndsATricklingFile()
{
    m_sim.setUpdateFiles(QStringLiteral("1.0.1.0"), QStringLiteral("http://e.test/v.zip"));
    m_sim.setFault(QStringLiteral("/Vortak/version.txt"), Fault::Trickle);
    HttpLimits limits;
    // Limits the whole fetch, not the pause between two pieces, so a file that keeps trickling in
    // can't extend it.
    limits.totalTimeoutMs = 2500;
    const UpdateCheck check(m_sim.address(), limits);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(check.GetVersion(), QString());
    const qint64 elapsed = timer.elapsed();
    // The lower bound, 100 ms under the limit, shows that the deadline ended the fetch and not an
    // early failure. The upper one leaves two seconds for a slow machine.
    QVERIFY2(elapsed >= 2400 && elapsed < 4500, qPrintable(QString::number(elapsed)));
    // The fault is set for version.txt alone, so the same object must still fetch the other file
    // after its timeout.
    QCOMPARE(check.downloadAddress(), QStringLiteral("http://e.test/v.zip"));
}

// An address opens if its scheme is http or https in either case, its host is not empty and its
// port is valid. A line break at the end is tolerated, a space inside is not.
void TestUpdateCheck::onlyWebAddressesOpen_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("http") << QStringLiteral("http://e.test/v.zip") << true;
    QTest::newRow("https with a port") << QStringLiteral("https://e.test:8443/Vortak/v.zip") << true;
    QTest::newRow("scheme in capitals") << QStringLiteral("HTTPS://E.TEST/v.zip") << true;
    QTest::newRow("as published, with a line break") << QStringLiteral("http://e.test/v.zip\r\n") << true;
    // The browser would make a host of "foo" or of nothing: the download file said no such thing.
    QTest::newRow("http without a host") << QStringLiteral("http:foo") << false;
    QTest::newRow("https, empty host") << QStringLiteral("https:///v.zip") << false;
    QTest::newRow("no scheme") << QStringLiteral("e.test/v.zip") << false;
    QTest::newRow("a local file") << QStringLiteral("file:///bin/sh") << false;
    QTest::newRow("ftp") << QStringLiteral("ftp://e.test/v.zip") << false;
    QTest::newRow("a script") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("scheme of which http is a part") << QStringLiteral("httpx://e.test/v.zip") << false;
    QTest::newRow("port out of range") << QStringLiteral("http://e.test:99999/v.zip") << false;
    QTest::newRow("a space inside") << QStringLiteral("http://e.test/new version.zip") << false;
    QTest::newRow("not an address at all") << QStringLiteral("<html>404</html>") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestUpdateCheck::onlyWebAddressesOpen()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    QCOMPARE(UpdateCheck::isWebAddress(address), opens);
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "TestUpdateCheck.moc"
