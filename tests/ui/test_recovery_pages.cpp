// The recovery pages in a test wizard over card images made at test time:
// the recovery page (messages, progress, thumbnails, Cancel with and without
// files found, a refused start and a card that does not open), the results
// page (ticks and counts, folder clicks and leaving while a walk renders
// thumbnails, a folder of more than 500 pictures after its walk, the folder
// tree and the icon view driven by the keyboard), the
// destination folder page and the copy page (into a folder, and into one
// that cannot be written).

#include "../engine/fat_volume_fixture.h"
#include "card_image_builder.h"
#include "fake_machine.h"
#include "loop_mount.h"
#include "page_driver.h"
#include "partitioned_disk.h"
#include "sample_drives.h"
#include "ui_support.h"

#include "app/translations.h"

#include <QCheckBox>

#include "engine/core/shared_state.h"
#include "engine/formats/format_table.h"
#include "engine/io/drive.h"
#include "engine/io/raw_io.h"
#include "library/lib_tidewhistle.h"
#include "library/recovery_thread.h"
#include "library/idir_file.h"
#include "library/scalls.h"
#include "library/vdir.h"
#include "widgets/color_contrast.h"
#include "widgets/dir_filter_proxy_model.h"
#include "widgets/drive_size_model.h"
#include "library/thumbnail_cache.h"
#include "library/tw_file_engine.h"
#include "widgets/dialog_script.h"
#include "widgets/icon_view_proxy_model.h"
#include "widgets/message_widget.h"
#include "widgets/url_label.h"
#include "widgets/tree_model.h"
#include "wizard/folder_page.h"
#include "wizard/option_page.h"
#include "wizard/recover_page.h"
#include "wizard/recovery_final_page.h"
#include "wizard/result_page.h"
#include "wizard/save_page.h"
#include "wizard/wizard.h"

#include <QBuffer>
#include <QDirIterator>
#include <QSignalSpy>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using Window = ui_support::WizardWindow;
using ui_support::when_running;

// Slows every device read (the card's) while it lives, so that a copy runs
// long enough to be clicked into.
struct SlowReads {
    explicit SlowReads(int ms)
    {
        RawIoHooks hooks;
        hooks.pread = [ms](int fd, void* buffer, size_t length, std::int64_t offset) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return ::pread(fd, buffer, length, offset);
        };
        set_raw_io_hooks(hooks);
    }
    ~SlowReads() { set_raw_io_hooks(RawIoHooks()); }
};

// Holds every device read of the workers until the running recovery is told to stop (at
// most ten seconds), so that a Cancel always comes before its end.
struct ReadsUntilStopped {
    ReadsUntilStopped()
    {
        RawIoHooks hooks;
        hooks.pread = [](int fd, void* buffer, size_t length, std::int64_t offset) {
            const bool worker = QThread::currentThread() != QCoreApplication::instance()->thread();
            for (int i = 0; worker && i < 10000 && LibTidewhistle::lib && !LibTidewhistle::lib->recovery_stop.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return ::pread(fd, buffer, length, offset);
        };
        set_raw_io_hooks(hooks);
    }
    ~ReadsUntilStopped() { set_raw_io_hooks(RawIoHooks()); }
};

const auto quick_options = LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat | LibTidewhistle::RenderThumbnails;

// Cancel on a page that holds the recovery's results, the question that
// follows answered with Yes: they are discarded.
void cancel_discarding_results(WizardPage& page)
{
    DialogScript::answer_box(QMessageBox::Yes);
    page.cancelButton->click();
}

// Notes when a widget is shown, as it happens (a look at its visibility
// later may come after it was hidden again).
class ShowWatcher : public QObject {
public:
    ShowWatcher(QWidget* widget, std::atomic<bool>& shown) : shown(shown) { widget->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            shown = true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::atomic<bool>& shown;
};

// The options an advanced recovery starts its options page with.
constexpr int advanced_start = 0x53f;

// The options page's check boxes as a user sees them: a name for a ticked
// box, "-" before an unticked one, "(off)" after a disabled one.
QString option_boxes(const OptionPage& page)
{
    const std::pair<const char*, QCheckBox*> boxes[] = {
        {"auto", page.autosizeBox},       {"cache", page.cacheBox},  {"fast", page.fastreadBox},
        {"fat", page.recoverfatBox},      {"thumbnails", page.thumbnailBox},
        {"hide", page.filternothumbnailBox}, {"embedded", page.embeddedBox}, {"uniform", page.truncateuniformBox}};
    QStringList shown;
    for (const auto& [name, box] : boxes)
        shown << (box->isChecked() ? QString() : QStringLiteral("-")) + QLatin1String(name)
                     + (box->isEnabled() ? QString() : QStringLiteral("(off)"));
    return shown.join(QLatin1Char(' '));
}

// Presses the box's Alt+letter on the focused widget, as a user would, and
// waits for the click it gives (a mnemonic clicks after a short press).
bool press_mnemonic(QWidget* window, QAbstractButton* box)
{
    const QKeyCombination key = QKeySequence::mnemonic(box->text())[0];
    const bool before = box->isChecked();
    ui_support::press_key(window, key.key(), key.keyboardModifiers());
    return ui_support::wait_until([&] { return box->isChecked() != before; }, 2000);
}

// The tree path of the folder the icon view shows.
QString shown_folder(const ResultPage& page)
{
    return page.treemodel->tw_path(page.icon_model->mapToSource(page.ui.iconView->rootIndex()));
}

// Whether every file right in `folder` has been through a thumbnail walk.
bool walked(const ResultPage& page, const QString& folder)
{
    const QModelIndex index = page.treemodel->index(folder);
    for (int row = 0; row < page.treemodel->rowCount(index); ++row) {
        const QModelIndex entry = page.treemodel->index(row, VTreeModel::FileColumn, index);
        if (page.treemodel->is_file(entry) && page.treemodel->thumbtype(entry) == NotRendered)
            return false;
    }
    return true;
}

// The name of the icon view's current entry; "(none)" when it has none in
// the folder shown.
QString current_entry(const ResultPage& page)
{
    const QModelIndex current = page.ui.iconView->currentIndex();
    if (!current.isValid() || current.parent() != page.ui.iconView->rootIndex())
        return QStringLiteral("(none)");
    return current.data().toString();
}

QString focused_name()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none");
}

} // namespace

class RecoveryPagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void option_page_start_state_data();
    void option_page_start_state();
    void option_page_box_dependencies_data();
    void option_page_box_dependencies();
    void return_in_the_options_page_data();
    void return_in_the_options_page();

    void recovery_runs_to_the_results();
    void cancelling_the_recovery_data();
    void cancelling_the_recovery();
    void deep_recovery_question_data();
    void deep_recovery_question();
    void refused_start_shows_a_box();
    void card_that_does_not_open();
    void read_errors_name_their_offset();

    void ticks_and_counts();
    void leaving_during_a_walk_data();
    void leaving_during_a_walk();
    void folder_clicks_during_a_walk();
    void leaving_the_results_asks_data();
    void leaving_the_results_asks();
    void stuck_results_page_ends_at_the_test_time_limit();
    void large_folder_shows_no_pending_thumbnail_after_its_walk();
    void rebuilt_view_starts_at_the_smallest_size();
    void scroll_handle_of_a_small_folder_data();
    void scroll_handle_of_a_small_folder();
    void folder_keys_show_each_folder_data();
    void folder_keys_show_each_folder();
    void holding_down_walks_the_folder_it_stops_on();
    void each_volume_of_a_card_is_a_folder();
    void icon_view_keys_data();
    void icon_view_keys();
    void return_opens_a_folder_data();
    void return_opens_a_folder();
    void end_and_home_in_a_large_folder_data();
    void end_and_home_in_a_large_folder();

    void destination_checks_data();
    void destination_checks();
    void destination_on_the_card_being_recovered();
    void destination_inside_the_card_image_being_recovered_data();
    void destination_inside_the_card_image_being_recovered();
    void folder_page_returns_and_keeps_the_path();
    void folder_page_keeps_a_typed_path();
    void folder_page_asks_before_cancel_discards_data();
    void folder_page_asks_before_cancel_discards();

    void copy_into_a_folder();
    void copy_into_a_folder_that_cannot_be_written();
    void copy_question_spells_out_direction_controls();
    void copy_of_a_card_that_cannot_be_read();
    void stopping_a_copy_data();
    void stopping_a_copy();

    void final_page_tells_what_the_copy_did_data();
    void final_page_tells_what_the_copy_did();
    void final_page_reads_what_was_not_copied_itself();
    void final_page_tells_of_cut_files();
    void final_page_counts_in_german_and_french_data();
    void final_page_counts_in_german_and_french();

private:
    VDrive drive_of(const QString& image) const;
    // Recovers a card with the library alone (no page).
    bool recover(const QString& image, QFlags<LibTidewhistle::RecoveryOption> options);
    bool recover(const VDrive& drive, QFlags<LibTidewhistle::RecoveryOption> options);
    // Runs the results page of the recovered card in a wizard with a page after it.
    // Runs the copy page into `destination` in a wizard with a page after it.
    int run_copy(Window& window, SavePage& page, const QString& destination, bool create_folders);
    template <typename Act>
    bool run_results(Window& window, ResultPage& page, Act act, bool thumbnails = true);

    test_support::CardImageBuilder card;
    test_support::CardImageBuilder empty_card;
    test_support::CardImageBuilder large_card;
    QString card_image, empty_image, large_image;
    QStringList card_files;
    std::unique_ptr<ui_support::UiTestScope> scope;
    LibTidewhistle* lib = nullptr;
};

void RecoveryPagesTest::initTestCase()
{
    card_files = {"DCIM/100TEST/IMG_0001.JPG", "DCIM/100TEST/IMG_0002.JPG", "DCIM/100TEST/IMG_0003.JPG",
                  "DCIM/101TEST/IMG_0101.JPG", "DCIM/101TEST/IMG_0102.JPG", "NOTES.TXT"};
    card.set_size(16 << 20).set_fat(16).set_label("MY CARD");
    for (int i = 0; i < 5; ++i)
        card.add_jpeg(card_files[i], QSize(320, 240), i);
    card.add_file(card_files[5], QByteArray("a note on the card\n"));
    auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    card_image = built.path;

    empty_card.set_size(16 << 20).set_fat(16);
    built = empty_card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    empty_image = built.path;

    // More small pictures in one folder than the thumbnail cache keeps.
    large_card.set_size(16 << 20).set_fat(16);
    built = large_card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    large_image = built.path;
    const QString written = test_support::CardImageBuilder::write_unlisted_pictures(large_image, 0, 520, QSize(48, 32));
    QVERIFY2(written.isEmpty(), qPrintable(written));
}

void RecoveryPagesTest::init()
{
    scope = std::make_unique<ui_support::UiTestScope>();
    lib = new LibTidewhistle;
}

void RecoveryPagesTest::cleanup()
{
    set_raw_io_hooks(RawIoHooks());
    delete lib;
    lib = nullptr;
    scope.reset();
}

VDrive RecoveryPagesTest::drive_of(const QString& image) const
{
    VDrive drive;
    drive.load_from(image);
    return drive;
}

bool RecoveryPagesTest::recover(const QString& image, QFlags<LibTidewhistle::RecoveryOption> options)
{
    return recover(drive_of(image), options);
}

bool RecoveryPagesTest::recover(const VDrive& drive, QFlags<LibTidewhistle::RecoveryOption> options)
{
    QSignalSpy ends(lib, &LibTidewhistle::recovery_end);
    if (!lib->recover(drive, options))
        return false;
    if (!ui_support::wait_until([&] { return !ends.isEmpty(); }, 60000))
        return false;
    lib->cancel_recovery_and_thumbnailing();
    return true;
}

template <typename Act>
bool RecoveryPagesTest::run_results(Window& window, ResultPage& page, Act act, bool thumbnails)
{
    WizardPage after;
    Wizard wizard(window.stack);
    WizardPage before;
    wizard << before << page << after;
    wizard.exec();
    before.do_next();
    if (wizard.exec() != &page)
        return false;
    when_running(page, act);
    return page.exec(thumbnails, true);
}

