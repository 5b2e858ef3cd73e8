// The message list: the last 100 messages in arrival order, also under a
// burst from a worker thread; the kind's icon, the arrival time in the
// locale's format and the text; cells that cannot be edited or selected; and
// emptying it from its context menu with the headers kept.

#include "ui_support.h"
#include "widgets/message_widget.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QTime>
#include <QtTest>

namespace {

// Reads column 2, the message text, of each row from top to bottom, so the result lists messages
// in the order the rows show them.
QStringList texts(const MessageWidget& list)
{
    QStringList result;
    for (int row = 0; row < list.rowCount(); ++row)
        result.append(list.item(row, 2)->text());
    return result;
}

// Builds "message first" through "message last" inclusive; first 151 and last 250 give 100
// entries.
QStringList numbered(int first, int last)
{
    QStringList result;
    for (int i = first; i <= last; ++i)
        result.append(QStringLiteral("message %1").arg(i));
    return result;
}

// Emits from a worker thread; the queued connection in the test delivers each emission to the
// widget on the thread that owns it.
class Sender : public QObject {
    Q_OBJECT

signals:
    void information(QString text);
};

} // namespace

class MessageWidgetTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every data row, so each row runs in a fresh
    // UiTestScope.
    void init() { scope = std::make_unique<ui_support::UiTestScope>(); }
    void cleanup() { scope.reset(); }
    void keeps_the_last_hundred_data();
    void keeps_the_last_hundred();
    void burst_from_a_worker_thread();
    void rows_show_kind_time_and_text_data();
    void rows_show_kind_time_and_text();
    void clear_keeps_the_headers();

private:
    std::unique_ptr<ui_support::UiTestScope> scope;
};

// Each row gives how many messages arrive and the number of the oldest one kept; 250 arrivals keep
// 250 - 100 + 1 = 151 through 250.
void MessageWidgetTest::keeps_the_last_hundred_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("first");
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("exactly full") << 100 << 1;
    QTest::newRow("the 101st drops the first") << 101 << 2;
    QTest::newRow("many more") << 250 << 151;
}

void MessageWidgetTest::keeps_the_last_hundred()
{
    QFETCH(int, count);
    QFETCH(int, first);
    MessageWidget list;
    // Numbering starts at 1, so once count passes 100 the oldest kept number is count - 99.
    for (int i = 1; i <= count; ++i)
        list.information(QStringLiteral("message %1").arg(i));
    QCOMPARE(texts(list), numbered(first, count));
}

void MessageWidgetTest::burst_from_a_worker_thread()
{
    MessageWidget list;
    list.resize(400, 300);
    list.show();
    Sender sender;
    // QueuedConnection makes every emission run the slot on the list's thread rather than on the
    // worker.
    connect(&sender, &Sender::information, &list, &MessageWidget::information, Qt::QueuedConnection);
    QThread* worker = QThread::create([&sender] {
        for (int i = 0; i < 1000; ++i)
            emit sender.information(QStringLiteral("message %1").arg(i));
    });
    worker->start();
    // Waits up to ten seconds for all 1000 emissions; the thread object is deleted only after wait
    // reports that it finished.
    QVERIFY(worker->wait(10000));
    delete worker;
    // The queued calls are still in the event queue when the worker ends, so this waits until the
    // last one has arrived. The messages are numbered 0 to 999, so 100 rows with "message 999" at
    // the bottom means 900 to 999 are kept.
    QVERIFY(ui_support::wait_until([&] {
        return list.rowCount() == 100 && list.item(99, 2)->text() == QLatin1String("message 999");
    }));
    QCOMPARE(texts(list), numbered(900, 999));
    // Scrolled to the newest once the loop ran.
    QTRY_COMPARE(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
}

// Each row names a MessageWidget slot and the standard icon its row should carry; the icon travels
// as an int and is cast back to StandardPixmap.
void MessageWidgetTest::rows_show_kind_time_and_text_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("icon");
    QTest::newRow("information") << "information" << int(QStyle::SP_MessageBoxInformation);
    QTest::newRow("warning") << "warning" << int(QStyle::SP_MessageBoxWarning);
    QTest::newRow("critical") << "critical" << int(QStyle::SP_MessageBoxCritical);
}

