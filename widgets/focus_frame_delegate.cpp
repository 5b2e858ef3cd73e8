/*
 * Paints item-view entries through QStyledItemDelegate and, on the focused entry, adds a rounded
 * frame in the palette's highlight colour.
 */
#include "widgets/focus_frame_delegate.h"

#include <QPainter>

void VFocusFrameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!(option.state & QStyle::State_HasFocus)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // One frame only: the style's own would be drawn inside this one.
    QStyleOptionViewItem plain = option;
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
    // The colour group follows whether the window is active, so the frame dims with it.
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    // save and restore keep the pen, brush and antialiasing from reaching later items.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(option.palette.color(group, QPalette::Highlight), frame_width));
    painter->setBrush(Qt::NoBrush);
    // A pen straddles its path, so an inset of half the width keeps the whole frame inside the
    // entry's rect.
    const qreal inset = frame_width / 2.0;
    painter->drawRoundedRect(QRectF(option.rect).adjusted(inset, inset, -inset, -inset), 3, 3);
    painter->restore();
}