int RecoveryPagesTest::run_copy(Window& window, SavePage& page, const QString& destination, bool create_folders)
{
    WizardPage after;
    Wizard wizard(window.stack);
    wizard << page << after;
    if (wizard.exec() != &page)
        return -2;
    const SCalls<IDirFile> calls{SCall<IDirFile>(&IDirFile::save, {destination, create_folders})};
    return page.exec(QStringLiteral("Copying pictures"), QStringLiteral("Please wait"), calls);
}

void RecoveryPagesTest::option_page_start_state_data()
{
    QTest::addColumn<QString>("file_system");
    QTest::addColumn<int>("given");
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<int>("options"); // returned after Next
    QTest::newRow("FAT card") << "FAT16" << advanced_start << "auto cache fast fat thumbnails -hide embedded uniform"
                              << 0x53f;
    QTest::newRow("ext4 card") << "EXT4" << advanced_start
                               << "auto cache fast -fat(off) thumbnails -hide embedded uniform" << 0x537;
    QTest::newRow("hiding asked for") << "FAT16" << (advanced_start | 0x200)
                                      << "auto cache fast fat thumbnails hide embedded uniform" << 0x73f;
    QTest::newRow("hiding asked for without thumbnails")
        << "FAT16" << ((advanced_start | 0x200) & ~0x20)
        << "auto cache fast fat -thumbnails -hide(off) embedded uniform" << 0x51f;
}

// The boxes start from the options given, and Next without touching them
// returns those options: no picture is hidden unless asked for.
void RecoveryPagesTest::option_page_start_state()
{
    QFETCH(QString, file_system);
    QFETCH(int, given);
    QFETCH(QString, boxes);
    QFETCH(int, options);
    Window window;
    OptionPage page(QFlags<LibTidewhistle::RecoveryOption>::fromInt(given));
    WizardPage after;
    Wizard wizard(window.stack);
    wizard << page << after;
    const VDrive drive = test_support::make_drive(QStringLiteral("sdz1"), VDrive::LogicalDrive, true, file_system);
    // Entered twice going forward: the first time the user changes boxes,
    // the second time the page starts again from the options given.
    QStringList shown;
    QList<int> returned;
    for (int entry = 0; entry < 2; ++entry) {
        if (entry > 0) {
            QCOMPARE(wizard.exec(), &after);
            wizard.select(page);
        }
        QCOMPARE(wizard.exec(), &page);
        when_running(page, [&, entry] {
            shown << option_boxes(page);
            if (entry == 0) {
                page.thumbnailBox->click();
                page.filternothumbnailBox->click();
            }
            page.nextButton->click();
        });
        unsigned size = 0, fat_type = 0, cluster_size = 0;
        returned << int(page.exec(drive, &size, &fat_type, &cluster_size));
        QCOMPARE(size, 0u); // automatic sizes: none written
    }
    QCOMPARE(shown, (QStringList{boxes, boxes}));
    QCOMPARE(returned.last(), options);
    // Movies whose end nothing gives may still reach what a FAT file holds.
    QCOMPARE(page.truncatevideoBox->value(), 4195);
    QCOMPARE(max_file_size, LARGEST_FAT_FILE);
}

void RecoveryPagesTest::option_page_box_dependencies_data()
{
    QTest::addColumn<QStringList>("clicks"); // boxes pressed in turn (Alt+letter), from the start state on a FAT card
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<bool>("fat_type"); // the FAT type box enabled (when sizes are given)
    QTest::addColumn<bool>("manual");   // the manual sizes enabled
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("options");
    using L = QStringList;
    QTest::newRow("nothing") << L{} << "auto cache fast fat thumbnails -hide embedded uniform" << true << false << true
                             << 0x53f;
    QTest::newRow("thumbnails off") << L{"thumbnailBox"} << "auto cache fast fat -thumbnails -hide(off) embedded uniform"
                                    << true << false << true << 0x51f;
    // Rendering back on brings hiding back as it was: no picture is hidden
    // that nobody asked to hide.
    QTest::newRow("thumbnails off and on")
        << L{"thumbnailBox", "thumbnailBox"} << "auto cache fast fat thumbnails -hide embedded uniform" << true << false
        << true << 0x53f;
    QTest::newRow("hiding on, thumbnails off and on")
        << L{"filternothumbnailBox", "thumbnailBox", "thumbnailBox"}
        << "auto cache fast fat thumbnails hide embedded uniform" << true << false << true << 0x73f;
    QTest::newRow("thumbnails off and on, hiding on and off")
        << L{"thumbnailBox", "thumbnailBox", "filternothumbnailBox", "filternothumbnailBox"}
        << "auto cache fast fat thumbnails -hide embedded uniform" << true << false << true << 0x53f;
    QTest::newRow("hiding on then thumbnails off")
        << L{"filternothumbnailBox", "thumbnailBox"} << "auto cache fast fat -thumbnails -hide(off) embedded uniform"
        << true << false << true << 0x51f;
    QTest::newRow("hiding on") << L{"filternothumbnailBox"} << "auto cache fast fat thumbnails hide embedded uniform"
                               << true << false << true << 0x73f;
    QTest::newRow("FAT off") << L{"recoverfatBox"} << "auto cache fast -fat thumbnails -hide embedded uniform" << false
                             << false << true << 0x537;
    QTest::newRow("FAT off and on") << L{"recoverfatBox", "recoverfatBox"}
                                    << "auto cache fast fat thumbnails -hide embedded uniform" << true << false << true
                                    << 0x53f;
    QTest::newRow("automatic sizes off") << L{"autosizeBox"} << "-auto cache fast fat thumbnails -hide embedded uniform"
                                         << true << true << false << 0x53e;
    QTest::newRow("automatic sizes off and on")
        << L{"autosizeBox", "autosizeBox"} << "auto cache fast fat thumbnails -hide embedded uniform" << true << false
        << true << 0x53f;
    QTest::newRow("cache, fast read, embedded, uniform off")
        << L{"cacheBox", "fastreadBox", "embeddedBox", "truncateuniformBox"}
        << "auto -cache -fast fat thumbnails -hide -embedded -uniform" << true << false << true << 0x039;
}

void RecoveryPagesTest::option_page_box_dependencies()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, boxes);
    QFETCH(bool, fat_type);
    QFETCH(bool, manual);
    QFETCH(bool, next);
    QFETCH(int, options);
    Window window;
    OptionPage page(QFlags<LibTidewhistle::RecoveryOption>::fromInt(advanced_start));
    Wizard wizard(window.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    QString shown;
    bool fat_type_enabled = false, manual_enabled = false, next_enabled = false;
    int selected = 0;
    when_running(page, [&] {
        for (const QString& name : std::as_const(clicks)) {
            auto* box = page.findChild<QCheckBox*>(name);
            QVERIFY2(box, qPrintable(name));
            QVERIFY2(press_mnemonic(&window.widget, box), qPrintable(name));
        }
        shown = option_boxes(page);
        // Inside the manual sizes: enabled as far as its own setting goes.
        fat_type_enabled = page.fattypeBox->isEnabledTo(page.manualsizeBox);
        manual_enabled = page.manualsizeBox->isEnabled();
        next_enabled = page.nextButton->isEnabled();
        selected = int(page.selected_options());
        page.cancelButton->click();
    });
    unsigned size = 0, type = 0, cluster_size = 0;
    page.exec(test_support::make_drive(QStringLiteral("sdz1"), VDrive::LogicalDrive, true, QStringLiteral("FAT16")),
              &size, &type, &cluster_size);
    QCOMPARE(shown, boxes);
    QCOMPARE(fat_type_enabled, fat_type);
    QCOMPARE(manual_enabled, manual);
    QCOMPARE(next_enabled, next);
    QCOMPARE(selected, options);
}

void RecoveryPagesTest::return_in_the_options_page_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("result"); // of the page after Return: 0 while it stays
    QTest::addColumn<int>("size");   // units chosen
    QTest::newRow("size typed") << "custom size" << 2 << 64;
    QTest::newRow("size list open") << "size list" << 0 << 1; // its first row, the smallest card
    QTest::newRow("check box") << "check box" << 2 << 0;
}

