// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TForm4.h"

#include "friends/FriendAttack.h"
#include "session/Game.h"
#include "ui/AccessibleInterfaces.h"
#include "ui/TrayIcon.h"
#include "ui/widgets/MessageBox.h"
#include "ui/widgets/UpDown.h"
#include "ui/widgets/UrlOpener.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSignalBlocker>
#include <QUrl>

namespace vortak
{

namespace
{
// Builds the attack window and joins its controls to the attack logic, which belongs to the game.
// Clicks, toggles and two focus changes go to that logic, and it answers through the display
// methods at the end, which read or change the controls. The logic pointer is set only after the
// controls are built, so the handlers look it up when they run. The binding comes later still,
// when every control that the display methods touch exists.
constexpr int Width = 430;
constexpr int Height = 326;

// Used as real text and not as a placeholder, so friendIdText() returns this hint until
// showFriendIdNormal() clears the box.
const QString FriendIdHint = QStringLiteral("ID кореша");

// The pattern also accepts an empty string and sets no limit on length or value. It restrains
// typing only, as setText() bypasses a validator. The parent owns the result.
QValidator* digitsOnly(QObject* parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), parent);
}

QLabel* label(const QString& text, const QRect& geometry, QWidget* parent)
{
    auto* caption = new QLabel(text, parent);
    caption->setGeometry(geometry);
    return caption;
}
} // namespace

TForm4::TForm4(Game& game, QWidget* parent)
    : QWidget(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint)
    , m_game(game)
{
    installAccessibleInterfaces();
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Дополнительные функции"));
    setWindowIcon(TrayIcon::programIcon());
    setFixedSize(Width, Height);

    auto* frame = new QGroupBox(QStringLiteral("Дополнительные функции"), this);
    frame->setGeometry(4, 2, Width - 8, Height - 6);
    createAttackGroup(frame);
    createFriendsGroup(frame);
    m_attack = &m_game.attack();
    // Must follow both create functions: once bound, the logic may call display methods that
    // dereference the controls.
    m_binding = m_attack->bindDisplay(*this);
    // Opened with the focus on the friend id box, its grey hint would vanish before anyone saw it.
    m_listBox1->setFocus();
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);
    hide();
}

TForm4::~TForm4()
{
    // The boxes outlive the attack logic by a moment: no focus change may reach it then.
    m_edit1->removeEventFilter(this);
    m_edit2->removeEventFilter(this);
}

void TForm4::createAttackGroup(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("Нападение на корешей"), parent);
    group->setGeometry(6, 18, 204, 294);

    // No validator yet, because the hint contains letters. showFriendIdNormal() installs one after
    // clearing it.
    m_edit1 = new QLineEdit(FriendIdHint, group);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setGeometry(8, 20, 188, 22);
    // The grey hint is the box's text and goes once typed in: the name stays.
    m_edit1->setAccessibleName(FriendIdHint);
    QPalette grey = m_edit1->palette();
    grey.setColor(QPalette::Text, Qt::gray);
    m_edit1->setPalette(grey);
    // The filter is how the logic learns that this box gained the focus, since QLineEdit has no
    // signal for that.
    m_edit1->installEventFilter(this);

    QLabel* countLabel = label(QStringLiteral("&Сколько раз?"), QRect(8, 48, 90, 22), group);
    m_edit2 = new QLineEdit(QStringLiteral("0"), group);
    countLabel->setBuddy(m_edit2);
    m_edit2->setAccessibleName(QStringLiteral("Сколько раз?"));
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_edit2->setGeometry(100, 48, 78, 22);
    m_edit2->setValidator(digitsOnly(m_edit2));
    m_edit2->installEventFilter(this);
    // The limit is given as a function, so the arrows ask for the session's maxAttacks when they
    // need it and no early value is frozen in.
    m_upDown1 = new UpDown(
        *m_edit2, [this] { return m_game.session().maxAttacks; }, group);
    m_upDown1->setObjectName(QStringLiteral("UpDown1"));
    // Starts at 178, exactly where the box ends (100 + 78), and ends at 196 like the wider
    // controls.
    m_upDown1->setGeometry(178, 48, 18, 22);

    m_checkBox1 = new QCheckBox(QStringLiteral("На все &папиросы"), group);
    m_checkBox1->setObjectName(QStringLiteral("CheckBox1"));
    m_checkBox1->setGeometry(8, 74, 188, 20);
    // The state, not the click: an assistive tool's Toggle action checks the box without a click.
    connect(m_checkBox1, &QCheckBox::toggled, this, [this](bool checked) { m_attack->CheckBox1Click(checked); });

    QLabel* delayLabel = label(QStringLiteral("&Задержка (мс):"), QRect(8, 98, 100, 22), group);
    m_edit3 = new QLineEdit(QStringLiteral("500"), group);
    delayLabel->setBuddy(m_edit3);
    m_edit3->setAccessibleName(QStringLiteral("Задержка (мс)"));
    m_edit3->setObjectName(QStringLiteral("Edit3"));
    m_edit3->setGeometry(110, 98, 86, 22);
    m_edit3->setValidator(digitsOnly(m_edit3));

    m_button1 = new QPushButton(QStringLiteral("Наехать на кореша"), group);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button1->setGeometry(8, 126, 188, 25);
    // m_attack is still unset at this point. The lambda reads it at the click, whereas connecting
    // straight to the object would need the pointer now.
    connect(m_button1, &QPushButton::clicked, this, [this] { m_attack->Button1Click(); });

    createStatisticsGroup(group);
}

