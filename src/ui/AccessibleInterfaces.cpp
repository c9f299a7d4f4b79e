// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AccessibleInterfaces.h"

#include "ui/KeyCountLabel.h"
#include "ui/LogPanel.h"
#include "ui/LogPanelAccessible.h"
#include "ui/widgets/CaptionColour.h"
#include "ui/widgets/FixedRowListView.h"
#include "ui/widgets/Gauge.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <map>

namespace vortak
{

namespace
{
/// A caption's text as read aloud: without the mnemonic's ampersand.
QString withoutMnemonic(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&')
            text.remove(i, 1);
    }
    return text;
}

/// A box named by what it is for (its accessible name, or its label). Qt names a box by its current
/// entry on Linux ("Финка x5"), so a reader never heard what the box is for; here the value says
/// the entry.
class NamedComboBox final : public QAccessibleWidget
{
public:
    explicit NamedComboBox(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    { }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        return QAccessibleWidget::text(type);
    }
    // The list that drops down, and the line edit of an editable box.
    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!box()->isEditable())
            return nullptr;
        const QPoint at = box()->lineEdit()->mapFromGlobal(QPoint(x, y));
        return box()->lineEdit()->rect().contains(at) ? child(1) : nullptr;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        state.editable = box()->isEditable();
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return QAccessibleWidget::doAction(name);
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

/// A push button. One whose caption colour shows a mark or a switch that is on is heard as checked,
/// and says so first in its description (a reader may not speak the checked state of a push
/// button); a right-button action (a mark, the automatic hit) is the button's toggle action.
class StateButton final : public QAccessibleWidget
{
public:
    explicit StateButton(QPushButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    { }

    QString text(QAccessible::Text type) const override
    {
        // A button's caption is its name, never the title of the group it sits in.
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
            return withoutMnemonic(button()->text());
        QString text = QAccessibleWidget::text(type);
        const std::optional<CaptionState> shown = shownCaptionState(*button());
        if (type == QAccessible::Description && shown && *shown != CaptionState::Plain) {
            const QString state = *shown == CaptionState::On ? QStringLiteral("Включено") : QStringLiteral("Отмечено");
            return text.isEmpty() ? state : state + QStringLiteral(". ") + text;
        }
        if (type == QAccessible::Accelerator && text.isEmpty())
            text = button()->shortcut().toString(QKeySequence::NativeText);
        return text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (const std::optional<CaptionState> shown = shownCaptionState(*button())) {
            state.checkable = true;
            state.checked = *shown != CaptionState::Plain;
        } else if (button()->isCheckable()) {
            state.checkable = true;
            state.checked = button()->isChecked();
        }
        state.pressed = button()->isDown();
        state.defaultButton = button()->isDefault();
        return state;
    }
    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        if (hasRightAction() || button()->isCheckable())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (!button()->isEnabled())
            return;
        // A right-button action is the toggle; a checkable button toggles by its click.
        if (name == toggleAction() && hasRightAction())
            QMetaObject::invokeMethod(button(), "rightPressed");
        else if (name == pressAction() || (name == toggleAction() && button()->isCheckable()))
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction() && !button()->shortcut().isEmpty())
            return {button()->shortcut().toString(QKeySequence::NativeText)};
        if (name == toggleAction() && hasRightAction())
            return {QKeySequence(Qt::SHIFT | Qt::Key_F10).toString(QKeySequence::NativeText)};
        return {};
    }

private:
    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
    bool hasRightAction() const { return button()->metaObject()->indexOfSignal("rightPressed()") >= 0; }
};

/// A group named by its own title, trimmed of the spaces that place it. Qt names a group inside
/// another after the outer one's title, so that four groups of the battle were all "Текущий бой с
/// боссом".
class TitledGroup final : public QAccessibleWidget
{
public:
    explicit TitledGroup(QGroupBox* group)
        : QAccessibleWidget(group, QAccessible::Grouping)
    { }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
            return withoutMnemonic(group()->title()).trimmed();
        return QAccessibleWidget::text(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = group()->isCheckable();
        state.checked = group()->isCheckable() && group()->isChecked();
        return state;
    }

private:
    QGroupBox* group() const { return static_cast<QGroupBox*>(widget()); }
};

/// A chart of "Статистика": named by what it shows, its series in the description.
class ChartInterface final : public QAccessibleWidget
{
public:
    explicit ChartInterface(QChartView* view)
        : QAccessibleWidget(view, QAccessible::Chart)
    { }

    QString text(QAccessible::Text type) const override
    {
        const auto* view = static_cast<QChartView*>(widget());
        if (type == QAccessible::Description && widget()->accessibleDescription().isEmpty() && view->chart()) {
            QStringList series;
            for (const QAbstractSeries* shown : view->chart()->series())
                series << shown->name();
            series.removeAll(QString());
            return series.join(QStringLiteral(", "));
        }
        return QAccessibleWidget::text(type);
    }
    // What the chart draws is no widget a reader could visit.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

/// The gauges of the battle: a progress bar with its value; the description carries the text
/// painted over it.
class GaugeInterface final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit GaugeInterface(Gauge* gauge)
        : QAccessibleWidget(gauge, QAccessible::ProgressBar)
    { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value) {
            const int maximum = gauge()->maximum();
            return QString::number(maximum > 0 ? gauge()->progress() * 100 / maximum : 0) + u'%';
        }
        return QAccessibleWidget::text(type);
    }
    QVariant currentValue() const override { return gauge()->progress(); }
    void setCurrentValue(const QVariant&) override { }
    QVariant maximumValue() const override { return gauge()->maximum(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 0; }

private:
    Gauge* gauge() const { return static_cast<Gauge*>(widget()); }
};

