// SPDX-License-Identifier: GPL-3.0-or-later
#include "Children.h"
#include "DamagedKeyFile.h"
#include "ShellTestSetup.h"
#include "app/AppStart.h"
#include "session/Accounts.h"
#include "session/Game.h"
#include "session/LoginProbe.h"
#include "session/ServerSettings.h"
#include "shell/secrets/KeyProtection.h"
#include "shell/secrets/SealedStore.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"
#include "ui/LogPanel.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TrayIcon.h"
#include "ui/widgets/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace vortak;

namespace
{
// Exercises the login window together with the main window over a shared GameSession, with
// simulated servers and a scratch config file in place of the real ones. A test writes the config,
// scripts the server replies, builds both windows and calls FormCreate, which can itself run the
// update check and the automatic login. It then presses buttons and reads back widgets, session,
// config text, recorded requests and recorded message boxes. Answers to questions must be set
// before the action that asks them, because a handler returns only when its work is finished. One
// test runs this executable a second time as a child process, which main() recognises by an
// environment variable.
const QString LoggedIn = QStringLiteral("<result>1</result><ideascount>4</ideascount>");
// A well-formed answer that lacks ideascount. The probe must treat it differently from a failed
// request: it moves on to the next server, but six such answers lead to the "wrong data" message.
const QString NoIdeas = QStringLiteral("<result>1</result><money>10</money>");
const QString EmptyIdeas = QStringLiteral("<ideascount></ideascount>");
// The third entry has rating 0 and still counts as a friend: sessionStart expects a count of 3 and
// finds uid 13 at position 3.
const QString ThreeFriends = QStringLiteral("[{\"uid\":\"11\",\"rating\":\"5\"},{\"uid\":\"12\",\"rating\":\"7\"},"
                                            "{\"uid\":\"13\",\"rating\":\"0\"}]");

// The program text lands between the load line and [Main], so its keys belong to programmSettings.
// It must end with a line break, or the [Main] header would be glued to its last value. Both keys
// are in clear text, which the window is expected to load as they stand.
QString accountsConfig(const QString& program = {})
{
    return QStringLiteral("[programmSettings]\nload=manual\n") + program
        + QStringLiteral("[Main]\nid=12345\nauth=key-main\n[Second]\nid=777\nauth=key-second\n");
}

/// A box of the session's logic as a step taken: what it runs when shown.
class StepNotices final : public Notices
{
public:
    explicit StepNotices(std::function<void()> shown)
        : m_shown(std::move(shown))
    { }
    void show(const QString&, const QString&, Icon) override { m_shown(); }
    bool ask(const QString&, const QString&, Icon, bool) override { return false; }

private:
    std::function<void()> m_shown;
};

// Copies the entries in display order, so that one comparison covers their number, names and
// order.
QStringList comboItems(QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

/// Runs an action the moment a widget is disabled: the login disables its fields before its first
/// request, after it has taken their texts. A timer would fire only if the request's wait ran an
/// event loop, which it skips when the reply is already in.
class OnDisabled final : public QObject
{
public:
    OnDisabled(QWidget& widget, std::function<void()> action)
        : m_action(std::move(action))
    {
        widget.installEventFilter(this);
    }
    bool fired = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!fired && event->type() == QEvent::EnabledChange && !static_cast<QWidget*>(watched)->isEnabled()) {
            fired = true;
            m_action();
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

/// The windows of one start.
struct Windows
{
    explicit Windows(test::ShellTestSetup& setup, const QString& updateHost = {}, const QString& configPath = {})
        : game(configPath.isEmpty() ? setup.configPath() : configPath)
        , main(game)
        , login(game, Accounts(configPath.isEmpty() ? setup.configPath() : configPath), updateHost)
    {
        game.setServers(setup.serverTable());
        AppStart::connectWindows(login, main);
    }
    Game game;
    TForm2 main;
    TForm1 login;
};

// Gives an empty string when no box was shown, because last() must not be called on an empty list.
QString lastBoxText()
{
    const auto boxes = MessageBox::shownBoxes();
    return boxes.isEmpty() ? QString() : boxes.last().text;
}
} // namespace

class TestLoginWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutAndMaskedKey();
    void fieldHints();
    void enterLogsInOnce_data();
    void enterLogsInOnce();
    void accountsAtStart();
    void selectingDiscardsChanges();
    void createSaveAndDelete();
    void saveOverwritesWithoutDuplicates();
    void deleteTheOnlyAccount();
    void saveRefusesNamesThatHoldNoAccount_data();
    void saveRefusesNamesThatHoldNoAccount();
#ifndef _WIN32
    void saveKeepsNothingWhenTheKeyCannotBeProtected();
#endif
    void saveMakesTheFolderOrSaysWhy_data();
    void saveMakesTheFolderOrSaysWhy();
    void deleteLeavesTheProgramSection_data();
    void deleteLeavesTheProgramSection();
    void keyTheKeyringDidNotGive();
    void automaticLoginWithAKeyTheKeyringDidNotGive();
    void onlyProgramSettings();
    void probe_data();
    void probe();
    void sessionStart();
    void questionAfterLoginSavesNewAccount();
    void automaticLogin_data();
    void automaticLogin();
    void automaticLoginWithoutAccount();
    void updateCheck_data();
    void updateCheck();
    void unreachableUpdateSite();
    void yesWithoutDownloadAddressGoesOn_data();
    void yesWithoutDownloadAddressGoesOn();
    void closingBeforeLoginEndsTheProgram();
    void probeShowsTheServerItTries();
    void closeDuringRequest_data();
    void closeDuringRequest();
    void placeholderServersSendNothing();
    void emptyUserIdIsNeitherSentNorSaved_data();
    void emptyUserIdIsNeitherSentNorSaved();
    void questionAfterLoginRefusesAnEmptyUserId();
    void deleteThatCannotWriteKeepsTheAccount();
};

void TestLoginWindow::layoutAndMaskedKey()
{
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    QVERIFY(w.login.isVisible());
    QVERIFY(!w.main.isVisible());
    QCOMPARE(w.login.windowTitle(), QStringLiteral("Vortak by Ostrel"));
    QCOMPARE(w.login.loginGroup().title(), QStringLiteral("       Vortak       "));
    QCOMPARE(w.login.versionLabel().text(), QStringLiteral("Версия 1.0.0.9"));
    QCOMPARE(w.main.session().versionText, QStringLiteral("1.0.0.9"));

    // Top to bottom as the window is laid out, and the tab order follows.
    QList<QWidget*> order{&w.login.ComboBox1(), &w.login.Edit1(), &w.login.Edit2(), &w.login.Button3(),
        &w.login.Button5(), &w.login.Button1(), &w.login.versionLabel()};
    // Starts at 1 to compare each widget with the one before it. mapTo turns both positions into
    // window coordinates, so the comparison also holds for widgets that have different parents.
    for (int i = 1; i < order.size(); ++i)
        QVERIFY2(order[i]->mapTo(&w.login, QPoint()).y() > order[i - 1]->mapTo(&w.login, QPoint()).y(),
            qPrintable(order[i]->objectName()));
    // Button4 is missing from the list above because it shares a row with Button3, and the loop
    // demands strictly growing positions.
    QCOMPARE(w.login.Button4().y(), w.login.Button3().y());
    QCOMPARE(w.login.ComboBox1().nextInFocusChain(), &w.login.Edit1());
    QCOMPARE(w.login.Edit1().nextInFocusChain(), &w.login.Edit2());

    // The key is masked until the user asks to see it.
    QCOMPARE(w.login.Edit2().echoMode(), QLineEdit::Password);
    w.login.showKeyButton().click();
    QCOMPARE(w.login.Edit2().echoMode(), QLineEdit::Normal);
    w.login.showKeyButton().click();
    QCOMPARE(w.login.Edit2().echoMode(), QLineEdit::Password);
}

void TestLoginWindow::fieldHints()
{
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    // Without labels beside them, the grey hints say what each field holds once it is emptied.
    QCOMPARE(w.login.ComboBox1().placeholderText(), QStringLiteral("Аккаунт"));
    QCOMPARE(w.login.Edit1().placeholderText(), QStringLiteral("ID игрока"));
    QCOMPARE(w.login.Edit2().placeholderText(), QStringLiteral("Ключ авторизации"));
    w.login.Button5Click();
    QVERIFY(w.login.ComboBox1().lineEdit());
    QCOMPARE(w.login.ComboBox1().lineEdit()->placeholderText(), QStringLiteral("Имя аккаунта"));
}

void TestLoginWindow::enterLogsInOnce_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("newAccount");
    QTest::newRow("id") << QStringLiteral("Edit1") << false;
    QTest::newRow("key") << QStringLiteral("Edit2") << false;
    QTest::newRow("account list") << QStringLiteral("ComboBox1") << false;
    QTest::newRow("new account's name") << QStringLiteral("ComboBox1") << true;
    QTest::newRow("id of a new account") << QStringLiteral("Edit1") << true;
}

