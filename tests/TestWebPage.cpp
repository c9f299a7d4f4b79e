// SPDX-License-Identifier: GPL-3.0-or-later
// The control page as the core library carries it (:/web/): every file there, everything the page
// names found beside it, and no outside address that a browser would load.
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace
{
// A file that can't be opened comes back as an empty string, not as an error, so a caller must
// check the text before it trusts a search that finds nothing.
QString resource(const QString& name)
{
    QFile file(QStringLiteral(":/web/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Gives one capture group of each match, in text order and with duplicates kept. The pattern needs
// a group of that number, or the entries are null strings.
QStringList matches(const QString& text, const QString& pattern, int group = 1)
{
    QStringList found;
    auto it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured(group);
    return found;
}

// Feeds the rows of noOutsideAddress(). A page file added to the library is scanned for addresses
// once it is listed here.
const QStringList PageFiles = {
    QStringLiteral("index.html"), QStringLiteral("app.js"), QStringLiteral("app.css"), QStringLiteral("icon.svg")};
} // namespace

class TestWebPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filesAreInTheLibrary_data();
    void filesAreInTheLibrary();
    void pageNamesOnlyItsOwnFiles();
    void noOutsideAddress_data();
    void noOutsideAddress();
    void scriptFindsEveryElementItNames();
};

void TestWebPage::filesAreInTheLibrary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mustHold");
    QTest::newRow("page") << QStringLiteral("index.html") << QStringLiteral("<html lang=\"ru\">");
    QTest::newRow("script") << QStringLiteral("app.js") << QStringLiteral("EventSource('/api/events')");
    QTest::newRow("styles") << QStringLiteral("app.css") << QStringLiteral("prefers-color-scheme");
    QTest::newRow("icon") << QStringLiteral("icon.svg") << QStringLiteral("<svg");
}

void TestWebPage::filesAreInTheLibrary()
{
    QFETCH(QString, name);
    QFETCH(QString, mustHold);
    QVERIFY2(resource(name).contains(mustHold), qPrintable(QStringLiteral(":/web/%1 lacks %2").arg(name, mustHold)));
}

void TestWebPage::pageNamesOnlyItsOwnFiles()
{
    const QString page = resource(QStringLiteral("index.html"));
    // Sees double-quoted attributes only. The value is appended to ":/web/" as it stands, so
    // href="app.css" is looked up as ":/web/app.css".
    const QStringList named = matches(page, QStringLiteral("(?:src|href)=\"([^\"]*)\""));
    QVERIFY(named.size() >= 3); // the icon, the styles, the script
    for (const QString& name : named)
        QVERIFY2(
            QFile::exists(QStringLiteral(":/web/") + name), qPrintable(name + QStringLiteral(" is not in :/web/")));
}

void TestWebPage::noOutsideAddress_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : PageFiles)
        QTest::newRow(qPrintable(name)) << name;
}

void TestWebPage::noOutsideAddress()
{
    QFETCH(QString, name);
    const QString text = resource(name);
    // Must come before the scans: a missing file reads as empty text and would pass each of them.
    QVERIFY(!text.isEmpty());
    // An address with a host, with or without its scheme; SVG's namespace is a name, never loaded.
    const QStringList addresses =
        matches(text, QStringLiteral("((?:[a-z]+:)?//[A-Za-z0-9][A-Za-z0-9.-]*[^\\s\"'`)]*)"));
    for (const QString& address : addresses)
        QVERIFY2(
            address == QStringLiteral("http://www.w3.org/2000/svg"), qPrintable(name + QStringLiteral(": ") + address));
    QVERIFY2(!text.contains(QStringLiteral("@import")), qPrintable(name));
    // The optional opening quote stays outside the group, so url("icon.svg") and url(icon.svg)
    // both give icon.svg. A target that is not a file beside the page, such as a data: one, fails
    // the row.
    for (const QString& url : matches(text, QStringLiteral("url\\(\\s*['\"]?([^'\")]*)")))
        QVERIFY2(QFile::exists(QStringLiteral(":/web/") + url), qPrintable(name + QStringLiteral(": url(") + url));
}

void TestWebPage::scriptFindsEveryElementItNames()
{
    const QString page = resource(QStringLiteral("index.html"));
    const QString script = resource(QStringLiteral("app.js"));
    const QStringList pageIds = matches(page, QStringLiteral("\\bid=\"([^\"]+)\""));
    const QSet<QString> ids(pageIds.cbegin(), pageIds.cend());
    // Ids of elements the script creates itself; the page need not hold them.
    const QStringList made = matches(script, QStringLiteral("\\bid: '([^']+)'"));
    // Finds literal $('...') calls. An id put together at run time is not seen here, which is why
    // the switches are added separately below.
    QStringList named = matches(script, QStringLiteral("\\$\\('([^']+)'\\)"));
    // The switches by their keys: the element of each is "sw-" and "next-" with the key.
    for (const QString& key :
        matches(script, QStringLiteral("\\b(\\w+): '(?:Автовыполнение|Автопрохождение|Атаковать)'")))
        named << QStringLiteral("sw-") + key << QStringLiteral("next-") + key;
    // Guards the patterns themselves: if the script's style changed and they matched nothing, the
    // loop below would pass without checking an id.
    QVERIFY(named.size() > 20);
    for (const QString& id : named)
        QVERIFY2(ids.contains(id) || made.contains(id), qPrintable(QStringLiteral("no element with id ") + id));
}

QTEST_GUILESS_MAIN(TestWebPage)
#include "TestWebPage.moc"