void TForm4::createStatisticsGroup(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("Статистика"), parent);
    group->setGeometry(8, 156, 188, 130);
    // The order is shared with the values in showStatistics(), which matches the two by row number
    // alone.
    const QStringList captions{QStringLiteral("Наехал раз"), QStringLiteral("Выиграл"), QStringLiteral("Проиграл"),
        QStringLiteral("Выпало нычек"), QStringLiteral("Авторитет")};
    constexpr int Top = 18;
    constexpr int RowHeight = 16;
    for (int row = 0; row < captions.size(); ++row) {
        // The rows start at 18, 34, 50, 66 and 82, and the last ends at 98. The button below then
        // starts at 18 + 80 + 4 = 102 and ends at 124 of the group's 130.
        const int y = Top + row * RowHeight;
        QLabel* caption = label(captions[row], QRect(8, y, 100, RowHeight), group);
        QLabel* value = label(QStringLiteral("0"), QRect(110, y, 70, RowHeight), group);
        caption->setBuddy(value);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_statistics.append({captions[row], value});
    }
    m_button2 = new QPushButton(QStringLiteral("Сбросить с&татистику"), group);
    m_button2->setObjectName(QStringLiteral("Button2"));
    // Clear of the last row, "Авторитет".
    m_button2->setGeometry(8, Top + int(captions.size()) * RowHeight + 4, 172, 22);
    connect(m_button2, &QPushButton::clicked, this, [this] { m_attack->Button2Click(); });
}

void TForm4::createFriendsGroup(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("ID Корешей - Авторитет"), parent);
    group->setGeometry(214, 18, 202, 294);
    m_listBox1 = new QListWidget(group);
    m_listBox1->setObjectName(QStringLiteral("ListBox1"));
    m_listBox1->setGeometry(8, 20, 186, 236);
    m_listBox1->setAccessibleName(group->title());
    // A double click delivers itemClicked first, so the logic sees ListBox1Click before
    // ListBox1DblClick for the same row.
    connect(m_listBox1, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { m_attack->ListBox1Click(item->text()); });
    connect(m_listBox1, &QListWidget::itemDoubleClicked, this, &TForm4::ListBox1DblClick);
    m_button3 = new QPushButton(QStringLiteral("&Обновить"), group);
    m_button3->setObjectName(QStringLiteral("Button3"));
    m_button3->setGeometry(8, 262, 186, 25);
    connect(m_button3, &QPushButton::clicked, this, [this] { m_attack->Button3Click(); });
}

void TForm4::Button32Click(const QString& caption)
{
    setWindowTitle(caption);
    if (isVisible()) {
        hide();
        return;
    }
    show();
    raise();
    activateWindow();
}

