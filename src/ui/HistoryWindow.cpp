// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HistoryWindow.h"

#include "shell/history/HistoryReader.h"
#include "shell/history/HistoryStore.h"
#include "ui/AccessibleInterfaces.h"
#include "ui/TrayIcon.h"
#include "ui/widgets/MessageBox.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QStackedBarSeries>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace vortak
{

namespace
{
// Shows one account's recorded history as a table by day and as four charts, and exports or clears
// it. showFor() fills the account list and opens the window; it, both choosers and clearHistory()
// all end in reload(). That method flushes the store, reads the days of the chosen period through
// a HistoryReader, keeps the built table in m_shown and redraws everything. The table on screen
// and the CSV export both come from m_shown, so they agree. The helpers ahead of the class give
// the charts their colours and whole-number axes.
const QString Authority = QStringLiteral("Авторитет");
// This name and the one above serve both as chart titles and as the names HistoryReader::values()
// looks up, so a change of wording also changes what is read.
const QString Roubles = QStringLiteral("Рубли");

/// name: what a screen reader calls the chart, which has no words of its own but its title.
QChartView* chartView(const QString& name, QWidget* parent)
{
    auto* view = new QChartView(parent);
    view->setAccessibleName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(220);
    return view;
}

// The chart's background, texts and grid in the palette's colours, so that a dark one is dark.
void takePalette(QChart& chart, const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    QColor grid = text;
    // A quarter of the text colour's opacity keeps the grid fainter than the text on light and
    // dark backgrounds alike.
    grid.setAlphaF(0.25F);
    chart.setBackgroundBrush(base);
    chart.setBackgroundPen(Qt::NoPen);
    chart.setTitleBrush(text);
    chart.legend()->setLabelColor(text);
    // Only axes already added to the chart are reached, so the chart has to be complete before
    // replaceChart() calls this.
    for (QAbstractAxis* axis : chart.axes()) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        axis->setGridLineColor(grid);
        axis->setLinePenColor(grid);
    }
}

// A chart view owns its chart but lets go of the one it replaces.
void replaceChart(QChartView& view, QChart* chart)
{
    chart->legend()->setAlignment(Qt::AlignBottom);
    takePalette(*chart, view.palette());
    view.setBackgroundBrush(view.palette().color(QPalette::Base));
    // Fetched before setChart(), after which the view no longer knows it. Deleting it frees its
    // series and axes as well.
    QChart* old = view.chart();
    view.setChart(chart);
    delete old;
}

QStringList dayCategories(const QList<HistoryDay>& days)
{
    QStringList categories;
    for (const HistoryDay& day : days)
        categories << day.day.toString(QStringLiteral("dd.MM"));
    return categories;
}

// The axes count whole things and label their ticks with "%d": a tick between two whole numbers
// would read as one of them ("1, 0, 0, 0, 0, 0" over a best day of one win). So the ticks are
// whole: a step of 1, 2 or 5 times a power of ten, at most MaxSteps of them over low..high.
void setWholeTicks(QValueAxis& axis, qreal low, qreal high)
{
    constexpr qreal MaxSteps = 5;
    // "%d" takes a tick as a 64-bit whole number, and none lies past these (a damaged file's values
    // may): the axis stops there.
    constexpr qreal Smallest = -9223372036854775808.0;
    // The largest double below 2^63. The next one up is 2^63 itself, which no longer fits a signed
    // 64-bit number.
    constexpr qreal Largest = 9223372036854774784.0;
    low = std::clamp(low, Smallest, Largest);
    // high is held at or above the clamped low, so the range never runs backwards.
    high = std::clamp(high, low, Largest);
    for (int power = 0; power <= 19; ++power) {
        for (const qreal factor : {1.0, 2.0, 5.0}) {
            // The steps go 1, 2, 5, 10, 20, 50 and on, and the first that fits wins. For 0..23,
            // step 1 needs 23 steps and step 2 needs 12, but step 5 needs 5, so the axis runs
            // 0..25 with 6 ticks.
            const qreal step = factor * std::pow(10.0, power);
            // Both ends are rounded outwards to multiples of the step: -3..23 with step 10 becomes
            // -10..30.
            const qreal first = std::max(std::floor(low / step) * step, Smallest);
            // At least one step is kept, so equal ends still give a range: 4..4 becomes 4..5.
            qreal last = std::max(std::ceil(high / step) * step, first + step);
            // Past the limit, the end falls back to the last whole step from first that still
            // fits.
            if (last > Largest)
                last = first + std::floor((Largest - first) / step) * step;
            // Rounded because the quotient is floating point, while the tick count has to be
            // whole.
            const qreal steps = std::round((last - first) / step);
            // Near the limits a small step is below the numbers' precision.
            if (last > first && last <= Largest && steps <= MaxSteps) {
                axis.setRange(first, last);
                // Both ends carry a tick, so there is one more tick than there are steps.
                axis.setTickCount(int(steps) + 1);
                return;
            }
        }
    }
}

// The series must already be in the chart, with its bar sets filled: the y range is taken from the
// bars when the axis is attached. Bars up to 23 give an axis of 0..25, and without a bar above 1
// it still reaches 1.
void addCategoryAxes(QChart& chart, QAbstractSeries& series, const QList<HistoryDay>& days)
{
    auto* x = new QBarCategoryAxis(&chart);
    x->append(dayCategories(days));
    auto* y = new QValueAxis(&chart);
    y->setLabelFormat(QStringLiteral("%d"));
    // An axis has to belong to the chart before a series can be attached to it.
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    series.attachAxis(x);
    series.attachAxis(y);
    // The axis took the bars' range; the bars start at none.
    setWholeTicks(*y, std::min(y->min(), 0.0), std::max(y->max(), 1.0));
}
} // namespace

