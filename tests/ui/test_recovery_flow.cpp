// The quick and the advanced recovery run in-process as a user starts them
// ("-quick" or "-advanced" and a card image made at test time), every page
// acted on as a user would and every box answered by the script: the copy
// and its final page, the "not satisfied" road, an empty card, the sizes
// probed on the options page and used by the recovery, the embedded
// thumbnails question, and Cancel or closing the window while work runs.

#include "asking_worker.h"
#include "card_faults.h"
#include "card_image_builder.h"
#include "dng_writer.h"
#include "fake_machine.h"
#include "media_writer.h"
#include "ui_support.h"

#include "engine/formats/format_table.h"
#include "engine/io/raw_io.h"
#include "engine/fat/volume_state.h"
#include "engine/io/sector_reader.h"
#include "library/error_dispatcher.h"
#include "library/drive_lists.h"
#include "library/lib_tidewhistle.h"
#include "library/recovery_thread.h"
#include "library/thread_registry.h"
#include "library/thumbnailing_task.h"
#include "library/vfile.h"
#include "library/visiting_thread.h"
#include "platform/url_opener.h"
#include "rawplugin/dcraw_imageio_plugin.h"
#include "widgets/dialog_script.h"
#include "widgets/cluster_size_model.h"
#include "widgets/drive_list_model.h"
#include "widgets/fat_type_model.h"
#include "widgets/list_view.h"
#include "widgets/message_widget.h"
#include "wizard/drive_list_page.h"
#include "widgets/dir_filter_proxy_model.h"
#include "widgets/tree_model.h"
#include "widgets/widget_resources.h"
#include "wizard/final_page.h"
#include "wizard/folder_page.h"
#include "wizard/option_page.h"
#include "wizard/recover_page.h"
#include "wizard/recovery_final_page.h"
#include "wizard/result_page.h"
#include "wizard/save_page.h"
#include "wizard/tidewhistle_form.h"
#include "wizard/yes_no_page.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

// The program registers the raw plug-in in its main; the test does here.
Q_IMPORT_PLUGIN(DCRAWImageIOPlugin)

namespace {

// Acts on the wizard's pages as a user would: each step waits until its
// condition holds (its page runs), then acts once, in order. A flow still
// running after `limit_ms` is ended, and counts as hung.
class FlowDriver : public QObject {
public:
    FlowDriver(TidewhistleForm& window, int limit_ms) : window(window), limit_ms(limit_ms)
    {
        connect(&timer, &QTimer::timeout, this, [this] { poll(); });
        clock.start();
        timer.start(20);
    }

    void then(std::function<bool()> ready, std::function<void()> act)
    {
        steps.append({std::move(ready), std::move(act)});
    }

    // The page of type P on show, while its loop runs.
    template <typename P>
    P* running() const
    {
        auto* page = qobject_cast<P*>(window.stackedWidget->currentWidget());
        return page && page->loop.isRunning() ? page : nullptr;
    }

    // Back on the window's first page with every step taken: a plan may
    // start a second task from there.
    bool flow_ended() const
    {
        return started && steps.isEmpty() && window.stackedWidget->currentWidget() == window.mainPage;
    }

    TidewhistleForm& window;
    QList<std::pair<std::function<bool()>, std::function<void()>>> steps;
    bool started = false;
    bool hung = false;
    // Off once the user has closed the window: the flow must end on its own.
    bool cancel_leftovers = true;

private:
    void poll()
    {
        if (window.stackedWidget->currentWidget() != window.mainPage)
            started = true;
        if (!hung && clock.hasExpired(limit_ms)) {
            // The pages run nested loops in which the caller's deadline is
            // never checked: the application's exit ends them all and the
            // flow cancels its pages, so the test fails instead of hanging.
            hung = true;
            const QWidget* page = window.stackedWidget->currentWidget();
            qWarning("The flow has not ended within %d ms: %s still runs, %lld steps left", limit_ms,
                     page ? page->metaObject()->className() : "no page", static_cast<long long>(steps.size()));
            QCoreApplication::exit(1);
            return;
        }
        if (acting)
            return;
        if (steps.isEmpty()) {
            // The plan is done: whatever page still runs is cancelled, as a
            // user who has seen enough would (a recovery cancelled after
            // files were found shows them first), discarding the results
            // when asked.
            if (!cancel_leftovers)
                return;
            auto* page = qobject_cast<WizardPage*>(window.stackedWidget->currentWidget());
            if (page && page->loop.isRunning() && page->cancelButton->isEnabled()) {
                acting = true;
                if (qobject_cast<ResultPage*>(page) || qobject_cast<FolderPage*>(page))
                    DialogScript::answer_box(QMessageBox::Yes);
                page->cancelButton->click();
                acting = false;
            }
            return;
        }
        if (!steps.first().first())
            return;
        const auto step = steps.takeFirst();
        acting = true;
        step.second();
        acting = false;
    }

