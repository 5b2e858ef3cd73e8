#pragma once
// Scroll bars whose handle stands out from its groove. Fusion draws the
// handle a shade lighter than the groove and nearly as pale: where the
// handle fills most of the groove (a view a little taller than its window,
// such as a folder of a few pictures) the short free part of the groove
// reads as the handle, at the wrong end. Over Fusion the handle is drawn
// again in a colour between the palette's button and its text, light or
// dark theme alike; other styles draw their own handle, which needs no help.

#include <QColor>
#include <QProxyStyle>

class QAbstractScrollArea;
class QPalette;

class VScrollBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Over a new Fusion style of its own.
    VScrollBarStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // The handle's colour; a little stronger while hovered or pressed.
    static QColor handle_color(const QPalette& palette, bool active);
};

// Gives the view's scroll bars the handle above when the view is drawn by
// Fusion; the style goes with the view.
void make_scroll_handles_stand_out(QAbstractScrollArea* view);
