// The animated labels under the offscreen platform: the film strip's frames
// (composition, sliding in tick by tick, stopping by itself, strip widths,
// the bounded queue, no start before the first resize) and the band of
// binary digits (the digits of each mode, growing and shrinking, rotation,
// a font that reports no width); neither leaves a timer behind.

#include "ui_support.h"
#include "widgets/draw_bin_label.h"
#include "widgets/draw_pix_label.h"

#include <QAbstractEventDispatcher>
#include <QPainter>
#include <QtTest>

namespace {

int timers_of(QObject* object)
{
    return static_cast<int>(QAbstractEventDispatcher::instance()->registeredTimers(object).size());
}

// One tick of the label's own timer; false when it runs none.
bool tick(QObject* label)
{
    const QList<QAbstractEventDispatcher::TimerInfo> timers =
        QAbstractEventDispatcher::instance()->registeredTimers(label);
    if (timers.isEmpty())
        return false;
    QTimerEvent event(timers.first().timerId);
    QCoreApplication::sendEvent(label, &event);
    return true;
}

// Ticks until the label stops its timer; the number of ticks, or -1.
int ticks_until_stopped(QObject* label, int limit = 10000)
{
    for (int n = 0; n < limit; ++n)
        if (!tick(label))
            return n;
    return -1;
}

// Resizes a label as a shown window (a hidden one gets its resize only when shown).
template <typename Label> void resize_shown(Label& label, int width, int height)
{
    label.resize(width, height);
    label.show();
}

// The band as on a machine whose fonts report no glyph widths.
class WidthlessBinLabel : public DrawBinLabel {
protected:
    void measure() override
    {
        metrics = {};
        zero_left_bearing = zero_right_bearing = one_left_bearing = one_right_bearing = 0;
    }
};

QPixmap solid(int width, int height, QColor colour)
{
    QPixmap pixmap(width, height);
    pixmap.fill(colour);
    return pixmap;
}

} // namespace

class AnimatedLabelsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { scope = std::make_unique<ui_support::UiTestScope>(); }
    void cleanup() { scope.reset(); }

    void frame_holds_the_picture_data();
    void frame_holds_the_picture();
    void empty_frame_has_perforations();
    void frames_slide_in_data();
    void frames_slide_in();
    void strip_widths_data();
    void strip_widths();
    void starts_after_its_first_resize();
    void queue_stays_bounded();
    void reset_stops_and_empties();

    void digits_of_each_mode_data();
    void digits_of_each_mode();
    void band_grows_and_shrinks_data();
    void band_grows_and_shrinks();
    void band_rotates();
    void font_without_width();
    void band_runs_and_stops();

private:
    std::unique_ptr<ui_support::UiTestScope> scope;
};

void AnimatedLabelsTest::frame_holds_the_picture_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("drawn");
    QTest::newRow("wide: 400 x 200") << QSize(400, 200) << QRect(10, 45, 100, 50);
    QTest::newRow("tall: 100 x 300") << QSize(100, 300) << QRect(43, 20, 33, 100);
    QTest::newRow("square and small") << QSize(50, 50) << QRect(10, 20, 100, 100);
}

void AnimatedLabelsTest::frame_holds_the_picture()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, drawn);
    DrawPixLabel label;
    const QImage frame = label.compose_frame(solid(picture.width(), picture.height(), Qt::red)).toImage();
    QCOMPARE(frame.size(), QSize(120, 140));
    const QRgb red = qRgb(255, 0, 0);
    for (const QPoint& inside : {drawn.topLeft(), drawn.bottomRight(), drawn.center()})
        QCOMPARE(frame.pixel(inside), red);
    for (const QPoint& outside : {drawn.topLeft() - QPoint(1, 0), drawn.topLeft() - QPoint(0, 1),
                                  drawn.bottomRight() + QPoint(1, 0), drawn.bottomRight() + QPoint(0, 1)})
        QVERIFY(frame.pixel(outside) != red);
}

void AnimatedLabelsTest::empty_frame_has_perforations()
{
    DrawPixLabel label;
    const QImage frame = label.empty_frame().toImage();
    QCOMPARE(frame.size(), QSize(120, 140));
    QCOMPARE(label.height(), 140);
    // The holes of the 30 x 20 cells, top and bottom edge, and black between.
    QCOMPARE(frame.pixel(12, 9), qRgb(255, 255, 255));
    QCOMPARE(frame.pixel(42, 9), qRgb(255, 255, 255));
    QCOMPARE(frame.pixel(12, 129), qRgb(255, 255, 255));
    QCOMPARE(frame.pixel(5, 0), qRgb(101, 101, 101));
    QCOMPARE(frame.pixel(60, 70), qRgb(0, 0, 0));
}

