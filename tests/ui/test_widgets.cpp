// The small widgets and texts of the frame: the link label, the help pop-up
// and its strip, the bundle settings, and the About box's texts and menu.

#include "app/application.h"
#include "library/drive_lists.h"
#include "sample_drives.h"
#include "ui_support.h"
#include "widgets/color_contrast.h"
#include "widgets/about_box.h"
#include "widgets/executable_settings.h"
#include "widgets/indicator_style.h"
#include "widgets/scroll_bar_style.h"
#include "widgets/tooltip_form.h"
#include "widgets/tooltip_widget.h"
#include "widgets/url_label.h"
#include "widgets/widget_resources.h"
#include "wizard/drive_list_page.h"
#include "wizard/tidewhistle_form.h"

#include <QDesktopServices>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Registered through QDesktopServices::setUrlHandler with the slot name "open", so link clicks are
// recorded here instead of reaching a browser.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// Points the bundle settings at an INI of `lines` for the test's lifetime.
class BundleFile {
public:
    // The QTemporaryDir member is built before this body runs, so the folder already exists. The
    // file always begins with a [General] section and ends in a newline.
    explicit BundleFile(const QStringList& lines)
    {
        QFile file(dir.filePath(QStringLiteral("Info.ini")));
        if (file.open(QIODevice::WriteOnly))
            file.write((QStringLiteral("[General]\n") + lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        previous = ExecutableSettings::file;
        // Every ExecutableSettings built after this point reads the temporary file.
        ExecutableSettings::file = file.fileName();
    }
    // The destructor body runs before the members are destroyed, so the setting points back to its
    // old file before the temporary folder and its Info.ini are deleted.
    ~BundleFile() { ExecutableSettings::file = previous; }

private:
    QTemporaryDir dir;
    QString previous;
};

using ui_support::dark_palette;

// The colour a link label's markup shows its words in.
QColor markup_color(const UrlLabel& label)
{
    // Compiled once. It captures the first color="#rrggbb" in the markup; if nothing matches, the
    // captured text is empty and the returned QColor is invalid, which
    // link_label_reads_on_its_background checks.
    static const QRegularExpression color(QStringLiteral("color=\"(#[0-9a-fA-F]{6})\""));
    // QLabel::text is called explicitly to get the rendered markup rather than UrlLabel's own
    // text, which link_label_reads_on_its_background feeds back to setText as plain words.
    return QColor(color.match(label.QLabel::text()).captured(1));
}

// An unticked indicator drawn by `style` on `palette`, 16 pixels square
// inside a field of the palette's base colour.
QImage drawn_indicator(const QStyle& style, QStyle::PrimitiveElement element, const QPalette& palette)
{
    // A 24-pixel field with the indicator in its middle 16 pixels, at (4, 4), leaving a 4-pixel
    // margin of base colour on every side.
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(palette.color(QPalette::Base));
    QStyleOption option;
    option.rect = QRect(4, 4, 16, 16);
    option.palette = palette;
    // State_Off gives the unticked, unset look that the dark-theme checks are about.
    option.state = QStyle::State_Enabled | QStyle::State_Off | QStyle::State_Active;
    QPainter painter(&image);
    style.drawPrimitive(element, &option, &painter);
    return image;
}

// The strongest contrast between the indicator's middle and any pixel of
// its left edge: how well its outline stands out from the field.
double outline_contrast(const QImage& image)
{
    // (12, 12) is inside the indicator, well away from its outline.
    const QColor field = image.pixelColor(12, 12);
    double best = 1.0;
    // Columns 3 to 6 on the middle row cover the left edge at x = 4 with a pixel of margin on each
    // side. The best value starts at 1.0, so an edge matching the middle scores 1.
    for (int x = 3; x <= 6; ++x)
        best = std::max(best, contrast_ratio(image.pixelColor(x, 12), field));
    return best;
}

} // namespace

class WidgetsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so no state carries over between rows.
    void init() { scope = std::make_unique<ui_support::UiTestScope>(); }
    void cleanup() { scope.reset(); }
    void link_label_address_data();
    void link_label_address();
    void link_label_clicks_data();
    void link_label_clicks();
    void link_label_cursor_stays_on_the_label();
    void link_label_reads_on_its_background_data();
    void link_label_reads_on_its_background();
    void link_label_follows_a_palette_change();
    void help_popup_follows_its_window();
    void help_popup_closed_while_its_window_moves();
    void help_strip_shows_only_with_a_text();
    void help_popup_shows_the_page_help_data();
    void help_popup_shows_the_page_help();
    void bundle_settings_data();
    void bundle_settings();
    void embedded_bundle();
    void bundle_template_keeps_values_whole_data();
    void bundle_template_keeps_values_whole();
    void about_texts_data();
    void about_texts();
    void about_box_opens_from_the_help_menu();
    void indicators_stand_out_data();
    void indicators_stand_out();
    void application_indicators_keep_the_views_handles();

private:
    std::unique_ptr<ui_support::UiTestScope> scope;
};