HistoryWindow::HistoryWindow(HistoryStore& store, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_store(store)
    , m_path(store.path())
{
    installAccessibleInterfaces();
    setWindowTitle(QStringLiteral("Статистика"));
    setWindowIcon(TrayIcon::programIcon());
    // Closing this window, even as the last one visible, does not end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* choosers = new QHBoxLayout;
    auto* accountLabel = new QLabel(QStringLiteral("&Аккаунт:"), this);
    choosers->addWidget(accountLabel);
    m_accounts = new QComboBox(this);
    m_accounts->setObjectName(QStringLiteral("accountBox"));
    m_accounts->setAccessibleName(QStringLiteral("Аккаунт"));
    accountLabel->setBuddy(m_accounts);
    m_accounts->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    choosers->addWidget(m_accounts);
    choosers->addSpacing(16);
    auto* periodLabel = new QLabel(QStringLiteral("&Период:"), this);
    choosers->addWidget(periodLabel);
    m_periods = new QComboBox(this);
    m_periods->setObjectName(QStringLiteral("periodBox"));
    m_periods->setAccessibleName(QStringLiteral("Период"));
    periodLabel->setBuddy(m_periods);
    // The order has to match the Period enumeration, since firstDay() casts the chosen index to
    // it.
    m_periods->addItems(
        {QStringLiteral("День"), QStringLiteral("Неделя"), QStringLiteral("Месяц"), QStringLiteral("Всё")});
    // Chosen before the signal is connected below, so the constructor does not start a reload.
    m_periods->setCurrentIndex(int(Period::Month));
    choosers->addWidget(m_periods);
    choosers->addSpacing(16);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    choosers->addWidget(m_status, 1);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("dayTable"));
    m_table->setAccessibleName(QStringLiteral("Таблица по дням"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->setAlternatingRowColors(true);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    m_authority = chartView(QStringLiteral("График: авторитет по дням"), this);
    m_roubles = chartView(QStringLiteral("График: рубли по дням"), this);
    m_bosses = chartView(QStringLiteral("График: победы над боссами по дням"), this);
    m_friends = chartView(QStringLiteral("График: друзья и дуэли по дням"), this);
    // The two value charts share one tab, side by side.
    auto* values = new QWidget(this);
    values->setAccessibleName(QStringLiteral("Авторитет и рубли"));
    auto* valuesLayout = new QHBoxLayout(values);
    valuesLayout->setContentsMargins(0, 0, 0, 0);
    valuesLayout->addWidget(m_authority);
    valuesLayout->addWidget(m_roubles);
    auto* tabs = new QTabWidget(this);
    tabs->setAccessibleName(QStringLiteral("Таблица и графики"));
    tabs->addTab(m_table, QStringLiteral("По дням"));
    tabs->addTab(values, QStringLiteral("Авторитет и рубли"));
    tabs->addTab(m_bosses, QStringLiteral("Боссы"));
    tabs->addTab(m_friends, QStringLiteral("Друзья и дуэли"));

    auto* buttons = new QHBoxLayout;
    m_export = new QPushButton(QStringLiteral("&Экспорт в CSV"), this);
    m_clear = new QPushButton(QStringLiteral("&Очистить историю"), this);
    auto* close = new QPushButton(QStringLiteral("&Закрыть"), this);
    buttons->addWidget(m_export);
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choosers);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
    resize(960, 560);

    connect(m_accounts, &QComboBox::currentIndexChanged, this, &HistoryWindow::reload);
    connect(m_periods, &QComboBox::currentIndexChanged, this, &HistoryWindow::reload);
    connect(m_export, &QPushButton::clicked, this, &HistoryWindow::exportCsv);
    connect(m_clear, &QPushButton::clicked, this, &HistoryWindow::clearHistory);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);
}