void AnimatedLabelsTest::frames_slide_in_data()
{
    QTest::addColumn<bool>("whole_frames");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("ticks");
    // A tick draws a frame into the strip, 120 ticks slide it in by one
    // pixel each, and one more finds nothing left and stops.
    QTest::newRow("one picture, a pixel a tick") << false << 1 << 122;
    QTest::newRow("two pictures") << false << 2 << 243;
    QTest::newRow("one picture, a frame a tick") << true << 1 << 3;
    QTest::newRow("three pictures, a frame a tick") << true << 3 << 7;
}

void AnimatedLabelsTest::frames_slide_in()
{
    QFETCH(bool, whole_frames);
    QFETCH(int, pictures);
    QFETCH(int, ticks);
    DrawPixLabel label;
    resize_shown(label, 480, 140);
    if (whole_frames)
        label.setSpeedThumbSize();
    for (int i = 0; i < pictures; ++i)
        label.enqueueImage(solid(80, 60, Qt::green));
    QVERIFY(label.is_running());
    QCOMPARE(ticks_until_stopped(&label), ticks);
    QVERIFY(!label.is_running());
    QCOMPARE(timers_of(&label), 0);
    QCOMPARE(label.scroll_offset(), 120 * pictures);
    QVERIFY(!label.is_sliding());
    // The newest frame stands at the label's left edge.
    const QImage shown = label.grab().toImage();
    QCOMPARE(shown.pixel(60, 70), qRgb(0, 255, 0));
}

void AnimatedLabelsTest::strip_widths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("strip");
    QTest::newRow("500") << 500 << 720;
    QTest::newRow("480") << 480 << 720;
    QTest::newRow("121") << 121 << 360;
    QTest::newRow("1") << 1 << 240;
}

void AnimatedLabelsTest::strip_widths()
{
    QFETCH(int, width);
    QFETCH(int, strip);
    DrawPixLabel label;
    resize_shown(label, width, 140);
    QCOMPARE(qRound(label.film_strip().deviceIndependentSize().width()), strip);
    QCOMPARE(label.frame_slots(), strip / 120);
}

void AnimatedLabelsTest::starts_after_its_first_resize()
{
    DrawPixLabel label;
    label.enqueueImage(solid(10, 10, Qt::blue));
    label.start(11);
    // No strip yet: the picture waits and no timer runs.
    QVERIFY(!label.is_running());
    QCOMPARE(timers_of(&label), 0);
    QCOMPARE(label.queued(), 1);
    resize_shown(label, 300, 140);
    QVERIFY(label.is_running());
    QVERIFY(ticks_until_stopped(&label) > 0);
    QCOMPARE(label.queued(), 0);
}

void AnimatedLabelsTest::queue_stays_bounded()
{
    DrawPixLabel label;
    resize_shown(label, 480, 140);
    for (int i = 0; i < 1000; ++i)
        label.enqueueImage(solid(40, 30, QColor::fromHsv(i % 360, 255, 255)));
    QCOMPARE(label.queued(), DrawPixLabel::max_queued);
    QVERIFY(ticks_until_stopped(&label, 100000) > 0);
    QCOMPARE(label.queued(), 0);
}

void AnimatedLabelsTest::reset_stops_and_empties()
{
    DrawPixLabel label;
    resize_shown(label, 480, 140);
    for (int i = 0; i < 3; ++i)
        label.enqueueImage(solid(40, 30, Qt::yellow));
    for (int i = 0; i < 50; ++i)
        tick(&label);
    label.reset();
    QVERIFY(!label.is_running());
    QCOMPARE(timers_of(&label), 0);
    QCOMPARE(label.queued(), 0);
    QCOMPARE(label.scroll_offset(), 0);
    QCOMPARE(label.frame_slots(), 6);
    // Nothing of the strip shows after a reset.
    QVERIFY(label.grab().toImage().pixel(60, 70) != qRgb(255, 255, 0));
}

