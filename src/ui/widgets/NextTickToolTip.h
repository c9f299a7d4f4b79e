// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vortak
{

class Ticker;

/// The tooltip of a switch that runs on a timer: offText while it is off; while it is on, the
/// clock time of the timer's next tick (or that no timer runs, when the switch is on without one).
QString nextTickToolTip(bool on, const Ticker& ticker, const QString& offText);

/// Works the tooltip out each time it is about to be shown, so that the time is never stale.
void attachNextTickToolTip(QWidget& button, const Ticker& ticker, std::function<bool()> isOn, QString offText);

} // namespace vortak
