// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellTestSetup.h"
#include "friends/FriendAttack.h"
#include "friends/FriendWorker.h"
#include "session/Game.h"
#include "ui/TForm4.h"
#include "ui/widgets/MessageBox.h"
#include "ui/widgets/UpDown.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace vortak;

namespace
{
const QString Duel = QStringLiteral("challengeToDuel");

// Builds the server's answer to one attack. The values are plain text, so a case can pass a
// negative or very large rating, and extra is put at the end for the items won.
QString duelReply(const QString& win, const QString& rating, const QString& extra = {})
{
    return QStringLiteral("<code>0</code><win>") + win + QStringLiteral("</win><rating>") + rating
        + QStringLiteral("</rating>") + extra;
}

/// The attack window of a session logged in on the first stand-in server.
class AttackFixture
{
public:
    AttackFixture()
        : game(setup.configPath())
        , w(game)
    {
        game.setServers(setup.serverTable());
        // The session is filled in directly instead of through a login, so the server's request
        // list starts empty and a test can require that nothing was sent.
        game.session().userId = QStringLiteral("1001");
        game.session().authKey = QStringLiteral("key");
        game.session().maxAttacks = 20;
        // Cuts the prefix up to and including "] ", so tests need not know it. In "[a] Text" the
        // bracket is found at 2 and the text is taken from 4.
        QObject::connect(&game, &GameSession::lineLogged, &game,
            [this](const QString& line) { log << line.mid(line.indexOf(QStringLiteral("] ")) + 2); });
        MessageBox::clearShown();
    }
    // Runs before the members are destroyed, so workers still busy can finish while the session
    // and the server exist. It also keeps a late request out of the next test.
    ~AttackFixture() { QTRY_COMPARE_WITH_TIMEOUT(FriendWorker::unfinished(), 0, 15000); }

    sim::SimServer& server() { return setup.server(1); }
    // Counts attacks only; requests for ratings or money go to the same server and are left out.
    QList<sim::RecordedRequest> duels() const
    {
        QList<sim::RecordedRequest> result;
        for (const sim::RecordedRequest& request : setup.server(1).requests()) {
            if (request.method == Duel)
                result << request;
        }
        return result;
    }
    // Delivers the focus event straight to the box, so the window need not be shown or active.
    static void focus(QWidget& box, QEvent::Type type)
    {
        QFocusEvent event(type, Qt::OtherFocusReason);
        QApplication::sendEvent(&box, &event);
    }
    /// Friend id and count typed in, the question answered Yes, the run started.
    void start(const QString& friendId, int count, const QString& delay = QStringLiteral("0"))
    {
        // Must come before setText: getting the focus takes the box out of its grey hint state,
        // and a start in that state is refused as having no id.
        focus(w.friendIdBox(), QEvent::FocusIn);
        w.friendIdBox().setText(friendId);
        w.countBox().setText(QString::number(count));
        w.delayBox().setText(delay);
        // The question is asked during the click, so the answer has to be waiting before it.
        MessageBox::setNextAnswer(true);
        w.startButton().click();
    }
    // Tells a finished run by the button's caption and three input boxes. The count box is left
    // out on purpose, as it stays disabled after a run while "all cigarettes" is checked.
    bool idle() const
    {
        return w.startButton().text() == u"Наехать на кореша" && w.friendIdBox().isEnabled() && w.delayBox().isEnabled()
            && w.allCigarettesBox().isEnabled();
    }
    QString statistic(const char16_t* caption) const { return w.statisticsValue(QString::fromUtf16(caption)).text(); }

    mutable test::ShellTestSetup setup;
    Game game;
    TForm4 w;
    QStringList log;
};
} // namespace

class TestAttackWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frame();
    void friendIdBoxStates();
    void refusedStarts_data();
    void refusedStarts();
    void questionText();
    void threeAttacks();
    void itemsAndRating_data();
    void itemsAndRating();
    void ratingSumBeyondAWholeNumber();
    void stopDuringAPause();
    void failedRequestOrEmptyDelayEndsTheRun_data();
    void failedRequestOrEmptyDelayEndsTheRun();
    void reloadTwice();
    void countClamp();
    void allCigarettes();
    void listClickAndDoubleClick();
    void mainWindowButtonShowsAndHides();
};

void TestAttackWindow::frame()
{
    AttackFixture f;
    QCOMPARE(f.w.windowTitle(), QStringLiteral("Дополнительные функции"));
    QCOMPARE(f.w.minimumSize(), f.w.maximumSize());
    QVERIFY(f.w.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(f.w.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(f.w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!f.w.isVisible());
    QCOMPARE(f.w.countBox().text(), QStringLiteral("0"));
    QCOMPARE(f.w.delayBox().text(), QStringLiteral("500"));
    QVERIFY(!f.w.allCigarettesBox().isChecked());
    QCOMPARE(f.w.startButton().text(), QStringLiteral("Наехать на кореша"));
    for (const char16_t* caption : {u"Наехал раз", u"Выиграл", u"Проиграл", u"Выпало нычек", u"Авторитет"})
        QCOMPARE(f.statistic(caption), QStringLiteral("0"));
    QCOMPARE(f.w.friendsList().count(), 0);

    // Each control lies inside its group, clear of its neighbours, with room for its text.
    for (const QGroupBox* group : f.w.findChildren<QGroupBox*>()) {
        const QList<QWidget*> controls = group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (const QWidget* control : controls) {
            const QString name = group->title() + QStringLiteral(": ") + control->property("text").toString()
                + control->property("title").toString() + control->objectName();
            QVERIFY2(group->rect().contains(control->geometry()), qPrintable(name));
            for (const QWidget* other : controls) {
                QVERIFY2(other == control || !other->geometry().intersects(control->geometry()),
                    qPrintable(
                        name + QStringLiteral(" / ") + other->property("text").toString() + other->objectName()));
            }
            if (qobject_cast<const QLabel*>(control) || qobject_cast<const QAbstractButton*>(control))
                QVERIFY2(control->sizeHint().width() <= control->width(), qPrintable(name));
            if (qobject_cast<const QLabel*>(control))
                QVERIFY2(control->sizeHint().height() <= control->height(), qPrintable(name));
        }
    }
}

void TestAttackWindow::friendIdBoxStates()
{
    AttackFixture f;
    QLineEdit& box = f.w.friendIdBox();
    // The grey hint is the box's text, not a placeholder, and any characters go in.
    QCOMPARE(box.text(), QStringLiteral("ID кореша"));
    QVERIFY(box.placeholderText().isEmpty());
    QVERIFY(box.validator() == nullptr);
    QCOMPARE(box.palette().color(QPalette::Text), QColor(Qt::gray));
    // The window opens with the focus on the list of friends: the hint stays to be seen.
    f.w.Button32Click(QStringLiteral("Дополнительные функции"));
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    QCOMPARE(QApplication::focusWidget(), &f.w.friendsList());
    QCOMPARE(box.text(), QStringLiteral("ID кореша"));
    QVERIFY(f.w.attack().friendIdPlaceholder());
    AttackFixture::focus(box, QEvent::FocusIn);
    QCOMPARE(box.text(), QString());
    QVERIFY(box.palette().color(QPalette::Text) != QColor(Qt::gray));
    QVERIFY(box.validator() != nullptr);
    QTest::keyClicks(&box, QStringLiteral("12a3b"));
    QCOMPARE(box.text(), QStringLiteral("123"));
    // It never goes back.
    AttackFixture::focus(box, QEvent::FocusOut);
    AttackFixture::focus(box, QEvent::FocusIn);
    QCOMPARE(box.text(), QStringLiteral("123"));
}

void TestAttackWindow::refusedStarts_data()
{
    QTest::addColumn<bool>("enterId");
    QTest::addColumn<QString>("friendId");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");
    const QString noId = QStringLiteral("Введите ID кореша, на которого хотите напасть");
    const QString noCount = QStringLiteral("Укажите сколько раз вы хотите напасть на кореша");
    QTest::newRow("placeholder") << false << QString() << QStringLiteral("3") << noId;
    QTest::newRow("empty id") << true << QString() << QStringLiteral("3") << noId;
    QTest::newRow("count 0") << true << QStringLiteral("12345") << QStringLiteral("0") << noCount;
    QTest::newRow("empty count") << true << QStringLiteral("12345") << QString() << noCount;
    // The count is judged by its value and not its text, so "00" is refused just like "0".
    QTest::newRow("zeros") << true << QStringLiteral("12345") << QStringLiteral("00") << noCount;
}

void TestAttackWindow::refusedStarts()
{
    QFETCH(bool, enterId);
    QFETCH(QString, friendId);
    QFETCH(QString, count);
    QFETCH(QString, message);
    AttackFixture f;
    // Without this step the box keeps its grey hint, which must be refused although the box is not
    // empty.
    if (enterId) {
        AttackFixture::focus(f.w.friendIdBox(), QEvent::FocusIn);
        f.w.friendIdBox().setText(friendId);
    }
    f.w.countBox().setText(count);
    f.w.startButton().click();
    const QList<MessageBox::Shown> shown = MessageBox::shownBoxes();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().title, QStringLiteral("Информация"));
    QCOMPARE(shown.first().text, message);
    QCOMPARE(shown.first().icon, MessageBox::Icon::Information);
    QVERIFY(f.idle());
    // Looks at requests of any kind, not just attacks: a refused start must not contact the server
    // at all.
    QVERIFY(f.server().requests().isEmpty());
}

void TestAttackWindow::questionText()
{
    AttackFixture f;
    AttackFixture::focus(f.w.friendIdBox(), QEvent::FocusIn);
    f.w.friendIdBox().setText(QStringLiteral("12345"));
    f.w.countBox().setText(QStringLiteral("3"));
    MessageBox::setNextAnswer(false);
    f.w.startButton().click();
    const QList<MessageBox::Shown> shown = MessageBox::shownBoxes();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().title, QStringLiteral("Вопрос"));
    // The price is 50 for each attack, so 3 attacks make 150.
    QCOMPARE(shown.first().text, QStringLiteral("Вы хотите напасть на id12345 3 раз за 150 папирос?"));
    QCOMPARE(shown.first().icon, MessageBox::Icon::Information);
    // No: nothing starts.
    QVERIFY(f.idle());
    // Gives a run started by mistake the time to send its first request; checking at once could
    // miss it.
    QTest::qWait(100);
    QVERIFY(f.duels().isEmpty());
}

