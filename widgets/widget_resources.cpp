/*
 * Loads widget decorations and offers small widget helpers. init_widgets_from_resources gathers
 * the decoration files: the embedded ones, overridden by file name by a folder when -widgets is
 * given. It matches each file name to a child of the widget's class and applies HTML files as the
 * child's text and pictures as its icon or pixmap, with the more specific names applied last. The
 * other functions find the main window, centre or frame widgets, set colours and indents, and tell
 * whether the platform lets a program place its windows.
 */
#include "widgets/widget_resources.h"

#include "widgets/command_line.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QPalette>
#include <QRegularExpression>
#include <QScreen>
#include <QMap>
#include <QStyle>
#include <QtDebug>

#include <algorithm>
#include <utility>

// The language suffix that decoration_for strips; empty means no language-specific file applies.
QString resource_language;

QDir resource_root()
{
    // With -widgets on the command line, the folder is relative to the working directory.
    if (command_line_has(QStringLiteral("-widgets")))
        return QDir(QStringLiteral("widgets"));
    return QDir(QStringLiteral(":/widgets"));
}

namespace {

struct Decoration {
    int rank; // 0 object, 1 Class_object, 2 Class_object_lang
    QString object;
    QFileInfo file;
};

// What a file of the resource folder decorates in a widget of `class_name`;
// false when it decorates nothing there.
bool decoration_for(const QFileInfo& file, const QString& class_name, Decoration& out)
{
    // Names take the form object, Class_object or Class_object_lang. For class Page with language
    // de, Page_logo_de becomes object logo at rank 2, while Page_logo_fr stays object logo_fr at
    // rank 1.
    QString name = file.baseName();
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    out.rank = 0;
    if (underscore >= 0) {
        // Any underscore marks a class prefix, so an object name containing one is reachable only
        // through Class_object.
        if (QStringView(name).left(underscore) != class_name)
            return false;
        name = name.mid(underscore + 1);
        out.rank = 1;
        const QString suffix = QLatin1Char('_') + resource_language;
        if (!resource_language.isEmpty() && name.endsWith(suffix)) {
            name.chop(suffix.size());
            out.rank = 2;
        }
    }
    out.object = name;
    out.file = file;
    // An empty object name, as in a file named Class_, decorates nothing.
    return !name.isEmpty();
}

} // namespace

namespace {

const QString EMBEDDED_ROOT = QStringLiteral(":/widgets");

// The files that decorate: the embedded pictures, and with "-widgets" the
// files of the folder in place of the embedded ones of the same name and
// beside them. Without that folder the embedded pictures stay.
QFileInfoList decoration_files()
{
    const QDir embedded(EMBEDDED_ROOT);
    QMap<QString, QFileInfo> by_name;
    // Keyed by file name, so a folder file replaces the embedded one of the same name; values come
    // back in name order.
    for (const QFileInfo& file : embedded.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        by_name.insert(file.fileName(), file);
    const QDir root = resource_root();
    if (root.path() != embedded.path()) {
        if (!root.exists()) {
            static bool told = false;
            // The warning is printed once per run, however often decorations are loaded.
            if (!std::exchange(told, true))
                qWarning("-widgets: there is no folder %s; the built-in pictures are shown",
                         qPrintable(root.absolutePath()));
        }
        for (const QFileInfo& file : root.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
            by_name.insert(file.fileName(), file);
    }
    return by_name.values();
}

// The picture of a decoration file; a file of the folder that does not load
// as a picture leaves the embedded one of its name.
QPixmap decoration_pixmap(const QFileInfo& file)
{
    QPixmap pixmap = resource_pixmap(file.absoluteFilePath());
    // Only a folder file falls back; an embedded file that fails has no other copy.
    if (pixmap.isNull() && !file.filePath().startsWith(QLatin1Char(':')))
        pixmap = resource_pixmap(EMBEDDED_ROOT + QLatin1Char('/') + file.fileName());
    return pixmap;
}

} // namespace

void init_widgets_from_resources(QWidget* widget)
{
    const QString class_name = QString::fromLatin1(widget->metaObject()->className());
    const QFileInfoList files = decoration_files();
    std::vector<Decoration> decorations;
    for (const QFileInfo& file : files) {
        Decoration decoration;
        if (decoration_for(file, class_name, decoration))
            decorations.push_back(decoration);
    }
    // The more particular file is applied later and wins, whatever order the
    // folder lists its files in.
    std::stable_sort(decorations.begin(), decorations.end(),
                     [](const Decoration& a, const Decoration& b) { return a.rank < b.rank; });
    for (const Decoration& decoration : decorations) {
        // The name is looked up anywhere below the widget and the first match is used; a file
        // naming no child is skipped.
        QWidget* child = widget->findChild<QWidget*>(decoration.object);
        if (!child)
            continue;
        // html files set the child's text; other files are tried as pictures and skipped if none
        // loads.
        if (decoration.file.suffix() == QLatin1String("html"))
            set_html(child, decoration.file.absoluteFilePath());
        else if (const QPixmap pixmap = decoration_pixmap(decoration.file); !pixmap.isNull())
            set_pixmap(child, pixmap);
    }
}

namespace {

// Image names in a help text are relative to the resource folder; they are
// made absolute there rather than by a file-engine handler, which would
// redirect every relative name the program opens.
QString absolute_image_names(const QString& html)
{
    // Group 1 captures the src= prefix, and groups 2 to 4 capture the name in double quotes,
    // single quotes or bare.
    static const QRegularExpression src(
        QStringLiteral(R"re((\bsrc\s*=\s*)(?:"([^"]*)"|'([^']*)'|([^\s>"']+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QDir root = resource_root();
    QString result;
    qsizetype done = 0;
    QRegularExpressionMatchIterator it = src.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString name = match.captured(2);
        if (name.isEmpty())
            name = match.captured(3);
        if (name.isEmpty())
            name = match.captured(4);
        // Absolute names, names with a scheme or drive, and names not found in the folder are left
        // as written.
        if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char(':'))
            || !QFileInfo::exists(root.absoluteFilePath(name)))
            continue;
        result += QStringView(html).mid(done, match.capturedStart() - done);
        // The found name is rewritten as an escaped absolute path in double quotes, so src='a.png'
        // gets the folder's full path to a.png.
        result += match.captured(1) + QLatin1Char('"') + root.absoluteFilePath(name).toHtmlEscaped() + QLatin1Char('"');
        done = match.capturedEnd();
    }
    result += QStringView(html).mid(done);
    return result;
}

} // namespace

