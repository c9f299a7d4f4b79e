// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

namespace vortak
{

/// A push button that also tells when the right mouse button goes down on it: QPushButton
/// itself ignores the right button, and the marks for automatic use are set that way. The Menu
/// key and Shift+F10 do the same from the keyboard.
class RightClickButton final : public QPushButton
{
    Q_OBJECT

public:
    explicit RightClickButton(const QString& text, QWidget* parent = nullptr);

Q_SIGNALS:
    /// The right button went down, or the Menu key or Shift+F10 was pressed with the focus here.
    void rightPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace vortak
