// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>

namespace vortak
{

/// A horizontal bar with a single border and no text of its own: white background, the share
/// progress / maximum filled in the fore colour. The progress always stays within 0..maximum.
class Gauge final : public QWidget
{
    Q_OBJECT

public:
    explicit Gauge(QWidget* parent = nullptr);

    int maximum() const { return m_maximum; }
    /// False (and nothing changes) for a negative maximum; a progress above it is lowered to it.
    bool setMaximum(int maximum);
    int progress() const { return m_progress; }
    void setProgress(int progress);
    QColor foreColour() const { return m_foreColour; }
    void setForeColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maximum = 100;
    int m_progress = 0;
    QColor m_foreColour = Qt::black;
};

} // namespace vortak