// Compares with the exact captions from createStatisticsGroup(). An unknown one stops a debug
// build at the assertion, and a release build returns the first row's label, so the reference
// always refers to a real one.
QLabel& TForm4::statisticsValue(const QString& caption) const
{
    for (const auto& [rowCaption, value] : m_statistics) {
        if (rowCaption == caption)
            return *value;
    }
    Q_ASSERT_X(false, "TForm4::statisticsValue", "no such row");
    return *m_statistics.first().second;
}

// Runs before the box handles the event itself. Passing on the base result leaves the event
// unconsumed, so the cursor and focus frame still work. Edit1Enter() is called on every entry, not
// just the first.
bool TForm4::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit1 && event->type() == QEvent::FocusIn)
        m_attack->Edit1Enter();
    else if (watched == m_edit2 && event->type() == QEvent::FocusOut)
        m_attack->Edit2Exit();
    return QWidget::eventFilter(watched, event);
}

void TForm4::ListBox1DblClick(QListWidgetItem* item)
{
    // A missing item or an empty answer from the logic opens nothing.
    const QString address = item ? m_attack->ListBox1DblClick(item->text()) : QString();
    if (!address.isEmpty())
        UrlOpener::open(QUrl(address)); // http and https only
}

QString TForm4::friendIdText() const
{
    return m_edit1->text();
}

void TForm4::setFriendIdText(const QString& text)
{
    m_edit1->setText(text);
}

// Discards whatever the box holds, so it is meant for leaving the hint state. Clearing comes
// before the digits-only validator, which the hint would not satisfy, and the default palette
// takes the grey away.
void TForm4::showFriendIdNormal()
{
    m_edit1->clear();
    m_edit1->setPalette(QPalette());
    m_edit1->setValidator(digitsOnly(m_edit1));
}

// Returned as typed. The validator allows an empty box, so the caller has to cope with an empty
// string.
QString TForm4::countText() const
{
    return m_edit2->text();
}

void TForm4::setCountText(const QString& text)
{
    m_edit2->setText(text);
}

QString TForm4::delayText() const
{
    return m_edit3->text();
}

bool TForm4::allCigarettesChecked() const
{
    return m_checkBox1->isChecked();
}

void TForm4::setAllCigarettesChecked(bool checked)
{
    // Otherwise toggled would call CheckBox1Click() in the logic in answer to the logic's own
    // update. The signals come back when the function returns.
    const QSignalBlocker quiet(m_checkBox1); // not a change of the player's
    m_checkBox1->setChecked(checked);
}

void TForm4::setCountEnabled(bool enabled)
{
    m_edit2->setEnabled(enabled);
    m_upDown1->setEnabled(enabled);
}

// Leaves the count box and its arrows to setCountEnabled(), and does not touch the start button,
// so that one can still be clicked while the inputs are locked.
void TForm4::setInputsEnabled(bool enabled)
{
    m_edit1->setEnabled(enabled);
    m_edit3->setEnabled(enabled);
    m_checkBox1->setEnabled(enabled);
}

void TForm4::setStartCaption(const QString& caption)
{
    m_button1->setText(caption);
}

void TForm4::showStatistics(const AttackStatistics& statistics)
{
    // One value per caption, in the same order: row 0 shows attacks, row 2, "Проиграл", shows
    // losses. The loop runs over the captions, so a new row needs its value here too, or the index
    // would pass the end of this array.
    const qint64 values[] = {
        statistics.attacks, statistics.wins, statistics.losses, statistics.items, statistics.rating};
    for (int row = 0; row < m_statistics.size(); ++row)
        m_statistics[row].second->setText(QString::number(values[row]));
}

// The click handlers hand this same text back to the logic, so a line must keep a form that the
// logic can read again.
void TForm4::appendFriendLine(const QString& line)
{
    m_listBox1->addItem(line);
}

void TForm4::inform(const QString& text)
{
    MessageBox::show(this, QStringLiteral("Информация"), text, MessageBox::Icon::Information);
}

bool TForm4::ask(const QString& text)
{
    return MessageBox::ask(this, QStringLiteral("Вопрос"), text, MessageBox::Icon::Information, false);
}

} // namespace vortak
