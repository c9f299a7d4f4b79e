// SPDX-License-Identifier: GPL-3.0-or-later
#include "Children.h"
#include "SimServer.h"
#include "actions/AutoExecution.h"
#include "actions/MissionWalk.h"
#include "app/AppStart.h"
#include "bosses/BossBattle.h"
#include "session/Game.h"
#include "shell/process/Autostart.h"
#include "shell/process/ProcessExit.h"
#include "shell/settings/AppPaths.h"
#include "shell/settings/ConfigFile.h"
#include "ui/ActionsGroup.h"
#include "ui/FriendActionsGroup.h"
#include "ui/LogPanel.h"
#include "ui/MissionsGroup.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/widgets/MessageBox.h"
#include "ui/widgets/RightClickButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace vortak;

// Tests the extra settings dialog TForm3, first as a bare widget and then inside whole demo
// programs started through AppStart. The cases share process-wide state: the config path, the
// autostart place, the record of shown boxes and the prepared answer of the file chooser.
// initTestCase moves the stored files into a temporary folder once, init removes the config file
// before a case, and cleanup empties the box record after it. The later cases write settings with
// one program or with ConfigFile, then start another AppStart and compare what its automatic login
// brings back.
class TestSettingsDialog final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void dialogShape();
    void buttonShowsAndHides();
    void fileChooserRules();
    void marksByTheRightButtonOnly();
    void saveFailureSaysWhatFailed_data();
    void saveFailureSaysWhatFailed();
    void storedBossListAsksThroughTheDialog_data();
    void storedBossListAsksThroughTheDialog();
    void savedSettingsComeBackAtTheNextLogin_data();
    void savedSettingsComeBackAtTheNextLogin();

private:
    // Holds the data, config and autostart folders for the whole run. It is a member so that it
    // outlives the cases; its destructor deletes the folder with what was written there.
    QTemporaryDir m_home;
};

void TestSettingsDialog::initTestCase()
{
    // The demo's config lives in the per-user data folder, the autostart entry in the config one.
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    // Cases that tick CheckBox3 and save write a real autostart entry, so its place has to be
    // moved before the first of them runs.
    Autostart::setAutostartPlaceForTesting(m_home.filePath(QStringLiteral("autostart")));
    // Nobody is there to close a box during the run. The cases read what would have been shown
    // from shownBoxes() instead.
    MessageBox::setNonInteractive(true);
    // An empty handler takes the place of ending the process, so a program under test that asks to
    // exit does not take the test run with it.
    ProcessExit::setHandlerForTesting([](int) {});
}

void TestSettingsDialog::init()
{
    // Qt Test calls init before each data row too, not just before each function. Without the
    // removal, the "load" = "auto" entry written by one row would log the next row's program in by
    // itself. A file that is not there yet just makes remove() return false, which is ignored.
    QFile::remove(AppPaths::demoConfigPath());
}

void TestSettingsDialog::cleanup()
{
    // Qt Test calls this after a failed case as well, so boxes from one case do not enter the
    // counts of the next.
    MessageBox::clearShown();
}

void TestSettingsDialog::dialogShape()
{
    TForm3 dialog;
    // The first comparison ties the dialog to its constants, the second ties the constants to 230
    // by 166. Changing the constants alone therefore still fails here.
    QCOMPARE(dialog.size(), QSize(TForm3::ClientWidth, TForm3::ClientHeight));
    QCOMPARE(dialog.size(), QSize(230, 166));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Дополнительные настройки"));
    // Constructing the dialog must not show it, and it is not modal, so the main window stays
    // usable beside it.
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.isModal());
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(dialog.RadioButton1().isChecked());
    QVERIFY(!dialog.RadioButton2().isChecked());

    // Tab order as laid out, and every caption whole.
    const QList<QWidget*> order{&dialog.CheckBox1(), &dialog.CheckBox2(), &dialog.Edit1(), &dialog.Button1(),
        &dialog.Button2(), &dialog.CheckBox3(), &dialog.RadioButton1(), &dialog.RadioButton2()};
    // Compares neighbours: eight widgets give seven pairs, and what follows the last one is left
    // open. The focus chain also holds widgets that take no focus, so a label created between two
    // of these would break a pair.
    for (int i = 0; i + 1 < order.size(); ++i)
        QCOMPARE(order[i]->nextInFocusChain(), order[i + 1]);
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        // A push button's size hint carries the style's wide margins; its text is what must fit.
        const int needed = qobject_cast<QPushButton*>(button)
            ? button->fontMetrics().horizontalAdvance(button->text()) + 8
            : button->sizeHint().width();
        QVERIFY2(needed <= button->width(), qPrintable(button->text()));
        // The corner is mapped to dialog coordinates first, because a button inside a container
        // has a position relative to that container.
        QVERIFY2(
            dialog.rect().contains(button->mapTo(&dialog, button->rect().bottomRight())), qPrintable(button->text()));
    }
    // The autostart box by its name: it says when the program starts, which is at login outside Windows.
    const auto* autoStart = dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox3"));
    // findChild returns null when no check box has this object name. QVERIFY then leaves the
    // function before the pointer is used.
    QVERIFY(autoStart != nullptr);
