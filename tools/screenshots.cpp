// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the README's screenshots from the demo: the login window, the main window in a boss battle,
// the settings dialog and the attack window, each saved as OUTDIR/<name>.png.
// Run by scripts/make-screenshots.sh under a virtual X screen, with throw-away per-user folders.
#include "app/AppStart.h"
#include "bosses/BossBattle.h"
#include "session/GameSession.h"
#include "shell/settings/AppPaths.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossQueuePanel.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/widgets/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

using namespace vortak;

namespace
{
void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 500) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

bool save(QWidget& window, const QString& dir, const QString& name)
{
    window.show();
    window.raise();
    settle();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    const bool saved = window.grab().save(path);
    QTextStream(saved ? stdout : stderr) << (saved ? "saved " : "cannot save ") << path << Qt::endl;
    return saved;
}
} // namespace

int main(int argc, char* argv[])
{
    AppPaths::setApplicationNames();
    QApplication app(argc, argv);
    MessageBox::installTranslations();
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: vortak-screenshots OUTDIR" << Qt::endl;
        return 2;
    }
    const QString dir = args.at(1);
    QDir().mkpath(dir);
    // Nobody answers boxes here: each would stop the run.
    MessageBox::setNonInteractive(true);

    AppStart start;
    AppStart::Options options;
    options.demo = true;
    if (!start.start(options))
        return 1;
    bool ok = save(start.loginWindow(), dir, QStringLiteral("login"));

    start.loginWindow().Button1Click();
    TForm2& main = start.mainWindow();
    BossQueuePanel& queue = main.bossBattle().queuePanel();
    queue.difficultySelector().setCurrentIndex(0);
    queue.BossListAdd(QStringLiteral("Кирпич"));
    main.bosses().BitBtn14Click();
    ok = save(main, dir, QStringLiteral("battle")) && ok;
    main.hide();
    ok = save(start.settingsDialog(), dir, QStringLiteral("settings")) && ok;
    start.settingsDialog().hide();
    ok = save(start.attackWindow(), dir, QStringLiteral("attack")) && ok;
    return ok ? 0 : 1;
}