void TestLoginWindow::enterLogsInOnce()
{
    QFETCH(QString, field);
    QFETCH(bool, newAccount);
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    // The first server takes no login and the others refuse: each attempt asks the first one once
    // and ends in one box, with the window still there for the next key.
    setup.server(1).setReply(QStringLiteral("office"), NoIdeas);
    for (int i = 2; i <= 6; ++i)
        setup.refuse(i);
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    if (newAccount)
        w.login.Button5Click();
    auto* target = w.login.findChild<QWidget*>(field);
    QVERIFY(target);
    target->setFocus();
    QCOMPARE(w.login.focusWidget(), target);

    const auto attempts = [&setup] {
        int count = 0;
        for (const sim::RecordedRequest& request : setup.server(1).requests())
            count += request.method == u"office";
        return count;
    };
    for (int enter = 1; enter <= 2; ++enter) {
        QTest::keyClick(target, enter == 1 ? Qt::Key_Return : Qt::Key_Enter);
        QCOMPARE(attempts(), enter);
        QCOMPARE(MessageBox::shownBoxes().size(), enter);
        QVERIFY(w.login.isVisible());
        // The field keeps the focus for a corrected entry and the next Enter.
        QCOMPARE(w.login.focusWidget(), target);
    }
    const auto office = setup.server(1).requests().first();
    QCOMPARE(office.field(QStringLiteral("user")), newAccount ? QStringLiteral("ID") : QStringLiteral("12345"));
    QCOMPARE(office.field(QStringLiteral("key")), newAccount ? QStringLiteral("AUTH") : QStringLiteral("key-main"));
}

// Checks which account is selected at the start: the one named by lastLogin, or the first one when
// that name is not in the file.
void TestLoginWindow::accountsAtStart()
{
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig(QStringLiteral("lastLogin=Second\n")));
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    QCOMPARE(comboItems(w.login.ComboBox1()), (QStringList{QStringLiteral("Main"), QStringLiteral("Second")}));
    QVERIFY(!w.login.ComboBox1().isEditable());
    QCOMPARE(w.login.ComboBox1().currentText(), QStringLiteral("Second"));
    QCOMPARE(w.login.Edit1().text(), QStringLiteral("777"));
    QCOMPARE(w.login.Edit2().text(), QStringLiteral("key-second"));
    // Filling the entries from the file must not count as an edit, or a login with an unchanged
    // account would ask whether to save.
    QVERIFY(!w.login.isModified());

    // A lastLogin that names no account selects the first one.
    test::ShellTestSetup other;
    other.writeConfig(accountsConfig(QStringLiteral("lastLogin=Gone\n")));
    Windows w2(other);
    QVERIFY(w2.login.FormCreate());
    QCOMPARE(w2.login.ComboBox1().currentText(), QStringLiteral("Main"));
    QCOMPARE(w2.login.Edit1().text(), QStringLiteral("12345"));
}

// Changing an id and then choosing another account drops the edit without a question: 999 is
// neither kept in the entry nor written to the file.
void TestLoginWindow::selectingDiscardsChanges()
{
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    w.login.Edit1().setText(QStringLiteral("999"));
    QVERIFY(w.login.isModified());
    w.login.ComboBox1().setCurrentIndex(1);
    // QComboBox does not emit activated when the index is set from code, so the test calls the
    // selection handler itself.
    w.login.ComboBox1Select(1);
    QCOMPARE(w.login.Edit1().text(), QStringLiteral("777"));
    QVERIFY(!w.login.isModified());
    QVERIFY(MessageBox::shownBoxes().isEmpty());
    QCOMPARE(
        ConfigFile(setup.configPath()).read(QStringLiteral("Main"), QStringLiteral("id")), QStringLiteral("12345"));
}

// Follows one account from creation through saving to deletion. The buttons are pressed with real
// mouse events, so their connections to the handlers are tested too.
void TestLoginWindow::createSaveAndDelete()
{
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    Windows w(setup);
    QVERIFY(w.login.FormCreate());

    QTest::mouseClick(&w.login.Button5(), Qt::LeftButton);
    QVERIFY(w.login.ComboBox1().isEditable());
    QCOMPARE(comboItems(w.login.ComboBox1()), QStringList{QStringLiteral("Введите Имя")});
    QCOMPARE(w.login.Edit1().text(), QStringLiteral("ID"));
    QCOMPARE(w.login.Edit2().text(), QStringLiteral("AUTH"));
    QVERIFY(w.login.isModified());

    w.login.Edit1().setText(QStringLiteral("31337"));
    w.login.Edit2().setText(QStringLiteral("secret-key-3"));
    // The name typed over "Введите Имя", ended with Enter, neither becomes an entry nor loads one.
    w.login.ComboBox1().setEditText(QStringLiteral("Третий"));
    // By default an editable QComboBox appends the typed text as an entry on Enter, which would
    // make the count 2 here.
    QTest::keyClick(w.login.ComboBox1().lineEdit(), Qt::Key_Return);
    QCOMPARE(w.login.ComboBox1().count(), 1);
    QCOMPARE(w.login.Edit1().text(), QStringLiteral("31337"));
    QTest::mouseClick(&w.login.Button3(), Qt::LeftButton);

    QVERIFY(!w.login.ComboBox1().isEditable());
    QCOMPARE(comboItems(w.login.ComboBox1()),
        (QStringList{QStringLiteral("Main"), QStringLiteral("Second"), QStringLiteral("Третий")}));
    QCOMPARE(w.login.ComboBox1().currentText(), QStringLiteral("Третий"));
    QCOMPARE(w.login.Edit1().text(), QStringLiteral("31337"));
    QCOMPARE(w.login.Edit2().text(), QStringLiteral("secret-key-3"));
    QVERIFY(!w.login.isModified());
    const ConfigFile file(setup.configPath());
    QCOMPARE(file.read(QStringLiteral("Третий"), QStringLiteral("id")), QStringLiteral("31337"));
    // The key is stored protected, never in clear.
    const QString stored = file.read(QStringLiteral("Третий"), QStringLiteral("auth"));
    // Two checks for two mistakes: the stored value must have the protected form, and the clear
    // key must not turn up anywhere else in the file either.
    QVERIFY(isProtectedAuth(stored));
    QVERIFY(!setup.readConfig().contains(QStringLiteral("secret-key-3")));

    // "Удалить" asks first; No keeps everything.
    MessageBox::clearShown();
    // The answer has to be in place before the click, because the question is asked and answered
    // inside the handler. Clearing the record first makes the count of 1 below refer to this
    // question alone.
    MessageBox::setNextAnswer(false);
    QTest::mouseClick(&w.login.Button4(), Qt::LeftButton);
    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    QCOMPARE(MessageBox::shownBoxes().at(0).title, QStringLiteral("Подтверждение"));
    QCOMPARE(MessageBox::shownBoxes().at(0).text, QStringLiteral("Вы действительно хотите удалить Третий?"));
    QCOMPARE(int(MessageBox::shownBoxes().at(0).icon), int(MessageBox::Icon::Question));
    QCOMPARE(w.login.ComboBox1().count(), 3);

    MessageBox::setNextAnswer(true);
    QTest::mouseClick(&w.login.Button4(), Qt::LeftButton);
    QCOMPARE(comboItems(w.login.ComboBox1()), (QStringList{QStringLiteral("Main"), QStringLiteral("Second")}));
    // With the selected account gone the selection falls back to the first entry, and the id and
    // key entries follow it.
    QCOMPARE(w.login.ComboBox1().currentText(), QStringLiteral("Main"));
    QCOMPARE(w.login.Edit1().text(), QStringLiteral("12345"));
    QVERIFY(!w.login.isModified());
    QVERIFY(!ConfigFile(setup.configPath()).sections().contains(QStringLiteral("Третий")));
    QVERIFY(ConfigFile(setup.configPath()).sections().contains(QStringLiteral("programmSettings")));
}