void WidgetsTest::link_label_address_data()
{
    // Each entry is applied in order: "text:" calls setText and "url:" calls setUrl, with the
    // prefix stripped.
    QTest::addColumn<QStringList>("calls"); // "text:..." and "url:..." in order
    QTest::addColumn<QString>("url");
    // With only a text, the address is taken from the text.
    QTest::newRow("the text becomes the address") << QStringList{"text:example.org"} << "example.org";
    QTest::newRow("a later address changes only the address")
        << QStringList{"text:example.org", "url:https://www.example.org/"} << "https://www.example.org/";
    // An address set before the text is not replaced by the later text.
    QTest::newRow("an address set first stays")
        << QStringList{"url:https://www.example.org/", "text:Example"} << "https://www.example.org/";
}

void WidgetsTest::link_label_address()
{
    QFETCH(QStringList, calls);
    QFETCH(QString, url);
    UrlLabel label;
    for (const QString& call : calls) {
        if (call.startsWith(QLatin1String("text:")))
            label.setText(call.mid(5));
        else
            label.setUrl(call.mid(4));
    }
    QCOMPARE(label.url(), url);
    // Before any click, the markup carries the unvisited colour in upper-case hex.
    QVERIFY(label.QLabel::text().contains(QLatin1String("#0000FF")));
}

void WidgetsTest::link_label_clicks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("opens");
    QTest::newRow("left") << int(Qt::LeftButton) << true;
    QTest::newRow("right") << int(Qt::RightButton) << false;
    QTest::newRow("middle") << int(Qt::MiddleButton) << false;
}

