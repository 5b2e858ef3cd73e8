#include "widgets/url_label.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

UrlLabel::UrlLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
}

void UrlLabel::setText(const QString& text)
{
    words = text;
    if (address.isEmpty())
        address = text;
    colorize(QStringLiteral("#0000FF"));
}

void UrlLabel::setUrl(const QString& url)
{
    address = url;
}

void UrlLabel::colorize(const QString& color)
{
    QLabel::setText(QStringLiteral("<u><font color=\"%1\">%2</font></u>").arg(color, words));
}

void UrlLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (pixmap().isNull())
            colorize(QStringLiteral("#800080"));
        QDesktopServices::openUrl(QUrl(address));
    }
    QLabel::mouseReleaseEvent(event);
}

// The pointing hand belongs to the label alone: an application-wide cursor
// would stay behind when the label is hidden under the pointer.
void UrlLabel::enterEvent(QEnterEvent* event)
{
    setCursor(Qt::PointingHandCursor);
    QLabel::enterEvent(event);
}

void UrlLabel::leaveEvent(QEvent* event)
{
    unsetCursor();
    QLabel::leaveEvent(event);
}
