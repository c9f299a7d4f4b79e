// SPDX-License-Identifier: GPL-3.0-or-later
#include "Children.h"
#include "app/AppStart.h"
#include "shell/process/Autostart.h"
#include "shell/process/ProcessExit.h"
#include "shell/settings/AppPaths.h"
#include "ui/ActionsGroup.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossInventoryGroup.h"
#include "ui/BossQueuePanel.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/FriendActionsGroup.h"
#include "ui/HistoryWindow.h"
#include "ui/HitsGroup.h"
#include "ui/KeyCountLabel.h"
#include "ui/LogPanel.h"
#include "ui/LogPanelAccessible.h"
#include "ui/MainWindowKeys.h"
#include "ui/MissionsGroup.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/WeaponsGroup.h"
#include "ui/widgets/Gauge.h"
#include "ui/widgets/MessageBox.h"
#include "ui/widgets/RightClickButton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace vortak;

namespace
{
// Both hints are matched with contains(), so a tooltip may say more than the hint.
// rightButtonHints() also relies on their common beginning, "Правая кнопка", to prove that a
// button has neither; a new hint with other opening words would slip past that check.
const QString MarkHint = QStringLiteral("Правая кнопка — отметить для автовыполнения");
const QString HitHint = QStringLiteral("Правая кнопка — выбрать автоудар");

/// What a screen reader stops at: a field, a button, a list, the log, a progress display.
bool isControl(const QWidget* widget)
{
    // qobject_cast also accepts subclasses, so a QPushButton or a RightClickButton passes as a
    // QAbstractButton. Plain labels, panels and group boxes match nothing here and give false.
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QProgressBar*>(widget)
        || qobject_cast<const LogPanel*>(widget) || qobject_cast<const Gauge*>(widget);
}

/// A combo box's line edit and its popup list are the box's own parts: the box speaks for them.
bool partOfAComboBox(const QWidget* widget)
{
    // The walk starts at the parent, so a combo box is not taken for a part of itself, while a box
    // nested in another one would be. parentWidget() also crosses window borders, which is how the
    // popup list, a window of its own, still leads back to its box.
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QComboBox*>(up))
            return true;
    }
    return false;
}

/// The control as a failure names it: its class, its object name and the groups it sits in.
QString describe(const QWidget* widget)
{
    QString where = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        where += u' ' + widget->objectName();
    // The groups are added from the inside out: a button in group B, which sits in group A, reads
    // ` in "B" in "A"`. Groups with a blank title add nothing and are passed over.
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (const auto* group = qobject_cast<const QGroupBox*>(up); group && !group->title().trimmed().isEmpty())
            where += QStringLiteral(" in \"") + group->title().trimmed() + u'"';
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        where += QStringLiteral(" [") + button->text() + u']';
    return where;
}

/// Qt's name for a control that has none of its own: the window's title, or the title of the group
/// it sits in (the login fields were all announced as "Vortak", their group's title).
bool isFallbackName(const QString& name, const QWidget& window, const QWidget* widget)
{
    if (name.trimmed() == window.windowTitle().trimmed())
        return true;
    // Only the direct parent is looked at here, whereas namedAfterItsGroup() climbs through all
    // the ancestors. Both sides are trimmed, so a group title padded with spaces still matches the
    // name taken from it.
    const auto* group = qobject_cast<const QGroupBox*>(widget->parentWidget());
    return group && name.trimmed() == group->title().trimmed();
}

/// The controls that a screen reader would announce with no name, or with one that is not theirs.
QStringList unnamedControls(QWidget& window)
{
    QStringList unnamed;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // A name set with setAccessibleName() is taken as deliberate and ends the check, even when
        // it equals a title. What is left are the names that Qt works out itself, from a button's
        // text or a buddy label, for example.
        if (!isControl(widget) || partOfAComboBox(widget) || !widget->accessibleName().isEmpty())
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        // A widget without an accessible interface counts as one with an empty name, so it is
        // reported and not skipped.
        const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
        if (name.trimmed().isEmpty() || isFallbackName(name, window, widget))
            unnamed << describe(widget) + QStringLiteral(": \"") + name + u'"';
    }
    return unnamed;
}

/// The windows a player meets, by the names of the test rows.

/// Every interface under root, as a screen reader walks them; a box's own parts are left to the box.
void walk(QAccessibleInterface* root, QList<QAccessibleInterface*>& found)
{
    // Each child is listed before its own children, and root itself is left out. A combo box is
    // listed but not entered, so its line edit and its popup list don't show up as controls of
    // their own.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        // child() may return null for an index below childCount(), so the pointer is tested before
        // it is listed or entered.
        if (!child)
            continue;
        found << child;
        if (child->role() != QAccessible::ComboBox)
            walk(child, found);
    }
}

// The interfaces under the window, without the window's own, which everyControlSaysWhatItIsFor()
// checks apart. The pointers belong to Qt's accessibility cache: don't delete them, and don't use
// them after their widgets are gone.
QList<QAccessibleInterface*> interfacesOf(QWidget& window)
{
    QList<QAccessibleInterface*> found;
    walk(QAccessible::queryAccessibleInterface(&window), found);
    return found;
}

QString describe(QAccessibleInterface* accessible)
{
    // An interface need not stand for a widget: a line of a list has none, and it is then shown as
    // "?". The role is printed in hexadecimal, the form in which Qt's documentation gives the role
    // values.
    QWidget* widget = qobject_cast<QWidget*>(accessible->object());
    return (widget ? describe(widget) : QStringLiteral("?")) + QStringLiteral(" role ")
        + QString::number(accessible->role(), 16) + QStringLiteral(" \"") + accessible->text(QAccessible::Name) + u'"';
}

/// The title of a group that holds widget, when the widget takes it as its name for want of one.
bool namedAfterItsGroup(const QString& name, const QWidget* widget)
{
    // A name given on purpose may equal the group's title, so only a name that Qt derived can be a
    // borrowed one.
    if (!widget->accessibleName().isEmpty())
        return false;
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (const auto* group = qobject_cast<const QGroupBox*>(up); group && name == group->title().trimmed())
            return true;
    }
    return false;
}

// The roles that a user operates or reads a value from. gapsIn() wants a name for each of them
// even when Tab does not reach the widget, and a different name for each visible one except
// progress bars.
bool isInteractive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::ProgressBar:
    case QAccessible::SpinBox:
    case QAccessible::PageTabList:
        return true;
    default:
        return false;
    }
}