// Saving a new account under a name already in the file updates that account. The list stays at
// two entries, and the id of Second goes from 777 to 888.
void TestLoginWindow::saveOverwritesWithoutDuplicates()
{
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    w.login.Button5Click();
    w.login.ComboBox1().setEditText(QStringLiteral("Second"));
    w.login.Edit1().setText(QStringLiteral("888"));
    w.login.Edit2().setText(QStringLiteral("new-key"));
    w.login.Button3Click();
    QCOMPARE(comboItems(w.login.ComboBox1()), (QStringList{QStringLiteral("Main"), QStringLiteral("Second")}));
    QCOMPARE(w.login.ComboBox1().currentText(), QStringLiteral("Second"));
    QCOMPARE(w.login.Edit1().text(), QStringLiteral("888"));
    QCOMPARE(w.login.Edit2().text(), QStringLiteral("new-key"));
    QCOMPARE(
        ConfigFile(setup.configPath()).read(QStringLiteral("Second"), QStringLiteral("id")), QStringLiteral("888"));
}

// With no account left, list and entries must be blank and not go on showing the deleted values.
// The file keeps its program section.
void TestLoginWindow::deleteTheOnlyAccount()
{
    test::ShellTestSetup setup;
    setup.writeConfig(QStringLiteral("[programmSettings]\nload=manual\n[Solo]\nid=1\nauth=k\n"));
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    MessageBox::setNextAnswer(true);
    w.login.Button4Click();
    QCOMPARE(w.login.ComboBox1().count(), 0);
    QCOMPARE(w.login.ComboBox1().currentText(), QString());
    QCOMPARE(w.login.Edit1().text(), QString());
    QCOMPARE(w.login.Edit2().text(), QString());
    QCOMPARE(ConfigFile(setup.configPath()).sections(), QStringList{QStringLiteral("programmSettings")});
}

// The rows for the program's own section vary letter case and surrounding blanks, so a plain
// string comparison with programmSettings would let some of them through and the account would
// land among the settings.
void TestLoginWindow::saveRefusesNamesThatHoldNoAccount_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("the program's own section") << QStringLiteral("programmSettings");
    QTest::newRow("the same in other case") << QStringLiteral("PROGRAMMSETTINGS");
    QTest::newRow("the same with blanks") << QStringLiteral(" programmSettings");
    QTest::newRow("blanks, tab and other case") << QStringLiteral("\tProgrammSETTINGS  ");
    QTest::newRow("only blanks") << QStringLiteral("   ");
    // A section is written as [name], so a closing bracket inside the name would end the header
    // too early.
    QTest::newRow("closing bracket") << QStringLiteral("a]b");
}

void TestLoginWindow::saveRefusesNamesThatHoldNoAccount()
{
    QFETCH(QString, name);
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    const QString before = setup.readConfig();
    w.login.Button5Click();
    w.login.ComboBox1().setEditText(name);
    w.login.Edit1().setText(QStringLiteral("4242"));
    w.login.Button3Click();
    QCOMPARE(setup.readConfig(), before);
    QCOMPARE(lastBoxText(), Accounts::saveFailureText(name, Accounts::SaveResult::BadName));
    QVERIFY(lastBoxText().startsWith(QStringLiteral("Не удалось сохранить аккаунт ") + name + QLatin1Char('\n')));
    // What was typed is still there to be corrected.
    QVERIFY(w.login.ComboBox1().isEditable());
    QCOMPARE(w.login.ComboBox1().currentText(), name);
    QCOMPARE(w.login.Edit1().text(), QStringLiteral("4242"));
    QVERIFY(w.login.isModified());
}

// The sealed key file is Linux's; Windows's per-user protection cannot be damaged so.
#ifndef _WIN32
void TestLoginWindow::saveKeepsNothingWhenTheKeyCannotBeProtected()
{
    // No keyring here (D-Bus is off) and a damaged key file for the sealed form: the key cannot
    // be protected, so neither it nor the id is written, and the user is told.
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    Windows w(setup);
    QString before;
    {
        const test::DamagedKeyFile damaged;
        QVERIFY(w.login.FormCreate());
        before = setup.readConfig();
        w.login.Edit1().setText(QStringLiteral("999"));
        w.login.Edit2().setText(QStringLiteral("fresh-key"));
        w.login.Button3Click();
        QCOMPARE(
            lastBoxText(), Accounts::saveFailureText(QStringLiteral("Main"), Accounts::SaveResult::KeyNotProtected));
        QVERIFY(lastBoxText().contains(damaged.path() + QStringLiteral(" повреждён"))); // the file to mend
    }
    QCOMPARE(setup.readConfig(), before);
    QVERIFY(lastBoxText().startsWith(QStringLiteral("Не удалось сохранить аккаунт Main\n")));
    QCOMPARE(w.login.Edit2().text(), QStringLiteral("fresh-key"));
}
#endif

void TestLoginWindow::deleteLeavesTheProgramSection_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("as it stands") << QStringLiteral("programmSettings");
    QTest::newRow("with blanks") << QStringLiteral(" programmSettings");
    QTest::newRow("blanks and other case") << QStringLiteral("  PROGRAMMsettings\t");
}

void TestLoginWindow::deleteLeavesTheProgramSection()
{
    // The name typed after "Создать аккаунт" and deleted at once: the server addresses and the
    // automatic login of programmSettings must survive it.
    QFETCH(QString, name);
    test::ShellTestSetup setup;
    // The extra server1 line gives the section a value that would visibly be lost if the deletion
    // went through.
    setup.writeConfig(accountsConfig(QStringLiteral("server1=127.0.0.1:1\n")));
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    const QString before = setup.readConfig();
    w.login.Button5Click();
    w.login.ComboBox1().setEditText(name);
    // Yes is set beforehand so that the section cannot owe its survival to a No.
    MessageBox::setNextAnswer(true);
    w.login.Button4Click();
    QCOMPARE(setup.readConfig(), before);
    QCOMPARE(ConfigFile(setup.configPath()).read(QStringLiteral("programmSettings"), QStringLiteral("server1")),
        QStringLiteral("127.0.0.1:1"));
}

