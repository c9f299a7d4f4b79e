// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace vortak
{

/// A key count of the inventory that is also the button buying a key: hand cursor, underlined
/// while the pointer is over it.
class KeyCountLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit KeyCountLabel(const QString& text, QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setUnderline(bool on);
};

} // namespace vortak