/// A key count: a button that buys a key, the count in its description.
class KeyCountButton final : public QAccessibleWidget
{
public:
    explicit KeyCountButton(KeyCountLabel* label)
        : QAccessibleWidget(label, QAccessible::Button)
    { }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return QStringLiteral("Ключей: ") + label()->text();
        return QAccessibleWidget::text(type);
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            label()->click();
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    KeyCountLabel* label() const { return static_cast<KeyCountLabel*>(widget()); }
};

/// A line of the boss queue, known by its row: the list's lines are no widgets of their own.
class QueueLine final : public QAccessibleInterface
{
public:
    QueueLine(FixedRowListView* view, int row)
        : m_view(view)
        , m_row(row)
    { }

    bool isValid() const override { return m_view && m_view->model() && m_row < m_view->model()->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text type) const override
    {
        if (!isValid() || (type != QAccessible::Name && type != QAccessible::Value))
            return {};
        return index().data().toString();
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect place = m_view->visualRect(index()).intersected(m_view->viewport()->rect());
        return place.isEmpty() ? QRect() : QRect(m_view->viewport()->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.selectable = true;
        state.focusable = true;
        state.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(index());
        state.focused = m_view->hasFocus() && m_view->currentIndex() == index();
        state.invisible = rect().isEmpty();
        return state;
    }
    int row() const { return m_row; }

private:
    QModelIndex index() const { return m_view->model()->index(m_row, 0); }

    QPointer<FixedRowListView> m_view;
    int m_row;
};

/// The boss queue: a list of its lines, whose value is the line with the cursor and whose
/// description says how many lines wait.
class QueueList final : public QAccessibleWidget
{
public:
    explicit QueueList(FixedRowListView* view)
        : QAccessibleWidget(view, QAccessible::List)
    { }
    ~QueueList() override
    {
        for (const auto& [row, id] : m_lines)
            QAccessible::deleteAccessibleInterface(id);
    }
    QueueList(const QueueList&) = delete;
    QueueList& operator=(const QueueList&) = delete;

    int childCount() const override
    {
        const auto* model = static_cast<FixedRowListView*>(widget())->model();
        return model ? model->rowCount() : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Made once a reader asks, kept by the row while the list lives.
        auto found = m_lines.find(index);
        if (found == m_lines.end()) {
            auto* line = new QueueLine(static_cast<FixedRowListView*>(widget()), index);
            found = m_lines.emplace(index, QAccessible::registerAccessibleInterface(line)).first;
        }
        return QAccessible::accessibleInterface(found->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* line = dynamic_cast<const QueueLine*>(child);
        return line && line->parent() == this ? line->row() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const auto* view = static_cast<FixedRowListView*>(widget());
        const QModelIndex at = view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? child(at.row()) : nullptr;
    }

    QString text(QAccessible::Text type) const override
    {
        const auto* view = static_cast<FixedRowListView*>(widget());
        if (type == QAccessible::Value)
            return view->currentIndex().data().toString();
        if (type == QAccessible::Description && widget()->accessibleDescription().isEmpty()) {
            const int rows = view->model() ? view->model()->rowCount() : 0;
            return QStringLiteral("Строк: ") + QString::number(rows);
        }
        return QAccessibleWidget::text(type);
    }

private:
    mutable std::map<int, QAccessible::Id> m_lines;
};

QAccessibleInterface* vortakInterfaces(const QString&, QObject* object)
{
    // The program's own windows are plain widgets, which Qt presents as fillers: they are frames
    // and dialogs, with their titles.
    if (auto* window = qobject_cast<QWidget*>(object);
        window && window->isWindow() && window->metaObject()->superClass() == &QWidget::staticMetaObject)
        return new QAccessibleWidget(
            window, window->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window);
    if (auto* panel = qobject_cast<LogPanel*>(object))
        return new LogPanelAccessible(panel);
    if (auto* gauge = qobject_cast<Gauge*>(object))
        return new GaugeInterface(gauge);
    if (auto* label = qobject_cast<KeyCountLabel*>(object))
        return new KeyCountButton(label);
    if (auto* view = qobject_cast<FixedRowListView*>(object))
        return new QueueList(view);
    // Buttons and boxes are made while their base class is still being built: they are told apart
    // by what they show when asked.
    if (auto* button = qobject_cast<QPushButton*>(object))
        return new StateButton(button);
    if (auto* box = qobject_cast<QComboBox*>(object))
        return new NamedComboBox(box);
    if (auto* group = qobject_cast<QGroupBox*>(object))
        return new TitledGroup(group);
    if (auto* view = qobject_cast<QChartView*>(object))
        return new ChartInterface(view);
    return nullptr;
}
} // namespace

void installAccessibleInterfaces()
{
    // Qt's interfaces for its own widgets come with the application: installed after them, these
    // are asked first.
    static bool installed = false;
    if (installed || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    installed = true;
    QAccessible::installFactory(&vortakInterfaces);
}

} // namespace vortak
