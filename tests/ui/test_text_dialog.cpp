// The text dialog: two thirds of its parent's size, the text shown as
// written (plain, even when it looks like markup), readable and selectable
// but not editable, thousands of lines, and OK closes it.

#include "ui_support.h"
#include "widgets/text_dialog.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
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
