// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace vortak
{

/// A pair of arrows beside a number box that step its number within 0 and a maximum. The maximum
/// is asked for at each step, so that it follows a value that changes elsewhere.
class UpDown final : public QWidget
{
    Q_OBJECT

public:
    UpDown(QLineEdit& buddy, std::function<int()> maximum, QWidget* parent = nullptr);

    int maximum() const { return m_maximum(); }
    /// One step up (+1) or down (-1), as a click on an arrow does.
    void step(int direction);

private:
    QLineEdit& m_buddy;
    std::function<int()> m_maximum;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};

} // namespace vortak