#ifdef _WIN32
    // The ampersand in a Qt caption marks the shortcut letter and is not displayed, so it is taken
    // out before comparing.
    QCOMPARE(QString(autoStart->text()).remove(u'&'), QStringLiteral("Запуск при старте Windows"));
#else
    QCOMPARE(QString(autoStart->text()).remove(u'&'), QStringLiteral("Запуск при входе в систему"));
#endif
    // Writes a picture of the dialog when the variable holds a path. Without it the test runs the
    // same checks and leaves no file.
    if (const QByteArray shot = qgetenv("VORTAK_SETTINGS_SNAPSHOT"); !shot.isEmpty())
        dialog.grab().save(QString::fromLocal8Bit(shot));
}

void TestSettingsDialog::buttonShowsAndHides()
{
    AppStart start;
    AppStart::Options options;
    options.demo = true;
    QVERIFY(start.start(options));
    // The button belongs to the main window's friend actions group while the dialog belongs to
    // AppStart, so this case also covers the connection between the two.
    QPushButton& button = test::child<FriendActionsGroup>(start.mainWindow(), "friendActionsGroup").settingsButton();
    button.click();
    QVERIFY(start.settingsDialog().isVisible());
    // Compared with the button's own caption, not a literal, so the two texts have to change
    // together.
    QCOMPARE(start.settingsDialog().windowTitle(), button.text());
    button.click();
    QVERIFY(!start.settingsDialog().isVisible());
}

void TestSettingsDialog::fileChooserRules()
{
    TForm3 dialog;
    // Checking with an empty path asks; a cancel unchecks again.
    MessageBox::setNextFileName(QString());
    // setNextFileName supplies the answer of the next file chooser, and an empty name stands for a
    // cancel. The simulated click goes through the box's normal mouse handling.
    QTest::mouseClick(&dialog.CheckBox2(), Qt::LeftButton);
    QVERIFY(!dialog.CheckBox2().isChecked());
    QCOMPARE(dialog.Edit1().text(), QString());

    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("bosses.txt"));
    // An empty file is enough here: the chooser's rule is about whether the path exists, not about
    // what the list contains.
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    MessageBox::setNextFileName(list);
    QTest::mouseClick(&dialog.CheckBox2(), Qt::LeftButton);
    QVERIFY(dialog.CheckBox2().isChecked());
    QCOMPARE(dialog.Edit1().text(), list);

    // With a path present, unchecking and checking ask nothing.
    QTest::mouseClick(&dialog.CheckBox2(), Qt::LeftButton);
    // This name is bait. If checking the box asked again, the chooser would take it; as nothing
    // asks, it is still waiting when Button1 is clicked below.
    MessageBox::setNextFileName(QStringLiteral("/nowhere/else.txt"));
    QTest::mouseClick(&dialog.CheckBox2(), Qt::LeftButton);
    QVERIFY(dialog.CheckBox2().isChecked());
    QCOMPARE(dialog.Edit1().text(), list);

    // "...": a chosen file that does not exist changes nothing; a cancel neither.
    dialog.Button1().click(); // takes the prepared "/nowhere/else.txt"
    QCOMPARE(dialog.Edit1().text(), list);
    MessageBox::setNextFileName(QString());
    dialog.Button1().click();
    QCOMPARE(dialog.Edit1().text(), list);
}

