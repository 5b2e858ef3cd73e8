// Draws the program's artwork at build time: the main menu's pictures, the
// pages' header icons, the side pictures and the program icon. Every picture
// is drawn at twice its size, for high-density screens, and marked with its
// pixel ratio; the program icons are drawn at each exact size.
//
//   draw_artwork OUTPUT_FOLDER
// writes OUTPUT_FOLDER/widgets/*.png and OUTPUT_FOLDER/icons/tidewhistle_N.png.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// The palette: sea blues and teals, warm sand and coral for accents.
const QColor deep(0x1d, 0x4e, 0x89);
const QColor teal(0x2a, 0x9d, 0x8f);
const QColor sea(0x4c, 0xb5, 0xe0);
const QColor sand(0xe9, 0xc4, 0x6a);
const QColor coral(0xe7, 0x6f, 0x51);
const QColor slate(0x26, 0x46, 0x53);
const QColor foam(0xf1, 0xfa, 0xee);
const QColor leaf(0x52, 0xb7, 0x88);

QPen outline(const QColor& color, qreal width)
{
    // Pen with round caps and joins, used for the shapes' outlines and strokes.
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A memory card: a slab with a cut corner, gold contacts and a label.
void card(QPainter& p, const QRectF& r, const QColor& body = slate)
{
    // The cut at the top left is 28% of the width, and the other three corners are rounded by 6%
    // of it. A 50-wide card has a cut of 14 and a corner radius of 3.
    const qreal cut = r.width() * 0.28;
    QPainterPath shape;
    shape.moveTo(r.left() + cut, r.top());
    shape.lineTo(r.right() - r.width() * 0.06, r.top());
    shape.quadTo(r.right(), r.top(), r.right(), r.top() + r.width() * 0.06);
    shape.lineTo(r.right(), r.bottom() - r.width() * 0.06);
    shape.quadTo(r.right(), r.bottom(), r.right() - r.width() * 0.06, r.bottom());
    shape.lineTo(r.left() + r.width() * 0.06, r.bottom());
    shape.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - r.width() * 0.06);
    shape.lineTo(r.left(), r.top() + cut);
    shape.closeSubpath();
    // Shades from a lighter body colour at the top left to the body colour at the bottom right.
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, body.lighter(125));
    fill.setColorAt(1, body);
    p.setPen(outline(body.darker(160), r.width() * 0.03));
    p.setBrush(fill);
    p.drawPath(shape);

    // Contacts along the top edge.
    const int contacts = 5;
    // The contacts share the top edge to the right of the cut, leaving out 14% of the width, and
    // each pad fills 62% of its slot. For width 50: the span is 50 - 14 - 7 = 29, each slot is 5.8
    // wide, and each pad is about 3.6.
    const qreal span = r.width() - cut - r.width() * 0.14;
    const qreal w = span / contacts * 0.62;
    for (int i = 0; i < contacts; ++i) {
        const QRectF pad(r.left() + cut + r.width() * 0.04 + i * span / contacts, r.top() + r.height() * 0.06, w,
                         r.height() * 0.16);
        p.setPen(Qt::NoPen);
        p.setBrush(sand);
        p.drawRoundedRect(pad, w * 0.2, w * 0.2);
    }
    // The label with a wave.
    const QRectF label(r.left() + r.width() * 0.12, r.top() + r.height() * 0.42, r.width() * 0.76, r.height() * 0.46);
    p.setBrush(foam);
    p.drawRoundedRect(label, r.width() * 0.05, r.width() * 0.05);
    QPainterPath wave;
    const qreal y = label.center().y();
    wave.moveTo(label.left() + label.width() * 0.12, y);
    // Three S-shaped segments, each 26% of the label wide, start 12% in, so the wave ends at 90%
    // of the width.
    for (int i = 0; i < 3; ++i) {
        const qreal x0 = label.left() + label.width() * (0.12 + i * 0.26);
        wave.cubicTo(x0 + label.width() * 0.065, y - label.height() * 0.28, x0 + label.width() * 0.195,
                     y + label.height() * 0.28, x0 + label.width() * 0.26, y);
    }
    // At least one logical pixel wide, so the wave stays visible on the smallest cards.
    p.setPen(outline(teal, qMax<qreal>(1.0, r.width() * 0.05)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
}

// A photograph: white border, sky, hills and the sun.
void photo(QPainter& p, const QRectF& r, qreal angle = 0)
{
    // save and restore bracket the rotation, so the caller's transform is unchanged afterwards.
    // The angle is in degrees.
    p.save();
    p.translate(r.center());
    p.rotate(angle);
    // r moved so that its centre is on the origin, so the rotation turns the photo about its own
    // centre.
    const QRectF f(-r.width() / 2, -r.height() / 2, r.width(), r.height());
    p.setPen(outline(QColor(0, 0, 0, 70), r.width() * 0.02));
    p.setBrush(Qt::white);
    p.drawRoundedRect(f, r.width() * 0.03, r.width() * 0.03);
    const qreal m = r.width() * 0.07;
    // Even margins of 7% of the width on three sides, with a deeper margin at the bottom.
    const QRectF pic = f.adjusted(m, m, -m, -m * 1.8);
    QLinearGradient sky(pic.topLeft(), pic.bottomLeft());
    sky.setColorAt(0, sea.lighter(110));
    sky.setColorAt(1, foam);
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(pic);
    p.setBrush(sand);
    // The sun sits 72% across and 30% down, with a radius of 11% of the picture's width.
    p.drawEllipse(QPointF(pic.left() + pic.width() * 0.72, pic.top() + pic.height() * 0.3), pic.width() * 0.11,
                  pic.width() * 0.11);
    QPainterPath hills;
    // Closed along the bottom edge, so the hills fill everything below the two curves.
    hills.moveTo(pic.bottomLeft());
    hills.lineTo(pic.left(), pic.top() + pic.height() * 0.72);
    hills.quadTo(pic.left() + pic.width() * 0.25, pic.top() + pic.height() * 0.38, pic.left() + pic.width() * 0.5,
                 pic.top() + pic.height() * 0.7);
    hills.quadTo(pic.left() + pic.width() * 0.75, pic.top() + pic.height() * 0.5, pic.right(),
                 pic.top() + pic.height() * 0.66);
    hills.lineTo(pic.bottomRight());
    hills.closeSubpath();
    p.setBrush(leaf);
    p.drawPath(hills);
    p.restore();
}

void magnifier(QPainter& p, const QPointF& centre, qreal radius)
{
    p.setPen(outline(slate, radius * 0.45));
    // The handle is drawn first so that the lens covers its inner end. It runs diagonally down and
    // to the right, from 0.7 to 1.7 radii out.
    p.drawLine(centre + QPointF(radius * 0.7, radius * 0.7), centre + QPointF(radius * 1.7, radius * 1.7));
    // The highlight is off-centre, up and to the left, fading to a translucent blue at 1.2 radii.
    QRadialGradient glass(centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.2);
    glass.setColorAt(0, QColor(255, 255, 255, 220));
    glass.setColorAt(1, QColor(0xbf, 0xe6, 0xf5, 160));
    p.setPen(outline(deep, radius * 0.22));
    p.setBrush(glass);
    p.drawEllipse(centre, radius, radius);
}

void bolt(QPainter& p, const QRectF& r)
{
    QPolygonF shape;
    // Six points trace a zigzag inside r, from the top at 62% across down to the bottom at 30%
    // across.
    shape << QPointF(r.left() + r.width() * 0.62, r.top()) << QPointF(r.left(), r.top() + r.height() * 0.58)
          << QPointF(r.left() + r.width() * 0.42, r.top() + r.height() * 0.58)
          << QPointF(r.left() + r.width() * 0.3, r.bottom()) << QPointF(r.right(), r.top() + r.height() * 0.4)
          << QPointF(r.left() + r.width() * 0.56, r.top() + r.height() * 0.4);
    p.setPen(outline(coral.darker(140), r.width() * 0.06));
    p.setBrush(sand);
    p.drawPolygon(shape);
}

void arrow(QPainter& p, const QPointF& from, const QPointF& to, qreal width, const QColor& color = teal)
{
    const QLineF line(from, to);
    // The head is 2.2 line widths long. The shaft stops 0.8 of a head short of the tip, so its
    // round cap ends under the head.
    const qreal head = width * 2.2;
    QLineF shaft = line;
    shaft.setLength(line.length() - head * 0.8);
    p.setPen(outline(color, width));
    p.drawLine(shaft);
    const qreal angle = qDegreesToRadians(line.angle());
    // QLineF::angle counts degrees anticlockwise with y pointing up, so the sine is negated to
    // step back along the line in screen coordinates.
    const QPointF back = to - QPointF(qCos(angle) * head, -qSin(angle) * head);
    // Perpendicular to the line, giving the head a half-width of 0.7 of its length.
    const QPointF side(qSin(angle) * head * 0.7, qCos(angle) * head * 0.7);
    p.setPen(outline(color, width * 0.5));
    p.setBrush(color);
    p.drawPolygon(QPolygonF() << to << back + side << back - side);
}

void folder(QPainter& p, const QRectF& r)
{
    // The back with its tab is drawn first, and the front panel then covers all but the tab and a
    // strip from 24% to 36% of the height.
    QPainterPath back;
    back.moveTo(r.left(), r.top() + r.height() * 0.12);
    back.lineTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.12);
    back.lineTo(r.left() + r.width() * 0.46, r.top() + r.height() * 0.24);
    back.lineTo(r.right(), r.top() + r.height() * 0.24);
    back.lineTo(r.right(), r.bottom());
    back.lineTo(r.left(), r.bottom());
    back.closeSubpath();
    p.setPen(outline(sand.darker(150), r.width() * 0.03));
    p.setBrush(sand.darker(112));
    p.drawPath(back);
    QLinearGradient front(r.topLeft(), r.bottomLeft());
    front.setColorAt(0, sand.lighter(115));
    front.setColorAt(1, sand);
    p.setBrush(front);
    p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.36, r.width(), r.height() * 0.64), r.width() * 0.04,
                      r.width() * 0.04);
}