/// What a screen reader would say wrong of the window's controls: no role, no name, a name that is
/// padded, borrowed from a group or the window, or the current entry, the same name on two controls.
QStringList gapsIn(QWidget& window)
{
    QStringList gaps;
    // Maps a name to the description of the last visible control that had it. insert() replaces
    // the entry, so with three equal names the second is reported against the first and the third
    // against the second.
    QHash<QString, QString> named;
    for (QAccessibleInterface* accessible : interfacesOf(window)) {
        auto* widget = qobject_cast<QWidget*>(accessible->object());
        // Interfaces that are no widgets, such as list lines, are passed over. So are the widgets
        // of another window that this one owns, as window() gives the nearest top-level widget;
        // such a window has to be checked by a call of its own.
        if (!widget || widget->window() != &window)
            continue;
        const QAccessible::Role role = accessible->role();
        const QString name = accessible->text(QAccessible::Name);
        if (role == QAccessible::ScrollBar || qobject_cast<QAbstractScrollArea*>(widget->parentWidget()))
            continue; // a scroll area's own parts
        // A control is what Tab can stop at itself; a widget with a focus proxy hands the focus
        // on, and the proxy is judged instead. Gauges, the log and charts count whatever their
        // focus policy, because they show something a reader has to be told.
        const bool control = ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
            || qobject_cast<Gauge*>(widget) || qobject_cast<LogPanel*>(widget) || qobject_cast<QChartView*>(widget);
        // Client is the role that QAccessibleWidget gives a widget when nothing better is set, so
        // on a control it means that nobody has said what the control is.
        if (control && (role == QAccessible::Client || role == QAccessible::NoRole))
            gaps << describe(accessible) + QStringLiteral(": a filler");
        // This stands before the filter below because it is about plain panels, which are neither
        // controls nor interactive and would be dropped there.
        if (role == QAccessible::Client && namedAfterItsGroup(name, widget))
            gaps << describe(accessible) + QStringLiteral(": a panel with the name of what holds it");
        // From here on only controls, interactive roles and groups are checked; plain labels and
        // panels go no further.
        if (!control && !isInteractive(role) && role != QAccessible::Grouping)
            continue;
        // The three name checks form one chain, so a control gets at most one of these messages. A
        // group may have no name at all, but it must not have a padded one, and it may share the
        // window's title, which other roles may not.
        if (name.trimmed().isEmpty() && role != QAccessible::Grouping)
            gaps << describe(accessible) + QStringLiteral(": no name");
        else if (name != name.trimmed())
            gaps << describe(accessible) + QStringLiteral(": a padded name");
        else if (namedAfterItsGroup(name, widget) || (name == window.windowTitle() && role != QAccessible::Grouping))
            gaps << describe(accessible) + QStringLiteral(": the name of what holds it");
        // A box named by its entry would change its name with each selection, and a reader could
        // not tell what the choice is for. An empty name is left to the check above, so an empty
        // box is not reported twice.
        if (role == QAccessible::ComboBox && !name.isEmpty() && name == accessible->text(QAccessible::Value))
            gaps << describe(accessible) + QStringLiteral(": named by its current entry");
        if (role == QAccessible::ProgressBar && !accessible->valueInterface())
            gaps << describe(accessible) + QStringLiteral(": no value");
        // Two controls on screen with one name: a bar replaces its button while its run goes.
        if (isInteractive(role) && role != QAccessible::ProgressBar && widget->isVisibleTo(&window)
            && !name.isEmpty()) {
            // The description is made once and used both in the message and as the map's value, so
            // that a later control with the same name can point back to this one.
            const QString where = describe(accessible);
            if (named.contains(name))
                gaps << where + QStringLiteral(": the same name as ") + named.value(name);
            named.insert(name, where);
        }
    }
    return gaps;
}

/// A window on the screen with the focus in it, so that its shortcuts and Tab work.
bool activate(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    // A window owned by the main window counts as active while its owner still holds the
    // activation; the keys go to the window that really has it.
    return QTest::qWaitFor(
        [&] {
            // qWaitFor() calls this again and again while it processes events. Each failed look
            // asks for the activation anew, and after 5000 ms the wait gives up and activate()
            // returns false, which the tests turn into a failure with QVERIFY.
            if (QApplication::activeWindow() == &window)
                return true;
            window.activateWindow();
            return false;
        },
        5000);
}

/// The log's announcements to a screen reader, recorded while the test runs (the platform has no
/// reader listening).
struct ReaderEvents
{
    ReaderEvents()
    {
        // The old records go first and the listener is set last, so the list starts empty and then
        // holds just what happens during this object's life.
        events().clear();
        LogPanelAccessible::setListenerForTesting(&record);
    }
    ~ReaderEvents()
    {
        // The reverse of the constructor: with the listener removed first, no event can be added
        // once the list is cleared.
        LogPanelAccessible::setListenerForTesting(nullptr);
        events().clear();
    }
    // The destructor of a copy would remove the listener and clear the list while the original is
    // still recording, so copies are forbidden.
    ReaderEvents(const ReaderEvents&) = delete;
    ReaderEvents& operator=(const ReaderEvents&) = delete;

    // One announcement, copied out of Qt's event. The position stays -1 and the text empty for
    // types that record() does not unpack, and object is used only for comparing, not for access.
    struct Event
    {
        QAccessible::Event type;
        QObject* object;
        int position;
        QString text;
    };
    // The list is static because record() is a plain function without an object. All ReaderEvents
    // therefore share one list and one listener, so only one may exist at a time.
    static QList<Event>& events()
    {
        static QList<Event> all;
        return all;
    }
    static void record(QAccessibleEvent* event)
    {
        Event seen{event->type(), event->object(), -1, {}};
        if (event->type() == QAccessible::TextInserted) {
            // The type decides which subclass the event has, which makes the static_cast valid:
            // TextInserted comes as a QAccessibleTextInsertEvent and TextCaretMoved as a
            // QAccessibleTextCursorEvent. A cast made before looking at the type would read fields
            // that are not there.
            const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
            seen.position = inserted->changePosition();
            seen.text = inserted->textInserted();
        } else if (event->type() == QAccessible::TextCaretMoved) {
            seen.position = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        }
        events() << seen;
    }
    QList<Event> of(QAccessible::Event type, QObject* object) const
    {
        QList<Event> found;
        // The matches keep the order in which they were announced;
        // theLogAnnouncesNewLinesAndTheCaret() depends on that when it reads them by index.
        for (const Event& event : events()) {
            if (event.type == type && event.object == object)
                found << event;
        }
        return found;
    }
};