void TestAttackWindow::threeAttacks()
{
    AttackFixture f;
    // The replies are used in order: a win with 4, a loss with -2 and a win with 3. That makes 2
    // wins, 1 loss and a rating of 4 - 2 + 3 = 5, the figures expected below.
    f.server().setReplySequence(Duel,
        {duelReply(QStringLiteral("1"), QStringLiteral("4")), duelReply(QStringLiteral("0"), QStringLiteral("-2")),
            duelReply(QStringLiteral("1"), QStringLiteral("3"))});
    f.start(QStringLiteral("12345"), 3);
    // The controls are locked before the click returns, so a second run cannot be started beside
    // the first.
    QCOMPARE(f.w.startButton().text(), QStringLiteral("Остановить нападение"));
    QVERIFY(!f.w.friendIdBox().isEnabled());
    QVERIFY(!f.w.countBox().isEnabled());
    QVERIFY(!f.w.upDown().isEnabled());
    QVERIFY(!f.w.delayBox().isEnabled());
    QVERIFY(!f.w.allCigarettesBox().isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 10000);
    QVERIFY(f.w.countBox().isEnabled());

    QCOMPARE(f.log,
        (QStringList{QStringLiteral("Нападение на кореша завершено: "), QStringLiteral("Выиграл раз (2 из 3)"),
            QStringLiteral("Поднял авторитета: 5"), QStringLiteral("Выпало нычек: 0")}));
    QCOMPARE(f.statistic(u"Наехал раз"), QStringLiteral("3"));
    QCOMPARE(f.statistic(u"Выиграл"), QStringLiteral("2"));
    QCOMPARE(f.statistic(u"Проиграл"), QStringLiteral("1"));
    QCOMPARE(f.statistic(u"Авторитет"), QStringLiteral("5"));

    const QList<sim::RecordedRequest> duels = f.duels();
    QCOMPARE(duels.size(), 3);
    QStringList names;
    for (const auto& field : duels.first().fields)
        names << field.first;
    // The names are compared as a list, so a change in their order fails as well as a missing or
    // added field.
    QCOMPARE(names,
        (QStringList{QStringLiteral("user"), QStringLiteral("key"), QStringLiteral("sig"), QStringLiteral("method"),
            QStringLiteral("enemy")}));
    QCOMPARE(duels.first().field(QStringLiteral("enemy")), QStringLiteral("12345"));
    QCOMPARE(duels.first().field(QStringLiteral("method")), QStringLiteral("challengeToDuel"));
    QCOMPARE(duels.first().path, QStringLiteral("/prison/universal.php?challengeToDuel"));
    const QString sig = duels.first().field(QStringLiteral("sig"));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-e]{32}$")).match(sig).hasMatch());
    // The signature stays the same from the first to the last request of a run.
    QCOMPARE(duels.last().field(QStringLiteral("sig")), sig);

    // A second run adds to the rows; "Выиграл" shows the new run's wins; the reset keeps "Авторитет".
    f.server().setReply(Duel, duelReply(QStringLiteral("1"), QStringLiteral("1")));
    f.start(QStringLiteral("12345"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 10000);
    // The rows follow different rules across runs: attacks add up, 3 + 1 = 4, and so does the
    // rating, 5 + 1 = 6, while the wins are those of the latest run alone, 1 and not 3.
    QCOMPARE(f.statistic(u"Наехал раз"), QStringLiteral("4"));
    QCOMPARE(f.statistic(u"Выиграл"), QStringLiteral("1"));
    QCOMPARE(f.statistic(u"Авторитет"), QStringLiteral("6"));
    f.w.resetButton().click();
    for (const char16_t* caption : {u"Наехал раз", u"Выиграл", u"Проиграл", u"Выпало нычек"})
        QCOMPARE(f.statistic(caption), QStringLiteral("0"));
    QCOMPARE(f.statistic(u"Авторитет"), QStringLiteral("6"));
}