    const int limit_ms;
    QElapsedTimer clock;
    QTimer timer;
    bool acting = false;
};

// Runs the application with `arguments` after the program's name; `plan`
// adds the steps. Whether the flow ended within `ms`, with every step taken;
// `window_shown` tells whether the window was still on screen then.
bool run_flow(const QStringList& arguments, const std::function<void(FlowDriver&)>& plan, int ms = 60000,
              bool* window_shown = nullptr)
{
    bool ended = false;
    bool all_steps = false;
    ui_support::run_app(QStringList{"tidewhistle"} + arguments, [&](TidewhistleForm& window) {
        FlowDriver driver(window, ms);
        plan(driver);
        // The command line's button press comes after this call: the flow runs in here.
        ended = ui_support::wait_until([&] { return driver.flow_ended(); }, ms) && !driver.hung;
        all_steps = driver.steps.isEmpty();
        if (window_shown)
            *window_shown = window.isVisible();
    });
    return ended && all_steps;
}

// Slows each device read of the workers by `delay` ms while it is above 0.
struct SlowWorkerReads {
    SlowWorkerReads()
    {
        RawIoHooks hooks;
        hooks.pread = [this](int fd, void* buffer, size_t length, std::int64_t offset) {
            const bool worker = QThread::currentThread() != QCoreApplication::instance()->thread();
            if (worker && hold) {
                ++held;
                for (int i = 0; i < 10000 && hold; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                --held;
            }
            if (worker && delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay.load()));
            return ::pread(fd, buffer, length, offset);
        };
        set_raw_io_hooks(hooks);
    }
    ~SlowWorkerReads()
    {
        hold = false;
        set_raw_io_hooks(RawIoHooks());
    }
    std::atomic<int> delay{0};
    // While set, every worker's read waits (at most ten seconds), as on a
    // failing card; those waiting now.
    std::atomic<bool> hold{false};
    std::atomic<int> held{0};
};

// While it lives, no file of this process may grow past `bytes`, as on a
// file system that takes no file that large (FAT32 and its 4 GB): writes
// beyond fail with "File too large".
struct FileSizeLimit {
    explicit FileSizeLimit(qint64 bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    rlimit saved{};
    void (*previous)(int) = SIG_DFL;
};
// Presses Return on the widget that has the focus, noting the page and
// that widget's name.
void press_return(QStringList& focus_log, const QString& page)
{
    focus_log << page + QLatin1Char(':') + ui_support::press_key(ui_support::main_window(), Qt::Key_Return);
}

QMap<QString, QByteArray> files_under(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

// "1 file", "2 files": the English forms a page must show.
QString counted(int n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// Presses the button's Alt+letter on the focused widget, as a user would,
// and lets the click it gives come (a mnemonic clicks after a short press).
void press_mnemonic(QAbstractButton* button)
{
    const QKeyCombination key = QKeySequence::mnemonic(button->text())[0];
    const bool checked = button->isChecked();
    ui_support::press_key(ui_support::main_window(), key.key(), key.keyboardModifiers());
    if (button->isCheckable())
        ui_support::wait_until([&] { return button->isChecked() != checked; }, 2000);
}

// Escape, on the focused widget or the window when none has the focus (a
// page whose buttons are all disabled but Cancel).
void press_escape()
{
    QWidget* window = ui_support::main_window();
    if (ui_support::press_key(window, Qt::Key_Escape) == QLatin1String("none"))
        QTest::keyClick(window, Qt::Key_Escape);
}

// Holds the copy once it has written `after` files since `arm()`, until
// released (at most ten seconds): the copy is stopped there. It is held at
// its next read of the card or its next file reported done, whichever comes
// first: a file whose bytes the card's read-ahead window already holds is
// copied without a read (after a look at its tool tip, say).
struct CopyGate {
    CopyGate()
    {
        RawIoHooks hooks;
        hooks.pread = [this](int fd, void* buffer, size_t length, std::int64_t offset) {
            hold_when_due();
            return ::pread(fd, buffer, length, offset);
        };
        set_raw_io_hooks(hooks);
    }
    ~CopyGate()
    {
        QObject::disconnect(reports);
        set_raw_io_hooks(RawIoHooks());
    }
    void arm(int files)
    {
        after = files;
        base = LibTidewhistle::lib->saved_files.load();
        armed = true;
        // On the copy's own thread, between one file and the next.
        reports = QObject::connect(LibTidewhistle::lib, &LibTidewhistle::file_visited, LibTidewhistle::lib,
                                   [this](const QString&) { hold_when_due(); }, Qt::DirectConnection);
    }
    void hold_when_due()
    {
        if (!armed || QThread::currentThread() != visiting_thread
            || LibTidewhistle::lib->saved_files.load() - base < after)
            return;
        held_after = LibTidewhistle::lib->saved_files.load() - base;
        held = true;
        for (int i = 0; i < 10000 && !released; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QMetaObject::Connection reports;
    std::atomic<int> held_after{-1};
    std::atomic<bool> armed{false};
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
    std::atomic<int> base{0};
    std::atomic<int> after{0};
};

// The name of the picture a page shows, among the recovery's end page's two.
QString shown_icon(const FinalPage& page)
{
    const QImage shown = page.iconLabel->pixmap().toImage();
    for (const char* name : {"RecoveryFinalPage_iconLabel", "RecoverPage_iconLabel"})
        if (resource_pixmap(QStringLiteral(":/widgets/%1.png").arg(QLatin1String(name))).toImage() == shown)
            return QLatin1String(name);
    return QStringLiteral("other");
}

const QString stopped_mark =
    QStringLiteral("The recovery was stopped before the end of the card: these are the files found so far.");

// The final page's sentence for `recovered` files out of `found`.
QString recovered_text(int recovered, int found)
{
    return QCoreApplication::translate("RecoveryFinalPage", "It has recovered %Ln file(s) out of %L1 from the card.",
                                       nullptr, recovered)
        .arg(found);
}

} // namespace

class RecoveryFlowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void quick_recovery_copies_the_card();
    void failing_card_copy_tells_what_it_wrote();
    void final_page_tells_of_a_cut_file();
    void satisfied_question_data();
    void satisfied_question();
    void a_rerun_finding_fewer_files_offers_the_first_results_data();
    void a_rerun_finding_fewer_files_offers_the_first_results();
    void advanced_recovery_keeps_a_picture_that_does_not_decode_data();
    void advanced_recovery_keeps_a_picture_that_does_not_decode();
    void final_page_tells_what_was_not_copied_data();
    void final_page_tells_what_was_not_copied();
    void copying_again_asks_first_data();
    void copying_again_asks_first();
    void empty_card_goes_to_the_final_page();
    void return_walks_the_recovery_data();
    void return_walks_the_recovery();
    void probed_sizes_are_used_data();
    void probed_sizes_are_used();
    void typed_size_above_4_gb_reaches_the_recovery();
    void thumbnail_question_data();
    void thumbnail_question();
    void drive_gets_the_file_system_test_data();
    void drive_gets_the_file_system_test();
    void unexpected_error_is_answered_data();
    void unexpected_error_is_answered();
    void stopping_running_work_data();
    void stopping_running_work();
    void cancel_on_a_huge_disk_data();
    void cancel_on_a_huge_disk();
    void cancel_during_a_slow_read_data();
    void cancel_during_a_slow_read();
    void a_slow_card_image_is_read_off_the_interface_thread_data();
    void a_slow_card_image_is_read_off_the_interface_thread();
    void closing_during_a_recovery_asks_data();
    void closing_during_a_recovery_asks();
    void a_stopped_recovery_says_so_data();
    void a_stopped_recovery_says_so();
    void the_end_of_a_recovery_waits_for_no_thumbnail();
    void no_to_satisfied_waits_for_no_thumbnail();
    void copying_the_rest_after_a_stop_data();
    void copying_the_rest_after_a_stop();

private:
    // Results: select all (or `choose`), Next (satisfied); destination
    // through Browse; `before_copy`, then Next.
    void plan_copy(FlowDriver& driver, const QString& destination, const std::function<void()>& before_copy = {},
                   const std::function<void(ResultPage&)>& choose = {});

    test_support::CardImageBuilder card;
    test_support::CardImageBuilder empty_card;
    test_support::CardImageBuilder small_volume_card;
    test_support::CardImageBuilder raw_card;
    test_support::CardImageBuilder damaged_card;
    test_support::CardImageBuilder ten_card;
    test_support::CardImageBuilder notes_card;
    QString card_image, empty_image, small_volume_image, raw_image, damaged_image, ten_image, notes_image;
    QStringList live_files;
    QString deleted_file;
    std::unique_ptr<ui_support::UiTestScope> scope;
    QList<QUrl> opened;
};

void RecoveryFlowTest::initTestCase()
{
    live_files = {"DCIM/100TEST/IMG_0001.JPG", "DCIM/100TEST/IMG_0002.JPG", "DCIM/100TEST/IMG_0003.JPG",
                  "NOTES.TXT"};
    deleted_file = "DCIM/100TEST/GONE_004.JPG";
    card.set_size(16 << 20).set_fat(16).set_label("MY CARD");
    for (int i = 0; i < 3; ++i)
        card.add_jpeg(live_files[i], QSize(320, 240), i);
    card.add_file(live_files[3], QByteArray("a note on the card\n"));
    card.add_jpeg(deleted_file, QSize(320, 240), 7).delete_file(deleted_file);
    auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    card_image = built.path;

    built = empty_card.set_size(16 << 20).set_fat(16).build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    empty_image = built.path;

    // The boot record tells of 8 MiB; the card holds 20 MiB.
    small_volume_card.set_size(8 << 20).set_fat(16).set_sectors_per_cluster(1).add_jpeg("DCIM/IMG_0001.JPG", QSize(320, 240));
    built = small_volume_card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    small_volume_image = built.path;
    QVERIFY(QFile::resize(small_volume_image, 20 << 20));

    TestDngOptions dng;
    dng.preview_width = 160;
    dng.preview_height = 120;
    raw_card.set_size(16 << 20).set_fat(16);
    raw_card.add_file("DCIM/IMG_0001.NEF", make_test_dng(dng).bytes);
    raw_card.add_file("DCIM/IMG_0002.NEF", make_test_dng(dng).bytes);
    built = raw_card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    raw_image = built.path;

    // Three sound pictures and one that starts as a JPEG and then holds no
    // picture: its thumbnail fails.
    damaged_card.set_size(16 << 20).set_fat(16);
    for (int i = 0; i < 3; ++i)
        damaged_card.add_jpeg(live_files[i], QSize(320, 240), i);
    QByteArray damaged("\xFF\xD8\xFF\xE0", 4);
    damaged += QByteArray(20000, '\x5A');
    damaged_card.add_file("DCIM/100TEST/IMG_0004.JPG", damaged);
    built = damaged_card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    damaged_image = built.path;

    ten_card.set_size(16 << 20).set_fat(16);
    for (int i = 1; i <= 10; ++i)
        ten_card.add_jpeg(QStringLiteral("DCIM/100TEST/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), QSize(320, 240), i);
    built = ten_card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    ten_image = built.path;

    // Text files alone: found by their entries, never by their contents.
    notes_card.set_size(16 << 20).set_fat(16);
    notes_card.add_file("NOTES.TXT", QByteArray(3000, 'n')).add_file("DOCS/DIARY.TXT", QByteArray(5000, 'd'));
    built = notes_card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    notes_image = built.path;
}

void RecoveryFlowTest::init()
{
    scope = std::make_unique<ui_support::UiTestScope>();
    opened.clear();
    set_url_opener([this](const QUrl& url) {
        opened.append(url);
        return true;
    });
}

void RecoveryFlowTest::cleanup()
{
    set_url_opener({});
    set_raw_io_hooks(RawIoHooks());
    scope.reset();
}

void RecoveryFlowTest::plan_copy(FlowDriver& driver, const QString& destination,
                                 const std::function<void()>& before_copy,
                                 const std::function<void(ResultPage&)>& choose)
{
    driver.then([&driver] { return driver.running<ResultPage>() != nullptr; },
                [&driver, choose] {
                    ResultPage* page = driver.running<ResultPage>();
                    if (choose)
                        choose(*page);
                    else
                        page->ui.selectallButton->click();
                    DialogScript::answer_box(QMessageBox::Yes); // satisfied
                    page->nextButton->click();
                });
    driver.then([&driver] { return driver.running<FolderPage>() != nullptr; },
                [&driver, destination, before_copy] {
                    FolderPage* page = driver.running<FolderPage>();
                    DialogScript::answer_file(destination);
                    page->browseButton->click();
                    if (before_copy)
                        before_copy();
                    page->nextButton->click();
                });
}

void RecoveryFlowTest::quick_recovery_copies_the_card()
{
    QTemporaryDir destination;
    QString final_text;
    bool box_shown = false;
    int found = 0;
    const bool ended = run_flow({"-quick", card_image}, [&](FlowDriver& driver) {
        plan_copy(driver, destination.path());
        driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                    [&] {
                        RecoveryFinalPage* page = driver.running<RecoveryFinalPage>();
                        final_text = page->finalLabel->text();
                        box_shown = page->folderBox->isVisibleTo(page) && page->folderBox->isChecked();
                        found = LibTidewhistle::lib->get_total_file_count();
                        page->nextButton->click();
                    });
    });
    QVERIFY(ended);
    QCOMPARE(input, -1); // the drive was closed
    QCOMPARE(found, live_files.size() + 1);
    QCOMPARE(final_text, QStringLiteral("<b>%1</b>").arg(recovered_text(found, found)));
    QVERIFY(box_shown);
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(destination.path())});

    QMap<QString, QByteArray> copied = files_under(destination.path());
    for (const QString& name : std::as_const(live_files))
        QCOMPARE(copied.take(name), card.contents(name));
    // The deleted file comes back too, its first letter lost with its entry.
    QCOMPARE(copied.size(), 1);
    const QString recovered_name = copied.firstKey();
    QCOMPARE(copied.first(), card.contents(deleted_file));
    QVERIFY2(recovered_name.endsWith(deleted_file.mid(14)), qPrintable(recovered_name));
}

// A movie whose end nothing on the card gives (its "mdat" runs to the end of
// the file, its entry and chain gone) is cut at "Truncate movies at": the
// final page says so among what the copy did.
void RecoveryFlowTest::final_page_tells_of_a_cut_file()
{
    test_support::media::Sink movie;
    QVERIFY(test_support::media::write_mp4(movie, 900000, 21, false));
    QByteArray open_ended = movie.bytes();
    const qsizetype mdat = open_ended.indexOf("mdat") - 4;
    open_ended.replace(mdat, 4, QByteArray(4, '\0'));
    test_support::CardImageBuilder cut_card;
    cut_card.set_size(16 << 20).set_fat(16).set_sectors_per_cluster(4);
    cut_card.add_jpeg(QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), QSize(320, 240), 1);
    cut_card.add_file(QStringLiteral("CLIP.MP4"), open_ended).delete_file(QStringLiteral("CLIP.MP4"));
    const test_support::CardImageResult built = cut_card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    // Nothing of its entry is left either.
    QFile image(built.path);
    QVERIFY(image.open(QIODevice::ReadWrite));
    const QByteArray head = image.read(1 << 20);
    const qsizetype entry = head.indexOf(QByteArray("\xE5LIP    MP4", 11));
    QVERIFY(entry > 0 && entry % 32 == 0);
    QVERIFY(image.seek(entry) && image.write(QByteArray(32, '\0')) == 32);
    image.close();

    const std::int64_t saved_limit = max_file_size;
    max_file_size = 512000;
    const auto restore = qScopeGuard([saved_limit] { max_file_size = saved_limit; });
    QTemporaryDir destination;
    QString final_text;
    int found = 0;
    const bool ended = run_flow({"-quick", built.path}, [&](FlowDriver& driver) {
        plan_copy(driver, destination.path());
        driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                    [&] {
                        RecoveryFinalPage* page = driver.running<RecoveryFinalPage>();
                        final_text = page->finalLabel->text();
                        found = LibTidewhistle::lib->get_total_file_count();
                        page->nextButton->click();
                    });
    });
    QVERIFY(ended);
    QCOMPARE(found, 2);
    RecoveryFinalPage::Outcome outcome;
    outcome.copied = 2;
    outcome.cut = 1;
    QCOMPARE(final_text, RecoveryFinalPage::closing_text(found, outcome));
    QVERIFY2(final_text.endsWith(QStringLiteral("<br>1 file was truncated at a size limit: nothing on the card told where it ended.")),
             qPrintable(final_text));
    // The copy holds the movie's first bytes up to the limit.
    const QMap<QString, QByteArray> copied = files_under(destination.path());
    QVERIFY(std::any_of(copied.begin(), copied.end(), [&](const QByteArray& bytes) {
        return bytes.size() == max_file_size && open_ended.startsWith(bytes);
    }));
}

// A failing card whose bad sectors lie inside two pictures, already met by
// the analysis, copied into a folder that refuses one file: each picture
// with zeros is asked about as copied (not as "couldn't create"), the file
// that could not be written is, Cancel there stops the copy, and the final
// page counts what the copy really wrote, every unreadable sector of the
// copied files with it.
void RecoveryFlowTest::failing_card_copy_tells_what_it_wrote()
{
    const QString whole = QStringLiteral("DCIM/100TEST/IMG_0001.JPG");
    const QStringList damaged{QStringLiteral("DCIM/100TEST/IMG_0002.JPG"), QStringLiteral("DCIM/100TEST/IMG_0003.JPG")};
    const QString too_large = QStringLiteral("DCIM/100TEST/DATA.BIN");
    const QString after_stop = QStringLiteral("README.TXT");
    const qint64 size_limit = 128 * 1024;
    test_support::CardImageBuilder failing;
    failing.set_size(16 << 20).set_fat(16);
    failing.add_jpeg(whole, QSize(320, 240), 1);
    failing.add_jpeg(damaged[0], QSize(320, 240), 2);
    failing.add_jpeg(damaged[1], QSize(320, 240), 3);
    QByteArray large(size_limit * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 31 + i / 977) & 0xFF);
    failing.add_file(too_large, large);
    failing.add_file(after_stop, QByteArray("a file after the stop\n"));
    const test_support::CardImageResult built = failing.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    for (const QString& name : {whole, damaged[0], damaged[1]})
        QVERIFY(failing.contents(name).size() < size_limit);

    // A run of two unreadable sectors in the middle of each damaged picture.
    QFile image_file(built.path);
    QVERIFY(image_file.open(QIODevice::ReadOnly));
    const QByteArray image = image_file.readAll();
    image_file.close();
    test_support::CardFaults faults;
    faults.path = QFile::encodeName(built.path);
    QMap<QString, qint64> run_at; // in the file
    for (const QString& name : damaged) {
        const QByteArray contents = failing.contents(name);
        const qint64 at = image.indexOf(contents);
        QVERIFY2(at >= 0, qPrintable(name));
        const qint64 sector = (at + contents.size() / 2) / 512;
        QVERIFY((sector + 2) * 512 <= at + contents.size());
        faults.bad_sectors << sector << sector + 1;
        run_at.insert(name, sector * 512 - at);
    }
    faults.install();

    QTemporaryDir destination;
    // The library gives an error the answer of the one before when it comes
    // within a second of it, without asking: each box stays open longer.
    const auto answer_after_a_while = [](QMessageBox::StandardButton button) {
        return [button](QMessageBox&) {
            QTest::qWait(ErrorDispatcher::repeat_window_ms + 100);
            return button;
        };
    };
    std::optional<FileSizeLimit> limit;
    qint64 met_before_the_copy = 0;
    QString final_text;
    bool box_shown = false;
    int found = 0;
    const bool ended = run_flow({"-quick", built.path}, [&](FlowDriver& driver) {
        plan_copy(driver, destination.path(), [&] {
            for (const qint64 sector : std::as_const(faults.bad_sectors))
                met_before_the_copy += wio_unreadable_sectors_in(sector * 512, 512);
            DialogScript::answer_box(answer_after_a_while(QMessageBox::Yes));
            DialogScript::answer_box(answer_after_a_while(QMessageBox::Yes));
            DialogScript::answer_box(QMessageBox::Cancel);
            limit.emplace(size_limit);
        });
        driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                    [&] {
                        limit.reset();
                        RecoveryFinalPage* page = driver.running<RecoveryFinalPage>();
                        final_text = page->finalLabel->text();
                        box_shown = page->folderBox->isVisibleTo(page);
                        found = LibTidewhistle::lib->get_total_file_count();
                        page->nextButton->click();
                    });
    });
    limit.reset();
    QVERIFY(ended);
    QCOMPARE(met_before_the_copy, qint64(faults.bad_sectors.size()));
    QCOMPARE(found, 5);

    // The results page's question, then the copy's three.
    const QList<DialogScript::Box> boxes = DialogScript::boxes();
    QCOMPARE(boxes.size(), 4);
    for (int i = 0; i < 2; ++i) {
        const QString asked = QCoreApplication::translate(
                                  "SavePage",
                                  "Tidewhistle copied %1 with %Ln unreadable sector(s) written as zeros. Do you want to "
                                  "continue?",
                                  nullptr, 2)
                                  .arg(QFileInfo(damaged[i]).fileName());
        QVERIFY2(boxes[1 + i].text.contains(asked), qPrintable(boxes[1 + i].text));
    }
    QVERIFY2(boxes[3].text.contains(QCoreApplication::translate("SavePage", "Tidewhistle couldn't create %1. Do you "
                                                                            "want to continue?")
                                        .arg(QStringLiteral("DATA.BIN"))),
             qPrintable(boxes[3].text));
    QVERIFY2(boxes[3].informative_text.contains(QStringLiteral("File too large")), qPrintable(boxes[3].informative_text));
    // A copy with zeros succeeded: a warning; a file not created failed.
    for (int i = 1; i <= 3; ++i) {
        const DialogScript::Box& box = boxes[i];
        QCOMPARE(box.icon, i == 3 ? QMessageBox::Critical : QMessageBox::Warning);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::Cancel);
        QCOMPARE(box.default_button, QMessageBox::Yes);
        QCOMPARE(box.escape_button, QMessageBox::Cancel);
    }

    // One whole copy, two with zeros in place of their two sectors each, one
    // file refused, and nothing after Cancel.
    RecoveryFinalPage::Outcome outcome;
    outcome.copied = 1;
    outcome.zeroed = 2;
    outcome.unreadable_sectors = faults.bad_sectors.size();
    outcome.failed = 1;
    outcome.stopped = true;
    QCOMPARE(final_text, RecoveryFinalPage::closing_text(found, outcome));
    // The file after the stop is told apart from the one not created.
    QVERIFY2(final_text.endsWith(QStringLiteral("<br>The copy was stopped. 1 chosen file was not copied.")),
             qPrintable(final_text));
    QVERIFY(box_shown);
    QMap<QString, QByteArray> copied = files_under(destination.path());
    QCOMPARE(copied.take(whole), failing.contents(whole));
    for (const QString& name : damaged) {
        QByteArray expected = failing.contents(name);
        expected.replace(run_at.value(name), 1024, QByteArray(1024, '\0'));
        QVERIFY2(copied.take(name) == expected, qPrintable(name));
    }
    QVERIFY2(copied.isEmpty(), qPrintable(QStringList(copied.keys()).join(QLatin1Char(' '))));
}