bool isChecked(QWidget& widget)
{
    const QAccessible::State state = QAccessible::queryAccessibleInterface(&widget)->state();
    // Both flags are needed: a widget that reports checked without being checkable would not be
    // announced as a switch, so it counts as not checked.
    return state.checkable && state.checked;
}

// Turns the "window" column of the data tables into a window. A key that is none of the four named
// here gives the main window, so a misspelt key in a table would test the main window without a
// complaint.
QWidget& windowOf(AppStart& start, const QString& key)
{
    if (key == u"login")
        return start.loginWindow();
    if (key == u"settings")
        return start.settingsDialog();
    if (key == u"attack")
        return start.attackWindow();
    if (key == u"statistics") {
        // The statistics window exists only after it has been asked for: historyWindow() is null
        // before, as shortcutsReachTheLogAndStatistics() checks. It must be shown before the
        // pointer is dereferenced.
        start.showHistory();
        return *start.historyWindow();
    }
    return start.mainWindow();
}

/// The parts of the main window that its keys reach, found by their names.
MainWindowKeys::Parts keyParts(const TForm2& window)
{
    // The values go to Parts by position, so this order has to follow the order that Parts
    // expects. Two parts of the same type swapped here would still compile.
    return {test::child<QPushButton>(window, "refreshButton"), test::child<BossInventoryGroup>(window, "GroupBox2"),
        test::child<ActionsGroup>(window, "actionsGroup"), test::child<MissionsGroup>(window, "missionsGroup"),
        test::child<QGroupBox>(window, "logGroup"), test::child<LogPanel>(window, "Memo1"),
        test::child<BossBattleGroup>(window, "bossBattleGroup"),
        test::child<FriendActionsGroup>(window, "friendActionsGroup")};
}
} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot with the suffix _data
// fills the table for the slot of the same name, which then runs once for each row, with init()
// and cleanup() around each run. Each test starts its own demo or panel, so the rows don't depend
// on one another.
class TestAccessibility final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void everyControlHasAName_data();
    void everyControlHasAName();
    void rightButtonHints_data();
    void rightButtonHints();
    void everyRightClickButtonSaysWhatItsRightButtonDoes();
    void everyControlSaysWhatItIsFor_data();
    void everyControlSaysWhatItIsFor();
    void valueLabelsAreTiedToTheirCaptions_data();
    void valueLabelsAreTiedToTheirCaptions();
    void marksAndSwitchesAreCheckedStates_data();
    void marksAndSwitchesAreCheckedStates();
    void keyCountsAreButtons();
    void gaugesAndTheQueueHaveValues();
    void theLogIsReadAsText();
    void theLogAnnouncesNewLinesAndTheCaret();
    void escapeClosesTheWindow_data();
    void escapeClosesTheWindow();
    void theEyeButtonIsATabStop();
    void tabFollowsTheGroupsInReadingOrder();
    void shortcutsPressTheirButtons_data();
    void shortcutsPressTheirButtons();
    void shortcutsReachTheLogAndStatistics();
    void mnemonicsPressOrFocus_data();
    void mnemonicsPressOrFocus();

private:
    /// The demo, logged in (login: false leaves it at the login window).
    static std::unique_ptr<AppStart> demo(bool login = true);

    // The directory is deleted with the test object, after the last test, so the demo's config and
    // the autostart entry of a run don't stay behind.
    QTemporaryDir m_home;
};

// Null when the start or the login fails: QVERIFY returns without a value and so cannot be used in
// a function that returns one. The callers check the pointer with QVERIFY before they use it.
std::unique_ptr<AppStart> TestAccessibility::demo(bool login)
{
    AppStart::Options options;
    options.demo = true;
    auto start = std::make_unique<AppStart>();
    if (!start->start(options))
        return nullptr;
    if (login) {
        // The login is checked right after the click, with no waiting: the demo is expected to be
        // logged in by the time Button1Click() returns.
        start->loginWindow().Button1Click();
        if (!start->loginWindow().isLoggedIn())
            return nullptr;
    }
    return start;
}

void TestAccessibility::initTestCase()
{
    // The demo's config lives in the per-user data folder, the autostart entry in the config one.
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
    // Both variables are set here, before a test creates its AppStart, so that the demo does not
    // read or write the config of the user who runs the tests.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Autostart::setAutostartPlaceForTesting(m_home.filePath(QStringLiteral("autostart")));
    // Nobody is there to answer a box during a run. The tests set the answer beforehand with
    // setNextAnswer() and read the boxes back from shownBoxes().
    MessageBox::setNonInteractive(true);
    // The handler takes the exit code and simply returns, so a request to end the process does not
    // end the test run with it.
    ProcessExit::setHandlerForTesting([](int) {});
}

void TestAccessibility::init()
{
    // Each row starts without the settings that an earlier one saved. remove() returns false when
    // there is no such file, which is fine and is ignored.
    QFile::remove(AppPaths::demoConfigPath());
}

void TestAccessibility::cleanup()
{
    // The shown boxes are kept in one list for the whole process; left in place, they would be
    // counted by the next test.
    MessageBox::clearShown();
}

void TestAccessibility::everyControlHasAName_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("loggedIn");
    // The login window is checked before the login, the state in which a player sees it; the other
    // three are checked after it.
    QTest::newRow("login window") << QStringLiteral("login") << false;
    QTest::newRow("main window") << QStringLiteral("main") << true;
    QTest::newRow("settings dialog") << QStringLiteral("settings") << true;
    QTest::newRow("attack window") << QStringLiteral("attack") << true;
}