// Return where the options page has its input: a typed size is taken and
// Next pressed; an open list takes the Return itself and the page stays; a
// focused check box leaves it to Next.
void RecoveryPagesTest::return_in_the_options_page()
{
    QFETCH(QString, where);
    QFETCH(int, result);
    QFETCH(int, size);
    Window window;
    OptionPage page(QFlags<LibTidewhistle::RecoveryOption>::fromInt(advanced_start));
    WizardPage after;
    Wizard wizard(window.stack);
    wizard << page << after;
    QCOMPARE(wizard.exec(), &page);
    int result_after = -2;
    unsigned chosen_after = 0;
    when_running(page, [&] {
        if (where != "check box")
            page.autosizeBox->click();
        if (where == "custom size") {
            page.customsizeBox->setFocus(Qt::TabFocusReason);
            QTest::keyClick(page.customsizeBox, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(page.customsizeBox, QString::number(size));
            QCOMPARE(ui_support::press_key(&window.widget, Qt::Key_Return), QStringLiteral("customsizeBox"));
        } else if (where == "size list") {
            page.drivesizeBox->setFocus(Qt::TabFocusReason);
            QCOMPARE(ui_support::press_key(&window.widget, Qt::Key_Space), QStringLiteral("drivesizeBox"));
            QVERIFY(ui_support::wait_until([] { return QApplication::activePopupWidget() != nullptr; }));
            // The keys go to the open list.
            QWidget* list = QApplication::activePopupWidget();
            QWidget* focus = list->focusWidget() ? list->focusWidget() : list;
            QTest::keyClick(focus, Qt::Key_Home);
            QTest::keyClick(focus, Qt::Key_Return);
            QVERIFY(ui_support::wait_until([] { return QApplication::activePopupWidget() == nullptr; }));
        } else {
            page.cacheBox->setFocus(Qt::TabFocusReason);
            QCOMPARE(ui_support::press_key(&window.widget, Qt::Key_Return), QStringLiteral("cacheBox"));
        }
        result_after = page.result;
        chosen_after = page.size_model->selected();
        if (page.result == 0)
            page.cancelButton->click();
    });
    unsigned drive_size = 0, fat_type = 0, cluster_size = 0;
    page.exec(test_support::make_drive(QStringLiteral("sdz1"), VDrive::LogicalDrive, true, QStringLiteral("FAT16")),
              &drive_size, &fat_type, &cluster_size);
    QCOMPARE(result_after, result);
    if (where != "check box") {
        QCOMPARE(chosen_after, unsigned(size));
        if (result == 2)
            QCOMPARE(drive_size, unsigned(size));
    }
    QVERIFY(DialogScript::boxes().isEmpty());
}

void RecoveryPagesTest::recovery_runs_to_the_results()
{
    Window window;
    RecoverPage page;
    WizardPage after;
    Wizard wizard(window.stack);
    wizard << page << after;
    QCOMPARE(wizard.exec(), &page);
    QSignalSpy thumbnails(lib, &LibTidewhistle::file_thumbnailed);
    // The strip shows when the page takes its first thumbnail. Thumbnails
    // are rendered beside the recovery and, on a busy machine, may all come
    // after its end, when the page takes none: once it has found files and
    // until the strip shows, each read of the recovery's own thread waits
    // (ten seconds in all at most), so that the thumbnails come while it
    // runs.
    std::atomic<bool> strip_shown{false};
    ShowWatcher watcher(page.animLabel, strip_shown);
    std::atomic<int> waits{0};
    RawIoHooks hooks;
    hooks.pread = [&strip_shown, &waits](int fd, void* buffer, size_t length, std::int64_t offset) {
        if (dynamic_cast<RecoveryThread*>(QThread::currentThread()) && LibTidewhistle::lib->get_total_file_count() > 0
            && !strip_shown.load() && waits++ < 500)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ::pread(fd, buffer, length, offset);
    };
    set_raw_io_hooks(hooks);
    const auto unhook = qScopeGuard([] { set_raw_io_hooks(RawIoHooks()); });
    const int found = page.exec(drive_of(card_image), 0, 0, 0, quick_options);
    QCOMPARE(found, card_files.size());
    QCOMPARE(wizard.status, 2);
    QCOMPARE(wizard.exec(), &after);
    QVERIFY(page.messageWidget->rowCount() > 1);
    QVERIFY(page.messageWidget->item(0, 2)->text().startsWith(QStringLiteral("Analyzing ")));
    QVERIFY(page.progressBar->value() > 0);
    QVERIFY(!thumbnails.isEmpty());
    QVERIFY(strip_shown.load());
    // The page let go of the library's messages.
    const int rows = page.messageWidget->rowCount();
    emit lib->information(QStringLiteral("late"));
    QCOMPARE(page.messageWidget->rowCount(), rows);
    lib->close_drive();
}

void RecoveryPagesTest::cancelling_the_recovery_data()
{
    QTest::addColumn<bool>("with_files");
    QTest::newRow("nothing found yet") << false;
    QTest::newRow("files found") << true;
}

void RecoveryPagesTest::cancelling_the_recovery()
{
    QFETCH(bool, with_files);
    Window window;
    RecoverPage page;
    WizardPage after;
    Wizard wizard(window.stack);
    wizard << page << after;
    QCOMPARE(wizard.exec(), &page);
    std::unique_ptr<ReadsUntilStopped> held;
    if (!with_files)
        held = std::make_unique<ReadsUntilStopped>();
    if (with_files) {
        // Cancel once the first picture is there; a second click changes nothing.
        connect(lib, &LibTidewhistle::file_thumbnailed, &page, [&] {
            if (!page.stopping) {
                page.cancelButton->click();
                page.cancelButton_clicked();
            }
        });
    } else {
        when_running(page, [&] {
            page.cancelButton->click();
            QVERIFY(!page.cancelButton->isEnabled());
        });
    }
    const int found = page.exec(drive_of(with_files ? card_image : empty_image), 0, 0, 0, quick_options);
    if (with_files) {
        QVERIFY(found > 0);
        QCOMPARE(found, lib->get_total_file_count());
        QCOMPARE(wizard.status, 2);
    } else {
        QCOMPARE(found, -1);
        QCOMPARE(wizard.status, -1);
    }
    lib->close_drive();
}

void RecoveryPagesTest::deep_recovery_question_data()
{
    QTest::addColumn<bool>("listed");  // three pictures listed by the FAT besides
    QTest::addColumn<int>("answer");   // a button clicked, or a key pressed on the box
    QTest::addColumn<int>("found");
    QTest::addColumn<bool>("advised"); // No (deep recovery) is the default
    QTest::newRow("nothing else found: Yes skips it") << false << int(QMessageBox::Yes) << 0 << true;
    QTest::newRow("nothing else found: No runs it") << false << int(QMessageBox::No) << 2 << true;
    QTest::newRow("nothing else found: Return runs it") << false << int(Qt::Key_Return) << 2 << true;
    QTest::newRow("more found than lie inside clusters: Return skips it") << true << int(Qt::Key_Return) << 3 << false;
    QTest::newRow("more found than lie inside clusters: No runs it") << true << int(QMessageBox::No) << 5 << false;
}

// "Skip deep recovery mode?" on a card whose two pictures start one sector
// into their clusters, where only the deep recovery (shifted clusters)
// finds them. Where nothing else was found, the default is the deep
// recovery and the box says why; where more files were found than headers
// lie inside clusters, skipping it stays the default.
void RecoveryPagesTest::deep_recovery_question()
{
    QFETCH(bool, listed);
    QFETCH(int, answer);
    QFETCH(int, found);
    QFETCH(bool, advised);
    test_support::CardImageBuilder shifted;
    shifted.set_size(16 << 20).set_fat(16).set_sectors_per_cluster(4);
    if (listed)
        for (int i = 1; i <= 3; ++i)
            shifted.add_jpeg(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QSize(200, 150), i);
    const auto built = shifted.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    const fat_fixture::Geometry g = fat_fixture::minfo(built.path, 0);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    const qint64 data_start = (g.reserved + g.fats * g.sectors_per_fat) * 512 + g.root_slots * 32;
    const qint64 cluster_bytes = g.cluster_sectors * 512;
    for (const int cluster : {400, 900}) {
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        QVERIFY(test_support::CardImageBuilder::make_picture(QSize(300, 200), cluster).save(&jpeg, "JPG", 90));
        QVERIFY(fat_fixture::patch(built.path, data_start + cluster * cluster_bytes + 512, jpeg.data()));
    }

    Window window;
    RecoverPage page;
    WizardPage after;
    Wizard wizard(window.stack);
    wizard << page << after;
    QCOMPARE(wizard.exec(), &page);
    if (answer == Qt::Key_Return)
        DialogScript::answer_box_with_key(Qt::Key_Return);
    else
        DialogScript::answer_box(QMessageBox::StandardButton(answer));
    QCOMPARE(page.exec(drive_of(built.path), 0, 0, 0, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat), found);
    QCOMPARE(wizard.status, 2);
    const QList<DialogScript::Box> boxes = DialogScript::boxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("<b>Skip deep recovery mode?</b>"));
    QCOMPARE(boxes.first().default_button, advised ? QMessageBox::No : QMessageBox::Yes);
    const QString advice = QStringLiteral("Few files were found so far: deep recovery is advised for this card.");
    QCOMPARE(boxes.first().informative_text.endsWith(advice), advised);
    lib->close_drive();
}

void RecoveryPagesTest::refused_start_shows_a_box()
{
    // A recovery that still runs (held still) refuses a second one.
    QVERIFY(lib->recover(drive_of(card_image), quick_options));
    lib->suspend();
    Window window;
    RecoverPage page;
    Wizard wizard(window.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    DialogScript::answer_box(QMessageBox::Ok);
    const int found = page.exec(drive_of(empty_image), 0, 0, 0, quick_options);
    lib->resume();
    QCOMPARE(found, -1);
    QCOMPARE(wizard.status, 0); // ended before its loop ran, as a page that cancels itself
    QVERIFY(page.result == -1);
    QCOMPARE(DialogScript::boxes().size(), 1);
    QCOMPARE(DialogScript::boxes().first().text, QStringLiteral("<b>Tidewhistle couldn't start the recovery.</b>"));
    lib->close_drive();
}

void RecoveryPagesTest::card_that_does_not_open()
{
    Window window;
    RecoverPage page;
    Wizard wizard(window.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    VDrive missing;
    missing.kind = VDrive::ImageDrive;
    missing.name = QDir::temp().filePath(QStringLiteral("no-such-card.img"));
    missing.size = 8 << 20;
    DialogScript::answer_box(QMessageBox::Ok);
    QCOMPARE(page.exec(missing, 0, 0, 0, quick_options), -1);
    QCOMPARE(page.result, -1);
    QCOMPARE(DialogScript::boxes().size(), 1);
    QCOMPARE(DialogScript::boxes().first().text, QStringLiteral("<b>Tidewhistle couldn't access the card.</b>"));
}

void RecoveryPagesTest::read_errors_name_their_offset()
{
    RecoverPage page;
    page.on_LibTidewhistle_error_handler(QStringLiteral("Input/output error"), -1, QVariant(qint64(3)));
    page.on_LibTidewhistle_error_handler(QStringLiteral("Input/output error"), -1, QVariant(qint64(0x1000000000LL)));
    QCOMPARE(page.messageWidget->rowCount(), 2);
    QCOMPARE(page.messageWidget->item(0, 2)->text(), QStringLiteral("Read error at 00000600!"));
    // 64-bit sector numbers: the offset is past 4 GB.
    QCOMPARE(page.messageWidget->item(1, 2)->text(), QStringLiteral("Read error at 200000000000!"));
}

void RecoveryPagesTest::ticks_and_counts()
{
    QVERIFY(recover(card_image, quick_options));
    Window window;
    ResultPage page;
    QStringList seen;
    DialogScript::answer_box(QMessageBox::Yes);
    const bool go_on = run_results(window, page, [&] {
        auto note = [&] {
            seen << QStringLiteral("%1|%2|%3|%4")
                        .arg(page.ui.checkedLabel->text())
                        .arg(page.ui.selectallButton->isEnabled())
                        .arg(page.ui.unselectallButton->isEnabled())
                        .arg(page.nextButton->isEnabled());
        };
        note();
        page.ui.unselectallButton->click();
        note();
        const QModelIndex file = page.treemodel->index(QStringLiteral("tidewhistle:/NOTES.TXT"));
        page.treemodel->setData(file, Qt::Checked, Qt::CheckStateRole);
        note();
        page.treemodel->setData(page.treemodel->index(QStringLiteral("tidewhistle:/DCIM/100TEST")), Qt::Checked,
                                Qt::CheckStateRole);
        note();
        page.ui.selectallButton->click();
        note();
        QVERIFY(ui_support::wait_until([&] { return page.visit_idle; }));
        page.nextButton->click();
    });
    QVERIFY(go_on);
    QCOMPARE(seen, (QStringList{"6 files selected of 6|0|1|1", "0 files selected of 6|1|0|0", "1 file selected of 6|1|1|1",
                                "4 files selected of 6|1|1|1", "6 files selected of 6|0|1|1"}));
    lib->close_drive();
}

void RecoveryPagesTest::leaving_during_a_walk_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer"); // the box's answer, 0 for none
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("returns");
    QTest::newRow("previous") << "previous" << int(QMessageBox::Yes) << 1 << true;
    QTest::newRow("next, satisfied") << "next" << int(QMessageBox::Yes) << 2 << true;
    QTest::newRow("next, not satisfied") << "next" << int(QMessageBox::No) << 1 << false;
    QTest::newRow("cancel") << "cancel" << int(QMessageBox::Yes) << -1 << true;
}

void RecoveryPagesTest::leaving_during_a_walk()
{
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(int, status);
    QFETCH(bool, returns);
    QVERIFY(recover(card_image, quick_options));
    // Thumbnails to make again: the walk has work to do.
    metadatas->clear();
    Window window;
    ResultPage page;
    WizardPage before, after;
    Wizard wizard(window.stack);
    wizard << before << page << after;
    wizard.exec();
    before.do_next();
    QCOMPARE(wizard.exec(), &page);
    bool walking = false;
    when_running(page, [&] {
        page.on_folderView_clicked(page.folder_model->mapFromSource(page.treemodel->index("tidewhistle:/DCIM/100TEST")));
        walking = !page.visit_idle;
        if (answer)
            DialogScript::answer_box(QMessageBox::StandardButton(answer));
        (button == "previous" ? page.previousButton : button == "next" ? page.nextButton : page.cancelButton)->click();
    });
    QCOMPARE(page.exec(true, true), returns);
    QVERIFY(walking);
    QCOMPARE(wizard.status, status);
    QVERIFY(page.visit_idle);
    // Nothing runs any more: a new walk starts at once.
    const SCalls<IDirFile> none;
    QVERIFY(lib->visit_tree(VDir(), none, LibTidewhistle::FilesOnly));
    lib->cancel_tree();
    lib->close_drive();
}

void RecoveryPagesTest::leaving_the_results_asks_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("answer"); // to the question, 0 when none may come
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("window_stays");
    for (const char* way : {"Cancel", "Escape", "window closed"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, No").arg(way))) << way << int(QMessageBox::No) << 2 << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, Yes").arg(way)))
            << way << int(QMessageBox::Yes) << -1 << (QLatin1String(way) != QLatin1String("window closed"));
    }
    // The desktop's session manager ends the program this way.
    QTest::newRow("session end") << "session end" << 0 << -1 << false;
}

