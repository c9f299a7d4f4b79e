// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vortak
{

/// The window side of the mission walk: the choices of "Движухи", which the walk keeps, and the
/// controls that show whether the walk is on.
class MissionsDisplay
{
public:
    virtual ~MissionsDisplay() = default;

    /// The selected entry of prisons() (-1: none), "Ночные движухи" and "Кушать подогревы".
    virtual void showChoices(int prison, bool night, bool presents) = 0;
    /// The selector and both check boxes, which stay fixed while the walk is on.
    virtual void setChoicesEnabled(bool enabled) = 0;
    /// The caption of "Автопрохождение": blue while on, the window-text colour while off.
    virtual void showWalkOn(bool on) = 0;
};

} // namespace vortak
