// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vortak
{

/// The statistics rows of the attack window. Kept over runs until "Сбросить статистику".
struct AttackStatistics
{
    int attacks = 0;   ///< "Наехал раз"
    int wins = 0;      ///< "Выиграл": the wins of the current run, set at each of its wins
    int losses = 0;    ///< "Проиграл"
    int items = 0;     ///< "Выпало нычек"
    qint64 rating = 0; ///< "Авторитет" (a sum of reply values: 64 bits, no overflow)
};

/// The window side of the attack on a friend. Called on the user-interface thread only.
class FriendAttackDisplay
{
public:
    virtual ~FriendAttackDisplay() = default;

    virtual QString friendIdText() const = 0;
    virtual void setFriendIdText(const QString& text) = 0;
    /// Leaves the grey "ID кореша" state for good: empty, window-text colour, digits only.
    virtual void showFriendIdNormal() = 0;
    virtual QString countText() const = 0;
    virtual void setCountText(const QString& text) = 0;
    virtual QString delayText() const = 0;
    virtual bool allCigarettesChecked() const = 0;
    /// Sets "На все папиросы" without running its click handler.
    virtual void setAllCigarettesChecked(bool checked) = 0;
    /// The count box with its up-down.
    virtual void setCountEnabled(bool enabled) = 0;
    /// The friend id box, the delay box and "На все папиросы".
    virtual void setInputsEnabled(bool enabled) = 0;
    virtual void setStartCaption(const QString& caption) = 0;
    virtual void showStatistics(const AttackStatistics& statistics) = 0;
    virtual void appendFriendLine(const QString& line) = 0;
    /// "Информация" box with OK.
    virtual void inform(const QString& text) = 0;
    /// "Вопрос" box; true on Yes.
    virtual bool ask(const QString& text) = 0;
};

} // namespace vortak