// Cancel, Escape and closing the window throw an hour's recovery away only
// after the user said so; No keeps the results, the ticks and the folder on
// show, and the task goes on. The application's quit asks nothing.
void RecoveryPagesTest::leaving_the_results_asks()
{
    QFETCH(QString, way);
    QFETCH(int, answer);
    QFETCH(int, status);
    QFETCH(bool, window_stays);
    QVERIFY(recover(card_image, quick_options));
    Window window;
    ResultPage page;
    WizardPage before, after;
    const QString folder = QStringLiteral("tidewhistle:/DCIM/101TEST");
    QString shown_after;
    int ticked_before = -1, ticked_after = -1, total_after = -1;
    bool still_running = false;
    {
        Wizard wizard(window.stack);
        wizard << before << page << after;
        wizard.exec();
        before.do_next();
        QCOMPARE(wizard.exec(), &page);
        when_running(page, [&] {
            page.on_folderView_clicked(page.folder_model->mapFromSource(page.treemodel->index(folder)));
            QVERIFY(ui_support::wait_until([&] { return page.visit_idle; }, 30000));
            page.treemodel->setData(page.treemodel->index(folder + QStringLiteral("/IMG_0101.JPG")), Qt::Unchecked,
                                    Qt::CheckStateRole);
            ticked_before = lib->get_checked_file_count();
            if (answer)
                DialogScript::answer_box(QMessageBox::StandardButton(answer));
            if (way == "Cancel") {
                page.cancelButton->click();
            } else if (way == "Escape") {
                window.widget.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&window.widget));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            } else if (way == "window closed") {
                window.widget.close();
            } else {
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(qApp, &quit);
            }
            if (answer != QMessageBox::No)
                return;
            // Escape presses Cancel a moment later; the question has been
            // answered once it is recorded here, outside its loop.
            QVERIFY(ui_support::wait_until([] { return DialogScript::boxes().size() == 1; }));
            still_running = page.result == 0 && page.loop.isRunning();
            shown_after = page.treemodel ? page.treemodel->tw_path(page.icon_model->mapToSource(page.ui.iconView->rootIndex()))
                                         : QString();
            ticked_after = lib->get_checked_file_count();
            total_after = lib->get_total_file_count();
            // The task goes on: Next, satisfied.
            DialogScript::answer_box(QMessageBox::Yes);
            page.nextButton->click();
        });
        page.exec(true, true);
        QCOMPARE(wizard.status, status);
    }
    QCOMPARE(window.widget.isVisible(), window_stays);
    const QList<DialogScript::Box> boxes = DialogScript::boxes();
    if (answer == 0) {
        QVERIFY(boxes.isEmpty());
    } else {
        QCOMPARE(boxes.size(), answer == QMessageBox::No ? 2 : 1);
        const DialogScript::Box& question = boxes.first();
        QCOMPARE(question.text,
                 QStringLiteral("<b>If you end the recovery now, all recovery results will be discarded.</b>"));
        QCOMPARE(question.informative_text, QStringLiteral("Do you want to continue?"));
        QCOMPARE(question.default_button, QMessageBox::No);
        QCOMPARE(question.escape_button, QMessageBox::No);
        QVERIFY2(question.button_texts.contains(QStringLiteral("&Discard results")),
                 qPrintable(question.button_texts.join(QLatin1Char('|'))));
    }
    if (answer == QMessageBox::No) {
        QVERIFY(still_running);
        QCOMPARE(shown_after, folder);
        QCOMPARE(ticked_after, ticked_before);
        QCOMPARE(total_after, card_files.size());
    } else {
        QCOMPARE(page.treemodel, nullptr);
    }
    lib->close_drive();
}

// A test whose plan never comes to pass still ends, without a question
// that nobody would answer: its time limit ends the task as the session's
// end would.
void RecoveryPagesTest::stuck_results_page_ends_at_the_test_time_limit()
{
    QVERIFY(recover(card_image, quick_options));
    Window window;
    test_support::PageDriver driver(window, 300);
    driver.on("FolderPage", [](WizardPage&) {}); // never reached
    ResultPage page;
    Wizard wizard(window.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    page.exec(true, true);
    QVERIFY(driver.timed_out);
    QCOMPARE(wizard.status, -1);
    QVERIFY(DialogScript::boxes().isEmpty());
    lib->close_drive();
}

void RecoveryPagesTest::folder_clicks_during_a_walk()
{
    QVERIFY(recover(card_image, quick_options));
    metadatas->clear();
    Window window;
    ResultPage page;
    QSignalSpy ends(lib, &LibTidewhistle::tree_end);
    bool walking = false, idle = false;
    QModelIndex shown, wanted;
    run_results(window, page, [&] {
        auto click = [&](const char* path) {
            page.on_folderView_clicked(page.folder_model->mapFromSource(page.treemodel->index(QString(path))));
        };
        click("tidewhistle:/DCIM/100TEST");
        click("tidewhistle:/DCIM");
        click("tidewhistle:/DCIM/101TEST");
        walking = !page.visit_idle;
        idle = ui_support::wait_until([&] { return page.visit_idle; }, 30000);
        shown = page.ui.iconView->rootIndex();
        wanted = page.icon_model->mapFromSource(page.treemodel->index("tidewhistle:/DCIM/101TEST"));
        for (const char* path : {"tidewhistle:/DCIM/101TEST/IMG_0101.JPG", "tidewhistle:/DCIM/101TEST/IMG_0102.JPG"})
            if (page.treemodel->thumbtype(page.treemodel->index(QString(path))) != Rendered)
                walking = false;
        cancel_discarding_results(page);
    });
    QVERIFY(walking);
    QVERIFY(idle);
    // The last folder chosen is shown and its thumbnails were made; the
    // folders between were cancelled, never walked.
    QCOMPARE(shown, wanted);
    QCOMPARE(ends.size(), 2);
    QCOMPARE(page.treemodel, nullptr);
    lib->close_drive();
}

void RecoveryPagesTest::large_folder_shows_no_pending_thumbnail_after_its_walk()
{
    QVERIFY(recover(large_image, quick_options));
    Window window;
    ResultPage page;
    QStringList pending;
    run_results(window, page, [&] {
        const QModelIndex folder = page.treemodel->recovery_dir();
        QVERIFY(folder.isValid());
        page.on_folderView_clicked(page.folder_model->mapFromSource(folder));
        QVERIFY(ui_support::wait_until([&] { return page.visit_idle; }, 60000));
        const QModelIndex shown = page.ui.iconView->rootIndex();
        QCOMPARE(page.icon_model->rowCount(shown), 520);
        for (int row = 0; row < 520; ++row) {
            const QVariant decoration = page.icon_model->VIconFilterProxyModel::data(page.icon_model->index(row, 0, shown),
                                                                                    Qt::DecorationRole);
            if (decoration.userType() == qMetaTypeId<VThumbnailType>() && decoration.value<VThumbnailType>() == NotRendered)
                pending << page.icon_model->index(row, 0, shown).data().toString();
        }
        cancel_discarding_results(page);
    });
    QVERIFY2(pending.isEmpty(), qPrintable(QStringLiteral("%1 still rendering, first %2").arg(pending.size()).arg(pending.value(0))));
    lib->close_drive();
}

void RecoveryPagesTest::rebuilt_view_starts_at_the_smallest_size()
{
    QVERIFY(recover(card_image, quick_options));
    Window window;
    ResultPage page;
    const int smallest = page.ui.thumbnailSlider->minimum();
    run_results(window, page, [&] {
        page.ui.thumbnailSlider->setValue(300);
        cancel_discarding_results(page);
    });
    QCOMPARE(page.ui.iconView->iconSize(), QSize(300, 300));
    // Left backwards: the models go; coming back builds them anew.
    page.unexec();
    QSize icons;
    int slider = 0;
    run_results(window, page, [&] {
        slider = page.ui.thumbnailSlider->value();
        icons = page.ui.iconView->iconSize();
        cancel_discarding_results(page);
    });
    QCOMPARE(slider, smallest);
    QCOMPARE(icons, QSize(smallest, smallest));
    lib->close_drive();
}

void RecoveryPagesTest::scroll_handle_of_a_small_folder_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light theme") << false;
    QTest::newRow("dark theme") << true;
}

