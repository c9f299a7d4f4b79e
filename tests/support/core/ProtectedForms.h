// SPDX-License-Identifier: GPL-3.0-or-later
// The stored key's protected form where no keyring takes it, as the tests look for it: the
// per-user protection on Windows, sealed elsewhere.
#pragma once

#include "shell/secrets/KeyProtection.h"

#include <QRegularExpression>
#include <QString>

namespace vortak::test
{

#ifdef _WIN32
inline const QLatin1String ProtectedPrefix("$vortak1$dpapi$");
#else
inline const QLatin1String ProtectedPrefix("$vortak1$sealed$");
#endif

/// The text with each protected form replaced by the key it holds; forms counts them.
inline QString unprotected(const QString& text, int* forms = nullptr)
{
    static const QRegularExpression form(
        QRegularExpression::escape(ProtectedPrefix) + QStringLiteral("[A-Za-z0-9_-]+"));
    QString out;
    qsizetype from = 0;
    int count = 0;
    for (const QRegularExpressionMatch& match : form.globalMatch(text)) {
        out += QStringView(text).sliced(from, match.capturedStart() - from);
        out += unprotectAuth(match.captured());
        from = match.capturedEnd();
        ++count;
    }
    if (forms)
        *forms = count;
    return out + QStringView(text).sliced(from);
}

} // namespace vortak::test
