// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/InfoLabels.h"

#include <QObject>

namespace vortak
{

class InfoGroup;

/// The rows of "Основная информация" as the routine actions see them. It lets the action and
/// mission groups write the panel without holding the panel's group.
class InfoLabelsBinding final : public QObject, public InfoLabels
{
    Q_OBJECT

public:
    /// info must outlive the binding.
    explicit InfoLabelsBinding(InfoGroup& info, QObject* parent = nullptr);

    QString value(const QString& caption) const override;
    void setValue(const QString& caption, const QString& text) override;

private:
    InfoGroup& m_info;
};

} // namespace vortak