namespace
{
// A key kept in a keyring: with D-Bus off for the tests, that keyring never answers.
QString keyringReference(const QString& entry)
{
    // The entry name is encoded because it may hold characters that do not suit a config value.
    // For "auth main", nine bytes become the twelve characters YXV0aCBtYWlu. Nine divides by
    // three, so this name would have no padding to omit in any case.
    return QStringLiteral("$vortak1$keyring$")
        + QString::fromLatin1(entry.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Main refers to the keyring while Second has a plain key, so a test can switch between an account
// whose key cannot be read and one whose key can. The load argument chooses between a login on
// request and one during FormCreate.
QString keyringAccountConfig(const QString& load)
{
    return QStringLiteral("[programmSettings]\nload=") + load + QStringLiteral("\n[Main]\nid=12345\nauth=")
        + keyringReference(QStringLiteral("auth main")) + QStringLiteral("\n[Second]\nid=777\nauth=key-second\n");
}
} // namespace

// Walks through what the window does with an account whose key cannot be read: one message, a save
// that keeps the reference, a refused login, and finally a typed key that replaces the reference.
void TestLoginWindow::keyTheKeyringDidNotGive()
{
    test::ShellTestSetup setup;
    setup.writeConfig(keyringAccountConfig(QStringLiteral("manual")));
    // Server 1 would accept a login, so the refusal further down must come from the missing key
    // and not from the servers.
    setup.server(1).setReply(QStringLiteral("office"), LoggedIn);
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    const QString unreadable = Accounts::unreadableKeyText(QStringLiteral("Main"));
    QVERIFY(unreadable.contains(QStringLiteral("хранилища паролей")));

    // Said once, the key entry empty.
    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    QCOMPARE(MessageBox::shownBoxes().at(0).title, QStringLiteral("Ошибка"));
    QCOMPARE(MessageBox::shownBoxes().at(0).text, unreadable);
    QCOMPARE(w.login.Edit1().text(), QStringLiteral("12345"));
    QCOMPARE(w.login.Edit2().text(), QString());

    // "Сохранить" with the key untouched keeps the stored reference and saves the id.
    w.login.Edit1().setText(QStringLiteral("54321"));
    w.login.Button3Click();
    const ConfigFile file(setup.configPath());
    // The key entry is empty at this point. Writing it as it stands would destroy the reference to
    // a key that the keyring may still hold.
    QCOMPARE(file.read(QStringLiteral("Main"), QStringLiteral("auth")), keyringReference(QStringLiteral("auth main")));
    QCOMPARE(file.read(QStringLiteral("Main"), QStringLiteral("id")), QStringLiteral("54321"));
    QCOMPARE(MessageBox::shownBoxes().size(), 1); // the refill after the save says nothing again

    // Choosing another account and coming back says nothing again either.
    w.login.ComboBox1().setCurrentIndex(1);
    w.login.ComboBox1Select(1);
    QCOMPARE(w.login.Edit2().text(), QStringLiteral("key-second"));
    w.login.ComboBox1().setCurrentIndex(0);
    w.login.ComboBox1Select(0);
    QCOMPARE(MessageBox::shownBoxes().size(), 1);

    // "Вход" is refused with the same message; no server hears an empty key.
    w.login.Button1Click();
    // The total is two: one box from the start and one from this refused login.
    QCOMPARE(MessageBox::shownBoxes().size(), 2);
    QCOMPARE(MessageBox::shownBoxes().at(1).text, unreadable);
    QVERIFY(!w.login.isLoggedIn());
    QVERIFY(w.login.isVisible());
    for (int i = 1; i <= 6; ++i)
        QVERIFY(setup.server(i).requests().isEmpty());

    // A key typed in takes its place: the login probes with it, and a save stores it.
    w.login.Edit2().setText(QStringLiteral("typed-key"));
    w.login.Button3Click();
    // The file object was created before this save, so read() has to deliver what was written
    // since. The keyring still does not answer, so the new value must be stored in a form that can
    // be read back without it.
    QCOMPARE(unprotectAuth(file.read(QStringLiteral("Main"), QStringLiteral("auth"))), QStringLiteral("typed-key"));
    w.login.Button1Click();
    QVERIFY(w.login.isLoggedIn());
    QCOMPARE(setup.server(1).requests().first().field(QStringLiteral("key")), QStringLiteral("typed-key"));
}

// With load=auto the login is tried inside FormCreate. Filling the entries and refusing the login
// both have reason to report the unreadable key, yet the user must see a single box. Both the
// silence of the servers and the visible login window show that the attempt stopped there.
void TestLoginWindow::automaticLoginWithAKeyTheKeyringDidNotGive()
{
    test::ShellTestSetup setup;
    setup.writeConfig(keyringAccountConfig(QStringLiteral("auto")));
    setup.server(1).setReply(QStringLiteral("office"), LoggedIn);
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    QCOMPARE(MessageBox::shownBoxes().at(0).text, Accounts::unreadableKeyText(QStringLiteral("Main")));
    QVERIFY(!w.login.isLoggedIn());
    QVERIFY(w.login.isVisible());
    QVERIFY(!w.main.isVisible());
    for (int i = 1; i <= 6; ++i)
        QVERIFY(setup.server(i).requests().isEmpty());
}

void TestLoginWindow::saveMakesTheFolderOrSaysWhy_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("saved");
    QTest::newRow("a folder that does not exist yet") << "new/folder/config.ini" << true;
    // The test creates "file" as an ordinary file, so no folder can be made beneath it and the
    // save has to fail.
    QTest::newRow("a file in the folder's place") << "file/folder/config.ini" << false;
}

// Saves the first account to a config path whose folder is missing. The save either creates the
// folders or names the one it could not create.
void TestLoginWindow::saveMakesTheFolderOrSaysWhy()
{
    QFETCH(QString, config);
    QFETCH(bool, saved);
    test::ShellTestSetup setup;
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString path = dir.filePath(config);
    Windows w(setup, {}, path);
    QVERIFY(w.login.FormCreate());
    // Drops whatever the start reported about the missing config, so the checks below see the
    // boxes of the save alone.
    MessageBox::clearShown();
    w.login.Button5Click();
    w.login.ComboBox1().setEditText(QStringLiteral("Новый"));
    w.login.Edit1().setText(QStringLiteral("4242"));
    // Creating an account fills this entry with the placeholder AUTH. It is emptied so that the
    // save concerns the id and the folder and no key.
    w.login.Edit2().setText(QString());
    w.login.Button3Click();
    if (saved) {
        QVERIFY(MessageBox::shownBoxes().isEmpty());
        QCOMPARE(ConfigFile(path).read(QStringLiteral("Новый"), QStringLiteral("id")), QStringLiteral("4242"));
    } else {
        // The message must name the folder by its absolute path, here the temporary folder
        // followed by file/folder.
        const WriteError error{WriteFailure::FolderNotCreated, QFileInfo(path).absolutePath()};
        QCOMPARE(lastBoxText(), QStringLiteral("Не удалось сохранить аккаунт Новый\n") + writeFailureText(error));
        QVERIFY(!QFileInfo::exists(path));
    }
}

// A file without accounts is a normal state, not an error: "Вход" answers with an information box
// asking for an account, and no server receives a request.
void TestLoginWindow::onlyProgramSettings()
{
    test::ShellTestSetup setup;
    setup.writeConfig(QStringLiteral("[programmSettings]\nload=manual\n"));
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    QCOMPARE(w.login.ComboBox1().count(), 0);
    QCOMPARE(w.login.Edit1().text(), QString());
    QCOMPARE(w.login.Edit2().text(), QString());
    QTest::mouseClick(&w.login.Button1(), Qt::LeftButton);
    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    QCOMPARE(MessageBox::shownBoxes().at(0).title, QStringLiteral("Информация"));
    QCOMPARE(MessageBox::shownBoxes().at(0).text, QStringLiteral("Создайте свой аккаунт"));
    QCOMPARE(int(MessageBox::shownBoxes().at(0).icon), int(MessageBox::Icon::Information));
    QVERIFY(w.login.isVisible());
    QVERIFY(!w.login.isLoggedIn());
    for (int i = 1; i <= 6; ++i)
        QVERIFY(setup.server(i).requests().isEmpty());
}

void TestLoginWindow::probe_data()
{
    // One letter per server: f = request fails (refused), e = error status, a = answer without
    // ideascount, z = empty ideascount, y = valid answer.
    QTest::addColumn<QString>("servers");
    QTest::addColumn<int>("loggedInOn");
    QTest::addColumn<QString>("error");
    const QString noAnswer = QStringLiteral("Сервера тюряги не отвечают");
    const QString wrongData = QStringLiteral("Введены неверные данные, либо сервера Тюряги не отвечают");
    QTest::newRow("first answers") << QStringLiteral("yyyyyy") << 1 << QString();
    QTest::newRow("fails, then answers") << QStringLiteral("fyyyyy") << 2 << QString();
    QTest::newRow("no ideascount, fails, answers") << QStringLiteral("afyyyy") << 3 << QString();
    // Five servers return an error status and the sixth answers properly, so the login must end on
    // server 6.
    QTest::newRow("error status counts as failed") << QStringLiteral("eeeeey") << 6 << QString();
    QTest::newRow("all fail") << QStringLiteral("ffffff") << 0 << noAnswer;
    QTest::newRow("all answer without ideascount") << QStringLiteral("aaaaaa") << 0 << wrongData;
    QTest::newRow("empty ideascount is no answer") << QStringLiteral("zzzzzz") << 0 << wrongData;
    // Servers 2 and 6 fail and the other four answer without a usable ideascount. The expected
    // text is the one for servers that do not answer, so the user is not told that the data is
    // wrong.
    QTest::newRow("mixed") << QStringLiteral("afazae") << 0 << noAnswer;
}

void TestLoginWindow::probe()
{
    QFETCH(QString, servers);
    QFETCH(int, loggedInOn);
    QFETCH(QString, error);

    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    for (int i = 1; i <= 6; ++i) {
        switch (servers.at(i - 1).toLatin1()) {
        case 'f':
            setup.refuse(i);
            break;
        case 'e':
            setup.server(i).setReply(QStringLiteral("office"), LoggedIn);
            setup.server(i).setFault(QStringLiteral("office"), sim::Fault::ErrorStatus);
            break;
        case 'a':
            setup.server(i).setReply(QStringLiteral("office"), NoIdeas);
            break;
        case 'z':
            setup.server(i).setReply(QStringLiteral("office"), EmptyIdeas);
            break;
        default:
            setup.server(i).setReply(QStringLiteral("office"), LoggedIn);
            setup.server(i).setReply(QStringLiteral("getFriendRatings"), ThreeFriends);
        }
    }
    Windows w(setup);
    QVERIFY(w.login.FormCreate());

    QElapsedTimer elapsed;
    elapsed.start();
    QTest::mouseClick(&w.login.Button1(), Qt::LeftButton);
    QVERIFY2(elapsed.elapsed() < 4000, "refused servers must not wait for time-outs");
    QVERIFY(w.login.loginGroup().isEnabled());

    Session& session = w.main.session();
    QCOMPARE(session.userId, QStringLiteral("12345"));
    QCOMPARE(session.authKey, QStringLiteral("key-main"));
    if (loggedInOn > 0) {
        QVERIFY(MessageBox::shownBoxes().isEmpty());
        QVERIFY(w.login.isLoggedIn());
        QCOMPARE(session.serverNumber, loggedInOn);
        QCOMPARE(session.accountName, QStringLiteral("Main"));
        QVERIFY(!w.login.isVisible());
        QVERIFY(w.main.isVisible());
        QVERIFY(test::child<TrayIcon>(w.main, "trayIcon").isVisible());
        for (int i = loggedInOn + 1; i <= 6; ++i)
            QVERIFY(setup.server(i).requests().isEmpty());
        // Each probe went to its own server with the office method and the entries' values.
        const auto requests = setup.server(loggedInOn).requests();
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.first().method, QStringLiteral("office"));
        QCOMPARE(requests.first().field(QStringLiteral("user")), QStringLiteral("12345"));
        QCOMPARE(requests.first().field(QStringLiteral("key")), QStringLiteral("key-main"));
    } else {
        QCOMPARE(MessageBox::shownBoxes().size(), 1);
        QCOMPARE(MessageBox::shownBoxes().at(0).title, QStringLiteral("Ошибка"));
        // The Part's text, then where the reasons are.
        const QStringList box = MessageBox::shownBoxes().at(0).text.split(u'\n');
        QCOMPARE(box.size(), 2);
        QCOMPARE(box.at(0), error);
        QCOMPARE(box.at(1),
            QStringLiteral("Причина для каждого сервера записана в лог: ")
                + QDir::toNativeSeparators(w.main.game().logFile().path()));
        QCOMPARE(int(MessageBox::shownBoxes().at(0).icon), int(MessageBox::Icon::Warning));
        // One line per server in the log and vortak.log: its address and why it did not take the login.
        const QString log = setup.logText();
        for (int i = 1; i <= 6; ++i) {
            const QString reason = servers.at(i - 1) == u'f' ? QStringLiteral("сервер не принял соединение")
                : servers.at(i - 1) == u'e' ? QStringLiteral("сервер ответил кодом ошибки")
                                            : LoginProbe::notThePlayersAnswer();
            const QString line =
                QStringLiteral("Вход: сервер %1 (%2): %3").arg(i).arg(setup.serverTable().address(i), reason);
            QVERIFY2(log.contains(line), qPrintable(line + QStringLiteral("\n--- log:\n") + log));
        }
        QVERIFY(!w.login.isLoggedIn());
        QVERIFY(w.login.isVisible());
        QVERIFY(!w.main.isVisible());
        QVERIFY(!test::child<TrayIcon>(w.main, "trayIcon").isVisible());
        QCOMPARE(session.serverNumber, 6);
        QCOMPARE(w.login.Edit1().text(), QStringLiteral("12345"));
    }
}

