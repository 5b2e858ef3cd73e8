/*
 * Shows pictures as frames of a film strip that slide in from the left. Each queued picture is
 * composed onto a frame image with perforated rows. A timer then paints it into an off-screen
 * strip a few frames wider than the label and raises offset until the new frame is fully in view.
 * The strip's right edge is painted at offset, so shifting the contents and offset together leaves
 * the screen unchanged; the timer and resizeEvent rely on this when they shift or rebuild the
 * strip.
 */
#include "widgets/draw_pix_label.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTimerEvent>

namespace {

// A rectangle of a pixmap in its own pixels.
QRectF in_pixels(const QRectF& rect, qreal ratio)
{
    return QRectF(rect.topLeft() * ratio, rect.size() * ratio);
}

} // namespace

DrawPixLabel::DrawPixLabel(QWidget* parent) : QLabel(parent)
{
    init();
}

DrawPixLabel::DrawPixLabel(QWidget* parent, const QSize& thumbnail_size, const QSize& perforation_size, int margin)
    : QLabel(parent), thumbnail(thumbnail_size), perforation(perforation_size), side_margin(margin)
{
    init();
}

DrawPixLabel::~DrawPixLabel()
{
    stop();
}

void DrawPixLabel::init()
{
    // A frame is the thumbnail with side margins, plus one perforation row above and one below.
    frame = QSize(thumbnail.width() + 2 * side_margin, thumbnail.height() + 2 * perforation.height());
    slot_count = 0;
    step = 1;
    reset();
    SetupUI();
    CreateBasicImage();
}

void DrawPixLabel::SetupUI()
{
    setFixedHeight(frame.height());
}

void DrawPixLabel::CreateBasicImage()
{
    const qreal ratio = devicePixelRatioF();
    const int w = perforation.width();
    const int h = perforation.height();

    QPixmap cell(QSize(w, h) * ratio);
    cell.setDevicePixelRatio(ratio);
    cell.fill(Qt::black);
    {
        QPainter painter(&cell);
        const QColor grey(101, 101, 101), dim(52, 52, 52), dark(21, 21, 21);
        const std::pair<int, QColor> rows[] = {{0, grey}, {1, dim}, {2, dark}, {h - 3, dark}, {h - 2, dim}, {h - 1, grey}};
        for (const auto& [y, colour] : rows)
            painter.fillRect(QRect(0, y, w, 1), colour);
        // The hole sits in the middle of the cell: a 12 by 10 cell gets the rectangle from (4, 3)
        // to (8, 5), both corners included.
        const QRect hole(QPoint(4 * (w / 12), 4 * (h / 10) - 1), QPoint(8 * (w / 12), 6 * (h / 10) - 1));
        painter.fillRect(hole, Qt::white);
        const QColor rings[] = {grey, dim, dark};
        for (int i = 0; i < 3; ++i) {
            painter.setPen(QPen(rings[i], 1));
            painter.setBrush(Qt::NoBrush);
            const QRect ring = hole.adjusted(-i, -i, i, i);
            // An outline along the rectangle's own pixels.
            painter.drawRect(ring.adjusted(0, 0, -1, -1));
        }
    }

    frame_image = QPixmap(frame * ratio);
    frame_image.setDevicePixelRatio(ratio);
    frame_image.fill(Qt::black);
    QPainter painter(&frame_image);
    // The cell tiles both perforation rows as a brush texture anchored at the frame's top-left
    // corner.
    const QBrush texture(cell);
    painter.setBrushOrigin(0, 0);
    painter.fillRect(QRect(QPoint(0, 0), QPoint(frame.width(), h - 1)), texture);
    painter.fillRect(QRect(QPoint(0, frame.height() - h), QPoint(frame.width(), frame.height())), texture);
}

