// The recovery pages in a test wizard over card images made at test time:
// the recovery page (messages, progress, thumbnails, Cancel with and without
// files found, a refused start and a card that does not open), the results
// page (ticks and counts, folder clicks and leaving while a walk renders
// thumbnails, a folder of more than 500 pictures after its walk), the
// destination folder page and the copy page (into a folder, and into one
// that cannot be written).

#include "card_image_builder.h"
#include "fake_machine.h"
#include "sample_drives.h"
#include "ui_support.h"

#include "engine/io/drive.h"
#include "engine/io/raw_io.h"
#include "library/lib_tidewhistle.h"
#include "library/idir_file.h"
#include "library/scalls.h"
#include "library/vdir.h"
#include "widgets/dir_filter_proxy_model.h"
#include "library/thumbnail_cache.h"
#include "library/tw_file_engine.h"
#include "widgets/dialog_script.h"
#include "widgets/icon_view_proxy_model.h"
#include "widgets/message_widget.h"
#include "widgets/tree_model.h"
#include "wizard/folder_page.h"
#include "wizard/recover_page.h"
#include "wizard/result_page.h"
#include "wizard/save_page.h"
#include "wizard/wizard.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QStackedWidget>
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

} // namespace

class RecoveryPagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recovery_runs_to_the_results();
    void cancelling_the_recovery_data();
    void cancelling_the_recovery();
    void refused_start_shows_a_box();
    void card_that_does_not_open();
    void read_errors_name_their_offset();

    void ticks_and_counts();
    void leaving_during_a_walk_data();
    void leaving_during_a_walk();
    void folder_clicks_during_a_walk();
    void large_folder_shows_no_pending_thumbnail_after_its_walk();
    void rebuilt_view_starts_at_the_smallest_size();

    void destination_checks_data();
    void destination_checks();
    void destination_on_the_card_being_recovered();
    void folder_page_returns_and_keeps_the_path();

    void copy_into_a_folder();
    void copy_into_a_folder_that_cannot_be_written();
    void copy_question_spells_out_direction_controls();
    void copy_of_a_card_that_cannot_be_read();
    void stopping_a_copy_data();
    void stopping_a_copy();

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

void RecoveryPagesTest::recovery_runs_to_the_results()
{
    Window window;
    RecoverPage page;
    WizardPage after;
    Wizard wizard(window.stack);
    wizard << page << after;
    QCOMPARE(wizard.exec(), &page);
    QSignalSpy thumbnails(lib, &LibTidewhistle::file_thumbnailed);
    bool strip_shown = false;
    connect(lib, &LibTidewhistle::file_thumbnailed, &page, [&] { strip_shown |= page.animLabel->isVisibleTo(&page); },
            Qt::QueuedConnection);
    const int found = page.exec(drive_of(card_image), 0, 0, 0, quick_options);
    QCOMPARE(found, card_files.size());
    QCOMPARE(wizard.status, 2);
    QCOMPARE(wizard.exec(), &after);
    QVERIFY(page.messageWidget->rowCount() > 1);
    QVERIFY(page.messageWidget->item(0, 2)->text().startsWith(QStringLiteral("Analyzing ")));
    QVERIFY(page.progressBar->value() > 0);
    QVERIFY(!thumbnails.isEmpty());
    QVERIFY(strip_shown);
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
    QCOMPARE(seen, (QStringList{"6 files selected of 6|0|1|1", "0 file selected of 6|1|0|0", "1 file selected of 6|1|1|1",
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
    QTest::newRow("cancel") << "cancel" << 0 << -1 << true;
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
        page.cancelButton->click();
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
        page.cancelButton->click();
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
        page.cancelButton->click();
    });
    QCOMPARE(page.ui.iconView->iconSize(), QSize(300, 300));
    // Left backwards: the models go; coming back builds them anew.
    page.unexec();
    QSize icons;
    int slider = 0;
    run_results(window, page, [&] {
        slider = page.ui.thumbnailSlider->value();
        icons = page.ui.iconView->iconSize();
        page.cancelButton->click();
    });
    QCOMPARE(slider, smallest);
    QCOMPARE(icons, QSize(smallest, smallest));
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
             QStringLiteral("<b>Tidewhistle couldn't create %1 . Do you want to continue?</b>").arg(destination));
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
    // Its folder cannot be made: a file has the name it is written under.
    QTemporaryDir destination;
    QFile blocker(destination.filePath(QStringLiteral("Trip_X")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Window window;
    SavePage page;
    DialogScript::answer_box(QMessageBox::Yes);
    QCOMPARE(run_copy(window, page, destination.path(), true), 2);
    QCOMPARE(DialogScript::boxes().size(), 1);
    QCOMPARE(DialogScript::boxes().first().text,
             QStringLiteral("<b>Tidewhistle couldn't create Trip&lt;U+202E&gt;X . Do you want to continue?</b>"));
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
    QVERIFY(page.failed_count > 0);
    QCOMPARE(page.copied_count + page.failed_count, card_files.size());
    // Each file that failed met at least one unreadable sector.
    QVERIFY2(page.unreadable_sectors >= page.failed_count, qPrintable(QString::number(page.unreadable_sectors)));
    // Only the files counted as copied are whole.
    int whole = 0;
    for (const QString& path : card_files) {
        QFile copy(destination.filePath(path));
        if (copy.open(QIODevice::ReadOnly) && copy.readAll() == card.contents(path))
            ++whole;
    }
    QCOMPARE(whole, page.copied_count);
    QCOMPARE(DialogScript::boxes().size(), 1);
    lib->close_drive();
}

void RecoveryPagesTest::stopping_a_copy_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("goes on") << int(QMessageBox::No) << 2;
    QTest::newRow("stops") << int(QMessageBox::Yes) << -1;
}

void RecoveryPagesTest::stopping_a_copy()
{
    QFETCH(int, answer);
    QFETCH(int, result);
    QVERIFY(recover(card_image, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    SlowReads slow(2);
    QTemporaryDir destination;
    Window window;
    SavePage page;
    DialogScript::answer_box(QMessageBox::StandardButton(answer));
    when_running(page, [&] { page.cancelButton->click(); });
    QCOMPARE(run_copy(window, page, destination.path(), true), result);
    QCOMPARE(DialogScript::boxes().size(), 1);
    if (result == 2)
        QCOMPARE(page.copied_count, card_files.size());
    else
        QVERIFY(page.copied_count < card_files.size());
    lib->close_drive();
}

QTEST_MAIN(RecoveryPagesTest)
#include "test_recovery_pages.moc"