void TestAccessibility::everyControlHasAName()
{
    QFETCH(QString, window);
    QFETCH(bool, loggedIn);
    AppStart::Options options;
    options.demo = true;
    AppStart start;
    QVERIFY(start.start(options));
    if (loggedIn) {
        start.loginWindow().Button1Click();
        QVERIFY(start.loginWindow().isLoggedIn());
    }
    QWidget& shown = windowOf(start, window);
    // Hidden controls too: the friend runs' bars, for one, show only while a run goes.
    const QStringList unnamed = unnamedControls(shown);
    // All the faulty controls are collected and joined into one message, one on each line, so a
    // single run shows the whole list and not just the first.
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
    if (window == u"login") {
        // A new account's name is typed into the list itself, which then has a line edit.
        start.loginWindow().Button5Click();
        // This second look skips the new line edit, because partOfAComboBox() leaves it to its
        // box. That is why its name is compared directly below, where lineEdit() would be null had
        // the click not made the box editable.
        const QStringList typing = unnamedControls(shown);
        QVERIFY2(typing.isEmpty(), qPrintable(typing.join(u'\n')));
        QCOMPARE(start.loginWindow().ComboBox1().lineEdit()->accessibleName(), QStringLiteral("Аккаунт"));
    }
}

void TestAccessibility::rightButtonHints_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint"); ///< empty: the right button does nothing there, and no hint says it does
    // The rows follow the object names: 1 to 6 expect the mark hint and 10 to 13 the hit hint.
    // With number 10, for example, the row is "BitBtn10 hits" and the button looked for is
    // "BitBtn10".
    for (int number = 1; number <= 6; ++number)
        QTest::addRow("BitBtn%d marks", number) << QStringLiteral("BitBtn%1").arg(number) << MarkHint;
    for (int number = 10; number <= 13; ++number)
        QTest::addRow("BitBtn%d hits", number) << QStringLiteral("BitBtn%1").arg(number) << HitHint;
    QTest::newRow("paid cards") << QStringLiteral("BitBtn8") << QString();
    QTest::newRow("all actions") << QStringLiteral("Button33") << QString();
}

void TestAccessibility::rightButtonHints()
{
    QFETCH(QString, button);
    QFETCH(QString, hint);
    AppStart::Options options;
    options.demo = true;
    AppStart start;
    QVERIFY(start.start(options));
    const auto found = start.mainWindow().findChildren<QAbstractButton*>(button);
    // The name must belong to exactly one button: with none, first() would have nothing to return,
    // and with two the test might look at the wrong one.
    QCOMPARE(found.size(), 1);
    const QString toolTip = found.first()->toolTip();
    // An empty hint asks for the absence of the words that both hints begin with, which rules out
    // either hint and any other promise about the right button.
    if (hint.isEmpty())
        QVERIFY2(!toolTip.contains(QStringLiteral("Правая кнопка")), qPrintable(toolTip));
    else
        QVERIFY2(toolTip.contains(hint), qPrintable(toolTip));
}

void TestAccessibility::everyRightClickButtonSaysWhatItsRightButtonDoes()
{
    AppStart::Options options;
    options.demo = true;
    AppStart start;
    QVERIFY(start.start(options));
    // The list's type is spelled out because the windows are of different classes, and a bare
    // braced list of their pointers has no common type to deduce. A window added to the program
    // has to be added here too.
    for (QWidget* window : std::initializer_list<QWidget*>{
             &start.loginWindow(), &start.mainWindow(), &start.settingsDialog(), &start.attackWindow()}) {
        // rightButtonHints() checks chosen buttons against their exact hint; this loop takes in
        // every RightClickButton of the four windows, so a new one without a hint fails even if
        // nobody adds a row for it.
        for (const RightClickButton* button : window->findChildren<RightClickButton*>()) {
            const QString toolTip = button->toolTip();
            QVERIFY2(toolTip.contains(MarkHint) || toolTip.contains(HitHint),
                qPrintable(describe(button) + QStringLiteral(": ") + toolTip));
        }
    }
}

void TestAccessibility::everyControlSaysWhatItIsFor_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("login window") << QStringLiteral("login");
    QTest::newRow("main window") << QStringLiteral("main");
    QTest::newRow("settings dialog") << QStringLiteral("settings");
    QTest::newRow("attack window") << QStringLiteral("attack");
    QTest::newRow("Статистика") << QStringLiteral("statistics");
}

void TestAccessibility::everyControlSaysWhatItIsFor()
{
    QFETCH(QString, window);
    // Only the login row stays logged out. The pointer owns the demo and has to live until the end
    // of the test, as shown refers to one of its windows.
    const auto start = demo(window != u"login");
    QVERIFY(start);
    QWidget& shown = windowOf(*start, window);
    if (window == u"main") {
        // The refresh fills the weapon and buff boxes with entries such as "Финка x5".
        QTRY_VERIFY(test::child<BossBattleGroup>(start->mainWindow(), "bossBattleGroup")
                        .currentBattle()
                        .weapons()
                        .weaponSelector()
                        .count()
            > 0);
    }
    // With entries in the boxes, the check for a box named by its current entry has something to
    // compare; in an empty box it could not fail.
    const QStringList gaps = gapsIn(shown);
    QVERIFY2(gaps.isEmpty(), qPrintable(gaps.join(u'\n')));
    // A window is a frame or a dialog with its title, not a filler.
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&shown);
    // gapsIn() lists only what is under the window, so the window's own role and name are checked
    // here.
    QVERIFY2(frame->role() == QAccessible::Window || frame->role() == QAccessible::Dialog,
        qPrintable(QString::number(frame->role(), 16)));
    QCOMPARE(frame->text(QAccessible::Name), shown.windowTitle());
}

void TestAccessibility::valueLabelsAreTiedToTheirCaptions_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << QStringLiteral("main");
    QTest::newRow("attack window") << QStringLiteral("attack");
    QTest::newRow("Статистика") << QStringLiteral("statistics");
}