void MessageWidgetTest::rows_show_kind_time_and_text()
{
    QFETCH(QString, kind);
    QFETCH(int, icon);
    MessageWidget list;
    // The time is read before and after the call, so a minute that turns during the call still
    // matches one of the two strings.
    const QString before = QLocale().toString(QTime::currentTime(), QLocale::ShortFormat);
    // The slot is called by name, so kind must spell a MessageWidget slot exactly; the markup in
    // the text shows whether it is kept as written.
    QMetaObject::invokeMethod(&list, kind.toLatin1().constData(), Q_ARG(QString, QStringLiteral("<b>card</b> text")));
    const QString after = QLocale().toString(QTime::currentTime(), QLocale::ShortFormat);
    QCOMPARE(list.rowCount(), 1);
    // QIcon has no equality, so both icons are rendered at the style's small icon size and
    // compared as images.
    const int size = list.style()->pixelMetric(QStyle::PM_SmallIconSize);
    const QImage expected = QApplication::style()
                                ->standardIcon(QStyle::StandardPixmap(icon))
                                .pixmap(size)
                                .toImage();
    QCOMPARE(list.item(0, 0)->icon().pixmap(size).toImage(), expected);
    // Column 0 holds only the icon, with no text beside it.
    QVERIFY(list.item(0, 0)->text().isEmpty());
    const QString time = list.item(0, 1)->text();
    QVERIFY2(time == before || time == after, qPrintable(time));
    QCOMPARE(list.item(0, 1)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(list.item(0, 2)->text(), QStringLiteral("<b>card</b> text"));
    // The hover text shows the markup as written.
    QVERIFY(list.item(0, 2)->toolTip().contains(QStringLiteral("&lt;b&gt;card&lt;/b&gt;")));
    // Every one of the three cells is checked, not just the text cell.
    for (int column = 0; column < 3; ++column) {
        const Qt::ItemFlags flags = list.item(0, column)->flags();
        QVERIFY(!(flags & Qt::ItemIsEditable));
        QVERIFY(!(flags & Qt::ItemIsSelectable));
    }
    // Besides the item flags, the view itself allows neither selection nor editing.
    QCOMPARE(list.selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(list.editTriggers(), QAbstractItemView::NoEditTriggers);
    // A row is never shorter than its text.
    QVERIFY(list.rowHeight(0) >= list.fontMetrics().height());
}

void MessageWidgetTest::clear_keeps_the_headers()
{
    MessageWidget list;
    for (int i = 0; i < 5; ++i)
        list.warning(QStringLiteral("message %1").arg(i));
    // The context menu holds exactly one action, Clear.
    const QList<QAction*> actions = list.menu()->actions();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first()->text(), QStringLiteral("Clear"));
    // trigger runs the action directly, without opening the menu.
    actions.first()->trigger();
    QCOMPARE(list.rowCount(), 0);
    // Clearing removes only the rows: the three columns, their header labels and the hidden
    // vertical header remain.
    QCOMPARE(list.columnCount(), 3);
    QCOMPARE(list.horizontalHeaderItem(1)->text(), QStringLiteral("Time"));
    QCOMPARE(list.horizontalHeaderItem(2)->text(), QStringLiteral("Message"));
    QVERIFY(list.verticalHeader()->isHidden());
    // After clearing, new messages are added again from row 0.
    list.information(QStringLiteral("after"));
    QCOMPARE(texts(list), QStringList{"after"});
}

QTEST_MAIN(MessageWidgetTest)
#include "test_message_widget.moc"
