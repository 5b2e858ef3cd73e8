/*
 * Paints Fusion's scroll bar and then a rounded handle over its slider. The handle's colour lies
 * between the button colour and the button text colour, and is stronger while the slider is
 * hovered or pressed. make_scroll_handles_stand_out() gives this style only to one view's two
 * scroll bars, and only under Fusion.
 */
#include "widgets/scroll_bar_style.h"

#include "widgets/color_contrast.h"
#include "widgets/indicator_style.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>


VScrollBarStyle::VScrollBarStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QColor VScrollBarStyle::handle_color(const QPalette& palette, bool active)
{
    // An active handle takes a share of 0.6, an idle one 0.5.
    return mixed_color(palette.color(QPalette::Button), palette.color(QPalette::ButtonText), active ? 0.6 : 0.5);
}

void VScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                         const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // Nothing extra is drawn for controls other than scroll bars, for bars without a slider, or
    // when the minimum equals the maximum and there is nothing to scroll.
    if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarSlider) || bar->minimum == bar->maximum)
        return;
    const QRect slider = subControlRect(control, bar, SC_ScrollBarSlider, widget);
    if (slider.isEmpty())
        return;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    // The handle is active when the slider is the active sub-control and the bar is hovered or
    // pressed.
    const bool active = (bar->activeSubControls & SC_ScrollBarSlider)
                        && (bar->state & (State_MouseOver | State_Sunken));
    // Inside the groove's edges, so that the groove still frames it.
    const QRectF handle = QRectF(slider).adjusted(horizontal ? 1 : 2.5, horizontal ? 2.5 : 1, horizontal ? -1 : -2.5,
                                                  horizontal ? -2.5 : -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(handle_color(bar->palette, active));
    const qreal radius = std::min(handle.width(), handle.height()) / 2.0;
    painter->drawRoundedRect(handle, radius, radius);
    painter->restore();
}

void make_scroll_handles_stand_out(QAbstractScrollArea* view)
{
    if (!drawn_by_fusion(view->style()))
        return;
    auto* style = new VScrollBarStyle;
    // Made after the view's scroll bars, so deleted after them.
    style->setParent(view);
    // Both bars share the one style. QWidget::setStyle does not take ownership, so the view as
    // parent deletes it.
    view->verticalScrollBar()->setStyle(style);
    view->horizontalScrollBar()->setStyle(style);
}