void TestAttackWindow::itemsAndRating_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("rating");
    // The two kinds of item are counted separately, so one reply can add 2.
    QTest::newRow("both items") << duelReply(QStringLiteral("1"), QStringLiteral("3"),
        QStringLiteral("<collectionItem>12</collectionItem><itemId>105</itemId>"))
                                << QStringLiteral("2") << QStringLiteral("3");
    // It is the presence of a collection item that counts, so the number 0 still makes one item.
    QTest::newRow("collection item 0 counts")
        << duelReply(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("<collectionItem>0</collectionItem>"))
        << QStringLiteral("1") << QStringLiteral("2");
    QTest::newRow("rating lowered") << duelReply(QStringLiteral("0"), QStringLiteral("-2")) << QStringLiteral("0")
                                    << QStringLiteral("-2");
    // An itemId that is no number adds nothing, and a missing rating is taken as 0.
    QTest::newRow("no rating, no item") << QStringLiteral("<win>0</win><itemId>x</itemId>") << QStringLiteral("0")
                                        << QStringLiteral("0");
}

void TestAttackWindow::itemsAndRating()
{
    QFETCH(QString, reply);
    QFETCH(QString, items);
    QFETCH(QString, rating);
    AttackFixture f;
    f.server().setReply(Duel, reply);
    f.start(QStringLiteral("777"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 10000);
    QCOMPARE(f.statistic(u"Выпало нычек"), items);
    QCOMPARE(f.statistic(u"Авторитет"), rating);
    // The summary has a fixed order: heading, wins, rating, items. Positions 2 and 3 are therefore
    // the last two lines.
    QCOMPARE(f.log.at(2), QStringLiteral("Поднял авторитета: ") + rating);
    QCOMPARE(f.log.at(3), QStringLiteral("Выпало нычек: ") + items);
}

void TestAttackWindow::ratingSumBeyondAWholeNumber()
{
    // The game's ratings are summed: two of the largest 32-bit values must not wrap round.
    AttackFixture f;
    f.server().setReply(Duel, duelReply(QStringLiteral("1"), QStringLiteral("2147483647")));
    f.start(QStringLiteral("777"), 2);
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 10000);
    // 2 x 2147483647 = 4294967294, which a signed 32-bit sum would turn into -2.
    QCOMPARE(f.statistic(u"Авторитет"), QStringLiteral("4294967294"));
    QVERIFY(f.log.contains(QStringLiteral("Поднял авторитета: 4294967294")));
}

