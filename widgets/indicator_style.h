#pragma once
// Check boxes and radio buttons that can be seen in a dark theme. Fusion
// outlines them in a shade darker than the window: on a dark palette that
// outline vanishes into the dark field, and an unticked box (a picture the
// user chose to leave on the card, an option turned off) shows nothing at
// all. Over Fusion the outline is drawn again, between the field's colour
// and its text, wherever Fusion's own has as good as vanished.

#include <QColor>
#include <QProxyStyle>

class QPalette;

class VIndicatorStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Over a new Fusion style of its own.
    VIndicatorStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    // The outline drawn over Fusion's, or an invalid colour where Fusion's
    // own stands out enough from the field.
    static QColor outline_color(const QPalette& palette);
};

// Whether `style` draws as Fusion, itself or under a proxy.
bool drawn_by_fusion(const QStyle* style);

// Gives the application the outlines above when it is drawn by Fusion.
void make_indicators_stand_out();