// A file with a folded corner; `glyph` draws on its face.
void document(QPainter& p, const QRectF& r, const std::function<void(const QRectF&)>& glyph = {})
{
    // The fold is 30% of the width; a lighter triangle is laid over the cut corner.
    const qreal fold = r.width() * 0.3;
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(outline(QColor(0x70, 0x80, 0x90), r.width() * 0.04));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setBrush(QColor(0xdd, 0xe4, 0xea));
    p.drawPolygon(QPolygonF() << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
                              << QPointF(r.right(), r.top() + fold));
    // The glyph gets a face in the lower part of the page, inset 16% from each side.
    if (glyph)
        glyph(QRectF(r.left() + r.width() * 0.16, r.top() + r.height() * 0.36, r.width() * 0.68, r.height() * 0.5));
}

// A card image file: a file with a card on its face.
void card_image_file(QPainter& p, const QRectF& r)
{
    // The card is narrowed by 12% of the face on each side so that it fits on the page.
    document(p, r, [&p](const QRectF& face) { card(p, face.adjusted(face.width() * 0.12, 0, -face.width() * 0.12, 0)); });
}

void check(QPainter& p, const QRectF& r, const QColor& color = leaf)
{
    p.setPen(outline(color.darker(130), r.width() * 0.05));
    p.setBrush(color);
    p.drawEllipse(r);
    QPainterPath mark;
    mark.moveTo(r.left() + r.width() * 0.27, r.top() + r.height() * 0.53);
    mark.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.7);
    mark.lineTo(r.left() + r.width() * 0.75, r.top() + r.height() * 0.33);
    // The tick is drawn in white over the filled disc, with a stroke of 12% of the disc's width.
    p.setPen(outline(Qt::white, r.width() * 0.12));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
}