HistoryWindow::~HistoryWindow() = default;

QList<QChartView*> HistoryWindow::chartViews() const
{
    return {m_authority, m_roubles, m_bosses, m_friends};
}

void HistoryWindow::showFor(const QString& account)
{
    // The reader goes to the file by its path, not through the store, so what the store still
    // holds has to be written first.
    m_store.flush();
    QStringList accounts = HistoryReader(m_path).accounts();
    if (!account.isEmpty()) {
        // The asked account goes to the top without appearing twice: a, b with b asked gives b, a.
        // It is listed even if the file has nothing on it yet.
        accounts.removeAll(account);
        accounts.prepend(account);
    }
    {
        // Filling the box would fire currentIndexChanged and reload along the way. The blocker
        // ends with this scope, and one explicit reload follows.
        const QSignalBlocker blocker(m_accounts);
        m_accounts->clear();
        m_accounts->addItems(accounts);
        // With no accounts nothing is selected, the current text is empty, and reload() shows an
        // empty table.
        m_accounts->setCurrentIndex(accounts.isEmpty() ? -1 : 0);
    }
    reload();
    // Also brings the window back if it was minimised.
    showNormal();
    raise();
    activateWindow();
}

QDate HistoryWindow::firstDay(QDate today) const
{
    switch (Period(m_periods->currentIndex())) {
    case Period::Day:
        return today;
    case Period::Week:
        // Today counts as one of the days, so a week goes back 6 and a month 29: on 30 March they
        // start on 24 March and 1 March.
        return today.addDays(-6);
    case Period::Month:
        return today.addDays(-29);
    case Period::All:
        break;
    }
    // Stands for no lower limit. An index outside the cases above ends here as well.
    return {1970, 1, 1};
}

void HistoryWindow::reload()
{
    // The figures are summed per day as they are written: a month reads at once, all of a long
    // history may take a moment.
    m_status->setText(QStringLiteral("Загрузка…"));
    // Paired with restoreOverrideCursor() at the end: a return added in between would leave the
    // wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the loading text be painted before the reading blocks the thread. User input is held
    // back, so a click on a chooser cannot start a second reload inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    m_store.flush();
    const HistoryReader reader(m_path);
    const QString account = m_accounts->currentText();
    const QDate today = QDate::currentDate();
    const QDate from = firstDay(today);
    // Without an account nothing is read, but the steps below still run and so empty the table and
    // charts of earlier figures.
    const QList<HistoryDay> days = account.isEmpty() ? QList<HistoryDay>{} : reader.days(account, from, today);
    // Has to come before showTable() and the checks below, which read m_shown.
    m_shown = HistoryTable::build(days);
    showTable();
    // The value charts read their own points from the file; the other two are drawn from days.
    showValueChart(*m_authority, Authority, from, today);
    showValueChart(*m_roubles, Roubles, from, today);
    showBossChart(days);
    showFriendChart(days);

    const bool any = !m_shown.isEmpty();
    // Figures that wait for a busy file, or why nothing is recorded at all.
    const QString notice = m_store.state().notice();
    const QString nothing = QStringLiteral("За этот период ничего не записано");
    // With rows only the notice shows, if there is one. Without rows the text says that nothing is
    // recorded, followed by the notice when it is not empty.
    m_status->setText(any ? notice : notice.isEmpty() ? nothing : nothing + QStringLiteral(". ") + notice);
    m_export->setEnabled(any);
    // Depends on the account, not on the rows: a period without entries may still have history
    // outside it.
    m_clear->setEnabled(!account.isEmpty());
    QApplication::restoreOverrideCursor();
}

