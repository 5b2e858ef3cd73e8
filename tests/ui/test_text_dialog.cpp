// The text dialog: two thirds of its parent's size, the text shown as
// written (plain, even when it looks like markup), readable and selectable
// but not editable, thousands of lines, and OK closes it.

#include "ui_support.h"
#include "widgets/text_dialog.h"
#include "wizard/visit_report.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

class TextDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() { scope = std::make_unique<ui_support::UiTestScope>(); }
    void cleanup() { scope.reset(); }
    void size_follows_the_parent_data();
    void size_follows_the_parent();
    void text_as_written();
    void thousands_of_lines();
    void long_first_line_whole();
    void ok_closes();

private:
    std::unique_ptr<ui_support::UiTestScope> scope;
};

void TextDialogTest::size_follows_the_parent_data()
{
    QTest::addColumn<QSize>("parent");
    QTest::addColumn<QSize>("dialog");
    QTest::newRow("600 x 450") << QSize(600, 450) << QSize(400, 300);
    QTest::newRow("760 x 570") << QSize(760, 570) << QSize(507, 380);
}

void TextDialogTest::size_follows_the_parent()
{
    QFETCH(QSize, parent);
    QFETCH(QSize, dialog);
    QWidget window;
    window.resize(parent);
    TextDialog text(&window);
    QCOMPARE(text.size(), dialog);
    QCOMPARE(text.windowTitle(), QCoreApplication::applicationName());
}

void TextDialogTest::text_as_written()
{
    QWidget window;
    window.resize(600, 450);
    TextDialog dialog(&window);
    const QString text = QStringLiteral("sector 12: <b>read</b> error & more\nsector 13: read error");
    dialog.set_text(text);
    QCOMPARE(dialog.text(), text);
    QCOMPARE(dialog.textEdit->document()->blockCount(), 2);
    QVERIFY(dialog.textEdit->isReadOnly());
    QVERIFY(dialog.textEdit->textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(dialog.textEdit->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    // Typing changes nothing.
    dialog.show();
    dialog.textEdit->setFocus();
    QTest::keyClicks(dialog.textEdit, QStringLiteral("typed"));
    QCOMPARE(dialog.text(), text);
    dialog.textEdit->selectAll();
    QCOMPARE(dialog.textEdit->textCursor().selectedText().size(), text.size());
}

void TextDialogTest::thousands_of_lines()
{
    QWidget window;
    window.resize(600, 450);
    TextDialog dialog(&window);
    QStringList lines;
    for (int i = 0; i < 20000; ++i)
        lines.append(QStringLiteral("Cannot read sector %1 of drive sdb").arg(i));
    dialog.set_text(lines.join(QLatin1Char('\n')));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.textEdit->document()->blockCount(), 20000);
    dialog.textEdit->moveCursor(QTextCursor::End);
    QCOMPARE(dialog.textEdit->textCursor().block().text(), lines.last());
}

// The read errors' details begin with the note on how many are listed, a
// sentence longer than the window is wide: it is shown whole, wrapped, and
// nothing lies out of sight to the right.
void TextDialogTest::long_first_line_whole()
{
    QWidget window;
    window.resize(600, 450);
    TextDialog dialog(&window);
    const QString first = listed_text(1000, 23456);
    QStringList lines{first, QString()};
    for (int i = 0; i < 1000; ++i)
        lines.append(QStringLiteral("Read error at %1: Input/output error").arg(0x80000 + 512 * i, 8, 16, QLatin1Char('0')));
    dialog.set_text(lines.join(QLatin1Char('\n')));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    const QPlainTextEdit* edit = dialog.textEdit;
    QVERIFY2(edit->fontMetrics().horizontalAdvance(first) > edit->viewport()->width(), "the note fits anyway");
    QCOMPARE(edit->horizontalScrollBar()->maximum(), 0);
    const QTextBlock block = edit->document()->firstBlock();
    QCOMPARE(block.text(), first);
    QVERIFY(block.layout()->lineCount() > 1);
    // Its top at the top of the view: nothing of it scrolled away.
    QCOMPARE(edit->verticalScrollBar()->value(), 0);
    QVERIFY(edit->cursorRect(QTextCursor(block)).top() >= 0);
}

void TextDialogTest::ok_closes()
{
    QWidget window;
    window.resize(600, 450);
    TextDialog dialog(&window);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->buttons().size(), 1);
    QVERIFY(buttons->centerButtons());
    QTimer::singleShot(0, &dialog, [buttons] { buttons->button(QDialogButtonBox::Ok)->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TextDialogTest)
#include "test_text_dialog.moc"
