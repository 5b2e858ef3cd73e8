// On a virtual X display: the program started as a user starts it shows its
// main window; the main window, the About box and every page of the tasks in
// English, German and French, with no blank button and no clipped text; the
// results page's keyboard focus in a light and a dark theme; a sheet of the
// artwork. Every picture goes to screenshots/ in the build folder.

#include "card_faults.h"
#include "dng_writer.h"
#include "page_driver.h"
#include "card_image_builder.h"
#include "sample_drives.h"
#include "ui_support.h"
#include "engine/core/shared_state.h"
#include "engine/io/raw_io.h"
#include "platform/pause_gate.h"
#include "platform/url_opener.h"
#include "rawplugin/dcraw_imageio_plugin.h"
#include "library/idir_file.h"
#include "library/lib_tidewhistle.h"
#include "library/scalls.h"
#include "library/recovery_thread.h"
#include "library/vfile.h"
#include "widgets/color_contrast.h"
#include "widgets/dir_filter_proxy_model.h"
#include "widgets/icon_view_proxy_model.h"
#include "widgets/tree_model.h"
#include "library/drive_lists.h"
#include "widgets/about_box.h"
#include "widgets/draw_bin_label.h"
#include "widgets/draw_pix_label.h"
#include "widgets/message_widget.h"
#include "widgets/text_dialog.h"
#include "widgets/dialog_script.h"
#include "widgets/tooltip_form.h"
#include "widgets/url_label.h"
#include "widgets/widget_resources.h"
#include "wizard/wizard.h"
#include "wizard/wizard_page.h"
#include "wizard/drive_list_page.h"
#include "widgets/drive_list_model.h"
#include "widgets/list_view.h"
#include "wizard/folder_page.h"
#include "wizard/recover_page.h"
#include "wizard/result_page.h"
#include "wizard/save_page.h"
#include "wizard/final_page.h"
#include "wizard/flows.h"
#include "wizard/image_page.h"
#include "wizard/option_page.h"
#include "wizard/recovery_final_page.h"
#include "wizard/save_image_page.h"
#include "wizard/visit_drive_page.h"
#include "wizard/visit_report.h"
#include "engine/core/engine_utils.h"
#include "wizard/test_option_page.h"
#include "wizard/tidewhistle_form.h"
#include "wizard/tool_page.h"
#include "wizard/yes_no_page.h"

#include <cerrno>
#include <QAbstractButton>
#include <QBuffer>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTreeView>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

// The program registers the raw plug-in in its main; the test does here.
Q_IMPORT_PLUGIN(DCRAWImageIOPlugin)

using test_support::make_drive;
using ui_support::when_running;

namespace {

// Texts that do not fit their widget.
QStringList clipped_texts(QWidget* root)
{
    // Each entry is the widget's object name and its text in quotes, with a suffix for the
    // mnemonic and overlap cases; an empty list means nothing was found. Single-line labels and
    // buttons are compared with their size hint, word-wrapped labels with the height they need at
    // their width, and every text widget with its direct siblings.
    QStringList clipped;
    // findChildren searches recursively, so widgets inside nested layouts, group boxes and stacked
    // pages are all checked, not only the direct children of root.
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // isVisibleTo(root) skips widgets hidden on this page but keeps those that would show once
        // root is shown, so a page can be checked before its window is exposed.
        if (!widget->isVisibleTo(root))
            continue;
        QString text;
        // A label showing a pixmap has no text to clip, and a word-wrapped label is measured below
        // by height instead of width, so both leave text empty here.
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull() && !label->wordWrap())
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        // Empty text also covers icon-only buttons and labels without text; of these only the
        // word-wrapped label is measured, and then the widget is done.
        if (text.isEmpty()) {
            // A word-wrapped label needs the height of its text at its width.
            auto* label = qobject_cast<QLabel*>(widget);
            if (label && label->wordWrap() && !label->text().isEmpty()
                && label->heightForWidth(label->width()) > label->height())
                clipped << widget->objectName() + QStringLiteral(" \"") + label->text() + QLatin1Char('"');
            continue;
        }
        // The size hint holds the style's padding around the text, so a hint wider or taller than
        // the widget's actual size means part of the text is cut off.
        const QSize hint = widget->sizeHint();
        if (hint.width() > widget->width() || hint.height() > widget->height())
            clipped << widget->objectName() + QStringLiteral(" \"") + text + QLatin1Char('"');
        // Qt draws a label's underlined mnemonic letter apart from its
        // neighbours, without their kerning: wider than its size hint says.
        auto* label = qobject_cast<QLabel*>(widget);
        // Only the first '&' is looked at: "Ü&ber Tidewhistle" gives mark 1, and the drawn width
        // adds the advances of "Ü", "b" and "er Tidewhistle", leaving out the '&' itself.
        const qsizetype mark = text.indexOf(QLatin1Char('&'));
        // The measure applies to labels with a buddy, whose '&' marks the underlined mnemonic
        // letter rather than being drawn.
        if (label && label->buddy() && mark >= 0) {
            const QFontMetrics metrics(label->font());
            const int drawn = metrics.horizontalAdvance(text.left(mark))
                              + metrics.horizontalAdvance(text.mid(mark + 1, 1))
                              + metrics.horizontalAdvance(text.mid(mark + 2));
            // contentsRect leaves out the frame and the contents margins, so this is the width the
            // text is really drawn into.
            if (drawn > label->contentsRect().width())
                clipped << widget->objectName() + QStringLiteral(" \"") + text + QStringLiteral("\" drawn wider");
        }
        // A text that a neighbour covers is cut as well.
        const QList<QWidget*> siblings = widget->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* sibling : siblings) {
            // Separate windows such as pop-ups float above the page and are skipped; intersects()
            // needs the two rectangles to share at least one pixel, so widgets that merely adjoin
            // are not reported.
            if (sibling != widget && !sibling->isWindow() && sibling->isVisibleTo(root)
                && sibling->geometry().intersects(widget->geometry()))
                clipped << widget->objectName() + QStringLiteral(" \"") + text + QStringLiteral("\" under ")
                               + sibling->objectName();
        }
    }
    return clipped;
}

// Names in a tree view that its pane cuts ("Wiederhergestellte ...").
QStringList cut_tree_names(QTreeView* view)
{
    // Walks every row a user could reach, in the order shown: indexBelow follows expanded folders,
    // skips the children of collapsed ones, and returns an invalid index after the last row, which
    // ends the loop.
    QStringList cut;
    for (QModelIndex index = view->model()->index(0, 0); index.isValid(); index = view->indexBelow(index)) {
        // sizeHintForIndex is the width the name needs, visualRect the width the pane gives it at
        // its current column width and indentation; a name that needs more than it gets is listed.
        if (view->sizeHintForIndex(index).width() > view->visualRect(index).width())
            cut << index.data().toString();
    }
    return cut;
}

// Labels whose lines break elsewhere than between words or after a hyphen
// ("lecture/" | "écriture"; a path may break at its "/"), inside a size
// ("160" | "x 120"),
// or by a line break written into the middle of a sentence.
QStringList split_texts(QWidget* root)
{
    // Reports two kinds of fault: a line break typed into the text, and a wrap the layout chose in
    // a wrong place; labels without text or showing a picture are skipped.
    QStringList split;
    const QList<QLabel*> labels = root->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (!label->isVisibleTo(root) || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        // Matches a newline right after a letter, digit, underscore or comma, as in
        // "Tidewhistle\nhas"; a newline after a full stop or colon, or an HTML <br>, passes.
        // Static, so the pattern is compiled once for all labels.
        static const QRegularExpression written_break(QStringLiteral("[\\w,]\n"));
        if (written_break.match(label->text()).hasMatch())
            split << label->objectName() + QStringLiteral(" \"") + label->text() + QLatin1Char('"');
        // A label that does not wrap keeps its lines as written, so only the typed-break check
        // above applies to it.
        if (!label->wordWrap())
            continue;
        // Laid out as the label lays it out: its font, at its text's width.
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        // Chooses HTML or plain text the way a label in automatic text format does, so tags such
        // as <b> neither take width nor count as characters.
        if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText)
            document.setHtml(label->text());
        else
            document.setPlainText(label->text());
        // Subtracting the margin on both sides and a non-negative indent gives the width the label
        // wraps at; a negative indent is QLabel's default and takes nothing off here.
        document.setTextWidth(label->contentsRect().width() - 2 * label->margin() - qMax(label->indent(), 0));
        // Asking for the document size forces the layout to run, which fills each block's
        // QTextLayout with lines before they are read below.
        document.documentLayout()->documentSize();
        // Each paragraph is laid out on its own; a break between blocks is a paragraph end, not a
        // wrap, and is never reported here.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QString text = block.text();
            const QTextLayout* layout = block.layout();
            // A block's last line ends with the block, so only the breaks between consecutive
            // lines, lineCount - 1 of them, are examined.
            for (int i = 0; i + 1 < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                // end is the index of the first character of the next line: "lecture/écriture"
                // wrapped as "lecture/" and "écriture" gives end 8, which points at "é".
                const int end = line.textStart() + line.textLength();
                // A break at either end of the block does not fall inside the text, so it cannot
                // split a word.
                if (end <= 0 || end >= text.size())
                    continue;
                // A wrap at a space is ordinary word wrapping; the only such break reported is one
                // that falls inside a size.
                if (text[end - 1].isSpace()) {
                    // Between words, but not inside a size such as "160 x 120".
                    static const QRegularExpression number_then_by(QStringLiteral("\\d\\s+$"));
                    static const QRegularExpression by_then_number(QStringLiteral("^[x\u00d7]\\s+\\d"));
                    static const QRegularExpression number_by(QStringLiteral("\\d\\s+[x\u00d7]\\s+$"));
                    static const QRegularExpression next_number(QStringLiteral("^\\d"));
                    const QString before = text.left(end), after = text.mid(end);
                    // Two cases are caught: "160 " | "x 120" and "160 x " | "120". Either way the
                    // number and its "x" or "×" land on different lines.
                    if ((number_then_by.match(before).hasMatch() && by_then_number.match(after).hasMatch())
                        || (number_by.match(before).hasMatch() && next_number.match(after).hasMatch()))
                        split << label->objectName() + QStringLiteral(" \"") + before + QStringLiteral("| ") + after
                                     + QLatin1Char('"');
                    // Any other break after a space is accepted and the next line is examined.
                    continue;
                }
                // A compound may break after its hyphen.
                if (text[end - 1] == QLatin1Char('-'))
                    continue;
                // Walks back from the character before the break to the first character of its
                // word, since the break falls inside that word.
                int word = end - 1;
                while (word > 0 && !text[word - 1].isSpace())
                    --word;
                // A word starting with "/" is a path such as "/media/user/Stick", which may wrap
                // at any of its slashes; "lecture/écriture" starts with "l", so its break after
                // "/" is reported.
                if (text[word] == QLatin1Char('/'))
                    continue;
                // The message shows " | " where the line was cut, so a failure points at the exact
                // break.
                split << label->objectName() + QStringLiteral(" \"") + text.left(end) + QStringLiteral(" | ")
                             + text.mid(end) + QLatin1Char('"');
            }
        }
    }
    return split;
}

