// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/WindowSettings.h"
#include "shell/settings/ProgramSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <array>

using namespace vortak;

namespace
{
// Checks that WindowSettings carries saved settings from config.ini into the main window's
// features and the settings dialog, and back again. Three fakes take the place of the real windows
// and the autostart entry: they hold plain state, and some also record presses or requests. A
// typical load test writes a config file into a temporary folder, runs the load, then reads the
// result from the fakes, while the save tests set up the fakes first and read the file afterwards.
// The fixture shares the folder and the fakes between its helpers and tests, and renews them
// before a test runs.
const QString Account = QStringLiteral("Вася");

/// The features as plain state; each toggle behaves as its button does.
struct FakeFeatures final : WindowFeatures
{
    // Positions run from 1 to 6 in the interface but are stored from 0, so position 1 is marks[0].
    // With at(), a position of 0 or 7 throws instead of touching other memory.
    std::array<bool, 6> marks{};
    bool autoExecution = false;
    // -1 means that no mission is selected; valid indexes run from 0 to prisonCount - 1, here 0 to
    // 7.
    int prison = -1;
    int prisonCount = 8;
    bool night = false;
    bool presents = false;
    bool walk = false;
    // 0 means no hit chosen. The setter can't bring it back to 0, so only a new FakeFeatures
    // clears a choice.
    int hit = 0;
    bool attack = false;
    // A recognisable starting line lets a test tell a queue that was left alone from one that was
    // replaced.
    QStringList queue{QStringLiteral("old line")};
    // The toggles add their button's name here, so a test can count presses as well as look at the
    // resulting state.
    QStringList calls;

    bool actionMarked(int position) const override { return marks.at(static_cast<size_t>(position - 1)); }
    void setActionMarked(int position, bool marked) override { marks.at(static_cast<size_t>(position - 1)) = marked; }
    bool autoExecutionOn() const override { return autoExecution; }
    void toggleAutoExecution() override
    {
        // Logged before the check, so a press that changes nothing still shows up. The "none
        // marked, switch on" row relies on this: it expects a press, yet auto-execution stays off.
        calls << QStringLiteral("Автовыполнение");
        // Switching on needs a marked action; switching off always works.
        if (autoExecution || std::find(marks.begin(), marks.end(), true) != marks.end())
            autoExecution = !autoExecution;
    }
    int prisonIndex() const override { return prison; }
    // An index out of range clears the selection rather than keeping the earlier one: with 8
    // missions, 99 gives -1 and 7 stays 7.
    void setPrisonIndex(int index) override { prison = index >= 0 && index < prisonCount ? index : -1; }
    bool nightMissions() const override { return night; }
    void setNightMissions(bool checked) override { night = checked; }
    bool eatPresents() const override { return presents; }
    void setEatPresents(bool checked) override { presents = checked; }
    bool missionWalkOn() const override { return walk; }
    void toggleMissionWalk() override
    {
        calls << QStringLiteral("Автопрохождение");
        walk = !walk;
    }
    int automaticHit() const override { return hit; }
    void setAutomaticHit(int number) override
    {
        // Unlike the mission index, a number outside 1 to 4 is ignored and the earlier hit stays.
        if (number >= 1 && number <= 4)
            hit = number;
    }
    bool bossAttackOn() const override { return attack; }
    void toggleBossAttack() override
    {
        calls << QStringLiteral("Атаковать");
        attack = !attack;
    }
    bool replaceBossQueue(const QString& path, QString* errorText) override
    {
        QFile file(path);
        // The queue is replaced only after the file has opened, so a failure leaves the old lines
        // in place. errorText is written without a null check, so callers must pass a valid
        // pointer.
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            *errorText = QStringLiteral("Не удалось открыть ") + path;
            return false;
        }
        // SkipEmptyParts drops the empty piece after the final line break: "a\nb\n" gives two
        // entries, not three.
        queue = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        return true;
    }
};