void TestAccessibility::valueLabelsAreTiedToTheirCaptions()
{
    QFETCH(QString, window);
    const auto start = demo();
    QVERIFY(start);
    QWidget& shown = windowOf(*start, window);
    // Shown first so that the layouts place the children: the pairs below are found by geometry,
    // which means little in a window that has not been laid out.
    shown.show();
    QStringList untied;
    // Counts the pairs found. Without it the test would pass with nothing checked if the layout
    // changed and no caption met the distances below.
    int pairs = 0;
    for (QLabel* caption : shown.findChildren<QLabel*>()) {
        // A caption is words; a label with a number in it is a value itself.
        const bool words =
            std::none_of(caption->text().cbegin(), caption->text().cend(), [](QChar c) { return c.isDigit(); });
        // Comparing the meta-objects accepts plain QLabels only, not subclasses, which have a
        // meaning of their own. The test for empty text is needed because an empty string has no
        // digit and would pass as words.
        if (caption->metaObject() != &QLabel::staticMetaObject || caption->text().isEmpty() || !words)
            continue;
        const QRect place = caption->geometry();
        // The control right beside the caption, on its row: a value label or a field.
        for (QWidget* beside : caption->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect other = beside->geometry();
            // QRect::right() is the last pixel inside the rectangle, hence the -1. A caption at x
            // 10 with width 50 ends at 59, so a field starting at 64 has a gap of 4. Both
            // rectangles are in the coordinates of the same parent and can be compared directly.
            const int gap = other.left() - place.right() - 1;
            const bool field = qobject_cast<QLineEdit*>(beside) || qobject_cast<QComboBox*>(beside)
                || qobject_cast<QAbstractSpinBox*>(beside);
            const bool value = beside->metaObject() == &QLabel::staticMetaObject;
            // A field may stand up to 12 pixels to the right, a value label up to 4, and the
            // vertical centres may differ by up to 3. A gap of 8 thus pairs a caption with a field
            // but not with a label. A negative gap means that the widget overlaps the caption or
            // stands to its left.
            if (beside == caption || !(field || value) || gap < 0 || gap > (field ? 12 : 4)
                || qAbs(other.center().y() - place.center().y()) > 3)
                continue;
            ++pairs;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(beside);
            bool related = false;
            for (const auto& relation : accessible->relations(QAccessible::Label))
                related = related || relation.first->object() == caption;
            // The tie is checked from both ends: the caption has to have the widget as its buddy,
            // and the widget's interface has to name the caption as its label, which is what a
            // screen reader asks for.
            if (caption->buddy() != beside || !related)
                untied << QStringLiteral("\"") + caption->text() + QStringLiteral("\" is no caption of ")
                        + describe(beside);
        }
    }
    QVERIFY2(pairs > 0, "no caption beside a value");
    QVERIFY2(untied.isEmpty(), qPrintable(untied.join(u'\n')));
}

void TestAccessibility::marksAndSwitchesAreCheckedStates_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("toggles");  ///< the accessible toggle action sets it back
    QTest::addColumn<QString>("first"); ///< what the switch needs before it goes on
    // The key and the modifiers travel as int columns, which need no registered type, and are
    // turned back into Qt's enums where the key is pressed.
    const int none = Qt::NoModifier;
    QTest::newRow("mark, Menu key") << QStringLiteral("BitBtn1") << int(Qt::Key_Menu) << none << true << QString();
    QTest::newRow("mark, Shift+F10") << QStringLiteral("BitBtn6") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true
                                     << QString();
    QTest::newRow("automatic hit, Menu key")
        << QStringLiteral("BitBtn12") << int(Qt::Key_Menu) << none << false << QString();
    QTest::newRow("Автовыполнение, Space")
        << QStringLiteral("BitBtn7") << int(Qt::Key_Space) << none << false << QStringLiteral("a mark");
    QTest::newRow("Автопрохождение, Space")
        << QStringLiteral("BitBtn9") << int(Qt::Key_Space) << none << false << QString();
    QTest::newRow("Атаковать, Space") << QStringLiteral("BitBtn14") << int(Qt::Key_Space) << none << false
                                      << QStringLiteral("a boss");
}

void TestAccessibility::marksAndSwitchesAreCheckedStates()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, toggles);
    QFETCH(QString, first);
    const auto start = demo();
    QVERIFY(start);
    TForm2& window = start->mainWindow();
    // What the switch needs is brought about through the widgets' own signals and clicks: the
    // first markable button gets the signal of a right press, or a boss is put into the queue.
    // Rows with an empty column skip both.
    if (first == u"a mark")
        Q_EMIT test::child<ActionsGroup>(window, "actionsGroup").markableButton(0).rightPressed();
    if (first == u"a boss")
        test::child<BossBattleGroup>(window, "bossBattleGroup").queuePanel().bossButton(1).click();
    auto* pressed = window.findChild<QPushButton*>(button);
    QVERIFY(pressed);
    QVERIFY(QAccessible::queryAccessibleInterface(pressed)->state().checkable);
    // The button must be off at the start, or the check after the key press would prove nothing.
    QVERIFY(!isChecked(*pressed));
    // The window has to be active before the focus is set, because keys and focus go to the active
    // window.
    QVERIFY(activate(window));
    pressed->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pressed, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(isChecked(*pressed));
    // Said in words too, before the hint.
    const QString said = QAccessible::queryAccessibleInterface(pressed)->text(QAccessible::Description);
    // The description begins with a word for the state and ends with the tooltip, so a reader that
    // only speaks descriptions still tells that the switch is on.
    QVERIFY2(
        said.startsWith(QStringLiteral("Включено")) || said.startsWith(QStringLiteral("Отмечено")), qPrintable(said));
    QVERIFY2(said.endsWith(pressed->toolTip()), qPrintable(said));
    if (toggles) {
        QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(pressed)->actionInterface();
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        // The action must have taken effect when doAction() returns, so the state is checked at
        // once and without waiting. Only the marks are tested this way.
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(!isChecked(*pressed));
    }
}

void TestAccessibility::keyCountsAreButtons()
{
    const auto start = demo();
    QVERIFY(start);
    TForm2& window = start->mainWindow();
    KeyCountLabel& keys = test::child<BossInventoryGroup>(window, "GroupBox2").keyLabel(8);
    // The count is a label to look at, so it has to accept Tab, report the role of a button and
    // say in its name which key it buys.
    QVERIFY(keys.focusPolicy() & Qt::TabFocus);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&keys);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name),
        QStringLiteral("Купить ключ: ") + test::child<BossInventoryGroup>(window, "GroupBox2").nameLabel(8).text());
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("Ключей: ") + keys.text());
    QVERIFY(activate(window));
    keys.setFocus(Qt::TabFocusReason);
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        // The list is cleared before each key so that the size of 1 belongs to this key alone. The
        // answer is set to no before the press, since the box is asked during the keyClick(), and
        // so nothing is bought.
        MessageBox::clearShown();
        MessageBox::setNextAnswer(false);
        QTest::keyClick(&keys, key);
        QCOMPARE(MessageBox::shownBoxes().size(), 1);
        QVERIFY2(MessageBox::shownBoxes().first().text.startsWith(QStringLiteral("Хотите купить ключ")),
            qPrintable(MessageBox::shownBoxes().first().text));
    }
    MessageBox::clearShown();
    MessageBox::setNextAnswer(false);
    // The same question must come up when a screen reader presses the label through its action
    // interface, without any key.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(MessageBox::shownBoxes().size(), 1);
}

