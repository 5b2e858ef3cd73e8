// How the results page copes with a card of many small recovered files (a
// development tool, not a test):
//   results_bench [--files N] [--broken] [WORK_FOLDER]
// Makes a card image (FAT16; FAT32 from about 57,000 files) holding N small
// pictures (20,000 by default) that only the signature scan finds, recovers
// it with thumbnails, then shows
// the results page offscreen and prints, one "name: value" per line:
// recover_seconds, show_seconds (from entering the page to the recovered
// files painted), longest_stall_ms (the longest the interface thread went
// without serving a 10 ms timer while the page rendered the folder's
// thumbnails), walk_seconds, scroll_seconds (to the last file and painted),
// unselect_all_seconds, select_all_seconds and peak_memory_kb.
// With --broken every picture claims a size of 0 x 0, so that none decodes,
// and failed thumbnails are hidden: the page then hides every file it walks
// (hidden_files: how many the tree holds at the end).

#include "card_image_builder.h"
#include "ui_support.h"

#include "engine/fat/dir_node.h"
#include "engine/io/drive.h"
#include "library/lib_tidewhistle.h"
#include "library/thumbnail_cache.h"
#include "widgets/dialog_script.h"
#include "widgets/icon_view_proxy_model.h"
#include "widgets/tree_model.h"
#include "wizard/result_page.h"
#include "wizard/wizard.h"

#include "library/wakeable_thread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

using ui_support::when_running;