void WidgetsTest::link_label_clicks()
{
    QFETCH(int, button);
    QFETCH(bool, opens);
    UrlRecorder recorder;
    // Https clicks reach the recorder. The handler is unset before the checks, so a failing
    // QCOMPARE cannot leave it pointing at the recorder after the recorder is destroyed.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    UrlLabel label;
    label.setUrl(QStringLiteral("https://www.example.org/"));
    label.setText(QStringLiteral("www.example.org"));
    label.show();
    // mouseClick presses and releases at the label's centre with the row's button.
    QTest::mouseClick(&label, Qt::MouseButton(button));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(recorder.opened.size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(recorder.opened.first(), QUrl(QStringLiteral("https://www.example.org/")));
    // The visited colour appears only after a click that opened the link.
    QCOMPARE(label.QLabel::text().contains(QLatin1String("#800080")), opens);
}

void WidgetsTest::link_label_cursor_stays_on_the_label()
{
    UrlLabel label;
    label.setText(QStringLiteral("www.example.org"));
    label.show();
    // The local, scene and global positions are all (1, 1), inside the label.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&label, &enter);
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    // No application-wide override cursor is set, so the hand cursor belongs to the label and
    // changes only over it.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&label, &leave);
    QCOMPARE(label.cursor().shape(), Qt::ArrowCursor);
}

void WidgetsTest::link_label_reads_on_its_background_data()
{
    // Each background is tried both unvisited and visited; an empty expected colour means only the
    // contrast check applies.
    QTest::addColumn<QString>("background"); // "light", "dark", "dark, no link colours", "white frame on dark"
    QTest::addColumn<bool>("visited");
    QTest::addColumn<QString>("expected"); // the colour shown, empty: any that reads well
    for (const bool visited : {false, true}) {
        const char* state = visited ? "visited" : "not visited";
        const QString classic = visited ? "#800080" : "#0000ff";
        QTest::addRow("light, %s", state) << "light" << visited << classic;
        // The two colours passed to dark_palette for this background are exactly the ones expected
        // here.
        QTest::addRow("dark, %s", state) << "dark" << visited << (visited ? "#c58af9" : "#8ab4f8");
        QTest::addRow("dark without link colours, %s", state) << "dark, no link colours" << visited << "";
        // A white frame inside a dark window brings back the classic colours.
        QTest::addRow("white frame in a dark window, %s", state) << "white frame on dark" << visited << classic;
    }
}

// The link keeps its classic colours where they read well; on a dark
// background it takes the palette's link colours, or a lighter shade.
void WidgetsTest::link_label_reads_on_its_background()
{
    QFETCH(QString, background);
    QFETCH(bool, visited);
    QFETCH(QString, expected);
    QWidget window;
    // "dark" gets a dark palette carrying the expected link colours; "dark, no link colours" gets
    // dark_palette() with no arguments.
    if (background.startsWith(QLatin1String("dark")))
        window.setPalette(background == QLatin1String("dark") ? dark_palette(QColor(0x8a, 0xb4, 0xf8), QColor(0xc5, 0x8a, 0xf9))
                                                              : dark_palette());
    auto* layout = new QVBoxLayout(&window);
    QWidget* holder = &window;
    // This row overrides the window palette and puts the label in a white frame that has its own
    // layout.
    if (background == QLatin1String("white frame on dark")) {
        window.setPalette(dark_palette());
        holder = new QFrame(&window);
        set_white_background(holder);
        layout->addWidget(holder);
        new QVBoxLayout(holder);
    }
    auto* label = new UrlLabel(holder);
    // The label goes into the frame's layout when there is one, and into the window's layout
    // otherwise.
    holder->layout() ? holder->layout()->addWidget(label) : layout->addWidget(label);
    label->setText(QStringLiteral("www.example.org"));
    window.show();
    UrlRecorder recorder;
    // Only visited rows click, and the click is caught for the http scheme.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    if (visited)
        QTest::mouseClick(label, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    const QColor shown = markup_color(*label);
    QVERIFY(shown.isValid());
    // The colour in the markup must match what the label reports through shown_color.
    QCOMPARE(shown, label->shown_color());
    // The background is read from the label's own palette, which it inherits from the window or
    // the white frame, using the label's background role.
    const QColor behind = label->palette().color(label->backgroundRole());
    // A ratio of at least 4.5 is required against whatever lies behind the link.
    QVERIFY2(contrast_ratio(shown, behind) >= 4.5, qPrintable(shown.name() + " on " + behind.name()));
    if (!expected.isEmpty())
        QCOMPARE(shown.name(), expected);
    // Visited and not visited stay apart.
    label->setText(label->text());
    QCOMPARE(markup_color(*label) != shown, visited);
}

// A palette change while the program runs (the user switches to a dark
// theme and back) colours the link again, and a visited link stays visited.
void WidgetsTest::link_label_follows_a_palette_change()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new UrlLabel(&window);
    layout->addWidget(label);
    label->setUrl(QStringLiteral("http://www.example.org/"));
    label->setText(QStringLiteral("www.example.org"));
    window.show();
    QCOMPARE(markup_color(*label).name(), QStringLiteral("#0000ff"));
    // Only the window's palette changes; the child label must recolour without calling setText
    // again.
    window.setPalette(dark_palette());
    const QColor dark_unvisited = markup_color(*label);
    // The link is measured against #353535, the dark background used for both checks.
    QVERIFY2(contrast_ratio(dark_unvisited, QColor(0x35, 0x35, 0x35)) >= 4.5, qPrintable(dark_unvisited.name()));
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    QTest::mouseClick(label, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    const QColor dark_visited = markup_color(*label);
    QVERIFY(dark_visited != dark_unvisited);
    QVERIFY2(contrast_ratio(dark_visited, QColor(0x35, 0x35, 0x35)) >= 4.5, qPrintable(dark_visited.name()));
    // Back on the default palette, the click made under the dark theme still shows as the classic
    // visited colour.
    window.setPalette(QPalette());
    QCOMPARE(markup_color(*label).name(), QStringLiteral("#800080"));
}

void WidgetsTest::help_popup_follows_its_window()
{
    QWidget window;
    window.setGeometry(100, 80, 400, 300);
    window.show();
    // A child of the window that stays hidden until it has a text.
    auto* popup = new TooltipForm(&window);
    popup->setFixedWidth(200);
    QVERIFY(!popup->isVisible());
    popup->set_text(QStringLiteral("<b>Help</b> for this page"));
    QVERIFY(popup->isVisible());
    QVERIFY(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
    window.setGeometry(150, 90, 500, 350);
    // The popup takes its height from the window once the new geometry has been processed, so the
    // test polls until the height reaches 350.
    QVERIFY(ui_support::wait_until([&] { return popup->height() == 350; }));
    // The popup sits just right of the window's frame, level with the window's top.
    QCOMPARE(popup->pos(), QPoint(window.geometry().x() + window.frameGeometry().width(), window.geometry().y()));
    QCOMPARE(popup->width(), 200);
    // An empty text hides the popup again.
    popup->set_text(QString());
    QVERIFY(!popup->isVisible());
}

void WidgetsTest::help_popup_closed_while_its_window_moves()
{
    QWidget window;
    window.setGeometry(100, 80, 400, 300);
    window.show();
    // A QPointer becomes null once the popup is deleted, which lets the wait observe the deletion.
    QPointer<TooltipForm> popup = new TooltipForm(&window);
    popup->set_text(QStringLiteral("Help"));
    auto* close = popup->findChild<CloseButton*>();
    QVERIFY(close);
    // A press (not only a release) closes it; it is deleted.
    QTest::mousePress(close, Qt::LeftButton);
    // Deletion is deferred, so the test waits for the pointer to clear before moving the window.
    QVERIFY(ui_support::wait_until([&] { return popup.isNull(); }));
    window.move(200, 100);
    window.resize(420, 320);
    // Moving and resizing after the deletion must not reach the deleted popup; the short wait lets
    // those events be processed.
    QTest::qWait(20);
    QVERIFY(window.isVisible());
}

void WidgetsTest::help_strip_shows_only_with_a_text()
{
    QWidget page;
    auto* strip = new TooltipWidget(&page, true, QString());
    page.show();
    // The page is shown, but the strip stays hidden while its text is empty.
    QVERIFY(!strip->isVisible());
    strip->set_text(QStringLiteral("Pick the card"));
    QVERIFY(strip->isVisible());
    QCOMPARE(strip->text(), QStringLiteral("Pick the card"));
    // The spy is connected before the press, so the single closed signal is caught.
    QSignalSpy closed(strip, &TooltipWidget::closed);
    QTest::mousePress(strip->findChild<CloseButton*>(), Qt::LeftButton);
    QCOMPARE(closed.size(), 1);
    QVERIFY(!strip->isVisible());
}

void WidgetsTest::help_popup_shows_the_page_help_data()
{
    QTest::addColumn<bool>("docked");
    QTest::addColumn<QString>("language"); // the option given, none for the user's languages
    QTest::newRow("beside the window") << false << "-language:en";
    QTest::newRow("docked inside the window") << true << "-language:en";
    // The tests run with LANG=C.UTF-8: no language is chosen, the interface
    // is English and so is its help.
    QTest::newRow("no language chosen (LANG=C)") << false << "";
}

// With "-widgets", a page's help file from the widget folder shows in the
// pop-up while the page runs, and the pop-up hides when the task ends.
// Docked (where windows cannot be placed), it lies over no button.
void WidgetsTest::help_popup_shows_the_page_help()
{
    QFETCH(bool, docked);
    QFETCH(QString, language);
    // Forces docking on or off for this row; the scope guard below resets it.
    TooltipForm::set_docking_for_tests(docked);
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkpath(QStringLiteral("widgets")));
    // The name follows the Class_object_lang pattern from the resource tests, with English as the
    // language in every row.
    QFile help_file(work.filePath(QStringLiteral("widgets/DriveListPage_tooltipForm_en.html")));
    QVERIFY(help_file.open(QIODevice::WriteOnly));
    help_file.write("<b>Pick the card</b> that holds your pictures, then press Next.");
    help_file.close();
    const QString previous_folder = QDir::currentPath();
    // "-widgets" resolves the relative widgets folder against the working folder, so the folder is
    // switched to the one holding the help file.
    QDir::setCurrent(work.path());
    // A fake source with one drive, so the drive page has a card to offer.
    set_drive_list_source([](bool) {
        VDriveList drives;
        drives << test_support::make_drive("sdb1", VDrive::LogicalDrive, true, "FAT32");
        return drives;
    });
    // The guard restores the drive source, the working folder and docking on every exit from this
    // function, including a failed QVERIFY.
    const auto restore = qScopeGuard([&] {
        set_drive_list_source({});
        QDir::setCurrent(previous_folder);
        TooltipForm::set_docking_for_tests(std::nullopt);
    });

    // These values are captured inside the running application and checked only after run_app
    // returns, because a failing QVERIFY inside the lambdas would only return from the lambda.
    bool shown = false, was_docked = false, clear_of_buttons = false, inside = false;
    QString text;
    bool hidden_at_the_end = false;
    bool looked = false;
    QStringList arguments{"tidewhistle", "-widgets", "-quick"};
    if (!language.isEmpty())
        arguments << language;
    ui_support::run_app(arguments, [&](TidewhistleForm& window) {
        auto* help = window.findChild<TooltipForm*>();
        QVERIFY(help);
        // The task runs inside this wait: look at its first page from there.
        QTimer look;
        connect(&look, &QTimer::timeout, &window, [&] {
            auto* page = qobject_cast<DriveListPage*>(window.stackedWidget->currentWidget());
            // One snapshot is taken, and only once the drive page's loop is running.
            if (looked || !page || !page->loop.isRunning())
                return;
            looked = true;
            // Whatever the layout still has to place is placed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            shown = help->isVisible();
            text = help->text();
            was_docked = help->is_docked();
            const QRect popup = help->geometry();
            // window.rect() is in the window's own coordinates, which matches a docked child's
            // geometry; the result is only checked in docked rows.
            inside = window.rect().contains(popup);
            clear_of_buttons = true;
            for (QPushButton* button : {page->previousButton, page->nextButton, page->cancelButton}) {
                // Each button's rectangle is mapped into window coordinates so it can be compared
                // with the popup's rectangle.
                const QRect area(button->mapTo(&window, QPoint(0, 0)), button->size());
                clear_of_buttons = clear_of_buttons && button->isVisible() && !area.intersects(popup);
            }
            // Cancelling ends the task, so the wait below can see the flow stop.
            page->cancelButton->click();
        });
        look.start(20);
        // Waits up to 30000 ms for both the snapshot and the end of the flow.
        QVERIFY(ui_support::wait_until([&] { return looked && !window.is_flow_running(); }, 30000));
        hidden_at_the_end = !help->isVisible();
    });
    QVERIFY(shown);
    QVERIFY2(text.contains(QStringLiteral("Pick the card")), qPrintable(text));
    QCOMPARE(was_docked, docked);
    if (docked) {
        QVERIFY(inside);
        QVERIFY(clear_of_buttons);
    }
    QVERIFY(hidden_at_the_end);
}

void WidgetsTest::bundle_settings_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("bundle_version");
    QTest::addColumn<QString>("organization");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("build");
    // The identifier's first field becomes the root and its second the organization; version
    // fields after the third form the build, so 1.2.3.4.5 gives "4.5".
    QTest::newRow("three fields, five version fields") << "A.B.C" << "1.2.3.4.5" << "B" << "A" << "4.5";
    QTest::newRow("four version fields") << "org.example.tidewhistle" << "1.2.3.4" << "example" << "org" << "4";
    QTest::newRow("three version fields: no build") << "org.example.tidewhistle" << "1.2.3" << "example" << "org"
                                                    << "";
    // With no dot, the whole identifier becomes the root and the organization is empty.
    QTest::newRow("identifier without a dot") << "nodots" << "1.2.3.4" << "" << "nodots" << "4";
    QTest::newRow("nothing there") << "" << "" << "" << "" << "";
}

void WidgetsTest::bundle_settings()
{
    QFETCH(QString, identifier);
    QFETCH(QString, bundle_version);
    QFETCH(QString, organization);
    QFETCH(QString, root);
    QFETCH(QString, build);
    QStringList lines;
    if (!identifier.isEmpty())
        lines << QStringLiteral("CFBundleIdentifier=") + identifier;
    if (!bundle_version.isEmpty())
        lines << QStringLiteral("CFBundleVersion=") + bundle_version;
    // The bundle is declared first, so it outlives the settings that read it.
    const BundleFile bundle(lines);
    const ExecutableSettings settings;
    QCOMPARE(settings.organization(), organization);
    QCOMPARE(settings.organizationRoot(), root);
    QCOMPARE(settings.build(), build);
    // The organization is also readable as a Qt property with the same value.
    QCOMPARE(settings.property("organization").toString(), organization);
}

void WidgetsTest::embedded_bundle()
{
    // No BundleFile is used here; the real bundle fills in the application name and domain.
    ExecutableSettings::initialize();
    const ExecutableSettings settings;
    QCOMPARE(settings.application(), QStringLiteral("Tidewhistle"));
    QCOMPARE(QCoreApplication::organizationDomain(), QStringLiteral("example.org"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tidewhistle"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(settings.version()).hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+$")).match(settings.build()).hasMatch());
    QVERIFY(settings.copyright().contains(QStringLiteral("Tidewhistle Labs")));
}