void HistoryWindow::showTable()
{
    // Removes the headers along with the cells, so the titles are set again on each call.
    m_table->clear();
    m_table->setColumnCount(int(m_shown.columns.size()));
    // Two lines for the long titles: a month of rows then fits the window's width.
    QStringList titles;
    for (const QString& column : m_shown.columns)
        titles << (column.size() > 8 ? QString(column).replace(u' ', u'\n') : column);
    m_table->setHorizontalHeaderLabels(titles);
    // A copy, so that appending the totals leaves m_shown.rows unchanged for the export.
    QList<QStringList> lines = m_shown.rows;
    if (!m_shown.totals.isEmpty())
        lines << m_shown.totals;
    m_table->setRowCount(int(lines.size()));
    QFont bold = m_table->font();
    bold.setBold(true);
    for (int row = 0; row < lines.size(); ++row) {
        const bool totals = !m_shown.totals.isEmpty() && row == lines.size() - 1;
        for (int column = 0; column < lines.at(row).size(); ++column) {
            auto* item = new QTableWidgetItem(lines.at(row).at(column));
            // The first column reads as text; figures are aligned right so that their digits line
            // up.
            item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            if (totals)
                item->setFont(bold);
            // The table takes ownership of the item and deletes it on the next clear().
            m_table->setItem(row, column, item);
        }
    }
    // Comes last, because the widths depend on the texts and on the bold totals.
    m_table->resizeColumnsToContents();
}

void HistoryWindow::showValueChart(QChartView& view, const QString& name, QDate from, QDate to)
{
    auto* chart = new QChart;
    chart->setTitle(name);
    chart->legend()->hide();
    // An empty account gives no points, and the chart is then drawn with empty axes.
    const QList<HistoryPoint> points = m_accounts->currentText().isEmpty()
        ? QList<HistoryPoint>{}
        : HistoryReader(m_path).values(m_accounts->currentText(), name, from, to);
    auto* series = new QLineSeries(chart);
    series->setName(name);
    series->setPointsVisible(true);
    qint64 low = 0;
    qint64 high = 0;
    QDateTime first;
    QDateTime last;
    for (const HistoryPoint& point : points) {
        // A point may carry no number; it is left out of both the line and the range.
        if (!point.number)
            continue;
        if (series->count() == 0) {
            // The range starts from the first number instead of 0, so values of 5000 to 5200 are
            // not squeezed against the top of the chart.
            low = high = *point.number;
            first = point.when;
        }
        low = std::min(low, *point.number);
        high = std::max(high, *point.number);
        // Takes the points to come in order of time: first and last become the ends of the x axis.
        last = point.when;
        series->append(qreal(point.when.toMSecsSinceEpoch()), qreal(*point.number));
    }
    chart->addSeries(series);
    auto* x = new QDateTimeAxis(chart);
    constexpr int XTicks = 6;
    x->setFormat(QStringLiteral("dd.MM"));
    x->setTickCount(XTicks);
    auto* y = new QValueAxis(chart);
    y->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // The y range gets a margin of 1 on each side before rounding: 5000..5200 becomes 4999..5201
    // and, with step 100, an axis of 4900..5300. A single value of 100 gives 99..101.
    if (series->count() > 0) {
        // One refresh is a point with no span of its own.
        const QDateTime start = first.addSecs(-1800);
        const QDateTime end = last.addSecs(1800);
        x->setRange(start, end);
        // Ticks less than a day apart would read the same date (within a day, all of them): the hours
        // tell them apart, and the date is left out when it is one for all. The span in floating
        // point: a damaged file's times may lie the whole 64 bits apart.
        constexpr qreal DayMs = 24.0 * 3600 * 1000;
        // Six ticks make five gaps. A single point spans one hour, so ticks are 12 minutes apart;
        // points four days apart span 97 hours, or 19.4 per gap, and need date and time; six days
        // give over a day per gap, and the date is enough.
        const qreal span = qreal(end.toMSecsSinceEpoch()) - qreal(start.toMSecsSinceEpoch());
        if (span / (XTicks - 1) < DayMs)
            x->setFormat(start.toLocalTime().date() == end.toLocalTime().date() ? QStringLiteral("HH:mm")
                                                                                : QStringLiteral("dd.MM HH:mm"));
        // In floating point: a value at the 64-bit limit has no whole number past it.
        setWholeTicks(*y, qreal(low) - 1, qreal(high) + 1);
    } else {
        setWholeTicks(*y, 0, 1);
    }
    replaceChart(view, chart);
}

