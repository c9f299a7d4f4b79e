// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FriendActionsGroup.h"

#include "session/Game.h"
#include "ui/widgets/KeyboardMenu.h"

#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include <memory>

namespace vortak
{

FriendActionsGroup::FriendActionsGroup(Game& game, QWidget* parent)
    : QGroupBox(parent)
    , m_game(game)
{
    setObjectName(QStringLiteral("friendActionsGroup"));
    // No title on screen; read aloud, the group says what its buttons are about.
    setAccessibleName(QStringLiteral("Корешам и окна"));
    static constexpr std::array<const char16_t*, 3> captions{
        u"Прокачать бицуху корешам", u"Отправить подогревы корешам", u"Харкнуть в баланду корешам"};
    static constexpr std::array<const char*, 3> buttonNames{"Button29", "Button30", "Button24"};
    for (size_t i = 0; i < captions.size(); ++i) {
        const QRect place(4, 8 + static_cast<int>(i) * 25, 196, 23);
        auto* button = new QPushButton(QString::fromUtf16(captions[i]), this);
        button->setObjectName(QString::fromLatin1(buttonNames[i]));
        button->setGeometry(place);
        m_buttons[i] = button;
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("ProgressBar") + QString::number(i + 1));
        bar->setGeometry(place);
        // The bar takes the button's place while its run goes, and says the same.
        bar->setAccessibleName(button->text());
        bar->setRange(0, 0);
        bar->setValue(0);
        // While a run goes: the friends done so far out of all, "3 из 100".
        bar->setFormat(QStringLiteral("%v из %m"));
        bar->setTextVisible(true);
        bar->hide();
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        // In the button's place in the Tab order, so that "Остановить" is in reach of the keyboard.
        bar->setFocusPolicy(Qt::StrongFocus);
        const auto kind = static_cast<FriendRunKind>(i);
        const auto openMenu = [this, bar, kind](const QPoint& at) {
            const std::unique_ptr<QMenu> menu(createBarMenu(kind));
            if (!menu->isEmpty())
                menu->exec(bar->mapToGlobal(at));
        };
        connect(bar, &QWidget::customContextMenuRequested, this, openMenu);
        new KeyboardMenu(*bar, [bar, openMenu] { openMenu(bar->rect().center()); });
        m_bars[i] = bar;
    }
    m_settingsButton = new QPushButton(QStringLiteral("Дополнительные настройки"), this);
    m_settingsButton->setGeometry(4, 83, 196, 23);
    m_attackWindowButton = new QPushButton(QStringLiteral("Дополнительные функции"), this);
    m_attackWindowButton->setObjectName(QStringLiteral("Button32"));
    m_attackWindowButton->setGeometry(4, 108, 196, 23);

    // The two window buttons say which window they ask for, with their caption (which says whether
    // the window is to show or to hide).
    connect(
        m_settingsButton, &QPushButton::clicked, this, [this] { Q_EMIT settingsRequested(m_settingsButton->text()); });
    connect(m_attackWindowButton, &QPushButton::clicked, this,
        [this] { Q_EMIT attackWindowRequested(m_attackWindowButton->text()); });
    connect(m_buttons[0], &QPushButton::clicked, this, &FriendActionsGroup::Button29Click);
    connect(m_buttons[1], &QPushButton::clicked, this, &FriendActionsGroup::Button30Click);
    connect(m_buttons[2], &QPushButton::clicked, this, &FriendActionsGroup::Button24Click);
    // The session start gives all three bars the friend count as their maximum.
    connect(&m_game, &GameSession::friendCountChanged, this, [this](int count) {
        for (QProgressBar* bar : m_bars)
            bar->setMaximum(count);
    });
    m_binding = m_game.friendRuns().bindDisplay(*this);
}

QMenu* FriendActionsGroup::createBarMenu(FriendRunKind kind)
{
    auto* menu = new QMenu(this);
    if (m_game.friendRuns().running(kind) > 0) {
        connect(menu->addAction(QStringLiteral("Остановить")), &QAction::triggered, this,
            [this, kind] { m_game.friendRuns().stop(kind); });
    }
    return menu;
}

void FriendActionsGroup::Button29Click()
{
    // The friend count is read at the click, so the run gets the session's current number.
    m_game.friendRuns().startStrength(m_game.session().friendCount);
}

void FriendActionsGroup::Button30Click()
{
    m_game.friendRuns().startPresents(m_game.session().friendCount);
}

void FriendActionsGroup::Button24Click()
{
    m_game.friendRuns().startSoup();
}

void FriendActionsGroup::showRunning(FriendRunKind kind, bool running)
{
    QProgressBar& progress = bar(kind);
    QPushButton& start = button(kind);
    // The focus stays on the place: the button pressed from the keyboard hands it to its bar.
    const bool focused = start.hasFocus() || progress.hasFocus();
    start.setVisible(!running);
    if (!running)
        progress.setValue(0);
    progress.setVisible(running);
    if (focused)
        (running ? static_cast<QWidget&>(progress) : start).setFocus(Qt::OtherFocusReason);
}

void FriendActionsGroup::setBarMaximum(FriendRunKind kind, int maximum)
{
    bar(kind).setMaximum(maximum);
}

void FriendActionsGroup::setBarPosition(FriendRunKind kind, int position)
{
    bar(kind).setValue(position);
}

} // namespace vortak
