#include "widgets/url_label.h"

#include "widgets/color_contrast.h"

#include <QDesktopServices>
#include <QEvent>
#include <QMouseEvent>
#include <QUrl>

namespace {

// Text of at least this contrast with its background reads well.
constexpr double readable_contrast = 4.5;

} // namespace

UrlLabel::UrlLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
}

void UrlLabel::setText(const QString& text)
{
    words = text;
    if (address.isEmpty())
        address = text;
    visited = false;
    colorize(QStringLiteral("#0000FF"));
}

void UrlLabel::setUrl(const QString& url)
{
    address = url;
}

void UrlLabel::colorize(const QString& color)
{
    asked = color;
    const QColor shown = shown_color();
    // The colour as asked where it reads well, in the words it was asked in.
    const QString name = shown == QColor(asked) ? asked : shown.name();
    QLabel::setText(QStringLiteral("<u><font color=\"%1\">%2</font></u>").arg(name, words));
}

QColor UrlLabel::shown_color() const
{
    const QColor background = palette().color(backgroundRole());
    if (contrast_ratio(QColor(asked), background) >= readable_contrast)
        return QColor(asked);
    const QColor link = palette().color(visited ? QPalette::LinkVisited : QPalette::Link);
    if (contrast_ratio(link, background) >= readable_contrast)
        return link;
    // The palette's own link colour is no better: a shade of it towards
    // white on a dark background, towards black on a light one.
    const QColor far = contrast_ratio(Qt::white, background) > contrast_ratio(Qt::black, background)
                           ? QColor(Qt::white)
                           : QColor(Qt::black);
    for (int step = 1; step < 10; ++step) {
        const QColor shade = mixed_color(link, far, step / 10.0);
        if (contrast_ratio(shade, background) >= readable_contrast)
            return shade;
    }
    return far;
}

void UrlLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (pixmap().isNull()) {
            visited = true;
            colorize(QStringLiteral("#800080"));
        }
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

void UrlLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A new palette (the user's theme changed, or the label moved onto
    // another background): the colour is chosen again.
    if (event->type() == QEvent::PaletteChange && !asked.isEmpty() && pixmap().isNull())
        colorize(asked);
}