// Pictures in one language, each checked for blank buttons and clipped
// texts; what is wrong is gathered in `problems`.
struct ShotSheet {
    // The language is only a suffix for file names and problem texts;
    // results_page_shows_the_keyboard_focus passes "light" or "dark" instead of a language.
    explicit ShotSheet(const QString& language) : language(language) {}
    // Saves the picture of `pictured` as NAME_LANGUAGE.png and checks `checked`.
    void take(QWidget* pictured, QWidget* checked, const QString& name)
    {
        // The picture is of `pictured`, often the whole window, while the checks run on `checked`,
        // often only the page inside it, so widgets outside the page add no problems.
        const QString shot = ui_support::save_screenshot(pictured, name + QLatin1Char('_') + language);
        // Appended even when empty, so shots.size() counts the calls to take() and a test can
        // compare it with the number of pictures it meant to take; the empty entry then also fails
        // the per-picture check.
        shots << shot;
        // An empty path is what marks a picture that could not be saved.
        if (shot.isEmpty())
            problems << name + QStringLiteral(": no picture");
        for (const QString& blank : ui_support::blank_buttons(checked))
            problems << name + QStringLiteral(": blank button ") + blank;
        for (const QString& clipped : clipped_texts(checked))
            problems << name + QStringLiteral(": clipped ") + clipped;
        for (const QString& split : split_texts(checked))
            problems << name + QStringLiteral(": split ") + split;
    }
    // Suffix for every picture and every problem text of this sheet.
    QString language;
    // Both lists grow across every take() of the sheet; tests check them once after run_app
    // returns, so one bad page does not stop the later pages from being pictured.
    QStringList problems, shots;
};

// A machine as a user may have it: a system disk, a camera card, a stick
// and a card image.
VDriveList sample_machine()
{
    // Logical drives carry a file system and a mount point; the physical disk and the card image
    // have none. Sizes of about 500 GB, 32 GB, 8 GB and 2 GB give the list sizes of several
    // scales.
    VDriveList drives;
    drives << make_drive("sda", VDrive::PhysicalDrive, false, "", "", 500'107'862'016)
           << make_drive("sdb1", VDrive::LogicalDrive, true, "FAT32", "/media/user/CANON_DC", 31'914'983'424)
           << make_drive("sdc1", VDrive::LogicalDrive, true, "EXT4", "/media/user/Stick", 7'998'537'728)
           << make_drive("/home/user/Documents/holiday-2023.cib", VDrive::ImageDrive, true, "", "", 2'013'265'920);
    return drives;
}

// Pauses one worker at its next pause point, so that a page that runs work
// can be pictured in the middle of it. A paused worker holds none of the
// locks the other workers and the interface need, so thumbnails still come
// and the page stays live. pause_here() runs in the worker and pauses it
// once, never after release(); release() runs whatever the test did
// meanwhile (at the latest when this goes out of scope).
struct PausedWorker {
    // Runs on the worker thread. Only the first caller claims the pause; every later call, and any
    // call after release(), returns at once because claimed is already true.
    void pause_here()
    {
        if (claimed.exchange(true))
            return;
        // The gate is stored before paused is set, so a thread that sees paused as true also sees
        // the stored gate.
        gate = PauseGate::current();
        gate->pause();
        // Set only after pause() has returned; blocked() and release() touch gate only once this
        // is true.
        paused = true;
    }
    // The worker is blocked at its pause point.
    bool blocked() const { return paused.load() && gate->is_blocked(); }
    // Runs on the test thread, and only once; later calls, including the destructor's, return at
    // once.
    void release()
    {
        if (released.exchange(true))
            return;
        // If the worker had already claimed the pause, waits up to five seconds for it to finish
        // pausing and then resumes it; if not, this exchange makes the claim, so the worker never
        // pauses at all. A worker that claimed but did not set paused within the wait is not
        // resumed here.
        if (claimed.exchange(true) && ui_support::wait_until([this] { return paused.load(); }, 5000))
            gate->resume();
    }
    // Releasing on destruction keeps a failed check from leaving a worker held when the test
    // leaves its block.
    ~PausedWorker() { release(); }
    std::shared_ptr<PauseGate> gate;
    // Atomic because pause_here runs on the worker thread while blocked() and release() run on the
    // test thread.
    std::atomic<bool> claimed{false}, paused{false}, released{false};
};

// A camera card: pictures in two folders and a movie.
QString build_camera_card(test_support::CardImageBuilder& card)
{
    // A 16 MiB FAT16 volume: 16 << 20 = 16,777,216 bytes.
    card.set_size(16 << 20).set_fat(16).set_label("CANON_DC");
    // Nine landscape pictures, IMG_4711.JPG to IMG_4719.JPG, in 100CANON; with the portrait
    // picture and the movie the card lists 11 files, the count at which recovery_pages pauses its
    // recovery.
    for (int i = 0; i < 9; ++i)
        card.add_jpeg(QStringLiteral("DCIM/100CANON/IMG_%1.JPG").arg(4711 + i), QSize(640, 480), i * 3);
    card.add_jpeg(QStringLiteral("DCIM/101CANON/IMG_4801.JPG"), QSize(480, 640), 5);
    // 70,000 bytes of filler named as a movie, in the same folder as the pictures.
    card.add_file(QStringLiteral("DCIM/100CANON/MVI_4720.AVI"), QByteArray(70000, 'x'));
    const auto built = card.build();
    // An empty path tells callers the build failed; each caller checks it with QVERIFY.
    return built.ok() ? built.path : QString();
}

// A picture in the last clusters of the camera card, listed in no folder:
// the signature scan finds it, and the results show the folder of files
// found so ("Wiederhergestellte Dateien", a long name). Empty, or what failed.
QString add_found_picture(const QString& image)
{
    // Opened read-write because the picture is written straight into the image, past the file
    // system, so that no directory entry points at it.
    QFile card(image);
    if (!card.open(QIODevice::ReadWrite))
        return QStringLiteral("cannot open ") + image;
    // The first 512 bytes hold the boot sector, whose fields give the volume's layout.
    const QByteArray boot = card.read(512);
    if (boot.size() != 512)
        return QStringLiteral("no boot sector");
    // Little-endian readers for the boot sector's 16- and 32-bit fields; each byte goes through
    // quint8 so that values of 128 and above are not sign-extended.
    auto u16 = [&](int at) { return qint64(quint8(boot[at])) | qint64(quint8(boot[at + 1])) << 8; };
    auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    // Offsets follow the FAT12/16 boot sector: bytes per sector at 11, sectors per cluster at 13,
    // reserved sectors at 14, number of FATs at 16, root entries at 17, total sectors at 19 (or at
    // 32) and sectors per FAT at 22.
    const qint64 sector = u16(11);
    const qint64 cluster = sector * quint8(boot[13]);
    const qint64 fat_sectors = u16(22);
    // A 16-bit total of zero means the count is in the 32-bit field, which volumes too large for
    // 16 bits use.
    const qint64 sectors = u16(19) != 0 ? u16(19) : u32(32);
    // Sector and cluster sizes are divisors below, and a zero FAT size would put the data area in
    // the wrong place, so such an image is refused.
    if (sector == 0 || cluster == 0 || fat_sectors == 0)
        return QStringLiteral("not a FAT12 or FAT16 volume");
    // Root directory bytes rounded up to whole sectors: 512 entries of 32 bytes with 512-byte
    // sectors give 16,384 bytes.
    const qint64 root_bytes = (u16(17) * 32 + sector - 1) / sector * sector;
    // Start of the data area: the reserved sectors and all FAT copies, in bytes, followed by the
    // root directory.
    const qint64 data = (u16(14) + quint8(boot[16]) * fat_sectors) * sector + root_bytes;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A 640×480 JPEG at quality 80 is written into the buffer; on the card these bytes belong to
    // no file.
    if (!test_support::CardImageBuilder::make_picture(QSize(640, 480), 7).save(&buffer, "JPEG", 80))
        return QStringLiteral("cannot make the picture");
    // Whole clusters in the data area; a partial cluster at the end is dropped.
    const qint64 clusters = (sectors * sector - data) / cluster;
    // Puts the picture in the last clusters: with 2,048-byte clusters a 20,000-byte JPEG needs
    // (20,000 + 2,047) / 2,048 = 10 clusters, so it starts 10 clusters before the end of the data
    // area.
    const qint64 at = data + (clusters - (bytes.size() + cluster - 1) / cluster) * cluster;
    // A short write counts as a failure; whatever was written stays in the image.
    if (!card.seek(at) || card.write(bytes) != bytes.size())
        return QStringLiteral("cannot write the picture");
    // Here an empty string means success, unlike build_camera_card, where an empty path means
    // failure.
    return QString();
}

// A page's header and help as a page and its help file give them, in the
// language of the shot (help files come with the widget resources, one per
// language).
QString sample_title(const QString& language)
{
    // Any language other than de and fr gets the English text.
    return language == QLatin1String("de") ? QStringLiteral("Seitentitel")
        : language == QLatin1String("fr")  ? QStringLiteral("Titre de la page")
                                           : QStringLiteral("Page title");
}

QString sample_subtitle(const QString& language)
{
    return language == QLatin1String("de") ? QStringLiteral("Wozu diese Seite dient, in einer Zeile.")
        : language == QLatin1String("fr")  ? QStringLiteral("À quoi sert cette page, en une ligne.")
                                           : QStringLiteral("What this page is for, in one line.");
}

// HTML with a bold heading and a line break; the French text puts a no-break space before its
// colon, as French typography does.
QString sample_help(const QString& language)
{
    if (language == QLatin1String("de"))
        return QStringLiteral("<b>Hilfe</b><br>Wählen Sie die Karte, von der Sie Bilder wiederherstellen möchten. "
                              "Ihre Bilder bleiben, wie sie sind: Tidewhistle liest die Karte nur.");
    if (language == QLatin1String("fr"))
        return QStringLiteral("<b>Aide</b><br>Choisissez la carte dont vous voulez récupérer les images. Ses images "
                              "y restent telles quelles\u00a0: Tidewhistle ne fait que lire la carte.");
    return QStringLiteral("<b>Help</b><br>Pick the card you want to recover pictures from. Its pictures stay on it "
                          "as they are: Tidewhistle only reads the card.");
}

// grabWindow(0) takes the whole primary screen rather than one window, so pictures include window
// frames and anything else on the display.
QImage grab_screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// The longest row of pixels of `colour` (give or take what JPEG changes).
int longest_run(const QImage& image, QColor colour)
{
    // Converted so that every scan line can be read as 32-bit RGB values, whatever format the
    // source had.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int longest = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int run = 0;
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = line[x];
            // Each channel may differ by up to 23 from the colour: for (230, 20, 20) a pixel (212,
            // 35, 8) still counts, while a difference of 24 in any channel ends the run.
            const bool near = qAbs(qRed(pixel) - colour.red()) < 24 && qAbs(qGreen(pixel) - colour.green()) < 24
                              && qAbs(qBlue(pixel) - colour.blue()) < 24;
            // Runs are counted along one scan line at a time and start again at zero on each row.
            run = near ? run + 1 : 0;
            longest = qMax(longest, run);
        }
    }
    return longest;
}

} // namespace

// QTest runs the private slots in the order declared here, each _data slot supplying the rows of
// the slot named like it. Tests that run the program inside the test process do so through
// ui_support::run_app under a UiTestScope; the two "program started" tests launch the built
// program as a separate process instead.
class ScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void program_started_by_a_user_shows_its_window_data();
    void program_started_by_a_user_shows_its_window();
    void main_window_and_about_box_data();
    void main_window_and_about_box();
    // The dark-palette, docked-help, pages and task tests reuse the three language rows of
    // wizard_page_with_help_data.
    void main_window_in_a_dark_palette_data() { wizard_page_with_help_data(); }
    void main_window_in_a_dark_palette();
    void wizard_page_with_help_data();
    void wizard_page_with_help();
    void wizard_page_with_docked_help_data() { wizard_page_with_help_data(); }
    void wizard_page_with_docked_help();
    void pages_data();
    void pages();
    void task_pages_data();
    void task_pages();
    void recovery_pages_data();
    void recovery_pages();
    void recovery_flow_pages_data();
    void recovery_flow_pages();
    void program_started_with_a_card_shows_its_results();
    void results_page_shows_the_keyboard_focus_data();
    void results_page_shows_the_keyboard_focus();
    void artwork_sheet();
};

