// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QUrl>

namespace vortak
{

/// The credit line at the bottom left: blue and underlined under the pointer, a click opens the
/// maker's page in the browser.
class CreditLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit CreditLabel(QWidget* parent = nullptr);

    void setCredit(const QString& text, const QUrl& url);
    const QUrl& url() const { return m_url; }
    bool isHighlighted() const { return m_highlighted; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHighlighted(bool on);

    QUrl m_url;
    bool m_highlighted = false;
};

} // namespace vortak
