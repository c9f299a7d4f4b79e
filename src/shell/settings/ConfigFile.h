// SPDX-License-Identifier: GPL-3.0-or-later
// config.ini: sections and keys matched without regard to case, nothing cached.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vortak
{

/// Every call reads or rewrites the file at that moment. Writes replace the file atomically.
class ConfigFile final
{
public:
    explicit ConfigFile(QString path);

    const QString& path() const { return m_path; }

    /// The key's text, or def when the file, the section or the key is missing or unreadable.
    QString read(const QString& section, const QString& key, const QString& def = {}) const;
    /// Creates the file and the section when needed. False when the file could not be written.
    bool write(const QString& section, const QString& key, const QString& value);
    /// Several keys of one section in one rewrite: all of them are written or none.
    bool write(const QString& section, const QList<QPair<QString, QString>>& values);
    /// Section names in file order.
    QStringList sections() const;
    /// Removes the section with all its keys; a missing section is no failure.
    bool eraseSection(const QString& section);

private:
    QString m_path;
};

/// The section that holds the program's own settings; never an account.
inline constexpr auto ProgramSection = "programmSettings";

} // namespace vortak