void TestAccessibility::gaugesAndTheQueueHaveValues()
{
    const auto start = demo();
    QVERIFY(start);
    CurrentBattleGroup& battle = test::child<BossBattleGroup>(start->mainWindow(), "bossBattleGroup").currentBattle();
    Gauge& health = battle.healthGauge();
    // The maximum is set before the progress so that 50 lies within the range. The value read out
    // is the share: 50 of 200 gives "25%", while the value interface gives the raw numbers.
    health.setMaximum(200);
    health.setProgress(50);
    QAccessibleInterface* gauge = QAccessible::queryAccessibleInterface(&health);
    QCOMPARE(gauge->role(), QAccessible::ProgressBar);
    QVERIFY(gauge->valueInterface());
    QCOMPARE(gauge->valueInterface()->currentValue().toInt(), 50);
    QCOMPARE(gauge->valueInterface()->maximumValue().toInt(), 200);
    QCOMPARE(gauge->text(QAccessible::Value), QStringLiteral("25%"));
    // The text painted over the gauge is its description.
    QCOMPARE(gauge->text(QAccessible::Description), battle.healthText().text());
    QAccessibleInterface* time = QAccessible::queryAccessibleInterface(&battle.timeGauge());
    QCOMPARE(time->text(QAccessible::Description), battle.battleTimeText().text());

    BossQueuePanel& queue = test::child<BossBattleGroup>(start->mainWindow(), "bossBattleGroup").queuePanel();
    // Two bosses make two lines, and the second one is made current. Value has to be the text of
    // that line, and the description the number of lines.
    queue.bossButton(1).click();
    queue.bossButton(2).click();
    QAbstractItemView& list = queue.queueList();
    list.setCurrentIndex(list.model()->index(1, 0));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&list);
    QCOMPARE(accessible->role(), QAccessible::List);
    QCOMPARE(accessible->text(QAccessible::Value), queue.lines().at(1));
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("Строк: 2"));
    // Each line is an item of the list, the current one selected.
    QCOMPARE(accessible->childCount(), 2);
    QAccessibleInterface* line = accessible->child(1);
    QVERIFY(line);
    QCOMPARE(line->role(), QAccessible::ListItem);
    QCOMPARE(line->text(QAccessible::Name), queue.lines().at(1));
    QVERIFY(line->state().selected);
    QVERIFY(!accessible->child(0)->state().selected);
    // Parent and child have to agree: the index found for the line is the one it was fetched by,
    // and its parent is the very interface it came from. A reader moves through the list by these
    // links.
    QCOMPARE(accessible->indexOfChild(line), 1);
    QCOMPARE(line->parent(), accessible);
    // Removes the current line, the second. A reader may still hold the interface of a removed
    // line, so the object has to remain usable and answer isValid() with false.
    queue.removeButton().click();
    QCOMPARE(accessible->childCount(), 1);
    QVERIFY(!line->isValid());
}

void TestAccessibility::theLogIsReadAsText()
{
    LogPanel panel;
    panel.resize(300, 200);
    const QStringList lines{
        QStringLiteral("Вход выполнен"), QStringLiteral("Собрал сиги: 5"), QStringLiteral("Атака на боссов включена")};
    for (const QString& line : lines)
        panel.appendLine(line);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&panel);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().readOnly);
    QVERIFY(accessible->state().multiLine);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Логи"));
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);
    const QString all = lines.join(u'\n');
    QCOMPARE(text->characterCount(), int(all.size()));
    QCOMPARE(text->text(0, text->characterCount()), all);
    QCOMPARE(text->text(0, -1), all);
    // The offset where the second line starts: "Вход выполнен" has 13 characters and the line feed
    // is one more, so 14. The word "Собрал" then takes the offsets 14 to 19, with 20 as the end
    // that is not included.
    const int second = int(lines.at(0).size()) + 1;
    QCOMPARE(text->text(second, second + 6), QStringLiteral("Собрал"));

    // Lines end with their line feed, the last one without.
    int from = -1;
    int to = -1;
    // Offset 17 lies in the second line, which has 14 characters. With its line feed the range
    // runs from 14 to 29, the end again not included.
    QCOMPARE(text->textAtOffset(second + 3, QAccessible::LineBoundary, &from, &to), lines.at(1) + u'\n');
    QCOMPARE(from, second);
    QCOMPARE(to, second + int(lines.at(1).size()) + 1);
    QCOMPARE(text->textAfterOffset(second + 3, QAccessible::LineBoundary, &from, &to), lines.at(2));
    QCOMPARE(text->textBeforeOffset(second, QAccessible::LineBoundary, &from, &to), lines.at(0) + u'\n');
    QCOMPARE(from, 0);
    QCOMPARE(text->textAtOffset(second + 1, QAccessible::WordBoundary, &from, &to), QStringLiteral("Собрал"));
    QCOMPARE(from, second);
    // The whole text has 53 characters, so this is offset 51, the last but one: the "н" of
    // "включена".
    QCOMPARE(text->textAtOffset(all.size() - 2, QAccessible::CharBoundary, &from, &to), QStringLiteral("н"));

    // The caret follows the arrow keys, line by line.
    QCOMPARE(text->cursorPosition(), 0);
    QTest::keyClick(&panel, Qt::Key_Down);
    // Down goes to the start of the second line, 14. End then goes behind its last character, 28,
    // and Right steps over the line feed to 29, the start of the third line.
    QCOMPARE(text->cursorPosition(), second);
    QTest::keyClick(&panel, Qt::Key_End);
    QCOMPARE(text->cursorPosition(), second + int(lines.at(1).size()));
    QTest::keyClick(&panel, Qt::Key_Right);
    QCOMPARE(text->cursorPosition(), second + int(lines.at(1).size()) + 1);
    // Shift keeps the starting point, so the move selects text. The range given by the text
    // interface must cover the same text as the panel's own selection.
    QTest::keyClick(&panel, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &from, &to);
    QCOMPARE(text->text(from, to), panel.selectedText());
    QVERIFY(!panel.selectedText().isEmpty());
    // Setting the caret through the interface drops the selection, just as moving it without Shift
    // would. setSelection() below then has to work although there is no selection to replace.
    text->setCursorPosition(3);
    QCOMPARE(text->selectionCount(), 0);
    QCOMPARE(text->cursorPosition(), 3);
    text->setSelection(0, second, second + 6);
    QCOMPARE(panel.selectedText(), QStringLiteral("Собрал"));
}