void HistoryWindow::showBossChart(const QList<HistoryDay>& days)
{
    // By boss: the mode ("boss - mode") is the table's business.
    std::map<QString, QList<qreal>> wins;
    for (qsizetype i = 0; i < days.size(); ++i) {
        const auto details = days.at(i).details.find(HistoryKind::BossWon);
        if (details == days.at(i).details.end())
            continue;
        for (const auto& [detail, figures] : details->second) {
            // The name ends at the first " - ", so wins in different modes of one boss add up in
            // the same bar.
            const qsizetype dash = detail.indexOf(QLatin1String(" - "));
            QList<qreal>& perDay = wins[dash < 0 ? detail : detail.left(dash)];
            // Pads with zeros to one entry per day, keeping index i the same day for each boss: a
            // boss won only on the third of five days has 0, 0, n, 0, 0. Later calls change
            // nothing.
            perDay.resize(days.size(), 0);
            perDay[i] += qreal(figures.count);
        }
    }
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Победы над боссами по дням"));
    auto* series = new QStackedBarSeries(chart);
    // The map is sorted, so the bosses are stacked in order of name, not of first win.
    for (const auto& [boss, perDay] : wins) {
        auto* set = new QBarSet(boss.isEmpty() ? QStringLiteral("Без имени") : boss, series);
        set->append(perDay);
        series->append(set);
    }
    chart->addSeries(series);
    // Needs the filled series in the chart, since it reads the bars' range.
    addCategoryAxes(*chart, *series, days);
    replaceChart(*m_bosses, chart);
}

void HistoryWindow::showFriendChart(const QList<HistoryDay>& days)
{
    struct Bars
    {
        QString name;
        HistoryKind kind;
        QString detail; ///< a friend run's kind; empty: the kind's count
    };
    // The name is only the legend's caption; the detail is the key looked up in the day's details.
    // The first entry, for instance, shows "Прокачка" but reads "Бицуха".
    const QList<Bars> bars{
        {QStringLiteral("Прокачка"), HistoryKind::FriendRun, QStringLiteral("Бицуха")},
        {QStringLiteral("Подогревы"), HistoryKind::FriendRun, QStringLiteral("Подогревы")},
        {QStringLiteral("Харчки"), HistoryKind::FriendRun, QStringLiteral("Харчки")},
        {QStringLiteral("Дуэли: победы"), HistoryKind::DuelWon, {}},
        {QStringLiteral("Дуэли: поражения"), HistoryKind::DuelLost, {}},
    };
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Друзья (засчитано) и дуэли по дням"));
    auto* series = new QBarSeries(chart);
    for (const Bars& bar : bars) {
        QList<qreal> perDay;
        bool any = false;
        for (const HistoryDay& day : days) {
            qint64 value = 0;
            // Duels take the count of their kind, friend runs the amount stored under their
            // detail. A day without an entry gives 0.
            if (bar.detail.isEmpty()) {
                const auto found = day.kinds.find(bar.kind);
                value = found == day.kinds.end() ? 0 : found->second.count;
            } else if (const auto details = day.details.find(bar.kind); details != day.details.end()) {
                const auto found = details->second.find(bar.detail);
                value = found == details->second.end() ? 0 : found->second.amount;
            }
            any = any || value > 0;
            // Zeros are added too, so that each position in the set stays tied to its day.
            perDay << qreal(value);
        }
        // A kind with nothing in the whole period gets no bars and no place in the legend.
        if (!any)
            continue;
        auto* set = new QBarSet(bar.name, series);
        set->append(perDay);
        series->append(set);
    }
    chart->addSeries(series);
    addCategoryAxes(*chart, *series, days);
    replaceChart(*m_friends, chart);
}

void HistoryWindow::exportCsv()
{
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(HistoryTable::csvFileName(m_accounts->currentText(), QDate::currentDate()));
    const QString fileName = MessageBox::getSaveFileName(
        this, QStringLiteral("Экспорт в CSV"), QStringLiteral("Таблицы CSV (*.csv)"), QStringLiteral("csv"), suggested);
    // An empty name means that the dialog was cancelled.
    if (fileName.isEmpty())
        return;
    QSaveFile file(fileName);
    // The checks stop at the first failure, so commit() runs only after a successful write.
    // QSaveFile replaces the target only on commit; on failure an existing file keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_shown.csv()) < 0 || !file.commit())
        MessageBox::show(this, QStringLiteral("Ошибка"),
            QStringLiteral("Не удалось записать файл %1: %2").arg(QFileInfo(fileName).fileName(), file.errorString()),
            MessageBox::Icon::Warning);
}

void HistoryWindow::clearHistory()
{
    const QString account = m_accounts->currentText();
    if (account.isEmpty())
        return;
    if (!MessageBox::ask(this, QStringLiteral("Очистить историю"),
            QStringLiteral("Удалить всю историю аккаунта «%1» (за всё время)? Это нельзя отменить.").arg(account),
            MessageBox::Icon::Question, false))
        return;
    // Clears the whole account, whatever period is chosen.
    m_store.clear(account);
    // Redraws the now empty history. The account stays in the chooser, whose list is rebuilt only
    // by showFor().
    reload();
}

} // namespace vortak
