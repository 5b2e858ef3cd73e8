/*
 * Paints a QString of binary digits across the label and rotates it on a QBasicTimer. Each tick
 * adds step pixels to the position; when the position is a whole multiple of the front digit's
 * advance, the last digit moves to the front and the position returns to 0. Resizing either grows
 * the string with digits of the current mode or cuts it to the room between the icons' centres.
 * Font changes re-measure the advances that both of these steps divide by.
 */
#include "widgets/draw_bin_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QTimerEvent>

#include <algorithm>

DrawBinLabel::DrawBinLabel(QWidget* parent) : QLabel(parent)
{
    reset();
    setFont(QFont(QStringLiteral("Times"), 14));
    measure();
    setFixedHeight(128);
}

DrawBinLabel::~DrawBinLabel()
{
    stop();
}

void DrawBinLabel::setIcons(const QPixmap& left, const QPixmap& right)
{
    left_icon = left;
    right_icon = right;
    update();
}

void DrawBinLabel::measure()
{
    const QFontMetrics fm(font());
    metrics.zero = fm.boundingRect(QLatin1Char('0'));
    metrics.one = fm.boundingRect(QLatin1Char('1'));
    zero_left_bearing = fm.leftBearing(QLatin1Char('0'));
    zero_right_bearing = fm.rightBearing(QLatin1Char('0'));
    one_left_bearing = fm.leftBearing(QLatin1Char('1'));
    one_right_bearing = fm.rightBearing(QLatin1Char('1'));
}

void DrawBinLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        measure();
    QLabel::changeEvent(event);
}

int DrawBinLabel::advance(QChar digit) const
{
    const int width = digit == QLatin1Char('0')
        ? metrics.zero.width() + zero_left_bearing + zero_right_bearing
        : metrics.one.width() + one_left_bearing + one_right_bearing;
    // Box width plus both bearings: a 0 that is 8 pixels wide with bearings of 1 advances 10; a
    // width of 0 or less becomes 1.
    return std::max(1, width);
}

void DrawBinLabel::setSpeedDigit()
{
    step = advance(QLatin1Char('0'));
}

void DrawBinLabel::start(int msec)
{
    // A running timer is left alone, so a new interval takes effect only after stop().
    if (!timer.isActive())
        timer.start(msec, this);
}

void DrawBinLabel::stop()
{
    timer.stop();
}

void DrawBinLabel::reset()
{
    stop();
    moved = 0;
    update();
}

QChar DrawBinLabel::next_digit(int& run_index) const
{
    switch (mode) {
    case Zeros:
        return QLatin1Char('0');
    case RunsOfEight: {
        // Run indexes 0 to 7 give zeros and 8 to 15 give ones, so each growth starts with zeros.
        const bool zero = run_index % 16 < 8;
        ++run_index;
        return QLatin1Char(zero ? '0' : '1');
    }
    case RandomBits:
        return QLatin1Char(QRandomGenerator::global()->bounded(2) ? '1' : '0');
    default:
        return QChar();
    }
}

void DrawBinLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    const int d = advance(QLatin1Char('0'));
    const int room = event->size().width() - left_icon.deviceIndependentSize().toSize().width() / 2
        - right_icon.deviceIndependentSize().toSize().width() / 2;
    if (event->size().width() > event->oldSize().width()) {
        const qint64 covered = static_cast<qint64>(band.size()) * d;
        int run_index = 0;
        // Appends until the digits fill the room, counting each digit at the width of a 0: with a
        // room of 100 and five digits of 10 pixels, five more are added.
        for (qint64 x = room; x > covered; x -= d) {
            const QChar digit = next_digit(run_index);
            if (digit.isNull())
                break;
            band.append(digit);
        }
    } else if (!band.isEmpty()) {
        // Rounds up so the digits still reach the edge: a room of 95 with 10-pixel digits keeps
        // 10; at least one digit is always kept.
        const qsizetype keep = std::max<qsizetype>(1, (std::max(room, 0) + d - 1) / d);
        if (keep < band.size())
            band.truncate(keep);
    }
}

void DrawBinLabel::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer.timerId()) {
        QLabel::timerEvent(event);
        return;
    }
    if (band.isEmpty()) {
        update();
        return;
    }
    const int w = advance(band.front());
    // With step 1 and a 10-pixel digit in front, the rotation comes every tenth tick.
    if (moved % w == 0) {
        band.prepend(band.back());
        band.chop(1);
        moved = 0;
    }
    update();
    moved += step;
}

void DrawBinLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int left_width = left_icon.deviceIndependentSize().toSize().width();
    const int right_width = right_icon.deviceIndependentSize().toSize().width();
    QLinearGradient gradient(left_width / 2, 0, width() - right_width / 2, metrics.zero.height());
    gradient.setColorAt(0.0, QColor(83, 217, 255));
    gradient.setColorAt(0.1, QColor(77, 194, 255));
    gradient.setColorAt(0.4, QColor(3, 56, 137));
    gradient.setColorAt(0.9, QColor(77, 194, 255));
    gradient.setColorAt(1.0, QColor(83, 217, 255));
    painter.setPen(QPen(QBrush(gradient), 1));
    painter.setFont(font());
    // The text starts at the left icon's centre plus the scroll position, and half a 0 further on
    // shaken frames.
    const int x = left_width / 2 + moved + (half_shift ? metrics.zero.width() / 2 : 0);
    painter.drawText(x, height() / 2, band);
    if (mode == Zeros)
        half_shift = !half_shift;
    // The icons are drawn after the text so they cover the band's ends.
    if (!left_icon.isNull())
        painter.drawPixmap(0, 0, left_icon);
    if (!right_icon.isNull())
        painter.drawPixmap(width() - right_width, 0, right_icon);
}