void TestLoginWindow::sessionStart()
{
    test::ShellTestSetup setup;
    // The account asks for its stored settings, one of which cannot be applied: the settings step
    // then says so in a box, which shows what the session start had requested by then.
    setup.writeConfig(accountsConfig().replace(
        QStringLiteral("auth=key-main\n"), QStringLiteral("auth=key-main\nsaveLoadSettings=1\nprison=x\n")));
    setup.refuse(1);
    setup.server(2).setReply(QStringLiteral("office"), LoggedIn);
    setup.server(2).setReply(QStringLiteral("getFriendRatings"), ThreeFriends);
    Windows w(setup);
    QStringList steps;
    sim::SimServer& server = setup.server(2);
    StepNotices settingsBox([&] {
        for (const sim::RecordedRequest& request : server.requests()) {
            if (request.method == QLatin1String("getInfo"))
                steps << QStringLiteral("refresh");
        }
        steps << QStringLiteral("settings");
    });
    const DisplayBinding<Notices> boundBox = w.main.game().bindNotices(settingsBox);
    QVERIFY(w.login.FormCreate());
    w.login.Button1Click();

    Session& session = w.main.session();
    QCOMPARE(session.friendCount, 3);
    QCOMPARE(w.main.friends().id(3), QStringLiteral("13"));
    // The refresh that follows logs after it.
    QVERIFY(test::child<LogPanel>(w.main, "Memo1")
                .toPlainText()
                .split(u'\n')
                .contains(QStringLiteral("Из друзей 3 человек играют в Тюрягу")));
    QCOMPARE(test::child<TrayIcon>(w.main, "trayIcon").hint(),
        QStringLiteral("Vortak by Ostrel\rВерсия: 1.0.0.9\rMain id12345"));
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(test::child<QProgressBar>(w.main, QStringLiteral("ProgressBar%1").arg(i)).maximum(), 3);
    QCOMPARE(steps, (QStringList{QStringLiteral("refresh"), QStringLiteral("settings")}));
    const auto requests = setup.server(2).requests();
    // office (the probe), getFriendRatings, then the information refresh.
    QCOMPARE(requests.size(), 5);
    QCOMPARE(requests.at(1).method, QStringLiteral("getFriendRatings"));
    QCOMPARE(requests.at(2).method, QStringLiteral("getInfo"));

    // The log file holds the same line, unstamped.
    const QStringList lines = setup.logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("Vortak by Ostrel"));
    QVERIFY(lines.contains(QStringLiteral("Из друзей 3 человек играют в Тюрягу")));
}

