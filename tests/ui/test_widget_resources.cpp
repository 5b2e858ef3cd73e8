// Widget decoration from the resource folder: which file wins for a child
// (object, then Class_object, then Class_object_lang, whatever the folder's
// order), the "-widgets" switch, rich texts read as UTF-8 with their image
// names made absolute (and nothing else redirected), pictures on buttons and
// labels at their logical size, and the window helpers.

#include "ui_support.h"
#include "widgets/command_line.h"
#include "widgets/widget_resources.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Stand-ins for a page class and a class derived from it.
class PageProbe : public QWidget {
    Q_OBJECT

public:
    // Builds the single child that every precedence row decorates; the label is parented to the
    // page, so it is destroyed along with the probe.
    PageProbe()
    {
        icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("iconLabel"));
    }
    // Raw pointer into the page's own child list; it stays valid exactly as long as the probe that
    // owns the label.
    QLabel* icon;
};

// Adds only its own Q_OBJECT, so its meta-object reports a class name different from PageProbe.
// The derived rows use this to show that a Class_object file is matched against the widget's exact
// class name and not against its base.
class DerivedProbe : public PageProbe {
    Q_OBJECT
};

// Gives each candidate file name its own colour, so a single pixel shows which file decorated the
// label. For example, a picture written as PageProbe_iconLabel_de.png is blue. Any name not listed
// is yellow.
QColor colour_of(const QString& name)
{
    if (name == QLatin1String("iconLabel"))
        return Qt::red;
    if (name == QLatin1String("PageProbe_iconLabel"))
        return Qt::green;
    if (name == QLatin1String("PageProbe_iconLabel_de"))
        return Qt::blue;
    return Qt::yellow;
}

// Writes name.png into folder, filled with one colour. The default invalid colour means "take it
// from colour_of", so precedence rows only need to list file names. A failing QVERIFY here records
// the failure but returns from this helper only, not from the calling test.
void write_picture(const QDir& folder, const QString& name, QSize size = QSize(8, 8), QColor colour = QColor())
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour.isValid() ? colour : colour_of(name));
    QVERIFY(image.save(folder.filePath(name + QStringLiteral(".png"))));
}

// Writes the bytes exactly as given, with no encoding step, so a test controls what the code under
// test reads: UTF-8 markup, or a .png file that is not a picture at all.
void write_text(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class WidgetResourcesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void precedence_data();
    void precedence();
    void widgets_option_data();
    void widgets_option();
    void widgets_folder_replaces_pictures_by_name_data();
    void widgets_folder_replaces_pictures_by_name();
    void rich_text_is_utf8_with_absolute_image_names();
    void relative_names_elsewhere_are_not_redirected();
    void missing_rich_text_clears_the_text();
    void pictures_on_widgets_data();
    void pictures_on_widgets();
    void embedded_artwork_is_drawn_at_twice_its_size();
    void centre_and_main_window();
    void white_background_keeps_text_dark_under_a_dark_theme();

private:
    // Created in init and dropped in cleanup, which Qt Test runs around every test function and
    // every data row, so each row starts with a fresh scope.
    std::unique_ptr<ui_support::UiTestScope> scope;
    // Holds the widgets folder that rows fill; resetting it in cleanup deletes every file a row
    // wrote.
    std::unique_ptr<QTemporaryDir> work;
    // The working folder as it was before init, restored in cleanup before the temporary folder is
    // removed.
    QString previous_folder;
};

// Order matters: the widgets folder is created, the working folder is moved into its parent, and
// then "-widgets" is set. The relative root "widgets" (see widgets_option) therefore resolves to
// the folder just made.
void WidgetResourcesTest::init()
{
    scope = std::make_unique<ui_support::UiTestScope>();
    work = std::make_unique<QTemporaryDir>();
    QDir(work->path()).mkpath(QStringLiteral("widgets"));
    previous_folder = QDir::currentPath();
    QDir::setCurrent(work->path());
    // Argument 0 is the program name; the switch must follow it to count. Tests that need other
    // arguments override this.
    set_command_line_arguments({QStringLiteral("tidewhistle"), QStringLiteral("-widgets")});
}

