// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "friends/FriendRunsDisplay.h"
#include "game/DisplayBinding.h"

#include <QGroupBox>
#include <array>

class QMenu;
class QProgressBar;
class QPushButton;

namespace vortak
{

class Game;

/// The untitled group of the battle panel: the three mass actions on all friends, each with the
/// progress bar that lies over its button while a run goes on ("n из N", and "Остановить" on the
/// right mouse button), and the buttons of the settings dialog and the attack window.
class FriendActionsGroup final : public QGroupBox, public FriendRunsDisplay
{
    Q_OBJECT

public:
    explicit FriendActionsGroup(Game& game, QWidget* parent = nullptr);

    QPushButton& button(FriendRunKind kind) const { return *m_buttons[index(kind)]; }
    QProgressBar& bar(FriendRunKind kind) const { return *m_bars[index(kind)]; }
    /// "Дополнительные настройки"
    QPushButton& settingsButton() const { return *m_settingsButton; }
    /// "Дополнительные функции"
    QPushButton& attackWindowButton() const { return *m_attackWindowButton; }

    /// The bar's right-click menu, the caller's to delete: "Остановить" while a run of the kind
    /// goes, else empty (no menu shows).
    QMenu* createBarMenu(FriendRunKind kind);

    // FriendRunsDisplay
    void showRunning(FriendRunKind kind, bool running) override;
    void setBarMaximum(FriendRunKind kind, int maximum) override;
    void setBarPosition(FriendRunKind kind, int position) override;

Q_SIGNALS:
    /// "Дополнительные функции" was clicked; caption is its text.
    void attackWindowRequested(const QString& caption);
    /// "Дополнительные настройки" was clicked; caption is its text.
    void settingsRequested(const QString& caption);

private:
    static size_t index(FriendRunKind kind) { return static_cast<size_t>(kind); }
    void Button29Click();
    void Button30Click();
    void Button24Click();

    Game& m_game;
    std::array<QPushButton*, 3> m_buttons{};
    std::array<QProgressBar*, 3> m_bars{};
    QPushButton* m_settingsButton = nullptr;
    QPushButton* m_attackWindowButton = nullptr;
    DisplayBinding<FriendRunsDisplay> m_binding;
};

} // namespace vortak