void RecoveryFlowTest::satisfied_question_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("kept"); // the results, with their names, go on to the copy
    QTest::newRow("Yes") << "Yes" << true;
    QTest::newRow("Return on its default button") << "Return" << true;
    QTest::newRow("Escape") << "Escape" << true;
    QTest::newRow("the box closed") << "closed" << true;
    QTest::newRow("No") << "No" << false;
}

// After a recovery that used the FAT, Next asks whether the results will
// do. Only an explicit No throws them away, names and folders with them,
// for a recovery from the card's clusters alone, and the question says so.
// Escape and a closed box keep them, as Yes does: the copy gets every file
// under its name and in its folder.
void RecoveryFlowTest::satisfied_question()
{
    QFETCH(QString, answer);
    QFETCH(bool, kept);
    QTemporaryDir destination;
    QList<bool> fat_used;
    QStringList focus;
    const bool ended = run_flow({"-quick", card_image}, [&](FlowDriver& driver) {
        driver.then([&driver] { return driver.running<ResultPage>() != nullptr; },
                    [&] {
                        ResultPage* page = driver.running<ResultPage>();
                        fat_used.append(page->recover_fat);
                        page->ui.selectallButton->click();
                        if (answer == "Yes")
                            DialogScript::answer_box(QMessageBox::Yes);
                        else if (answer == "No") {
                            DialogScript::answer_box(QMessageBox::No);
                            // The rerun finds fewer files and offers the
                            // first results back: the new ones are kept.
                            DialogScript::answer_box(QMessageBox::No);
                        } else if (answer == "Return")
                            DialogScript::answer_box_with_key(Qt::Key_Return);
                        else if (answer == "Escape")
                            DialogScript::answer_box_with_key(Qt::Key_Escape);
                        else
                            DialogScript::answer_box([](QMessageBox& box) {
                                box.close();
                                return QMessageBox::NoButton;
                            });
                        press_return(focus, QStringLiteral("ResultPage"));
                    });
        if (kept) {
            driver.then([&driver] { return driver.running<FolderPage>() != nullptr; },
                        [&driver, &destination] {
                            FolderPage* page = driver.running<FolderPage>();
                            page->folderEdit->setText(destination.path());
                            page->nextButton->click();
                        });
            driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                        [&driver] { driver.running<RecoveryFinalPage>()->nextButton->click(); });
            return;
        }
        // The same page object shows the rerun, and its first run's loop is
        // still unwinding when the driver next looks: wait for the rerun's.
        driver.then([&driver] {
                        const ResultPage* page = driver.running<ResultPage>();
                        return page && !page->recover_fat;
                    },
                    [&] {
                        ResultPage* page = driver.running<ResultPage>();
                        fat_used.append(page->recover_fat);
                        // Without the FAT there is nothing better to offer: no question.
                        page->ui.selectallButton->click();
                        page->nextButton->click();
                    });
        driver.then([&driver] { return driver.running<FolderPage>() != nullptr; },
                    [&driver] {
                        DialogScript::answer_box(QMessageBox::Yes); // discard the results
                        driver.running<FolderPage>()->cancelButton->click();
                    });
    });
    QVERIFY(ended);
    QCOMPARE(focus, QStringList{"ResultPage:iconView"});
    QCOMPARE(input, -1);
    const DialogScript::Box asked = DialogScript::boxes().first();
    QCOMPARE(asked.text, QStringLiteral("<b>Are you satisfied with the results?</b>"));
    QVERIFY2(asked.informative_text.contains(QStringLiteral("with their names and folders, will be replaced")),
             qPrintable(asked.informative_text));
    QCOMPARE(asked.default_button, QMessageBox::Yes);
    QCOMPARE(asked.escape_button, QMessageBox::Yes);
    if (!kept) {
        QCOMPARE(fat_used, (QList<bool>{true, false}));
        QCOMPARE(DialogScript::boxes().size(), 3);
        return;
    }
    QCOMPARE(fat_used, QList<bool>{true});
    QCOMPARE(DialogScript::boxes().size(), 1);
    // Every file under its name, in its folder, as the FAT gave them.
    const QMap<QString, QByteArray> copied = files_under(destination.path());
    for (const QString& name : std::as_const(live_files))
        QVERIFY2(copied.value(name) == card.contents(name), qPrintable(name));
}

void RecoveryFlowTest::a_rerun_finding_fewer_files_offers_the_first_results_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("notes");   // the card of text files: the rerun finds none
    QTest::addColumn<int>("key");      // pressed on the box that tells (N: its No clicked)
    QTest::addColumn<bool>("back");    // the first results shown again
    QTest::addColumn<QString>("text"); // what the box says
    QTest::addColumn<QString>("informative");
    const QString fewer_en = QStringLiteral("The advanced recovery found fewer files than the first recovery.");
    const QString counts_en = QStringLiteral("It found 4 files; the first recovery found 5, with their names and folders.\n"
                                             "Do you want to go back to the results of the first recovery?");
    QTest::newRow("English, Return: the first results") << "en" << false << int(Qt::Key_Return) << true << fewer_en << counts_en;
    QTest::newRow("English, Escape: the first results") << "en" << false << int(Qt::Key_Escape) << true << fewer_en << counts_en;
    QTest::newRow("English, No: the new results") << "en" << false << int(Qt::Key_N) << false << fewer_en << counts_en;
    QTest::newRow("German, Return: the first results")
        << "de" << false << int(Qt::Key_Return) << true
        << QStringLiteral("Die erweiterte Wiederherstellung hat weniger Dateien gefunden als die erste.")
        << QStringLiteral("Sie hat 4 Dateien gefunden, die erste Wiederherstellung 5 mit ihren Namen und Ordnern.\n"
                          "Möchten Sie zu den Ergebnissen der ersten Wiederherstellung zurückkehren?");
    QTest::newRow("French, No: the new results")
        << "fr" << false << int(Qt::Key_N) << false
        << QStringLiteral("La récupération avancée a trouvé moins de fichiers que la première récupération.")
        << QStringLiteral("Elle a trouvé 4 fichiers\u00a0; la première récupération en a trouvé 5, avec leurs noms "
                          "et leurs dossiers.\nVoulez-vous revenir aux résultats de la première récupération\u00a0?");
    const QString none_en = QStringLiteral("The advanced recovery found no files.");
    const QString again_en = QStringLiteral("The results of the first recovery are shown again.");
    QTest::newRow("English, nothing found") << "en" << true << int(Qt::Key_Return) << true << none_en << again_en;
    QTest::newRow("German, nothing found")
        << "de" << true << int(Qt::Key_Return) << true
        << QStringLiteral("Die erweiterte Wiederherstellung hat keine Dateien gefunden.")
        << QStringLiteral("Die Ergebnisse der ersten Wiederherstellung werden wieder angezeigt.");
    QTest::newRow("French, nothing found")
        << "fr" << true << int(Qt::Key_Return) << true
        << QStringLiteral("La récupération avancée n’a trouvé aucun fichier.")
        << QStringLiteral("Les résultats de la première récupération sont de nouveau affichés.");
}

// "No" to "Are you satisfied?" runs the recovery again from the clusters
// alone. When that finds fewer files than the results it replaced, the
// results page says so and offers those back (their names and folders
// with them), the default and Escape taking them back; a rerun that finds
// nothing brings them back and says so, instead of ending on "no files".
// Every answer is a key pressed on the focused widget.
void RecoveryFlowTest::a_rerun_finding_fewer_files_offers_the_first_results()
{
    QFETCH(QString, language);
    QFETCH(bool, notes);
    QFETCH(int, key);
    QFETCH(bool, back);
    QFETCH(QString, text);
    QFETCH(QString, informative);
    const QString image = notes ? notes_image : card_image;
    QTemporaryDir destination;
    int first = -1;
    int shown = -1;
    bool names = false;
    bool kept_left = true;
    QStringList focus;
    const bool ended = run_flow({"-language:" + language, "-quick", image}, [&](FlowDriver& driver) {
        driver.then([&driver] { return driver.running<ResultPage>() != nullptr; },
                    [&] {
                        first = LibTidewhistle::lib->get_total_file_count();
                        DialogScript::answer_box(QMessageBox::No); // not satisfied
                        if (key == Qt::Key_N)
                            DialogScript::answer_box(QMessageBox::No);
                        else
                            DialogScript::answer_box_with_key(Qt::Key(key));
                        press_return(focus, QStringLiteral("ResultPage"));
                    });
        driver.then([&driver] {
                        const ResultPage* page = driver.running<ResultPage>();
                        return page && !page->recover_fat;
                    },
                    [&] {
                        ResultPage* page = driver.running<ResultPage>();
                        shown = LibTidewhistle::lib->get_total_file_count();
                        const QString folder = notes ? QStringLiteral("tidewhistle:/DOCS")
                                                     : QStringLiteral("tidewhistle:/DCIM/100TEST");
                        names = page->treemodel->index(folder).isValid();
                        kept_left = LibTidewhistle::lib->kept_file_count() >= 0;
                        if (!back) {
                            DialogScript::answer_box(QMessageBox::Yes); // discard the results
                            press_escape();
                            return;
                        }
                        // The first results, read again, go to the copy.
                        page->ui.selectallButton->click();
                        press_return(focus, QStringLiteral("ResultPage"));
                    });
        if (!back)
            return;
        driver.then([&driver] { return driver.running<FolderPage>() != nullptr; },
                    [&driver, &destination] {
                        FolderPage* page = driver.running<FolderPage>();
                        page->folderEdit->setText(destination.path());
                        page->nextButton->click();
                    });
        driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                    [&driver] { driver.running<RecoveryFinalPage>()->nextButton->click(); });
    });
    QVERIFY(ended);
    if (back) {
        // Every file under its name, in its folder, as the FAT gave them.
        const test_support::CardImageBuilder& built = notes ? notes_card : card;
        const QStringList names = notes ? QStringList{"NOTES.TXT", "DOCS/DIARY.TXT"} : live_files;
        const QMap<QString, QByteArray> copied = files_under(destination.path());
        for (const QString& name : names)
            QVERIFY2(copied.value(name) == built.contents(name), qPrintable(name));
    }
    QCOMPARE(first, notes ? 2 : 5);
    QCOMPARE(shown, back ? first : 4);
    QCOMPARE(names, back);
    QVERIFY(!kept_left);
    const QList<DialogScript::Box> boxes = DialogScript::boxes();
    QCOMPARE(boxes.size(), back ? 2 : 3); // satisfied?, what the rerun found, discard?
    const DialogScript::Box told = boxes[1];
    QCOMPARE(told.text, QStringLiteral("<b>%1</b>").arg(text));
    QCOMPARE(told.informative_text, informative);
    if (notes) {
        QCOMPARE(told.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    } else {
        QCOMPARE(told.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(told.default_button, QMessageBox::Yes);
        QCOMPARE(told.escape_button, QMessageBox::Yes);
    }
}

void RecoveryFlowTest::advanced_recovery_keeps_a_picture_that_does_not_decode_data()
{
    QTest::addColumn<QStringList>("boxes"); // options pressed with their Alt+letter
    QTest::addColumn<bool>("hidden");       // the picture that does not decode is hidden
    QTest::newRow("options as they start") << QStringList{} << false;
    QTest::newRow("thumbnail rendering off and on") << QStringList{"thumbnailBox", "thumbnailBox"} << false;
    QTest::newRow("failed thumbnails hidden by hand") << QStringList{"filternothumbnailBox"} << true;
}

// The options as the page starts them, or with thumbnail rendering turned
// off and on again, hide no picture: the one whose thumbnail fails is
// listed, ticked, copied and counted with the others. Hidden because the
// user asked, it is left out of the copy, and the results page and the
// final page say so.
void RecoveryFlowTest::advanced_recovery_keeps_a_picture_that_does_not_decode()
{
    QFETCH(QStringList, boxes);
    QFETCH(bool, hidden);
    const QString failing = QStringLiteral("DCIM/100TEST/IMG_0004.JPG");
    QTemporaryDir destination;
    QString final_text;
    QString selected;
    QString hidden_text;
    bool walked = false;
    const bool ended = run_flow({"-advanced", damaged_image}, [&](FlowDriver& driver) {
        driver.then([&driver] { return driver.running<OptionPage>() != nullptr; },
                    [&driver, boxes] {
                        OptionPage* page = driver.running<OptionPage>();
                        for (const QString& name : boxes)
                            press_mnemonic(page->findChild<QCheckBox*>(name));
                        ui_support::press_key(ui_support::main_window(), Qt::Key_Return);
                    });
        // The pictures' folder shown and its thumbnails walked: whatever
        // fails is hidden (or not) by then.
        driver.then([&driver] { return driver.running<ResultPage>() != nullptr; },
                    [&] {
                        ResultPage* page = driver.running<ResultPage>();
                        const QModelIndex folder = page->treemodel->index("tidewhistle:/DCIM/100TEST");
                        page->on_folderView_clicked(page->folder_model->mapFromSource(folder));
                        walked = ui_support::wait_until([page] { return page->visit_idle; }, 20000);
                        selected = page->ui.checkedLabel->text();
                        hidden_text = page->ui.hiddenLabel->isVisibleTo(page) ? page->ui.hiddenLabel->text() : QString();
                    });
        plan_copy(driver, destination.path());
        driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                    [&] {
                        RecoveryFinalPage* page = driver.running<RecoveryFinalPage>();
                        final_text = page->finalLabel->text();
                        page->nextButton->click();
                    });
    });
    QVERIFY(ended);
    QVERIFY(walked);
    const QMap<QString, QByteArray> copied = files_under(destination.path());
    QStringList expected{live_files[0], live_files[1], live_files[2]};
    if (hidden) {
        QCOMPARE(selected, QStringLiteral("3 files selected of 3"));
        QCOMPARE(hidden_text, QStringLiteral("1 picture that could not be shown is hidden and will not be copied."));
        QCOMPARE(final_text, QStringLiteral("<b>It has recovered 3 files out of 4 from the card.</b><br>"
                                            "1 picture that could not be shown was hidden and not copied."));
    } else {
        expected << failing;
        QCOMPARE(selected, QStringLiteral("4 files selected of 4"));
        QCOMPARE(hidden_text, QString());
        QCOMPARE(final_text, QStringLiteral("<b>It has recovered 4 files out of 4 from the card.</b>"));
    }
    QCOMPARE(copied.size(), expected.size());
    for (const QString& name : std::as_const(expected))
        QCOMPARE(copied.value(name), damaged_card.contents(name));
}

