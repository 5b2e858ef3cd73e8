#pragma once
// Draws the entries of an item view as the style does, and frames the
// current entry of the focused view in the palette's highlight colour, light
// or dark theme alike. Fusion marks it with a frame around its name alone,
// too pale to find among a folder of pictures: a keyboard user must see
// where Space and the arrow keys act.

#include <QStyledItemDelegate>

class VFocusFrameDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Width of the frame in device-independent pixels.
    static constexpr int frame_width = 2;
};