void ScreenshotTest::program_started_by_a_user_shows_its_window_data()
{
    // Three launches: English with a C locale, German through LANG, and French through the
    // -language argument while LANG stays C.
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
    // The path of the built program comes from the environment; without it the test fails rather
    // than picturing nothing.
    const QString program = qEnvironmentVariable("TW_APP");
    QVERIFY2(QFileInfo::exists(program), "TW_APP names the built program");
    // Waits for an empty display first, so that a window left by an earlier test is not taken for
    // this program's window.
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
    // A grab counts only when it is not uniform and equals the grab before it; last starts as a
    // null image, so the first grab can never pass. Gives up after 20 seconds.
    const bool shown = ui_support::wait_until(
        [&] {
            const QImage now = grab_screen();
            const bool settled = !ui_support::is_uniform(now) && now == last;
            last = now;
            return settled;
        },
        20000);
    // Stopped before the verdict, so that a missing window still leaves no program running into
    // the next test.
    process.terminate();
    process.waitForFinished(5000);
    QVERIFY2(shown, "no window appeared");
    // Saved under the row's name, for example started_de.png.
    QVERIFY(last.save(ui_support::screenshot_folder() + QLatin1Char('/') + name + QStringLiteral(".png")));
    // Waits for the display to be empty again before the next test grabs it.
    QVERIFY(ui_support::wait_until([] { return ui_support::is_uniform(grab_screen()); }));
}

// Started as a user starts it with a card image ("tidewhistle -quick
// CARD"), the real program recovers the card and rests on its results: each
// of the card's pictures, one colour each, shown at the results page's
// thumbnail size (the recovery page's film shows them at 100 pixels at most).
void ScreenshotTest::program_started_with_a_card_shows_its_results()
{
    const QString program = qEnvironmentVariable("TW_APP");
    QVERIFY2(QFileInfo::exists(program), "TW_APP names the built program");
    // Three saturated colours far apart from each other: within longest_run's tolerance of 23 per
    // channel, each can only come from its own picture.
    const QList<QColor> colours{QColor(230, 20, 20), QColor(20, 200, 40), QColor(30, 60, 230)};
    test_support::CardImageBuilder card;
    card.set_size(16 << 20).set_fat(16).set_label("CANON_DC");
    for (int i = 0; i < colours.size(); ++i) {
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(colours[i]);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        // Quality 95 keeps the flat colour close to its value after compression.
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPEG", 95));
        // In the card's top folder, which the results page opens on.
        card.add_file(QStringLiteral("IMG_%1.JPG").arg(4711 + i), jpeg);
    }
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    // The temporary state folder is removed when the test ends.
    QTemporaryDir state;
    QVERIFY(ui_support::wait_until([] { return ui_support::is_uniform(grab_screen()); }));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // XDG_STATE_HOME points at the empty temporary folder, so the program runs without state kept
    // by earlier runs.
    env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    process.setProcessEnvironment(env);
    // Started as a user types it: -quick followed by the image path.
    process.start(program, {QStringLiteral("-quick"), built.path});
    QVERIFY(process.waitForStarted());
    // True only when every colour has a horizontal run of at least 120 pixels somewhere on screen,
    // a width the film's thumbnails cannot reach.
    const auto shows_results = [&](const QImage& screen) {
        for (const QColor& colour : colours)
            if (longest_run(screen, colour) < 120)
                return false;
        return true;
    };
    // At rest for a second with the pictures at that size.
    QImage last;
    // still restarts whenever the screen changes, so it measures how long the current screen has
    // stayed the same.
    QElapsedTimer still;
    const bool shown = ui_support::wait_until(
        [&] {
            const QImage now = grab_screen();
            if (now != last) {
                last = now;
                still.start();
                return false;
            }
            // Both are needed: a screen at rest without the pictures, or pictures still being
            // drawn, keeps the wait going for up to 30 seconds.
            return still.elapsed() >= 1000 && shows_results(now);
        },
        30000);
    // Saved before the verdict, so a failed run still leaves the last screen to look at.
    QVERIFY(last.save(ui_support::screenshot_folder() + QStringLiteral("/started_quick_results.png")));
    process.terminate();
    process.waitForFinished(5000);
    QVERIFY2(shown, "the results page did not appear");
    QVERIFY(ui_support::wait_until([] { return ui_support::is_uniform(grab_screen()); }));
}