namespace {

bool wait_until(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void print(const char* name, double value)
{
    std::printf("%s: %.3f\n", name, value);
}

// Zeroes the height and width of every baseline JPEG frame on the card:
// the scan still finds and sizes each picture, but none decodes.
QString break_pictures(const QString& image)
{
    QFile card(image);
    if (!card.open(QIODevice::ReadWrite))
        return QStringLiteral("cannot open %1").arg(image);
    QByteArray bytes = card.readAll();
    // A frame header of 17 bytes with 8-bit samples; entropy-coded data
    // never holds 0xFF followed by a marker byte.
    const QByteArray frame = QByteArray::fromHex("ffc0001108");
    int broken = 0;
    for (qsizetype at = bytes.indexOf(frame); at >= 0; at = bytes.indexOf(frame, at + frame.size())) {
        std::memset(bytes.data() + at + frame.size(), 0, 4);
        ++broken;
    }
    if (broken == 0 || !card.seek(0) || card.write(bytes) != bytes.size())
        return QStringLiteral("cannot break the pictures of %1").arg(image);
    return QString();
}

int hidden_below(const dir_t* folder)
{
    int hidden = 0;
    for (const dir_t* kid : folder->children())
        hidden += is_dir_entry(kid) ? hidden_below(kid) : int(kid->hidden.load() != 0);
    return hidden;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TW_SOURCE_DIR"))
        qputenv("TW_SOURCE_DIR", TW_SOURCE_DIR);
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    int files = 20000;
    bool broken = false;
    while (!args.isEmpty() && args[0].startsWith(QLatin1String("--"))) {
        if (args.size() >= 2 && args[0] == QLatin1String("--files")) {
            files = args[1].toInt();
            args = args.mid(2);
        } else if (args[0] == QLatin1String("--broken")) {
            broken = true;
            args = args.mid(1);
        } else {
            std::fprintf(stderr, "usage: results_bench [--files N] [--broken] [WORK_FOLDER]\n");
            return 2;
        }
    }
    QTemporaryDir scratch;
    const QString work = args.isEmpty() ? scratch.path() : args[0];

    test_support::CardImageBuilder card;
    // Clusters of 2 KB hold one small picture each. FAT16 holds at most
    // 65,524 clusters; FAT32 needs more than that.
    const qint64 card_bytes = qint64(files) * 2048 + (16 << 20);
    card.set_size(card_bytes).set_fat(card_bytes / 2048 > 65524 ? 32 : 16).set_sectors_per_cluster(4);
    const auto built = card.build(work + QStringLiteral("/many-files.img"));
    if (!built.ok()) {
        std::fprintf(stderr, "results_bench: %s\n", qPrintable(built.error));
        return 1;
    }
    QString written = test_support::CardImageBuilder::write_unlisted_pictures(built.path, 0, files, QSize(40, 30), 50);
    if (written.isEmpty() && broken) {
        written = break_pictures(built.path);
        // The decoder's complaint about each picture would drown the figures.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    }
    if (!written.isEmpty()) {
        std::fprintf(stderr, "results_bench: %s\n", qPrintable(written));
        return 1;
    }

    thread_timing::set_handshake_delay_for_tests(1);
    // Boxes are answered here, never left waiting for a person.
    DialogScript::start();
    LibTidewhistle lib;
    VDrive drive;
    drive.load_from(built.path);
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    QObject::connect(&lib, &LibTidewhistle::recovery_end, [&] { ended = true; });
    QFlags<LibTidewhistle::RecoveryOption> options =
        LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat | LibTidewhistle::RenderThumbnails;
    if (broken)
        options |= LibTidewhistle::HideFailedThumbnails;
    if (!lib.recover(drive, options) ||
        !wait_until([&] { return ended; }, 30 * 60 * 1000)) {
        std::fprintf(stderr, "results_bench: the recovery did not end\n");
        return 1;
    }
    lib.cancel_recovery_and_thumbnailing();
    print("recover_seconds", clock.elapsed() / 1000.0);
    std::printf("files: %d\n", lib.get_total_file_count());

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* stack = new QStackedWidget(&window);
    layout->addWidget(stack);
    window.resize(760, 570);
    window.show();
    ResultPage page;
    Wizard wizard(stack);
    wizard << page;
    wizard.exec();

    // The interface thread's longest pause, seen by a 10 ms timer.
    QElapsedTimer since_tick;
    qint64 longest_stall = 0;
    bool watching = false;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (watching)
            longest_stall = std::max(longest_stall, since_tick.elapsed());
        since_tick.restart();
    });

    clock.restart();
    when_running(page, [&] {
        QListView* icons = page.ui.iconView;
        wait_until([&] { return page.treemodel && icons->rootIndex().isValid() &&
                                page.icon_model->mapToSource(icons->rootIndex()) == page.treemodel->recovery_dir(); },
                   60000);
        icons->viewport()->repaint();
        print("show_seconds", clock.elapsed() / 1000.0);

        clock.restart();
        since_tick.start();
        watching = true;
        ticker.start();
        wait_until([&] { return page.visit_idle; }, 30 * 60 * 1000);
        watching = false;
        print("walk_seconds", clock.elapsed() / 1000.0);
        print("longest_stall_ms", double(longest_stall));

        clock.restart();
        icons->scrollToBottom();
        icons->viewport()->repaint();
        print("scroll_seconds", clock.elapsed() / 1000.0);

        clock.restart();
        page.ui.unselectallButton->click();
        QCoreApplication::processEvents();
        print("unselect_all_seconds", clock.elapsed() / 1000.0);
        clock.restart();
        page.ui.selectallButton->click();
        QCoreApplication::processEvents();
        print("select_all_seconds", clock.elapsed() / 1000.0);
        std::printf("thumbnails_cached: %d\n", metadatas ? metadatas->count() : 0);
        std::printf("hidden_files: %d\n", hidden_below(&root));
        std::printf("total_file_count: %d\n", lib.get_total_file_count());
        std::printf("checked_file_count: %d\n", lib.get_checked_file_count());
        DialogScript::answer_box(QMessageBox::Yes); // discard the results
        page.cancelButton->click();
    });
    page.exec(true, true);
    lib.close_drive();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_memory_kb: %ld\n", usage.ru_maxrss);
    return 0;
}
