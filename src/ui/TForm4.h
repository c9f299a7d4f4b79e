// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace vortak
{

/// The attack window "Дополнительные функции", created hidden at start; its controls are built
/// with the attack on a friend.
class TForm4 final : public QWidget
{
    Q_OBJECT

public:
    explicit TForm4(QWidget* parent = nullptr);
};

} // namespace vortak