bool set_html(QWidget* widget, const QString& fileName)
{
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // A missing or unreadable file sets an empty text and returns false.
    const QString text = absolute_image_names(QString::fromUtf8(bytes));
    // Set by property name, so any widget with a text property takes it.
    widget->setProperty("text", text);
    return !text.isEmpty();
}

bool set_pixmap(QWidget* widget, const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return false;
    const QSize size = pixmap.deviceIndependentSize().toSize();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // A button with text keeps a 16 by 16 icon beside it; an icon-only button takes the
        // picture's own size and a fixed size policy.
        QSize icon_size(16, 16);
        if (button->text().isEmpty()) {
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            button->setAttribute(Qt::WA_SetFont);
            icon_size = size;
        }
        button->setIcon(QIcon(pixmap));
        button->setIconSize(icon_size);
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(QString());
        // A centred label keeps its size and centres the picture; any other label is fixed to the
        // picture's size.
        if (label->alignment() != Qt::AlignCenter)
            label->setFixedSize(size);
        label->setPixmap(pixmap);
        return true;
    }
    qWarning("set_pixmap(unsupported widget)");
    return false;
}

QPixmap resource_pixmap(const QString& path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    bool ok = false;
    // A pixel ratio stored in the image's text, when it parses as 1 or more, makes it draw at
    // device-independent size: a 64-pixel-wide image with ratio 2 shows 32 wide.
    const double ratio = image.text(QString::fromLatin1(pixel_ratio_key)).toDouble(&ok);
    if (ok && ratio >= 1)
        image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(image);
}

QWidget* main_widget()
{
    QWidget* found = nullptr;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        // The last visible parentless top-level widget in topLevelWidgets' order wins; with none,
        // the result is null.
        if (!widget->testAttribute(Qt::WA_WState_Hidden) && !widget->parentWidget())
            found = widget;
    }
    return found;
}

void center_form(QWidget* widget, int screen)
{
    if (!can_place_windows())
        return;
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A screen number out of range falls back to the primary screen.
    QScreen* target = screen >= 0 && screen < screens.size() ? screens[screen] : QGuiApplication::primaryScreen();
    if (!target)
        return;
    const QRect area = target->availableGeometry();
    const QRect geometry = widget->geometry();
    // For example, an 800 by 600 window on a 1920 by 1040 area at 0,0 moves to 560,220.
    widget->move(area.left() + (area.width() - geometry.width()) / 2,
                 area.top() + (area.height() - geometry.height()) / 2);
}

void panel(QFrame* frame, QFrame* other)
{
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setMidLineWidth(1);
    other->hide();
}

void set_white_background(QWidget* widget)
{
    QPalette palette = widget->palette();
    // Near-black text for active and inactive and mid grey for disabled, so the text stays dark on
    // the white whatever the theme.
    const QColor dark(0x20, 0x20, 0x20);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, Qt::white);
        palette.setColor(group, QPalette::Base, Qt::white);
        const QColor text = group == QPalette::Disabled ? QColor(0x80, 0x80, 0x80) : dark;
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
    }
    widget->setPalette(palette);
    // Without autofill the Window colour is not painted behind the widget.
    widget->setAutoFillBackground(true);
}

QString small_grayed_text(const QString& text)
{
    return QStringLiteral("<small><font color=#808080>%1</font></small>").arg(text);
}

void indent_under_choice(QLabel* label, const QAbstractButton* choice)
{
    const QStyle* style = choice->style();
    const bool radio = choice->inherits("QRadioButton");
    // The indicator's width plus its spacing is the distance to the button's text, so the label
    // lines up under that text; radio buttons and check boxes use their own metrics.
    const int indicator = style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth,
                                             nullptr, choice);
    const int spacing = style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing,
                                           nullptr, choice);
    label->setIndent(indicator + spacing);
}

bool can_place_windows()
{
    // The prefix match covers the platform's variant names, such as wayland-egl.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