// Models the dialog with its one piece of behaviour: checking the boss-list box may ask for a
// file. The other setters only store what they are given. The interface has no setter for
// unchecking that box, so a load can turn it on but not off.
struct FakeDialog final : SettingsDialogDisplay
{
    bool loadSettings = false;
    bool loadBossList = false;
    QString path;
    bool autoStart = false;
    bool autoLogin = false;
    QString nextChosenFile; ///< what the file chooser answers; empty: cancel
    // Counts how often the file chooser opened, so tests can require that a load with a usable
    // path asks nothing.
    int fileQuestions = 0;

    bool loadSettingsChecked() const override { return loadSettings; }
    void setLoadSettingsChecked(bool checked) override { loadSettings = checked; }
    bool loadBossListChecked() const override { return loadBossList; }
    void checkLoadBossList() override
    {
        // A box that is already checked asks nothing, even when the path is empty.
        if (loadBossList)
            return;
        // The box is checked first and unchecked again if the chooser is cancelled. With an empty
        // path and an empty nextChosenFile, it ends unchecked after one question; with a path
        // already there, it stays checked without a question.
        loadBossList = true;
        if (path.isEmpty()) {
            ++fileQuestions;
            path = nextChosenFile;
            loadBossList = !path.isEmpty();
        }
    }
    QString bossListPath() const override { return path; }
    void setBossListPath(const QString& newPath) override { path = newPath; }
    bool autoStartChecked() const override { return autoStart; }
    void setAutoStartChecked(bool checked) override { autoStart = checked; }
    bool autoLoginChosen() const override { return autoLogin; }
    void setAutoLoginChosen(bool automatic) override { autoLogin = automatic; }
};

// Records which way autostart was last switched and can be told to fail, so saves can be tested
// without touching the real autostart entry of the system.
struct FakeAutostart final : AutostartSwitch
{
    // Empty until enable() or disable() is called, which separates "switched off" from "never
    // asked". It holds the request, not its success, since it is set before the failure is
    // reported.
    std::optional<bool> enabled;
    bool fails = false;
    bool enable(WriteError* error) override
    {
        enabled = true;
        // Without fails the condition stops at its first half, so error stays untouched and true
        // is returned. Otherwise fail() fills in error and its false becomes the result.
        return !fails || fail(error);
    }
    bool disable(WriteError* error) override
    {
        enabled = false;
        return !fails || fail(error);
    }
    QString location() const override { return QStringLiteral("~/autostart/Vortak by Ostrel.desktop"); }
    // Writes through error unconditionally, so the caller needs a real object there even when its
    // own caller asked for no details.
    static bool fail(WriteError* error)
    {
        *error = {WriteFailure::DiskFull, {}};
        return false;
    }
};
} // namespace

// Fixture in the Qt Test style: private slots run as tests, and a slot ending in _data supplies
// the rows for the test of the same name. Expected results are stated against the fakes or the
// text of config.ini, not against the internals of WindowSettings.
class TestWindowSettings final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void sectionWithOnlySaveLoadSettings();
    void actionMarks_data();
    void actionMarks();
    void missionsAndHit_data();
    void missionsAndHit();
    void notAWholePrisonEndsTheLoad();
    void bossListFromTheFile();
    void onlyOneSwitchesOn_data();
    void onlyOneSwitchesOn();
    void deletedBossListFile_data();
    void deletedBossListFile();
    void loginChoiceFromTheFlagReadAtStart_data();
    void loginChoiceFromTheFlagReadAtStart();
    void saveWritesTheTenKeysInOrder();
    void saveWithoutALoadWritesTheDialogsInitialState();
    void saveThenLoadGivesTheSameState();
    void failingAutostartIsAFailedSave();
    void failedWriteSaysWhy();
    void dailyBossListReload_data();
    void dailyBossListReload();

private:
    QString configPath() const { return m_dir->filePath(QStringLiteral("config.ini")); }
    void writeConfig(const QByteArray& text);
    QString load(bool autoLoginFlag = false);
    // Opens the settings anew on each call, so the value comes from the file as it is now and not
    // from the object that saved it.
    QString stored(const char* key) const { return AccountSettings(ConfigFile(configPath()), Account).value(key); }

    // Held by pointer so that init() can swap in a new folder; destroying the old object removes
    // the old folder with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    FakeFeatures m_features;
    FakeDialog m_dialog;
    FakeAutostart m_autostart;
};