void TestSettingsDialog::marksByTheRightButtonOnly()
{
    AppStart start;
    AppStart::Options options;
    options.demo = true;
    QVERIFY(start.start(options));
    ActionsGroup& actions = test::child<ActionsGroup>(start.mainWindow(), "actionsGroup");
    const AutoExecution& autoExecution = start.game().autoExecution();
    RightClickButton& cigarettes = actions.markableButton(0);
    // A right click toggles: the first sets the mark, the middle click leaves it alone and the
    // second right click takes it away.
    QTest::mouseClick(&cigarettes, Qt::RightButton);
    QVERIFY(autoExecution.isMarked(AutoExecution::Cigarettes));
    // A marked button writes its caption in the application's highlight colour. The Active group
    // is named explicitly because the window is not shown here and so is not the active one.
    QCOMPARE(cigarettes.palette().color(QPalette::Active, QPalette::ButtonText),
        QApplication::palette().color(QPalette::Highlight));
    QTest::mouseClick(&cigarettes, Qt::MiddleButton);
    QVERIFY(autoExecution.isMarked(AutoExecution::Cigarettes));
    QTest::mouseClick(&cigarettes, Qt::RightButton);
    QVERIFY(!autoExecution.isMarked(AutoExecution::Cigarettes));

    // "Платно" and the two switches take no mark.
    for (QPushButton* button :
        {&actions.paidCardsButton(), &actions.allActionsButton(), &actions.autoExecutionButton()})
        QTest::mouseClick(button, Qt::RightButton);
    // Positions count from 1 up to and including MarkCount. Going through the whole range also
    // catches a click that set some other button's mark.
    for (int position = 1; position <= AutoExecution::MarkCount; ++position)
        QVERIFY(!autoExecution.isMarked(position));
    QVERIFY(!autoExecution.isOn());

    // Comes last because it sets three marks of its own, which would fail the loop above.
    if (const QByteArray shot = qgetenv("VORTAK_MARKS_SNAPSHOT"); !shot.isEmpty()) {
        QTest::mouseClick(&actions.markableButton(1), Qt::RightButton);
        QTest::mouseClick(&actions.markableButton(3), Qt::RightButton);
        QTest::mouseClick(&actions.markableButton(5), Qt::RightButton);
        start.mainWindow().show();
        start.mainWindow().grab().save(QString::fromLocal8Bit(shot));
    }
}

void TestSettingsDialog::saveFailureSaysWhatFailed_data()
{
    // The column decides which of the two writes is made to fail: true for the config file, false
    // for the autostart entry.
    QTest::addColumn<bool>("fileFails");
    QTest::newRow("config.ini cannot be written") << true;
#ifndef _WIN32
    // Made to fail by a file where the XDG autostart folder should be; the Run value has no such place.
    QTest::newRow("the autostart entry cannot be written") << false;
#endif
}

// Logs in, spoils one of the two places, saves with the autostart box ticked and then checks that
// the box and the log line name the same failure.
void TestSettingsDialog::saveFailureSaysWhatFailed()
{
    QFETCH(bool, fileFails);
    AppStart start;
    AppStart::Options options;
    options.demo = true;
    QVERIFY(start.start(options));
    start.loginWindow().Button1Click();
    QVERIFY(start.loginWindow().isLoggedIn());
    const QString config = AppPaths::demoConfigPath();
    // A file where the autostart folder should be.
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile file(fileFails ? config : blocker);
    // Append suits both rows: it keeps what the login has put into the config file, and it creates
    // the blocker when that is the file being opened.
    QVERIFY(file.open(QIODevice::Append));
    file.write(QByteArray("\0", 1)); // config.ini with a NUL is unusable, never written over
    file.close();
    // Set in both rows, but it blocks in one. When the config file is the target, the blocker is
    // never created, so the path below it is an ordinary folder that can still be made.
    Autostart::setAutostartPlaceForTesting(blocker + QStringLiteral("/autostart"));
    QString what;
    WriteError reason;
    if (fileFails) {
        what = QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(config) + u'.';
        // The reason is asked from a ConfigFile on the same damaged file, so the expected text
        // follows that class's wording.
        reason = {WriteFailure::FileUnusable, ConfigFile(config).unusableReason()};
    } else {
        what = QStringLiteral("Не удалось создать запись автозапуска ")
            + QDir::toNativeSeparators(blocker + QStringLiteral("/autostart/Vortak by Ostrel.desktop")) + u'.';
        reason = {WriteFailure::FolderNotCreated, blocker + QStringLiteral("/autostart")};
    }
    start.settingsDialog().CheckBox3().setChecked(true);
    // Clears what the start and the login may have shown, so that the count of one below belongs
    // to the save.
    MessageBox::clearShown();
    start.settingsDialog().Button2().click();
    // Put back before the comparisons, because a failing one returns at once and would leave the
    // blocked place to the cases after it.
    Autostart::setAutostartPlaceForTesting(m_home.filePath(QStringLiteral("autostart")));

    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    const MessageBox::Shown box = MessageBox::shownBoxes().at(0);
    QCOMPARE(box.title, QStringLiteral("Ошибка"));
    QCOMPARE(box.text, QStringLiteral("Ошибка сохранения настроек\n") + what + u'\n' + writeFailureText(reason));
    QCOMPARE(int(box.icon), int(MessageBox::Icon::Error));
    const QString logged = test::child<LogPanel>(start.mainWindow(), "Memo1").lastLine();
    // Only the end of the log line is compared, since something closed by "]" stands in front. The
    // box joins its parts with line breaks, the log with spaces.
    QVERIFY2(logged.endsWith(QStringLiteral("] Ошибка сохранения настроек. ") + what + u' ' + writeFailureText(reason)),
        qPrintable(logged));
}