// Something went wrong: an exclamation mark on a coral disc.
void warning_mark(QPainter& p, const QRectF& r)
{
    p.setPen(outline(coral.darker(140), r.width() * 0.05));
    p.setBrush(coral);
    p.drawEllipse(r);
    p.setPen(outline(Qt::white, r.width() * 0.13));
    p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.24),
               QPointF(r.center().x(), r.top() + r.height() * 0.56));
    // Drawn with the round-cap pen, so the point shows as a dot as wide as the bar above it.
    p.drawPoint(QPointF(r.center().x(), r.top() + r.height() * 0.76));
}

void gear(QPainter& p, const QPointF& c, qreal radius, const QColor& color = deep)
{
    QPainterPath teeth;
    const int count = 8;
    // Sixteen arcs of a sixteenth of a turn each alternate between the full radius and 78% of it,
    // and joining their ends with straight lines forms eight teeth.
    for (int i = 0; i < count * 2; ++i) {
        const qreal a = i * M_PI / count;
        const qreal r1 = (i % 2 == 0) ? radius : radius * 0.78;
        const qreal a0 = a - M_PI / count / 2, a1 = a + M_PI / count / 2;
        const QPointF p0 = c + QPointF(qCos(a0) * r1, qSin(a0) * r1);
        const QPointF p1 = c + QPointF(qCos(a1) * r1, qSin(a1) * r1);
        if (i == 0)
            teeth.moveTo(p0);
        else
            teeth.lineTo(p0);
        teeth.lineTo(p1);
    }
    teeth.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, radius * 0.34, radius * 0.34);
    p.setPen(outline(color.darker(140), radius * 0.08));
    p.setBrush(color);
    // The hole is subtracted from the path rather than painted over, so the background shows
    // through it.
    p.drawPath(teeth.subtracted(hole));
}