void ScreenshotTest::results_page_shows_the_keyboard_focus_data()
{
    // One row for each theme, both on the same card and the same key presses.
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// A keyboard user on the results page of "tidewhistle -quick CARD": Shift+Tab
// to the folders, down to DCIM, Right to open it, down to the pictures'
// folder, Tab back to its pictures. The first picture is current, and its
// focus frame stands out from the page in a light and in a dark theme.
void ScreenshotTest::results_page_shows_the_keyboard_focus()
{
    QFETCH(bool, dark);
    ui_support::UiTestScope scope;
    test_support::CardImageBuilder card;
    const QString image = build_camera_card(card);
    QVERIFY(!image.isEmpty());
    // The current style and palette are saved so the guard below can put them back even when a
    // check returns early.
    const QString style = QApplication::style()->name();
    const QPalette light = QApplication::palette();
    // Only the dark row switches to Fusion with a dark palette; the light row keeps the platform's
    // look.
    if (dark) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(ui_support::dark_palette(QColor(0x2a, 0x82, 0xda)));
    }
    const auto restore = qScopeGuard([&] {
        QApplication::setStyle(style);
        QApplication::setPalette(light);
    });
    QStringList pressed_on, problems;
    QString shown, current, shot;
    double contrast = 0;
    bool ended = false, walked = false;
    // The program runs inside the test process with the card image, so its pages can be reached
    // and driven directly.
    ui_support::run_app({"tidewhistle", "-language:en", "-quick", image}, [&](TidewhistleForm& window) {
        test_support::PageDriver driver(window.stackedWidget, &window);
        // Everything below runs once the results page is showing.
        driver.on("ResultPage", [&](WizardPage& running) {
            auto& page = static_cast<ResultPage&>(running);
            // Records what press_key reports for each of the five keys; the test expects iconView
            // for the first and folderView for the other four.
            for (const Qt::Key key : {Qt::Key_Backtab, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Tab})
                pressed_on << ui_support::press_key(&window, key);
            // Waits up to 20 seconds for the page's visit to become idle.
            walked = ui_support::wait_until([&] { return page.visit_idle; }, 20000);
            // One picture left out: both tick marks show.
            page.treemodel->setData(page.treemodel->index(QStringLiteral("tidewhistle:/DCIM/100CANON/IMG_4713.JPG")),
                                    Qt::Unchecked, Qt::CheckStateRole);
            // The icon view's root is mapped back to the tree model to read its path; after the
            // keys it must be tidewhistle:/DCIM/100CANON.
            shown = page.treemodel->tw_path(page.icon_model->mapToSource(page.ui.iconView->rootIndex()));
            current = page.ui.iconView->currentIndex().data().toString();
            // Gives the view time to redraw after the unchecking before the entry is grabbed.
            QTest::qWait(300);
            QListView* icons = page.ui.iconView;
            // The current entry's rectangle in viewport coordinates, grabbed now with focus on the
            // icons and again below with focus on the folders.
            const QRect entry = icons->visualRect(icons->currentIndex());
            const QImage focused = icons->viewport()->grab(entry).toImage();
            ShotSheet sheet(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            sheet.take(&window, &page, QStringLiteral("page_results_focus"));
            // value(0) gives an empty string when no picture was recorded, which fails the check
            // at the end.
            shot = sheet.shots.value(0);
            problems = sheet.problems;
            // The same entry with the focus in the folders: what differs is the frame.
            page.ui.folderView->setFocus(Qt::TabFocusReason);
            const QImage unfocused = icons->viewport()->grab(entry).toImage();
            // Keeps the highest contrast between any pair of matching pixels; both loops stop at
            // the smaller image in case the two grabs differ in size.
            for (int y = 0; y < focused.height() && y < unfocused.height(); ++y)
                for (int x = 0; x < focused.width() && x < unfocused.width(); ++x)
                    contrast = qMax(contrast, contrast_ratio(focused.pixelColor(x, y), unfocused.pixelColor(x, y)));
            // The Yes answer is queued before Cancel is clicked, ready for the question Cancel
            // raises.
            DialogScript::answer_box(QMessageBox::Yes); // discard the results
            page.cancelButton->click();
        });
        // Waits up to a minute for the driver to be done and the main page to be back, which
        // happens once the cancel has taken effect.
        ended = ui_support::wait_until(
            [&] { return driver.finished() && window.stackedWidget->currentWidget() == window.mainPage; }, 60000);
    });
    QVERIFY(ended);
    QCOMPARE(pressed_on, (QStringList{"iconView", "folderView", "folderView", "folderView", "folderView"}));
    QVERIFY(walked);
    QCOMPARE(shown, QStringLiteral("tidewhistle:/DCIM/100CANON"));
    QCOMPARE(current, QStringLiteral("IMG_4711.JPG"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    QVERIFY2(!shot.isEmpty() && !ui_support::is_uniform(QImage(shot)), qPrintable(shot));
    // 3:1 is the contrast WCAG asks of non-text elements such as a focus indicator.
    QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("focus frame against the page: %1").arg(contrast)));
}

void ScreenshotTest::main_window_and_about_box_data()
{
    // The expected menu texts keep the mnemonic ampersand, as QAction::text() returns it.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("about_title");
    QTest::newRow("English") << "en" << "&About Tidewhistle";
    QTest::newRow("German") << "de" << "Ü&ber Tidewhistle";
    QTest::newRow("French") << "fr" << "À &propos de Tidewhistle";
}

void ScreenshotTest::main_window_and_about_box()
{
    QFETCH(QString, language);
    QFETCH(QString, about_title);
    ui_support::UiTestScope scope;
    QString window_shot, about_shot, about_text, menu_text, version;
    QStringList blank, clipped;
    ui_support::run_app({"tidewhistle", "-language:" + language}, [&](TidewhistleForm& window) {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A short wait after exposure lets the layouts settle before the picture is taken.
        QTest::qWait(200);
        // In the window's language ("compilation" in French).
        version = AboutBox::version_and_build();
        window_shot = ui_support::save_screenshot(&window, QStringLiteral("main_window_") + language);
        blank = ui_support::blank_buttons(&window);
        clipped = clipped_texts(&window);
        // The About action is looked up by its object name; the test stops here if it is missing.
        auto* about = window.findChild<QAction*>(QStringLiteral("aboutAction"));
        QVERIFY(about);
        menu_text = about->text();
        // The timer is set before trigger(), so the box is pictured 300 ms after it was asked for
        // and then closed with done(0).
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
    // The box must show the same version and build text that the window's language gives.
    QVERIFY(about_text.contains(version));
}

// A dark desktop theme: Fusion with a dark palette. The web link under the
// menu must stay readable on the dark window.
void ScreenshotTest::main_window_in_a_dark_palette()
{
    QFETCH(QString, language);
    ui_support::UiTestScope scope;
    // Style and palette are saved before the switch, and the guard puts them back even when a
    // check returns early.
    const QString style = QApplication::style()->name();
    const QPalette light = QApplication::palette();
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(ui_support::dark_palette(QColor(0x2a, 0x82, 0xda)));
    const auto restore = qScopeGuard([&] {
        QApplication::setStyle(style);
        QApplication::setPalette(light);
    });
    QString shot;
    QStringList blank, clipped;
    QString link_colour, behind;
    double contrast = 0;
    ui_support::run_app({"tidewhistle", "-language:" + language}, [&](TidewhistleForm& window) {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(200);
        shot = ui_support::save_screenshot(&window, QStringLiteral("main_window_dark_") + language);
        blank = ui_support::blank_buttons(&window);
        clipped = clipped_texts(&window);
        // The colour the label reports for its link, compared with the colour of the label's own
        // background role.
        const QColor shown = window.urlLabel->shown_color();
        const QColor background = window.urlLabel->palette().color(window.urlLabel->backgroundRole());
        link_colour = shown.name();
        behind = background.name();
        // 4.5:1 is the contrast WCAG asks of normal-sized text.
        contrast = contrast_ratio(shown, background);
    });
    QVERIFY(!shot.isEmpty());
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QStringLiteral(", "))));
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
    // Checks the background the contrast was measured against.
    QCOMPARE(behind, QStringLiteral("#353535"));
    QVERIFY2(contrast >= 4.5, qPrintable(link_colour + " on " + behind));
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
        // An empty WizardPage in a one-page wizard on the main window's stack, given a sample
        // header and help in the row's language.
        WizardPage page;
        Wizard wizard(window.stackedWidget);
        wizard << page;
        // exec() returns the page it shows first; with one page that must be this one.
        QCOMPARE(wizard.exec(), &page);
        page.set_header(sample_title(language), sample_subtitle(language));
        page.show();
        auto* help = window.findChild<TooltipForm*>();
        QVERIFY(help);
        help->set_text(sample_help(language));
        QTest::qWait(300);
        // Beside means visible and starting at or right of the window's right edge, with one pixel
        // of slack.
        help_beside = help->isVisible() && help->x() >= window.x() + window.width() - 1;
        blank = ui_support::blank_buttons(&page);
        clipped = clipped_texts(&page);
        // Cut from the screen from the frame's top-left corner across the frame's width plus the
        // help's width, so the help window beside the main window is in the same picture.
        grab_screen()
            .copy(QRect(window.frameGeometry().topLeft(), QSize(window.frameGeometry().width() + help->width(),
                                                                window.frameGeometry().height())))
            .save(ui_support::screenshot_folder() + QStringLiteral("/wizard_page_") + language + QStringLiteral(".png"));
        // Clearing the help text before leaving keeps it from showing in the next test.
        help->set_text(QString());
    });
    QVERIFY(help_beside);
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QStringLiteral(", "))));
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
}

