// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TForm1.h"

#include "session/Game.h"
#include "session/LoginProbe.h"
#include "session/UpdateCheck.h"
#include "shell/settings/AppPaths.h"
#include "ui/AccessibleInterfaces.h"
#include "ui/TrayIcon.h"
#include "ui/widgets/MessageBox.h"
#include "ui/widgets/UrlOpener.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vortak
{

namespace
{
const QString AccountHint = QStringLiteral("Аккаунт");
const QString IdHint = QStringLiteral("ID игрока");
const QString KeyHint = QStringLiteral("Ключ авторизации");
const QString ShowKey = QStringLiteral("Показать ключ");
const QString HideKey = QStringLiteral("Скрыть ключ");

QIcon eyeIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 1.4));
    painter.drawEllipse(QRectF(1.5, 4.5, 13, 7));
    painter.setBrush(QColor(60, 60, 60));
    painter.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    return {pixmap};
}
} // namespace

TForm1::TForm1(Game& game, Accounts accounts, QString updateHost, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_game(game)
    , m_accounts(std::move(accounts))
    , m_updateHost(std::move(updateHost))
    , m_notices(this)
    , m_flow(game, m_notices)
{
    installAccessibleInterfaces();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(AppPaths::programCaption());
    setWindowIcon(TrayIcon::programIcon());

    m_group = new QGroupBox(QStringLiteral("       Vortak       "), this);
    m_group->setAlignment(Qt::AlignHCenter);
    m_group->setAccessibleName(m_group->title().trimmed());
    m_comboBox1 = new QComboBox(m_group);
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    m_comboBox1->setEditable(false);
    m_comboBox1->setInsertPolicy(QComboBox::NoInsert); // a typed name becomes an account by "Сохранить" only
    // A plain list of names: a list item object per account, and measuring every name for the
    // box's size hint (the window has a fixed size), cost seconds with 100,000 accounts.
    m_comboBox1->setModel(new QStringListModel(m_comboBox1));
    m_comboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The window has no labels: the grey hints and the names a screen reader says stand for them.
    m_comboBox1->setPlaceholderText(AccountHint);
    m_comboBox1->setAccessibleName(AccountHint);
    m_edit1 = new QLineEdit(m_group);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setPlaceholderText(IdHint);
    m_edit1->setAccessibleName(IdHint);
    m_edit2 = new QLineEdit(m_group);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_edit2->setEchoMode(QLineEdit::Password);
    m_edit2->setPlaceholderText(KeyHint);
    m_edit2->setAccessibleName(KeyHint);
    m_showKey = new QToolButton(m_group);
    m_showKey->setObjectName(QStringLiteral("showKeyButton"));
    m_showKey->setIcon(eyeIcon());
    m_showKey->setCheckable(true);
    m_showKey->setToolTip(ShowKey);
    m_showKey->setAccessibleName(ShowKey);
    m_button3 = new QPushButton(QStringLiteral("&Сохранить"), m_group);
    m_button3->setObjectName(QStringLiteral("Button3"));
    m_button4 = new QPushButton(QStringLiteral("&Удалить"), m_group);
    m_button4->setObjectName(QStringLiteral("Button4"));
    m_button5 = new QPushButton(QStringLiteral("Создать &аккаунт"), m_group);
    m_button5->setObjectName(QStringLiteral("Button5"));
    m_button1 = new QPushButton(QStringLiteral("&Вход"), m_group);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button1->setDefault(true);
    m_versionLabel = new QLabel(m_group);
    m_versionLabel->setAlignment(Qt::AlignHCenter);

    auto* keyRow = new QHBoxLayout;
    keyRow->setSpacing(2);
    keyRow->addWidget(m_edit2, 1);
    keyRow->addWidget(m_showKey);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(m_button3);
    saveRow->addWidget(m_button4);
    auto* column = new QVBoxLayout(m_group);
    column->addWidget(m_comboBox1);
    column->addWidget(m_edit1);
    column->addLayout(keyRow);
    column->addLayout(saveRow);
    column->addWidget(m_button5);
    column->addWidget(m_button1);
    column->addWidget(m_versionLabel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 8);
    outer->addWidget(m_group);

    setTabOrder(m_comboBox1, m_edit1);
    setTabOrder(m_edit1, m_edit2);
    setTabOrder(m_edit2, m_showKey);
    setTabOrder(m_showKey, m_button3);
    setTabOrder(m_button3, m_button4);
    setTabOrder(m_button4, m_button5);
    setTabOrder(m_button5, m_button1);

    setFixedSize(250, 262);

    connect(m_comboBox1, &QComboBox::activated, this, [this](int index) {
        // While a new name is typed, Enter activates the box too: that is no choice of an account.
        if (!m_comboBox1->isEditable())
            ComboBox1Select(index);
    });
    connect(m_edit1, &QLineEdit::textChanged, this, [this] { m_modified = true; });
    connect(m_edit2, &QLineEdit::textChanged, this, [this] {
        m_modified = true;
        m_keyUnreadable = false; // a typed key replaces the one the keyring did not give
    });
    connect(m_showKey, &QToolButton::toggled, this, [this](bool shown) {
        m_edit2->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        const QString& action = shown ? HideKey : ShowKey;
        m_showKey->setToolTip(action);
        m_showKey->setAccessibleName(action);
    });
    connect(m_button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    // Enter in a field logs in as the button does. A plain window has no default button to take the
    // key, and the line edits pass it on after returnPressed, so each field has one route only:
    // returnPressed here, the event filter for the account list.
    m_comboBox1->installEventFilter(this);
    connect(m_edit1, &QLineEdit::returnPressed, this, &TForm1::Button1Click);
    connect(m_edit2, &QLineEdit::returnPressed, this, &TForm1::Button1Click);
    connect(m_button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(m_button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(m_button5, &QPushButton::clicked, this, &TForm1::Button5Click);
}

TForm1::~TForm1() = default;

bool TForm1::FormCreate()
{
    Session& session = m_game.session();
    session.versionText = UpdateCheck::GetFileVersion();
    setWindowTitle(AppPaths::programCaption());
    if (!checkForUpdate())
        return false;
    m_versionLabel->setText(QStringLiteral("Версия ") + session.versionText);

    fillAccounts();
    const QString lastLogin = m_accounts.lastLogin();
    const int last = lastLogin.isEmpty() ? -1 : m_comboBox1->findText(lastLogin, Qt::MatchExactly);
    m_comboBox1->setCurrentIndex(last >= 0 ? last : (m_comboBox1->count() > 0 ? 0 : -1));
    // The automatic login refuses an unreadable key with the same message: say it once.
    fillEntries(m_comboBox1->currentText(), !session.autoLogin);

    if (session.autoLogin) {
        m_automatic = true;
        Button1Click();
    } else {
        Q_EMIT shownForLogin();
        show();
    }
    return true;
}

bool TForm1::checkForUpdate()
{
    QString address;
    if (!m_flow.offerUpdate(m_updateHost, &address))
        return true;
    if (UpdateCheck::isWebAddress(address))
        UrlOpener::open(QUrl(address));
    close();
    return false;
}

void TForm1::fillAccounts()
{
    // The cast holds because the constructor installs a QStringListModel in this box. The whole
    // list is replaced, so callers pick the current row afterwards.
    static_cast<QStringListModel*>(m_comboBox1->model())->setStringList(m_accounts.names());
}

// Replaces both fields with the stored entry, so unsaved typing is gone after this call.
void TForm1::fillEntries(const QString& account, bool announce)
{
    const Accounts::Entry entry = m_accounts.load(account);
    m_edit1->setText(entry.id);
    m_edit2->setText(entry.key);
    // The flags are set after the texts: the textChanged handlers have just set m_modified and
    // cleared m_keyUnreadable, and an earlier assignment would be lost.
    m_modified = false;
    m_keyUnreadable = entry.keyUnreadable;
    // The warning appears at most once per window from here. With announce false the flag stays
    // unset, and Button1Click gives the message instead.
    if (m_keyUnreadable && announce && !m_keyringReported) {
        m_keyringReported = true;
        MessageBox::show(
            this, QStringLiteral("Ошибка"), Accounts::unreadableKeyText(account), MessageBox::Icon::Warning);
    }
}

void TForm1::selectAccount(const QString& account)
{
    // The exact spelling wins, so a list with both "Ivan" and "ivan" gives the right row. If only
    // "Ivan" is listed, "IVAN" fails here and is found by the second search, which ignores case.
    int index = m_comboBox1->findText(account, Qt::MatchExactly);
    if (index < 0) // the file matches section names without regard to case
        index = m_comboBox1->findText(account, Qt::MatchFixedString);
    m_comboBox1->setCurrentIndex(index >= 0 ? index : (m_comboBox1->count() > 0 ? 0 : -1));
}

void TForm1::ComboBox1Select(int index)
{
    fillEntries(m_comboBox1->itemText(index));
}

void TForm1::Button3Click()
{
    // On failure the entries stay as typed so that nothing the user entered is lost. A key the
    // keyring did not give, and that nobody retyped, stays stored as it is.
    const QString name = m_comboBox1->currentText();
    WriteError error;
    // std::nullopt stands for "leave the stored key alone"; an empty string would be a key in its
    // own right. It is passed only while m_keyUnreadable holds, that is, until someone types in
    // the key field.
    const Accounts::SaveResult result = m_accounts.save(
        name, m_edit1->text(), m_keyUnreadable ? std::nullopt : std::optional<QString>(m_edit2->text()), &error);
    if (result != Accounts::SaveResult::Saved) {
        MessageBox::show(
            this, QStringLiteral("Ошибка"), Accounts::saveFailureText(name, result, error), MessageBox::Icon::Warning);
        return;
    }

    // Ends the name typing that Button5Click began. The name was read above, before the list is
    // rebuilt and the box loses its typed text.
    m_comboBox1->setEditable(false);
    fillAccounts();
    // The stored name can differ from the typed one, so the row is looked up by what
    // Accounts::storedName returns.
    selectAccount(Accounts::storedName(name));
    // Reading the account back also clears m_modified, so a login after this does not ask about
    // saving again.
    fillEntries(m_comboBox1->currentText());
}

void TForm1::Button4Click()
{
    const QString name = m_comboBox1->currentText();
    if (!MessageBox::ask(this, QStringLiteral("Подтверждение"),
            QStringLiteral("Вы действительно хотите удалить ") + name + QLatin1Char('?')))
        return;
    WriteError error;
    // A name that holds no account has nothing to erase; a file that was not written keeps the
    // account, which the list goes on showing.
    if (!m_accounts.remove(name, &error) && Accounts::isAccountName(name)) {
        MessageBox::show(
            this, QStringLiteral("Ошибка"), Accounts::removeFailureText(name, error), MessageBox::Icon::Warning);
        return;
    }
    fillAccounts();
    m_comboBox1->setCurrentIndex(m_comboBox1->count() > 0 ? 0 : -1);
    fillEntries(m_comboBox1->currentText());
}

void TForm1::Button5Click()
{
    m_comboBox1->setEditable(true);
    // The box makes its line edit when it turns editable, and drops it when it turns back.
    QLineEdit* name = m_comboBox1->lineEdit();
    name->setPlaceholderText(QStringLiteral("Имя аккаунта"));
    name->setAccessibleName(AccountHint);
    connect(name, &QLineEdit::returnPressed, this, &TForm1::Button1Click, Qt::UniqueConnection);
    m_comboBox1->clear();
    m_comboBox1->addItem(QStringLiteral("Введите Имя"));
    m_comboBox1->setCurrentIndex(0);
    m_comboBox1->setFocus();
    m_edit1->setText(QStringLiteral("ID"));
    m_edit2->setText(QStringLiteral("AUTH"));
}

void TForm1::Button1Click()
{
    const LoginFlow::Entries entries{m_comboBox1->currentText(), m_edit1->text(), m_edit2->text(), m_keyUnreadable};
    if (entries.keyUnreadable)
        m_keyringReported = true;
    const LoginFlow::Outcome outcome = m_flow.login(entries, this);
    m_versionLabel->setText(QStringLiteral("Версия ") + m_game.session().versionText);
    if (outcome != LoginFlow::Outcome::LoggedIn) {
        // The player logs in from here now, and sees the main window after it.
        m_automatic = false;
        show();
        return;
    }
    afterLogin();
}

void TForm1::setProbing(bool busy)
{
    // Only a window the player sees reports the servers it tries.
    m_probeShown = !busy || isVisible();
    // Disabled, the fields lose the focus; a failed login gives it back, for a corrected entry and
    // the next Enter.
    if (busy)
        m_focusBeforeProbe = focusWidget();
    m_group->setEnabled(!busy);
    if (!busy && m_focusBeforeProbe)
        m_focusBeforeProbe->setFocus();
}

void TForm1::showProbeProgress(int serverNumber)
{
    if (m_probeShown)
        probeProgress(serverNumber);
}

void TForm1::probeProgress(int serverNumber)
{
    m_versionLabel->setText(LoginProbe::progressText(serverNumber));
}

void TForm1::afterLogin()
{
    if (m_modified && MessageBox::ask(this, QStringLiteral("Сообщение"), QStringLiteral("Хотите сохранить изменения?")))
        Button3Click();
    m_loggedIn = true;
    hide();
    m_game.session().accountName = m_comboBox1->currentText();
    Q_EMIT loggedIn(m_automatic);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // A list that is not editable has no use for Enter; an editable one passes it to its line
    // edit, whose returnPressed logs in.
    if (watched == m_comboBox1 && event->type() == QEvent::KeyPress && !m_comboBox1->isEditable()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button1Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show centres the window; later ones, such as after a failed login, leave it
    // where the user moved it.
    if (m_centred)
        return;
    m_centred = true;
    if (const QScreen* screen = this->screen()) {
        // The frame includes the title bar and borders, and move() also places the frame. A 250 by
        // 290 frame in a 1920 by 1040 area at (0, 0) has its centre put at (959, 519) and its
        // corner at (835, 375).
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Before a login the login window is the program; after it, it never shows again.
    if (!m_loggedIn)
        Q_EMIT closedBeforeLogin();
}

} // namespace vortak
