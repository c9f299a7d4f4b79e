// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vortak
{

/// The window side of the mission walk: the choices of "Движухи", read at the moment the walk
/// decides, and the controls that show whether the walk is on.
class MissionsDisplay
{
public:
    virtual ~MissionsDisplay() = default;

    /// The position of the selected entry of prisons().
    virtual int selectedPrison() const = 0;
    /// "Ночные движухи".
    virtual bool nightMissions() const = 0;
    /// "Кушать подогревы".
    virtual bool eatPresents() const = 0;
    /// The selector and both check boxes, which stay fixed while the walk is on.
    virtual void setChoicesEnabled(bool enabled) = 0;
    /// The caption of "Автопрохождение": blue while on, the window-text colour while off.
    virtual void showWalkOn(bool on) = 0;
};

} // namespace vortak
