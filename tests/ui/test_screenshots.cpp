// On a virtual X display: the program started as a user starts it shows its
// main window; the main window and the About box in English, German and
// French, with no blank button and no clipped text; a sheet of the artwork.
// Every picture goes to screenshots/ in the build folder.

#include "ui_support.h"
#include "widgets/about_box.h"
#include "widgets/dialog_script.h"
#include "widgets/tooltip_form.h"
#include "widgets/widget_resources.h"
#include "wizard/wizard.h"
#include "wizard/wizard_page.h"
#include "wizard/tidewhistle_form.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QtTest>

namespace {

// Texts that do not fit their widget.
QStringList clipped_texts(QWidget* root)
{
    QStringList clipped;
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(root))
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull() && !label->wordWrap())
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        if (text.isEmpty())
            continue;
        const QSize hint = widget->sizeHint();
        if (hint.width() > widget->width() || hint.height() > widget->height())
            clipped << widget->objectName() + QStringLiteral(" \"") + text + QLatin1Char('"');
    }
    return clipped;
}

QImage grab_screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

} // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void program_started_by_a_user_shows_its_window_data();
    void program_started_by_a_user_shows_its_window();
    void main_window_and_about_box_data();
    void main_window_and_about_box();
    void wizard_page_with_help_data();
    void wizard_page_with_help();
    void artwork_sheet();
};

void ScreenshotTest::program_started_by_a_user_shows_its_window_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("name");
    QTest::newRow("English") << QStringList{} << "C.UTF-8" << "started_en";
    QTest::newRow("German") << QStringList{} << "de_DE.UTF-8" << "started_de";
    QTest::newRow("French") << QStringList{"-language:fr"} << "C.UTF-8" << "started_fr";
}

void ScreenshotTest::program_started_by_a_user_shows_its_window()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, lang);
    QFETCH(QString, name);
    const QString program = qEnvironmentVariable("TW_APP");
    QVERIFY2(QFileInfo::exists(program), "TW_APP names the built program");
    QVERIFY(ui_support::wait_until([] { return ui_support::is_uniform(grab_screen()); }));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), lang);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    QVERIFY(process.waitForStarted());
    // Shown once the screen holds more than the empty background and has
    // stopped changing.
    QImage last;
    const bool shown = ui_support::wait_until(
        [&] {
            const QImage now = grab_screen();
            const bool settled = !ui_support::is_uniform(now) && now == last;
            last = now;
            return settled;
        },
        20000);
    process.terminate();
    process.waitForFinished(5000);
    QVERIFY2(shown, "no window appeared");
    QVERIFY(last.save(ui_support::screenshot_folder() + QLatin1Char('/') + name + QStringLiteral(".png")));
    QVERIFY(ui_support::wait_until([] { return ui_support::is_uniform(grab_screen()); }));
}

void ScreenshotTest::main_window_and_about_box_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("about_title");
    QTest::newRow("English") << "en" << "About Tidewhistle";
    QTest::newRow("German") << "de" << "Über Tidewhistle";
    QTest::newRow("French") << "fr" << "À propos de Tidewhistle";
}

void ScreenshotTest::main_window_and_about_box()
{
    QFETCH(QString, language);
    QFETCH(QString, about_title);
    ui_support::UiTestScope scope;
    QString window_shot, about_shot, about_text, menu_text;
    QStringList blank, clipped;
    ui_support::run_app({"tidewhistle", "-language:" + language}, [&](TidewhistleForm& window) {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(200);
        window_shot = ui_support::save_screenshot(&window, QStringLiteral("main_window_") + language);
        blank = ui_support::blank_buttons(&window);
        clipped = clipped_texts(&window);
        auto* about = window.findChild<QAction*>(QStringLiteral("aboutAction"));
        QVERIFY(about);
        menu_text = about->text();
        QTimer::singleShot(300, &window, [&] {
            AboutBox* box = AboutBox::box();
            about_shot = ui_support::save_screenshot(box, QStringLiteral("about_") + language);
            about_text = box->text();
            box->done(0);
        });
        about->trigger();
    });
    QVERIFY(!window_shot.isEmpty());
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QStringLiteral(", "))));
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
    QCOMPARE(menu_text, about_title);
    QVERIFY2(!about_shot.isEmpty(), "the About box did not open");
    QVERIFY(!ui_support::is_uniform(QImage(about_shot)));
    QVERIFY(about_text.contains(AboutBox::version_and_build()));
}

void ScreenshotTest::wizard_page_with_help_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("German") << "de";
    QTest::newRow("French") << "fr";
}

void ScreenshotTest::wizard_page_with_help()
{
    QFETCH(QString, language);
    ui_support::UiTestScope scope;
    QStringList blank, clipped;
    bool help_beside = false;
    ui_support::run_app({"tidewhistle", "-language:" + language}, [&](TidewhistleForm& window) {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WizardPage page;
        Wizard wizard(window.stackedWidget);
        wizard << page;
        QCOMPARE(wizard.exec(), &page);
        page.set_header(QStringLiteral("Page title"), QStringLiteral("What this page is for, in one line."));
        page.show();
        auto* help = window.findChild<TooltipForm*>();
        QVERIFY(help);
        help->set_text(QStringLiteral("<b>Help</b><br>Pick the card you want to recover pictures from."));
        QTest::qWait(300);
        help_beside = help->isVisible() && help->x() >= window.x() + window.width() - 1;
        blank = ui_support::blank_buttons(&page);
        clipped = clipped_texts(&page);
        grab_screen()
            .copy(QRect(window.frameGeometry().topLeft(), QSize(window.frameGeometry().width() + help->width(),
                                                                window.frameGeometry().height())))
            .save(ui_support::screenshot_folder() + QStringLiteral("/wizard_page_") + language + QStringLiteral(".png"));
        help->set_text(QString());
    });
    QVERIFY(help_beside);
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QStringLiteral(", "))));
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
}

void ScreenshotTest::artwork_sheet()
{
    const QStringList names = QDir(QStringLiteral(":/widgets")).entryList(QDir::Files);
    const int cell = 180, columns = 5, rows = int((names.size() + columns - 1) / columns);
    QImage sheet(columns * cell * 2, rows * cell * 2, QImage::Format_ARGB32);
    sheet.setDevicePixelRatio(2);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < names.size(); ++i) {
        const QRect box((i % columns) * cell, (i / columns) * cell, cell, cell);
        QPixmap pixmap = resource_pixmap(QStringLiteral(":/widgets/") + names[i]);
        QSizeF size = pixmap.deviceIndependentSize();
        if (size.width() > cell - 10 || size.height() > cell - 30)
            size.scale(cell - 10, cell - 30, Qt::KeepAspectRatio);
        painter.drawPixmap(QRectF(box.center().x() - size.width() / 2, box.top() + 5, size.width(), size.height()),
                           pixmap, pixmap.rect());
        painter.drawText(box.adjusted(2, 0, -2, -4), Qt::AlignHCenter | Qt::AlignBottom, names[i]);
    }
    painter.end();
    QVERIFY(sheet.save(ui_support::screenshot_folder() + QStringLiteral("/artwork.png")));
}

QTEST_MAIN(ScreenshotTest)
#include "test_screenshots.moc"