void wrench(QPainter& p, const QRectF& r)
{
    p.save();
    p.translate(r.center());
    // Negative angles turn anticlockwise on screen, so the wrench leans 45 degrees that way about
    // r's centre.
    p.rotate(-45);
    const qreal len = qMin(r.width(), r.height()) * 1.25;
    const qreal w = len * 0.16;
    QPainterPath tool;
    tool.addRoundedRect(QRectF(-w / 2, -len * 0.28, w, len * 0.72), w * 0.4, w * 0.4);
    QPainterPath head;
    head.addEllipse(QPointF(0, -len * 0.36), w * 1.3, w * 1.3);
    QPainterPath jaw;
    jaw.addRect(QRectF(-w * 0.45, -len * 0.36 - w * 1.4, w * 0.9, w * 1.5));
    // The jaw gap is cut from the union of handle and head, so the open end shows the background.
    tool = tool.united(head).subtracted(jaw);
    // Shades across the handle's width, from light to dark.
    QLinearGradient metal(QPointF(-w, 0), QPointF(w, 0));
    metal.setColorAt(0, QColor(0xc9, 0xd3, 0xdb));
    metal.setColorAt(1, QColor(0x8a, 0x99, 0xa6));
    p.setPen(outline(QColor(0x55, 0x62, 0x6e), w * 0.18));
    p.setBrush(metal);
    p.drawPath(tool);
    p.restore();
}

void eraser(QPainter& p, const QRectF& r)
{
    p.save();
    p.translate(r.center());
    // Tilted 30 degrees anticlockwise. A light sleeve covers the left 38% of the coral body.
    p.rotate(-30);
    const QRectF body(-r.width() * 0.45, -r.height() * 0.2, r.width() * 0.9, r.height() * 0.4);
    p.setPen(outline(coral.darker(150), r.width() * 0.04));
    p.setBrush(coral);
    p.drawRoundedRect(body, r.width() * 0.06, r.width() * 0.06);
    p.setBrush(foam);
    p.drawRoundedRect(QRectF(body.left(), body.top(), body.width() * 0.38, body.height()), r.width() * 0.06,
                      r.width() * 0.06);
    p.restore();
}