void AnimatedLabelsTest::digits_of_each_mode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("pattern"); // "?" for random bits
    QTest::newRow("erase: zeros") << int(DrawBinLabel::Zeros) << "00000000000000000000";
    QTest::newRow("read/write test: runs of eight") << int(DrawBinLabel::RunsOfEight) << "00000000111111110000";
    QTest::newRow("read test: random bits") << int(DrawBinLabel::RandomBits) << "????????????????????";
    QTest::newRow("any other value: nothing") << 3 << "";
}

void AnimatedLabelsTest::digits_of_each_mode()
{
    QFETCH(int, mode);
    QFETCH(QString, pattern);
    DrawBinLabel label;
    label.mode = mode;
    const int digit = label.advance(QLatin1Char('0'));
    resize_shown(label, 20 * digit, 128);
    QCOMPARE(label.digits().size(), pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = label.digits().at(i);
        QVERIFY(pattern.at(i) == QLatin1Char('?') ? (c == QLatin1Char('0') || c == QLatin1Char('1'))
                                                  : c == pattern.at(i));
    }
}

void AnimatedLabelsTest::band_grows_and_shrinks_data()
{
    QTest::addColumn<int>("first");  // widths in digits
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("digits"); // after the second
    QTest::newRow("wider appends") << 10 << 25 << 25;
    QTest::newRow("the same width appends nothing") << 10 << 10 << 10;
    QTest::newRow("narrower cuts") << 25 << 10 << 10;
    QTest::newRow("to nothing keeps one digit") << 25 << 0 << 1;
}

void AnimatedLabelsTest::band_grows_and_shrinks()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, digits);
    DrawBinLabel label;
    label.mode = DrawBinLabel::Zeros;
    const int digit = label.advance(QLatin1Char('0'));
    resize_shown(label, first * digit, 128);
    QCOMPARE(label.digits().size(), first);
    resize_shown(label, second * digit, 128);
    QCOMPARE(label.digits().size(), digits);
}

void AnimatedLabelsTest::band_rotates()
{
    DrawBinLabel label;
    label.mode = DrawBinLabel::RandomBits;
    label.setSpeedDigit();
    resize_shown(label, 40 * label.advance(QLatin1Char('0')), 128);
    const QString before = label.digits();
    label.start(50);
    // Each tick moves one digit: the same bits, the last one now first.
    for (int i = 0; i < 5; ++i)
        QVERIFY(tick(&label));
    const QString after = label.digits();
    QCOMPARE(after.size(), before.size());
    QVERIFY((before + before).contains(after));
    label.stop();
}

void AnimatedLabelsTest::font_without_width()
{
    WidthlessBinLabel label;
    label.mode = DrawBinLabel::RunsOfEight;
    label.setFont(QFont(QStringLiteral("Times"), 12));
    label.setSpeedDigit();
    QVERIFY(label.advance(QLatin1Char('0')) >= 1);
    QVERIFY(label.advance(QLatin1Char('1')) >= 1);
    // Growing ends, and ticks over the band neither divide by zero nor hang.
    resize_shown(label, 800, 128);
    QVERIFY(!label.digits().isEmpty());
    QVERIFY(label.digits().size() <= 800);
    label.start(50);
    for (int i = 0; i < 50; ++i)
        QVERIFY(tick(&label));
    label.reset();
    QCOMPARE(label.position(), 0);
}

void AnimatedLabelsTest::band_runs_and_stops()
{
    auto label = std::make_unique<DrawBinLabel>();
    label->setIcons(solid(40, 40, Qt::darkBlue), solid(40, 40, Qt::darkGreen));
    label->setSpeedDigit();
    label->resize(400, 128);
    label->show();
    label->start(50);
    QVERIFY(label->is_running());
    QCOMPARE(timers_of(label.get()), 1);
    label->start(50);
    QCOMPARE(timers_of(label.get()), 1);
    QTest::qWait(200);
    QVERIFY(label->position() > 0);
    // The icons stand over the band at both ends.
    const QImage shown = label->grab().toImage();
    QCOMPARE(shown.pixel(5, 5), QColor(Qt::darkBlue).rgb());
    QCOMPARE(shown.pixel(395, 5), QColor(Qt::darkGreen).rgb());
    label->reset();
    QVERIFY(!label->is_running());
    QCOMPARE(timers_of(label.get()), 0);
    QCOMPARE(label->position(), 0);
    label->start(50);
    label.reset(); // destroyed while running
}

QTEST_MAIN(AnimatedLabelsTest)
#include "test_animated_labels.moc"
