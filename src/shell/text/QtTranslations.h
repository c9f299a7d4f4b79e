// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts in Russian: the standard dialogs and menus, and the command line's help and errors.
#pragma once

namespace vortak
{

/// Loads Qt's Russian catalogue (qtbase_ru) into the application object, which must exist and
/// owns it; false when it is not installed.
bool installQtTranslations();

} // namespace vortak