void WidgetResourcesTest::cleanup()
{
    // Restored before work.reset(), so the process is never left inside a deleted folder.
    QDir::setCurrent(previous_folder);
    reset_command_line_arguments();
    // Cleared so that a "de" row cannot carry its language into the next row.
    resource_language.clear();
    work.reset();
    scope.reset();
}

void WidgetResourcesTest::precedence_data()
{
    // Each row gives the files to write, the chosen language, whether to build DerivedProbe, and
    // the colour expected on the label.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("derived");
    QTest::addColumn<QColor>("expected"); // invalid: left undecorated

    using L = QStringList;
    QTest::newRow("object name alone") << L{"iconLabel"} << "" << false << QColor(Qt::red);
    QTest::newRow("class file beats object file") << L{"iconLabel", "PageProbe_iconLabel"} << "" << false
                                                  << QColor(Qt::green);
    QTest::newRow("language file beats both") << L{"iconLabel", "PageProbe_iconLabel", "PageProbe_iconLabel_de"}
                                              << "de" << false << QColor(Qt::blue);
    // The folder lists the language file first and the object file second; blue must still win, so
    // precedence is independent of the folder's order.
    QTest::newRow("language file beats an object file listed after it")
        << L{"PageProbe_iconLabel_de", "iconLabel"} << "de" << false << QColor(Qt::blue);
    QTest::newRow("another language's file decorates nothing") << L{"PageProbe_iconLabel_fr"} << "de" << false
                                                                << QColor();
    QTest::newRow("another language falls back to the class file")
        << L{"PageProbe_iconLabel", "PageProbe_iconLabel_fr"} << "de" << false << QColor(Qt::green);
    QTest::newRow("no language chosen: language files decorate nothing") << L{"PageProbe_iconLabel_de"} << ""
                                                                         << false << QColor();
    // Only the base class's file exists, so a DerivedProbe stays undecorated.
    QTest::newRow("a derived class does not take its base's files") << L{"PageProbe_iconLabel"} << "" << true
                                                                    << QColor();
    QTest::newRow("object files decorate any class") << L{"iconLabel"} << "" << true << QColor(Qt::red);
}

void WidgetResourcesTest::precedence()
{
    QFETCH(QStringList, files);
    QFETCH(QString, language);
    QFETCH(bool, derived);
    QFETCH(QColor, expected);
    const QDir folder(work->filePath(QStringLiteral("widgets")));
    for (const QString& name : files)
        write_picture(folder, name);
    resource_language = language;
    // Both branches convert to unique_ptr<PageProbe>. QWidget's destructor is virtual, so a
    // DerivedProbe is destroyed as a whole through this pointer.
    std::unique_ptr<PageProbe> page = derived ? std::make_unique<DerivedProbe>() : std::make_unique<PageProbe>();
    init_widgets_from_resources(page.get());
    // A label that was never given a picture returns a null pixmap; that is how the undecorated
    // rows are checked.
    const QPixmap shown = page->icon->pixmap();
    if (!expected.isValid()) {
        QVERIFY(shown.isNull());
        return;
    }
    QVERIFY(!shown.isNull());
    // Pixel (2, 2) lies inside every 8-by-8 picture. For example, the row with iconLabel and
    // PageProbe_iconLabel writes a red file and a green file, and green is expected.
    QCOMPARE(shown.toImage().pixelColor(2, 2), expected);
}

void WidgetResourcesTest::widgets_option_data()
{
    // The root is the relative "widgets" only when "-widgets" appears, exactly as spelled, after
    // argument 0. In every other case it is the embedded ":/widgets".
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("root");
    using L = QStringList;
    QTest::newRow("after the program") << L{"tidewhistle", "-widgets"} << "widgets";
    QTest::newRow("among other arguments") << L{"tidewhistle", "-quick", "-widgets"} << "widgets";
    // With a single argument, "-widgets" is the program name itself and is not read as the switch.
    QTest::newRow("as the program's name") << L{"-widgets"} << ":/widgets";
    // The match is case-sensitive, so "-Widgets" does not select the folder.
    QTest::newRow("with a capital") << L{"tidewhistle", "-Widgets"} << ":/widgets";
    QTest::newRow("not given") << L{"tidewhistle"} << ":/widgets";
}