void RecoveryFlowTest::final_page_tells_what_was_not_copied_data()
{
    QTest::addColumn<int>("stop_after"); // files written when Escape stops the copy; -1: not stopped
    QTest::addColumn<bool>("untick");    // the first picture unticked with Space on the results page
    QTest::addColumn<bool>("looked");    // the first picture's head read before the copy, as its tool tip does
    QTest::newRow("stopped at the start") << 0 << false << false;
    QTest::newRow("stopped at the start, the first picture looked at") << 0 << false << true;
    QTest::newRow("stopped midway") << 4 << false << false;
    QTest::newRow("stopped near the end") << 8 << false << false;
    QTest::newRow("one file not chosen") << -1 << true << false;
    QTest::newRow("one file not chosen, stopped midway") << 4 << true << false;
}

// A card of ten pictures copied as a user does it: stopped with Escape and
// Yes at the start, midway or near the end, or with a picture unticked.
// The final page always comes, its figures are what the folder holds, and
// it tells the files the stop left out apart from those not chosen.
void RecoveryFlowTest::final_page_tells_what_was_not_copied()
{
    QFETCH(int, stop_after);
    QFETCH(bool, untick);
    QFETCH(bool, looked);
    const bool stop = stop_after >= 0;
    CopyGate gate;
    QTemporaryDir destination;
    QString final_text;
    int found = 0;
    int chosen = 0;
    bool revealed_offered = false;
    const bool ended = run_flow({"-quick", ten_image}, [&](FlowDriver& driver) {
        const auto choose = [&](ResultPage& page) {
            if (!untick)
                return;
            const QModelIndex folder = page.treemodel->index("tidewhistle:/DCIM/100TEST");
            page.on_folderView_clicked(page.folder_model->mapFromSource(folder));
            page.ui.iconView->setFocus(Qt::OtherFocusReason);
            ui_support::press_key(ui_support::main_window(), Qt::Key_Space);
        };
        plan_copy(driver, destination.path(), [&] {
            chosen = LibTidewhistle::lib->get_checked_file_count();
            // The card's read-ahead window then holds the first pictures.
            if (looked)
                QVERIFY(!VFile(QStringLiteral("tidewhistle:/DCIM/100TEST/IMG_0001.JPG")).head(4096).isEmpty());
            if (stop)
                gate.arm(stop_after);
        }, choose);
        if (stop)
            driver.then([&] { return driver.running<SavePage>() != nullptr && gate.held; },
                        [&] {
                            DialogScript::answer_box([&](QMessageBox&) {
                                gate.released = true;
                                return QMessageBox::Yes; // stop copying
                            });
                            press_escape();
                        });
        driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                    [&] {
                        RecoveryFinalPage* page = driver.running<RecoveryFinalPage>();
                        final_text = page->finalLabel->text();
                        found = LibTidewhistle::lib->get_total_file_count();
                        revealed_offered = page->folderBox->isVisibleTo(page);
                        ui_support::press_key(ui_support::main_window(), Qt::Key_Return);
                    });
    }, 60000);
    QVERIFY(ended);
    QCOMPARE(found, 10);
    QCOMPARE(chosen, untick ? 9 : 10);
    const int copied = int(files_under(destination.path()).size());
    if (stop) {
        // The stop reaches the copy at once: at most the file it was
        // writing is finished.
        QVERIFY2(copied >= stop_after && copied <= stop_after + 1,
                 qPrintable(QStringLiteral("%1 copied, held after %2").arg(copied).arg(gate.held_after.load())));
        QVERIFY(copied < chosen);
        QCOMPARE(DialogScript::boxes().size(), 2); // satisfied?, stop copying?
    } else {
        QCOMPARE(copied, chosen);
    }
    QString expected = QStringLiteral("<b>It has recovered %1 out of 10 from the card.</b>")
                           .arg(counted(copied, "file", "files"));
    if (stop) {
        expected += QStringLiteral("<br>The copy was stopped.");
        if (chosen > copied)
            expected += QStringLiteral(" %1 not copied.")
                            .arg(chosen - copied == 1 ? QStringLiteral("1 chosen file was")
                                                      : QStringLiteral("%1 chosen files were").arg(chosen - copied));
    }
    if (untick)
        expected += QStringLiteral("<br>1 file was not chosen for copying.");
    QCOMPARE(final_text, expected);
    QCOMPARE(revealed_offered, copied > 0);
    QCOMPARE(opened.size(), copied > 0 ? 1 : 0);
}

void RecoveryFlowTest::copying_again_asks_first_data()
{
    QTest::addColumn<QString>("again"); // the second destination: "same" folder, a "link" to it, an "other" one
    QTest::addColumn<int>("answer");    // to the question; 0 when none comes
    QTest::newRow("same folder, No stays") << "same" << int(QMessageBox::No);
    QTest::newRow("same folder, Copy again") << "same" << int(QMessageBox::Yes);
    QTest::newRow("same folder through a link, No stays") << "link" << int(QMessageBox::No);
    QTest::newRow("another folder") << "other" << 0;
}

// After a copy, Previous on the final page and Next again: a folder that
// already holds this recovery's copy (whatever name leads there) is asked
// about first. Return on the question keeps its default, No, and the page
// stays; "Copy again" copies every file a second time; another folder is
// copied into without a question.
void RecoveryFlowTest::copying_again_asks_first()
{
    QFETCH(QString, again);
    QFETCH(int, answer);
    QTemporaryDir destination;
    QTemporaryDir elsewhere;
    const QString link = elsewhere.filePath(QStringLiteral("link to the copy"));
    QVERIFY(QFile::link(destination.path(), link));
    const QString second = again == "same" ? destination.path()
        : again == "link"                  ? link
                                           : elsewhere.filePath(QStringLiteral("other"));
    bool stayed = false;
    int finals = 0;
    QString final_text;
    const bool ended = run_flow({"-quick", card_image}, [&](FlowDriver& driver) {
        plan_copy(driver, destination.path());
        driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                    [&driver, &finals] {
                        ++finals;
                        press_mnemonic(driver.running<RecoveryFinalPage>()->previousButton);
                    });
        driver.then([&driver] { return driver.running<FolderPage>() != nullptr; },
                    [&driver, second, answer] {
                        QWidget* edit = driver.running<FolderPage>()->folderEdit;
                        edit->setFocus(Qt::OtherFocusReason);
                        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClicks(edit, second);
                        if (answer == QMessageBox::No)
                            DialogScript::answer_box_with_key(Qt::Key_Return); // its default
                        else if (answer == QMessageBox::Yes)
                            DialogScript::answer_box(QMessageBox::Yes);
                        ui_support::press_key(ui_support::main_window(), Qt::Key_Return);
                    });
        if (answer == QMessageBox::No) {
            driver.then([&driver] { return driver.running<FolderPage>() != nullptr; },
                        [&] { stayed = driver.running<FolderPage>()->result == 0; });
        } else {
            driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                        [&] {
                            ++finals;
                            final_text = driver.running<RecoveryFinalPage>()->finalLabel->text();
                            ui_support::press_key(ui_support::main_window(), Qt::Key_Return);
                        });
        }
    });
    QVERIFY(ended);
    const int found = live_files.size() + 1;
    const QString question = QStringLiteral("This folder already holds the files copied from this recovery.");
    QStringList asked;
    for (const DialogScript::Box& box : DialogScript::boxes())
        if (box.text.contains(question))
            asked << box.text;
    QCOMPARE(asked.size(), answer != 0 ? 1 : 0);
    if (answer == QMessageBox::No) {
        QCOMPARE(DialogScript::boxes()[1].key_button, QMessageBox::No);
        QVERIFY(stayed);
        QCOMPARE(finals, 1);
        QCOMPARE(files_under(destination.path()).size(), found);
        return;
    }
    QCOMPARE(finals, 2);
    QCOMPARE(final_text, QStringLiteral("<b>%1</b>").arg(recovered_text(found, found)));
    QCOMPARE(files_under(destination.path()).size(), again == "same" ? 2 * found : found);
    if (again == "other")
        QCOMPARE(files_under(second).size(), found);
}

void RecoveryFlowTest::return_walks_the_recovery_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<bool>("from_the_list");
    QTest::addColumn<bool>("raw"); // the card of raw pictures: the thumbnail question comes
    QTest::addColumn<QStringList>("focus"); // page:focused widget, when Return was pressed
    const QStringList shared{"ResultPage:iconView", "FolderPage:folderEdit", "RecoveryFinalPage:nextButton"};
    QTest::newRow("quick, card on the command line") << "-quick" << false << false << shared;
    QTest::newRow("quick, card from the list") << "-quick" << true << false
                                               << QStringList{"DriveListPage:drivelistView"} + shared;
    QTest::newRow("advanced, card on the command line")
        << "-advanced" << false << false << QStringList{"OptionPage:nextButton"} + shared;
    QTest::newRow("advanced, card from the list")
        << "-advanced" << true << false << QStringList{"DriveListPage:drivelistView", "OptionPage:nextButton"} + shared;
    QTest::newRow("quick, raw pictures")
        << "-quick" << false << true
        << QStringList{"ResultPage:iconView", "ResultPage:iconView", "FolderPage:folderEdit", "YesNoPage:nextButton",
                       "RecoveryFinalPage:nextButton"};
}

// Return alone, on whatever each page gives the focus, takes the recovery
// from its first page to the copied files; the satisfied question gets
// Return too, on its default button.
void RecoveryFlowTest::return_walks_the_recovery()
{
    QFETCH(QString, task);
    QFETCH(bool, from_the_list);
    QFETCH(bool, raw);
    QFETCH(QStringList, focus);
    const QString image = raw ? raw_image : card_image;
    VDrive listed;
    QVERIFY(listed.load_from(image));
    set_drive_list_source([listed](bool) {
        VDriveList drives;
        drives << listed;
        return drives;
    });
    const auto unlist = qScopeGuard([] { set_drive_list_source({}); });
    QTemporaryDir destination;
    QStringList focus_log;
    QString final_text;
    QStringList arguments{task};
    if (!from_the_list)
        arguments << image;
    const bool ended = run_flow(arguments, [&](FlowDriver& driver) {
        if (from_the_list)
            driver.then([&driver] { return driver.running<DriveListPage>() != nullptr; },
                        [&] { press_return(focus_log, "DriveListPage"); });
        if (task == "-advanced")
            driver.then([&driver] { return driver.running<OptionPage>() != nullptr; },
                        [&] { press_return(focus_log, "OptionPage"); });
        driver.then([&driver] { return driver.running<ResultPage>() != nullptr; },
                    [&] {
                        DialogScript::answer_box_with_key(Qt::Key_Return); // satisfied
                        // The raw card's results open on its DCIM folder:
                        // Return opens it, and Return on its first picture
                        // goes on.
                        if (raw)
                            press_return(focus_log, "ResultPage");
                        press_return(focus_log, "ResultPage");
                    });
        driver.then([&driver] { return driver.running<FolderPage>() != nullptr; },
                    [&] {
                        // Typed over the proposed folder.
                        QWidget* edit = driver.running<FolderPage>()->folderEdit;
                        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClicks(edit, destination.path());
                        press_return(focus_log, "FolderPage");
                    });
        if (raw)
            driver.then([&driver] { return driver.running<YesNoPage>() != nullptr; },
                        [&] { press_return(focus_log, "YesNoPage"); }); // Yes, as the page starts
        driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                    [&] {
                        final_text = driver.running<RecoveryFinalPage>()->finalLabel->text();
                        press_return(focus_log, "RecoveryFinalPage");
                    });
    });
    QVERIFY(ended);
    QCOMPARE(focus_log, focus);
    QCOMPARE(DialogScript::boxes().size(), 1);
    QCOMPARE(DialogScript::boxes().first().text, QStringLiteral("<b>Are you satisfied with the results?</b>"));
    QCOMPARE(DialogScript::boxes().first().key_button, QMessageBox::Yes);
    const int found = raw ? 2 : live_files.size() + 1;
    QCOMPARE(final_text, QStringLiteral("<b>It has recovered %1 files out of %1 from the card.</b>").arg(found));
    // With raw pictures, their thumbnails are extracted too.
    QCOMPARE(files_under(destination.path()).size(), raw ? 2 * found : found);
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(destination.path())});
}