void waves(QPainter& p, const QRectF& r, int rows, const QColor& color = sea)
{
    for (int row = 0; row < rows; ++row) {
        QPainterPath wave;
        // Each row sits in the middle of its band, with an amplitude of 30% of the band's height.
        const qreal y = r.top() + r.height() * (row + 0.5) / rows;
        const qreal amplitude = r.height() / rows * 0.3;
        const int crests = 4;
        wave.moveTo(r.left(), y);
        for (int i = 0; i < crests; ++i) {
            const qreal x0 = r.left() + r.width() * i / crests;
            const qreal step = r.width() / crests;
            wave.cubicTo(x0 + step * 0.25, y - amplitude, x0 + step * 0.75, y + amplitude, x0 + step, y);
        }
        QColor c = color;
        // Each row down is less opaque: rows 0, 1 and 2 get alpha 255, 205 and 155.
        c.setAlpha(255 - row * 50);
        p.setPen(outline(c, r.height() / rows * 0.22));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }
}

void sliders(QPainter& p, const QRectF& r)
{
    for (int i = 0; i < 3; ++i) {
        // Three tracks at 20%, 50% and 80% of the height, with knobs at fixed positions; only the
        // middle knob is coral.
        const qreal y = r.top() + r.height() * (0.2 + i * 0.3);
        p.setPen(outline(QColor(0x8a, 0x99, 0xa6), r.height() * 0.07));
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        const qreal x = r.left() + r.width() * (i == 0 ? 0.3 : i == 1 ? 0.7 : 0.45);
        p.setPen(outline(deep.darker(130), r.height() * 0.04));
        p.setBrush(i == 1 ? coral : teal);
        p.drawEllipse(QPointF(x, y), r.height() * 0.12, r.height() * 0.12);
    }
}

void circular_arrows(QPainter& p, const QRectF& r, const QColor& color = teal)
{
    const qreal w = r.width() * 0.13;
    const QRectF ring = r.adjusted(w * 1.2, w * 1.2, -w * 1.2, -w * 1.2);
    p.setPen(outline(color, w));
    p.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree. Two 140-degree arcs starting at 30 and 210 degrees
    // leave two 40-degree gaps.
    p.drawArc(ring, 30 * 16, 140 * 16);
    p.drawArc(ring, 210 * 16, 140 * 16);
    for (int half = 0; half < 2; ++half) {
        const qreal a = qDegreesToRadians(half == 0 ? 30.0 : 210.0);
        // The tip is where each arc starts. y is negated because the angles run anticlockwise
        // while screen y grows downwards.
        const QPointF tip = ring.center() + QPointF(qCos(a) * ring.width() / 2, -qSin(a) * ring.height() / 2);
        const QPointF along(qSin(a) * w * 1.6, qCos(a) * w * 1.6);
        const QPointF across(qCos(a) * w * 1.3, -qSin(a) * w * 1.3);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(QPolygonF() << tip + along << tip - across << tip + across);
    }
}