void WidgetResourcesTest::widgets_option()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, root);
    // Replaces init's arguments for this row only; cleanup resets them.
    set_command_line_arguments(arguments);
    QCOMPARE(resource_root().path(), root);
}

void WidgetResourcesTest::widgets_folder_replaces_pictures_by_name_data()
{
    // The folder column holds keys matched in the test body, not paths.
    QTest::addColumn<QString>("folder"); // what ./widgets holds
    QTest::addColumn<bool>("replaced");  // the quick button shows the folder's picture
    QTest::newRow("no folder: the built-in pictures") << "none" << false;
    QTest::newRow("an empty folder: the built-in pictures") << "empty" << false;
    QTest::newRow("a folder with one picture: that one replaced") << "one picture" << true;
    QTest::newRow("a picture that does not load: the built-in one") << "broken picture" << false;
}

// "-widgets" started elsewhere than from the artwork folder, or with a
// folder of a few pictures, never blanks the others.
void WidgetResourcesTest::widgets_folder_replaces_pictures_by_name()
{
    QFETCH(QString, folder);
    QFETCH(bool, replaced);
    const QDir widgets(work->filePath(QStringLiteral("widgets")));
    if (folder == QLatin1String("none")) {
        // Removes the empty folder that init created; rmdir only succeeds because nothing has been
        // written to it yet.
        QVERIFY(QDir(work->path()).rmdir(QStringLiteral("widgets")));
        // Besides silencing the warning, ignoreMessage makes the row fail if no warning starting
        // with this text is emitted.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^-widgets: there is no folder ")));
    } else if (folder == QLatin1String("one picture")) {
        write_picture(widgets, QStringLiteral("quickButton"), QSize(8, 8), Qt::red);
    } else if (folder == QLatin1String("broken picture")) {
        // A .png name with text inside, so loading fails and the built-in picture has to remain.
        write_text(widgets.filePath(QStringLiteral("quickButton.png")), "not a picture");
    }
    QWidget window;
    auto* quick = new QPushButton(&window);
    quick->setObjectName(QStringLiteral("quickButton"));
    // A second button with no file in the folder shows that a partial folder never blanks the
    // other pictures.
    auto* backup = new QPushButton(&window);
    backup->setObjectName(QStringLiteral("backupButton"));
    init_widgets_from_resources(&window);
    for (QPushButton* button : {quick, backup}) {
        QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
        // The pixmap is rendered at 64 by 64 and then tested for being uniform red. The built-in
        // artwork is never uniform (see embedded_artwork_is_drawn_at_twice_its_size), so uniform
        // red can only come from the written file.
        const QImage shown = button->icon().pixmap(QSize(64, 64)).toImage();
        const bool red = ui_support::is_uniform(shown) && shown.pixelColor(0, 0) == QColor(Qt::red);
        // Red is expected only on the quick button, and only in the row that wrote a valid
        // picture.
        QCOMPARE(red, replaced && button == quick);
    }
}