void RecoveryFlowTest::empty_card_goes_to_the_final_page()
{
    QString final_text;
    QString icon;
    bool box_shown = true;
    const bool ended = run_flow({"-quick", empty_image}, [&](FlowDriver& driver) {
        driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                    [&] {
                        RecoveryFinalPage* page = driver.running<RecoveryFinalPage>();
                        final_text = page->finalLabel->text();
                        box_shown = page->folderBox->isVisibleTo(page);
                        icon = shown_icon(*page);
                        page->nextButton->click();
                    });
    });
    QVERIFY(ended);
    QCOMPARE(final_text, QStringLiteral("<b>Unfortunately, it could not find any files on the card.</b>"));
    // Nothing found is no success: no tick.
    QCOMPARE(icon, QStringLiteral("RecoverPage_iconLabel"));
    QVERIFY(!box_shown);
    QVERIFY(opened.isEmpty());
    QCOMPARE(input, -1);
}

void RecoveryFlowTest::probed_sizes_are_used_data()
{
    QTest::addColumn<int>("added_units");
    QTest::newRow("the probed size") << 0;
    QTest::newRow("a size the user gave after the probe") << 3;
}

void RecoveryFlowTest::probed_sizes_are_used()
{
    QFETCH(int, added_units);
    int probed = 0;
    int chosen = 0;
    QString focus_after_probe;
    qint64 size_used = 0;
    int questions = 0;
    std::unique_ptr<QSignalSpy> sizes;
    const bool ended = run_flow({"-advanced", small_volume_image}, [&](FlowDriver& driver) {
        driver.then([&driver] { return driver.running<OptionPage>() != nullptr; },
                    [&] {
                        sizes = std::make_unique<QSignalSpy>(LibTidewhistle::lib, &LibTidewhistle::validate_sizes);
                        OptionPage* page = driver.running<OptionPage>();
                        page->autosizeBox->click();
                        QVERIFY(!page->nextButton->isEnabled()); // no size yet
                        // Return on the focused "Determine now!" presses it.
                        page->sizeButton->setFocus(Qt::TabFocusReason);
                        QCOMPARE(ui_support::press_key(&driver.window, Qt::Key_Return), QStringLiteral("sizeButton"));
                        QVERIFY(page->probing);
                    });
        driver.then([&driver] {
                        OptionPage* page = driver.running<OptionPage>();
                        return page && !page->probing;
                    },
                    [&] {
                        OptionPage* page = driver.running<OptionPage>();
                        // Next is enabled again and holds the focus.
                        const QWidget* focus = QApplication::focusWidget();
                        focus_after_probe = focus ? focus->objectName() : QString();
                        probed = page->customsizeBox->value();
                        page->customsizeBox->setValue(probed + added_units);
                        chosen = page->customsizeBox->value();
                        QVERIFY(page->nextButton->isEnabled());
                        QVERIFY(!LibTidewhistle::lib->is_drive_open());
                        page->nextButton->click();
                    });
        driver.then([&driver] { return driver.running<ResultPage>() != nullptr; },
                    [&] {
                        size_used = input_size;
                        questions = sizes->size();
                        DialogScript::answer_box(QMessageBox::Yes); // discard the results
                        driver.running<ResultPage>()->cancelButton->click();
                    });
    });
    QVERIFY(ended);
    // The probe measured the card, not its boot record.
    QVERIFY2(qint64(probed) * 1024000 >= (20 << 20), qPrintable(QString::number(probed)));
    QCOMPARE(chosen, probed + added_units);
    QCOMPARE(focus_after_probe, QStringLiteral("nextButton"));
    QCOMPARE(questions, 2); // the probe's and the recovery's
    QCOMPARE(size_used, qint64(chosen) * 1024000);
    QCOMPARE(input, -1);
}

// A card size typed by hand past 4 GB (8,192 units of 1,024,000 bytes) and
// its cluster size reach the recovery unchanged: as the options page gives
// them, and as the recovery uses them.
void RecoveryFlowTest::typed_size_above_4_gb_reaches_the_recovery()
{
    constexpr unsigned units = 8192;
    constexpr unsigned cluster = 32768;
    unsigned page_size = 0;
    unsigned page_cluster = 0;
    qint64 size_used = 0;
    unsigned cluster_used = 0;
    std::unique_ptr<QSignalSpy> sizes;
    const bool ended = run_flow({"-advanced", small_volume_image}, [&](FlowDriver& driver) {
        driver.then([&driver] { return driver.running<OptionPage>() != nullptr; },
                    [&] {
                        OptionPage* page = driver.running<OptionPage>();
                        page->autosizeBox->click();
                        // No cache file of the size typed.
                        page->cacheBox->setChecked(false);
                        page->customsizeBox->setValue(int(units));
                        page->fat_type_model->select(VFatTypeModel::FAT32);
                        page->cluster_size_model->select(cluster);
                        QVERIFY(page->nextButton->isEnabled());
                        sizes = std::make_unique<QSignalSpy>(LibTidewhistle::lib, &LibTidewhistle::validate_sizes);
                        page->nextButton->click();
                    });
        // The recovery's sizes question has had its answer.
        driver.then([&] {
                        return driver.running<RecoverPage>() && sizes && !sizes->isEmpty()
                            && !recovery_thread->is_waiting();
                    },
                    [&] {
                        RecoverPage* page = driver.running<RecoverPage>();
                        page_size = page->drive_size;
                        page_cluster = page->cluster_size;
                        size_used = input_size;
                        cluster_used = ::cluster_size;
                        page->cancelButton->click();
                    });
    });
    QVERIFY(ended);
    QCOMPARE(page_size, units);
    QCOMPARE(page_cluster, cluster);
    // The recovery starts from the size typed (its question proposes it),
    // and goes on with it.
    QCOMPARE(sizes->first().at(0).toUInt(), units);
    QCOMPARE(size_used, qint64(units) * 1024000);
    QVERIFY(size_used > (qint64(1) << 32));
    QCOMPARE(cluster_used, cluster);
    QCOMPARE(input, -1);
}

void RecoveryFlowTest::thumbnail_question_data()
{
    QTest::addColumn<bool>("extract");
    QTest::addColumn<bool>("refused"); // no folder "Thumbnails" can be made
    QTest::newRow("Yes") << true << false;
    QTest::newRow("No") << false << false;
    QTest::newRow("Yes, where no thumbnail can be written") << true << true;
}

void RecoveryFlowTest::thumbnail_question()
{
    QFETCH(bool, extract);
    QFETCH(bool, refused);
    QTemporaryDir destination;
    // A file where the thumbnails' folder would go.
    QFile blocker(destination.filePath(QStringLiteral("Thumbnails")));
    if (refused) {
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
    }
    QString question;
    QString final_text;
    const bool ended = run_flow({"-quick", raw_image}, [&](FlowDriver& driver) {
        plan_copy(driver, destination.path());
        driver.then([&driver] { return driver.running<YesNoPage>() != nullptr; },
                    [&] {
                        YesNoPage* page = driver.running<YesNoPage>();
                        question = page->questionLabel->text();
                        (extract ? page->yesButton : page->noButton)->click();
                        if (refused)
                            DialogScript::answer_box(QMessageBox::YesToAll);
                        page->nextButton->click();
                    });
        driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                    [&] {
                        RecoveryFinalPage* page = driver.running<RecoveryFinalPage>();
                        final_text = page->finalLabel->text();
                        page->nextButton->click();
                    });
    });
    QVERIFY(ended);
    // The size stays on one line, with its multiplication sign.
    QVERIFY2(question.contains("<b>160&nbsp;&times;&nbsp;120</b>"), qPrintable(question));
    QString expected = QStringLiteral("<b>%1</b>").arg(recovered_text(2, 2));
    // Counted where they are written, also after Yes to All.
    if (refused)
        expected += QStringLiteral("<br>")
            + QCoreApplication::translate("RecoveryFinalPage", "%Ln embedded thumbnail(s) could not be extracted.",
                                          nullptr, 2);
    QCOMPARE(final_text, expected);
    if (refused)
        QVERIFY(blocker.remove());
    const QMap<QString, QByteArray> copied = files_under(destination.path());
    QStringList thumbnails;
    for (auto it = copied.begin(); it != copied.end(); ++it) {
        if (it.key().startsWith("Thumbnails/")) {
            thumbnails.append(it.key());
            QVERIFY(!QImage::fromData(it.value()).isNull());
        }
    }
    QCOMPARE(thumbnails.size(), extract && !refused ? 2 : 0);
    QCOMPARE(copied.size() - thumbnails.size(), 2);
}

void RecoveryFlowTest::drive_gets_the_file_system_test_data()
{
    QTest::addColumn<bool>("on_command_line");
    QTest::addColumn<QString>("fs_type");
    QTest::addColumn<bool>("fat_used");
    for (const bool given : {true, false}) {
        const char* where = given ? "named on the command line" : "picked from the list";
        QTest::newRow(qPrintable(QStringLiteral("FAT card, %1").arg(where))) << given << "vfat" << true;
        QTest::newRow(qPrintable(QStringLiteral("ext4 card, %1").arg(where))) << given << "ext4" << false;
    }
}

// A quick recovery of a card reader's drive reads the FAT only when the
// mounted file system is a FAT, whether the drive was named on the command
// line or picked from the list. The drive is a machine made of files whose
// device node opens the card image.
void RecoveryFlowTest::drive_gets_the_file_system_test()
{
    QFETCH(bool, on_command_line);
    QFETCH(QString, fs_type);
    QFETCH(bool, fat_used);
    QTemporaryDir dir;
    using test_support::FakeMachine;
    FakeMachine machine(dir.filePath(QStringLiteral("machine")));
    const qint64 sectors = QFileInfo(card_image).size() / 512;
    const QStringList udev{QStringLiteral("ID_FS_TYPE=") + fs_type,
                           QStringLiteral("ID_FS_VERSION=") + (fs_type == "vfat" ? "FAT16" : "1.0")};
    machine.disk(QStringLiteral("sdz"), QStringLiteral("pci0/usb1/1-1"), sectors, true, 250, 0);
    machine.partition(QStringLiteral("sdz"), QStringLiteral("sdz1"), sectors, 250, 1, udev);
    machine.mounts({test_support::mountinfo(40, QStringLiteral("250:1"), QStringLiteral("/media/user/CARD"), fs_type,
                                            QStringLiteral("/dev/sdz1"))});
    machine.swaps({});
    machine.install();
    const auto uninstall = qScopeGuard([] { FakeMachine::uninstall(); });
    RawIoHooks hooks;
    hooks.open = [this](const char* path, int flags) {
        return ::open(qstrcmp(path, "/dev/sdz1") == 0 ? QFile::encodeName(card_image).constData() : path, flags);
    };
    set_raw_io_hooks(hooks);
    VDrive card_reader;
    QVERIFY(card_reader.load_from(QStringLiteral("sdz1")));

    QList<bool> fat;
    QStringList arguments{"-quick"};
    if (on_command_line)
        arguments << QStringLiteral("sdz1");
    const bool ended = run_flow(arguments, [&](FlowDriver& driver) {
        if (!on_command_line) {
            driver.then([&driver] { return driver.running<DriveListPage>() != nullptr; },
                        [&] {
                            DriveListPage* page = driver.running<DriveListPage>();
                            VListView(page->drivelistView).select(page->model()->row_of(card_reader));
                            page->nextButton->click();
                        });
        }
        driver.then([&driver] { return driver.running<ResultPage>() != nullptr; },
                    [&] {
                        ResultPage* page = driver.running<ResultPage>();
                        fat.append(page->recover_fat);
                        DialogScript::answer_box(QMessageBox::Yes); // discard the results
                        page->cancelButton->click();
                    });
    });
    QVERIFY(ended);
    QCOMPARE(fat, QList<bool>{fat_used});
}