void WidgetsTest::bundle_template_keeps_values_whole_data()
{
    QTest::addColumn<QString>("year");
    QTest::newRow("a comma") << "2025, 2026";
    QTest::newRow("a semicolon") << "2026; 2027";
    QTest::newRow("plain") << "2026";
}

// The build fills the bundle template; every value reads back as it was
// filled in, whatever it holds.
void WidgetsTest::bundle_template_keeps_values_whole()
{
    QFETCH(QString, year);
    QFile source(qEnvironmentVariable("TW_SOURCE_DIR") + QStringLiteral("/resources/Info.ini.in"));
    QVERIFY2(source.open(QIODevice::ReadOnly), "TW_SOURCE_DIR names the source folder");
    QString text = QString::fromUtf8(source.readAll());
    const QList<std::pair<QString, QString>> values{
        {"@PROJECT_VERSION@", "3.1.4"},          {"@PROJECT_VERSION_MAJOR@", "3"}, {"@PROJECT_VERSION_MINOR@", "1"},
        {"@PROJECT_VERSION_PATCH@", "4"},        {"@TW_BUILD_NUMBER@", "159"},     {"@TW_COPYRIGHT_YEAR@", year}};
    for (const auto& [placeholder, value] : values)
        text.replace(placeholder, value);
    // No '@' left shows the list above covers every placeholder in the template.
    QVERIFY2(!text.contains(QLatin1Char('@')), qPrintable(text));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Dropped because BundleFile writes its own [General] header.
    lines.removeAll(QStringLiteral("[General]"));
    const BundleFile bundle(lines);
    const ExecutableSettings settings;
    // The year must read back whole, comma or semicolon included.
    QCOMPARE(settings.copyright(), QStringLiteral("Copyright \u00a9 %1 Tidewhistle Labs").arg(year));
    QCOMPARE(settings.version(), QStringLiteral("3.1.4"));
    QCOMPARE(settings.build(), QStringLiteral("159"));
    QCOMPARE(settings.application(), QStringLiteral("Tidewhistle"));
    QCOMPARE(settings.organization(), QStringLiteral("example"));
}

