// SPDX-License-Identifier: GPL-3.0-or-later
// The program's windows as Windows itself sees them, on Qt's Windows platform (under Wine here,
// on its virtual X server): which have a taskbar button of their own.
#include "app/AppStart.h"
#include "ui/HistoryWindow.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/widgets/MessageBox.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>
// Windows' own macro would rename the program's message box.
#undef MessageBox

using namespace vortak;

class TestWindowsWindows final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void onlyTheMainWindowOnTheTaskbar();
};

void TestWindowsWindows::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    MessageBox::setNonInteractive(true);
}

// Windows gives a taskbar button to a shown window that no other window owns (or one that asks for
// it): the settings, the attack window and "Статистика" are owned by the main window.
void TestWindowsWindows::onlyTheMainWindowOnTheTaskbar()
{
    QTemporaryDir dir;
    AppStart start;
    AppStart::Options options;
    options.configOption = dir.filePath(QStringLiteral("config.ini"));
    QVERIFY(start.start(options));
    start.mainWindow().show();
    start.settingsDialog().show();
    start.attackWindow().show();
    start.showHistory();
    const auto main = reinterpret_cast<HWND>(start.mainWindow().winId());
    QVERIFY(IsWindowVisible(main));
    QCOMPARE(GetWindow(main, GW_OWNER), HWND(nullptr));
    const QList<QWidget*> owned{&start.settingsDialog(), &start.attackWindow(), start.historyWindow()};
    for (QWidget* window : owned) {
        const auto handle = reinterpret_cast<HWND>(window->winId());
        const char* name = window->metaObject()->className();
        QVERIFY2(IsWindowVisible(handle), name);
        QVERIFY2(GetWindow(handle, GW_OWNER) == main, name);
        QVERIFY2(!(GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_APPWINDOW), name);
    }
}

QTEST_MAIN(TestWindowsWindows)
#include "TestWindowsWindows.moc"
