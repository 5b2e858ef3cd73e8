/*
 * Builds the help strip and its close button. The constructor lays out a row of help icon, text
 * label and close button. With ownLayout that row is the frame's layout and its label takes the
 * text. Otherwise the row tops a column whose second, separate label takes the text, and the row's
 * own label stays empty. Pressing the cross hides the strip and emits closed. CloseButton paints
 * itself: a red disc with a white cross while hovered, and a plain cross in the tool-tip text
 * colour otherwise.
 */
#include "widgets/tooltip_widget.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

QLabel* text_label(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setOpenExternalLinks(true);
    label->setTextFormat(Qt::RichText);
    return label;
}

} // namespace

TooltipWidget::TooltipWidget(QWidget* parent, bool ownLayout, const QString& text) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);

    // Without ownLayout the row is made parentless so that the column below can adopt it, since a
    // widget takes only one top-level layout.
    auto* row = ownLayout ? new QHBoxLayout(this) : new QHBoxLayout;
    const int icon_size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    auto* icon = new QLabel(this);
    const QIcon help = QIcon::fromTheme(QStringLiteral("help-contents"),
                                        style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this));
    // The theme's help icon, or the style's question icon where the theme has none, at the style's
    // small icon size and the widget's pixel ratio.
    icon->setPixmap(help.pixmap(QSize(icon_size, icon_size), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel* row_label = text_label(this);
    row->addWidget(row_label, 1);
    auto* button = new CloseButton(this);
    row->addWidget(button, 0, Qt::AlignTop);

    if (ownLayout) {
        label = row_label;
    } else {
        label = text_label(this);
        label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        auto* column = new QVBoxLayout(this);
        column->addLayout(row);
        column->addWidget(label, 1);
    }
    set_text(text);
    // Pressed rather than clicked: the strip goes at once, not on release.
    connect(button, &QAbstractButton::pressed, this, &QWidget::hide);
    connect(button, &QAbstractButton::pressed, this, &TooltipWidget::closed);
}

QString TooltipWidget::text() const
{
    return label->text();
}

void TooltipWidget::set_text(const QString& text)
{
    label->setText(text);
    // An empty text hides the whole strip, not only the label.
    setVisible(!text.isEmpty());
}

CloseButton::CloseButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(20, 16);
    // No focus, so clicking the cross never takes focus from the page's controls.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(tr("Close"));
}

void CloseButton::enterEvent(QEnterEvent* event)
{
    hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CloseButton::leaveEvent(QEvent* event)
{
    hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A square 4 pixels smaller than the short side, centred. At the fixed 20 by 16 size, side is
    // 12, and box spans x 4 to 16 and y 2 to 14.
    const qreal side = qMin(width(), height()) - 4;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    if (hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd0, 0x40, 0x40));
        painter.drawEllipse(box);
    }
    painter.setPen(QPen(hovered ? QColor(Qt::white) : palette().color(QPalette::ToolTipText), 1.5, Qt::SolidLine,
                        Qt::RoundCap));
    // The cross fills the middle half of the box, inset by a quarter of side: 3 pixels for side
    // 12.
    const QRectF cross = box.adjusted(side / 4, side / 4, -side / 4, -side / 4);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}