void WidgetResourcesTest::rich_text_is_utf8_with_absolute_image_names()
{
    const QDir folder(work->filePath(QStringLiteral("widgets")));
    write_picture(folder, QStringLiteral("help"));
    // The markup has non-ASCII words plus four image forms: a double-quoted relative name that
    // exists, a single-quoted one that does not, an absolute unquoted path, and a qrc URL.
    write_text(folder.filePath(QStringLiteral("help.html")),
               QStringLiteral("<p>Größe · taille</p><img src=\"help.png\"><img src='missing.png'>"
                              "<img src=/abs/x.png><img src=\"qrc:/x.png\">")
                   .toUtf8());
    QLabel label;
    QVERIFY(set_html(&label, folder.filePath(QStringLiteral("help.html"))));
    const QString text = label.text();
    QVERIFY2(text.contains(QStringLiteral("Größe · taille")), qPrintable(text));
    // Only the existing relative name becomes absolute. The next three checks show that a missing
    // name, an absolute path and a qrc URL are all left exactly as written.
    QVERIFY2(text.contains(QStringLiteral("src=\"%1\"").arg(folder.absoluteFilePath(QStringLiteral("help.png")))),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("src='missing.png'")));
    QVERIFY(text.contains(QStringLiteral("src=/abs/x.png")));
    QVERIFY(text.contains(QStringLiteral("src=\"qrc:/x.png\"")));
}

void WidgetResourcesTest::relative_names_elsewhere_are_not_redirected()
{
    const QDir folder(work->filePath(QStringLiteral("widgets")));
    write_picture(folder, QStringLiteral("only_in_widgets"));
    write_text(folder.filePath(QStringLiteral("page.html")), "<img src=\"only_in_widgets.png\">");
    QLabel label;
    set_html(&label, folder.filePath(QStringLiteral("page.html")));
    // A name the user types is still read from the working folder.
    QVERIFY(!QFile::exists(QStringLiteral("only_in_widgets.png")));
    QFile typed(QStringLiteral("only_in_widgets.png"));
    // The open fails, which shows set_html installed nothing that resolves bare names against the
    // widgets folder.
    QVERIFY(!typed.open(QIODevice::ReadOnly));
}

void WidgetResourcesTest::missing_rich_text_clears_the_text()
{
    QLabel label(QStringLiteral("old"));
    // A missing file returns false and replaces the old text with an empty one instead of keeping
    // it.
    QVERIFY(!set_html(&label, work->filePath(QStringLiteral("widgets/none.html"))));
    QCOMPARE(label.text(), QString());
}

void WidgetResourcesTest::pictures_on_widgets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QSize>("size"); // icon size, or the fixed size of a label (empty: not fixed)
    QTest::newRow("button with a text: small icon") << "text button" << true << QSize(16, 16);
    // 40 by 30 is the 80-by-60 picture divided by its pixel ratio of 2.
    QTest::newRow("picture button: its logical size") << "picture button" << true << QSize(40, 30);
    QTest::newRow("label: fixed to its logical size") << "label" << true << QSize(40, 30);
    // No size is given, so a centred label must not be fixed in size.
    QTest::newRow("centred label keeps its size policy") << "centred label" << true << QSize();
    QTest::newRow("anything else") << "line edit" << false << QSize();
}

void WidgetResourcesTest::pictures_on_widgets()
{
    QFETCH(QString, kind);
    QFETCH(bool, applied);
    QFETCH(QSize, size);
    // Drawn at twice its size and marked so.
    QImage image(80, 60, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    // The ratio is stored as a text entry inside the PNG; resource_pixmap reads it back as the
    // device pixel ratio, giving a logical size of 40 by 30.
    image.setText(QString::fromLatin1(pixel_ratio_key), QStringLiteral("2"));
    const QString path = work->filePath(QStringLiteral("picture.png"));
    QVERIFY(image.save(path));
    const QPixmap pixmap = resource_pixmap(path);
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);

    std::unique_ptr<QWidget> widget;
    if (kind == QLatin1String("text button")) {
        widget = std::make_unique<QPushButton>(QStringLiteral("Refresh"));
    } else if (kind == QLatin1String("picture button")) {
        widget = std::make_unique<QPushButton>();
    } else if (kind.endsWith(QLatin1String("label"))) {
        auto label = std::make_unique<QLabel>(QStringLiteral("words"));
        if (kind.startsWith(QLatin1String("centred")))
            label->setAlignment(Qt::AlignCenter);
        widget = std::move(label);
    } else {
        widget = std::make_unique<QLineEdit>();
    }
    // For an unsupported widget, set_pixmap returns false and warns; ignoreMessage also requires
    // that warning to appear.
    if (!applied)
        QTest::ignoreMessage(QtWarningMsg, "set_pixmap(unsupported widget)");
    QCOMPARE(set_pixmap(widget.get(), pixmap), applied);
    if (auto* button = qobject_cast<QPushButton*>(widget.get())) {
        QCOMPARE(button->iconSize(), size);
        // A button's horizontal policy is Fixed exactly when it has no text, i.e. for a
        // picture-only button.
        QCOMPARE(button->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed, button->text().isEmpty());
    } else if (auto* label = qobject_cast<QLabel*>(widget.get())) {
        QCOMPARE(label->text(), QString());
        // Equal minimum and maximum sizes mean the label was fixed; this must hold only where the
        // row gives a size.
        QCOMPARE(label->minimumSize() == label->maximumSize(), size.isValid());
        if (size.isValid())
            QCOMPARE(label->minimumSize(), size);
    }
}

