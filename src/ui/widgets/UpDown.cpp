// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vortak
{

// Two arrow buttons, one above the other, change the number in a line edit that belongs to someone
// else. A click goes to step, which reads the text, moves the number by one and writes it back, so
// the edit's text is the only state.
UpDown::UpDown(QLineEdit& buddy, std::function<int()> maximum, QWidget* parent)
    : QWidget(parent)
    , m_buddy(buddy)
    , m_maximum(std::move(maximum))
{
    // Else a reader calls the pair by the title of the group it sits in.
    setAccessibleName(QStringLiteral("Больше или меньше"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (auto* arrow : {&m_up, &m_down}) {
        *arrow = new QToolButton(this);
        (*arrow)->setArrowType(arrow == &m_up ? Qt::UpArrow : Qt::DownArrow);
        (*arrow)->setAccessibleName(arrow == &m_up ? QStringLiteral("Больше") : QStringLiteral("Меньше"));
        (*arrow)->setAutoRepeat(true);
        (*arrow)->setFocusPolicy(Qt::NoFocus);
        (*arrow)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(*arrow);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDown::step(int direction)
{
    // std::clamp needs its low end not above its high end, so a negative maximum counts as 0.
    const int top = std::max(0, m_maximum());
    bool ok = false;
    const qint64 shown = m_buddy.text().toLongLong(&ok);
    // Clamped before the step too: 500 with a maximum of 20 steps down to 19, not to 20.
    const qint64 current = ok ? std::clamp<qint64>(shown, 0, top) : 0;
    m_buddy.setText(QString::number(std::clamp<qint64>(current + direction, 0, top)));
}

} // namespace vortak
