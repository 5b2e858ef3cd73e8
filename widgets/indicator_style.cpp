/*
 * Paints Fusion's check boxes and radio buttons first and then draws an outline over them when
 * Fusion's own outline has too little contrast with the field. outline_color() chooses the colour,
 * or returns an invalid one to draw nothing. make_indicators_stand_out() installs the style on the
 * application, but only under Fusion and only once.
 */
#include "widgets/indicator_style.h"

#include "widgets/color_contrast.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Below this Fusion's outline is as good as gone (a light theme's is about
// 2.3, and reads); what is drawn instead gets the contrast user-interface
// parts need against what is around them.
constexpr double vanished_contrast = 2.0;
constexpr double wanted_contrast = 3.0;

} // namespace

// The new Fusion style becomes the base of the proxy, and the proxy owns it.
VIndicatorStyle::VIndicatorStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QColor VIndicatorStyle::outline_color(const QPalette& palette)
{
    const QColor field = palette.color(QPalette::Base);
    // Fusion's outline: the window a shade darker.
    if (contrast_ratio(palette.color(QPalette::Window).darker(140), field) >= vanished_contrast)
        return QColor();
    const QColor text = palette.color(QPalette::Text);
    // The outline is a mix of the field and text colours at shares rising from 0.5 by 0.1. The
    // first mix that reaches the wanted contrast against the field is used.
    for (double share = 0.5; share < 1.0; share += 0.1) {
        const QColor outline = mixed_color(field, text, share);
        if (contrast_ratio(outline, field) >= wanted_contrast)
            return outline;
    }
    // When no mix is enough, the text colour itself is the outline.
    return text;
}

void VIndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    // Fusion draws the whole indicator first, so the outline lies on top of its frame.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool box = element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck;
    // Only check boxes, item-view checks and radio buttons are outlined, and a null option gets
    // nothing.
    if ((!box && element != PE_IndicatorRadioButton) || !option)
        return;
    const QColor outline = outline_color(option->palette);
    if (!outline.isValid())
        return;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    if (box) {
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(outline, 1));
        // The box is drawn without antialiasing on a rectangle one pixel smaller, so a 1-pixel pen
        // stays inside the indicator's rectangle.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    } else {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(outline, 1));
        // The circle is inset by half a pixel, so the antialiased 1-pixel pen falls inside the
        // rectangle.
        painter->drawEllipse(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter->restore();
}

bool drawn_by_fusion(const QStyle* style)
{
    while (style) {
        if (style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
            return true;
        const auto* proxy = qobject_cast<const QProxyStyle*>(style);
        // The walk goes down each proxy's base style until it finds Fusion or reaches a style that
        // is not a proxy.
        style = proxy ? proxy->baseStyle() : nullptr;
    }
    return false;
}

void make_indicators_stand_out()
{
    QStyle* style = QApplication::style();
    // The application is not wrapped twice, and styles other than Fusion are left alone.
    if (qobject_cast<VIndicatorStyle*>(style) || !drawn_by_fusion(style))
        return;
    // QApplication takes ownership of the new style.
    QApplication::setStyle(new VIndicatorStyle);
}