// A folder a little taller than the icon view has a handle longer than the
// free groove. The handle must be what stands out, at the top while the view
// shows its top and at the bottom once scrolled to the end, so that the free
// groove is not taken for it.
void RecoveryPagesTest::scroll_handle_of_a_small_folder()
{
    QFETCH(bool, dark);
    test_support::CardImageBuilder small_folder;
    small_folder.set_size(16 << 20).set_fat(16);
    for (int i = 0; i < 8; ++i)
        small_folder.add_jpeg(QStringLiteral("DCIM/100TEST/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')), QSize(64, 48), i);
    const test_support::CardImageResult built = small_folder.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    QVERIFY(recover(built.path, quick_options));
    const QPalette previous = QApplication::palette();
    if (dark)
        QApplication::setPalette(ui_support::dark_palette());
    const auto restore = qScopeGuard([&] { QApplication::setPalette(previous); });
    Window window;
    ResultPage page;
    struct Look {
        QRect slider;
        double contrast = 0;
    };
    QList<Look> looks; // at the top, then at the end
    int range = 0, page_step = 0;
    run_results(window, page, [&] {
        page.on_folderView_clicked(page.folder_model->mapFromSource(page.treemodel->index("tidewhistle:/DCIM/100TEST")));
        QVERIFY(ui_support::wait_until([&] { return page.visit_idle; }, 30000));
        QScrollBar* bar = page.ui.iconView->verticalScrollBar();
        QVERIFY(ui_support::wait_until([&] { return bar->isVisible() && bar->maximum() > 0; }));
        range = bar->maximum();
        page_step = bar->pageStep();
        for (const int value : {bar->minimum(), bar->maximum()}) {
            bar->setValue(value);
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = bar->orientation();
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.sliderPosition = bar->sliderPosition();
            option.sliderValue = bar->value();
            option.pageStep = bar->pageStep();
            option.singleStep = bar->singleStep();
            option.subControls = QStyle::SC_All;
            const QStyle* style = bar->style();
            const QRect slider = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
            const QRect free = style->subControlRect(
                QStyle::CC_ScrollBar, &option, value == bar->minimum() ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage, bar);
            const QImage drawn = bar->grab().toImage();
            const QColor handle = drawn.pixelColor(slider.center());
            const QColor groove = drawn.pixelColor(free.center());
            looks.append({slider, contrast_ratio(handle, groove)});
        }
        DialogScript::answer_box(QMessageBox::Yes); // discard the results
        page.cancelButton->click();
    });
    lib->close_drive();
    QVERIFY2(page_step > range, "the fixture's folder must give a handle longer than the free groove");
    QCOMPARE(looks.size(), 2);
    const int middle = page.ui.iconView->verticalScrollBar()->height() / 2;
    QVERIFY(looks[0].slider.center().y() < middle);
    QVERIFY(looks[1].slider.center().y() > middle);
    for (const Look& look : looks)
        QVERIFY2(look.contrast >= 3.0, qPrintable(QStringLiteral("handle against groove: %1").arg(look.contrast)));
}

void RecoveryPagesTest::folder_keys_show_each_folder_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("shown");
    const QString drive = QStringLiteral("tidewhistle:/");
    const QString dcim = QStringLiteral("tidewhistle:/DCIM");
    const QString first = QStringLiteral("tidewhistle:/DCIM/100TEST");
    const QString last = QStringLiteral("tidewhistle:/DCIM/101TEST");
    QTest::newRow("Down") << dcim << QList<int>{Qt::Key_Down} << first;
    QTest::newRow("Up") << last << QList<int>{Qt::Key_Up} << first;
    QTest::newRow("End") << drive << QList<int>{Qt::Key_End} << last;
    QTest::newRow("Home") << last << QList<int>{Qt::Key_Home} << drive;
    QTest::newRow("Page Down") << drive << QList<int>{Qt::Key_PageDown} << last;
    QTest::newRow("typed name") << drive << QList<int>{Qt::Key_1, Qt::Key_0, Qt::Key_1} << last;
}

// A keyboard user looks into another folder by moving through the folder
// tree: the icon view shows the folder reached, and its thumbnails are made
// as for a click.
void RecoveryPagesTest::folder_keys_show_each_folder()
{
    QFETCH(QString, from);
    QFETCH(QList<int>, keys);
    QFETCH(QString, shown);
    QVERIFY(recover(card_image, quick_options));
    Window window;
    ResultPage page;
    QStringList pressed_on;
    QString shown_after;
    bool started = false, walked_after = false;
    run_results(window, page, [&] {
        const auto folder = [&](const QString& path) {
            return page.folder_model->mapFromSource(page.treemodel->index(path));
        };
        page.ui.folderView->expand(folder(QStringLiteral("tidewhistle:/DCIM")));
        page.on_folderView_clicked(folder(from));
        started = ui_support::wait_until([&] { return page.visit_idle; }, 30000);
        // Thumbnails to make again: only a walk of the folder reached makes them.
        metadatas->clear();
        page.ui.folderView->setFocus(Qt::OtherFocusReason);
        for (const int key : keys)
            pressed_on << ui_support::press_key(&window.widget, Qt::Key(key));
        ui_support::wait_until([&] { return shown_folder(page) == shown && page.visit_idle && walked(page, shown); },
                               30000);
        shown_after = shown_folder(page);
        walked_after = walked(page, shown);
        cancel_discarding_results(page);
    });
    QVERIFY(started);
    QCOMPARE(pressed_on, QStringList(keys.size(), QStringLiteral("folderView")));
    QCOMPARE(shown_after, shown);
    QVERIFY(walked_after);
    lib->close_drive();
}

// An arrow key held down passes folder after folder: each is shown, but only
// the folder the key stops on is walked for its thumbnails.
void RecoveryPagesTest::holding_down_walks_the_folder_it_stops_on()
{
    QVERIFY(recover(card_image, quick_options));
    Window window;
    ResultPage page;
    QSignalSpy ends(lib, &LibTidewhistle::tree_end);
    const QString drive = QStringLiteral("tidewhistle:/");
    const QString passed = QStringLiteral("tidewhistle:/DCIM/100TEST");
    const QString last = QStringLiteral("tidewhistle:/DCIM/101TEST");
    QStringList pressed_on;
    QString shown_after;
    bool started = false, last_walked = false, passed_walked = true;
    qsizetype walks = -1;
    run_results(window, page, [&] {
        page.ui.folderView->expand(page.folder_model->mapFromSource(page.treemodel->index("tidewhistle:/DCIM")));
        // The page opens on the drive; its walk has ended.
        started = ui_support::wait_until([&] { return shown_folder(page) == drive && page.visit_idle; }, 30000);
        metadatas->clear();
        ends.clear();
        page.ui.folderView->setFocus(Qt::OtherFocusReason);
        // The drive, DCIM, 100TEST, 101TEST: the repeated key comes faster
        // than any folder could be walked.
        for (int i = 0; i < 3; ++i)
            pressed_on << ui_support::press_key(&window.widget, Qt::Key_Down);
        ui_support::wait_until([&] { return shown_folder(page) == last && page.visit_idle && walked(page, last); },
                               30000);
        shown_after = shown_folder(page);
        last_walked = walked(page, last);
        passed_walked = walked(page, passed);
        walks = ends.size();
        cancel_discarding_results(page);
    });
    QVERIFY(started);
    QCOMPARE(pressed_on, QStringList(3, QStringLiteral("folderView")));
    QCOMPARE(shown_after, last);
    QVERIFY(last_walked);
    QVERIFY(!passed_walked);
    QCOMPARE(walks, 1);
    lib->close_drive();
}

// A card of two volumes: the folder tree shows each volume's folder under
// the drive, named by its label or number, and walks it as any folder.
void RecoveryPagesTest::each_volume_of_a_card_is_a_folder()
{
    test_support::CardImageBuilder first;
    test_support::CardImageBuilder second;
    first.set_size(12 << 20).set_fat(16).set_label("MY CARD");
    second.set_size(34 << 20).set_fat(32).set_sectors_per_cluster(1);
    first.add_jpeg("DCIM/100TEST/IMG_0001.JPG", QSize(320, 240), 1);
    second.add_jpeg("DCIM/200TEST/IMG_0201.JPG", QSize(320, 240), 2);
    second.add_jpeg("DCIM/200TEST/IMG_0202.JPG", QSize(320, 240), 3);
    QTemporaryDir work;
    const QString disk = work.filePath(QStringLiteral("two volumes.img"));
    const QString error = test_support::build_partitioned_disk(disk, 48 << 20, {{2048, &first, 0x06}, {2048 + 24576, &second, 0x0C}});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(recover(disk, quick_options));
    Window window;
    ResultPage page;
    const QString drive = QStringLiteral("tidewhistle:/");
    const QString second_folder = QStringLiteral("tidewhistle:/Volume 2");
    const QString pictures = QStringLiteral("tidewhistle:/Volume 2/DCIM/200TEST");
    QStringList tops, pressed_on;
    QString shown_after;
    int shown_files = -1;
    bool started = false;
    run_results(window, page, [&] {
        const QModelIndex top = page.folder_model->mapFromSource(page.treemodel->index(drive));
        for (int row = 0; row < page.folder_model->rowCount(top); ++row)
            tops << page.folder_model->index(row, 0, top).data().toString();
        started = ui_support::wait_until([&] { return shown_folder(page) == drive && page.visit_idle; }, 30000);
        page.ui.folderView->setFocus(Qt::OtherFocusReason);
        // The drive, "MY CARD", "Volume 2".
        for (int i = 0; i < 2; ++i)
            pressed_on << ui_support::press_key(&window.widget, Qt::Key_Down);
        ui_support::wait_until([&] { return shown_folder(page) == second_folder && page.visit_idle; }, 30000);
        shown_after = shown_folder(page);
        page.ui.folderView->expand(page.folder_model->mapFromSource(page.treemodel->index(second_folder)));
        page.ui.folderView->expand(page.folder_model->mapFromSource(page.treemodel->index(second_folder + "/DCIM")));
        page.on_folderView_clicked(page.folder_model->mapFromSource(page.treemodel->index(pictures)));
        ui_support::wait_until([&] { return shown_folder(page) == pictures && page.visit_idle && walked(page, pictures); },
                               30000);
        shown_files = page.icon_model->rowCount(page.ui.iconView->rootIndex());
        cancel_discarding_results(page);
    });
    QVERIFY(started);
    QCOMPARE(tops, QStringList({"MY CARD", "Volume 2"}));
    QCOMPARE(pressed_on, QStringList(2, QStringLiteral("folderView")));
    QCOMPARE(shown_after, second_folder);
    QCOMPARE(shown_files, 2);
    lib->close_drive();
}

void RecoveryPagesTest::icon_view_keys_data()
{
    QTest::addColumn<QString>("folder"); // shown before the keys; empty: the one the page opens on
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("unticked");
    QTest::addColumn<QString>("count");
    const QString pictures = QStringLiteral("tidewhistle:/DCIM/100TEST");
    const QString all = QStringLiteral("6 files selected of 6");
    QTest::newRow("on entry") << QString() << QList<int>{} << "DCIM" << QStringList{} << all;
    QTest::newRow("Right on entry") << QString() << QList<int>{Qt::Key_Right} << "NOTES.TXT" << QStringList{} << all;
    QTest::newRow("another folder shown") << pictures << QList<int>{} << "IMG_0001.JPG" << QStringList{} << all;
    QTest::newRow("Space") << pictures << QList<int>{Qt::Key_Space} << "IMG_0001.JPG"
                           << QStringList{"DCIM/100TEST/IMG_0001.JPG"} << "5 files selected of 6";
    QTest::newRow("Space twice") << pictures << QList<int>{Qt::Key_Space, Qt::Key_Space} << "IMG_0001.JPG"
                                 << QStringList{} << all;
    QTest::newRow("Right, Space") << pictures << QList<int>{Qt::Key_Right, Qt::Key_Space} << "IMG_0002.JPG"
                                  << QStringList{"DCIM/100TEST/IMG_0002.JPG"} << "5 files selected of 6";
    QTest::newRow("End, Space") << pictures << QList<int>{Qt::Key_End, Qt::Key_Space} << "IMG_0003.JPG"
                                << QStringList{"DCIM/100TEST/IMG_0003.JPG"} << "5 files selected of 6";
    QTest::newRow("Right, Left, Space") << pictures << QList<int>{Qt::Key_Right, Qt::Key_Left, Qt::Key_Space}
                                        << "IMG_0001.JPG" << QStringList{"DCIM/100TEST/IMG_0001.JPG"}
                                        << "5 files selected of 6";
    QTest::newRow("Space on a folder") << QString() << QList<int>{Qt::Key_Space} << "DCIM"
                                       << QStringList{"DCIM/100TEST/IMG_0001.JPG", "DCIM/100TEST/IMG_0002.JPG",
                                                      "DCIM/100TEST/IMG_0003.JPG", "DCIM/101TEST/IMG_0101.JPG",
                                                      "DCIM/101TEST/IMG_0102.JPG"}
                                       << "1 file selected of 6";
}

// The icon view has the keyboard focus from the start: its first entry is
// current (the focus frame shows where the keys act) without selecting or
// ticking anything, the arrow keys move from there, and Space ticks and
// unticks the current entry, the count following.
void RecoveryPagesTest::icon_view_keys()
{
    QFETCH(QString, folder);
    QFETCH(QList<int>, keys);
    QFETCH(QString, current);
    QFETCH(QStringList, unticked);
    QFETCH(QString, count);
    QVERIFY(recover(card_image, quick_options));
    Window window;
    ResultPage page;
    QString focus, current_after, count_after;
    QStringList pressed_on, unticked_after;
    qsizetype selected = -1;
    bool opened = false, active = false;
    run_results(window, page, [&] {
        opened = ui_support::wait_until([&] { return shown_folder(page) == QStringLiteral("tidewhistle:/"); });
        if (!folder.isEmpty())
            page.on_folderView_clicked(page.folder_model->mapFromSource(page.treemodel->index(folder)));
        window.widget.activateWindow();
        active = QTest::qWaitForWindowActive(&window.widget);
        focus = focused_name();
        selected = page.ui.iconView->selectionModel()->selectedIndexes().size();
        for (const int key : keys)
            pressed_on << ui_support::press_key(&window.widget, Qt::Key(key));
        current_after = current_entry(page);
        for (const QString& file : card_files)
            if (page.treemodel->index("tidewhistle:/" + file).data(Qt::CheckStateRole).toInt() != Qt::Checked)
                unticked_after << file;
        count_after = page.ui.checkedLabel->text();
        cancel_discarding_results(page);
    });
    QVERIFY(opened);
    QVERIFY(active);
    QCOMPARE(focus, QStringLiteral("iconView"));
    QCOMPARE(pressed_on, QStringList(keys.size(), QStringLiteral("iconView")));
    if (keys.isEmpty())
        QCOMPARE(selected, 0);
    QCOMPARE(current_after, current);
    QCOMPARE(unticked_after, unticked);
    QCOMPARE(count_after, count);
    lib->close_drive();
}

void RecoveryPagesTest::return_opens_a_folder_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("shown");   // the folder the icon view shows after the keys
    QTest::addColumn<QString>("current"); // its current entry
    QTest::newRow("Return on a folder") << QList<int>{Qt::Key_Return} << "tidewhistle:/DCIM" << "100TEST";
    QTest::newRow("Return twice") << QList<int>{Qt::Key_Return, Qt::Key_Return} << "tidewhistle:/DCIM/100TEST"
                                  << "IMG_0001.JPG";
    QTest::newRow("Right, Return on the next folder") << QList<int>{Qt::Key_Return, Qt::Key_Right, Qt::Key_Enter}
                                                      << "tidewhistle:/DCIM/101TEST" << "IMG_0101.JPG";
}

