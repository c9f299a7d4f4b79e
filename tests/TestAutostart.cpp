// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/Autostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vortak;

namespace
{

// Gives the entry's non-empty lines, or an empty list if the file cannot be opened, so a missing
// entry shows up as a failed check in the caller.
QStringList entryLines(const QString& dir)
{
    QFile file(QDir(dir).filePath(QStringLiteral("Vortak by Ostrel.desktop")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// The tests share one process-wide autostart place, which is pointed at a fresh temporary folder
// around each of them; the real autostart folder of the user stays out of it.
class TestAutostart final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void onAndOff();
    void execQuotesThePath_data();
    void execQuotesThePath();
    void carriesTheConfigArgument();
    void refusesPathsThatWouldBreakTheEntry();
    void unwritableFolderIsReported();

private:
    // Held by pointer so that init() can replace it; replacing it deletes the previous folder with
    // its content.
    std::unique_ptr<QTemporaryDir> m_home;
    // Neither "config" nor "autostart" exists at first, so a successful enable() has to create
    // both levels.
    QString dir() const { return m_home->filePath(QStringLiteral("config/autostart")); }
};

// Qt Test runs this before each test function and again before each data row, so rows cannot see
// each other's entry.
void TestAutostart::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    Autostart::setAutostartPlaceForTesting(dir());
}

// Runs after failed tests too, so the place set by init() is not left pointing at a finished
// test's folder.
void TestAutostart::cleanup()
{
    Autostart::setAutostartPlaceForTesting({});
}

void TestAutostart::onAndOff()
{
    QVERIFY(!Autostart::isEnabled());
    QVERIFY2(Autostart::disable(), "removing an entry that does not exist is no failure");

    QVERIFY(Autostart::enable(QStringLiteral("/opt/vortak/vortak")));
    QVERIFY(Autostart::isEnabled());
    const QStringList lines = entryLines(dir());
    // value(0) yields an empty string for an empty list, where an index would assert. The group
    // header has to be the first line.
    QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
    QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    QVERIFY(lines.contains(QStringLiteral("Name=Vortak by Ostrel")));
    QVERIFY(lines.contains(QStringLiteral("Icon=io.github.ostrel.Vortak"))); // the installed icon
    // The path is quoted even when it has no special character.
    QVERIFY(lines.contains(QStringLiteral("Exec=\"/opt/vortak/vortak\"")));

    // Enabling again refreshes the path (the program was moved).
    QVERIFY(Autostart::enable(QStringLiteral("/home/u/new place/vortak")));
    QVERIFY(entryLines(dir()).contains(QStringLiteral("Exec=\"/home/u/new place/vortak\"")));

    QVERIFY(Autostart::disable());
    QVERIFY(!Autostart::isEnabled());
    // Disabling must leave nothing behind in the folder, not just make isEnabled() false.
    QVERIFY(QDir(dir()).isEmpty());
    QVERIFY(Autostart::disable());
}

// Two layers of escaping add up. Inside quotes, a quote, dollar, backtick or backslash gets a
// backslash; then, as a string value, every backslash is doubled. So $ becomes \\$ and one
// backslash becomes four. A percent sign is doubled because it starts a field code. Raw literals
// show the text as it stands in the file.
void TestAutostart::execQuotesThePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("execLine");
    QTest::newRow("blanks and cyrillic") << "/home/вася/Мои программы/vortak"
                                         << "Exec=\"/home/вася/Мои программы/vortak\"";
    QTest::newRow("quote and dollar") << "/opt/a\"b$c/vortak"
                                      << R"(Exec="/opt/a\\"b\\$c/vortak")";
    QTest::newRow("backslash") << "/opt/a\\b/vortak"
                               << R"(Exec="/opt/a\\\\b/vortak")";
    QTest::newRow("percent") << "/opt/100%/vortak"
                             << "Exec=\"/opt/100%%/vortak\"";
    QTest::newRow("backtick") << "/opt/`x`/vortak"
                              << R"(Exec="/opt/\\`x\\`/vortak")";
}

void TestAutostart::execQuotesThePath()
{
    QFETCH(QString, path);
    QFETCH(QString, execLine);
    QVERIFY(Autostart::enable(path));
    const QStringList lines = entryLines(dir());
    // On failure the message shows all the lines written, joined by bars, so the wrong escaping
    // can be read off.
    QVERIFY2(lines.contains(execLine), qPrintable(lines.join(u'|')));
}

void TestAutostart::carriesTheConfigArgument()
{
    // Each argument is quoted on its own and escaped like the path; otherwise the blank in the
    // folder name would split it in two.
    QVERIFY(Autostart::enable(QStringLiteral("/opt/vortak/vortak"),
        {QStringLiteral("--config"), QStringLiteral("/home/u/Игры/второй $акк/config.ini")}));
    const QStringList lines = entryLines(dir());
    QVERIFY2(lines.contains(QStringLiteral(
                 "Exec=\"/opt/vortak/vortak\" \"--config\" \"/home/u/Игры/второй \\\\$акк/config.ini\"")),
        qPrintable(lines.join(u'|')));
    // Arguments are refused for a line break as well, since it would begin a new key in the entry.
    QVERIFY(!Autostart::enable(QStringLiteral("/opt/vortak/vortak"), {QStringLiteral("a\nExec=evil")}));
}

void TestAutostart::refusesPathsThatWouldBreakTheEntry()
{
    // A line break cannot be written inside one Exec line, so enable() fails rather than altering
    // the path.
    QVERIFY(!Autostart::enable(QStringLiteral("/opt/vortak\nX-Injected=1")));
    QVERIFY(!Autostart::enable(QString()));
    QVERIFY(!Autostart::isEnabled());
}

void TestAutostart::unwritableFolderIsReported()
{
    // A plain file named "config" makes it impossible to create config/autostart, whatever rights
    // the user running the test has.
    QFile blocker(m_home->filePath(QStringLiteral("config")));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    QVERIFY(!Autostart::enable(QStringLiteral("/opt/vortak/vortak")));
    QVERIFY(!Autostart::isEnabled());
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "TestAutostart.moc"
