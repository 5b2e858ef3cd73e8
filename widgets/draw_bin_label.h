#pragma once
// A band of binary digits scrolling right between two icons while a card is
// erased, tested or backed up. The digits tell the kind of work: zeros for
// erasing (shaking by half a digit), random bits for reading, runs of eight
// zeros and eight ones for the read/write test.
//
// A font that reports no width (a machine without fonts) still gives each
// digit an advance of one pixel, so growing the band and scrolling it never
// divide by zero or loop without end.

#include <QBasicTimer>
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QString>

class DrawBinLabel : public QLabel {
    Q_OBJECT

public:
    enum Mode : int { Zeros = 0, RandomBits = -1, RunsOfEight = 8 };

    explicit DrawBinLabel(QWidget* parent = nullptr);
    ~DrawBinLabel() override;

    void setIcons(const QPixmap& left, const QPixmap& right);
    // One digit per tick.
    void setSpeedDigit();
    void start(int msec);
    void stop();
    // Stops and scrolls back; the digits stay.
    void reset();

    // The kind of digits appended when the band grows; set by the owner
    // before the page shows. Other values append nothing.
    int mode = RandomBits;

    bool is_running() const { return timer.isActive(); }
    const QString& digits() const { return band; }
    int position() const { return moved; }
    // Pixels one digit takes, at least 1.
    int advance(QChar digit) const;

    // The bounding boxes of "0" and "1" in the label's font.
    struct sizeFontBinary {
        QRect zero;
        QRect one;
    };

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Reads the digits' boxes and bearings from the font (again on every
    // font change); a font without glyph widths leaves them all 0.
    virtual void measure();

    sizeFontBinary metrics;
    int zero_left_bearing = 0;
    int zero_right_bearing = 0;
    int one_left_bearing = 0;
    int one_right_bearing = 0;

private:
    QChar next_digit(int& run_index) const;

    QPixmap left_icon;
    QPixmap right_icon;
    QString band;
    int moved = 0;
    int step = 1;
    QBasicTimer timer;
    // Erasing zeros shake: every other frame they stand half a digit right.
    bool half_shift = false;
};