void RecoveryFlowTest::unexpected_error_is_answered_data()
{
    QTest::addColumn<QString>("page_class");
    QTest::newRow("options page") << "OptionPage";
    QTest::newRow("recovery page") << "RecoverPage";
    QTest::newRow("copy page") << "SavePage";
}

// A worker asks about an error with a code no page knows while the page
// runs: the page logs it and answers with the code, the program goes on, and
// every file found is still copied.
void RecoveryFlowTest::unexpected_error_is_answered()
{
    QFETCH(QString, page_class);
    constexpr int code = -77;
    QTemporaryDir destination;
    std::atomic<int> answer{0};
    std::atomic<bool> asked{false};
    // From the worker's own thread, once: it waits for the answer.
    const auto ask_once = [&] {
        if (!asked.exchange(true))
            answer = LibTidewhistle::lib->errors().handle_error(QStringLiteral("odd"), code, QVariant());
    };
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("%1: unexpected error %2 answered with its code: odd")
                                                      .arg(page_class)
                                                      .arg(code)));
    QString final_text;
    int found = 0;
    const bool ended = run_flow({page_class == "OptionPage" ? "-advanced" : "-quick", card_image}, [&](FlowDriver& driver) {
        if (page_class == "OptionPage") {
            driver.then([&driver] { return driver.running<OptionPage>() != nullptr; },
                        [&] {
                            auto* worker = new AskingWorker(answer, code);
                            QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
                            worker->start();
                        });
            driver.then([&] { return answer != 0; }, [&driver] { driver.running<OptionPage>()->nextButton->click(); });
        } else if (page_class == "RecoverPage") {
            RawIoHooks hooks;
            hooks.pread = [&](int fd, void* buffer, size_t length, std::int64_t offset) {
                if (QThread::currentThread() == recovery_thread)
                    ask_once();
                return ::pread(fd, buffer, length, offset);
            };
            set_raw_io_hooks(hooks);
        }
        plan_copy(driver, destination.path(), [&] {
            if (page_class == "SavePage")
                QObject::connect(LibTidewhistle::lib, &LibTidewhistle::file_visited, &driver, ask_once,
                                 Qt::DirectConnection);
        });
        driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                    [&] {
                        RecoveryFinalPage* page = driver.running<RecoveryFinalPage>();
                        final_text = page->finalLabel->text();
                        found = LibTidewhistle::lib->get_total_file_count();
                        page->nextButton->click();
                    });
    });
    QVERIFY(ended);
    QCOMPARE(answer.load(), code);
    QCOMPARE(found, live_files.size() + 1);
    QCOMPARE(final_text, QStringLiteral("<b>%1</b>").arg(recovered_text(found, found)));
    QCOMPARE(files_under(destination.path()).size(), found);
}

void RecoveryFlowTest::stopping_running_work_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("close");
    for (const char* where : {"probe", "recovery", "walk", "copy"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, Cancel").arg(where))) << QString(where) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, window closed").arg(where))) << QString(where) << true;
    }
}

void RecoveryFlowTest::stopping_running_work()
{
    QFETCH(QString, where);
    QFETCH(bool, close);
    SlowWorkerReads reads;
    std::atomic<int> waits_while_held{0};
    set_wait_observer([&](QThread*) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread() && reads.held.load() > 0)
            ++waits_while_held;
    });
    const auto unobserve = qScopeGuard([] { set_wait_observer({}); });
    QTemporaryDir destination;
    bool final_shown = false;
    QString final_text;
    const auto stop = [&](FlowDriver& driver, WizardPage& page) {
        driver.cancel_leftovers = !close;
        if (close)
            ui_support::close_from_title_bar(&driver.window);
        else
            page.cancelButton->click();
        // Once stopped, nothing left need crawl.
        reads.delay = 0;
    };
    // Slow from the start, so the recovery still runs when the poll finds its
    // page on a loaded machine, and has found nothing yet: closing the window
    // then has nothing to ask about.
    if (where == "recovery")
        reads.delay = 1000;
    const QStringList arguments{where == "probe" ? "-advanced" : "-quick", card_image};
    bool window_shown = false;
    const bool ended = run_flow(arguments, [&](FlowDriver& driver) {
        if (where == "probe") {
            driver.then([&driver] { return driver.running<OptionPage>() != nullptr; },
                        [&] {
                            OptionPage* page = driver.running<OptionPage>();
                            reads.delay = 50;
                            page->autosizeBox->click();
                            page->sizeButton->click();
                            QVERIFY(page->probing);
                            stop(driver, *page);
                        });
        } else if (where == "recovery") {
            driver.then([&driver] { return driver.running<RecoverPage>() != nullptr; },
                        [&] { stop(driver, *driver.running<RecoverPage>()); });
        } else if (where == "walk") {
            // The recovery has cached the thumbnails, so the page's own walk
            // may end between two polls: start one (or queue the next, the
            // running one's end still to come) and stop in the same step.
            driver.then([&driver] { return driver.running<ResultPage>() != nullptr; },
                        [&] {
                            ResultPage* page = driver.running<ResultPage>();
                            const QModelIndex folder = page->treemodel->index("tidewhistle:/DCIM/100TEST");
                            page->on_folderView_clicked(page->folder_model->mapFromSource(folder));
                            QVERIFY(!page->visit_idle);
                            DialogScript::answer_box(QMessageBox::Yes); // discard the results
                            stop(driver, *page);
                        });
        } else {
            // Slow from the results page on, so the copy still runs when the
            // poll finds its page (the cached thumbnails need no reads), and
            // stopped while its read of the card is held, as on a failing
            // card: the interface thread never waits for that read.
            driver.then([&driver] { return driver.running<ResultPage>() != nullptr; },
                        [&] {
                            reads.delay = 50;
                            reads.hold = true;
                        });
            plan_copy(driver, destination.path());
            driver.then([&] { return driver.running<SavePage>() != nullptr && reads.held.load() > 0; },
                        [&] {
                            DialogScript::answer_box(QMessageBox::Yes); // stop copying
                            stop(driver, *driver.running<SavePage>());
                            QTimer::singleShot(300, [&] { reads.hold = false; });
                        });
            // A stopped copy ends on what it did, also when the window is
            // closed: it closes on Finish.
            driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                        [&] {
                            final_shown = true;
                            final_text = driver.running<RecoveryFinalPage>()->finalLabel->text();
                            ui_support::press_key(ui_support::main_window(), Qt::Key_Return);
                        });
        }
    }, 30000, &window_shown);
    QVERIFY(ended);
    // A close turned into a Cancel goes through once the flow has ended.
    QCOMPARE(window_shown, !close);
    // Every answer was asked for: the copy's stop question came while it ran.
    QCOMPARE(DialogScript::pending_box_answers(), 0);
    QCOMPARE(input, -1);
    QCOMPARE(final_shown, where == "copy");
    QCOMPARE(waits_while_held.load(), 0);
    if (where == "copy") {
        const int copied = int(files_under(destination.path()).size());
        QVERIFY2(final_text.startsWith(QStringLiteral("<b>It has recovered %1 out of 5 from the card.</b>")
                                           .arg(counted(copied, "file", "files")))
                     && (copied == 5 || final_text.contains(QStringLiteral("The copy was stopped."))),
                 qPrintable(final_text));
    }
}

void RecoveryFlowTest::cancel_on_a_huge_disk_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("recovery") << QString("recovery");
    QTest::newRow("probe") << QString("probe");
}

// The test card at the start of a 16 TB disk: a Cancel a moment into the
// analysis (or the size probe) brings the main window back at once, and
// the interface thread never stalls while the analysis reaches its stop.
void RecoveryFlowTest::cancel_on_a_huge_disk()
{
    QFETCH(QString, where);
    QTemporaryDir folder;
    const QString disk = folder.filePath("disk.img");
    QVERIFY(QFile::copy(card_image, disk));
    if (!QFile::resize(disk, 16000000000000LL))
        QSKIP("The file system here holds no sparse file that large");

    QElapsedTimer since_tick;
    QElapsedTimer since_cancel;
    QElapsedTimer on_page;
    qint64 longest_stall = 0;
    qint64 answered = -1;
    QTimer pulse;
    const auto cancel = [&](WizardPage& page) {
        since_tick.restart();
        since_cancel.start();
        page.cancelButton->click();
    };
    const auto a_moment_on = [&](WizardPage* page) {
        if (!page)
            return false;
        if (!on_page.isValid())
            on_page.start();
        return on_page.hasExpired(1000);
    };
    const bool ended = run_flow({where == "probe" ? "-advanced" : "-quick", disk}, [&](FlowDriver& driver) {
        // The event loop's pulse: the longest gap between ticks from the
        // Cancel until the main window is back.
        connect(&pulse, &QTimer::timeout, &driver, [&] {
            if (since_cancel.isValid() && answered < 0)
                longest_stall = std::max(longest_stall, since_tick.elapsed());
            since_tick.restart();
        });
        connect(driver.window.stackedWidget, &QStackedWidget::currentChanged, &driver, [&] {
            if (since_cancel.isValid() && answered < 0 &&
                driver.window.stackedWidget->currentWidget() == driver.window.mainPage) {
                longest_stall = std::max(longest_stall, since_tick.elapsed());
                answered = since_cancel.elapsed();
            }
        });
        since_tick.start();
        pulse.start(10);
        if (where == "probe") {
            driver.then([&driver] { return driver.running<OptionPage>() != nullptr; },
                        [&] {
                            OptionPage* page = driver.running<OptionPage>();
                            page->autosizeBox->click();
                            page->sizeButton->click();
                            QVERIFY(page->probing);
                            cancel(*page);
                        });
        } else {
            driver.then([&] { return a_moment_on(driver.running<RecoverPage>()); },
                        [&] { cancel(*driver.running<RecoverPage>()); });
        }
    });
    pulse.stop();
    QVERIFY(ended);
    QVERIFY2(answered >= 0 && answered < 10000, qPrintable(QStringLiteral("answered after %1 ms").arg(answered)));
    QVERIFY2(longest_stall < 1000, qPrintable(QStringLiteral("the interface stalled for %1 ms").arg(longest_stall)));
    QCOMPARE(DialogScript::pending_box_answers(), 0);
    QCOMPARE(input, -1);
}

void RecoveryFlowTest::cancel_during_a_slow_read_data()
{
    QTest::addColumn<QString>("then"); // once the window's first page is back
    QTest::newRow("nothing more") << "";
    QTest::newRow("a new quick recovery at once") << "recover";
    QTest::newRow("the window closed at once") << "close";
}

