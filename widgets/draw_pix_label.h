#pragma once
// A film strip: each picture queued becomes a film frame that slides in from
// the label's left edge and pushes the earlier frames to the right. The
// frames are composed once when queued and drawn once into a strip that is
// at most two frames wider than the label; a tick moves an offset only.
//
// The strip exists from the first resize on; pictures queued before then
// wait, and the animation starts with it. The queue is bounded: when
// pictures come faster than frames can slide in, the oldest waiting ones
// give way, so memory stays flat however many files a recovery finds.

#include <QBasicTimer>
#include <QLabel>
#include <QPixmap>
#include <QQueue>
#include <QSize>

class DrawPixLabel : public QLabel {
    Q_OBJECT

public:
    static constexpr int max_queued = 32;

    explicit DrawPixLabel(QWidget* parent = nullptr);
    DrawPixLabel(QWidget* parent, const QSize& thumbnail, const QSize& perforation, int margin);
    ~DrawPixLabel() override;

    // Composes a frame for the picture, queues it, and runs the animation.
    void enqueueImage(const QPixmap& picture);
    // The oldest queued frame; false (and the timer stopped) when none waits.
    bool dequeueImage(QPixmap& frame);
    void start(int msec);
    void stop();
    // Stops, empties the queue and scrolls the strip out of sight.
    void reset();
    // A whole frame per tick.
    void setSpeedThumbSize();

    bool is_running() const { return timer.isActive(); }
    int queued() const { return static_cast<int>(queue.size()); }
    int frame_slots() const { return slot_count; }
    int scroll_offset() const { return offset; }
    bool is_sliding() const { return sliding != 0; }
    QSize frame_size() const { return frame; }
    const QPixmap& empty_frame() const { return frame_image; }
    const QPixmap& film_strip() const { return strip; }
    // A frame as enqueueImage composes it.
    QPixmap compose_frame(const QPixmap& picture) const;

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void init();
    void SetupUI();
    void CreateBasicImage();
    QPixmap new_strip(int width) const;

    QQueue<QPixmap> queue;
    QBasicTimer timer;
    QSize thumbnail{100, 100};
    QSize frame;
    QSize perforation{30, 20};
    int side_margin = 10;
    QPixmap frame_image;
    QPixmap strip;
    int slot_count = 0;
    int sliding = 0;
    int offset = 0;
    int step = 1;
};
