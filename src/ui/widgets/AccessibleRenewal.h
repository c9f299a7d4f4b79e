// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>

namespace vortak
{

/// Qt makes a widget's accessible interface as soon as a base class's constructor sets a text, so
/// from the base class; a widget with an interface of its own drops that one when it is built, and
/// the next query makes its own.
inline void renewAccessibleInterface(QObject& object)
{
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace vortak