// Where windows cannot be placed the help docks below the page: the whole
// window, the help strip across its foot, no button covered.
void ScreenshotTest::wizard_page_with_docked_help()
{
    QFETCH(QString, language);
    ui_support::UiTestScope scope;
    // Forces the docked layout whatever the display allows; the guard returns it to automatic even
    // when a check fails.
    TooltipForm::set_docking_for_tests(true);
    const auto undock = qScopeGuard([] { TooltipForm::set_docking_for_tests(std::nullopt); });
    QStringList blank, clipped;
    QString shot;
    bool docked = false, clear_of_buttons = true;
    ui_support::run_app({"tidewhistle", "-language:" + language}, [&](TidewhistleForm& window) {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WizardPage page;
        Wizard wizard(window.stackedWidget);
        wizard << page;
        QCOMPARE(wizard.exec(), &page);
        page.set_header(sample_title(language), sample_subtitle(language));
        page.show();
        auto* help = window.findChild<TooltipForm*>();
        QVERIFY(help);
        help->set_text(sample_help(language));
        QTest::qWait(300);
        // Docked means the help says so, is visible and lies wholly inside the window's rectangle.
        docked = help->is_docked() && help->isVisible() && window.rect().contains(help->geometry());
        for (QPushButton* button : {page.previousButton, page.nextButton, page.cancelButton}) {
            // Each button's rectangle in window coordinates, the same coordinates the check uses
            // for the help's geometry.
            const QRect area(button->mapTo(&window, QPoint(0, 0)), button->size());
            clear_of_buttons = clear_of_buttons && !area.intersects(help->geometry());
        }
        blank = ui_support::blank_buttons(&window);
        clipped = clipped_texts(&window);
        shot = ui_support::save_screenshot(&window, QStringLiteral("wizard_page_docked_help_") + language);
        help->set_text(QString());
    });
    QVERIFY(docked);
    QVERIFY(clear_of_buttons);
    QVERIFY(!shot.isEmpty());
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QStringLiteral(", "))));
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
}

void ScreenshotTest::pages_data()
{
    wizard_page_with_help_data();
}

void ScreenshotTest::recovery_pages_data()
{
    wizard_page_with_help_data();
}

void ScreenshotTest::recovery_pages()
{
    QFETCH(QString, language);
    ui_support::UiTestScope scope;
    test_support::CardImageBuilder card;
    const QString image = build_camera_card(card);
    QVERIFY(!image.isEmpty());
    // The unlisted picture is added after the card is built, so only a signature scan can find it.
    const QString not_added = add_found_picture(image);
    QVERIFY2(not_added.isEmpty(), qPrintable(not_added));
    ShotSheet sheet(language);
    ui_support::run_app({"tidewhistle", "-language:" + language}, [&](TidewhistleForm& window) {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        LibTidewhistle* lib = LibTidewhistle::lib;
        // Each picture shows the whole window, while each check covers only the page.
        auto check = [&](WizardPage& page, const QString& name) { sheet.take(&window, &page, name); };
        VDrive drive;
        // The image is loaded as a drive the pages can work on.
        QVERIFY(drive.load_from(image));

        // The recovery, paused once it has found the card's files while
        // their thumbnails still come.
        {
            RawIoHooks hooks;
            PausedWorker worker;
            // Hooks every raw read; only reads on the recovery thread can pause, and only once the
            // file count has reached 11.
            hooks.pread = [&](int fd, void* buffer, size_t length, std::int64_t offset) {
                if (QThread::currentThread() == recovery_thread && lib->get_total_file_count() >= 11)
                    worker.pause_here();
                // Every read still goes through to the real pread, so the recovery sees the card's
                // data.
                return ::pread(fd, buffer, length, offset);
            };
            set_raw_io_hooks(hooks);
            RecoverPage page;
            Wizard wizard(window.stackedWidget);
            wizard << page;
            QCOMPARE(wizard.exec(), &page);
            int pictures = 0;
            // Counts thumbnails as they arrive; the connection has the page as its context, so it
            // ends with the page at the end of the block.
            QObject::connect(lib, &LibTidewhistle::file_thumbnailed, &page, [&] { ++pictures; });
            when_running(page, [&] {
                const auto resume = qScopeGuard([&] { worker.release(); });
                // Waits up to 20 seconds for the worker to be held and for at least three
                // thumbnails to have come in.
                QVERIFY(ui_support::wait_until([&] { return worker.blocked() && pictures >= 3; }, 20000));
                // Gives the thumbnails that are already in a moment to be drawn before the
                // picture.
                QTest::qWait(1500);
                check(page, QStringLiteral("page_recover"));
            });
            page.exec(drive, 0, 0, 0,
                      LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat | LibTidewhistle::RenderThumbnails);
            // The hooks are removed once the recovery page has returned, so later pages read the
            // card without them.
            set_raw_io_hooks(RawIoHooks());
        }
        // The results of that recovery.
        {
            ResultPage page;
            Wizard wizard(window.stackedWidget);
            wizard << page;
            QCOMPARE(wizard.exec(), &page);
            when_running(page, [&] {
                // The folder's index in the tree model is mapped into the folder view's proxy
                // model before it is expanded and clicked.
                const QModelIndex folder = page.treemodel->index(QStringLiteral("tidewhistle:/DCIM/100CANON"));
                // The parent is expanded first, so the clicked folder is visible in the tree.
                page.ui.folderView->expand(page.folder_model->mapFromSource(folder.parent()));
                page.on_folderView_clicked(page.folder_model->mapFromSource(folder));
                page.treemodel->setData(page.treemodel->index(QStringLiteral("tidewhistle:/DCIM/100CANON/IMG_4713.JPG")),
                                        Qt::Unchecked, Qt::CheckStateRole);
                // Waits for the visit of the opened folder to be idle before the picture.
                QVERIFY(ui_support::wait_until([&] { return page.visit_idle; }));
                QTest::qWait(300);
                check(page, QStringLiteral("page_results"));
                for (const QString& name : cut_tree_names(page.ui.folderView))
                    sheet.problems << QStringLiteral("page_results: cut folder name ") + name;
                // As with "Hide failed thumbnails", pictures that could not
                // be shown hidden: the page says how many.
                const int hidden_before = hidden_file_count;
                // A four-digit hidden count shows how the page writes it; the call with empty
                // indexes lets the page take up the new count.
                hidden_file_count = 1234;
                page.treemodel_data_changed({}, {});
                QTest::qWait(150);
                check(page, QStringLiteral("page_results_hidden"));
                // The count is put back and the page told again before the next picture.
                hidden_file_count = hidden_before;
                page.treemodel_data_changed({}, {});
                // 260 on the thumbnail slider makes the pictures large for the third results
                // picture.
                page.ui.thumbnailSlider->setValue(260);
                QTest::qWait(300);
                check(page, QStringLiteral("page_results_large"));
                // Next raises a question, answered Yes by the answer queued before exec.
                page.nextButton->click();
            });
            // Queued before exec, ready for the box that Next brings up.
            DialogScript::answer_box(QMessageBox::Yes);
            page.exec(true, true);
        }
        // The destination folder.
        {
            // The button text is translated in the FolderPage context, as in the program.
            FolderPage page(QCoreApplication::translate("FolderPage", "Create &folders"));
            Wizard wizard(window.stackedWidget);
            wizard << page;
            QCOMPARE(wizard.exec(), &page);
            when_running(page, [&] {
                QTest::qWait(150);
                check(page, QStringLiteral("page_folder"));
                DialogScript::answer_box(QMessageBox::Yes); // discard the results
                page.cancelButton->click();
            });
            bool create = true;
            // create is passed by address; its value after exec is not checked.
            page.exec(&create);
        }
        // The copy, paused half-way: the walk reports each file it has
        // done from its own thread.
        {
            QTemporaryDir destination;
            PausedWorker worker;
            SavePage page;
            Wizard wizard(window.stackedWidget);
            wizard << page;
            QCOMPARE(wizard.exec(), &page);
            // Atomic because the slot below runs on the copying thread.
            std::atomic<int> done{0};
            // DirectConnection runs the slot in the emitting thread, so pause_here holds the
            // copying thread itself, at its fourth visited file.
            QObject::connect(
                lib, &LibTidewhistle::file_visited, &page,
                [&] {
                    if (++done == 4)
                        worker.pause_here();
                },
                Qt::DirectConnection);
            when_running(page, [&] {
                const auto resume = qScopeGuard([&] { worker.release(); });
                // Both the page's own count of visited files and the held worker must be reached
                // before the picture.
                QVERIFY(ui_support::wait_until([&] { return worker.blocked() && page.visited_count >= 4; }, 20000));
                QTest::qWait(1500);
                check(page, QStringLiteral("page_copy"));
            });
            // One call: IDirFile::save into the temporary destination, with true as second
            // argument.
            const SCalls<IDirFile> calls{SCall<IDirFile>(&IDirFile::save, {destination.path(), true})};
            page.exec(QCoreApplication::translate("SavePage", "Copying pictures"),
                      QCoreApplication::translate("SavePage", "Please wait while Tidewhistle copies your pictures..."),
                      calls);
        }
        // Closes the card before the program ends.
        lib->close_drive();
    });
    QVERIFY2(sheet.problems.isEmpty(), qPrintable(sheet.problems.join(QStringLiteral("; "))));
    // Six pictures: the recovery, three of the results, the folder and the copy.
    QCOMPARE(sheet.shots.size(), 6);
    for (const QString& shot : std::as_const(sheet.shots))
        QVERIFY2(!shot.isEmpty() && !ui_support::is_uniform(QImage(shot)), qPrintable(shot));
}

