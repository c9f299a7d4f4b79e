// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/InfoLabelsBinding.h"

#include "ui/InfoGroup.h"

#include <QLabel>

namespace vortak
{

// Forwards reads and writes of a row's text to the label the information panel finds for its
// caption, keeping no copy of the text.
InfoLabelsBinding::InfoLabelsBinding(InfoGroup& info, QObject* parent)
    : QObject(parent)
    , m_info(info)
{ }

QString InfoLabelsBinding::value(const QString& caption) const
{
    return m_info.value(caption).text();
}

void InfoLabelsBinding::setValue(const QString& caption, const QString& text)
{
    m_info.value(caption).setText(text);
}

} // namespace vortak