// The program's sign: a card riding a wave, inside a rounded sea tile.
void emblem(QPainter& p, const QRectF& r)
{
    QLinearGradient tile(r.topLeft(), r.bottomLeft());
    tile.setColorAt(0, sea);
    tile.setColorAt(1, deep);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    // The tile is a rounded square with a radius of 20% of its width. The card is drawn on it
    // before the water, so the water covers the card's lower part.
    p.drawRoundedRect(r, r.width() * 0.2, r.width() * 0.2);
    card(p, QRectF(r.left() + r.width() * 0.27, r.top() + r.height() * 0.14, r.width() * 0.46, r.height() * 0.56));
    QPainterPath water;
    const qreal y = r.top() + r.height() * 0.72;
    water.moveTo(r.left(), y);
    water.cubicTo(r.left() + r.width() * 0.3, y - r.height() * 0.12, r.left() + r.width() * 0.6,
                  y + r.height() * 0.12, r.right(), y - r.height() * 0.02);
    // The water's lower corners repeat the tile's radius, so the water stays inside the tile.
    water.lineTo(r.right(), r.bottom() - r.width() * 0.2);
    water.quadTo(r.right(), r.bottom(), r.right() - r.width() * 0.2, r.bottom());
    water.lineTo(r.left() + r.width() * 0.2, r.bottom());
    water.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - r.width() * 0.2);
    water.closeSubpath();
    // Slightly translucent teal, so the card shows faintly where the water covers it.
    p.setBrush(QColor(0x2a, 0x9d, 0x8f, 230));
    p.drawPath(water);
    QPainterPath foam_line;
    foam_line.moveTo(r.left() + r.width() * 0.05, y + r.height() * 0.01);
    foam_line.cubicTo(r.left() + r.width() * 0.3, y - r.height() * 0.1, r.left() + r.width() * 0.6,
                      y + r.height() * 0.13, r.right() - r.width() * 0.05, y);
    p.setPen(outline(foam, r.width() * 0.035));
    p.setBrush(Qt::NoBrush);
    p.drawPath(foam_line);
}

using Drawing = std::function<void(QPainter&)>;