void ScreenshotTest::recovery_flow_pages_data()
{
    wizard_page_with_help_data();
}

// The advanced recovery as a user goes through it, on a card whose raw
// pictures hold embedded thumbnails: the options page, the "not satisfied"
// question, the thumbnail question and the final page.
void ScreenshotTest::recovery_flow_pages()
{
    QFETCH(QString, language);
    ui_support::UiTestScope scope;
    test_support::CardImageBuilder card;
    // A second card, labelled like a different camera, holding only raw files.
    card.set_size(16 << 20).set_fat(16).set_label("NIKON_D");
    // Both files are the test DNG bytes under .NEF names.
    card.add_file(QStringLiteral("DCIM/100NIKON/DSC_0001.NEF"), make_test_dng().bytes);
    card.add_file(QStringLiteral("DCIM/100NIKON/DSC_0002.NEF"), make_test_dng().bytes);
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    QTemporaryDir destination;
    QList<QUrl> opened;
    // Opened URLs are recorded rather than opened; the guard below puts the default opener back.
    set_url_opener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    const auto no_opener = qScopeGuard([] { set_url_opener({}); });
    ShotSheet sheet(language);
    bool ended = false;
    // The program is started with the -advanced option and the built card.
    ui_support::run_app({"tidewhistle", "-language:" + language, "-advanced", built.path}, [&](TidewhistleForm& window) {
        test_support::PageDriver driver(window.stackedWidget, &window);
        // Returns a handler that pictures the page and clicks Next; name is copied because the
        // string passed in is a temporary that ends with each driver.on call.
        const auto shoot = [&](const QString& name) {
            return [&, name](WizardPage& page) {
                QTest::qWait(150);
                sheet.take(&window, &page, name);
                page.nextButton->click();
            };
        };
        driver.on("OptionPage", shoot(QStringLiteral("page_options")));
        // Select all, then Next: the queued answer pictures the question box before saying Yes.
        driver.on("ResultPage", [&](WizardPage& page) {
            static_cast<ResultPage&>(page).ui.selectallButton->click();
            DialogScript::answer_box([&](QMessageBox& box) {
                QTest::qWait(150);
                sheet.take(&box, &box, QStringLiteral("box_not_satisfied"));
                return QMessageBox::Yes;
            });
            page.nextButton->click();
        });
        driver.on("FolderPage", [&](WizardPage& page) {
            // The file dialog opened by Browse is answered with the temporary destination.
            DialogScript::answer_file(destination.path());
            static_cast<FolderPage&>(page).browseButton->click();
            page.nextButton->click();
        });
        driver.on("YesNoPage", shoot(QStringLiteral("page_thumbnail_question")));
        driver.on("RecoveryFinalPage", shoot(QStringLiteral("page_recovery_final")));
        // Waits up to a minute for every handler to have run and the main page to be back.
        ended = ui_support::wait_until(
            [&] { return driver.finished() && window.stackedWidget->currentWidget() == window.mainPage; }, 60000);
    });
    QVERIFY(ended);
    QVERIFY2(sheet.problems.isEmpty(), qPrintable(sheet.problems.join(QStringLiteral("; "))));
    // Four pictures: the options, the not-satisfied box, the thumbnail question and the final
    // page.
    QCOMPARE(sheet.shots.size(), 4);
    for (const QString& shot : std::as_const(sheet.shots))
        QVERIFY2(!shot.isEmpty() && !ui_support::is_uniform(QImage(shot)), qPrintable(shot));
    // Yes to the thumbnails, then Finish with the reveal box ticked.
    QVERIFY(QDir(destination.filePath(QStringLiteral("Thumbnails"))).exists());
    // Exactly one URL may have been opened: the destination folder.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(destination.path())});
}

