#include "widgets/tooltip_form.h"

#include "widgets/tooltip_widget.h"
#include "widgets/widget_resources.h"

#include <QEvent>
#include <QVBoxLayout>

TooltipForm::TooltipForm(QWidget* parent) : QWidget(parent), docked(!can_place_windows())
{
    if (!docked)
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(width(), parent->height());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    widget = new TooltipWidget(this, false, QString());
    layout->addWidget(widget);
    auto* filter = new MoveEventFilter(this);
    // The filter goes with the window it watches.
    filter->setParent(parent);
    parent->installEventFilter(filter);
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
    if (docked)
        raise();
}

void TooltipForm::follow(const QWidget& window)
{
    if (docked) {
        setGeometry(window.width() - width(), 0, width(), window.height());
        return;
    }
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