QPixmap DrawPixLabel::compose_frame(const QPixmap& picture) const
{
    const qreal ratio = frame_image.devicePixelRatio();
    // Scaled in device pixels to fit the thumbnail: a 400 by 200 picture in a 160 by 120 thumbnail
    // becomes 160 by 80 and is centred 20 pixels down.
    QPixmap scaled = picture.scaled(thumbnail * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    const QSize size = (QSizeF(scaled.size()) / ratio).toSize();
    QPixmap composed = frame_image.copy();
    QPainter painter(&composed);
    QPoint at(side_margin, perforation.height());
    if (size.width() <= thumbnail.width() && size.height() <= thumbnail.height())
        at += QPoint((thumbnail.width() - size.width()) / 2, (thumbnail.height() - size.height()) / 2);
    painter.drawPixmap(at, scaled);
    return composed;
}

void DrawPixLabel::enqueueImage(const QPixmap& picture)
{
    // The oldest waiting pictures give way to the newest.
    while (queue.size() >= max_queued)
        queue.dequeue();
    queue.enqueue(compose_frame(picture));
    start(11);
}

bool DrawPixLabel::dequeueImage(QPixmap& taken)
{
    if (queue.isEmpty()) {
        stop();
        return false;
    }
    taken = queue.dequeue();
    return true;
}

void DrawPixLabel::start(int msec)
{
    // Before the first resize there is no strip to draw into.
    if (slot_count == 0 || timer.isActive())
        return;
    timer.start(msec, this);
}

void DrawPixLabel::stop()
{
    timer.stop();
}

QPixmap DrawPixLabel::new_strip(int width) const
{
    const qreal ratio = devicePixelRatioF();
    QPixmap made(QSize(width, std::max(1, height())) * ratio);
    made.setDevicePixelRatio(ratio);
    made.fill(Qt::black);
    return made;
}

void DrawPixLabel::reset()
{
    stop();
    queue.clear();
    if (!strip.isNull())
        strip = new_strip(static_cast<int>(strip.deviceIndependentSize().width()));
    sliding = 0;
    offset = 0;
    update();
}

void DrawPixLabel::setSpeedThumbSize()
{
    // A slide then takes a single tick instead of one tick per pixel.
    step = frame.width();
}

void DrawPixLabel::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer.timerId()) {
        QLabel::timerEvent(event);
        return;
    }
    const int f = frame.width();
    const int k = offset / f;
    // While sliding, offset grows by step each tick until it is a whole number of frames again.
    if (sliding && k != slot_count) {
        update();
        offset += step;
        if (offset % f == 0)
            sliding = 0;
    } else if (queue.isEmpty()) {
        // Nothing waits, and nothing slides or can slide further.
        sliding = 0;
        stop();
    } else if (!sliding && k < slot_count) {
        QPixmap next;
        if (dequeueImage(next)) {
            QPainter painter(&strip);
            const int strip_width = static_cast<int>(strip.deviceIndependentSize().width());
            // The picture lands one frame to the left of the view: with 100-pixel frames and
            // offset 300, k is 3 and the picture sits 100 pixels left of the label's edge; it is
            // fully shown once offset reaches 400.
            painter.drawPixmap(strip_width - f * (k + 1), 0, next);
            sliding = 1;
        }
    } else {
        // The scroll stands at the strip's end: move the contents one frame
        // right and the scroll one frame back, so the screen does not move.
        const int strip_width = static_cast<int>(strip.deviceIndependentSize().width());
        QPixmap moved = new_strip(strip_width);
        QPainter painter(&moved);
        painter.drawPixmap(f, 0, strip);
        painter.end();
        strip = moved;
        // Contents moved to x + f with offset lowered by f land exactly where x and offset did.
        offset -= f;
        sliding = 0;
    }
}

void DrawPixLabel::paintEvent(QPaintEvent*)
{
    if (strip.isNull())
        return;
    QPainter painter(this);
    const int strip_width = static_cast<int>(strip.deviceIndependentSize().width());
    // The strip's right edge is drawn at offset, so raising offset moves every frame to the right.
    painter.drawPixmap(offset - strip_width, 0, strip);
}

void DrawPixLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    const int f = frame.width();
    const int n = event->size().width();
    const int old_width = strip.isNull() ? 0 : static_cast<int>(strip.deviceIndependentSize().width());
    // Rounds the width down to whole frames and adds two: a width of 450 with 100-pixel frames
    // gives 600 and six slots.
    const int new_width = n - (n % f) + 2 * f;
    if (new_width == old_width)
        return;
    QPixmap made = new_strip(new_width);
    const int k = offset / f;
    const int old_slots = slot_count;
    slot_count = new_width / f;
    if (!strip.isNull()) {
        QPainter painter(&made);
        const int h = height();
        if (new_width >= old_width || k < slot_count) {
            // Right-aligned, so with the paint origin at offset minus the width, every frame stays
            // where it was on screen.
            painter.drawPixmap(new_width - old_width, 0, strip);
        } else if (old_width - new_width == f) {
            // One frame narrower: the left part is kept, and offset drops by one frame so it stays
            // in place on screen.
            painter.drawPixmap(QRectF(0, 0, new_width, h), strip, in_pixels(QRectF(0, 0, new_width, h), strip.devicePixelRatio()));
            offset -= f;
        } else if (k < old_slots) {
            const qreal from = (old_slots - k) * f;
            // Copies from the slot k frames from the old right end onward, and sets offset just
            // under the new width.
            painter.drawPixmap(QRectF(0, 0, new_width, h), strip,
                               in_pixels(QRectF(from, 0, new_width, h), strip.devicePixelRatio()));
            offset = new_width - 1;
        } else {
            painter.drawPixmap(QRectF(0, 0, new_width, h), strip, in_pixels(QRectF(0, 0, new_width, h), strip.devicePixelRatio()));
            // Lowering offset by the lost width keeps the copied left part in place on screen.
            offset -= old_width - new_width;
        }
    }
    strip = made;
    // Pictures queued before the first resize start moving now.
    if (!queue.isEmpty())
        start(11);
}