void ScreenshotTest::pages()
{
    QFETCH(QString, language);
    ui_support::UiTestScope scope;
    // Drive lists come from the sample machine instead of the real system.
    set_drive_list_source([](bool) { return sample_machine(); });
    QStringList problems, shots;
    ui_support::run_app({"tidewhistle", "-language:" + language}, [&](TidewhistleForm& window) {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Shows `page` in a wizard of its own, takes its picture and checks
        // it, then leaves it with Cancel (or Finish).
        auto shoot = [&](WizardPage& page, const QString& name, const std::function<void()>& run) {
            // Each page gets its own one-page wizard on the window's stack; a zero timer is
            // posted, and run() then enters the page's exec, during which the timer fires.
            Wizard wizard(window.stackedWidget);
            wizard << page;
            QCOMPARE(wizard.exec(), &page);
            // Once the page's own loop runs: it has prepared itself then.
            std::function<void()> when_running;
            // Posts itself again with a zero timer until the page's loop runs; the std::function
            // is captured by reference and stays alive because run() is still on the stack while
            // these retries fire.
            when_running = [&, name] {
                if (!page.loop.isRunning()) {
                    QTimer::singleShot(0, &page, when_running);
                    return;
                }
                // After 150 ms the window is pictured and the page checked, then the page is left
                // with Cancel when that is enabled, otherwise with Next.
                QTest::qWait(150);
                const QString shot = ui_support::save_screenshot(&window, name + QLatin1Char('_') + language);
                if (shot.isEmpty())
                    problems << name + QStringLiteral(": no picture");
                shots << shot;
                for (const QString& blank : ui_support::blank_buttons(&page))
                    problems << name + QStringLiteral(": blank button ") + blank;
                for (const QString& clipped : clipped_texts(&page))
                    problems << name + QStringLiteral(": clipped ") + clipped;
                for (const QString& split : split_texts(&page))
                    problems << name + QStringLiteral(": split ") + split;
                (page.cancelButton->isEnabled() ? page.cancelButton : page.nextButton)->click();
            };
            // Posted before run(), so it fires inside the page's exec and ends it.
            QTimer::singleShot(0, &page, when_running);
            run();
        };
        // What a copy from a failing card into a destination that refused
        // files really did, each count on its line.
        {
            // URL openings from the final page are swallowed.
            set_url_opener([](const QUrl&) { return true; });
            const auto no_opener = qScopeGuard([] { set_url_opener({}); });
            // Every file found was chosen: the counts below are all of them.
            const int counts_before[] = {total_file_count, checked_file_count, hidden_file_count};
            // The global counts are saved beforehand and restored by the guard, so later pages and
            // tests see their old values.
            total_file_count = checked_file_count = 600;
            hidden_file_count = 0;
            const auto counts_again = qScopeGuard([&counts_before] {
                total_file_count = counts_before[0];
                checked_file_count = counts_before[1];
                hidden_file_count = counts_before[2];
            });
            RecoveryFinalPage recovery_final;
            RecoveryFinalPage::Outcome outcome;
            // 300 copied, 29 zeroed and 271 failed add up to the 600 chosen files; the unreadable
            // sectors, cut files and failed thumbnails take further lines.
            outcome.copied = 300;
            outcome.zeroed = 29;
            outcome.unreadable_sectors = 58;
            outcome.failed = 271;
            outcome.cut = 3;
            outcome.thumbnails_failed = 8;
            shoot(recovery_final, QStringLiteral("page_recovery_final_damaged"),
                  [&] { recovery_final.exec(QStringLiteral("/nowhere"), outcome); });
        }
        // A copy of many files stopped part-way, with files left unticked
        // and pictures hidden: each told apart, the counts grouped.
        {
            set_url_opener([](const QUrl&) { return true; });
            const auto no_opener = qScopeGuard([] { set_url_opener({}); });
            const int counts_before[] = {total_file_count, checked_file_count, hidden_file_count};
            // 19,990 found, 19,978 chosen (12 unticked) and 10 hidden; 17,377 copied and 1 failed
            // before the stop leave 2,600 chosen files not reached.
            total_file_count = 19990;
            checked_file_count = 19978;
            hidden_file_count = 10;
            const auto counts_again = qScopeGuard([&counts_before] {
                total_file_count = counts_before[0];
                checked_file_count = counts_before[1];
                hidden_file_count = counts_before[2];
            });
            RecoveryFinalPage recovery_final;
            RecoveryFinalPage::Outcome outcome;
            outcome.copied = 17377;
            outcome.failed = 1;
            outcome.stopped = true;
            shoot(recovery_final, QStringLiteral("page_recovery_final_stopped"),
                  [&] { recovery_final.exec(QStringLiteral("/nowhere"), outcome); });
        }
        // The questions before a second copy into the same folder: after a
        // whole copy, and after a copy stopped at 81 files of 258.
        for (const auto& [name, there] : {std::pair{QStringLiteral("box_copy_again_"), 258},
                                          std::pair{QStringLiteral("box_copy_the_rest_"), 81}}) {
            // Shows that the answer lambda ran, that is, that the question was really asked.
            bool asked = false;
            // Each box is pictured and checked from inside the answer, while it is on screen.
            DialogScript::answer_box([&, name = name](QMessageBox& box) {
                asked = true;
                QTest::qWait(150);
                const QString shot = ui_support::save_screenshot(&box, name + language);
                if (shot.isEmpty())
                    problems << name + QStringLiteral(": no picture");
                shots << shot;
                for (const QString& blank : ui_support::blank_buttons(&box))
                    problems << name + QStringLiteral(": blank button ") + blank;
                for (const QString& clipped : clipped_texts(&box))
                    problems << name + QStringLiteral(": clipped ") + clipped;
                // The box's way to keep things as they are.
                return box.escapeButton() == box.button(QMessageBox::Cancel) ? QMessageBox::Cancel
                                                                              : QMessageBox::No;
            });
            // 258 of 258 already there is a finished copy, 81 of 258 a stopped one; either way the
            // keep-as-is answer must give Copy::Nothing.
            QCOMPARE(FolderPage::ask_about_earlier_copy(there, 258), FolderPage::Copy::Nothing);
            QVERIFY(asked);
        }
        // The copy's question about a file written with zeros.
        {
            SavePage copy;
            DialogScript::answer_box([&](QMessageBox& box) {
                QTest::qWait(150);
                const QString shot = ui_support::save_screenshot(&box, QStringLiteral("box_copied_with_zeros_") + language);
                if (shot.isEmpty())
                    problems << QStringLiteral("box_copied_with_zeros: no picture");
                shots << shot;
                for (const QString& blank : ui_support::blank_buttons(&box))
                    problems << QStringLiteral("box_copied_with_zeros: blank button ") + blank;
                for (const QString& clipped : clipped_texts(&box))
                    problems << QStringLiteral("box_copied_with_zeros: clipped ") + clipped;
                return QMessageBox::Yes;
            });
            // The handler is called directly with a CopiedWithZeros payload for IMG_0023.JPG and 2
            // sectors, which raises the question answered above.
            copy.on_LibTidewhistle_error_handler(QStringLiteral("2 unreadable sectors copied as zeros"), -14,
                                                 QVariant::fromValue(CopiedWithZeros{QStringLiteral("IMG_0023.JPG"), 2}));
        }
        DriveListPage recovery_drives(true, false, false);
        shoot(recovery_drives, QStringLiteral("page_drive_list"), [&] { recovery_drives.exec(); });
        // Two Ok answers are queued before the page with no drives.
        DialogScript::answer_box(QMessageBox::Ok);
        DialogScript::answer_box(QMessageBox::Ok);
        // An empty list for the second drive page, then the sample machine again for the pages
        // after it.
        set_drive_list_source([](bool) { return VDriveList(); });
        DriveListPage erase_drives(false, true, true);
        shoot(erase_drives, QStringLiteral("page_drive_list_empty"), [&] { erase_drives.exec(); });
        set_drive_list_source([](bool) { return sample_machine(); });
        ToolPage tool;
        shoot(tool, QStringLiteral("page_tool"), [&] { tool.exec(); });
        TestOptionPage test;
        shoot(test, QStringLiteral("page_test_option"), [&] { test.exec(); });
        YesNoPage question;
        shoot(question, QStringLiteral("page_yes_no"), [&] {
            // The flow's own question, in the shot's language.
            const auto asked = [](const char* text) { return QCoreApplication::translate("AskThumbnailPage", text); };
            // The texts are translated in the AskThumbnailPage context, so the page shows them in
            // the shot's language; the size 160 × 120, joined by no-break spaces, is what
            // split_texts checks is never divided between lines.
            question.exec(resource_pixmap(QStringLiteral(":/widgets/RecoveryFinalPage_iconLabel.png")),
                          asked("Embedded thumbnails"), asked("Tidewhistle has found embedded thumbnails."),
                          asked("Tidewhistle has detected embedded thumbnails with size up to <b>%1&nbsp;&times;&nbsp;%2</b> "
                                "in some of the recovered RAW files.<br>These thumbnails could represent an interesting "
                                "alternate solution to replace corrupted RAW files.<br>Would you like to extract these?")
                              .arg(160)
                              .arg(120),
                          QString(), QString());
        });
        FinalPage final_page;
        shoot(final_page, QStringLiteral("page_final"), [&] {
            // The erase's own closing texts, in the shot's language.
            const auto erased = [](const char* text) { return QCoreApplication::translate("ErasePage", text); };
            // The erase's texts, translated in the ErasePage context.
            final_page.exec(resource_pixmap(QStringLiteral(":/widgets/ToolPage_eraseLabel.png")),
                            erased("End of card erasing"), erased("Tidewhistle has finished erasing the card."),
                            erased("<b>Card was successfully erased.</b><br><br>The card is now totally empty."));
        });

        // The working widgets the later pages hold, on one sheet.
        QWidget sheet;
        // As large as the main window, so the widgets lay out as wide as they would on a page.
        sheet.resize(window.size());
        auto* layout = new QVBoxLayout(&sheet);
        auto* messages = new MessageWidget(&sheet);
        // Lines as the program writes them, one with a card's name that
        // must show as text.
        messages->information(QCoreApplication::translate("LibTidewhistle", "1. Determining the input structure..."));
        // A warning line built with VisitDrivePage::sector_line for 1024 and the EIO error text.
        messages->warning(VisitDrivePage::sector_line(-1, QVariant(qlonglong(1024)), get_error_desc(EIO).qstring()));
        messages->critical(QCoreApplication::translate("SavePage", "Tidewhistle couldn't create %1. Do you want to continue?")
                               .arg(QStringLiteral("DCIM/100CANON/<b>IMG_0001</b>.JPG")));
        auto* film = new DrawPixLabel(&sheet);
        film->setSpeedThumbSize();
        auto* band = new DrawBinLabel(&sheet);
        band->mode = DrawBinLabel::RunsOfEight;
        band->setIcons(resource_pixmap(QStringLiteral(":/widgets/leftBinLabel.png")),
                       resource_pixmap(QStringLiteral(":/widgets/checkLabel.png")));
        band->setSpeedDigit();
        layout->addWidget(messages);
        layout->addWidget(film);
        layout->addWidget(band);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // Eight pictures 160 pixels wide, heights 120 down to 50 in steps of 10, hues 0 to 280 in
        // steps of 40, so the film holds pictures of differing heights and colours.
        for (int i = 0; i < 8; ++i) {
            QPixmap picture(160, 120 - 10 * i);
            picture.fill(QColor::fromHsv(i * 40, 160, 230));
            film->enqueueImage(picture);
        }
        // The 600 ms wait after start lets both working widgets draw before the picture.
        band->start(50);
        QTest::qWait(600);
        shots << ui_support::save_screenshot(&sheet, QStringLiteral("widgets_") + language);
        for (const QString& clipped : clipped_texts(&sheet))
            problems << QStringLiteral("widgets: clipped ") + clipped;

        TextDialog details(&window);
        // As the test's details begin: the note on how many are listed.
        QStringList lines{listed_text(3000, 12345), QString()};
        // The details open with the note that 3,000 of 12,345 lines are listed and an empty line,
        // then 3,000 error lines for sectors 1024 to 4023.
        for (int i = 0; i < 3000; ++i)
            lines << VisitDrivePage::sector_line(-1, QVariant(qlonglong(1024 + i)), get_error_desc(EIO).qstring());
        details.set_text(lines.join(QLatin1Char('\n')));
        details.show();
        QVERIFY(QTest::qWaitForWindowExposed(&details));
        QTest::qWait(100);
        shots << ui_support::save_screenshot(&details, QStringLiteral("text_dialog_") + language);
        for (const QString& blank : ui_support::blank_buttons(&details))
            problems << QStringLiteral("text dialog: blank button ") + blank;
    });
    // Clears the test's drive list source.
    set_drive_list_source({});
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    // Thirteen pictures: two final pages, three copy questions, the zeros question, two drive
    // lists, the tool, test option, yes/no and final pages, the widget sheet and the text dialog.
    QCOMPARE(shots.size(), 13);
    for (const QString& shot : shots)
        QVERIFY2(!shot.isEmpty() && !ui_support::is_uniform(QImage(shot)), qPrintable(shot));
}

void ScreenshotTest::task_pages_data()
{
    wizard_page_with_help_data();
}