// Qt Test calls this before each test function and again for each data row, so no row sees marks,
// presses or files left by another.
void TestWindowSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_features = FakeFeatures{};
    m_dialog = FakeDialog{};
    m_autostart = FakeAutostart{};
}

// Starts the file with the account's section, so text begins with that account's keys; it may open
// another section itself, as the [programmSettings] tests do. The file is closed when the helper
// returns, so the content is on disk before load() reads it. A failed QVERIFY here leaves only
// this helper, not the calling test.
void TestWindowSettings::writeConfig(const QByteArray& text)
{
    QFile file(configPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[" + Account.toUtf8() + "]\nid=1\n" + text);
}

// Uses a new WindowSettings for each call, so results can pass to the test only through the shared
// fakes and the returned text. An empty string means success; otherwise it is the error that ended
// the load.
QString TestWindowSettings::load(bool autoLoginFlag)
{
    WindowSettings settings(ConfigFile(configPath()), m_features, m_dialog, m_autostart);
    return settings.loadConfig(Account, autoLoginFlag);
}

void TestWindowSettings::sectionWithOnlySaveLoadSettings()
{
    // Starts from the opposite of the expected state. With everything already off, the test
    // couldn't tell a key that resets its setting when missing from one that is skipped.
    m_features.marks.fill(true);
    m_features.night = m_features.presents = true;
    m_dialog.loadBossList = true;
    m_dialog.path = QStringLiteral("/somewhere/bosses.txt");
    m_dialog.autoStart = true;
    writeConfig("saveLoadSettings=1\n");

    QCOMPARE(load(), QString());
    QCOMPARE(m_features.marks, (std::array<bool, 6>{}));
    // A missing prison key selects the first mission, index 0, although the fake starts at -1.
    // Selecting none takes an explicit prison=-1.
    QCOMPARE(m_features.prison, 0);
    QVERIFY(!m_features.night);
    QVERIFY(!m_features.presents);
    QVERIFY(m_dialog.loadSettings);
    QVERIFY2(m_dialog.loadBossList, "the boss-list box keeps its state");
    QVERIFY(!m_dialog.autoStart);
    QCOMPARE(m_features.calls, QStringList());
    QCOMPARE(m_features.hit, 0);
}

// The first six characters of the value are the marks and the seventh is auto-execution: "1010011"
// marks positions 1, 3 and 6 and switches on. A mark is anything but 0, whereas the switch needs
// exactly 1. The clicked and autoExecution columns are separate because a press can be refused.
void TestWindowSettings::actionMarks_data()
{
    QTest::addColumn<QByteArray>("actions");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<bool>("clicked");
    QTest::addColumn<bool>("autoExecution");
    QTest::newRow("six marked, switch off") << QByteArray("1111110") << "111111" << false << false;
    QTest::newRow("none marked, switch on: nothing to run") << QByteArray("0000001") << "000000" << true << false;
    QTest::newRow("some marked and on") << QByteArray("1010011") << "101001" << true << true;
    QTest::newRow("other characters mark") << QByteArray("x0a0001") << "101000" << true << true;
    QTest::newRow("short value: missing positions are 0") << QByteArray("11") << "110000" << false << false;
    QTest::newRow("seventh position other than 1: no click") << QByteArray("100000x") << "100000" << false << false;
}

void TestWindowSettings::actionMarks()
{
    QFETCH(QByteArray, actions);
    QFETCH(QString, marks);
    QFETCH(bool, clicked);
    QFETCH(bool, autoExecution);
    writeConfig("actions=" + actions + "\n");
    QCOMPARE(load(), QString());
    QString seen;
    // Turns the six flags back into text in position order, so a mismatch shows the whole pattern,
    // such as 101001, in the test output.
    for (bool marked : m_features.marks)
        seen += marked ? u'1' : u'0';
    QCOMPARE(seen, marks);
    QCOMPARE(m_features.calls.contains(QStringLiteral("Автовыполнение")), clicked);
    QCOMPARE(m_features.autoExecution, autoExecution);
}

// The doPrison characters stand for night missions, presents and mission walk, in that order.
// Missing characters count as off: "10" gives night only. Rows without a prison key expect index
// 0.
void TestWindowSettings::missionsAndHit_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("prison");
    QTest::addColumn<bool>("night");
    QTest::addColumn<bool>("presents");
    QTest::addColumn<bool>("walk");
    QTest::addColumn<int>("hit");
    QTest::newRow("all on") << QByteArray("prison=3\ndoPrison=111\nautoHit=4\n") << 3 << true << true << true << 4;
    QTest::newRow("night only") << QByteArray("prison=0\ndoPrison=10\nautoHit=1\n") << 0 << true << false << false << 1;
    // In "x0x" the same character is read in two ways: the first x switches night missions on, as
    // anything but 0 does, while the last x leaves the walk off, since that needs a 1. The hit 5
    // is out of range and leaves 0.
    QTest::newRow("outside the ranges") << QByteArray("prison=99\ndoPrison=x0x\nautoHit=5\n") << -1 << true << false
                                        << false << 0;
    QTest::newRow("none selected") << QByteArray("prison=-1\nautoHit=0\n") << -1 << false << false << false << 0;
    // A hit number is one digit: one that starts with a hit's digit is no hit either.
    QTest::newRow("autoHit=12") << QByteArray("autoHit=12\n") << 0 << false << false << false << 0;
    QTest::newRow("autoHit=40") << QByteArray("autoHit=40\n") << 0 << false << false << false << 0;
}