void TestSettingsDialog::storedBossListAsksThroughTheDialog_data()
{
    QTest::addColumn<bool>("storedFileThere");
    QTest::addColumn<bool>("chooseAFile");
    // The expected result: true when a boss list ends up loaded, whether from the stored path or
    // from the chooser.
    QTest::addColumn<bool>("loaded");
    QTest::newRow("stored file there: nothing asked") << true << false << true;
    QTest::newRow("stored file deleted: asks, player chooses") << false << true << true;
    QTest::newRow("stored file deleted: asks, player cancels") << false << false << false;
}

void TestSettingsDialog::storedBossListAsksThroughTheDialog()
{
    QFETCH(bool, storedFileThere);
    QFETCH(bool, chooseAFile);
    QFETCH(bool, loaded);
    QTemporaryDir dir;
    const QString stored = dir.filePath(QStringLiteral("stored.txt"));
    const QString chosen = dir.filePath(QStringLiteral("chosen.txt"));
    // chosen.txt is made in each row, stored.txt only where the row says so. In the other rows the
    // config names a path with no file behind it. Each QFile closes at the end of its pass, so the
    // text is on disk before a program reads it.
    for (const QString& path : storedFileThere ? QStringList{stored, chosen} : QStringList{chosen}) {
        QFile list(path);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("Кирпич - 1\n");
    }
    AppStart::Options options;
    options.demo = true;
    {
        // The block ends this program before the config file is edited below, so the two do not
        // write to it at the same time.
        AppStart first; // makes the demo account
        QVERIFY(first.start(options));
    }
    ConfigFile file(AppPaths::demoConfigPath());
    QVERIFY(file.write(QString::fromUtf8(AppStart::DemoAccount),
        {{QStringLiteral("saveLoadSettings"), QStringLiteral("1")},
            {QStringLiteral("loadBossList"), QStringLiteral("1")}, {QStringLiteral("bossListPath"), stored}}));
    // Makes the next start log in by itself; isLoggedIn() is checked below without a press of the
    // login button.
    QVERIFY(file.write(QStringLiteral("programmSettings"), QStringLiteral("load"), QStringLiteral("auto")));

    // The settings dialog's own check of "Загружать список боссов", as the automatic login meets it;
    // an unprepared chooser is cancelled.
    if (chooseAFile)
        MessageBox::setNextFileName(chosen);
    // The chooser's answer has to be prepared before this point, because the login and the loading
    // of the list happen inside start().
    AppStart start;
    QVERIFY(start.start(options));
    QVERIFY(start.loginWindow().isLoggedIn());
    TForm3& dialog = start.settingsDialog();
    QCOMPARE(dialog.CheckBox2().isChecked(), loaded);
    // Three outcomes: the stored path is kept, the chosen one replaces it, or a cancel leaves the
    // field empty.
    QCOMPARE(dialog.Edit1().text(), loaded ? (storedFileThere ? stored : chosen) : QString());
    QCOMPARE(start.mainWindow().bosses().bossAttackOn(), loaded);
    QCOMPARE(MessageBox::shownBoxes().size(), loaded ? 0 : 1);
    if (!loaded) {
        // The cancelled file ends the load; the box says the stored settings were not applied.
        const MessageBox::Shown box = MessageBox::shownBoxes().at(0);
        QCOMPARE(box.title, QStringLiteral("Ошибка"));
        QVERIFY2(
            box.text.startsWith(QStringLiteral("Не удалось применить сохранённые настройки:\n")), qPrintable(box.text));
        QCOMPARE(int(box.icon), int(MessageBox::Icon::Warning));
    }
}

void TestSettingsDialog::savedSettingsComeBackAtTheNextLogin_data()
{
    QTest::addColumn<bool>("loadSettings");
    QTest::newRow("saved with Загружать настройки") << true;
    // The account's settings stay the player's to apply: nothing is switched on at the login.
    QTest::newRow("saved without Загружать настройки") << false;
}

