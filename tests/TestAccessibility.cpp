// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppStart.h"
#include "shell/process/Autostart.h"
#include "shell/process/ProcessExit.h"
#include "shell/settings/AppPaths.h"
#include "ui/LogPanel.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/widgets/Gauge.h"
#include "ui/widgets/MessageBox.h"
#include "ui/widgets/RightClickButton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

using namespace vortak;

namespace
{
const QString MarkHint = QStringLiteral("Правая кнопка — отметить для автовыполнения");
const QString HitHint = QStringLiteral("Правая кнопка — выбрать автоудар");

/// What a screen reader stops at: a field, a button, a list, the log, a progress display.
bool isControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QProgressBar*>(widget)
        || qobject_cast<const LogPanel*>(widget) || qobject_cast<const Gauge*>(widget);
}

/// A combo box's line edit and its popup list are the box's own parts: the box speaks for them.
bool partOfAComboBox(const QWidget* widget)
{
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
    const auto* group = qobject_cast<const QGroupBox*>(widget->parentWidget());
    return group && name.trimmed() == group->title().trimmed();
}

/// The controls that a screen reader would announce with no name, or with one that is not theirs.
QStringList unnamedControls(QWidget& window)
{
    QStringList unnamed;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!isControl(widget) || partOfAComboBox(widget) || !widget->accessibleName().isEmpty())
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
        if (name.trimmed().isEmpty() || isFallbackName(name, window, widget))
            unnamed << describe(widget) + QStringLiteral(": \"") + name + u'"';
    }
    return unnamed;
}

QWidget& windowOf(AppStart& start, const QString& key)
{
    if (key == u"login")
        return start.loginWindow();
    if (key == u"settings")
        return start.settingsDialog();
    if (key == u"attack")
        return start.attackWindow();
    return start.mainWindow();
}
} // namespace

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

private:
    QTemporaryDir m_home;
};

void TestAccessibility::initTestCase()
{
    // The demo's config lives in the per-user data folder, the autostart entry in the config one.
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Autostart::setAutostartPlaceForTesting(m_home.filePath(QStringLiteral("autostart")));
    MessageBox::setNonInteractive(true);
    ProcessExit::setHandlerForTesting([](int) {});
}

void TestAccessibility::init()
{
    QFile::remove(AppPaths::demoConfigPath());
}

void TestAccessibility::cleanup()
{
    MessageBox::clearShown();
}

void TestAccessibility::everyControlHasAName_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("loggedIn");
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
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
    if (window == u"login") {
        // A new account's name is typed into the list itself, which then has a line edit.
        start.loginWindow().Button5Click();
        const QStringList typing = unnamedControls(shown);
        QVERIFY2(typing.isEmpty(), qPrintable(typing.join(u'\n')));
        QCOMPARE(start.loginWindow().ComboBox1().lineEdit()->accessibleName(), QStringLiteral("Аккаунт"));
    }
}

void TestAccessibility::rightButtonHints_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint"); ///< empty: the right button does nothing there, and no hint says it does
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
    QCOMPARE(found.size(), 1);
    const QString toolTip = found.first()->toolTip();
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
    for (QWidget* window : std::initializer_list<QWidget*>{
             &start.loginWindow(), &start.mainWindow(), &start.settingsDialog(), &start.attackWindow()}) {
        for (const RightClickButton* button : window->findChildren<RightClickButton*>()) {
            const QString toolTip = button->toolTip();
            QVERIFY2(toolTip.contains(MarkHint) || toolTip.contains(HitHint),
                qPrintable(describe(button) + QStringLiteral(": ") + toolTip));
        }
    }
}

QTEST_MAIN(TestAccessibility)

#include "TestAccessibility.moc"