// Return (or Enter) on a folder of the icon view opens it, as a double click
// does; the page stays, Next is not pressed.
void RecoveryPagesTest::return_opens_a_folder()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, shown);
    QFETCH(QString, current);
    QVERIFY(recover(card_image, quick_options));
    Window window;
    ResultPage page;
    QString shown_after, current_after;
    QStringList pressed_on;
    bool opened = false, active = false, stayed = false;
    run_results(window, page, [&] {
        opened = ui_support::wait_until([&] { return shown_folder(page) == QStringLiteral("tidewhistle:/"); });
        window.widget.activateWindow();
        active = QTest::qWaitForWindowActive(&window.widget);
        for (const int key : keys)
            pressed_on << ui_support::press_key(&window.widget, Qt::Key(key));
        stayed = page.result == 0;
        shown_after = shown_folder(page);
        current_after = current_entry(page);
        if (stayed)
            cancel_discarding_results(page);
    });
    QVERIFY(opened);
    QVERIFY(active);
    QCOMPARE(pressed_on, QStringList(keys.size(), QStringLiteral("iconView")));
    QVERIFY(stayed);
    QCOMPARE(shown_after, shown);
    QCOMPARE(current_after, current);
    lib->close_drive();
}

void RecoveryPagesTest::end_and_home_in_a_large_folder_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("grown"); // the window grows just before the keys, which relays the icons out
    QTest::addColumn<int>("row");    // of the current entry; -1: a later row than the first
    QTest::newRow("End") << QList<int>{Qt::Key_End} << false << 519;
    QTest::newRow("End, Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << false << 0;
    QTest::newRow("Page Down") << QList<int>{Qt::Key_PageDown} << false << -1;
    QTest::newRow("End, Page Up") << QList<int>{Qt::Key_End, Qt::Key_PageUp} << false << -1;
    QTest::newRow("End in a grown window") << QList<int>{Qt::Key_End} << true << 519;
    QTest::newRow("Page Down in a grown window") << QList<int>{Qt::Key_PageDown} << true << -1;
}

// End, Home and the page keys in a folder of hundreds of pictures reach the
// entry they name and bring it on screen, also while the icons are relaid
// out for a new window size.
void RecoveryPagesTest::end_and_home_in_a_large_folder()
{
    QFETCH(QList<int>, keys);
    QFETCH(bool, grown);
    QFETCH(int, row);
    QVERIFY(recover(large_image, quick_options));
    Window window;
    ResultPage page;
    bool opened = false, on_screen = false;
    int rows = 0, row_after = -2;
    QStringList pressed_on;
    run_results(window, page, [&] {
        // The page opens on the recovered files.
        opened = ui_support::wait_until([&] {
            return page.ui.iconView->rootIndex().isValid()
                   && page.icon_model->mapToSource(page.ui.iconView->rootIndex()) == page.treemodel->recovery_dir();
        });
        rows = page.icon_model->rowCount(page.ui.iconView->rootIndex());
        if (grown)
            window.widget.resize(window.widget.width() + 160, window.widget.height() + 120);
        for (const int key : keys)
            pressed_on << ui_support::press_key(&window.widget, Qt::Key(key));
        const QModelIndex current = page.ui.iconView->currentIndex();
        row_after = current.parent() == page.ui.iconView->rootIndex() ? current.row() : -2;
        QCoreApplication::processEvents();
        on_screen = page.ui.iconView->viewport()->rect().contains(page.ui.iconView->visualRect(current));
        cancel_discarding_results(page);
    });
    QVERIFY(opened);
    QCOMPARE(rows, 520);
    QCOMPARE(pressed_on, QStringList(keys.size(), QStringLiteral("iconView")));
    if (row < 0)
        QVERIFY2(row_after > 0 && row_after < 519, qPrintable(QString::number(row_after)));
    else
        QCOMPARE(row_after, row);
    QVERIFY(on_screen);
    lib->close_drive();
}

void RecoveryPagesTest::destination_checks_data()
{
    QTest::addColumn<QString>("folder"); // "TMP" stands for a writable temporary folder
    QTest::addColumn<QString>("refusal"); // empty when accepted
    QTest::newRow("existing folder") << "TMP" << "";
    QTest::newRow("folder still to make") << "TMP/new/pictures" << "";
    QTest::newRow("relative path") << "Pictures" << "Please give the full path of a folder.";
    QTest::newRow("empty") << "" << "Please give the full path of a folder.";
    QTest::newRow("recovered files") << "tidewhistle:/DCIM" << "Recovered files cannot be copied there.";
    QTest::newRow("network address") << "smb://server/share" << "Recovered files cannot be copied there.";
    QTest::newRow("below a file") << "TMP/file.txt/pictures" << "Tidewhistle cannot write into this folder.";
}