void WidgetsTest::about_texts_data()
{
    QTest::addColumn<QString>("build_line");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("version_and_build");
    QTest::addColumn<QString>("plain_copyright");
    // The build is the fourth field of CFBundleVersion, shown after the short version.
    QTest::newRow("build and no extra") << "CFBundleVersion=2.1.0.57" << "" << "2.1 (Build 57)"
                                        << "Copyright Someone. All rights reserved.";
    // With only three version fields, the build is empty, but the brackets and the word "Build"
    // stay.
    QTest::newRow("empty build keeps the brackets") << "CFBundleVersion=2.1.0" << "" << "2.1 (Build )"
                                                    << "Copyright Someone. All rights reserved.";
    QTest::newRow("extra copyright") << "CFBundleVersion=2.1.0.57" << "Parts by Others" << "2.1 (Build 57)"
                                     << "Copyright Someone - Parts by Others. All rights reserved.";
}

void WidgetsTest::about_texts()
{
    QFETCH(QString, build_line);
    QFETCH(QString, extra);
    QFETCH(QString, version_and_build);
    QFETCH(QString, plain_copyright);
    const BundleFile bundle({QStringLiteral("CFBundleShortVersionString=2.1"), build_line,
                             QStringLiteral("NSHumanReadableCopyright=Copyright Someone"),
                             QStringLiteral("CFBundleDisplayName=Tidewhistle")});
    QWidget window;
    AboutBox::initialize(&window, QIcon(), extra);
    QCOMPARE(AboutBox::version_and_build(), version_and_build);
    QCOMPARE(AboutBox::all_copyright(false), plain_copyright);
    QString html = plain_copyright;
    // The HTML form differs from the plain one only by a line break before "All".
    html.replace(QStringLiteral(". All"), QStringLiteral(".<br>All"));
    QCOMPARE(AboutBox::all_copyright(true), html);
    QVERIFY(AboutBox::text().contains(version_and_build));
    QCOMPARE(about_menu_text(), QStringLiteral("&About Tidewhistle"));
}