void TestWindowSettings::missionsAndHit()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, prison);
    QFETCH(bool, night);
    QFETCH(bool, presents);
    QFETCH(bool, walk);
    QFETCH(int, hit);
    writeConfig(lines);
    QCOMPARE(load(), QString());
    QCOMPARE(m_features.prison, prison);
    QCOMPARE(m_features.night, night);
    QCOMPARE(m_features.presents, presents);
    QCOMPARE(m_features.walk, walk);
    QCOMPARE(m_features.hit, hit);
}

// Fixes the order of a load and shows that it isn't rolled back: actions come before prison and
// stay applied, while doPrison and saveLoadSettings come after it and are never reached.
void TestWindowSettings::notAWholePrisonEndsTheLoad()
{
    writeConfig("actions=1000000\nprison=abc\ndoPrison=111\nsaveLoadSettings=1\n");
    const QString error = load();
    // The message must name both the bad value and its key, so the user can find the line in the
    // file.
    QVERIFY2(error.contains(QStringLiteral("abc")) && error.contains(QStringLiteral("prison")), qPrintable(error));
    QVERIFY2(m_features.marks[0], "the steps before stay applied");
    QVERIFY2(!m_features.night && !m_features.walk, "the steps after are not performed");
    QVERIFY(!m_dialog.loadSettings);
}

