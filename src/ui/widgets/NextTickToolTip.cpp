// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/NextTickToolTip.h"

#include "shell/time/Clock.h"
#include "shell/time/Ticker.h"

#include <QEvent>
#include <QWidget>

namespace vortak
{

namespace
{
// Keeps a widget's tooltip current by working its text out again whenever the widget is about to
// show it. attachNextTickToolTip hangs an event filter on the button; at a tooltip event the
// filter asks isOn, passes the answer to nextTickToolTip and sets the result before the button
// handles the event.
class NextTickFilter final : public QObject
{
public:
    NextTickFilter(QWidget& button, const Ticker& ticker, std::function<bool()> isOn, QString offText)
        : QObject(&button)
        , m_button(button)
        , m_ticker(ticker)
        , m_isOn(std::move(isOn))
        , m_offText(std::move(offText))
    {
        m_button.setToolTip(nextTickToolTip(m_isOn(), m_ticker, m_offText));
        m_button.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Set before the widget's own handling, which shows whatever the tooltip is.
        if (watched == &m_button && event->type() == QEvent::ToolTip)
            m_button.setToolTip(nextTickToolTip(m_isOn(), m_ticker, m_offText));
        // False lets the event go on to the button, which then shows the text just set.
        return false;
    }

private:
    QWidget& m_button;
    const Ticker& m_ticker;
    std::function<bool()> m_isOn;
    QString m_offText;
};
} // namespace

QString nextTickToolTip(bool on, const Ticker& ticker, const QString& offText)
{
    if (!on)
        return offText;
    const int remaining = ticker.remainingTime();
    if (!ticker.isActive() || remaining < 0)
        return QStringLiteral("Включено, таймер не идёт (интервал не задан)");
    // With 90000 ms left at 23:59:00, next is 00:00:30: the date is dropped.
    const QTime next = Clock::instance().now().addMSecs(remaining).time();
    return QStringLiteral("Включено. Следующий запуск в ") + timeText(next);
}

void attachNextTickToolTip(QWidget& button, const Ticker& ticker, std::function<bool()> isOn, QString offText)
{
    // The button owns the filter as its parent; the ticker is only referred to and must outlive
    // its use there.
    new NextTickFilter(button, ticker, std::move(isOn), std::move(offText));
}

} // namespace vortak
