#pragma once
// A label that looks and acts like a web link: underlined link blue, a
// pointing hand over it, visited purple once clicked, and a left click opens
// its address with the desktop.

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
    void colorize(const QString& color);
    QString text() const { return words; }
    QString url() const { return address; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString words;
    QString address;
};