// Each read of the card takes seconds, as on a failing card (the kernel's
// retries can take a minute): Escape on the recovery page, before anything
// is found, answers before that read has returned, and the window's first
// page is back while the read still runs, its event loop running on. A
// quick recovery started at once waits for the card, saying so, and then
// finds and copies every file: no read of the card ever runs on the
// interface thread, nor does that thread wait for a worker while the card
// is being read. A window closed at once goes away before the read has
// returned, the program waiting for the read on its way out.
void RecoveryFlowTest::cancel_during_a_slow_read()
{
    QFETCH(QString, then);
    constexpr int read_ms = 3000;
    // The second recovery takes the card from the list (measured here
    // before the reads are watched).
    VDrive listed;
    QVERIFY(listed.load_from(card_image));
    test_support::CardFaults faults;
    faults.path = QFile::encodeName(card_image);
    faults.delay_ms = read_ms;
    faults.install();
    set_drive_list_source([listed](bool) {
        VDriveList drives;
        drives << listed;
        return drives;
    });
    const auto unlist = qScopeGuard([] { set_drive_list_source({}); });
    QTemporaryDir destination;
    // Waits of the interface thread for a worker while the card is read.
    std::atomic<int> waits_during_reads{0};
    // While the window is on screen: on its way out the program does wait
    // for the read.
    QPointer<QWidget> shown_window;
    set_wait_observer([&](QThread*) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread() && shown_window
            && shown_window->isVisible() && faults.reads_in_progress.load() > 0)
            ++waits_during_reads;
    });
    const auto unobserve = qScopeGuard([] { set_wait_observer({}); });

    QElapsedTimer since_escape;
    qint64 key_returned = -1;
    qint64 window_back = -1;
    int read_ended_before_key = -1;
    int read_ended_when_back = -1;
    int ticks_during_read = 0;
    int read_ended_at_second_start = -1;
    QStringList second_messages;
    int found_again = -1;
    int read_ended_before_close = -1;
    int read_ended_when_closed = -1;
    qint64 close_took = -1;
    bool hidden_at_close = false;
    bool window_shown = true;
    QTimer pulse;
    const bool ended = run_flow({"-quick", card_image}, [&](FlowDriver& driver) {
        TidewhistleForm& window = driver.window;
        shown_window = &window;
        connect(&pulse, &QTimer::timeout, &driver, [&] {
            if (since_escape.isValid() && faults.reads_returned.load() == 0)
                ++ticks_during_read;
        });
        connect(window.stackedWidget, &QStackedWidget::currentChanged, &driver, [&] {
            if (since_escape.isValid() && window_back < 0 && window.stackedWidget->currentWidget() == window.mainPage) {
                window_back = since_escape.elapsed();
                read_ended_when_back = faults.reads_returned.load();
            }
        });
        pulse.start(10);
        // The first slow read has begun and nothing is found yet.
        driver.then([&] { return driver.running<RecoverPage>() != nullptr && faults.reads_begun.load() > 0; },
                    [&] {
                        since_escape.start();
                        press_escape();
                        key_returned = since_escape.elapsed();
                        read_ended_before_key = faults.reads_returned.load();
                    });
        const auto first_page_back = [&] { return window_back >= 0; };
        if (then == "recover") {
            driver.then(first_page_back, [&] {
                // The next reads are quick; the one under way keeps its time.
                faults.delay_ms = 0;
                // Clicked once this step has returned: the flow runs in the click.
                QMetaObject::invokeMethod(window.quickButton, &QAbstractButton::click, Qt::QueuedConnection);
            });
            driver.then([&driver] { return driver.running<DriveListPage>() != nullptr; },
                        [&] { ui_support::press_key(&window, Qt::Key_Return); });
            driver.then([&driver] { return driver.running<RecoverPage>() != nullptr; },
                        [&] {
                            read_ended_at_second_start = faults.reads_returned.load();
                            MessageWidget* messages = driver.running<RecoverPage>()->messageWidget;
                            for (int row = 0; row < messages->rowCount(); ++row)
                                second_messages << messages->item(row, 2)->text();
                        });
            plan_copy(driver, destination.path(), [&] { found_again = LibTidewhistle::lib->get_total_file_count(); });
            driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                        [&] { driver.running<RecoveryFinalPage>()->nextButton->click(); });
        } else if (then.isEmpty()) {
            // The user stays on the first page while the read runs on.
            driver.then([&] { return faults.reads_returned.load() > 0; }, [] {});
        } else if (then == "close") {
            driver.then(first_page_back, [&] {
                read_ended_before_close = faults.reads_returned.load();
                QElapsedTimer closing;
                closing.start();
                ui_support::close_from_title_bar(&window);
                close_took = closing.elapsed();
                hidden_at_close = !window.isVisible();
                read_ended_when_closed = faults.reads_returned.load();
            });
        }
    }, 60000, &window_shown);
    pulse.stop();
    QVERIFY(ended);
    // The key answered, and the first page came back, before the read had
    // returned; the event loop ran on through the read.
    QCOMPARE(read_ended_before_key, 0);
    QVERIFY(key_returned >= 0);
    QCOMPARE(read_ended_when_back, 0);
    QVERIFY(window_back >= 0);
    if (then != "close")
        QVERIFY2(ticks_during_read > 0, qPrintable(QString::number(ticks_during_read)));
    QCOMPARE(faults.interface_reads.load(), 0);
    QCOMPARE(waits_during_reads.load(), 0);
    if (then == "recover") {
        // The new recovery was under way before the old read returned, and
        // says what it waits for.
        QCOMPARE(read_ended_at_second_start, 0);
        QCOMPARE(second_messages.size(), 2);
        QCOMPARE(second_messages.at(1),
                 QStringLiteral("Waiting for the card: it is still busy with the stopped task..."));
        QCOMPARE(found_again, live_files.size() + 1);
        QMap<QString, QByteArray> copied = files_under(destination.path());
        for (const QString& name : std::as_const(live_files))
            QCOMPARE(copied.take(name), card.contents(name));
        QCOMPARE(copied.size(), 1); // the deleted picture
        QCOMPARE(DialogScript::boxes().size(), 1); // "Are you satisfied?"
    } else {
        QCOMPARE(DialogScript::boxes().size(), 0);
    }
    if (then == "close") {
        QVERIFY(hidden_at_close);
        // Closing did not wait for the read (on a loaded machine the read
        // may have returned before this step came).
        QVERIFY(close_took >= 0);
        if (read_ended_before_close == 0)
            QCOMPARE(read_ended_when_closed, 0);
        QVERIFY(!window_shown);
    }
    // The program's end waited for the read and closed the card.
    QVERIFY(faults.reads_returned.load() > 0);
    QCOMPARE(input, -1);
}

void RecoveryFlowTest::a_slow_card_image_is_read_off_the_interface_thread_data()
{
    QTest::addColumn<bool>("loaded"); // with Load card backup..., else named on the command line
    QTest::addColumn<bool>("escape"); // pressed while the image's read is held
    QTest::newRow("-quick CARD") << false << false;
    QTest::newRow("Load card backup...") << true << false;
    QTest::newRow("Load card backup..., then Escape: the page is left at once") << true << true;
}

// A card image whose reads are held, as one served at a slow pace (a
// network or FUSE file answering in seconds): the window's page shows at
// once and says what it waits for while the image is measured, its event
// loop running on; no read of the card and no wait for a worker runs on
// the interface thread. Once the read returns the recovery goes on as
// before and finds every file. Escape meanwhile leaves the page before the
// read returns, and what the read finds then is dropped.
void RecoveryFlowTest::a_slow_card_image_is_read_off_the_interface_thread()
{
    QFETCH(bool, loaded);
    QFETCH(bool, escape);
    // Listed before the reads are watched.
    VDrive listed;
    QVERIFY(listed.load_from(empty_image));
    set_drive_list_source([listed](bool) {
        VDriveList drives;
        drives << listed;
        return drives;
    });
    const auto unlist = qScopeGuard([] { set_drive_list_source({}); });
    test_support::CardFaults faults;
    faults.path = QFile::encodeName(card_image);
    faults.hold_reads = !loaded;
    faults.install();
    std::atomic<int> waits_while_held{0};
    set_wait_observer([&](QThread*) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread() && faults.hold_reads.load())
            ++waits_while_held;
    });
    const auto unhook = qScopeGuard([&] {
        faults.hold_reads = false;
        set_wait_observer({});
    });
    QString shown_while_held;
    bool window_shown = false;
    int ticks_while_held = 0;
    int interface_reads_while_held = -1;
    QStringList pages_while_held;
    int listed_files = -1;
    bool held_when_back = false;
    QTimer pulse;
    const bool ended = run_flow(loaded ? QStringList{"-quick"} : QStringList{"-quick", card_image}, [&](FlowDriver& driver) {
        TidewhistleForm& window = driver.window;
        connect(&pulse, &QTimer::timeout, &driver, [&] {
            if (faults.reads_held.load() > 0 && faults.hold_reads.load())
                ++ticks_while_held;
        });
        pulse.start(10);
        if (loaded) {
            driver.then([&driver] { return driver.running<DriveListPage>() != nullptr; },
                        [&] {
                            DialogScript::answer_file(card_image);
                            faults.hold_reads = true;
                            // Pressed once this step has returned: the page
                            // waits for the image inside the press.
                            QTimer::singleShot(0, &driver, [&driver] {
                                if (DriveListPage* page = driver.running<DriveListPage>())
                                    press_mnemonic(page->cibButton);
                            });
                        });
        }
        // The image's first read is held; some ticks of the event loop go by.
        driver.then([&] { return faults.reads_held.load() > 0 && ticks_while_held >= 5; },
                    [&] {
                        window_shown = window.isVisible();
                        pages_while_held << QString::fromLatin1(window.stackedWidget->currentWidget()->metaObject()->className());
                        if (auto* page = qobject_cast<DriveListPage*>(window.stackedWidget->currentWidget()))
                            shown_while_held = page->titleLabel->text();
                        else if (auto* line = window.mainPage->findChild<QLabel*>(QStringLiteral("waitingLabel")))
                            shown_while_held = line->isVisible() ? line->text() : QString();
                        interface_reads_while_held = faults.interface_reads.load();
                        if (escape)
                            press_escape();
                        else
                            faults.hold_reads = false;
                    });
        if (escape) {
            driver.then([&window] { return window.stackedWidget->currentWidget() == window.mainPage; },
                        [&] {
                            // The held read has not returned.
                            held_when_back = faults.reads_in_progress.load() > 0;
                            faults.hold_reads = false;
                        });
            // What the read finds comes to nothing.
            driver.then([&] { return faults.reads_in_progress.load() == 0; }, [] {});
            return;
        }
        driver.then([&driver] { return driver.running<ResultPage>() != nullptr; },
                    [&] { listed_files = LibTidewhistle::lib->get_total_file_count(); });
    });
    pulse.stop();
    QVERIFY(ended);
    QVERIFY(window_shown);
    QCOMPARE(pages_while_held, QStringList{loaded ? "DriveListPage" : "QWidget"});
    QVERIFY2(shown_while_held.contains(QStringLiteral("Reading the card image...")), qPrintable(shown_while_held));
    QCOMPARE(interface_reads_while_held, 0);
    QCOMPARE(faults.interface_reads.load(), 0);
    QCOMPARE(waits_while_held.load(), 0);
    if (escape) {
        QVERIFY(held_when_back);
        QCOMPARE(listed_files, -1);
        QCOMPARE(DialogScript::boxes().size(), 0);
        return;
    }
    QCOMPARE(listed_files, live_files.size() + 1);
}

void RecoveryFlowTest::closing_during_a_recovery_asks_data()
{
    QTest::addColumn<int>("answer"); // to the question; NoButton: Return, its default
    QTest::newRow("Return: No, its default") << int(QMessageBox::NoButton);
    QTest::newRow("No") << int(QMessageBox::No);
    QTest::newRow("Yes") << int(QMessageBox::Yes);
}

// The window closed from its title bar while the recovery runs and has
// found files: the user is asked, as on the later pages, before they are
// thrown away. No (Return keeps it) lets the recovery run on to the end of
// the card, every file found and no word of a stop; Yes closes the window.
void RecoveryFlowTest::closing_during_a_recovery_asks()
{
    QFETCH(int, answer);
    const bool discard = answer == QMessageBox::Yes;
    SlowWorkerReads reads;
    reads.delay = 50;
    int found_at_close = 0;
    int listed = -1;
    QString header;
    bool stopped = true;
    bool window_shown = true;
    const bool ended = run_flow({"-quick", card_image}, [&](FlowDriver& driver) {
        // The flow ends by itself after Yes; after No the results page is
        // cancelled, and its question answered, once looked at.
        driver.cancel_leftovers = !discard;
        driver.then([&driver] {
            return driver.running<RecoverPage>() != nullptr && LibTidewhistle::lib->get_total_file_count() > 0;
        },
                    [&] {
                        found_at_close = LibTidewhistle::lib->get_total_file_count();
                        if (answer == QMessageBox::NoButton)
                            DialogScript::answer_box_with_key(Qt::Key_Return);
                        else
                            DialogScript::answer_box(QMessageBox::StandardButton(answer));
                        RecoverPage* page = driver.running<RecoverPage>();
                        ui_support::close_from_title_bar(&driver.window);
                        stopped = page->stopped_early;
                        reads.delay = 0;
                    });
        if (!discard)
            driver.then([&driver] { return driver.running<ResultPage>() != nullptr; },
                        [&] {
                            listed = LibTidewhistle::lib->get_total_file_count();
                            header = driver.running<ResultPage>()->titleLabel->text();
                        });
    }, 60000, &window_shown);
    QVERIFY(ended);
    QVERIFY(found_at_close > 0);
    const QList<DialogScript::Box> boxes = DialogScript::boxes();
    QVERIFY(!boxes.isEmpty());
    QCOMPARE(boxes.first().text, QStringLiteral("<b>If you end the recovery now, all recovery results will be "
                                                "discarded.</b>"));
    QCOMPARE(boxes.first().default_button, QMessageBox::No);
    if (answer == QMessageBox::NoButton)
        QCOMPARE(boxes.first().key_button, QMessageBox::No);
    QCOMPARE(DialogScript::pending_box_answers(), 0);
    QCOMPARE(window_shown, !discard);
    if (discard) {
        QCOMPARE(boxes.size(), 1);
    } else {
        // The recovery was never stopped: every file of the card is listed.
        QVERIFY(!stopped);
        QCOMPARE(listed, live_files.size() + 1);
        QVERIFY2(!header.contains(stopped_mark), qPrintable(header));
    }
    QCOMPARE(input, -1);
}

void RecoveryFlowTest::a_stopped_recovery_says_so_data()
{
    QTest::addColumn<QString>("stop"); // how the user stops it; empty: it runs to the end
    QTest::newRow("to the end") << QString();
    QTest::newRow("Escape") << QStringLiteral("Escape");
    QTest::newRow("Cancel") << QStringLiteral("Cancel");
    // Its end already sent, not yet taken in by the window: the card was
    // read to its end, and the stop stopped nothing.
    QTest::newRow("Cancel after the last read") << QStringLiteral("late");
}