void RecoveryPagesTest::destination_checks()
{
    QFETCH(QString, folder);
    QFETCH(QString, refusal);
    QTemporaryDir temporary;
    QFile file(temporary.filePath(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    folder.replace(QStringLiteral("TMP"), temporary.path());
    QCOMPARE(FolderPage::check_destination(folder).title, refusal);
}

void RecoveryPagesTest::destination_on_the_card_being_recovered()
{
    // A fake card sdz1 with the device numbers of the test's own folders,
    // its reads served by the card image.
    QTemporaryDir dir;
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString folder = base + QStringLiteral("/photos");
    struct stat info;
    QVERIFY(stat(QFile::encodeName(base).constData(), &info) == 0);
    const int other_major = major(info.st_dev) == 250 ? 251 : 250;
    test_support::FakeMachine machine(base + QStringLiteral("/machine"));
    machine.disk(QStringLiteral("sdz"), QStringLiteral("pci0/usb1/1-1"), 32768, true, other_major, 0);
    machine.partition(QStringLiteral("sdz"), QStringLiteral("sdz1"), 32768, int(major(info.st_dev)),
                      int(minor(info.st_dev)));
    machine.mounts({});
    machine.install();
    const auto uninstall = qScopeGuard([] { test_support::FakeMachine::uninstall(); });
    RawIoHooks hooks;
    const QByteArray image = QFile::encodeName(card_image);
    hooks.open = [image](const char*, int) { return ::open(image.constData(), O_RDONLY | O_CLOEXEC); };
    set_raw_io_hooks(hooks);

    QCOMPARE(FolderPage::check_destination(folder).title, QString());
    QVERIFY(recover(test_support::make_drive(QStringLiteral("sdz1"), VDrive::LogicalDrive, true, QStringLiteral("FAT16"),
                                             QString(), 16 << 20),
                    LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    QCOMPARE(lib->get_total_file_count(), card_files.size());
    QCOMPARE(FolderPage::check_destination(folder).title, QStringLiteral("This folder is on the card being recovered."));
    QCOMPARE(FolderPage::check_destination(folder + QStringLiteral("/not/made/yet")).title,
             QStringLiteral("This folder is on the card being recovered."));
    lib->close_drive();
    QCOMPARE(FolderPage::check_destination(folder).title, QString());
}

void RecoveryPagesTest::destination_inside_the_card_image_being_recovered_data()
{
    QTest::addColumn<QString>("mounted"); // how the user has mounted the card image
    QTest::newRow("ext4 through a loop device") << "ext4";
    QTest::newRow("btrfs through a loop device") << "btrfs";
    QTest::newRow("an overlay whose upper folder lies in it") << "overlay";
}

// A card image the user has also mounted (a loop device over it): the copy
// must not go into its file system, nor into an overlay stored in it.
void RecoveryPagesTest::destination_inside_the_card_image_being_recovered()
{
    QFETCH(QString, mounted);
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("card.img"));
    const bool btrfs = mounted == QLatin1String("btrfs");
    const QString made = btrfs ? test_support::make_btrfs_image(image, 16 << 20)
                               : test_support::make_ext4_image(image, 16 << 20);
    if (!made.isEmpty())
        QSKIP(qPrintable(made));
    const QString mount_folder = dir.filePath(QStringLiteral("mnt"));
    QVERIFY(QDir().mkpath(mount_folder));
    test_support::LoopMount mount(image, mount_folder, test_support::LoopMount::Layout::Whole,
                                  btrfs ? QStringLiteral("btrfs") : QStringLiteral("ext4"));
    if (!mount.mounted())
        QSKIP(qPrintable(mount.skip_reason()));
    QString shown = mount_folder;
    std::unique_ptr<test_support::OverlayMount> overlay;
    if (mounted == QLatin1String("overlay")) {
        shown = dir.filePath(QStringLiteral("merged"));
        for (const QString& folder : {dir.filePath(QStringLiteral("lower")), shown, mount_folder + QStringLiteral("/upper"),
                                      mount_folder + QStringLiteral("/work")})
            QVERIFY(QDir().mkpath(folder));
        overlay = std::make_unique<test_support::OverlayMount>(dir.filePath(QStringLiteral("lower")),
                                                               mount_folder + QStringLiteral("/upper"),
                                                               mount_folder + QStringLiteral("/work"), shown);
        if (!overlay->mounted())
            QSKIP(qPrintable(overlay->skip_reason()));
    }
    const QString inside = shown + QStringLiteral("/Pictures");
    QVERIFY(QDir().mkpath(inside));
    const QString outside = dir.filePath(QStringLiteral("Pictures"));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(recover(image, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));

    Window window;
    FolderPage page(QStringLiteral("Create folders"));
    WizardPage after;
    Wizard wizard(window.stack);
    wizard << page << after;
    QCOMPARE(wizard.exec(), &page);
    DialogScript::answer_box(QMessageBox::Ok);
    bool stayed = false;
    when_running(page, [&] {
        page.folderEdit->setText(inside);
        page.nextButton->click();
        stayed = page.result == 0;
        page.folderEdit->setText(outside);
        page.nextButton->click();
    });
    QCOMPARE(page.exec(nullptr), outside);
    QVERIFY(stayed);
    QCOMPARE(DialogScript::boxes().size(), 1);
    QCOMPARE(DialogScript::boxes().first().icon, QMessageBox::Warning);
    QVERIFY2(DialogScript::boxes().first().text.contains(
                 QStringLiteral("This folder is inside the card image being recovered.")),
             qPrintable(DialogScript::boxes().first().text));
    QVERIFY(QDir(inside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    lib->close_drive();
}

void RecoveryPagesTest::folder_page_returns_and_keeps_the_path()
{
    Window window;
    FolderPage page(QStringLiteral("Create folders"));
    WizardPage after;
    Wizard wizard(window.stack);
    wizard << page << after;
    QCOMPARE(wizard.exec(), &page);
    QVERIFY(page.checkBox->isVisibleTo(&page));
    QTemporaryDir chosen;
    bool create = true;
    // A refused path keeps the page; Browse from a missing folder starts in the pictures folder.
    DialogScript::answer_box(QMessageBox::Ok);
    DialogScript::answer_file(chosen.path());
    when_running(page, [&] {
        QCOMPARE(page.folderEdit->text(), LibTidewhistle::get_picture_folder());
        page.folderEdit->setText(QStringLiteral("relative/path"));
        page.nextButton->click();
        QCOMPARE(page.result, 0);
        page.browseButton->click();
        page.checkBox->setChecked(false);
        page.nextButton->click();
    });
    QCOMPARE(page.exec(&create), chosen.path());
    QCOMPARE(create, false);
    QCOMPARE(DialogScript::file_requests().size(), 1);
    QCOMPARE(DialogScript::file_requests().first().folder, QFileInfo(LibTidewhistle::get_picture_folder()).absoluteFilePath());
    // Coming back keeps the path; Previous returns nothing and leaves the box's state alone.
    wizard.previous_page();
    QCOMPARE(wizard.exec(), &page);
    when_running(page, [&] { page.previousButton->click(); });
    create = true;
    QVERIFY(page.exec(&create).isNull());
    QCOMPARE(page.folderEdit->text(), chosen.path());
    QCOMPARE(create, true);
    // Without a text the box stays hidden.
    FolderPage plain;
    QVERIFY(!plain.checkBox->isVisibleTo(&plain));
}

// A path typed on the page stays when the user looks back at the results
// (Previous) and comes forward again (Next): only the first entry offers
// the pictures folder.
void RecoveryPagesTest::folder_page_keeps_a_typed_path()
{
    Window window;
    WizardPage results;
    FolderPage page;
    WizardPage after;
    Wizard wizard(window.stack);
    wizard << results << page << after;
    QTemporaryDir typed;
    QCOMPARE(wizard.exec(), &results);
    results.do_next();
    QCOMPARE(wizard.exec(), &page);
    QString offered;
    QStringList focus;
    when_running(page, [&] {
        offered = page.folderEdit->text();
        focus << ui_support::press_key(&window.widget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), typed.path());
        focus << ui_support::press_key(&window.widget, Qt::Key_P, Qt::AltModifier);
    });
    QVERIFY(page.exec(nullptr).isNull());
    QCOMPARE(wizard.status, 1);
    QCOMPARE(wizard.exec(), &results);
    when_running(results, [&] { focus << ui_support::press_key(&window.widget, Qt::Key_Return); });
    QCOMPARE(results.exec(), 2);
    QCOMPARE(wizard.exec(), &page);
    QString shown;
    when_running(page, [&] {
        shown = page.folderEdit->text();
        focus << ui_support::press_key(&window.widget, Qt::Key_Return);
    });
    QCOMPARE(page.exec(nullptr), typed.path());
    QCOMPARE(offered, LibTidewhistle::get_picture_folder());
    QCOMPARE(shown, typed.path());
    QCOMPARE(focus, (QStringList{"folderEdit", "folderEdit", "nextButton", "folderEdit"}));
}

void RecoveryPagesTest::folder_page_asks_before_cancel_discards_data()
{
    QTest::addColumn<bool>("results"); // a recovery's results are held
    QTest::addColumn<int>("answer");   // 0: no question may come
    QTest::addColumn<int>("status");
    QTest::newRow("results held, No") << true << int(QMessageBox::No) << 2;
    QTest::newRow("results held, Yes") << true << int(QMessageBox::Yes) << -1;
    QTest::newRow("no results") << false << 0 << -1;
}

// The destination page still holds the results the copy needs: Cancel
// there ends the recovery only after the same question as on the results
// page; No keeps the page and what the user typed.
void RecoveryPagesTest::folder_page_asks_before_cancel_discards()
{
    QFETCH(bool, results);
    QFETCH(int, answer);
    QFETCH(int, status);
    if (results)
        QVERIFY(recover(card_image, quick_options));
    Window window;
    FolderPage page(QStringLiteral("Create folders"));
    WizardPage after;
    Wizard wizard(window.stack);
    wizard << page << after;
    QCOMPARE(wizard.exec(), &page);
    QTemporaryDir chosen;
    QString typed_after;
    when_running(page, [&] {
        page.folderEdit->setText(chosen.path());
        if (answer)
            DialogScript::answer_box(QMessageBox::StandardButton(answer));
        page.cancelButton->click();
        typed_after = page.folderEdit->text();
        if (page.result == 0)
            page.nextButton->click();
    });
    bool create = true;
    const QString folder = page.exec(&create);
    QCOMPARE(wizard.status, status);
    QCOMPARE(folder, status == 2 ? chosen.path() : QString());
    QCOMPARE(typed_after, chosen.path());
    QCOMPARE(DialogScript::boxes().size(), answer ? 1 : 0);
    if (answer)
        QCOMPARE(DialogScript::boxes().first().text,
                 QStringLiteral("<b>If you end the recovery now, all recovery results will be discarded.</b>"));
    lib->close_drive();
}

void RecoveryPagesTest::copy_into_a_folder()
{
    QVERIFY(recover(card_image, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    QTemporaryDir destination;
    Window window;
    SavePage page;
    QCOMPARE(run_copy(window, page, destination.path(), true), 2);
    QCOMPARE(page.copied_count, card_files.size());
    QCOMPARE(page.failed_count, 0);
    QCOMPARE(page.visited_count, card_files.size());
    QCOMPARE(page.progressBar->value(), page.progressBar->maximum());
    for (const QString& path : card_files) {
        QFile copy(destination.filePath(path));
        QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(path));
        QCOMPARE(copy.readAll(), card.contents(path));
    }
    QVERIFY(DialogScript::boxes().isEmpty());
    lib->close_drive();
}

void RecoveryPagesTest::copy_into_a_folder_that_cannot_be_written()
{
    QVERIFY(recover(card_image, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    // No folder can be made below a file, whoever runs the test.
    QTemporaryDir temporary;
    QFile blocker(temporary.filePath(QStringLiteral("file.txt")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString destination = blocker.fileName() + QStringLiteral("/pictures");
    Window window;
    SavePage page;
    DialogScript::answer_box(QMessageBox::Yes);
    QCOMPARE(run_copy(window, page, destination, false), 2);
    QCOMPARE(page.copied_count, 0);
    QCOMPARE(page.failed_count, card_files.size());
    QVERIFY(!QFileInfo::exists(destination));
    // Asked once: the library repeats the answer to errors that follow at
    // once. A folder's report names no file: the box names the destination.
    QCOMPARE(DialogScript::boxes().size(), 1);
    QCOMPARE(DialogScript::boxes().first().text,
             QStringLiteral("<b>Tidewhistle couldn't create %1. Do you want to continue?</b>").arg(destination));
    lib->close_drive();
}

void RecoveryPagesTest::copy_question_spells_out_direction_controls()
{
    // A folder whose name turns the text around ("Trip", U+202E, "X").
    qputenv("LC_ALL", "C.UTF-8"); // mtools takes long names in the locale's encoding
    test_support::CardImageBuilder turned;
    turned.set_size(4 << 20).set_fat(12).add_file(QString::fromUtf16(u"Trip\u202EX/NOTES.TXT"), "notes");
    const auto built = turned.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    QVERIFY(recover(built.path, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    // Its folder cannot be made: the destination is a file (a file of the
    // folder's name would only move it to "Trip_X (1)").
    QTemporaryDir work;
    const QString destination = work.filePath(QStringLiteral("not a folder"));
    QFile blocker(destination);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Window window;
    SavePage page;
    DialogScript::answer_box(QMessageBox::Yes);
    QCOMPARE(run_copy(window, page, destination, true), 2);
    QCOMPARE(DialogScript::boxes().size(), 1);
    QCOMPARE(DialogScript::boxes().first().text,
             QStringLiteral("<b>Tidewhistle couldn't create Trip&lt;U+202E&gt;X. Do you want to continue?</b>"));
    lib->close_drive();
}

void RecoveryPagesTest::copy_of_a_card_that_cannot_be_read()
{
    QVERIFY(recover(card_image, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    // The card fails every read from now on: what the reads of the recovery
    // did not keep is copied as zeros.
    RawIoHooks hooks;
    hooks.pread = [](int, void*, size_t, std::int64_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    set_raw_io_hooks(hooks);
    QTemporaryDir destination;
    Window window;
    SavePage page;
    DialogScript::answer_box(QMessageBox::YesToAll);
    QCOMPARE(run_copy(window, page, destination.path(), true), 2);
    // Every file is written, some with zeros where the card failed.
    QVERIFY(page.zeroed_count > 0);
    QCOMPARE(page.failed_count, 0);
    QCOMPARE(page.copied_count + page.zeroed_count, card_files.size());
    // Each file with zeros holds at least one unreadable sector.
    QVERIFY2(page.unreadable_sectors >= page.zeroed_count, qPrintable(QString::number(page.unreadable_sectors)));
    // Only the files counted as copied are whole; the others are there.
    int whole = 0;
    for (const QString& path : card_files) {
        QFile copy(destination.filePath(path));
        QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(path));
        if (copy.readAll() == card.contents(path))
            ++whole;
    }
    QCOMPARE(whole, page.copied_count);
    QCOMPARE(DialogScript::boxes().size(), 1);
    QVERIFY2(DialogScript::boxes().first().text.startsWith(QStringLiteral("<b>Tidewhistle copied ")),
             qPrintable(DialogScript::boxes().first().text));
    lib->close_drive();
}

void RecoveryPagesTest::stopping_a_copy_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("goes on") << int(QMessageBox::No) << 2;
    // Ends with Next all the same, so that the final page tells what was copied.
    QTest::newRow("stops") << int(QMessageBox::Yes) << 2;
}

void RecoveryPagesTest::stopping_a_copy()
{
    QFETCH(int, answer);
    QFETCH(int, result);
    const bool stop = answer == QMessageBox::Yes;
    QVERIFY(recover(card_image, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    SlowReads slow(2);
    QTemporaryDir destination;
    Window window;
    SavePage page;
    DialogScript::answer_box(QMessageBox::StandardButton(answer));
    when_running(page, [&] { page.cancelButton->click(); });
    QCOMPARE(run_copy(window, page, destination.path(), true), result);
    QCOMPARE(DialogScript::boxes().size(), 1);
    QCOMPARE(page.stopped, stop);
    if (!stop)
        QCOMPARE(page.copied_count, card_files.size());
    else
        QVERIFY(page.copied_count < card_files.size());
    // What the page counts is what the folder holds.
    QDirIterator copies(destination.path(), QDir::Files, QDirIterator::Subdirectories);
    int in_folder = 0;
    for (; copies.hasNext(); copies.next())
        ++in_folder;
    QCOMPARE(page.copied_count, in_folder);
    lib->close_drive();
}

namespace {

// "1 file", "2 files": the English forms the page must show.
QString counted(int n, const char* one, const char* many)
{
    return QStringLiteral("%L1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

void RecoveryPagesTest::final_page_tells_what_the_copy_did_data()
{
    QTest::addColumn<int>("found"); // every file found, the hidden pictures among them
    QTest::addColumn<int>("copied");
    QTest::addColumn<int>("zeroed");
    QTest::addColumn<qint64>("sectors");
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("thumbnails");
    QTest::addColumn<QString>("stopped"); // "copy", "extraction" or empty
    QTest::addColumn<int>("not_chosen");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<QStringList>("lines"); // the first in bold

    const auto recovered = [](int n, int found) {
        return QStringLiteral("It has recovered %1 out of %L2 from the card.").arg(counted(n, "file", "files")).arg(found);
    };
    const auto not_whole = [](int files, int sectors) {
        return QStringLiteral("%1 could not be copied whole. The copied files hold zeros in place of %2.")
            .arg(counted(files, "file", "files"), counted(sectors, "unreadable sector", "unreadable sectors"));
    };
    const auto not_created = [](int n) {
        return QStringLiteral("%1 could not be created.").arg(counted(n, "file", "files"));
    };
    const auto not_extracted = [](int n) {
        return QStringLiteral("%1 could not be extracted.")
            .arg(counted(n, "embedded thumbnail", "embedded thumbnails"));
    };
    const auto stopped = [](int left_out) {
        return QStringLiteral("The copy was stopped.")
            + (left_out == 0 ? QString()
                             : QStringLiteral(" %1 not copied.")
                                   .arg(left_out == 1 ? QStringLiteral("1 chosen file was")
                                                      : QStringLiteral("%L1 chosen files were").arg(left_out)));
    };
    const auto not_chosen = [](int n) {
        return n == 1 ? QStringLiteral("1 file was not chosen for copying.")
                      : QStringLiteral("%L1 files were not chosen for copying.").arg(n);
    };
    const auto hidden = [](int n) {
        return n == 1 ? QStringLiteral("1 picture that could not be shown was hidden and not copied.")
                      : QStringLiteral("%L1 pictures that could not be shown were hidden and not copied.").arg(n);
    };
    const QString none;
    QTest::newRow("nothing found") << 0 << 0 << 0 << qint64(0) << 0 << 0 << none << 0 << 0
                                   << QStringList{QStringLiteral("Unfortunately, it could not find any files on the card.")};
    QTest::newRow("none of 7 copied") << 7 << 0 << 0 << qint64(0) << 7 << 0 << none << 0 << 0
                                      << QStringList{recovered(0, 7), not_created(7)};
    QTest::newRow("1 of 7") << 7 << 1 << 0 << qint64(0) << 0 << 0 << none << 0 << 0 << QStringList{recovered(1, 7)};
    QTest::newRow("7 of 7") << 7 << 7 << 0 << qint64(0) << 0 << 0 << none << 0 << 0 << QStringList{recovered(7, 7)};
    QTest::newRow("some not copied whole")
        << 10 << 0 << 10 << qint64(20) << 0 << 0 << none << 0 << 0 << QStringList{recovered(10, 10), not_whole(10, 20)};
    QTest::newRow("one unreadable sector in one file")
        << 3 << 2 << 1 << qint64(1) << 0 << 0 << none << 0 << 0 << QStringList{recovered(3, 3), not_whole(1, 1)};
    QTest::newRow("some not created") << 5 << 3 << 0 << qint64(0) << 2 << 0 << none << 0 << 0
                                      << QStringList{recovered(3, 5), not_created(2)};
    QTest::newRow("thumbnails not extracted") << 531 << 531 << 0 << qint64(0) << 0 << 8 << none << 0 << 0
                                              << QStringList{recovered(531, 531), not_extracted(8)};
    QTest::newRow("everything at once")
        << 600 << 300 << 29 << qint64(58) << 271 << 271 << none << 0 << 0
        << QStringList{recovered(329, 600), not_whole(29, 58), not_created(271), not_extracted(271)};
    // What was never handed to the copy is no failure of it.
    QTest::newRow("one not chosen") << 44 << 43 << 0 << qint64(0) << 0 << 0 << none << 1 << 0
                                    << QStringList{recovered(43, 44), not_chosen(1)};
    QTest::newRow("several not chosen") << 44 << 40 << 0 << qint64(0) << 0 << 0 << none << 4 << 0
                                        << QStringList{recovered(40, 44), not_chosen(4)};
    QTest::newRow("one hidden") << 4 << 3 << 0 << qint64(0) << 0 << 0 << none << 0 << 1
                                << QStringList{recovered(3, 4), hidden(1)};
    QTest::newRow("all hidden") << 3 << 0 << 0 << qint64(0) << 0 << 0 << none << 0 << 3
                                << QStringList{recovered(0, 3), hidden(3)};
    // A stopped copy: the chosen files it never reached, apart from the rest.
    QTest::newRow("stopped at the start") << 10 << 0 << 0 << qint64(0) << 0 << 0 << "copy" << 0 << 0
                                          << QStringList{recovered(0, 10), stopped(10)};
    QTest::newRow("stopped midway") << 20000 << 17377 << 0 << qint64(0) << 0 << 0 << "copy" << 0 << 0
                                    << QStringList{recovered(17377, 20000), stopped(2623)};
    QTest::newRow("stopped before the last") << 10 << 9 << 0 << qint64(0) << 0 << 0 << "copy" << 0 << 0
                                             << QStringList{recovered(9, 10), stopped(1)};
    QTest::newRow("stopped after the last") << 10 << 10 << 0 << qint64(0) << 0 << 0 << "copy" << 0 << 0
                                            << QStringList{recovered(10, 10), stopped(0)};
    QTest::newRow("stopped, with files not created, not chosen and hidden")
        << 20 << 5 << 1 << qint64(2) << 2 << 0 << "copy" << 3 << 4
        << QStringList{recovered(6, 20), not_whole(1, 2), not_created(2), stopped(5), not_chosen(3), hidden(4)};
    QTest::newRow("extraction stopped") << 2 << 2 << 0 << qint64(0) << 0 << 0 << "extraction" << 0 << 0
                                        << QStringList{recovered(2, 2),
                                                       QStringLiteral("The extraction of the embedded thumbnails was "
                                                                      "stopped.")};
}

// The closing text says what the copy and the extraction really did, each
// count with its own plural, and what the copy was never given.
// Files a size cap cut are never counted as whole without a word.
void RecoveryPagesTest::final_page_tells_of_cut_files()
{
    RecoveryFinalPage::Outcome outcome;
    outcome.copied = 5;
    outcome.cut = 1;
    QCOMPARE(RecoveryFinalPage::closing_text(5, outcome).section(QStringLiteral("<br>"), 1),
             QStringLiteral("1 file was truncated at a size limit: nothing on the card told where it ended."));
    outcome.cut = 3;
    QCOMPARE(RecoveryFinalPage::closing_text(5, outcome).section(QStringLiteral("<br>"), 1),
             QStringLiteral("3 files were truncated at a size limit: nothing on the card told where they ended."));
    outcome.cut = 0;
    QVERIFY(!RecoveryFinalPage::closing_text(5, outcome).contains(QStringLiteral("<br>")));
    // Files the card held only part of are counted apart too.
    outcome.incomplete = 1;
    QCOMPARE(RecoveryFinalPage::closing_text(5, outcome).section(QStringLiteral("<br>"), 1),
             QStringLiteral("1 file is incomplete: the card holds only part of it."));
    outcome.incomplete = 2;
    outcome.cut = 1;
    QCOMPARE(RecoveryFinalPage::closing_text(5, outcome).section(QStringLiteral("<br>"), 1),
             QStringLiteral("1 file was truncated at a size limit: nothing on the card told where it ended.<br>"
                            "2 files are incomplete: the card holds only part of them."));
    // Neither is a whole recovery: no tick.
    const QString tick = QStringLiteral(":/widgets/RecoveryFinalPage_iconLabel.png");
    QVERIFY(RecoveryFinalPage::icon_name(5, outcome) != tick);
    outcome.cut = 0;
    QVERIFY(RecoveryFinalPage::icon_name(5, outcome) != tick);
    outcome.incomplete = 0;
    outcome.cut = 1;
    QVERIFY(RecoveryFinalPage::icon_name(5, outcome) != tick);
    outcome.cut = 0;
    QCOMPARE(RecoveryFinalPage::icon_name(5, outcome), tick);
}

void RecoveryPagesTest::final_page_tells_what_the_copy_did()
{
    QFETCH(int, found);
    QFETCH(int, copied);
    QFETCH(int, zeroed);
    QFETCH(qint64, sectors);
    QFETCH(int, failed);
    QFETCH(int, thumbnails);
    QFETCH(QString, stopped);
    QFETCH(int, not_chosen);
    QFETCH(int, hidden);
    QFETCH(QStringList, lines);
    RecoveryFinalPage::Outcome outcome;
    outcome.copied = copied;
    outcome.zeroed = zeroed;
    outcome.unreadable_sectors = sectors;
    outcome.failed = failed;
    outcome.thumbnails_failed = thumbnails;
    outcome.stopped = stopped == "copy";
    outcome.thumbnails_stopped = stopped == "extraction";
    outcome.not_chosen = not_chosen;
    outcome.hidden = hidden;
    lines.first() = QStringLiteral("<b>%1</b>").arg(lines.first());
    QCOMPARE(RecoveryFinalPage::closing_text(found, outcome), lines.join(QStringLiteral("<br>")));

    // The box that reveals the folder is there when files are.
    lib->close_drive();
    Window window;
    RecoveryFinalPage page;
    Wizard wizard(window.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    bool box_shown = false;
    when_running(page, [&] {
        box_shown = page.folderBox->isVisibleTo(&page) && page.folderBox->isChecked();
        page.previousButton->click(); // not Finish: nothing is opened
    });
    page.exec(QStringLiteral("/nowhere"), outcome);
    QCOMPARE(box_shown, copied + zeroed > 0);
}

// The files the copy was never given come from the library, read by the
// page itself: 8 listed, 7 of them ticked, and 2 pictures hidden because
// they could not be shown make 10 found.
void RecoveryPagesTest::final_page_reads_what_was_not_copied_itself()
{
    lib->close_drive();
    total_file_count = 8;
    checked_file_count = 7;
    hidden_file_count = 2;
    const auto counts_again = qScopeGuard([this] { lib->close_drive(); });
    RecoveryFinalPage::Outcome outcome;
    outcome.copied = 7;
    Window window;
    RecoveryFinalPage page;
    Wizard wizard(window.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    QString shown;
    when_running(page, [&] {
        shown = page.finalLabel->text();
        page.previousButton->click(); // not Finish: nothing is opened
    });
    page.exec(QStringLiteral("/nowhere"), outcome);
    QCOMPARE(shown, QStringLiteral("<b>It has recovered 7 files out of 10 from the card.</b>"
                                   "<br>1 file was not chosen for copying."
                                   "<br>2 pictures that could not be shown were hidden and not copied."));
}

void RecoveryPagesTest::final_page_counts_in_german_and_french_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("sectors");
    QTest::addColumn<QStringList>("said");
    // `files` copied with zeros, left out by a stop, not chosen and hidden:
    // four times as many found.
    QTest::newRow("German, one") << "de" << 1 << 1
                                 << QStringList{"Tidewhistle hat 1 von 4 gefundenen Dateien wiederhergestellt.",
                                                "1 Datei konnte nicht vollständig kopiert werden.",
                                                "anstelle von 1 unlesbarem Sektor.",
                                                "Das Kopieren wurde abgebrochen. 1 ausgewählte Datei wurde nicht "
                                                "kopiert.",
                                                "1 Datei wurde nicht zum Kopieren ausgewählt.",
                                                "1 Bild, das nicht angezeigt werden konnte, wurde ausgeblendet und "
                                                "nicht kopiert."};
    QTest::newRow("German, several")
        << "de" << 3 << 6
        << QStringList{"Tidewhistle hat 3 von 12 gefundenen Dateien wiederhergestellt.",
                       "3 Dateien konnten nicht vollständig kopiert werden.", "anstelle von 6 unlesbaren Sektoren.",
                       "Das Kopieren wurde abgebrochen. 3 ausgewählte Dateien wurden nicht kopiert.",
                       "3 Dateien wurden nicht zum Kopieren ausgewählt.",
                       "3 Bilder, die nicht angezeigt werden konnten, wurden ausgeblendet und nicht kopiert."};
    QTest::newRow("French, one") << "fr" << 1 << 1
                                 << QStringList{"Tidewhistle a récupéré 1 fichier sur 4 de la carte.",
                                                "1 fichier n’a pas pu être copié en entier.",
                                                "à la place de 1 secteur illisible.",
                                                "La copie a été interrompue. 1 fichier choisi n’a pas été copié.",
                                                "1 fichier n’a pas été choisi pour la copie.",
                                                "1 image qui n’a pas pu être affichée a été masquée et n’a pas été "
                                                "copiée."};
    QTest::newRow("French, several")
        << "fr" << 3 << 6
        << QStringList{"Tidewhistle a récupéré 3 fichiers sur 12 de la carte.", "3 fichiers n’ont pas pu être copiés en entier.",
                       "à la place de 6 secteurs illisibles.",
                       "La copie a été interrompue. 3 fichiers choisis n’ont pas été copiés.",
                       "3 fichiers n’ont pas été choisis pour la copie.",
                       "3 images qui n’ont pas pu être affichées ont été masquées et n’ont pas été copiées."};
}

// Each count of the closing text takes its own plural form in German and
// French.
void RecoveryPagesTest::final_page_counts_in_german_and_french()
{
    QFETCH(QString, language);
    QFETCH(int, files);
    QFETCH(int, sectors);
    QFETCH(QStringList, said);
    const InterfaceLanguage chosen({language});
    RecoveryFinalPage::Outcome outcome;
    outcome.zeroed = files;
    outcome.unreadable_sectors = sectors;
    outcome.stopped = true;
    outcome.not_chosen = files;
    outcome.hidden = files;
    const QString text = RecoveryFinalPage::closing_text(4 * files, outcome);
    for (const QString& sentence : std::as_const(said))
        QVERIFY2(text.contains(sentence), qPrintable(text));
}

QTEST_MAIN(RecoveryPagesTest)
#include "test_recovery_pages.moc"