void WidgetsTest::about_box_opens_from_the_help_menu()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("content")));
    // Initializing puts the About menu bar into the window's layout.
    AboutBox::initialize(&window, QIcon(), QString());
    window.show();
    QMenuBar* bar = AboutBox::menu_bar();
    QVERIFY(bar);
    QCOMPARE(layout->menuBar(), bar);
    QVERIFY(bar->isVisible());
    QAction* about = window.findChild<QAction*>(QStringLiteral("aboutAction"));
    QVERIFY(about);
    QCOMPARE(about->text(), about_menu_text());
    bool shown = false;
    // The zero timer runs on a later pass of the event loop, once triggering has opened the box;
    // it records the box's visibility and closes it with done(0), so the test does not wait on the
    // box.
    QTimer::singleShot(0, &window, [&] {
        shown = AboutBox::box()->isVisible();
        AboutBox::box()->done(0);
    });
    about->trigger();
    QVERIFY(shown);
}

void WidgetsTest::indicators_stand_out_data()
{
    // The element is stored as an int and cast back in the test.
    QTest::addColumn<int>("element");
    QTest::addColumn<bool>("dark");
    const struct {
        const char* name;
        QStyle::PrimitiveElement element;
    } kinds[] = {{"check box", QStyle::PE_IndicatorCheckBox},
                 {"radio button", QStyle::PE_IndicatorRadioButton},
                 {"tick of a picture", QStyle::PE_IndicatorItemViewItemCheck}};
    for (const auto& kind : kinds) {
        QTest::addRow("%s, light", kind.name) << int(kind.element) << false;
        QTest::addRow("%s, dark", kind.name) << int(kind.element) << true;
    }
}

