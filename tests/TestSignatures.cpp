// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/SignatureTable.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <array>
#include <thread>
#include <vector>

using namespace vortak;

namespace
{

// Asks for 32 characters from 0-9 and a-e. The letter f, a capital letter or an empty string
// fails.
bool isSignature(const QString& sig)
{
    // Static, so the pattern is compiled once and not for each of the thousands of signatures
    // checked.
    static const QRegularExpression shape(QStringLiteral("^[0-9a-e]{32}$"));
    return shape.match(sig).hasMatch();
}

// Written out by hand as the counterpart of the table. initTestCase compares its length with
// SignatureTable::Size, so adding a method means changing both.
const QStringList KnownMethods = {
    "buyFlask",
    "buyKey",
    "buySpell",
    "cardGameBuy",
    "cardGameFinish",
    "cardGameInit",
    "cardGamePlay",
    "collectToiletPaper",
    "doCityAction",
    "getAllBuildingRewards",
    "getAllBuildingRewardsInfo",
    "getBoss",
    "getCityInfo",
    "getFriendRatings",
    "getInfo",
    "getUsersTasks",
    "hitBoss",
    "office",
    "shaveBeard",
    "shop",
    "startBattle",
    "useAllPresents",
    "useBuff",
};

} // namespace

// Tests the random signatures of SigGen and the table that gives each known method one of them.
// initTestCase fills the shared table once, and the later cases only read it. SigGen itself is
// checked for shape, spread and use from several threads; the table for stable, distinct values
// and for an empty answer to names it does not hold.
class TestSignatures final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sigGenShapeAndSpread();
    void sigGenFromManyThreads();
    void knownMethod_data();
    void knownMethod();
    void methodsDrawnIndependently();
    void unknownMethod_data();
    void unknownMethod();

private:
    SignatureTable m_table;
};

void TestSignatures::initTestCase()
{
    QCOMPARE(KnownMethods.size(), SignatureTable::Size);
    m_table.generateSig();
}

void TestSignatures::sigGenShapeAndSpread()
{
    // 32000 characters: every one of the 15 must turn up close to 1/15 of the time, "f" never.
    std::array<int, 16> counts{};
    // A set drops duplicates, so its size of 1000 at the end proves that no signature came twice.
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString sig = SigGen();
        QVERIFY2(isSignature(sig), qPrintable(sig));
        seen.insert(sig);
        // Reads the character as a hex digit to get its slot: "7" counts in slot 7, "a" in slot
        // 10. Slot 15 exists so that an "f" could be counted.
        for (const QChar c : sig)
            ++counts[static_cast<size_t>(QString(c).toInt(nullptr, 16))];
    }
    QCOMPARE(seen.size(), 1000);
    QCOMPARE(counts[15], 0);
    for (int digit = 0; digit < 15; ++digit) {
        // 32000 / 15 is about 2133 per digit, with a standard deviation near 45. The limits lie
        // more than seven deviations away, so chance alone hardly ever fails this.
        QVERIFY2(counts[static_cast<size_t>(digit)] > 1800 && counts[static_cast<size_t>(digit)] < 2470,
            qPrintable(QStringLiteral("digit %1 drawn %2 times").arg(digit).arg(counts[static_cast<size_t>(digit)])));
    }
}

void TestSignatures::sigGenFromManyThreads()
{
    // The friend workers draw from their own threads (the thread sanitizer run watches this).
    constexpr int Threads = 8;
    constexpr int PerThread = 200;
    std::vector<QStringList> drawn(Threads);
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    for (int t = 0; t < Threads; ++t) {
        // Each thread appends to its own list, and the vector already has its full size, so no
        // lock is needed. Checks wait until later, as QVERIFY in here would merely leave the
        // lambda.
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < PerThread; ++i)
                drawn[static_cast<size_t>(t)].append(SigGen());
        });
    }
    // The lists may be read only after the joins.
    for (auto& thread : threads)
        thread.join();
    QSet<QString> all;
    for (const QStringList& list : drawn) {
        for (const QString& sig : list) {
            QVERIFY(isSignature(sig));
            all.insert(sig);
        }
    }
    // 8 threads with 200 draws each must give 1600 different signatures.
    QCOMPARE(all.size(), Threads * PerThread);
}

void TestSignatures::knownMethod_data()
{
    QTest::addColumn<QString>("method");
    for (const QString& method : KnownMethods)
        QTest::newRow(qPrintable(method)) << method;
}

void TestSignatures::knownMethod()
{
    QFETCH(QString, method);
    const QString sig = m_table.getSig(method);
    QVERIFY2(isSignature(sig), qPrintable(sig));
    // Asking twice gives the same answer: the value is drawn in generateSig, not in getSig.
    QCOMPARE(m_table.getSig(method), sig);
}

void TestSignatures::methodsDrawnIndependently()
{
    QSet<QString> sigs;
    for (const QString& method : KnownMethods)
        sigs.insert(m_table.getSig(method));
    QCOMPARE(sigs.size(), SignatureTable::Size);

    // A second table stands for another program run; its value for the same method must differ.
    SignatureTable nextRun;
    nextRun.generateSig();
    QVERIFY(nextRun.getSig("office") != m_table.getSig("office"));
}

void TestSignatures::unknownMethod_data()
{
    QTest::addColumn<QString>("method");
    // The profit requests say "Buildings", the table "Building": they go out without a signature.
    QTest::newRow("getAllBuildingsRewardsInfo") << "getAllBuildingsRewardsInfo";
    QTest::newRow("getAllBuildingsRewards") << "getAllBuildingsRewards";
    QTest::newRow("challengeToDuel") << "challengeToDuel";
    QTest::newRow("getTakeData") << "getTakeData";
    // This row and the next two show that the lookup wants the whole name in its exact case.
    QTest::newRow("other case") << "Office";
    QTest::newRow("trailing space") << "office ";
    QTest::newRow("prefix") << "get";
    QTest::newRow("empty") << "";
}

void TestSignatures::unknownMethod()
{
    QFETCH(QString, method);
    // An unknown name is no error: the caller gets an empty string.
    QCOMPARE(m_table.getSig(method), QString());
}

QTEST_GUILESS_MAIN(TestSignatures)
#include "TestSignatures.moc"