void TestAccessibility::theLogAnnouncesNewLinesAndTheCaret()
{
    LogPanel panel;
    panel.resize(300, 200);
    // Declared after the panel and so destroyed before it: the listener is gone by the time the
    // panel goes. It also has to stand before the first appendLine(), or that line would be
    // missed.
    const ReaderEvents reader;
    panel.appendLine(QStringLiteral("Первая"));
    panel.appendLine(QStringLiteral("Вторая"));
    const auto inserted = reader.of(QAccessible::TextInserted, &panel);
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted.at(0).position, 0);
    QCOMPARE(inserted.at(0).text, QStringLiteral("Первая"));
    // The first line has 6 characters, so the second is inserted at 6, and its text begins with
    // the line feed that separates the two. An insertion without the line feed would make the
    // reader's copy of the text differ from the log.
    QCOMPARE(inserted.at(1).position, 6);
    QCOMPARE(inserted.at(1).text, QStringLiteral("\nВторая"));
    QTest::keyClick(&panel, Qt::Key_Down);
    const auto moved = reader.of(QAccessible::TextCaretMoved, &panel);
    // One event for one key press: the two added lines must not announce a caret move. The caret
    // lands at 7, behind the 6 characters and the line feed.
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.first().position, 7);
}

void TestAccessibility::escapeClosesTheWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("settings dialog") << QStringLiteral("settings");
    QTest::newRow("attack window") << QStringLiteral("attack");
    QTest::newRow("Статистика") << QStringLiteral("statistics");
}

void TestAccessibility::escapeClosesTheWindow()
{
    QFETCH(QString, window);
    const auto start = demo();
    QVERIFY(start);
    QWidget& shown = windowOf(*start, window);
    QVERIFY(activate(shown));
    // A window may be active with no widget in focus, and the key then goes to the window itself.
    // When a widget has the focus, it gets Escape first and has to let it through to the window.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &shown;
    QTest::keyClick(focus, Qt::Key_Escape);
    QTRY_VERIFY(!shown.isVisible());
}

void TestAccessibility::theEyeButtonIsATabStop()
{
    const auto start = demo(false);
    QVERIFY(start);
    TForm1& login = start->loginWindow();
    QVERIFY(activate(login));
    login.Edit2().setFocus(Qt::TabFocusReason);
    // Tab must lead from the field to the eye button and from there to Button3, with no stop
    // between them. Space on the eye button has to make the field's text readable.
    QTest::keyClick(&login.Edit2(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &login.showKeyButton());
    QTest::keyClick(&login.showKeyButton(), Qt::Key_Space);
    QCOMPARE(login.Edit2().echoMode(), QLineEdit::Normal);
    QTest::keyClick(&login.showKeyButton(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &login.Button3());
}

void TestAccessibility::tabFollowsTheGroupsInReadingOrder()
{
    const auto start = demo();
    QVERIFY(start);
    TForm2& window = start->mainWindow();
    QVERIFY(activate(window));
    BossBattleGroup& battle = test::child<BossBattleGroup>(window, "bossBattleGroup");
    // The parts as they are read: the top row left to right, then the battle below.
    const QList<QWidget*> parts{&test::child<QPushButton>(window, "refreshButton"),
        &test::child<BossInventoryGroup>(window, "GroupBox2"), &test::child<ActionsGroup>(window, "actionsGroup"),
        &test::child<MissionsGroup>(window, "missionsGroup"), &test::child<QGroupBox>(window, "logGroup"),
        &battle.queuePanel(), &battle.currentBattle(), &test::child<FriendActionsGroup>(window, "friendActionsGroup")};
    const auto partOf = [&parts](QWidget* widget) {
        // The last part that holds it: the friend actions sit inside the battle panel.
        qsizetype found = -1;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (parts.at(i) == widget || parts.at(i)->isAncestorOf(widget))
                found = i;
        }
        return found;
    };
    test::child<QPushButton>(window, "refreshButton").setFocus(Qt::TabFocusReason);
    // Begins with part 0 because the focus has just been set on the refresh button. Each entry is
    // an index into parts, added when the focus enters a new part.
    QList<qsizetype> visited{0};
    int firstAction = -1;
    // The limit of 80 presses ends the loop if Tab gets stuck or the round does not come back to
    // the refresh button.
    for (int press = 1; press <= 80; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (focus == &test::child<QPushButton>(window, "refreshButton"))
            break;
        const qsizetype part = partOf(focus);
        // The index may stay or grow but not fall: going from part 1 to part 2 is fine, going from
        // part 4 back to part 2 fails. The message names the widget and the number of presses.
        QVERIFY2(part >= visited.last(),
            qPrintable(describe(focus) + QStringLiteral(" after ") + QString::number(press)
                + QStringLiteral(" presses comes after a later part")));
        if (part == 2 && firstAction < 0)
            firstAction = press;
        if (part != visited.last())
            visited << part;
    }
    // The indices in visited only grow, so as many entries as there are parts means that Tab
    // stopped in each of them, with none skipped.
    QCOMPARE(visited.size(), parts.size());
    // Past the sixteen key counts of the inventory, the first action.
    QVERIFY2(firstAction > 0 && firstAction <= 17, qPrintable(QString::number(firstAction)));
}

void TestAccessibility::shortcutsPressTheirButtons_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("caption");
    const QList<std::pair<const char*, const char16_t*>> shortcuts{{"F5", u"Обновить информацию"},
        {"Ctrl+1", u"Собрать сиги"}, {"Ctrl+2", u"Собрать прибыль"}, {"Ctrl+3", u"Украсть туалетку"},
        {"Ctrl+4", u"Побриться"}, {"Ctrl+5", u"Карты бесплатно"}, {"Ctrl+6", u"Выполнить срочняки"},
        {"Ctrl+E", u"Выполнить все действия"}, {"Ctrl+T", u"Автовыполнение"}, {"Ctrl+M", u"Автопрохождение"},
        {"Ctrl+B", u"Атаковать"}, {"F6", u"Обновить"}, {"Ctrl+P", u"Дополнительные настройки"},
        {"Ctrl+D", u"Дополнительные функции"}};
    for (const auto& [keys, caption] : shortcuts)
        QTest::newRow(keys) << QString::fromLatin1(keys) << QString::fromUtf16(caption);
}

