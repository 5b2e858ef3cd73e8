#pragma once
// A label that looks and acts like a web link: underlined link blue, a
// pointing hand over it, visited purple once clicked, and a left click opens
// its address with the desktop. On a background where those colours would
// be hard to read (a dark palette) it takes the palette's link colours, or
// a lighter shade of them, and it follows a palette change while it runs.

#include <QColor>
#include <QLabel>
#include <QString>

class UrlLabel : public QLabel {
    Q_OBJECT

public:
    explicit UrlLabel(QWidget* parent = nullptr);

    // Hides QLabel's: the words shown; they become the address too when it
    // has none yet.
    void setText(const QString& text);
    void setUrl(const QString& url);
    // Shows the words in `color`, or in a readable link colour where `color`
    // would be hard to read on the label's background.
    void colorize(const QString& color);
    QString text() const { return words; }
    QString url() const { return address; }

    // The colour the words are shown in.
    QColor shown_color() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString words;
    QString address;
    QString asked; // the colour colorize was given
    bool visited = false;
};