void TestWindowSettings::bossListFromTheFile()
{
    const QString list = m_dir->filePath(QStringLiteral("bosses.txt"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Кирпич - 1\nСизый - 2\n");
    // Closing writes out the buffered text; the load opens the same path through another QFile and
    // could otherwise read an empty list.
    file.close();
    writeConfig("loadBossList=1\nbossListPath=" + list.toUtf8() + "\nsaveLoadSettings=1\n");

    QCOMPARE(load(), QString());
    QCOMPARE(m_dialog.path, list);
    QVERIFY(m_dialog.loadBossList);
    // The dialog starts with an empty path, so zero questions proves that the stored path is set
    // before the box is checked. In the other order checkLoadBossList() would open the chooser and
    // count 1.
    QCOMPARE(m_dialog.fileQuestions, 0);
    QCOMPARE(m_features.queue, (QStringList{QStringLiteral("Кирпич - 1"), QStringLiteral("Сизый - 2")}));
    QVERIFY(m_features.attack);
    QVERIFY(m_dialog.loadSettings);
}

void TestWindowSettings::onlyOneSwitchesOn_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("2") << QByteArray("2");
    QTest::newRow("01") << QByteArray("01");
    QTest::newRow("true") << QByteArray("true");
}

void TestWindowSettings::onlyOneSwitchesOn()
{
    // loadBossList, saveLoadSettings and autoStart are on for "1" alone: anything else leaves the
    // boss list and its box alone and unchecks the other two boxes.
    QFETCH(QByteArray, value);
    const QString list = m_dir->filePath(QStringLiteral("bosses.txt"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Кирпич - 1\n");
    file.close();
    // Both boxes start checked, so the checks below show that the load unchecks them rather than
    // merely leaving them off.
    m_dialog.loadSettings = m_dialog.autoStart = true;
    // The path names a real, readable list, so only the value of loadBossList can be what keeps
    // the queue at its old line.
    writeConfig("loadBossList=" + value + "\nbossListPath=" + list.toUtf8() + "\nsaveLoadSettings=" + value
        + "\n[programmSettings]\nautoStart=" + value + "\n");

    QCOMPARE(load(), QString());
    QVERIFY(!m_dialog.loadBossList);
    QCOMPARE(m_features.queue, QStringList{QStringLiteral("old line")});
    QVERIFY(!m_features.attack);
    QVERIFY(!m_dialog.loadSettings);
    QVERIFY(!m_dialog.autoStart);
}

void TestWindowSettings::deletedBossListFile_data()
{
    QTest::addColumn<QString>("pathInTheDialog");
    // Matters only when the entry is empty; with a path already in the dialog the chooser isn't
    // opened.
    QTest::addColumn<bool>("chooseAFile");
    QTest::addColumn<int>("fileQuestions");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("stored"); // what bossListPath names: a deleted file, or a folder
    const QString deleted = QStringLiteral("deleted.txt");
    const QString folder = QStringLiteral("folder");
    QTest::newRow("entry keeps its old file") << "old" << false << 0 << true << deleted;
    QTest::newRow("empty entry asks, user chooses") << "" << true << 1 << true << deleted;
    QTest::newRow("empty entry asks, user cancels") << "" << false << 1 << false << deleted;
    // A folder is no file of that path either.
    QTest::newRow("a folder: entry keeps its old file") << "old" << false << 0 << true << folder;
    QTest::newRow("a folder: empty entry asks, user chooses") << "" << true << 1 << true << folder;
}

// The stored path can't be used, so the load must fall back on whatever the dialog holds. An old
// entry is loaded without a question, and an empty one leads to the chooser. Cancelling leaves no
// path, so the load returns an error and stops before saveLoadSettings.
void TestWindowSettings::deletedBossListFile()
{
    QFETCH(QString, pathInTheDialog);
    QFETCH(bool, chooseAFile);
    QFETCH(int, fileQuestions);
    QFETCH(bool, loaded);
    QFETCH(QString, stored);
    // Made for all rows, though only the folder rows point to it; deleted.txt is never created,
    // which is what makes it a deleted file.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
    const QString existing = m_dir->filePath(QStringLiteral("other.txt"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Борзов - 3\n");
    file.close();
    m_dialog.path = pathInTheDialog == QLatin1String("old") ? existing : QString();
    m_dialog.nextChosenFile = chooseAFile ? existing : QString();
    writeConfig("loadBossList=1\nbossListPath=" + m_dir->filePath(stored).toUtf8() + "\nsaveLoadSettings=1\n");

    const QString error = load();
    QCOMPARE(m_dialog.fileQuestions, fileQuestions);
    QCOMPARE(m_dialog.path, loaded ? existing : QString());
    QCOMPARE(error.isEmpty(), loaded);
    QCOMPARE(m_features.queue.value(0), loaded ? QStringLiteral("Борзов - 3") : QStringLiteral("old line"));
    QCOMPARE(m_features.attack, loaded);
    QCOMPARE(m_dialog.loadSettings, loaded); // a failed step ends the load
}

void TestWindowSettings::loginChoiceFromTheFlagReadAtStart_data()
{
    QTest::addColumn<QByteArray>("load");
    QTest::addColumn<bool>("flagReadAtStart");
    // The file may say otherwise by now; the dialog shows how this program was started.
    QTest::newRow("file auto, started manual") << QByteArray("auto") << false;
    QTest::newRow("file manual, started auto") << QByteArray("manual") << true;
}

void TestWindowSettings::loginChoiceFromTheFlagReadAtStart()
{
    QFETCH(QByteArray, load);
    QFETCH(bool, flagReadAtStart);
    // Starts at the opposite of the expected choice, so the test fails if the load doesn't set it
    // at all.
    m_dialog.autoLogin = !flagReadAtStart;
    writeConfig("saveLoadSettings=1\n[programmSettings]\nload=" + load + "\n");
    // The fetched variable load hides the method of the same name, so this-> is needed to call the
    // helper.
    QCOMPARE(this->load(flagReadAtStart), QString());
    QCOMPARE(m_dialog.autoLogin, flagReadAtStart);
}

// Compares the keys as a list, so a changed order, a missing key or an extra one fails. The flags
// are packed as the load reads them: marks 1, 0, 1, 0, 0, 1 plus auto-execution on give 1010011,
// and night, no presents, walk give 101.
void TestWindowSettings::saveWritesTheTenKeysInOrder()
{
    m_features.marks = {true, false, true, false, false, true};
    m_features.autoExecution = true;
    m_features.prison = 5;
    m_features.night = true;
    m_features.walk = true;
    m_features.hit = 4;
    m_dialog.loadSettings = true;
    m_dialog.loadBossList = true;
    m_dialog.path = QStringLiteral("C:/bosses list.txt");
    m_dialog.autoStart = true;
    m_dialog.autoLogin = true;

    WindowSettings settings(ConfigFile(configPath()), m_features, m_dialog, m_autostart);
    QVERIFY(settings.saveConfig(Account));
    QFile file(configPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Keeps only key lines; section headers and blank lines have no '='. Trimming also removes
        // a carriage return, so the line-ending style doesn't matter.
        if (line.contains('='))
            keys << QString::fromUtf8(line.trimmed());
    }
    QCOMPARE(keys,
        (QStringList{"actions=1010011", "prison=5", "doPrison=101", "saveLoadSettings=1", "loadBossList=1",
            "bossListPath=C:/bosses list.txt", "autoHit=4", "lastLogin=" + Account, "load=auto", "autoStart=1"}));
    QCOMPARE(m_autostart.enabled, std::optional<bool>(true));
}

// Saving doesn't depend on an earlier load: the untouched fakes are written as they stand, with -1
// for no mission and 0 for no hit, even while the boss attack is on.
void TestWindowSettings::saveWithoutALoadWritesTheDialogsInitialState()
{
    m_features.attack = true; // the boss attack on, no hit chosen
    WindowSettings settings(ConfigFile(configPath()), m_features, m_dialog, m_autostart);
    QVERIFY(settings.saveConfig(Account));
    const ProgramSettings program{ConfigFile(configPath())};
    QCOMPARE(program.value(QLatin1String(ProgramKey::Load)), QStringLiteral("manual"));
    QCOMPARE(program.value(QLatin1String(ProgramKey::AutoStart)), QStringLiteral("0"));
    QCOMPARE(stored(AccountKey::AutoHit), QStringLiteral("0"));
    QCOMPARE(stored(AccountKey::Prison), QStringLiteral("-1"));
    // Requires a real call to disable(); an empty optional would mean that the save never touched
    // autostart.
    QCOMPARE(m_autostart.enabled, std::optional<bool>(false));
}

void TestWindowSettings::saveThenLoadGivesTheSameState()
{
    m_features.marks = {false, true, true, false, true, false};
    m_features.autoExecution = true;
    m_features.prison = 2;
    m_features.presents = true;
    m_features.walk = true;
    m_features.hit = 2;
    m_dialog.loadSettings = true;
    // A copy, because m_features itself is reset before the load and the comparison needs the
    // state as it was saved.
    const FakeFeatures saved = m_features;
    WindowSettings(ConfigFile(configPath()), m_features, m_dialog, m_autostart).saveConfig(Account);

    // A fresh program: everything off, then the load.
    m_features = FakeFeatures{};
    m_dialog = FakeDialog{};
    QCOMPARE(load(), QString());
    QCOMPARE(m_features.marks, saved.marks);
    QCOMPARE(m_features.autoExecution, saved.autoExecution);
    QCOMPARE(m_features.prison, saved.prison);
    QCOMPARE(m_features.night, saved.night);
    QCOMPARE(m_features.presents, saved.presents);
    QCOMPARE(m_features.walk, saved.walk);
    QCOMPARE(m_features.hit, saved.hit);
    // The boss attack has no key of its own. It comes on through the boss list, whose box was
    // unchecked when saving.
    QVERIFY(!m_features.attack);
    QVERIFY(m_dialog.loadSettings);
}

// The autostart entry is switched after the file is written, so its failure makes the save return
// false without taking the keys back. The file then says autoStart=0 whatever became of the entry.
void TestWindowSettings::failingAutostartIsAFailedSave()
{
    m_autostart.fails = true;
    WindowSettings settings(ConfigFile(configPath()), m_features, m_dialog, m_autostart);
    QVERIFY(!settings.saveConfig(Account));
    QFile file(configPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains("actions=0000000") && text.contains("autoStart=0"), "the keys before it stay written");
}

void TestWindowSettings::failedWriteSaysWhy()
{
    // A file where the folder of config.ini should be: nothing is saved, and the reason is known.
    QFile blocker(m_dir->filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString config = m_dir->filePath(QStringLiteral("file/config.ini"));
    WindowSettings settings(ConfigFile(config), m_features, m_dialog, m_autostart);
    SaveFailure failure;
    QVERIFY(!settings.saveConfig(Account, &failure));
    QCOMPARE(failure.write, SaveFailure::Write::File);
    QCOMPARE(failure.error.failure, WriteFailure::FolderNotCreated);
    QVERIFY(!writeFailureText(failure.error).isEmpty());
    // The blocking file makes the parent folder impossible to create, so a failed save must not
    // leave a config.ini behind.
    QVERIFY(!QFileInfo::exists(config));
}

void TestWindowSettings::dailyBossListReload_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("attackBefore");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("attackAfter");
    QTest::newRow("box unchecked") << false << true << false << QStringList() << false;
    QTest::newRow("reloaded, attack switched on")
        << true << true << false << QStringList{"Список боссов успешно обновлен"} << true;
    // The queue is reloaded although the attack is already running; the press count below must
    // then be 0, since the button is a toggle and one press would stop the attack.
    QTest::newRow("reloaded, attack stays on")
        << true << true << true << QStringList{"Список боссов успешно обновлен"} << true;
    QTest::newRow("file gone") << true << false << false << QStringList{"Не найден файл боссов!"} << false;
}

// Works from the dialog's box and path alone: no config.ini is written and no load is run. An
// unchecked box gives no log line at all, while a missing file is logged and leaves both the queue
// and the attack as they were.
void TestWindowSettings::dailyBossListReload()
{
    QFETCH(bool, checked);
    QFETCH(bool, fileExists);
    QFETCH(bool, attackBefore);
    QFETCH(QStringList, log);
    QFETCH(bool, attackAfter);
    const QString list = m_dir->filePath(QStringLiteral("bosses.txt"));
    if (fileExists) {
        // The inner block closes the file at its end, so the line is on disk before the reload
        // reads it.
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Кирпич - 2\n");
    }
    m_dialog.loadBossList = checked;
    m_dialog.path = list;
    m_features.attack = attackBefore;

    QStringList lines;
    WindowSettings(ConfigFile(configPath()), m_features, m_dialog, m_autostart)
        .reloadBossListDaily([&](const QString& line) { lines << line; });
    QCOMPARE(lines, log);
    QCOMPARE(m_features.attack, attackAfter);
    QCOMPARE(
        m_features.queue.value(0), checked && fileExists ? QStringLiteral("Кирпич - 2") : QStringLiteral("old line"));
    // One press is expected only where the state has to change, which catches a second press that
    // the final state alone might hide.
    QCOMPARE(m_features.calls.count(QStringLiteral("Атаковать")), attackAfter != attackBefore ? 1 : 0);
}

// Runs on a QCoreApplication without a GUI, which is enough because the fakes replace the windows.
// The .moc include after it is needed since the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestWindowSettings)
#include "TestWindowSettings.moc"