void TestSettingsDialog::savedSettingsComeBackAtTheNextLogin()
{
    // The row's value goes into CheckBox1 before saving. Both rows save the same choices and
    // expect the same stored strings; they differ in whether the next login applies them.
    QFETCH(bool, loadSettings);
    AppStart::Options options;
    options.demo = true;
    {
        AppStart start;
        QVERIFY(start.start(options));
        start.loginWindow().Button1Click();
        QVERIFY(start.loginWindow().isLoggedIn());
        TForm2& main = start.mainWindow();
        AutoExecution& autoExecution = main.game().autoExecution();
        autoExecution.setMarked(AutoExecution::Profit, true);
        autoExecution.setMarked(AutoExecution::FreeCards, true);
        test::child<ActionsGroup>(main, "actionsGroup").BitBtn7Click();
        QVERIFY(autoExecution.isOn());
        test::child<MissionsGroup>(main, "missionsGroup").prisonBox().setCurrentIndex(3);
        test::child<MissionsGroup>(main, "missionsGroup").nightBox().setChecked(true);
        test::child<MissionsGroup>(main, "missionsGroup").BitBtn9Click();
        QVERIFY(main.game().missionWalk().walkOn());
        main.bosses().setAutomaticHit(4);
        TForm3& dialog = start.settingsDialog();
        dialog.CheckBox1().setChecked(loadSettings);
        // The opposite of the default RadioButton1, so after the restart a restored choice can be
        // told from an untouched one.
        dialog.RadioButton2().setChecked(true);
        dialog.CheckBox3().setChecked(true);
        dialog.Button2().click();
        // Takes the last box, because the login and the actions before it may have shown others.
        const MessageBox::Shown saved = MessageBox::shownBoxes().last();
        QCOMPARE(saved.title, QStringLiteral("Информация"));
        QCOMPARE(saved.text, QStringLiteral("Настройки сохранены"));
        QCOMPARE(int(saved.icon), int(MessageBox::Icon::Information));
        QVERIFY(Autostart::isEnabled());
    }

    const ConfigFile file(AppPaths::demoConfigPath());
    const QString account = QString::fromUtf8(AppStart::DemoAccount);
    // Two marks and the main switch were turned on above, and the stored string has three ones.
    QCOMPARE(file.read(account, QStringLiteral("actions")), QStringLiteral("0100101"));
    QCOMPARE(file.read(account, QStringLiteral("doPrison")), QStringLiteral("101"));
    QCOMPARE(file.read(account, QStringLiteral("autoHit")), QStringLiteral("4"));

    // A fresh program: the automatic login applies the stored settings.
    MessageBox::clearShown();
    AppStart start;
    QVERIFY(start.start(options));
    QVERIFY(start.loginWindow().isLoggedIn());
    TForm2& main = start.mainWindow();
    const AutoExecution& autoExecution = main.game().autoExecution();
    // With loading on, exactly Profit and FreeCards may be marked; with it off the expected value
    // is false at each position.
    for (int position = 1; position <= AutoExecution::MarkCount; ++position)
        QCOMPARE(autoExecution.isMarked(position),
            loadSettings && (position == AutoExecution::Profit || position == AutoExecution::FreeCards));
    QCOMPARE(autoExecution.isOn(), loadSettings);
    QCOMPARE(test::child<MissionsGroup>(main, "missionsGroup").prisonBox().currentIndex() == 3, loadSettings);
    QCOMPARE(test::child<MissionsGroup>(main, "missionsGroup").nightBox().isChecked(), loadSettings);
    // Was not ticked before saving, so it stays off in both rows. This catches a load that sets
    // neighbouring boxes too.
    QVERIFY(!test::child<MissionsGroup>(main, "missionsGroup").presentsBox().isChecked());
    QCOMPARE(main.game().missionWalk().walkOn(), loadSettings);
    QCOMPARE(main.bosses().automaticHit(), loadSettings ? 4 : 0);
    QVERIFY2(!main.bosses().bossAttackOn(), "the boss attack was off and stays off");
    QCOMPARE(start.settingsDialog().CheckBox1().isChecked(), loadSettings);
    // Without loading, the state of these two is left open, so they are checked in one row.
    if (loadSettings) {
        QVERIFY(start.settingsDialog().RadioButton2().isChecked());
        QVERIFY(start.settingsDialog().CheckBox3().isChecked());
    }
    QVERIFY(MessageBox::shownBoxes().isEmpty());
}

// The variant with a full QApplication, which the widgets need.
QTEST_MAIN(TestSettingsDialog)
#include "TestSettingsDialog.moc"
