// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace vortak
{

/// The settings dialog "Дополнительные настройки", created hidden at start; its controls are built
/// with the settings it edits.
class TForm3 final : public QWidget
{
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);
};

} // namespace vortak