// A new account that was never saved can log in at once. The question whether to save it comes
// only after the login has succeeded.
void TestLoginWindow::questionAfterLoginSavesNewAccount()
{
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    setup.server(1).setReply(QStringLiteral("office"), LoggedIn);
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    w.login.Button5Click();
    w.login.ComboBox1().setEditText(QStringLiteral("New"));
    w.login.Edit1().setText(QStringLiteral("555"));
    w.login.Edit2().setText(QStringLiteral("new-key"));
    // Login, question and save all run inside Button1Click, so the answer must be ready before it.
    MessageBox::setNextAnswer(true);
    w.login.Button1Click();

    QVERIFY(w.login.isLoggedIn());
    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    QCOMPARE(MessageBox::shownBoxes().at(0).title, QStringLiteral("Сообщение"));
    QCOMPARE(MessageBox::shownBoxes().at(0).text, QStringLiteral("Хотите сохранить изменения?"));
    const ConfigFile file(setup.configPath());
    QCOMPARE(file.read(QStringLiteral("New"), QStringLiteral("id")), QStringLiteral("555"));
    QCOMPARE(unprotectAuth(file.read(QStringLiteral("New"), QStringLiteral("auth"))), QStringLiteral("new-key"));
    // The session carries the new account's name although the login began before that account was
    // in the file.
    QCOMPARE(w.main.session().accountName, QStringLiteral("New"));
    QCOMPARE(w.main.session().userId, QStringLiteral("555"));

    // An unchanged account logs in without the question.
    test::ShellTestSetup again;
    again.writeConfig(accountsConfig());
    again.server(1).setReply(QStringLiteral("office"), LoggedIn);
    Windows w2(again);
    QVERIFY(w2.login.FormCreate());
    w2.login.Button1Click();
    QVERIFY(w2.login.isLoggedIn());
    QVERIFY(MessageBox::shownBoxes().isEmpty());
}

void TestLoginWindow::automaticLogin_data()
{
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("firstFails"); ///< the player then logs in from the login window
    QTest::newRow("lives in the tray") << true << false;
    QTest::newRow("no tray: the main window shows") << false << false;
    QTest::newRow("failed, then by hand: the main window shows") << true << true;
}

void TestLoginWindow::automaticLogin()
{
    QFETCH(bool, tray);
    QFETCH(bool, firstFails);
    test::ShellTestSetup setup;
    TrayIcon::setAvailableForTesting(tray);
    setup.writeConfig(accountsConfig().replace(QStringLiteral("load=manual"), QStringLiteral("load=auto")));
    setup.server(1).setReply(QStringLiteral("office"), firstFails ? QStringLiteral("<result>0</result>") : LoggedIn);
    Windows w(setup);
    QVERIFY(w.main.session().autoLogin);
    QVERIFY(w.login.FormCreate());
    if (firstFails) {
        QVERIFY(!w.login.isLoggedIn());
        QVERIFY(w.login.isVisible());
        setup.server(1).setReply(QStringLiteral("office"), LoggedIn);
        MessageBox::clearShown();
        w.login.Button1Click();
    }
    QVERIFY(w.login.isLoggedIn());
    QVERIFY(!w.login.isVisible());
    const bool inTray = tray && !firstFails;
    QCOMPARE(w.main.isVisible(), !inTray);
    QVERIFY(test::child<TrayIcon>(w.main, "trayIcon").isVisible());
    QVERIFY(MessageBox::shownBoxes().isEmpty());
    QVERIFY(test::child<LogPanel>(w.main, "Memo1")
                .toPlainText()
                .split(u'\n')
                .contains(QStringLiteral("Из друзей 0 человек играют в Тюрягу")));
    // Only a start that left nothing on screen says where the program went, and as whom.
    const QStringList balloon{QStringLiteral(
        "Вход выполнен автоматически: аккаунт «Main». Окно скрыто — щёлкните по значку, чтобы его показать.")};
    QCOMPARE(test::child<TrayIcon>(w.main, "trayIcon").notices(), inTray ? balloon : QStringList());
    if (inTray) {
        Q_EMIT test::child<TrayIcon>(w.main, "trayIcon").clicked();
        QVERIFY(w.main.isVisible());
    }
}

// An automatic login with no account to use ends in the same message as a press on "Вход" and
// leaves the login window open.
void TestLoginWindow::automaticLoginWithoutAccount()
{
    test::ShellTestSetup setup;
    setup.writeConfig(QStringLiteral("[programmSettings]\nload=auto\n"));
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    QCOMPARE(lastBoxText(), QStringLiteral("Создайте свой аккаунт"));
    QVERIFY(w.login.isVisible());
    QVERIFY(!w.login.isLoggedIn());
}

void TestLoginWindow::updateCheck_data()
{
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("download");
    QTest::addColumn<int>("answer"); // -1: no question expected, 0: No, 1: Yes
    QTest::addColumn<bool>("opens");
    QTest::newRow("equal") << QStringLiteral("1.0.0.9") << QString() << -1 << false;
    // The published text is compared exactly as received, so a final line break alone is enough to
    // bring up the question.
    QTest::newRow("trailing line break is a difference")
        << QStringLiteral("1.0.0.9\n") << QStringLiteral("http://example.org/v.zip") << 0 << false;
    QTest::newRow("newer, No") << QStringLiteral("1.0.1.0") << QStringLiteral("http://example.org/v.zip") << 0 << false;
    QTest::newRow("older, No") << QStringLiteral("1.0.0.8") << QStringLiteral("http://example.org/v.zip") << 0 << false;
    // Unlike the version, the download address is trimmed: its line break is gone from the address
    // that is opened.
    QTest::newRow("newer, Yes") << QStringLiteral("1.0.1.0") << QStringLiteral("https://example.org/v.zip\n") << 1
                                << true;
    // 5000 characters exceed the limit of 4096, so the text is dropped without a question although
    // it differs from the running version.
    QTest::newRow("version text over 4 KiB is no offer")
        << QString(5000, QLatin1Char('2')) << QStringLiteral("http://example.org/v.zip") << -1 << false;
    // An address that is not a web address is not opened, but Yes still ends the program with exit
    // code 0.
    QTest::newRow("Yes, not a web address")
        << QStringLiteral("1.0.1.0") << QStringLiteral("file:///bin/sh") << 1 << false;
}

