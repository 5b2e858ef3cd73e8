#include "widgets/tooltip_form.h"

#include "widgets/tooltip_widget.h"
#include "widgets/widget_resources.h"

#include <QBoxLayout>
#include <QEvent>

namespace {
std::optional<bool> docking_chosen;
} // namespace

bool TooltipForm::docks_in_window()
{
    return docking_chosen.value_or(!can_place_windows());
}

void TooltipForm::set_docking_for_tests(std::optional<bool> dock)
{
    docking_chosen = dock;
}

TooltipForm::TooltipForm(QWidget* parent)
    : QWidget(parent), docked(docks_in_window() && qobject_cast<QBoxLayout*>(parent->layout()))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Docked, the strip is one row across the window, as the pages' own help.
    widget = new TooltipWidget(this, docked, QString());
    layout->addWidget(widget);
    setAttribute(Qt::WA_DeleteOnClose);
    if (docked) {
        // Below the window's content: it takes its own room and lies over
        // no button.
        static_cast<QBoxLayout*>(parent->layout())->addWidget(this);
    } else {
        // Help to read beside the window, never the window that takes the
        // keys: Return, Escape and the letters stay with the page.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        resize(width(), parent->height());
        auto* filter = new MoveEventFilter(this);
        // The filter goes with the window it watches.
        filter->setParent(parent);
        parent->installEventFilter(filter);
    }
    connect(widget, &TooltipWidget::closed, this, &QWidget::close);
    hide();
}

QString TooltipForm::text() const
{
    return widget->text();
}

void TooltipForm::set_text(const QString& text)
{
    widget->set_text(text);
    if (text.isEmpty()) {
        hide();
        return;
    }
    if (QWidget* window = parentWidget())
        follow(*window);
    show();
}

void TooltipForm::follow(const QWidget& window)
{
    if (docked)
        return;
    move(window.geometry().x() + window.frameGeometry().width(), window.geometry().y());
    resize(width(), window.geometry().height());
}

MoveEventFilter::MoveEventFilter(TooltipForm* target) : target(target) {}

bool MoveEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && target) {
        if (auto* window = qobject_cast<QWidget*>(watched))
            target->follow(*window);
        return false;
    }
    return QObject::eventFilter(watched, event);
}