void WidgetResourcesTest::embedded_artwork_is_drawn_at_twice_its_size()
{
    // Drops init's "-widgets"; this test reads the embedded folder directly.
    reset_command_line_arguments();
    const QStringList names = QDir(QStringLiteral(":/widgets")).entryList(QDir::Files);
    // Guarantees the loop checks at least one picture, including the one that
    // widgets_folder_replaces_pictures_by_name relies on.
    QVERIFY(names.contains(QStringLiteral("quickButton.png")));
    for (const QString& name : names) {
        const QPixmap pixmap = resource_pixmap(QStringLiteral(":/widgets/") + name);
        QVERIFY2(!pixmap.isNull(), qPrintable(name));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        // Embedded pictures must not be uniform, which keeps the uniform-red check in
        // widgets_folder_replaces_pictures_by_name unambiguous.
        QVERIFY2(!ui_support::is_uniform(pixmap.toImage()), qPrintable(name));
    }
}

void WidgetResourcesTest::centre_and_main_window()
{
    // Nothing is shown yet, so there is no main window.
    QCOMPARE(main_widget(), nullptr);
    QWidget first, second;
    first.resize(200, 100);
    second.resize(300, 150);
    second.show();
    // A window with a parent (the help pop-up) is never the main window.
    QWidget child(&second, Qt::Window);
    child.show();
    QCOMPARE(main_widget(), &second);
    // After its only candidate is hidden, main_widget returns nullptr again; a hidden window never
    // counts.
    second.hide();
    QCOMPARE(main_widget(), nullptr);
    first.show();
    QCOMPARE(main_widget(), &first);

    // Screen -1 means the primary screen. The expected point uses integer halves: for an available
    // area of 1920 by 1040 at the origin, the form goes to (860, 470).
    center_form(&first, -1);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(first.pos(), QPoint(area.left() + (area.width() - 200) / 2, area.top() + (area.height() - 100) / 2));
    // An unknown screen number falls back to the primary screen.
    first.move(0, 0);
    center_form(&first, 7);
    QCOMPARE(first.pos(), QPoint(area.left() + (area.width() - 200) / 2, area.top() + (area.height() - 100) / 2));
}

void WidgetResourcesTest::white_background_keeps_text_dark_under_a_dark_theme()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    // The application palette is saved and restored before the checks, so they see what
    // set_white_background fixed on the frame and label themselves.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark);
    QFrame frame;
    QLabel label(QStringLiteral("words"), &frame);
    set_white_background(&frame);
    QApplication::setPalette(before);
    QCOMPARE(frame.palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(frame.autoFillBackground());
    // Under the dark palette, WindowText is #eeeeee; a lightness below 80 shows the label inside
    // the frame was given dark text.
    QVERIFY(label.palette().color(QPalette::WindowText).lightness() < 80);
    QCOMPARE(small_grayed_text(QStringLiteral("1.0")), QStringLiteral("<small><font color=#808080>1.0</font></small>"));
}

QTEST_MAIN(WidgetResourcesTest)
#include "test_widget_resources.moc"