bool save(const QImage& image, const QString& path, qreal ratio)
{
    QImageWriter writer(path, "png");
    // The pixel ratio is stored as a PNG text entry only when it is not 1, so the icons carry no
    // such entry.
    if (ratio != 1)
        writer.setText(QStringLiteral("Tidewhistle-Pixel-Ratio"), QString::number(ratio));
    // A failure is printed on standard error and returned, so main goes on drawing the other
    // pictures and still fails at the end.
    if (!writer.write(image)) {
        std::fprintf(stderr, "draw_artwork: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

// A picture of `width` x `height` logical pixels drawn at twice that.
bool picture(const QString& folder, const char* name, int width, int height, const Drawing& draw)
{
    const qreal ratio = 2;
    QImage image(int(width * ratio), int(height * ratio), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The painter is scaled by the ratio, so drawing uses logical coordinates: a 128 x 96 picture
    // is stored as 256 x 192 pixels.
    p.scale(ratio, ratio);
    draw(p);
    // The painter is ended before saving, so every drawing step has reached the image.
    p.end();
    return save(image, folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"), ratio);
}

QFont font(qreal pixels, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // The size is set in pixels rather than points, so the text matches the logical picture's
    // size.
    f.setPixelSize(qRound(pixels));
    f.setBold(bold);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication is created, so the tool runs without a display. The application
    // object is still needed for fonts and painting.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Returns 2 for wrong usage and 1 when any picture could not be saved.
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_artwork OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString widgets = out + QStringLiteral("/widgets");
    const QString icons = out + QStringLiteral("/icons");
    // Folder creation is not checked; a missing folder shows up as a write error from save.
    QDir().mkpath(widgets);
    QDir().mkpath(icons);
    bool ok = true;
    // picture is evaluated before && ok, so every picture is attempted even after an earlier
    // failure.
    auto add = [&](const char* name, int w, int h, const Drawing& draw) { ok = picture(widgets, name, w, h, draw) && ok; };

    // The main menu's four buttons.
    const int bw = 128, bh = 96;
    // Each button is drawn in a 128 x 96 logical box, with later shapes painted over earlier ones.
    add("quickButton", bw, bh, [](QPainter& p) {
        card(p, QRectF(14, 14, 50, 66));
        photo(p, QRectF(58, 24, 50, 42), 8);
        bolt(p, QRectF(86, 50, 26, 40));
    });
    add("advancedButton", bw, bh, [](QPainter& p) {
        card(p, QRectF(14, 14, 50, 66));
        gear(p, QPointF(98, 26), 16);
        magnifier(p, QPointF(70, 50), 18);
    });
    add("backupButton", bw, bh, [](QPainter& p) {
        card(p, QRectF(10, 16, 44, 58));
        arrow(p, QPointF(58, 48), QPointF(80, 48), 5);
        card_image_file(p, QRectF(84, 14, 36, 66));
    });
    add("toolButton", bw, bh, [](QPainter& p) {
        card(p, QRectF(16, 14, 50, 66));
        wrench(p, QRectF(62, 26, 52, 52));
        check(p, QRectF(92, 60, 26, 26));
    });

    // The banner and the side picture of the main menu.
    add("horizontalLabel", 360, 60, [](QPainter& p) {
        emblem(p, QRectF(4, 4, 52, 52));
        p.setPen(deep);
        p.setFont(font(36, true));
        // The name sits to the right of the 52-pixel emblem, centred vertically in the 60-pixel
        // banner.
        p.drawText(QRectF(66, 0, 290, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tidewhistle"));
    });
    add("verticalLabel", 150, 380, [](QPainter& p) {
        QLinearGradient sky(QPointF(0, 0), QPointF(0, 380));
        sky.setColorAt(0, QColor(0xe8, 0xf4, 0xfa));
        sky.setColorAt(1, QColor(0xc4, 0xe3, 0xf0));
        p.setPen(Qt::NoPen);
        p.setBrush(sky);
        p.drawRoundedRect(QRectF(0, 0, 150, 380), 10, 10);
        // Three tilted photos fan down the pale panel, above a card and a sea band at the bottom.
        photo(p, QRectF(20, 30, 70, 56), -12);
        photo(p, QRectF(60, 80, 70, 56), 10);
        photo(p, QRectF(24, 140, 70, 56), -4);
        card(p, QRectF(44, 210, 62, 82));
        p.setBrush(QColor(0x2a, 0x9d, 0x8f, 200));
        QPainterPath sea_path;
        sea_path.moveTo(0, 300);
        sea_path.cubicTo(40, 285, 90, 320, 150, 296);
        sea_path.lineTo(150, 370);
        // The sea's lower corners use the panel's 10-pixel radius.
        sea_path.quadTo(150, 380, 140, 380);
        sea_path.lineTo(10, 380);
        sea_path.quadTo(0, 380, 0, 370);
        sea_path.closeSubpath();
        p.drawPath(sea_path);
        waves(p, QRectF(10, 318, 130, 52), 3, foam);
    });

    // The pages' header icons.
    const int hs = 48;
    add("DriveListPage_iconLabel", hs, hs, [](QPainter& p) {
        card(p, QRectF(4, 4, 28, 38));
        // The second card, in the deep colour, is drawn over part of the first.
        card(p, QRectF(18, 10, 26, 34), deep);
    });
    add("OptionPage_iconLabel", hs, hs, [](QPainter& p) {
        card(p, QRectF(2, 4, 26, 36));
        sliders(p, QRectF(20, 18, 26, 26));
    });
    add("RecoverPage_iconLabel", hs, hs, [](QPainter& p) {
        card(p, QRectF(3, 3, 28, 38));
        magnifier(p, QPointF(28, 26), 10);
    });
    add("ResultPage_iconLabel", hs, hs, [](QPainter& p) {
        photo(p, QRectF(3, 6, 26, 21), -6);
        photo(p, QRectF(19, 10, 26, 21), 6);
        photo(p, QRectF(9, 24, 26, 21), -2);
    });
    add("FolderPage_iconLabel", hs, hs, [](QPainter& p) { folder(p, QRectF(3, 7, 42, 34)); });
    add("SavePage_iconLabel", hs, hs, [](QPainter& p) {
        folder(p, QRectF(3, 14, 42, 32));
        photo(p, QRectF(14, 2, 22, 18), 8);
        // The arrow runs from the photo down into the folder.
        arrow(p, QPointF(24, 14), QPointF(24, 34), 3, deep);
    });
    add("RecoveryFinalPage_iconLabel", hs, hs, [](QPainter& p) {
        photo(p, QRectF(3, 5, 34, 28), -5);
        check(p, QRectF(24, 24, 21, 21));
    });
    add("ToolPage_iconLabel", hs, hs, [](QPainter& p) {
        card(p, QRectF(3, 3, 28, 38));
        wrench(p, QRectF(20, 16, 26, 26));
    });
    add("TestOptionPage_iconLabel", hs, hs, [](QPainter& p) {
        card(p, QRectF(3, 3, 28, 38));
        check(p, QRectF(23, 23, 22, 22));
    });
    add("ImagePage_iconLabel", hs, hs, [](QPainter& p) {
        card_image_file(p, QRectF(8, 3, 32, 42));
    });
    add("SaveImagePage_iconLabel", hs, hs, [](QPainter& p) {
        card(p, QRectF(2, 8, 20, 28));
        arrow(p, QPointF(21, 24), QPointF(30, 24), 3);
        document(p, QRectF(30, 6, 16, 34));
    });
    add("ImageFinalPage_iconLabel", hs, hs, [](QPainter& p) {
        card_image_file(p, QRectF(4, 3, 30, 40));
        check(p, QRectF(24, 24, 21, 21));
    });

    // The tool page's two choices and the drive visit page's side pictures.
    const int ts = 64;
    add("ToolPage_eraseLabel", ts, ts, [](QPainter& p) {
        card(p, QRectF(6, 4, 38, 52));
        eraser(p, QRectF(26, 30, 36, 30));
    });
    add("ToolPage_testLabel", ts, ts, [](QPainter& p) {
        card(p, QRectF(6, 4, 38, 52));
        check(p, QRectF(32, 32, 28, 28));
    });
    // The test's end when it found errors or could not run, and when it was
    // not run to the end: no tick there.
    add("ToolPage_testErrorsLabel", ts, ts, [](QPainter& p) {
        card(p, QRectF(6, 4, 38, 52));
        warning_mark(p, QRectF(32, 32, 28, 28));
    });
    add("ToolPage_untestedLabel", ts, ts, [](QPainter& p) { card(p, QRectF(6, 4, 38, 52)); });
    add("leftBinLabel", ts, ts, [](QPainter& p) { card(p, QRectF(12, 4, 42, 56)); });
    add("rightBinLabel", ts, ts, [](QPainter& p) {
        card_image_file(p, QRectF(12, 4, 40, 56));
    });
    add("checkLabel", ts, ts, [](QPainter& p) { check(p, QRectF(8, 8, 48, 48)); });
    add("eraseLabel", ts, ts, [](QPainter& p) { eraser(p, QRectF(4, 10, 56, 44)); });

    // Small pictures: the refresh button and the card image drive icon.
    add("refreshButton", 24, 24, [](QPainter& p) { circular_arrows(p, QRectF(1, 1, 22, 22)); });
    add("cib", 48, 48, [](QPainter& p) {
        card_image_file(p, QRectF(7, 2, 34, 44));
    });

    // The program icon at each size of the icon theme.
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Icons are drawn at their exact pixel size, without the 2x scale that picture applies,
        // and with a margin of 1/32 of the size on each side: 1 pixel at 32 and 8 at 256.
        emblem(p, QRectF(0, 0, size, size).adjusted(size / 32.0, size / 32.0, -size / 32.0, -size / 32.0));
        p.end();
        // Saved at ratio 1, so no pixel-ratio entry is written.
        ok = save(image, icons + QStringLiteral("/tidewhistle_%1.png").arg(size), 1) && ok;
    }
    // Exits with 1 if any picture or icon failed to save.
    return ok ? 0 : 1;
}
