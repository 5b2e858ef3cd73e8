/*
 * Keeps a three-column log table of icon, time and text. message() appends rows, keeps at most
 * max_rows of them and scrolls once per burst through a zero-delay timer. The information, warning
 * and critical slots each call message() with the style's icon for their kind. The context menu
 * offers Clear, which empties the table.
 */
#include "widgets/message_widget.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QTime>
#include <QTimer>

MessageWidget::MessageWidget(QWidget* parent) : QTableWidget(parent), context_menu(new QMenu(this))
{
    verticalHeader()->hide();
    setColumnCount(3);
    setHorizontalHeaderLabels({QString(), QCoreApplication::translate("LibTidewhistle", "Time"),
                               QCoreApplication::translate("LibTidewhistle", "Message")});
    // With a small icon size of 16 and a 20-pixel font, column 0 is 22 wide and each row is
    // max(16, 20) + 4 = 24 high.
    const int s = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    setIconSize(QSize(s, s));
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    setColumnWidth(0, s + 6);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    // Rows as tall as the icon, and never shorter than a line of text.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(std::max(s, fontMetrics().height()) + 4);
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setWordWrap(false);

    auto* clear_action = new QAction(QCoreApplication::translate("LibTidewhistle", "Clear"), this);
    connect(clear_action, &QAction::triggered, this, &MessageWidget::clear);
    context_menu->addAction(clear_action);
}

void MessageWidget::message(const QIcon& icon, const QString& text)
{
    // At 100 rows the oldest row is removed before the new one goes in, so the count stays at 100.
    if (rowCount() >= max_rows)
        removeRow(0);
    const int row = rowCount();
    insertRow(row);
    auto* icon_item = new QTableWidgetItem(icon, QString());
    // The time is when the message arrives, in the locale's short format.
    auto* time_item = new QTableWidgetItem(QLocale().toString(QTime::currentTime(), QLocale::ShortFormat));
    time_item->setTextAlignment(Qt::AlignCenter);
    auto* text_item = new QTableWidgetItem(text);
    // A long message is cut at the list's edge; the whole of it shows on
    // hover, as written (card names may hold markup).
    text_item->setToolTip(QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped()));
    // Items are only enabled, so they can be neither selected nor edited.
    for (QTableWidgetItem* item : {icon_item, time_item, text_item})
        item->setFlags(Qt::ItemIsEnabled);
    setItem(row, 0, icon_item);
    setItem(row, 1, time_item);
    setItem(row, 2, text_item);
    // One scroll for a burst of messages.
    if (!scroll_pending) {
        scroll_pending = true;
        // The table is the timer's context, so the scroll is dropped if the table has been
        // deleted. The flag is reset first so that later messages schedule a new scroll.
        QTimer::singleShot(0, this, [this] {
            scroll_pending = false;
            scrollToBottom();
        });
    }
}

void MessageWidget::information(QString text)
{
    // The icon comes from the application's style, not from this widget's.
    message(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation), text);
}

void MessageWidget::warning(QString text)
{
    message(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning), text);
}

void MessageWidget::critical(QString text)
{
    message(QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical), text);
}

void MessageWidget::clear()
{
    // Setting the row count to 0 keeps the three columns and their headers.
    setRowCount(0);
}

void MessageWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // exec blocks until the menu closes.
    context_menu->exec(event->globalPos());
}