// Runs the start against a small site that publishes a version text and a download address, then
// follows the answer: Yes ends the program before the login window appears, while No or no
// question lets the start go on.
void TestLoginWindow::updateCheck()
{
    QFETCH(QString, published);
    QFETCH(QString, download);
    QFETCH(int, answer);
    QFETCH(bool, opens);

    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    sim::SimServer site;
    QVERIFY(site.start(0));
    site.setUpdateFiles(published, download);
    Windows w(setup, site.address());
    // An answer is set only for rows that expect a question, so none is left waiting in the
    // others.
    if (answer >= 0)
        MessageBox::setNextAnswer(answer == 1);
    // False means that the start was given up in favour of the download, and the caller must not
    // go on.
    const bool goesOn = w.login.FormCreate();

    if (answer < 0) {
        QVERIFY(MessageBox::shownBoxes().isEmpty());
    } else {
        QCOMPARE(MessageBox::shownBoxes().size(), 1);
        QCOMPARE(MessageBox::shownBoxes().at(0).title, QStringLiteral("Доступно обновление"));
        QCOMPARE(MessageBox::shownBoxes().at(0).text,
            QStringLiteral("Хотите скачать новую версию бота ") + published + QLatin1Char('?'));
        QCOMPARE(int(MessageBox::shownBoxes().at(0).icon), int(MessageBox::Icon::Question));
    }
    if (answer == 1) {
        QVERIFY(!goesOn);
        QCOMPARE(setup.exitCode(), std::optional<int>(0));
        QCOMPARE(setup.openedUrls().size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(setup.openedUrls().at(0), QUrl(QStringLiteral("https://example.org/v.zip")));
        QVERIFY(!w.login.isVisible());
    } else {
        QVERIFY(goesOn);
        // exitCode() is an optional, and one holding 0 still converts to true. This therefore
        // passes only when no exit was requested at all.
        QVERIFY(!setup.exitCode());
        QVERIFY(setup.openedUrls().isEmpty());
        QVERIFY(w.login.isVisible());
        // Both accounts are listed, which shows that the start carried on after the update check.
        QCOMPARE(w.login.ComboBox1().count(), 2);
    }
}

// A failed update check must not hold up or disturb the start: no box, the login window visible,
// and less than four seconds spent.
void TestLoginWindow::unreachableUpdateSite()
{
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    sim::SimServer site;
    QVERIFY(site.start(0));
    const QString address = site.address();
    // The address is taken first and the refusal set afterwards, so the window is given an address
    // that was valid but no longer answers.
    site.setFault(QString(), sim::Fault::Refused);
    Windows w(setup, address);
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(w.login.FormCreate());
    QVERIFY(elapsed.elapsed() < 4000);
    QVERIFY(MessageBox::shownBoxes().isEmpty());
    QVERIFY(w.login.isVisible());

    // Without an update site there is no check at all.
    test::ShellTestSetup none;
    none.writeConfig(accountsConfig());
    Windows w2(none, QString());
    QVERIFY(w2.login.FormCreate());
    QVERIFY(MessageBox::shownBoxes().isEmpty());
}

void TestLoginWindow::yesWithoutDownloadAddressGoesOn_data()
{
    QTest::addColumn<QString>("download");
    QTest::newRow("empty download file") << QString();
    QTest::newRow("only a line break") << QStringLiteral("\r\n");
}

void TestLoginWindow::yesWithoutDownloadAddressGoesOn()
{
    // With nothing to open the player keeps a working program: the accounts come after the box.
    QFETCH(QString, download);
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    sim::SimServer site;
    QVERIFY(site.start(0));
    site.setUpdateFiles(QStringLiteral("1.0.1.0"), download);
    Windows w(setup, site.address());
    MessageBox::setNextAnswer(true);
    QVERIFY(w.login.FormCreate());
    QCOMPARE(MessageBox::shownBoxes().size(), 2);
    const MessageBox::Shown box = MessageBox::shownBoxes().at(1);
    QCOMPARE(box.title, QStringLiteral("Ошибка"));
    QCOMPARE(box.text, QStringLiteral("Не удалось получить адрес новой версии"));
    QCOMPARE(int(box.icon), int(MessageBox::Icon::Warning));
    QVERIFY(!setup.exitCode());
    QVERIFY(setup.openedUrls().isEmpty());
    QVERIFY(w.login.isVisible());
    QCOMPARE(w.login.ComboBox1().count(), 2);
}

// Before a login there is no main window to fall back on, so closing the login window has to end
// the program itself.
void TestLoginWindow::closingBeforeLoginEndsTheProgram()
{
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    QVERIFY(!setup.exitCode());
    w.login.close();
    QCOMPARE(setup.exitCode(), std::optional<int>(0));
}

void TestLoginWindow::probeShowsTheServerItTries()
{
    // Server 1 refuses, server 2 holds the request until the read time-out, server 3 answers.
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    setup.refuse(1);
    setup.server(2).setFault(QStringLiteral("office"), sim::Fault::Silent);
    // This answer has no ideascount, so the probe goes on to server 4 and four progress lines are
    // possible.
    setup.server(3).setReply(QStringLiteral("office"), NoIdeas);
    setup.server(4).setReply(QStringLiteral("office"), LoggedIn);
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    QCOMPARE(w.login.versionLabel().text(), QStringLiteral("Версия 1.0.0.9"));

    QStringList seen;
    QString whileServer2Waits;
    QTimer poll;
    // The timer fires while Button1Click is still running, because the waiting probe keeps
    // processing events. A text is recorded only when it differs from the last one.
    connect(&poll, &QTimer::timeout, this, [&] {
        const QString text = w.login.versionLabel().text();
        if (seen.isEmpty() || seen.last() != text)
            seen << text;
        // Keeps the first text sampled once server 2 has received its request, which ties the
        // label to the server actually being waited for.
        if (whileServer2Waits.isEmpty() && !setup.server(2).requests().isEmpty())
            whileServer2Waits = text;
    });
    poll.start(20);
    w.login.Button1Click();
    poll.stop();

    QVERIFY(w.login.isLoggedIn());
    QCOMPARE(whileServer2Waits, QStringLiteral("Проверка сервера 2 из 6…"));
    QVERIFY2(seen.contains(QStringLiteral("Проверка сервера 2 из 6…")), qPrintable(seen.join(u'|')));
    // Only progress lines while the probe ran; the session start after it sees the version again.
    if (seen.last() == QStringLiteral("Версия 1.0.0.9"))
        seen.removeLast();
    QStringList expected;
    // Stops at 4 because that server accepts the login. Samples come 20 ms apart, so quick servers
    // may be missed. The loop below therefore asks only that nothing else was seen, not that all
    // four lines were.
    for (int n = 1; n <= 4; ++n)
        expected << QStringLiteral("Проверка сервера %1 из 6…").arg(n);
    for (const QString& text : std::as_const(seen))
        QVERIFY2(expected.contains(text), qPrintable(seen.join(u'|')));
    QCOMPARE(w.login.versionLabel().text(), QStringLiteral("Версия 1.0.0.9"));

    // A failed probe gives the version back as well.
    test::ShellTestSetup failing;
    failing.writeConfig(accountsConfig());
    for (int i = 1; i <= 6; ++i)
        failing.refuse(i);
    Windows w2(failing);
    QVERIFY(w2.login.FormCreate());
    w2.login.Button1Click();
    QVERIFY(!w2.login.isLoggedIn());
    QCOMPARE(w2.login.versionLabel().text(), QStringLiteral("Версия 1.0.0.9"));
}

void TestLoginWindow::closeDuringRequest_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("login window") << QStringLiteral("login");
    QTest::newRow("main window") << QStringLiteral("main");
}

// Closing a window during a request must end the process itself, which would also end this test
// run. The executable therefore starts itself as a child and judges it by exit code and output.
void TestLoginWindow::closeDuringRequest()
{
    QFETCH(QString, window);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // main() reads this variable and runs the child's routine instead of the tests. Without it the
    // child would run the whole suite and start children of its own.
    env.insert(QStringLiteral("VORTAK_TEST_CLOSE_DURING_REQUEST"), window);
    child.setProcessEnvironment(env);
    // Error output of the child goes straight to that of the test, while standard output stays
    // separate for the comparison below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer elapsed;
    elapsed.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted(5000));
    QVERIFY2(child.waitForFinished(8000), "the program must end while the request still waits");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // The child returns 3 if the probe came back, 4 if its config could not be written and 5 if
    // FormCreate refused to go on. An exit code of 0 means that the close ended it.
    QCOMPARE(child.exitCode(), 0);
    // The login group was disabled while the probe waited.
    QCOMPARE(
        QString::fromUtf8(child.readAllStandardOutput()).trimmed(), QStringLiteral("request waiting, group disabled"));
}