// The backup, erase and test as a user goes through them, on a card image
// whose reads are slow and some of whose sectors fail, so that the progress
// pages show their figures and error lines and the closing pages report
// errors; each page and confirmation is pictured and checked.
void ScreenshotTest::task_pages()
{
    QFETCH(QString, language);
    ui_support::UiTestScope scope;
    QTemporaryDir dir;
    // An 8 MiB card image made by resizing an empty file.
    const QString card_path = dir.filePath(QStringLiteral("holiday-2024.img"));
    {
        QFile file(card_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 8 << 20 = 8,388,608 bytes.
        QVERIFY(file.resize(8 << 20));
    }
    VDrive card;
    QVERIFY(card.load_from(card_path));
    // The card is copied into the lambda and appended to the sample machine's drives.
    set_drive_list_source([card](bool) {
        VDriveList drives = sample_machine();
        drives << card;
        return drives;
    });
    test_support::CardFaults faults;
    // The faults apply to this one file, whose path is given in the file system's encoding.
    faults.path = QFile::encodeName(card_path);
    faults.install();

    ShotSheet sheet(language);
    ui_support::run_app({"tidewhistle", "-language:" + language}, [&](TidewhistleForm& window) {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto shoot = [&](QWidget* widget, QWidget* checked, const QString& name) {
            QTest::qWait(150);
            sheet.take(widget, checked, name);
        };
        // Selects the card's row in the drive list through the list view wrapper.
        const auto choose_card = [card](WizardPage& page) {
            auto& drives = static_cast<DriveListPage&>(page);
            VListView(drives.drivelistView).select(drives.model()->row_of(card));
        };
        // Queues a Yes answer that first pictures the box.
        const auto confirm = [&](const QString& name) {
            DialogScript::answer_box([&, name](QMessageBox& box) {
                shoot(&box, &box, name);
                return QMessageBox::Yes;
            });
        };
        // The progress page once it shows its speed, and an error line when
        // the card has bad sectors.
        const auto busy = [&](const QString& name) {
            return [&, name](WizardPage& page) {
                auto& visit = static_cast<VisitDrivePage&>(page);
                // An error line is waited for only when bad sectors are set, since otherwise none
                // would come.
                const bool lines = !faults.bad_sectors.isEmpty();
                test_support::when(
                    &page,
                    [&visit, lines] {
                        return !visit.rightLabel->text().isEmpty() && (!lines || visit.messageWidget->isVisible());
                    },
                    [&, name] {
                        shoot(&window, &visit, name);
                        // Once pictured, the card runs without delay so the rest of the task ends
                        // quickly.
                        faults.delay_ms = 0;
                    });
            };
        };
        const auto closing = [&](const QString& name) {
            return [&, name](WizardPage& page) {
                shoot(&window, &page, name);
                page.nextButton->click();
            };
        };

        // The delay is set again before each task; the busy handler sets it back to 0 after its
        // picture.
        faults.delay_ms = 60;
        // Three bad sectors for the backup and the read-write test, so their progress pages show
        // error lines and their closing pages report errors.
        faults.bad_sectors = {2000, 2001, 9000};
        {
            test_support::PageDriver driver(window.stackedWidget, &window);
            driver.on("DriveListPage", [&](WizardPage& page) {
                choose_card(page);
                page.nextButton->click();
            });
            driver.on("ImagePage", [&](WizardPage& page) {
                static_cast<ImagePage&>(page).imageEdit->setText(dir.filePath(QStringLiteral("holiday-2024.cib")));
                shoot(&window, &page, QStringLiteral("page_image"));
                page.nextButton->click();
            });
            driver.on("SaveImagePage", busy(QStringLiteral("page_save_image")));
            driver.on("FinalPage", closing(QStringLiteral("page_backup_final")));
            // image_wizard runs the whole backup flow while the driver's handlers answer each page
            // as it appears.
            image_wizard(window.stackedWidget);
            QVERIFY(driver.finished());
        }
        // The same delay for the read-write test, with the bad sectors kept.
        faults.delay_ms = 60;
        {
            test_support::PageDriver driver(window.stackedWidget, &window);
            driver.on("ToolPage", [](WizardPage& page) { page.nextButton->click(); });
            driver.on("DriveListPage", [&](WizardPage& page) {
                choose_card(page);
                confirm(QStringLiteral("box_test_confirm"));
                page.nextButton->click();
            });
            driver.on("TestOptionPage", [](WizardPage& page) {
                static_cast<TestOptionPage&>(page).readwriteButton->setChecked(true);
                page.nextButton->click();
            });
            driver.on("VisitDrivePage", busy(QStringLiteral("page_visit_test")));
            driver.on("FinalPage", closing(QStringLiteral("page_test_summary")));
            tool_wizard(window.stackedWidget);
            QVERIFY(driver.finished());
        }
        // The erase runs on a card without bad sectors.
        faults.bad_sectors.clear();
        faults.delay_ms = 60;
        {
            test_support::PageDriver driver(window.stackedWidget, &window);
            driver.on("ToolPage", [](WizardPage& page) {
                static_cast<ToolPage&>(page).eraseButton->setChecked(true);
                page.nextButton->click();
            });
            driver.on("DriveListPage", [&](WizardPage& page) {
                choose_card(page);
                confirm(QStringLiteral("box_erase_confirm"));
                page.nextButton->click();
            });
            driver.on("VisitDrivePage", busy(QStringLiteral("page_visit_erase")));
            driver.on("FinalPage", closing(QStringLiteral("page_erase_final")));
            tool_wizard(window.stackedWidget);
            QVERIFY(driver.finished());
        }
        // An erase cancelled a third of the way through the card.
        faults.hold_writes_from = (8 << 20) / 3 / test_support::CardFaults::chunk * test_support::CardFaults::chunk;
        {
            // Writes are held from about a third of the card, rounded down to a whole chunk: with
            // a 65,536-byte chunk, 2,796,202 becomes 2,752,512.
            test_support::PageDriver driver(window.stackedWidget, &window);
            driver.on("ToolPage", [](WizardPage& page) {
                static_cast<ToolPage&>(page).eraseButton->setChecked(true);
                page.nextButton->click();
            });
            driver.on("DriveListPage", [&](WizardPage& page) {
                choose_card(page);
                DialogScript::answer_box(QMessageBox::Yes);
                page.nextButton->click();
            });
            driver.on("VisitDrivePage", [&](WizardPage& page) {
                // Cancels once the faults report that writes are held.
                test_support::when(&page, [&faults] { return faults.writes_held.load(); },
                                   [&page] { page.cancelButton->click(); });
            });
            driver.on("FinalPage", closing(QStringLiteral("page_erase_stopped")));
            tool_wizard(window.stackedWidget);
            QVERIFY(driver.finished());
        }
        // -1 turns the holding of writes off for the read test that follows.
        faults.hold_writes_from = -1;
        {
            test_support::PageDriver driver(window.stackedWidget, &window);
            driver.on("ToolPage", [](WizardPage& page) {
                static_cast<ToolPage&>(page).testButton->setChecked(true);
                page.nextButton->click();
            });
            driver.on("DriveListPage", [&](WizardPage& page) {
                choose_card(page);
                page.nextButton->click();
            });
            driver.on("TestOptionPage", [](WizardPage& page) {
                static_cast<TestOptionPage&>(page).readButton->setChecked(true);
                page.nextButton->click();
            });
            driver.on("FinalPage", closing(QStringLiteral("page_test_summary_ok")));
            tool_wizard(window.stackedWidget);
            QVERIFY(driver.finished());
        }
        // The window closed halfway through an erase: the question, then
        // the closing page; the window closes after it, so this comes last.
        faults.hold_writes_from = (8 << 20) / 2;
        {
            test_support::PageDriver driver(window.stackedWidget, &window);
            driver.on("ToolPage", [](WizardPage& page) {
                static_cast<ToolPage&>(page).eraseButton->setChecked(true);
                page.nextButton->click();
            });
            driver.on("DriveListPage", [&](WizardPage& page) {
                choose_card(page);
                DialogScript::answer_box(QMessageBox::Yes);
                page.nextButton->click();
            });
            driver.on("VisitDrivePage", [&](WizardPage& page) {
                // Once writes are held, the close question is queued with its picture and the
                // window is closed.
                test_support::when(&page, [&faults] { return faults.writes_held.load(); }, [&] {
                    confirm(QStringLiteral("box_close_while_writing"));
                    window.close();
                });
            });
            driver.on("FinalPage", closing(QStringLiteral("page_erase_closed")));
            tool_wizard(window.stackedWidget);
            QVERIFY(driver.finished());
        }
    });
    // Resets the raw I/O hooks and the drive list source after the program has ended.
    set_raw_io_hooks(RawIoHooks());
    set_drive_list_source({});
    QVERIFY2(sheet.problems.isEmpty(), qPrintable(sheet.problems.join(QStringLiteral("; "))));
    // Thirteen pictures: three from the backup, three from the read-write test, three from the
    // erase, and one each from the stopped erase, the read test, the close question and the closed
    // erase.
    QCOMPARE(sheet.shots.size(), 13);
    for (const QString& shot : std::as_const(sheet.shots))
        QVERIFY2(!shot.isEmpty() && !ui_support::is_uniform(QImage(shot)), qPrintable(shot));
}

void ScreenshotTest::artwork_sheet()
{
    // Every file in the :/widgets resource folder, in the order QDir lists them.
    const QStringList names = QDir(QStringLiteral(":/widgets")).entryList(QDir::Files);
    // Rows are rounded up: 23 files in 5 columns give 5 rows.
    const int cell = 180, columns = 5, rows = int((names.size() + columns - 1) / columns);
    // Twice the pixel size with a device pixel ratio of 2, so painting in 180-pixel cells gives a
    // picture at double resolution.
    QImage sheet(columns * cell * 2, rows * cell * 2, QImage::Format_ARGB32);
    sheet.setDevicePixelRatio(2);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < names.size(); ++i) {
        const QRect box((i % columns) * cell, (i / columns) * cell, cell, cell);
        QPixmap pixmap = resource_pixmap(QStringLiteral(":/widgets/") + names[i]);
        // The logical size, so high-resolution artwork is measured as it appears on screen.
        QSizeF size = pixmap.deviceIndependentSize();
        // Artwork larger than 170 × 150 is scaled down keeping its proportions; the 30 pixels kept
        // free at the foot of the cell take the file name.
        if (size.width() > cell - 10 || size.height() > cell - 30)
            size.scale(cell - 10, cell - 30, Qt::KeepAspectRatio);
        // Centred across the cell, 5 pixels below its top.
        painter.drawPixmap(QRectF(box.center().x() - size.width() / 2, box.top() + 5, size.width(), size.height()),
                           pixmap, pixmap.rect());
        // The name is centred at the foot of the cell, inset 2 pixels at the sides and 4 at the
        // bottom.
        painter.drawText(box.adjusted(2, 0, -2, -4), Qt::AlignHCenter | Qt::AlignBottom, names[i]);
    }
    painter.end();
    QVERIFY(sheet.save(ui_support::screenshot_folder() + QStringLiteral("/artwork.png")));
}

// Creates the application object and runs the private slots of ScreenshotTest in the order
// declared.
QTEST_MAIN(ScreenshotTest)
#include "test_screenshots.moc"
