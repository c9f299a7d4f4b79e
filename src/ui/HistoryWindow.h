// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/HistoryTable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vortak
{

class HistoryStore;

/// The window "Статистика": an account's history over a period as the per-day table (the one
/// vortak --stats prints) and as charts, with its CSV export and its clearing. It reads the file
/// itself, after the store has written what it queued; the session is none of its business.
class HistoryWindow final : public QWidget
{
    Q_OBJECT

public:
    /// In the order of the period chooser.
    enum class Period { Day, Week, Month, All };

    /// store must outlive the window: it is the file's writer, which also clears it.
    explicit HistoryWindow(HistoryStore& store, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    /// Shows the window on the account's history (the logged-in account, first in the chooser; ""
    /// before a login), read anew.
    void showFor(const QString& account);
    /// Reads the chosen account and period again.
    void reload();

    QComboBox& accountBox() { return *m_accounts; }
    QComboBox& periodBox() { return *m_periods; }
    QTableWidget& table() { return *m_table; }
    /// Авторитет, Рубли, the boss wins, the friend runs and duels.
    QList<QChartView*> chartViews() const;
    QPushButton& exportButton() { return *m_export; }
    QPushButton& clearButton() { return *m_clear; }
    /// Beside the choosers: what is loading, that nothing was recorded, or why the file holds less.
    QLabel& statusLabel() { return *m_status; }
    /// The table as shown, as its CSV export writes it.
    const HistoryTable& shownTable() const { return m_shown; }

private:
    void exportCsv();
    void clearHistory();
    /// The first day of the chosen period, ending today.
    QDate firstDay(QDate today) const;
    void showTable();
    void showValueChart(QChartView& view, const QString& name, QDate from, QDate to);
    void showBossChart(const QList<HistoryDay>& days);
    void showFriendChart(const QList<HistoryDay>& days);

    HistoryStore& m_store;
    QString m_path;
    HistoryTable m_shown;
    QComboBox* m_accounts = nullptr;
    QComboBox* m_periods = nullptr;
    QLabel* m_status = nullptr;
    QTableWidget* m_table = nullptr;
    QChartView* m_authority = nullptr;
    QChartView* m_roubles = nullptr;
    QChartView* m_bosses = nullptr;
    QChartView* m_friends = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_clear = nullptr;
};

} // namespace vortak
