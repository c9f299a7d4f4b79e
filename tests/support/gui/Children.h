// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace vortak::test
{

/// The child of parent (at any depth) of type T named name, as windows name their parts; a window
/// without it ends the test, since every step after it would read a part that is not there.
template <typename T> T& child(const QObject& parent, const QString& name)
{
    T* found = parent.findChild<T*>(name);
    if (found == nullptr)
        qFatal("%s has no child named %s of the type asked for", qPrintable(parent.objectName()), qPrintable(name));
    return *found;
}

template <typename T> T& child(const QObject& parent, const char* name)
{
    return child<T>(parent, QString::fromLatin1(name));
}

} // namespace vortak::test