void TestAttackWindow::stopDuringAPause()
{
    AttackFixture f;
    f.server().setReply(Duel, duelReply(QStringLiteral("1"), QStringLiteral("1")));
    f.start(QStringLiteral("12345"), 10, QStringLiteral("1500"));
    QTRY_COMPARE_WITH_TIMEOUT(f.statistic(u"Наехал раз"), QStringLiteral("2"), 10000);
    f.w.startButton().click(); // "Остановить нападение", during the pause after the second attack
    QVERIFY(f.idle());
    QVERIFY(f.log.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(f.log.size(), 4, 5000);
    QCOMPARE(f.log.at(1), QStringLiteral("Выиграл раз (2 из 2)"));
    QCOMPARE(f.duels().size(), 2);
    QVERIFY(f.idle());

    // Started again at once after a stop: the stopped run's end leaves the new run's controls alone.
    f.start(QStringLiteral("12345"), 10, QStringLiteral("1500"));
    QTRY_COMPARE_WITH_TIMEOUT(f.statistic(u"Наехал раз"), QStringLiteral("3"), 10000);
    f.w.startButton().click();
    f.start(QStringLiteral("54321"), 10, QStringLiteral("1500"));
    QTRY_COMPARE_WITH_TIMEOUT(f.log.size(), 8, 5000);
    QCOMPARE(f.log.at(5), QStringLiteral("Выиграл раз (1 из 1)"));
    QCOMPARE(f.w.startButton().text(), QStringLiteral("Остановить нападение"));
    QVERIFY(!f.w.friendIdBox().isEnabled());
    QVERIFY(!f.w.countBox().isEnabled());
    QVERIFY(!f.w.delayBox().isEnabled());
    f.w.startButton().click();
    QVERIFY(f.idle());
    QTRY_COMPARE_WITH_TIMEOUT(f.log.size(), 12, 5000);
}

void TestAttackWindow::failedRequestOrEmptyDelayEndsTheRun_data()
{
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QString>("delay");
    QTest::newRow("failed request") << true << QStringLiteral("0");
    QTest::newRow("empty delay box") << false << QString();
}

void TestAttackWindow::failedRequestOrEmptyDelayEndsTheRun()
{
    QFETCH(bool, fail);
    QFETCH(QString, delay);
    AttackFixture f;
    f.server().setReply(Duel, duelReply(QStringLiteral("1"), QStringLiteral("1")));
    // The fault is set on top of the winning reply, so the loss expected below comes from the
    // failed request and not from the reply's text.
    if (fail)
        f.server().setFault(Duel, sim::Fault::ErrorStatus);
    f.start(QStringLiteral("12345"), 5, delay);
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 10000);
    // One attack out of five is sent in both cases. A failed request counts as an attack and as a
    // loss; with an empty delay the first attack is still made and won, and the run ends where the
    // pause would begin.
    QCOMPARE(f.duels().size(), 1);
    QCOMPARE(f.statistic(u"Наехал раз"), QStringLiteral("1"));
    QCOMPARE(f.statistic(u"Проиграл"), fail ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(f.log.at(1), fail ? QStringLiteral("Выиграл раз (0 из 1)") : QStringLiteral("Выиграл раз (1 из 1)"));
}

void TestAttackWindow::reloadTwice()
{
    AttackFixture f;
    // Differs from the two friends in the reply, so the last check would notice if reloading
    // overwrote the session's count.
    f.game.session().friendCount = 7;
    f.server().setReply(QStringLiteral("getFriendRatings"),
        QStringLiteral("[{\"uid\":\"11\",\"rating\":\"5\"},{\"uid\":\"12\",\"rating\":\"7\"}]"));
    // The second reload adds to the list instead of replacing it, so both friends appear twice.
    f.w.reloadButton().click();
    f.w.reloadButton().click();
    QStringList lines;
    for (int i = 0; i < f.w.friendsList().count(); ++i)
        lines << f.w.friendsList().item(i)->text();
    QCOMPARE(lines,
        (QStringList{
            QStringLiteral("11 - 5"), QStringLiteral("12 - 7"), QStringLiteral("11 - 5"), QStringLiteral("12 - 7")}));
    QCOMPARE(f.game.session().friendCount, 7);
}

void TestAttackWindow::countClamp()
{
    AttackFixture f;
    QLineEdit& count = f.w.countBox();
    AttackFixture::focus(count, QEvent::FocusIn);
    count.clear();
    QTest::keyClicks(&count, QStringLiteral("50x0"));
    QCOMPARE(count.text(), QStringLiteral("500"));
    AttackFixture::focus(count, QEvent::FocusOut);
    QCOMPARE(count.text(), QStringLiteral("20"));
    // However large it is typed, also past what a whole number holds.
    for (const QString& typed : {QStringLiteral("99999999999"), QStringLiteral("123456789012345678901234567890")}) {
        AttackFixture::focus(count, QEvent::FocusIn);
        count.clear();
        QTest::keyClicks(&count, typed);
        QCOMPARE(count.text(), typed);
        AttackFixture::focus(count, QEvent::FocusOut);
        QCOMPARE(count.text(), QStringLiteral("20"));
    }
    // The up-down stops at the largest attack count, which it reads at each step.
    f.w.upDown().step(1);
    QCOMPARE(count.text(), QStringLiteral("20"));
    f.game.session().maxAttacks = 21;
    f.w.upDown().step(1);
    QCOMPARE(count.text(), QStringLiteral("21"));
    count.setText(QStringLiteral("0"));
    f.w.upDown().step(-1);
    QCOMPARE(count.text(), QStringLiteral("0"));
}

void TestAttackWindow::allCigarettes()
{
    AttackFixture f;
    QCheckBox& box = f.w.allCigarettesBox();
    f.server().setReply(QStringLiteral("getInfo"), QStringLiteral("<money>149</money>"));
    box.click();
    QVERIFY(box.isChecked());
    QCOMPARE(f.w.countBox().text(), QStringLiteral("2"));
    QVERIFY(!f.w.countBox().isEnabled());
    QVERIFY(!f.w.upDown().isEnabled());
    const auto infoRequests = [&] {
        const QList<sim::RecordedRequest> requests = f.server().requests();
        return std::count_if(requests.cbegin(), requests.cend(),
            [](const sim::RecordedRequest& request) { return request.method == u"getInfo"; });
    };
    QCOMPARE(infoRequests(), 1);
    box.click();
    QVERIFY(f.w.countBox().isEnabled());
    QVERIFY(f.w.upDown().isEnabled());

    // An assistive tool's Toggle action changes the state without a click; it counts as one.
    f.server().setReply(QStringLiteral("getInfo"), QStringLiteral("<money>300</money>"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(accessible != nullptr && accessible->actionInterface() != nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(box.isChecked());
    QCOMPARE(infoRequests(), 2);
    QCOMPARE(f.w.countBox().text(), QStringLiteral("6"));
    QVERIFY(!f.w.countBox().isEnabled());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!box.isChecked());
    QVERIFY(f.w.countBox().isEnabled());
    QVERIFY(f.w.upDown().isEnabled());

    // No whole number: left unchecked and editable, without a message.
    f.server().setReply(QStringLiteral("getInfo"), QStringLiteral("<money>много</money>"));
    box.click();
    QVERIFY(!box.isChecked());
    QVERIFY(f.w.countBox().isEnabled());
    QVERIFY(MessageBox::shownBoxes().isEmpty());

    // After a run the count box stays disabled while the box is checked.
    f.server().setReply(QStringLiteral("getInfo"), QStringLiteral("<money>100</money>"));
    f.server().setReply(Duel, duelReply(QStringLiteral("0"), QStringLiteral("0")));
    box.click();
    AttackFixture::focus(f.w.friendIdBox(), QEvent::FocusIn);
    f.w.friendIdBox().setText(QStringLiteral("5"));
    f.w.delayBox().setText(QStringLiteral("0"));
    MessageBox::setNextAnswer(true);
    f.w.startButton().click();
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 10000);
    QCOMPARE(f.duels().size(), 2);
    QVERIFY(!f.w.countBox().isEnabled());
    QVERIFY(!f.w.upDown().isEnabled());
}

void TestAttackWindow::listClickAndDoubleClick()
{
    AttackFixture f;
    f.w.appendFriendLine(QStringLiteral("12345 - 67"));
    f.w.show();
    QListWidget& list = f.w.friendsList();
    const QPoint line = list.visualItemRect(list.item(0)).center();
    // A click leaves the grey state and puts the id in.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, line);
    QCOMPARE(f.w.friendIdBox().text(), QStringLiteral("12345"));
    QVERIFY(f.w.friendIdBox().validator() != nullptr);
    QVERIFY(!f.w.attack().friendIdPlaceholder());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, line);
    QCOMPARE(f.setup.openedUrls().size(), 1);
    QCOMPARE(f.setup.openedUrls().first().toString(), QStringLiteral("https://vk.com/id12345"));

    // During a run the id box keeps the friend under attack.
    f.server().setReply(Duel, duelReply(QStringLiteral("0"), QStringLiteral("0")));
    f.start(QStringLiteral("555"), 1, QStringLiteral("1000"));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, line);
    QCOMPARE(f.w.friendIdBox().text(), QStringLiteral("555"));
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 10000);

    // A profile address that is no web page is not opened.
    f.setup.writeConfig(QStringLiteral("[programmSettings]\nprofileUrl=file:///etc/\n"));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, line);
    QCOMPARE(f.setup.openedUrls().size(), 1);
}

void TestAttackWindow::mainWindowButtonShowsAndHides()
{
    AttackFixture f;
    // The caption is the button's, whatever the window had.
    f.w.Button32Click(QStringLiteral("Нападения"));
    QVERIFY(f.w.isVisible());
    QCOMPARE(f.w.windowTitle(), QStringLiteral("Нападения"));
    f.w.Button32Click(QStringLiteral("Дополнительные функции"));
    QVERIFY(!f.w.isVisible());
    QCOMPARE(f.w.windowTitle(), QStringLiteral("Дополнительные функции"));
}

QTEST_MAIN(TestAttackWindow)
#include "TestAttackWindow.moc"