// An unticked box or an unset radio button can be seen in a dark theme too;
// a light theme keeps Fusion's drawing as it is.
void WidgetsTest::indicators_stand_out()
{
    QFETCH(int, element);
    QFETCH(bool, dark);
    // The light palette is built from the single colour #efefef.
    const QPalette palette = dark ? dark_palette() : QPalette(QColor(0xef, 0xef, 0xef));
    const auto kind = QStyle::PrimitiveElement(element);
    // The unique_ptr owns the style that the factory creates.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const VIndicatorStyle ours;
    const QImage plain = drawn_indicator(*fusion, kind, palette);
    const QImage drawn = drawn_indicator(ours, kind, palette);
    if (dark) {
        // The dark palette must make Fusion's own outline faint; otherwise the next check would
        // prove nothing.
        QVERIFY2(outline_contrast(plain) < 2.0, "the dark palette must show the fault");
        QVERIFY2(outline_contrast(drawn) >= 3.0, qPrintable(QString::number(outline_contrast(drawn))));
    } else {
        // Under a light palette, the drawing must match Fusion's pixel for pixel.
        QCOMPARE(drawn, plain);
    }
}

// The program's outlines go over the whole application, and the results'
// views still get their scroll handles under them.
void WidgetsTest::application_indicators_keep_the_views_handles()
{
    QStyle* before = QApplication::style();
    // The application must start on Fusion, which the final line restores for later tests.
    QVERIFY(drawn_by_fusion(before));
    make_indicators_stand_out();
    QVERIFY(qobject_cast<VIndicatorStyle*>(QApplication::style()));
    QVERIFY(drawn_by_fusion(QApplication::style()));
    // A second call must keep the application on the indicator style.
    make_indicators_stand_out(); // once is enough
    QVERIFY(qobject_cast<VIndicatorStyle*>(QApplication::style()));
    QListView view;
    // Scroll handles are styled per view, not application-wide.
    make_scroll_handles_stand_out(&view);
    QVERIFY(qobject_cast<VScrollBarStyle*>(view.verticalScrollBar()->style()));
    // Puts plain Fusion back, so later tests start from the style the first check expects.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

QTEST_MAIN(WidgetsTest)
#include "test_widgets.moc"