namespace
{
/// The child of closeDuringRequest: log in against a silent server, close a window mid-request.
int closeDuringRequestChild(const QString& window)
{
    sim::SimServer silent;
    silent.start(0);
    silent.setFault(QStringLiteral("office"), sim::Fault::Silent);
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 4;
    file.write(accountsConfig().toUtf8());
    file.close();

    Game game(config);
    TForm2 main(game);
    ServerTable table;
    table.servers.fill(silent.address());
    game.setServers(table);
    TForm1 login(game, Accounts(config), QString());
    AppStart::connectWindows(login, main);
    if (!login.FormCreate())
        return 5;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &login, [&] {
        // Once the silent server holds the request, the probe is waiting for it.
        if (silent.requests().isEmpty())
            return;
        poll.stop();
        QTextStream(stdout) << "request waiting, group " << (login.loginGroup().isEnabled() ? "enabled" : "disabled")
                            << Qt::endl;
        if (window == QLatin1String("main"))
            main.close();
        else
            login.close();
    });
    poll.start(50);
    login.Button1Click();
    return 3; // the probe came back: the close did not end the program
}
} // namespace

// A fresh config.ini has only placeholder servers: "Вход" waits for nothing and says what to set
// where. One real server among them is enough to log in.
void TestLoginWindow::placeholderServersSendNothing()
{
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    setup.server(6).setReply(QStringLiteral("office"), LoggedIn);
    Windows w(setup);
    ServerTable placeholders = serverTable(ProgramSettings(ConfigFile(setup.configPath() + QStringLiteral(".none"))));
    w.game.setServers(placeholders);
    QVERIFY(w.login.FormCreate());
    MessageBox::clearShown();
    w.login.Button1Click();
    QVERIFY(!w.login.isLoggedIn());
    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    QCOMPARE(MessageBox::shownBoxes().first().title, QStringLiteral("Ошибка"));
    const QStringList lines = lastBoxText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("Сервера тюряги не отвечают"));
    QVERIFY(lines.at(1).contains(QDir::toNativeSeparators(setup.configPath())));
    QVERIFY(lines.at(1).contains(QStringLiteral("server1 … server6")));
    QVERIFY(lines.at(1).contains(QStringLiteral("[programmSettings]")));

    placeholders.servers[5] = setup.serverTable().address(6);
    w.game.setServers(placeholders);
    w.login.Button1Click();
    QVERIFY(w.login.isLoggedIn());
    QCOMPARE(w.main.session().serverNumber, 6);
}

void TestLoginWindow::emptyUserIdIsNeitherSentNorSaved_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<bool>("save"); // "Сохранить", else "Вход"
    QTest::newRow("Вход, empty") << QString() << false;
    QTest::newRow("Вход, blanks only") << QStringLiteral("  ") << false;
    QTest::newRow("Сохранить, empty") << QString() << true;
    QTest::newRow("Сохранить, blanks only") << QStringLiteral("  ") << true;
}

void TestLoginWindow::emptyUserIdIsNeitherSentNorSaved()
{
    QFETCH(QString, userId);
    QFETCH(bool, save);
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    for (int i = 1; i <= 6; ++i)
        setup.server(i).setReply(QStringLiteral("office"), LoggedIn); // a server that takes any id
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    const QString before = setup.readConfig();
    MessageBox::clearShown();
    MessageBox::setNextAnswer(true); // a question about saving would be answered Yes
    w.login.Edit1().setText(userId);
    QTest::mouseClick(save ? &w.login.Button3() : &w.login.Button1(), Qt::LeftButton);

    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    const MessageBox::Shown box = MessageBox::shownBoxes().at(0);
    QCOMPARE(box.title, QStringLiteral("Ошибка"));
    QCOMPARE(box.text,
        save ? Accounts::saveFailureText(QStringLiteral("Main"), Accounts::SaveResult::NoUserId)
             : QStringLiteral("Не указан ID игрока"));
    QVERIFY(box.text.contains(QStringLiteral("Не указан ID игрока")));
    QCOMPARE(int(box.icon), int(MessageBox::Icon::Warning));
    QCOMPARE(setup.readConfig(), before);
    for (int i = 1; i <= 6; ++i)
        QVERIFY(setup.server(i).requests().isEmpty());
    // The window stays as it was, to be corrected.
    QVERIFY(w.login.isVisible());
    QVERIFY(!w.login.isLoggedIn());
    QVERIFY(w.login.loginGroup().isEnabled());
    QCOMPARE(w.login.Edit1().text(), userId);
    QVERIFY(w.login.isModified());
}

void TestLoginWindow::questionAfterLoginRefusesAnEmptyUserId()
{
    // The id emptied while the probe runs: the login went with the id as it was, and the "Да" to
    // the question after it must not write the empty one.
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    setup.server(1).setReply(QStringLiteral("office"), LoggedIn);
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    const QString before = setup.readConfig();
    MessageBox::clearShown();
    MessageBox::setNextAnswer(true);
    OnDisabled emptied(w.login.Edit1(), [&] { w.login.Edit1().clear(); });
    w.login.Button1Click();
    QVERIFY(emptied.fired);

    QVERIFY(w.login.isLoggedIn());
    QCOMPARE(w.main.session().userId, QStringLiteral("12345"));
    const auto boxes = MessageBox::shownBoxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0).text, QStringLiteral("Хотите сохранить изменения?"));
    QCOMPARE(boxes.at(1).title, QStringLiteral("Ошибка"));
    QCOMPARE(boxes.at(1).text, Accounts::saveFailureText(QStringLiteral("Main"), Accounts::SaveResult::NoUserId));
    QCOMPARE(setup.readConfig(), before);
}

void TestLoginWindow::deleteThatCannotWriteKeepsTheAccount()
{
    test::ShellTestSetup setup;
    setup.writeConfig(accountsConfig());
    Windows w(setup);
    QVERIFY(w.login.FormCreate());
    // A NUL makes config.ini one the program never writes over.
    QFile file(setup.configPath());
    QVERIFY(file.open(QIODevice::Append));
    file.write(QByteArray("\0", 1));
    file.close();
    const QString before = setup.readConfig();
    const WriteError error{WriteFailure::FileUnusable, ConfigFile(setup.configPath()).unusableReason()};
    QVERIFY(!error.detail.isEmpty());

    MessageBox::clearShown();
    MessageBox::setNextAnswer(true);
    QTest::mouseClick(&w.login.Button4(), Qt::LeftButton);
    const auto boxes = MessageBox::shownBoxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0).title, QStringLiteral("Подтверждение"));
    QCOMPARE(boxes.at(1).title, QStringLiteral("Ошибка"));
    QCOMPARE(boxes.at(1).text, QStringLiteral("Не удалось удалить аккаунт Main\n") + writeFailureText(error));
    QCOMPARE(int(boxes.at(1).icon), int(MessageBox::Icon::Warning));
    QCOMPARE(setup.readConfig(), before);
    // The account is still there, in the file and in the window.
    QCOMPARE(comboItems(w.login.ComboBox1()), (QStringList{QStringLiteral("Main"), QStringLiteral("Second")}));
    QCOMPARE(w.login.ComboBox1().currentText(), QStringLiteral("Main"));
    QCOMPARE(w.login.Edit1().text(), QStringLiteral("12345"));
}

// The variable is looked at before any test object exists, so a child never enters the test run.
// An unset variable reads as an empty string and leads to the normal run.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString child = qEnvironmentVariable("VORTAK_TEST_CLOSE_DURING_REQUEST");
    if (!child.isEmpty())
        return closeDuringRequestChild(child);
    TestLoginWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestLoginWindow.moc"