// A recovery stopped by Escape or Cancel once files are found shows them,
// and says on the results page and on the end page that they are only those
// found before the stop, never "finished" nor "N out of N", and the end page
// has no tick; one that ran to its end says nothing of a stop.
void RecoveryFlowTest::a_stopped_recovery_says_so()
{
    QFETCH(QString, stop);
    const bool late = stop == QLatin1String("late");
    SlowWorkerReads reads;
    reads.delay = stop.isEmpty() ? 0 : late ? 20 : 300;
    std::atomic<bool> end_sent{false};
    QTemporaryDir destination;
    QString results_header, final_header, final_text, icon;
    int found = -1;
    const bool ended = run_flow({"-quick", ten_image}, [&](FlowDriver& driver) {
        // Told on the recovery's own thread, before the window hears of it.
        QObject::connect(LibTidewhistle::lib, &LibTidewhistle::recovery_end, LibTidewhistle::lib,
                         [&](bool) { end_sent = true; }, Qt::DirectConnection);
        if (!stop.isEmpty()) {
            driver.then([&driver, late] {
                return driver.running<RecoverPage>() != nullptr
                    && (late || LibTidewhistle::lib->get_total_file_count() > 0);
            },
                        [&] {
                            RecoverPage* page = driver.running<RecoverPage>();
                            if (late) {
                                reads.delay = 0;
                                for (int i = 0; i < 10000 && !end_sent; ++i)
                                    QThread::msleep(1);
                                QVERIFY(end_sent);
                                // A click that comes before the end: a key
                                // press would let the end in first.
                                page->cancelButton->click();
                            } else if (stop == QLatin1String("Escape")) {
                                press_escape();
                            } else {
                                // Alt+C, on the window when no widget has the focus.
                                const QKeyCombination key = QKeySequence::mnemonic(page->cancelButton->text())[0];
                                QWidget* window = ui_support::main_window();
                                if (ui_support::press_key(window, key.key(), key.keyboardModifiers())
                                    == QLatin1String("none"))
                                    QTest::keyClick(window, key.key(), key.keyboardModifiers());
                            }
                            ui_support::wait_until([page] { return page->stopping; }, 5000);
                            reads.delay = 0;
                        });
        }
        driver.then([&driver] { return driver.running<ResultPage>() != nullptr; },
                    [&] { results_header = driver.running<ResultPage>()->titleLabel->text(); });
        plan_copy(driver, destination.path());
        driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                    [&] {
                        RecoveryFinalPage* page = driver.running<RecoveryFinalPage>();
                        final_header = page->titleLabel->text();
                        final_text = page->finalLabel->text();
                        icon = shown_icon(*page);
                        found = LibTidewhistle::lib->get_total_file_count();
                        page->nextButton->click();
                    });
    });
    QVERIFY(ended);
    QVERIFY(found > 0);
    if (stop.isEmpty() || late) {
        QVERIFY2(!results_header.contains(stopped_mark), qPrintable(results_header));
        QVERIFY2(final_header.contains(QStringLiteral("Tidewhistle has finished recovery.")), qPrintable(final_header));
        QCOMPARE(final_text, QStringLiteral("<b>%1</b>").arg(recovered_text(found, found)));
        QCOMPARE(icon, QStringLiteral("RecoveryFinalPage_iconLabel"));
        return;
    }
    QVERIFY2(results_header.contains(stopped_mark), qPrintable(results_header));
    QVERIFY2(!final_header.contains(QStringLiteral("finished")), qPrintable(final_header));
    QVERIFY2(final_header.contains(QStringLiteral("The recovery was stopped before the end of the card.")),
             qPrintable(final_header));
    QVERIFY2(!final_text.contains(recovered_text(found, found)), qPrintable(final_text));
    QVERIFY2(final_text.contains(QStringLiteral("out of the %1 found before the recovery was stopped.").arg(found)),
             qPrintable(final_text));
    QCOMPARE(icon, QStringLiteral("RecoverPage_iconLabel"));
}

// The recovery ends while its thumbnailing reads a picture from a slow card:
// the interface thread never waits for that read; the results come once it
// has returned, every file found.
void RecoveryFlowTest::the_end_of_a_recovery_waits_for_no_thumbnail()
{
    std::atomic<bool> released{false};
    std::atomic<int> held{0};
    std::atomic<int> holding{0};
    std::atomic<int> waits_while_held{0};
    set_wait_observer([&](QThread*) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread() && holding.load() > 0)
            ++waits_while_held;
    });
    const auto unhook = qScopeGuard([&] {
        released = true;
        set_wait_observer({});
    });
    int listed = -1;
    const bool ended = run_flow({"-quick", ten_image}, [&](FlowDriver& driver) {
        // The first thumbnail takes as long as a read of a failing card:
        // the recovery ends meanwhile.
        thumbnailing_task->set_renderer([&](const dir_t& node) {
            if (!released) {
                ++held;
                ++holding;
                for (int i = 0; i < 10000 && !released; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                --holding;
            }
            VFile(node).thumbnailize();
        });
        // The interface has taken the end in (a wait in it would have been
        // told above): the thumbnail's read returns.
        driver.then([&driver] {
            RecoverPage* page = driver.running<RecoverPage>();
            return page && page->stopping;
        },
                    [&] { released = true; });
        driver.then([&driver] { return driver.running<ResultPage>() != nullptr; },
                    [&] { listed = LibTidewhistle::lib->get_total_file_count(); });
    });
    QVERIFY(ended);
    QVERIFY(held.load() > 0);
    QCOMPARE(waits_while_held.load(), 0);
    QCOMPARE(listed, 10);
}

// "No" to "Are you satisfied?" while the results' walk reads a picture's
// thumbnail from a slow card: the interface thread never waits for that
// read; the results are put aside and the recovery from the clusters runs
// once it has returned.
void RecoveryFlowTest::no_to_satisfied_waits_for_no_thumbnail()
{
    std::atomic<bool> hold_reads{false};
    std::atomic<int> holding{0};
    std::atomic<int> waits_while_held{0};
    RawIoHooks hooks;
    hooks.pread = [&](int fd, void* buffer, size_t length, std::int64_t offset) {
        if (hold_reads && QThread::currentThread() != QCoreApplication::instance()->thread()) {
            ++holding;
            for (int i = 0; i < 10000 && hold_reads; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --holding;
        }
        return ::pread(fd, buffer, length, offset);
    };
    set_raw_io_hooks(hooks);
    set_wait_observer([&](QThread*) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread() && holding.load() > 0)
            ++waits_while_held;
    });
    const auto unhook = qScopeGuard([&] {
        hold_reads = false;
        set_wait_observer({});
        set_raw_io_hooks(RawIoHooks());
    });
    int holding_at_answer = -1;
    QList<bool> fat_used;
    QStringList focus;
    const bool ended = run_flow({"-quick", ten_image}, [&](FlowDriver& driver) {
        // The recovery makes no thumbnail: the results' walk reads each
        // picture for its own, ten of them, more than one read of the card.
        thumbnailing_task->set_renderer([](const dir_t&) {});
        // The pictures' folder shown, as a click on it does: its walk reads
        // their thumbnails, the first read held as on a failing card.
        driver.then([&driver] { return driver.running<ResultPage>() != nullptr; },
                    [&] {
                        QTreeView* folders = driver.running<ResultPage>()->ui.folderView;
                        const QModelIndexList found = folders->model()->match(
                            folders->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("100TEST"), 1,
                            Qt::MatchRecursive | Qt::MatchExactly);
                        QVERIFY(!found.isEmpty());
                        hold_reads = true;
                        folders->setCurrentIndex(found.first());
                    });
        driver.then([&] { return holding.load() > 0; },
                    [&] {
                        ResultPage* page = driver.running<ResultPage>();
                        fat_used.append(page->recover_fat);
                        page->ui.selectallButton->click();
                        DialogScript::answer_box([&](QMessageBox&) {
                            holding_at_answer = holding.load();
                            // The read returns once the interface has taken
                            // the answer in (a wait in it is told above).
                            QTimer::singleShot(300, [&] { hold_reads = false; });
                            return QMessageBox::No;
                        });
                        press_return(focus, QStringLiteral("ResultPage"));
                    });
        driver.then([&driver] {
                        const ResultPage* page = driver.running<ResultPage>();
                        return page && !page->recover_fat;
                    },
                    [&] {
                        ResultPage* page = driver.running<ResultPage>();
                        fat_used.append(page->recover_fat);
                        page->ui.selectallButton->click();
                        page->nextButton->click();
                    });
        driver.then([&driver] { return driver.running<FolderPage>() != nullptr; },
                    [&driver] {
                        DialogScript::answer_box(QMessageBox::Yes); // discard the results
                        driver.running<FolderPage>()->cancelButton->click();
                    });
    });
    QVERIFY(ended);
    QVERIFY(holding_at_answer > 0);
    QCOMPARE(waits_while_held.load(), 0);
    QCOMPARE(fat_used, (QList<bool>{true, false}));
    // The question and the discard of the rerun's results: the rerun finds
    // the ten pictures again.
    QCOMPARE(DialogScript::boxes().size(), 2);
}

void RecoveryFlowTest::copying_the_rest_after_a_stop_data()
{
    QTest::addColumn<int>("answer"); // to the question; NoButton: Return, its default
    QTest::addColumn<bool>("stop");  // the first copy is stopped after four files
    QTest::addColumn<bool>("remove"); // one copied file is deleted from the folder before going back
    QTest::newRow("Return: the rest, its default") << int(QMessageBox::NoButton) << true << false;
    QTest::newRow("all again") << int(QMessageBox::YesToAll) << true << false;
    QTest::newRow("Cancel: the page stays") << int(QMessageBox::Cancel) << true << false;
    QTest::newRow("a copied file deleted: copied again with the rest") << int(QMessageBox::NoButton) << true << true;
    QTest::newRow("a whole copy, one file deleted: that file is the rest") << int(QMessageBox::NoButton) << false
                                                                           << true;
}

// A copy of ten pictures stopped after four (or copied whole), then Previous
// on the final page and Return on the destination page, as a user would go
// on with it: the question says how many of the chosen files the folder
// still holds and offers the rest. The folder, not what was once copied,
// tells what is there: a copy the user deleted is copied again. The rest
// gives the folder each picture once and the final page all ten; all again
// gives a second copy of those there.
void RecoveryFlowTest::copying_the_rest_after_a_stop()
{
    QFETCH(int, answer);
    QFETCH(bool, stop);
    QFETCH(bool, remove);
    CopyGate gate;
    QTemporaryDir destination;
    int copied_first = -1;
    QString final_text;
    bool stayed = false;
    const bool ended = run_flow({"-quick", ten_image}, [&](FlowDriver& driver) {
        plan_copy(driver, destination.path(), [&] {
            if (stop)
                gate.arm(4);
        });
        if (stop) {
            driver.then([&] { return driver.running<SavePage>() != nullptr && gate.held; },
                        [&] {
                            DialogScript::answer_box([&](QMessageBox&) {
                                gate.released = true;
                                return QMessageBox::Yes; // stop copying
                            });
                            press_escape();
                        });
        }
        driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                    [&] {
                        if (remove) {
                            const QString first = files_under(destination.path()).firstKey();
                            QVERIFY(QFile::remove(QDir(destination.path()).filePath(first)));
                        }
                        copied_first = int(files_under(destination.path()).size());
                        press_mnemonic(driver.running<RecoveryFinalPage>()->previousButton);
                    });
        driver.then([&driver] { return driver.running<FolderPage>() != nullptr; },
                    [&] {
                        if (answer == QMessageBox::NoButton)
                            DialogScript::answer_box_with_key(Qt::Key_Return);
                        else
                            DialogScript::answer_box(QMessageBox::StandardButton(answer));
                        ui_support::press_key(ui_support::main_window(), Qt::Key_Return);
                    });
        if (answer == QMessageBox::Cancel) {
            driver.then([&driver] { return driver.running<FolderPage>() != nullptr; },
                        [&] { stayed = driver.running<FolderPage>()->result == 0; });
        } else {
            driver.then([&driver] { return driver.running<RecoveryFinalPage>() != nullptr; },
                        [&] {
                            final_text = driver.running<RecoveryFinalPage>()->finalLabel->text();
                            ui_support::press_key(ui_support::main_window(), Qt::Key_Return);
                        });
        }
    });
    QVERIFY(ended);
    if (stop) {
        const int written = copied_first + (remove ? 1 : 0);
        QVERIFY2(written >= 4 && written <= 5, qPrintable(QString::number(copied_first)));
    } else {
        QCOMPARE(copied_first, 9);
    }
    const QList<DialogScript::Box> boxes = DialogScript::boxes();
    // Satisfied?, stop copying?, the rest? (and, after Cancel, discard the
    // results? when the page left is cancelled)
    const int rest_box = stop ? 2 : 1;
    QCOMPARE(boxes.size(), rest_box + (answer == QMessageBox::Cancel ? 2 : 1));
    QCOMPARE(boxes[rest_box].text,
             QStringLiteral("<b>This folder already holds %1 of the 10 chosen files, copied from this "
                            "recovery.</b>")
                 .arg(copied_first));
    QCOMPARE(boxes[rest_box].informative_text,
             QStringLiteral("Do you want to copy only the %1 chosen %2 not there yet? Copying all of them again "
                            "puts a second copy of each file already there beside the first, under a new name.")
                 .arg(10 - copied_first)
                 .arg(10 - copied_first == 1 ? QStringLiteral("file") : QStringLiteral("files")));
    QCOMPARE(boxes[rest_box].default_button, QMessageBox::Yes);
    // A question that has no No to answer it: Cancel keeps things as they are.
    QCOMPARE(boxes[rest_box].buttons, QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::Cancel);
    QCOMPARE(boxes[rest_box].escape_button, QMessageBox::Cancel);
    const QMap<QString, QByteArray> copied = files_under(destination.path());
    if (answer == QMessageBox::Cancel) {
        QVERIFY(stayed);
        QCOMPARE(copied.size(), copied_first);
        return;
    }
    QCOMPARE(final_text, QStringLiteral("<b>It has recovered 10 files out of 10 from the card.</b>"));
    QCOMPARE(copied.size(), answer == QMessageBox::YesToAll ? 10 + copied_first : 10);
    for (int i = 1; i <= 10; ++i) {
        const QString name = QStringLiteral("DCIM/100TEST/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        QCOMPARE(copied.value(name), ten_card.contents(name));
    }
}

QTEST_MAIN(RecoveryFlowTest)
#include "test_recovery_flow.moc"
