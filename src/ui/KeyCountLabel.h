// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace vortak
{

/// A key count of the inventory that is also the button buying a key: hand cursor, underlined
/// while the pointer is over it or while it has the keyboard focus, where Space or Enter press it.
class KeyCountLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit KeyCountLabel(const QString& text, QWidget* parent = nullptr);

    /// What a click does; also the screen reader's press.
    void click();

Q_SIGNALS:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showUnderline();

    bool m_hovered = false;
};

} // namespace vortak