void TestAccessibility::shortcutsPressTheirButtons()
{
    QFETCH(QString, keys);
    QFETCH(QString, caption);
    const auto start = demo();
    QVERIFY(start);
    TForm2& window = start->mainWindow();
    // The button is looked up by its exact caption, and a second button with the same text stops
    // the test, since the press could belong to either.
    QAbstractButton* button = nullptr;
    for (QAbstractButton* candidate : window.findChildren<QAbstractButton*>()) {
        if (candidate->text() == caption) {
            QVERIFY2(!button, "two buttons with the caption");
            button = candidate;
        }
    }
    QVERIFY(button);
    // The table has 14 rows. The comparison makes a shortcut added to MainWindowKeys show up here
    // until it gets a row and the number is raised.
    QCOMPARE(MainWindowKeys::buttonShortcuts(keyParts(window)).size(), 14);
    QVERIFY(activate(window));
    // The spy has to be connected before the keys are sent, or the click would be over by the time
    // it listens.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keySequence(&window, QKeySequence(keys));
    QTRY_COMPARE(clicked.count(), 1);
}

void TestAccessibility::shortcutsReachTheLogAndStatistics()
{
    const auto start = demo();
    QVERIFY(start);
    TForm2& window = start->mainWindow();
    QVERIFY(activate(window));
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+L")));
    QCOMPARE(QApplication::focusWidget(), &test::child<LogPanel>(window, "Memo1"));
    // The statistics window must not exist yet, so that its appearance after Ctrl+H is the work of
    // the shortcut.
    QVERIFY(!start->historyWindow());
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+H")));
    QVERIFY(start->historyWindow());
    QTRY_VERIFY(start->historyWindow()->isVisible());
}

void TestAccessibility::mnemonicsPressOrFocus_data()
{
#ifdef _WIN32
    // The caption depends on the platform, and the test finds its widget by the exact text, so
    // each branch has to repeat what the window shows there.
    const char16_t* const autoStartCaption = u"Запуск при старте Windows";
#else
    const char16_t* const autoStartCaption = u"Запуск при входе в систему";
#endif
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption"); ///< as the window shows it
    const QList<std::pair<const char*, const char16_t*>> captions{{"login", u"Сохранить"}, {"login", u"Удалить"},
        {"login", u"Создать аккаунт"}, {"login", u"Вход"}, {"settings", u"Загружать настройки"},
        {"settings", u"Загружать список боссов"}, {"settings", u"Сохранить настройки"}, {"settings", autoStartCaption},
        {"settings", u"Ручной вход"}, {"settings", u"Автоматический вход"}, {"attack", u"Сколько раз?"},
        {"attack", u"Задержка (мс):"}, {"attack", u"На все папиросы"}, {"attack", u"Сбросить статистику"},
        {"attack", u"Обновить"}, {"main", u"Обновлять каждые"}, {"statistics", u"Аккаунт:"}, {"statistics", u"Период:"},
        {"statistics", u"Закрыть"}};
    for (const auto& [window, caption] : captions) {
        const QString shown = QString::fromUtf16(caption);
        // The window is part of the row's name, which keeps rows apart when two windows show the
        // same caption.
        QTest::addRow("%s: %s", window, qPrintable(shown)) << QString::fromLatin1(window) << shown;
    }
}

void TestAccessibility::mnemonicsPressOrFocus()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    const auto start = demo(window != u"login");
    QVERIFY(start);
    QWidget& shown = windowOf(*start, window);
    QWidget* target = nullptr;
    QString text;
    // Counts how many buttons and labels use each Alt combination. Widgets without a mnemonic are
    // all counted under the empty sequence, which does no harm because an empty sequence is
    // refused before the count is read.
    QHash<QKeySequence, int> mnemonics;
    for (QWidget* widget : shown.findChildren<QWidget*>()) {
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        const auto* label = qobject_cast<QLabel*>(widget);
        const QString own = button ? button->text() : label ? label->text() : QString();
        ++mnemonics[QKeySequence::mnemonic(own)];
        // The captions in the table have no ampersand, so it is removed for the comparison only:
        // "&Вход" matches "Вход". The unchanged text is kept, as the mnemonic can be read from
        // that alone.
        if (QString(own).remove(u'&') == caption) {
            target = widget;
            text = own;
        }
    }
    QVERIFY(target);
    const QKeySequence keys = QKeySequence::mnemonic(text);
    QVERIFY2(!keys.isEmpty(), qPrintable(text));
    // The letter must be used once in the window. With two users the shortcut is ambiguous, and Qt
    // then moves the focus from one to the other and does not click.
    QCOMPARE(mnemonics.value(keys), 1);
    QVERIFY(activate(shown));
    // Alt and the letter, as typed on the layout of the letter (Cyrillic or Latin).
    const QKeyCombination alt = keys[0];
    const auto press = [&] {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &shown;
        // The key code of a mnemonic is the capital letter itself, so the text sent along is made
        // from it: the key В comes with the text "в", as a keyboard would send it.
        QTest::sendKeyEvent(
            QTest::Click, focus, alt.key(), QString(QChar(alt.key())).toLower(), alt.keyboardModifiers());
    };
    if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        press();
        QTRY_COMPARE(clicked.count(), 1);
    } else {
        // A label cannot be pressed; its mnemonic moves the focus to its buddy, so a label without
        // one would have a letter that does nothing.
        QWidget* buddy = qobject_cast<QLabel*>(target)->buddy();
        QVERIFY(buddy);
        press();
        QTRY_COMPARE(QApplication::focusWidget(), buddy);
    }
}

// Makes the main() that creates a QApplication and runs the test class. The class is declared in a
// .cpp file, so the code that moc generates for Q_OBJECT has to be included below, after the
// declaration.
QTEST_MAIN(TestAccessibility)

#include "TestAccessibility.moc"
