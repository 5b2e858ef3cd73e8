// The card backup, erase and test as a user runs them, from the first page to
// the last, on a card image listed as a drive, with failures of the card made
// up through the raw I/O hooks: what ends up in the backup file and on the
// card, what the confirmations name, what the closing pages report, and that
// Previous, a refused confirmation and Cancel during each operation end
// cleanly; each task walked with Return alone, its confirmations refused by
// Return on their default button. Also the progress page's time, speed and
// error lines on their own.

#include "asking_worker.h"
#include "card_faults.h"
#include "fake_machine.h"
#include "engine/io/raw_io.h"
#include "library/drive_lists.h"
#include "library/lib_tidewhistle.h"
#include "library/thread_registry.h"
#include "library/wakeable_thread.h"
#include "page_driver.h"
#include "summary_table.h"
#include "ui_support.h"
#include "widgets/dialog_script.h"
#include "widgets/widget_resources.h"
#include "widgets/text_dialog.h"
#include "wizard/final_page.h"
#include "wizard/flows.h"
#include "wizard/image_page.h"
#include "wizard/save_image_page.h"
#include "wizard/test_option_page.h"
#include "wizard/tool_page.h"
#include "wizard/visit_drive_page.h"
#include "wizard/wizard.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using test_support::CardFaults;
using test_support::colour_of;
using test_support::PageDriver;
using test_support::row_of;
using test_support::value_of;
using test_support::when;
using test_support::WizardWindow;

namespace {

// Drives the card backup and the erase and test tools through their wizard pages on a 4 MiB card
// image, and checks what lands in the backup file and on the card, the boxes shown, and the
// closing pages. Each test queues page acts on a PageDriver that fire as pages come up.
// DialogScript records every message box and answers it from a queue filled before the click that
// opens it. CardFaults injects read and write failures, delays and holds on the image. init
// rebuilds the image and drive list for every test, and cleanup removes the hooks and the drive
// list source before it destroys what they use. card_size is 4 << 20 = 4,194,304 bytes, which is
// 8192 sectors of 512 bytes.
constexpr qint64 card_size = 4 << 20;
constexpr qint64 chunk = CardFaults::chunk;

// Fills the card with a pattern in which neighbouring sectors differ. Byte i is (13·i + i/512) mod
// 256. Because 13·512 = 6656 is a multiple of 256, the first term repeats every sector, and the
// i/512 term shifts each sector by one. Byte 0 is 0, byte 512 is 1 and byte 1024 is 2. A sector
// copied to the wrong place, or one left zeroed, therefore no longer matches `original`.
QByteArray card_bytes()
{
    QByteArray bytes(card_size, Qt::Uninitialized);
    for (qint64 i = 0; i < card_size; ++i)
        bytes[i] = static_cast<char>((i * 13 + i / 512) & 0xFF);
    return bytes;
}

// Gives an empty array when the file cannot be opened, so a missing file fails the comparison
// against `original` or zeros instead of stopping the run.
QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the closing page showed.
struct Closing {
    // The title label's text, which may hold markup; some tests look in it for a colour such as
    // #FF0000.
    QString header;
    // Stays empty when the shown pixmap matches none of the resources compared in finish().
    QString icon; // the header's picture: the name of the widget resource it is
    QString text;
    // Set only when the details button exists and would be visible within the final page.
    bool details_button = false;
    bool thanks = false;
    // Filled only when finish() was asked to open the details and a TextDialog was the active
    // modal widget when the timer fired.
    QString details;
};

// The cast is unchecked, so it must only be given the page the driver registered as "ToolPage".
ToolPage& tool(WizardPage& page)
{
    return static_cast<ToolPage&>(page);
}

// The backup's first pages: the card, then `path` as the file; an answer
// for a box that Next opens is queued first.
void choose_backup(PageDriver& driver, const QString& path,
                   std::optional<QMessageBox::StandardButton> answer = std::nullopt)
{
    // Acts are registered per page name, and the driver runs them in the order the pages come up.
    driver.on("DriveListPage", [](WizardPage& page) { page.nextButton->click(); });
    driver.on("ImagePage", [path, answer](WizardPage& page) {
        static_cast<ImagePage&>(page).imageEdit->setText(path);
        // The answer is queued before the click because the overwrite or disk-space box opens
        // inside the click and takes its answer from the queue at once.
        if (answer)
            DialogScript::answer_box(*answer);
        page.nextButton->click();
    });
}

// The three choices that choose_tool maps onto the tool page's radio buttons and, for the tests,
// onto the test option page.
enum class Tool { Erase, ReadTest, ReadWriteTest };

// The tools' first pages up to the operation: the tool, the card, the test
// mode. `answers` are queued for the boxes that follow the card's choice:
// by default Yes to the confirmation of a task that writes.
void choose_tool(PageDriver& driver, Tool chosen, QList<QMessageBox::StandardButton> answers)
{
    // Erase checks eraseButton; both test kinds check testButton, and the read or read/write
    // choice is made later on the test option page.
    driver.on("ToolPage", [chosen](WizardPage& page) {
        (chosen == Tool::Erase ? tool(page).eraseButton : tool(page).testButton)->setChecked(true);
        page.nextButton->click();
    });
    driver.on("DriveListPage", [answers](WizardPage& page) {
        // Every queued answer is consumed in order by the boxes that Next brings, such as the
        // confirmation and then an error box.
        for (QMessageBox::StandardButton answer : answers)
            DialogScript::answer_box(answer);
        page.nextButton->click();
    });
    // An erase never shows the test option page, so no act is registered for it.
    if (chosen == Tool::Erase)
        return;
    driver.on("TestOptionPage", [chosen](WizardPage& page) {
        auto& option = static_cast<TestOptionPage&>(page);
        (chosen == Tool::ReadWriteTest ? option.readwriteButton : option.readButton)->setChecked(true);
        page.nextButton->click();
    });
}

void choose_tool(PageDriver& driver, Tool chosen)
{
    // A read test writes nothing and asks nothing, so nothing is queued for it. A queued Yes would
    // be left unused and fail the pending_box_answers() checks.
    choose_tool(driver, chosen, chosen == Tool::ReadTest ? QList<QMessageBox::StandardButton>{}
                                                         : QList<QMessageBox::StandardButton>{QMessageBox::Yes});
}

} // namespace

// Each private slot is one QtTest case. A slot named X_data supplies the rows that X runs once for
// each.
class CardFlowsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void backup_through_the_pages_loads_back();
    void backup_keeps_going_over_unreadable_sectors();
    void stopped_backup_names_the_file_it_left_data();
    void stopped_backup_names_the_file_it_left();
    void backup_destination_refused_on_next_data();
    void backup_destination_refused_on_next();
    void backup_that_does_not_fit_goes_back();
    void backup_refused_in_a_read_only_folder_goes_back();
    void backup_where_no_file_can_be_made_data();
    void backup_where_no_file_can_be_made();
    void save_dialog_name_data();
    void save_dialog_name();
    void default_backup_folder_data();
    void default_backup_folder();

    void erase_through_the_pages_zeroes_the_card();
    void erase_with_write_errors_says_so();
    void refused_erase_goes_back_and_writes_nothing();
    void previous_on_the_drive_list_shows_the_tools_again();
    void previous_from_the_test_summary_data();
    void previous_from_the_test_summary();
    void arrows_on_the_drive_list_choose_the_drive_data();
    void arrows_on_the_drive_list_choose_the_drive();
    void busy_card_data();
    void busy_card();
    void confirmation_names_the_drive_data();
    void confirmation_names_the_drive();

    void read_write_test_shows_its_failures();
    void read_back_mismatch_is_listed();
    void read_only_test_without_errors();
    void refused_read_write_test_reports_no_figures();
    void cancel_during_each_operation_data();
    void cancel_during_each_operation();
    void stopped_writing_task_says_how_far_data();
    void stopped_writing_task_says_how_far();
    void erase_stopped_after_its_last_write_data();
    void erase_stopped_after_its_last_write();
    void closing_the_window_during_a_task_data();
    void closing_the_window_during_a_task();
    void unexpected_error_is_answered();
    void return_walks_each_task_data();
    void return_walks_each_task();

    void time_and_speed_labels_data();
    void time_and_speed_labels();
    void error_lines_data();
    void error_lines();

private:
    // Captures the closing page and presses Finish; with `open_details`,
    // opens "View details" first and reads its window.
    PageDriver::Act finish(Closing& closing, bool open_details = false);
    // Runs the tools through `chosen` to the closing page (see choose_tool
    // for `answers`) and keeps what it showed; false when the task did not
    // go that way.
    bool run_tool(Tool chosen, Closing& closing, bool open_details = false,
                  std::optional<QList<QMessageBox::StandardButton>> answers = std::nullopt);
    void use_card(const QString& name);

    // Created first in init() and destroyed last in cleanup(), so it spans everything else each
    // test builds.
    std::unique_ptr<ui_support::UiTestScope> scope;
    std::unique_ptr<LibTidewhistle> lib;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<CardFaults> faults;
    // Absolute path of the image inside `dir`. It is written by use_card() and given to CardFaults
    // as the file its hooks act on.
    QString card_path;
    // Loaded from card_path. The drive list source reads this member each time it is called, so a
    // change to it within a test, such as its size, is what the wizard lists.
    VDrive card;
    // The bytes first written to the card, kept so that tests can check what the card still holds
    // afterwards.
    QByteArray original;
};

void CardFlowsTest::init()
{
    // Fresh objects for every test: the temporary folder and the injected faults do not carry over
    // from one test to the next.
    scope = std::make_unique<ui_support::UiTestScope>();
    lib = std::make_unique<LibTidewhistle>();
    dir = std::make_unique<QTemporaryDir>();
    faults = std::make_unique<CardFaults>();
    use_card(QStringLiteral("card.img"));
}

void CardFlowsTest::use_card(const QString& name)
{
    // A later call with another name leaves the earlier image in the folder and points the faults
    // and the drive list at the new one.
    card_path = dir->filePath(name);
    original = card_bytes();
    QFile file(card_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(original), card_size);
    file.close();
    QVERIFY(card.load_from(card_path));
    // CardFaults is given the encoded file name, the form the raw I/O calls see, so only
    // operations on this image are affected.
    faults->path = QFile::encodeName(card_path);
    faults->install();
    // The list is rebuilt on each call from the member `card`, and the bool argument is ignored.
    set_drive_list_source([this](bool) {
        VDriveList list;
        list << card;
        return list;
    });
}

void CardFlowsTest::cleanup()
{
    // The raw I/O hooks and the drive list source both refer to test state, so they are cleared
    // before `faults`, `dir` and the library object are destroyed.
    set_raw_io_hooks(RawIoHooks());
    set_drive_list_source({});
    lib.reset();
    faults.reset();
    dir.reset();
    scope.reset();
}

// Returns an act that captures `closing` by reference, so the Closing object must outlive the
// wizard run that calls it.
PageDriver::Act CardFlowsTest::finish(Closing& closing, bool open_details)
{
    return [&closing, open_details](WizardPage& page) {
        auto& final_page = static_cast<FinalPage&>(page);
        closing.header = final_page.titleLabel->text();
        const QImage shown = final_page.iconLabel->pixmap().toImage();
        // The icon is found by comparing images with each known resource. If two resources had the
        // same image, the last one in this list would be the name kept.
        for (const char* name : {"ToolPage_testLabel", "ToolPage_testErrorsLabel", "ToolPage_untestedLabel",
                                 "ToolPage_eraseLabel", "ImageFinalPage_iconLabel", "ImagePage_iconLabel"})
            if (resource_pixmap(QStringLiteral(":/widgets/%1.png").arg(QLatin1String(name))).toImage() == shown)
                closing.icon = QLatin1String(name);
        closing.text = final_page.finalLabel->text();
        // isVisibleTo(&final_page) tests visibility relative to the page, so it gives the same
        // answer whether or not the window is shown.
        closing.thanks = final_page.thankyouLabel->isVisibleTo(&final_page);
        auto* details = final_page.findChild<QPushButton*>(QStringLiteral("detailsButton"));
        closing.details_button = details && details->isVisibleTo(&final_page);
        if (open_details && closing.details_button) {
            // The timer is started before the click because the details dialog is modal: the click
            // only returns after the dialog closes, and the timer fires inside its event loop, 50
            // ms later, to read and accept it.
            QTimer::singleShot(50, &page, [&closing] {
                auto* dialog = dynamic_cast<TextDialog*>(QApplication::activeModalWidget());
                // With no TextDialog on top the details stay empty, and the later checks on them
                // fail.
                if (!dialog)
                    return;
                closing.details = dialog->text();
                dialog->accept();
            });
            details->click();
        }
        // Finish is pressed on the final page whether or not the details were opened.
        final_page.nextButton->click();
    };
}

// std::nullopt takes choose_tool's default answers, while an explicit empty list queues none. A
// refused read/write test passes {No} this way.
bool CardFlowsTest::run_tool(Tool chosen, Closing& closing, bool open_details,
                            std::optional<QList<QMessageBox::StandardButton>> answers)
{
    WizardWindow window;
    PageDriver driver(window);
    if (answers)
        choose_tool(driver, chosen, *answers);
    else
        choose_tool(driver, chosen);
    driver.on("FinalPage", finish(closing, open_details));
    tool_wizard(window.stack);
    // The window and driver are local, so each call is a separate wizard run;
    // refused_read_write_test_reports_no_figures relies on this to run two in a row.
    return driver.finished();
}

// The old file is grown to 3·card_size with a marker in its last 16 bytes. A backup written over
// it without truncation would keep that tail and fail the size check below.
void CardFlowsTest::backup_through_the_pages_loads_back()
{
    // An older backup of a larger card: nothing of its tail may stay.
    const QString target = dir->filePath(QStringLiteral("backup.cib"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    QVERIFY(old.resize(3 * card_size));
    old.seek(3 * card_size - 16);
    old.write("an older backup.");
    old.close();

    WizardWindow window;
    PageDriver driver(window);
    Closing closing;
    // The overwrite question opens on Next; Yes is queued to answer it.
    choose_backup(driver, target, QMessageBox::Yes); // replace the older file
    driver.on("FinalPage", finish(closing));
    image_wizard(window.stack);
    QVERIFY(driver.finished());
    // The overwrite question is the only box of the run.
    QCOMPARE(DialogScript::boxes().size(), 1);
    QVERIFY(DialogScript::boxes().first().button_texts.contains(QStringLiteral("&Overwrite")));
    QVERIFY2(closing.text.contains(QStringLiteral("successfully created")), qPrintable(closing.text));
    // The closing text is rich text, so the path appears in it escaped.
    QVERIFY(closing.text.contains(target.toHtmlEscaped()));

    const QByteArray written = read_all(target);
    // The card image format here puts 183 bytes before the card data and 7 bytes after it:
    // 4,194,304 + 190 = 4,194,494 bytes in all.
    QCOMPARE(written.size(), card_size + 183 + 7);
    QVERIFY(written.mid(183, card_size) == original);
    VDrive loaded;
    // Loading the file back as a drive checks that the header and trailer are readable, not just
    // the raw bytes.
    QVERIFY(loaded.load_from(target));
    QCOMPARE(loaded.kind, VDrive::ImageDrive);
    QCOMPARE(loaded.size, card_size);
}

void CardFlowsTest::backup_keeps_going_over_unreadable_sectors()
{
    // Three neighbouring sectors and one far away; the closing text must count them as 4, not as
    // fewer runs of sectors.
    faults->bad_sectors = {100, 101, 102, 5000};
    const QString target = dir->filePath(QStringLiteral("failing.cib"));
    WizardWindow window;
    PageDriver driver(window);
    Closing closing;
    choose_backup(driver, target);
    driver.on("FinalPage", finish(closing));
    image_wizard(window.stack);
    QVERIFY(driver.finished());
    QVERIFY2(closing.header.contains(QStringLiteral("unreadable sectors")), qPrintable(closing.header));
    QVERIFY2(closing.text.contains(QStringLiteral("unreadable sectors: 4")), qPrintable(closing.text));
    QVERIFY(!closing.text.contains(QStringLiteral("success")));
    const QByteArray written = read_all(target);
    QCOMPARE(written.size(), card_size + 190);
    // Unreadable sectors are written as zeros in their place. Sector 100 starts at 183 + 100·512 =
    // 51,383 in the file, and the run of three covers 1536 bytes.
    QCOMPARE(written.mid(183 + 100 * 512, 3 * 512), QByteArray(3 * 512, '\0'));
    // Sector 103, just after the run, holds its own data, so the copy resumed at the right offset.
    QVERIFY(written.mid(183 + 103 * 512, 512) == original.mid(103 * 512, 512));
}

void CardFlowsTest::stopped_backup_names_the_file_it_left_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("says");
    QTest::newRow("raw copy") << "partial.img" << "Nothing in the file tells that it is incomplete";
    QTest::newRow("card image") << "partial.cib" << "marked as an incomplete card image";
}

void CardFlowsTest::stopped_backup_names_the_file_it_left()
{
    QFETCH(QString, name);
    QFETCH(QString, says);
    // A delay on each card I/O call makes the copy slow enough for Cancel to arrive before it
    // ends.
    faults->delay_ms = 40;
    const QString target = dir->filePath(name);
    WizardWindow window;
    PageDriver driver(window);
    choose_backup(driver, target);
    driver.on("SaveImagePage", [](WizardPage& page) {
        auto& save = static_cast<SaveImagePage&>(page);
        // Ok is queued for the warning about the partial file, which opens after Cancel.
        DialogScript::answer_box(QMessageBox::Ok);
        // when() waits until some progress is shown, so the file already holds data when Cancel is
        // pressed.
        when(&page, [&save] { return save.progressBar->value() > 0; }, [&save] { save.cancelButton->click(); });
    });
    image_wizard(window.stack);
    QVERIFY(driver.finished());
    QCOMPARE(DialogScript::boxes().size(), 1);
    const DialogScript::Box box = DialogScript::boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY(box.text.contains(QStringLiteral("incomplete")));
    // Kept, and its size told as it is.
    const QFileInfo left(target);
    QVERIFY(left.isFile());
    QVERIFY(left.size() > 0);
    QVERIFY(left.size() < card_size);
    QVERIFY2(box.informative_text.contains(target.toHtmlEscaped()), qPrintable(box.informative_text));
    // The size is expected in the current locale's digit grouping, as QLocale().toString formats
    // it.
    QVERIFY2(box.informative_text.contains(QLocale().toString(left.size())), qPrintable(box.informative_text));
    QVERIFY(box.informative_text.contains(says));
}

void CardFlowsTest::backup_destination_refused_on_next_data()
{
    // The placeholders are replaced before the path is used, so each row can name the card image
    // and the temporary folder, which only exist at run time.
    QTest::addColumn<QString>("path"); // "CARD" stands for the card image itself, "DIR" for the folder
    QTest::addColumn<QString>("says");
    QTest::newRow("the card image it copies") << "CARD" << "cannot replace the card image it copies";
    QTest::newRow("a hard link of the card image") << "DIR/link.cib" << "cannot replace the card image it copies";
    QTest::newRow("a named pipe") << "DIR/pipe.cib" << "only replace an ordinary file";
    QTest::newRow("a relative name") << "backup.cib" << "full path";
    QTest::newRow("a folder") << "DIR" << "is a folder";
    QTest::newRow("a missing folder") << "DIR/missing/backup.cib" << "does not exist";
    QTest::newRow("no name") << "" << "Please name";
    QTest::newRow("a device") << "/dev/null" << "cannot be written to a device";
}

void CardFlowsTest::backup_destination_refused_on_next()
{
    QFETCH(QString, path);
    QFETCH(QString, says);
    // CARD is replaced first; the card path it brings in is itself under the temporary folder.
    path.replace(QStringLiteral("CARD"), card_path).replace(QStringLiteral("DIR"), dir->path());
    if (path.endsWith(QLatin1String("/link.cib")))
        QCOMPARE(::link(QFile::encodeName(card_path).constData(), QFile::encodeName(path).constData()), 0);
    if (path.endsWith(QLatin1String("/pipe.cib")))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    WizardWindow window;
    PageDriver driver(window);
    bool stayed = false;
    driver.on("DriveListPage", [](WizardPage& page) { page.nextButton->click(); });
    driver.on("ImagePage", [&](WizardPage& page) {
        static_cast<ImagePage&>(page).imageEdit->setText(path);
        // Ok is queued for the box that refuses the name.
        DialogScript::answer_box(QMessageBox::Ok);
        page.nextButton->click();
        // Next must leave the page where it is: its event loop is still running and no result has
        // been set.
        stayed = page.loop.isRunning() && page.result == 0;
        page.cancelButton->click();
    });
    image_wizard(window.stack);
    QVERIFY(driver.finished());
    QVERIFY(stayed);
    QCOMPARE(DialogScript::boxes().size(), 1);
    QVERIFY2(DialogScript::boxes().first().informative_text.contains(says),
             qPrintable(DialogScript::boxes().first().informative_text));
    // Every refusal happens before anything is written, so the card image is checked as untouched
    // too.
    QVERIFY(read_all(card_path) == original);
}

void CardFlowsTest::backup_that_does_not_fit_goes_back()
{
    // A card larger than any disk here.
    card.size = qint64(1) << 52;
    const QString target = dir->filePath(QStringLiteral("huge.cib"));
    WizardWindow window;
    PageDriver driver(window);
    // Ok is queued for the critical box about free space.
    choose_backup(driver, target, QMessageBox::Ok);
    // Back where the user can choose another place.
    driver.on("ImagePage", [&](WizardPage& page) {
        QCOMPARE(static_cast<ImagePage&>(page).imageEdit->text(), target);
        page.cancelButton->click();
    });
    image_wizard(window.stack);
    QVERIFY(driver.finished());
    QCOMPARE(DialogScript::boxes().size(), 1);
    QCOMPARE(DialogScript::boxes().first().icon, QMessageBox::Critical);
    QVERIFY(DialogScript::boxes().first().text.contains(QStringLiteral("huge.cib")));
    QVERIFY(DialogScript::boxes().first().informative_text.contains(QStringLiteral("not enough free disk space")));
    // Nothing is created when the space check refuses.
    QVERIFY(!QFileInfo::exists(target));
}

// The file cannot be made where the user named it: the box says why in the
// program's words, and OK leads back to the naming page, as a lack of room
// does, with the name kept.
void CardFlowsTest::backup_refused_in_a_read_only_folder_goes_back()
{
    // Mounting needs root, so without it the test is skipped rather than failed.
    if (geteuid() != 0)
        QSKIP("a read-only file system of its own needs root to mount");
    const QString folder = dir->filePath(QStringLiteral("read-only"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray point = QFile::encodeName(folder);
    // Room enough for the card and the margin kept free beside it.
    if (::mount("tmpfs", point.constData(), "tmpfs", MS_RDONLY, "size=256m") != 0)
        QSKIP(qPrintable(QStringLiteral("tmpfs mount refused: %1").arg(QString::fromLocal8Bit(strerror(errno)))));
    // The guard unmounts on every exit, including a failed QVERIFY. A lazy detach is the fallback
    // if the normal unmount is refused because the mount is still in use.
    const auto unmount = qScopeGuard([&point] {
        if (::umount2(point.constData(), 0) != 0)
            ::umount2(point.constData(), MNT_DETACH);
    });
    const QString target = folder + QStringLiteral("/backup.cib");
    WizardWindow window;
    PageDriver driver(window);
    choose_backup(driver, target, QMessageBox::Ok);
    bool back = false;
    QString focused;
    driver.on("ImagePage", [&](WizardPage& page) {
        back = static_cast<ImagePage&>(page).imageEdit->text() == target;
        focused = window.widget.focusWidget() ? window.widget.focusWidget()->objectName() : QString();
        page.cancelButton->click();
    });
    image_wizard(window.stack);
    QVERIFY(driver.finished());
    QVERIFY(back);
    // Back on the name, to change it.
    QCOMPARE(focused, QStringLiteral("imageEdit"));
    // Three acts, in this order: the drive list, the naming, and the return to the naming page
    // after Ok.
    QCOMPARE(driver.acted, (QStringList{"DriveListPage", "ImagePage", "ImagePage"}));
    QCOMPARE(DialogScript::boxes().size(), 1);
    const DialogScript::Box box = DialogScript::boxes().first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(QStringLiteral("backup.cib")), qPrintable(box.text));
    // The system's error text (EROFS) is shown as it is.
    QVERIFY2(box.informative_text.contains(QStringLiteral("Read-only file system.")), qPrintable(box.informative_text));
    QVERIFY(!QFileInfo::exists(target));
}

void CardFlowsTest::backup_where_no_file_can_be_made_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("says");
    // Both folders exist, but the system refuses to create files in them; the box must say so
    // rather than talk of free space.
    QTest::newRow("a kernel view") << "/proc/x.cib" << "The folder /proc is not on a disk: no file can be made there.";
    QTest::newRow("a folder of the kernel's objects") << "/sys/x.cib"
                                                      << "The folder /sys is not on a disk: no file can be made there.";
}

// A folder where the system makes no file is refused for that, never for a
// lack of room, and the user is back on the name to change it, through the
// keys a user presses.
void CardFlowsTest::backup_where_no_file_can_be_made()
{
    QFETCH(QString, path);
    QFETCH(QString, says);
    WizardWindow window;
    PageDriver driver(window);
    driver.on("DriveListPage", [](WizardPage& page) { page.nextButton->click(); });
    QString focused;
    bool back = false;
    QString typed_in;
    driver.on("ImagePage", [&](WizardPage& page) {
        // Keys go to the focused widget of the active window, so the window is activated and the
        // test waits for that before typing.
        window.widget.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.widget));
        auto& image = static_cast<ImagePage&>(page);
        image.imageEdit->setFocus(Qt::OtherFocusReason);
        // selectAll makes the typed path replace the default name instead of being added to it.
        image.imageEdit->selectAll();
        // Records where the typed keys will go, so the test can confirm they reached the name
        // field.
        typed_in = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        QTest::keyClicks(QApplication::focusWidget(), path);
        // The error box is answered by a Return key press, the way a user would close it.
        DialogScript::answer_box_with_key(Qt::Key_Return);
        ui_support::press_key(&window.widget, Qt::Key_Return);
    });
    // Runs when the wizard shows the naming page again after the box.
    driver.on("ImagePage", [&](WizardPage& page) {
        back = static_cast<ImagePage&>(page).imageEdit->text() == path;
        // The window's focus, which the keys reach once the box has gone.
        focused = window.widget.focusWidget() ? window.widget.focusWidget()->objectName() : QString();
        page.cancelButton->click();
    });
    image_wizard(window.stack);
    QVERIFY(driver.finished());
    QCOMPARE(typed_in, QStringLiteral("imageEdit"));
    QVERIFY(back);
    QCOMPARE(focused, QStringLiteral("imageEdit"));
    QCOMPARE(DialogScript::boxes().size(), 1);
    const DialogScript::Box box = DialogScript::boxes().first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.informative_text.contains(says), qPrintable(box.informative_text));
    // No mention of free space, so the refusal is not reported as lack of room.
    QVERIFY2(!box.informative_text.contains(QStringLiteral("free")), qPrintable(box.informative_text));
}

void CardFlowsTest::save_dialog_name_data()
{
    QTest::addColumn<QString>("chosen"); // empty: the dialog was cancelled
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("shown");
    const QString image = ImagePage::card_image_filter();
    // The card image filter adds .cib only when the name has no extension, turns .CIB into .cib,
    // and keeps any other extension. The other filters leave the name as chosen.
    QTest::newRow("card image filter, no extension") << "/tmp/backup" << image << "/tmp/backup.cib";
    QTest::newRow("card image filter, extension in capitals") << "/tmp/backup.CIB" << image << "/tmp/backup.cib";
    QTest::newRow("card image filter, an extension of its own") << "/tmp/backup.img" << image << "/tmp/backup.img";
    QTest::newRow("binary image filter") << "/tmp/backup" << "Binary image (*.bin *.dd)" << "/tmp/backup";
    QTest::newRow("all files") << "/tmp/backup" << "All files (*)" << "/tmp/backup";
    // "DEFAULT" is not a path: the test reads it as "unchanged from the name shown before Browse".
    QTest::newRow("cancelled: the name stays") << "" << image << "DEFAULT";
}

void CardFlowsTest::save_dialog_name()
{
    QFETCH(QString, chosen);
    QFETCH(QString, filter);
    QFETCH(QString, shown);
    WizardWindow window;
    ImagePage page;
    // A wizard holding only the image page, so that the page can be opened without the drive list
    // before it.
    Wizard wizard(window.stack);
    wizard << page;
    // exec() here returns the page to be shown; the page's own exec(card) then runs it.
    QCOMPARE(wizard.exec(), &page);
    QString before, after;
    // when() waits for the page's event loop, so the clicks happen while the page is running.
    when(&page, [&] { return page.loop.isRunning(); }, [&] {
        before = page.imageEdit->text();
        // The chosen name and filter are queued before Browse, whose file dialog takes them as its
        // answer.
        DialogScript::answer_file(chosen, filter);
        page.browseButton->click();
        after = page.imageEdit->text();
        page.cancelButton->click();
    });
    // Cancel on the page gives an empty result.
    QVERIFY(page.exec(card).isEmpty());
    // Offered first: a card image in the documents folder (or the home
    // folder when the desktop's documents folder is not there).
    QVERIFY2(before.endsWith(QStringLiteral("/card_image.cib")), qPrintable(before));
    QVERIFY(QFileInfo(QFileInfo(before).path()).isDir());
    QCOMPARE(after, shown == QLatin1String("DEFAULT") ? before : shown);
    const QList<DialogScript::FileRequest> asked = DialogScript::file_requests();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().kind, DialogScript::FileKind::Save);
    // The dialog starts at the full default path, not only at its folder.
    QCOMPARE(asked.first().folder, before);
    // The card image filter comes first in what the dialog offers, so it is the filter selected by
    // default.
    QVERIFY(asked.first().filter.startsWith(ImagePage::card_image_filter()));
}

void CardFlowsTest::default_backup_folder_data()
{
    QTest::addColumn<QString>("documents"); // the desktop's name for it, under HOME
    QTest::addColumn<bool>("made");         // the folder is there
    QTest::addColumn<QString>("offered");   // the folder offered, under HOME
    // The folder name is written into user-dirs.dirs; the second row names it without creating it,
    // and the offer then falls back to the home folder.
    QTest::newRow("the desktop's documents folder") << "Dokumente" << true << "/Dokumente";
    QTest::newRow("named but never made: home") << "Dokumente" << false << "";
}

void CardFlowsTest::default_backup_folder()
{
    QFETCH(QString, documents);
    QFETCH(bool, made);
    QFETCH(QString, offered);
    // The desktop names its user folders in user-dirs.dirs.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The test writes its own user-dirs.dirs into XDG_CONFIG_HOME, so that variable must be set
    // for it.
    QVERIFY(!config.isEmpty());
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    // Written in the file's own form, a quoted path that starts with $HOME.
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/" + documents.toUtf8() + "\"\n");
    dirs.close();
    const QString home = QDir::homePath();
    // rmdir only removes an empty folder, and here it ensures that the second row starts with no
    // folder.
    QDir(home).rmdir(documents);
    if (made)
        QVERIFY(QDir(home).mkdir(documents));
    // The configured path is returned even when the folder does not exist; the page must then
    // check that the folder is really there.
    QCOMPARE(LibTidewhistle::get_document_folder(), home + QLatin1Char('/') + documents);

    WizardWindow window;
    ImagePage page;
    Wizard wizard(window.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    QString shown;
    when(&page, [&] { return page.loop.isRunning(); }, [&] {
        shown = page.imageEdit->text();
        page.cancelButton->click();
    });
    QVERIFY(page.exec(card).isEmpty());
    // The configuration file and the folder are removed before the last comparison, so a failure
    // there still leaves the home folder as it was.
    dirs.remove();
    QDir(home).rmdir(documents);
    QCOMPARE(shown, home + offered + QStringLiteral("/card_image.cib"));
}

void CardFlowsTest::erase_through_the_pages_zeroes_the_card()
{
    // A name that would hide which card is meant if it were read as markup.
    use_card(QStringLiteral("card<b>X.img"));
    Closing closing;
    QVERIFY(run_tool(Tool::Erase, closing));
    QCOMPARE(DialogScript::boxes().size(), 1);
    const DialogScript::Box asked = DialogScript::boxes().first();
    QCOMPARE(asked.icon, QMessageBox::Warning);
    QVERIFY2(asked.text.contains(QStringLiteral("erase drive card&lt;b&gt;X.img")), qPrintable(asked.text));
    QVERIFY(asked.informative_text.contains(card_path.toHtmlEscaped()));
    // The confirmation also names the card's size, as the drive reports it.
    QVERIFY(asked.informative_text.contains(card.str_size()));
    QVERIFY(asked.button_texts.contains(QStringLiteral("&Erase the card")));
    // No is the default button, so Return alone does not erase.
    QCOMPARE(asked.default_button, QMessageBox::No);
    QVERIFY2(closing.text.contains(QStringLiteral("Card was successfully erased.")), qPrintable(closing.text));
    // After a full erase every byte of the card is zero, which the pattern in card_bytes never is.
    QVERIFY(read_all(card_path) == QByteArray(card_size, '\0'));
}

void CardFlowsTest::erase_with_write_errors_says_so()
{
    // Two failing chunks, the fourth and the tenth. Each write to them fails, and the count of
    // failed writes shown is 2.
    faults->bad_write_chunks = {chunk * 3, chunk * 9};
    Closing closing;
    QVERIFY(run_tool(Tool::Erase, closing));
    // The header is coloured red for a partial erase.
    QVERIFY(closing.header.contains(QStringLiteral("#FF0000")));
    QVERIFY2(closing.text.contains(QStringLiteral("could not be erased completely")), qPrintable(closing.text));
    QVERIFY(closing.text.contains(QStringLiteral("could not be written: 2")));
    QVERIFY(!closing.text.contains(QStringLiteral("successfully")));
    // Everything else is erased; the failed chunks keep their data.
    const QByteArray left = read_all(card_path);
    QVERIFY(left.mid(0, chunk) == QByteArray(chunk, '\0'));
    // A chunk whose write failed still holds the pattern it had before.
    QVERIFY(left.mid(chunk * 3, chunk) == original.mid(chunk * 3, chunk));
}

void CardFlowsTest::refused_erase_goes_back_and_writes_nothing()
{
    WizardWindow window;
    PageDriver driver(window);
    // No is queued for the confirmation: the erase is refused.
    choose_tool(driver, Tool::Erase, {QMessageBox::No});
    // The second DriveListPage act, run when the refused erase brings the list back, ends the run.
    driver.on("DriveListPage", [](WizardPage& page) { page.cancelButton->click(); });
    tool_wizard(window.stack);
    QVERIFY(driver.finished());
    // The list is shown twice and there is no visit page in between.
    QCOMPARE(driver.acted, (QStringList{"ToolPage", "DriveListPage", "DriveListPage"}));
    QCOMPARE(DialogScript::boxes().size(), 1);
    QVERIFY(read_all(card_path) == original);
}

void CardFlowsTest::previous_on_the_drive_list_shows_the_tools_again()
{
    WizardWindow window;
    PageDriver driver(window);
    driver.on("ToolPage", [](WizardPage& page) {
        tool(page).eraseButton->setChecked(true);
        page.nextButton->click();
    });
    driver.on("DriveListPage", [](WizardPage& page) { page.previousButton->click(); });
    driver.on("ToolPage", [](WizardPage& page) { page.nextButton->click(); }); // the test this time
    driver.on("DriveListPage", [](WizardPage& page) { page.previousButton->click(); });
    driver.on("ToolPage", [](WizardPage& page) { page.cancelButton->click(); });
    tool_wizard(window.stack);
    QVERIFY(driver.finished());
    // All five acts ran, so both Previous presses led back to the tool page.
    QCOMPARE(driver.acted.size(), 5);
    QVERIFY(read_all(card_path) == original);
}

void CardFlowsTest::previous_from_the_test_summary_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("a finished read test") << "finished";
    QTest::newRow("a cancelled read test") << "cancelled";
    QTest::newRow("a refused read/write test") << "refused";
}

// Previous (its letter pressed) on the test's summary leads back to the test
// options, however the test ended.
void CardFlowsTest::previous_from_the_test_summary()
{
    QFETCH(QString, end);
    // The delay gives the cancelled row time to press Cancel before the read test ends.
    if (end == QLatin1String("cancelled"))
        faults->delay_ms = 40;
    WizardWindow window;
    PageDriver driver(window);
    const bool refused = end == QLatin1String("refused");
    // A refused read/write test queues No for its confirmation; the read tests ask nothing.
    choose_tool(driver, refused ? Tool::ReadWriteTest : Tool::ReadTest,
                refused ? QList<QMessageBox::StandardButton>{QMessageBox::No} : QList<QMessageBox::StandardButton>{});
    if (end == QLatin1String("cancelled")) {
        // Cancel once some progress shows, so the test ends as cancelled and not as finished.
        driver.on("VisitDrivePage", [](WizardPage& page) {
            auto& visit = static_cast<VisitDrivePage&>(page);
            when(&page, [&visit] { return visit.progressBar->value() > 0; },
                 [&visit] { visit.cancelButton->click(); });
        });
    }
    QString pressed_on;
    driver.on("FinalPage", [&](WizardPage& page) {
        window.widget.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.widget));
        // The key comes from the button's mnemonic (Alt and its underlined letter), so it follows
        // the button's text.
        const QKeyCombination key = QKeySequence::mnemonic(page.previousButton->text())[0];
        // press_key returns the name of the widget that had the focus. An empty name means the key
        // reached no widget.
        pressed_on = ui_support::press_key(&window.widget, key.key(), key.keyboardModifiers());
    });
    driver.on("TestOptionPage", [](WizardPage& page) { page.cancelButton->click(); });
    tool_wizard(window.stack);
    QVERIFY(driver.finished());
    QVERIFY(!pressed_on.isEmpty());
    QVERIFY2(driver.acted.size() >= 2, qPrintable(driver.acted.join(QLatin1Char(' '))));
    // Only the last two acts are checked, since the pages before them differ between rows.
    QCOMPARE(driver.acted.mid(driver.acted.size() - 2), (QStringList{"FinalPage", "TestOptionPage"}));
    QVERIFY(read_all(card_path) == original);
}

void CardFlowsTest::arrows_on_the_drive_list_choose_the_drive_data()
{
    QTest::addColumn<QList<int>>("keys"); // pressed on the list before Return
    QTest::addColumn<int>("chosen");      // the card the task names
    QTest::newRow("Return alone: the card chosen at first") << QList<int>{} << 0;
    // With two cards, Down from the first chooses the second. A second Down stays on the last
    // card, so chosen is 1 in that row too.
    QTest::newRow("Down: the next card") << QList<int>{Qt::Key_Down} << 1;
    QTest::newRow("Down, then Up: back to the first") << QList<int>{Qt::Key_Down, Qt::Key_Up} << 0;
    QTest::newRow("Down past the last: the last") << QList<int>{Qt::Key_Down, Qt::Key_Down} << 1;
}

// The drive list opens with the focus on the list, on the card chosen: the
// arrows choose another and Return presses Next (with the focus on Next,
// Down moved it to Cancel and Return ended the task).
void CardFlowsTest::arrows_on_the_drive_list_choose_the_drive()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, chosen);
    VDrive second;
    const QString second_path = dir->filePath(QStringLiteral("spare.img"));
    // The second card is a copy of the first, so only its name tells the two apart in the
    // confirmation.
    QVERIFY(QFile::copy(card_path, second_path));
    QVERIFY(second.load_from(second_path));
    const QList<VDrive> cards{card, second};
    // This replaces the list installed by use_card() for the rest of this test; cleanup clears it.
    set_drive_list_source([cards](bool) {
        VDriveList list;
        for (const VDrive& drive : cards)
            list << drive;
        return list;
    });
    WizardWindow window;
    PageDriver driver(window);
    QStringList focus;
    driver.on("ToolPage", [](WizardPage& page) {
        tool(page).eraseButton->setChecked(true);
        page.nextButton->click();
    });
    driver.on("DriveListPage", [&](WizardPage&) {
        // Each press records the focused widget's name, so the list must keep the focus through
        // every arrow.
        for (int key : keys)
            focus << ui_support::press_key(&window.widget, Qt::Key(key));
        // Refused, the erase goes back to the list and writes nothing.
        DialogScript::answer_box(QMessageBox::No);
        focus << ui_support::press_key(&window.widget, Qt::Key_Return);
    });
    driver.on("DriveListPage", [](WizardPage& page) { page.cancelButton->click(); });
    tool_wizard(window.stack);
    QVERIFY(driver.finished());
    // One entry per arrow key plus one for the Return, each naming drivelistView.
    QCOMPARE(focus, QStringList(QList<QString>(keys.size() + 1, QStringLiteral("drivelistView"))));
    const QList<DialogScript::Box> boxes = DialogScript::boxes();
    QCOMPARE(boxes.size(), 1);
    const QString name = cards[chosen].nice_name().toHtmlEscaped();
    // With two cards, 1 - chosen is the other one, which must not appear in the confirmation.
    const QString other = cards[1 - chosen].nice_name().toHtmlEscaped();
    QVERIFY2(boxes.first().text.contains(QStringLiteral("erase drive %1?").arg(name)), qPrintable(boxes.first().text));
    QVERIFY(!boxes.first().text.contains(other));
    QVERIFY(read_all(card_path) == original);
    QVERIFY(read_all(second_path) == original);
}

void CardFlowsTest::busy_card_data()
{
    QTest::addColumn<bool>("erase");
    QTest::newRow("erase") << true;
    QTest::newRow("read/write test") << false;
}

void CardFlowsTest::busy_card()
{
    QFETCH(bool, erase);
    // Writes to the card fail as busy, but reads still work.
    faults->busy_for_writing = true;
    WizardWindow window;
    PageDriver driver(window);
    Closing closing;
    // Yes to the confirmation, then OK: the card cannot be reached.
    choose_tool(driver, erase ? Tool::Erase : Tool::ReadWriteTest, {QMessageBox::Yes, QMessageBox::Ok});
    if (!erase)
        driver.on("FinalPage", finish(closing));
    tool_wizard(window.stack);
    QVERIFY(driver.finished());
    QCOMPARE(DialogScript::boxes().size(), 2);
    // The first box is the confirmation and the second is the access error.
    const DialogScript::Box box = DialogScript::boxes().at(1);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY(box.text.contains(QStringLiteral("couldn't access the card")));
    QVERIFY2(box.informative_text.contains(QStringLiteral("Device or resource busy")), qPrintable(box.informative_text));
    if (!erase) {
        // No figures of a test that never ran.
        QVERIFY(closing.header.contains(QStringLiteral("could not be tested")));
        QCOMPARE(closing.icon, QStringLiteral("ToolPage_testErrorsLabel"));
        QVERIFY(closing.text.contains(QStringLiteral("Device or resource busy")));
        // No table of counts, as there are no figures for a test that never ran.
        QVERIFY(!closing.text.contains(QStringLiteral("<table")));
    }
    QVERIFY(read_all(card_path) == original);
}

void CardFlowsTest::confirmation_names_the_drive_data()
{
    QTest::addColumn<bool>("erase");
    QTest::newRow("erase") << true;
    QTest::newRow("read/write test") << false;
}

// Before it writes, the confirmation names the card reader's maker and
// model, the card's volume label, its device and its mount, each as text
// however it reads as markup.
void CardFlowsTest::confirmation_names_the_drive()
{
    QFETCH(bool, erase);
    using test_support::FakeMachine;
    // FakeMachine builds a device tree in the temporary folder and installs it, so drive loading
    // reads this description instead of the host's devices.
    FakeMachine machine(dir->filePath(QStringLiteral("machine")));
    const qint64 sectors = card_size / 512;
    // Disk sdz: card_size / 512 = 8192 sectors, device number 250:0.
    machine.disk(QStringLiteral("sdz"), QStringLiteral("pci0/usb1/1-1/host9/target9:0:0/9:0:0:0"), sectors, true, 250,
                 0);
    // Partition sdz1 is 250:1, with filesystem, vendor, model and label properties whose values
    // contain markup characters.
    machine.partition(QStringLiteral("sdz"), QStringLiteral("sdz1"), sectors, 250, 1,
                      {QStringLiteral("ID_FS_TYPE=vfat"), QStringLiteral("ID_FS_VERSION=FAT16"),
                       QStringLiteral("ID_VENDOR=Acme&Sons"), QStringLiteral("ID_MODEL=<i>Reader</i>"),
                       QStringLiteral("ID_FS_LABEL=A<b>&C")});
    // The partition is mounted on a path that contains the label, so the label shows in more than
    // one place.
    machine.mounts({test_support::mountinfo(40, QStringLiteral("250:1"), QStringLiteral("/media/user/A<b>&C"),
                                            QStringLiteral("vfat"), QStringLiteral("/dev/sdz1"))});
    machine.swaps({});
    machine.install();
    // The fake is removed on every exit from the test.
    const auto uninstall = qScopeGuard([] { FakeMachine::uninstall(); });
    VDrive reader;
    // The drive is loaded by its kernel name, which the fake tree answers.
    QVERIFY(reader.load_from(QStringLiteral("sdz1")));
    set_drive_list_source([reader](bool) {
        VDriveList list;
        list << reader;
        return list;
    });

    // No: nothing is written; the erase goes back, the test tells so.
    WizardWindow window;
    PageDriver driver(window);
    Closing closing;
    // No is queued, so nothing is written: the erase goes back to the list and the test ends on
    // its summary.
    choose_tool(driver, erase ? Tool::Erase : Tool::ReadWriteTest, {QMessageBox::No});
    if (erase)
        driver.on("DriveListPage", [](WizardPage& page) { page.cancelButton->click(); });
    else
        driver.on("FinalPage", finish(closing));
    tool_wizard(window.stack);
    QVERIFY(driver.finished());
    QCOMPARE(DialogScript::boxes().size(), 1);
    const DialogScript::Box asked = DialogScript::boxes().first();
    const QString shown = asked.text + asked.informative_text;
    // Each line under its heading: the label also shows in the drive's name
    // and mount point, which must not stand in for its own line.
    const auto line = [](const char* heading, const QString& value) {
        // The heading is looked up through the same translation context the page uses, so the
        // expected lines follow whatever translation is active.
        return QCoreApplication::translate("VisitDrivePage", heading).arg(value);
    };
    // Each expected line must be a whole piece between <br> separators, not just a substring
    // somewhere in the box.
    const QStringList lines = shown.split(QStringLiteral("<br>"));
    for (const QString& expected :
         {line("Device: %1", QStringLiteral("/dev/sdz1")),
          line("Model: %1", QStringLiteral("Acme&amp;Sons &lt;i&gt;Reader&lt;/i&gt;")),
          line("Size: %1", reader.str_size().toHtmlEscaped()), line("Label: %1", QStringLiteral("A&lt;b&gt;&amp;C"))})
        QVERIFY2(lines.contains(expected), qPrintable(expected + QStringLiteral(" in ") + shown));
    // The drive's name shows the escaped label together with the kernel name.
    QVERIFY2(shown.contains(QStringLiteral("A&lt;b&gt;&amp;C (sdz1)")), qPrintable(shown));
    // No raw markup from the device's properties may reach the box.
    for (const QString& markup : {QStringLiteral("<b>&C"), QStringLiteral("<i>Reader")})
        QVERIFY2(!shown.contains(markup), qPrintable(shown));
    QVERIFY(read_all(card_path) == original);
}

void CardFlowsTest::read_write_test_shows_its_failures()
{
    // Sector 700 starts at 700·512 = 358,400 = 0x57800, which is the read error offset expected in
    // the details.
    faults->bad_sectors = {700};
    // chunk·5 is expected as offset 00140000, which means chunk is 0x40000 (262,144 bytes) and the
    // card holds 16 chunks.
    faults->bad_write_chunks = {chunk * 5};
    Closing closing;
    QVERIFY(run_tool(Tool::ReadWriteTest, closing, true));
    QCOMPARE(DialogScript::boxes().size(), 1);
    // The read/write confirmation has its own wording for the button that goes on.
    QVERIFY(DialogScript::boxes().first().button_texts.contains(QStringLiteral("&Overwrite and test")));
    QVERIFY(closing.header.contains(QStringLiteral("Errors were found during the test.")));
    QVERIFY(closing.header.contains(QStringLiteral("#FF0000")));
    QCOMPARE(closing.icon, QStringLiteral("ToolPage_testErrorsLabel"));
    // Both counts in red: the unreadable sector (once per pattern read back)
    // and the chunk that could not be written (once per pattern).
    QCOMPARE(colour_of(row_of(closing.text, QStringLiteral("Read errors"))), QStringLiteral("ff0000"));
    QVERIFY(value_of(row_of(closing.text, QStringLiteral("Read errors"))).toInt() > 0);
    QCOMPARE(colour_of(row_of(closing.text, QStringLiteral("Write errors"))), QStringLiteral("ff0000"));
    // One write error for each pattern written gives 2, so the test writes two patterns.
    QCOMPARE(value_of(row_of(closing.text, QStringLiteral("Write errors"))), QStringLiteral("2"));
    // The thank-you line is hidden when errors were found.
    QVERIFY(!closing.thanks);
    QVERIFY(closing.details_button);
    QVERIFY2(closing.details.contains(QStringLiteral("Write error at 00140000: ")), qPrintable(closing.details));
    QVERIFY(closing.details.contains(QStringLiteral("Read error at 00057800: ")));
    // The rest of the card ends up zeroed.
    QVERIFY(read_all(card_path).left(chunk * 5) == QByteArray(chunk * 5, '\0'));
}

void CardFlowsTest::read_back_mismatch_is_listed()
{
    // The chunk at 2·0x40000 = 0x80000 gives back different data when it is read, so only the
    // comparison can catch it.
    faults->changing_chunk = chunk * 2;
    Closing closing;
    QVERIFY(run_tool(Tool::ReadWriteTest, closing, true));
    // Writes all succeeded, so that count is green (008000) while the read count is red.
    QCOMPARE(colour_of(row_of(closing.text, QStringLiteral("Write errors"))), QStringLiteral("008000"));
    QCOMPARE(colour_of(row_of(closing.text, QStringLiteral("Read errors"))), QStringLiteral("ff0000"));
    QVERIFY2(closing.details.contains(
                 QStringLiteral("Read error at 00080000: the data read back differs from the data written")),
             qPrintable(closing.details));
}

void CardFlowsTest::read_only_test_without_errors()
{
    Closing closing;
    QVERIFY(run_tool(Tool::ReadTest, closing));
    // A read test shows no box, since it changes nothing on the card.
    QCOMPARE(DialogScript::boxes().size(), 0); // reading asks nothing
    QVERIFY(closing.header.contains(QStringLiteral("Tidewhistle has finished testing the card.")));
    QCOMPARE(closing.icon, QStringLiteral("ToolPage_testLabel"));
    QCOMPARE(colour_of(row_of(closing.text, QStringLiteral("Read errors"))), QStringLiteral("008000"));
    QCOMPARE(value_of(row_of(closing.text, QStringLiteral("Read errors"))), QStringLiteral("0"));
    // A read test shows only a read count.
    QVERIFY(!closing.text.contains(QStringLiteral("Write errors")));
    QVERIFY(closing.thanks);
    // With no errors there are no details to show, so the button stays hidden.
    QVERIFY(!closing.details_button);
    QVERIFY(read_all(card_path) == original);
}

void CardFlowsTest::refused_read_write_test_reports_no_figures()
{
    // Errors of an earlier test must not show as this one's.
    faults->bad_sectors = {8, 9};
    {
        Closing closing;
        // A separate wizard run, with its own window and driver, inside this block.
        QVERIFY(run_tool(Tool::ReadTest, closing));
        QCOMPARE(colour_of(row_of(closing.text, QStringLiteral("Read errors"))), QStringLiteral("ff0000"));
    }
    Closing closing;
    // No is queued for the read/write confirmation.
    QVERIFY(run_tool(Tool::ReadWriteTest, closing, false, QList<QMessageBox::StandardButton>{QMessageBox::No}));
    QVERIFY(closing.header.contains(QStringLiteral("The card was not tested.")));
    // No tick over a test that did not run.
    QCOMPARE(closing.icon, QStringLiteral("ToolPage_untestedLabel"));
    QVERIFY(!closing.text.contains(QStringLiteral("<table")));
    QVERIFY(!closing.details_button);
    QVERIFY(read_all(card_path) == original);
}

void CardFlowsTest::cancel_during_each_operation_data()
{
    QTest::addColumn<QString>("task");
    // A backup stopped by Cancel shows a box about the partial file instead of a closing page.
    QTest::addColumn<bool>("summary"); // a closing page follows
    QTest::newRow("backup") << "backup" << false;
    QTest::newRow("erase") << "erase" << true;
    QTest::newRow("read test") << "read" << true;
    QTest::newRow("read/write test") << "readwrite" << true;
}

void CardFlowsTest::cancel_during_each_operation()
{
    QFETCH(QString, task);
    QFETCH(bool, summary);
    // A delay on each I/O call keeps every operation running long enough for Cancel.
    faults->delay_ms = 40;
    // A read of the card held at the Cancel, as on a failing card: the
    // interface thread never waits for the walk meanwhile (an erase only
    // writes).
    const bool hold = task != QLatin1String("erase");
    std::atomic<int> waits_while_held{0};
    // Counts each wait made on the interface thread while a held read is in progress. Any count
    // above zero means the interface blocked on the worker.
    set_wait_observer([&](QThread*) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread() && faults->hold_reads
            && faults->reads_in_progress.load() > 0)
            ++waits_while_held;
    });
    // Releases any held read and removes the observer on every exit, so no worker stays stuck
    // after a failure.
    const auto unobserve = qScopeGuard([&] {
        faults->hold_reads = false;
        set_wait_observer({});
    });
    WizardWindow window;
    PageDriver driver(window);
    Closing closing;
    int cancel_clicks = 0;
    const auto cancel = [&](WizardPage& page) {
        auto& visit = static_cast<VisitDrivePage&>(page);
        // The Cancel sequence starts once some progress shows.
        when(&page, [&visit] { return visit.progressBar->value() > 0; }, [&] {
            // From here on, reads block inside the fault hook until hold_reads is cleared.
            faults->hold_reads = hold;
            // For tasks that read, Cancel waits until a read is actually held, so the click
            // arrives while the worker is blocked.
            when(&visit, [&] { return !hold || faults->reads_in_progress.load() > 0; }, [&] {
                visit.cancelButton->click();
                ++cancel_clicks;
                // Nothing more to press while the work stops.
                QVERIFY(!visit.cancelButton->isEnabled());
                // The read returns once the interface has taken the Cancel in.
                QTimer::singleShot(300, [&] { faults->hold_reads = false; });
            });
        });
    };
    if (task == QLatin1String("backup")) {
        // OK to the box that names the partial file.
        choose_backup(driver, dir->filePath(QStringLiteral("cancelled.img")), QMessageBox::Ok);
        driver.on("SaveImagePage", cancel);
        image_wizard(window.stack);
    } else {
        choose_tool(driver, task == QLatin1String("erase") ? Tool::Erase
                            : task == QLatin1String("read") ? Tool::ReadTest
                                                            : Tool::ReadWriteTest);
        driver.on("VisitDrivePage", cancel);
        if (summary)
            driver.on("FinalPage", finish(closing));
        tool_wizard(window.stack);
    }
    QVERIFY(driver.finished());
    // Cancel is pressed exactly once, which shows the nested when() did not run twice.
    QCOMPARE(cancel_clicks, 1);
    QCOMPARE(waits_while_held.load(), 0);
    // Every queued answer was used, so no box expected by the test failed to appear.
    QCOMPARE(DialogScript::pending_box_answers(), 0);
    // After the run the library holds the drive closed.
    QVERIFY(!lib->is_drive_open());
    if (summary) {
        QVERIFY2(closing.header.contains(QStringLiteral("cancelled before the end of the card")),
                 qPrintable(closing.header));
        // No green figures on a cancelled summary.
        QVERIFY(!closing.text.contains(QStringLiteral("#008000")));
    }
}

void CardFlowsTest::stopped_writing_task_says_how_far_data()
{
    QTest::addColumn<bool>("erase");
    QTest::addColumn<int>("stop_in_chunk"); // Cancel while its writes run
    QTest::addColumn<bool>("refused");      // the card refuses every write
    // With 16 chunks, as the offsets in read_write_test_shows_its_failures imply, the erase rows
    // stop in chunks 0, 8 and 14.
    const int chunks = int(card_size / chunk);
    QTest::newRow("erase stopped in its first chunk") << true << 0 << false;
    QTest::newRow("erase stopped midway") << true << chunks / 2 << false;
    QTest::newRow("erase stopped near the end") << true << chunks - 2 << false;
    QTest::newRow("read/write test stopped midway") << false << chunks / 2 << false;
    // In these rows every write fails, so nothing reaches the card before Cancel.
    QTest::newRow("erase of a card that takes no write") << true << 3 << true;
    QTest::newRow("read/write test of a card that takes no write") << false << 3 << true;
}

// An erase or read/write test stopped before the end of the card ends on a
// closing page that says how much of the card it overwrote, counted from
// what was really written; when nothing was, it says so.
void CardFlowsTest::stopped_writing_task_says_how_far()
{
    QFETCH(bool, erase);
    QFETCH(int, stop_in_chunk);
    QFETCH(bool, refused);
    if (refused) {
        // Marks every chunk start, 0, chunk, 2·chunk and so on, as failing to write.
        for (qint64 at = 0; at < card_size; at += chunk)
            faults->bad_write_chunks.insert(at);
    }
    // Writes block from this chunk's start until released; writes_held tells when one is blocked.
    faults->hold_writes_from = stop_in_chunk * chunk;
    WizardWindow window;
    PageDriver driver(window);
    Closing closing;
    choose_tool(driver, erase ? Tool::Erase : Tool::ReadWriteTest);
    driver.on("VisitDrivePage", [this](WizardPage& page) {
        // Cancel is pressed only once a write is actually held, so the stopping point is exact.
        when(&page, [this] { return faults->writes_held.load(); }, [&page] { page.cancelButton->click(); });
    });
    driver.on("FinalPage", finish(closing));
    tool_wizard(window.stack);
    QVERIFY(driver.finished());

    // The chunk being written when Cancel came is the last.
    const qint64 written = refused ? 0 : (stop_in_chunk + 1) * chunk;
    const QByteArray left = read_all(card_path);
    // A read/write test stopped midway also leaves its finished chunks zeroed, so one check serves
    // both tasks.
    QVERIFY(left.left(written) == QByteArray(written, '\0'));
    QVERIFY(left.mid(written) == original.mid(written));
    const char* context = erase ? "ErasePage" : "TestPage";
    QVERIFY2(closing.header.contains(QStringLiteral("cancelled before the end of the card")), qPrintable(closing.header));
    // The closing texts are compared through their translation contexts, so the checks hold under
    // any loaded translation.
    const QString nothing = QCoreApplication::translate(context, "Nothing was written to the card.");
    if (written == 0) {
        QVERIFY2(closing.text.contains(nothing), qPrintable(closing.text));
        QVERIFY(!closing.text.contains(QStringLiteral("gone")));
    } else {
        const QString how_far = erase
            ? QCoreApplication::translate("ErasePage", "Tidewhistle wrote zeros over the card from its start up to %1: "
                                                       "the data stored there is gone. The rest of the card still "
                                                       "holds its old data.")
            : QCoreApplication::translate("TestPage", "Tidewhistle wrote over the card from its start up to %1: the "
                                                      "data stored there is gone.");
        // The same size string the page builds: the short size, then the byte count with locale
        // grouping from %L2.
        const QString size = QStringLiteral("%1 (%L2 bytes)").arg(LibTidewhistle::str_size(written)).arg(written);
        QVERIFY2(closing.text.contains(how_far.arg(size)), qPrintable(closing.text));
        QVERIFY(!closing.text.contains(nothing));
    }
    QVERIFY(!closing.text.contains(QStringLiteral("success")));
}

void CardFlowsTest::erase_stopped_after_its_last_write_data()
{
    QTest::addColumn<bool>("in_flush"); // Cancel while the writes are flushed, else while the last one runs
    QTest::newRow("stopped while its writes are flushed") << true;
    QTest::newRow("stopped while it writes its last chunk") << false;
}

// Cancel that comes once every byte is on its way to the card stops
// nothing: the card is erased whole, and the closing page says so.
void CardFlowsTest::erase_stopped_after_its_last_write()
{
    QFETCH(bool, in_flush);
    if (in_flush)
        faults->hold_flush = true;
    else
        faults->hold_writes_from = (card_size - 1) / chunk * chunk;
    WizardWindow window;
    PageDriver driver(window);
    Closing closing;
    choose_tool(driver, Tool::Erase);
    driver.on("VisitDrivePage", [this, in_flush](WizardPage& page) {
        // Cancel is pressed once the flush is held or the last write is held, as the row chooses.
        when(
            &page, [this, in_flush] { return in_flush ? faults->flush_held.load() : faults->writes_held.load(); },
            [&page] { page.cancelButton->click(); });
    });
    driver.on("FinalPage", finish(closing));
    tool_wizard(window.stack);
    QVERIFY(driver.finished());
    // Every byte of the card is zero, so Cancel stopped nothing.
    QVERIFY(read_all(card_path) == QByteArray(card_size, '\0'));
    QVERIFY2(closing.text.contains(QCoreApplication::translate(
                 "ErasePage", "<b>Card was successfully erased.</b><br><br>The card is now totally empty.")),
             qPrintable(closing.text));
    // None of the partial-erase wording may appear, neither in the header nor in the text.
    for (const QString& partly : {QCoreApplication::translate("ErasePage", "The card was only partly erased."),
                                  QStringLiteral("still holds its old data"), QStringLiteral("before the end")})
        QVERIFY2(!(closing.header + closing.text).contains(partly), qPrintable(closing.header + closing.text));
}

void CardFlowsTest::closing_the_window_during_a_task_data()
{
    QTest::addColumn<QString>("task");
    // Stored as int, since the data columns hold plain types; 0 stands for no question at all.
    QTest::addColumn<int>("answer"); // to the question the close brings, 0 when none may come
    QTest::newRow("erase, stopped") << "erase" << int(QMessageBox::Yes);
    QTest::newRow("erase, kept running") << "erase" << int(QMessageBox::No);
    QTest::newRow("read/write test, stopped") << "read/write test" << int(QMessageBox::Yes);
    QTest::newRow("read/write test, kept running") << "read/write test" << int(QMessageBox::No);
    QTest::newRow("read test: it writes nothing") << "read test" << 0;
}

// Closing the window (Alt+F4) while a task writes over the card asks first,
// as Cancel's work would otherwise end without a word. Stopped, the task
// ends on its closing page, which says how far it wrote over the card, as
// far as the card really changed, and the window closes after it. Kept
// running, the task goes on to its end and the window stays. A task that
// writes nothing stops and closes at once.
void CardFlowsTest::closing_the_window_during_a_task()
{
    QFETCH(QString, task);
    QFETCH(int, answer);
    const bool erase = task == QLatin1String("erase");
    const bool stop = answer == QMessageBox::Yes;
    // Half of the card's chunks, so the stop falls in the middle of the card.
    const int stop_in_chunk = int(card_size / chunk) / 2;
    if (stop)
        faults->hold_writes_from = stop_in_chunk * chunk;
    else
        faults->delay_ms = 20;
    WizardWindow window;
    PageDriver driver(window);
    Closing closing;
    choose_tool(driver, erase ? Tool::Erase : task == QLatin1String("read test") ? Tool::ReadTest : Tool::ReadWriteTest);
    driver.on("VisitDrivePage", [&](WizardPage& page) {
        const auto started = [&page, this, stop] {
            // For a stop, the close waits until a write is held, which fixes how far the card
            // changed. Otherwise it waits until some progress shows.
            return stop ? faults->writes_held.load() : static_cast<VisitDrivePage&>(page).progressBar->value() > 0;
        };
        when(&page, started, [&, answer] {
            // The answer to the close's question is queued before close(), which opens the box.
            if (answer)
                DialogScript::answer_box(QMessageBox::StandardButton(answer));
            window.widget.close();
        });
    });
    // The read test gets no FinalPage act, since it closes at once with no summary.
    if (answer)
        driver.on("FinalPage", finish(closing));
    tool_wizard(window.stack);
    QVERIFY(driver.finished());
    QCOMPARE(DialogScript::pending_box_answers(), 0);
    QVERIFY(!lib->is_drive_open());
    // Stopped or never asked, the window closes; kept running, it stays.
    QCOMPARE(window.widget.isVisible(), answer == QMessageBox::No);

    const QList<DialogScript::Box> boxes = DialogScript::boxes();
    QCOMPARE(boxes.size(), answer ? 2 : 0); // the confirmation before the task, the close's question
    if (answer) {
        const DialogScript::Box& asked = boxes.last();
        QCOMPARE(asked.icon, QMessageBox::Warning);
        QCOMPARE(asked.text, QStringLiteral("<b>Tidewhistle is still writing to the card.</b>"));
        QVERIFY2(asked.informative_text.contains(QStringLiteral("will tell how far it wrote, then close")),
                 qPrintable(asked.informative_text));
        QCOMPARE(asked.default_button, QMessageBox::No);
        // Escape gives No as well, so dismissing the question keeps the task running.
        QCOMPARE(asked.escape_button, QMessageBox::No);
        QVERIFY(asked.button_texts.contains(QStringLiteral("&Stop")));
    }
    const QByteArray left = read_all(card_path);
    if (!answer) {
        // The read test changes nothing on the card.
        QVERIFY(left == original);
        return;
    }
    if (!stop) {
        // Kept running, erase and read/write test both end with every byte zero.
        QVERIFY(left == QByteArray(card_size, '\0'));
        QVERIFY2(!closing.header.contains(QStringLiteral("cancelled")), qPrintable(closing.header));
        return;
    }
    // The chunk being written when the stop came is the last: the card
    // changed up to its end, and the closing page says so.
    const qint64 written = (stop_in_chunk + 1) * chunk;
    QVERIFY(left.left(written) == QByteArray(written, '\0'));
    QVERIFY(left.mid(written) == original.mid(written));
    QVERIFY2(closing.header.contains(QStringLiteral("cancelled before the end of the card")), qPrintable(closing.header));
    const QString size = QStringLiteral("%1 (%L2 bytes)").arg(LibTidewhistle::str_size(written)).arg(written);
    const QString how_far = erase
        ? QCoreApplication::translate("ErasePage", "Tidewhistle wrote zeros over the card from its start up to %1: "
                                                   "the data stored there is gone. The rest of the card still "
                                                   "holds its old data.")
        : QCoreApplication::translate("TestPage", "Tidewhistle wrote over the card from its start up to %1: the "
                                                  "data stored there is gone.");
    QVERIFY2(closing.text.contains(how_far.arg(size)), qPrintable(closing.text));
}

void CardFlowsTest::unexpected_error_is_answered()
{
    faults->delay_ms = 40;
    WizardWindow window;
    PageDriver driver(window);
    Closing closing;
    // Written by the worker once the page has answered it, so the test can wait for it and read it
    // from both threads.
    std::atomic<int> answer{0};
    choose_tool(driver, Tool::ReadTest);
    driver.on("VisitDrivePage", [&](WizardPage& page) {
        // A code no operation of this page reports, from a worker that
        // waits for the answer.
        auto* worker = new AskingWorker(answer, -14);
        // The worker is deleted through the event loop once its thread finishes.
        QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        worker->start();
        // Cancel is pressed only once the worker has its answer, so the page has answered before
        // the test ends.
        when(&page, [&answer] { return answer.load() != 0; }, [&page] { page.cancelButton->click(); });
    });
    driver.on("FinalPage", finish(closing));
    tool_wizard(window.stack);
    QVERIFY(driver.finished());
    QCOMPARE(answer.load(), -14);
}

void CardFlowsTest::return_walks_each_task_data()
{
    QTest::addColumn<QString>("task");
    // Each entry is the page's class name and the name of the widget that had the focus when
    // Return was pressed.
    QTest::addColumn<QStringList>("focus"); // page:focused widget, for each Return
    // Each confirmation appears twice: refused by Return, then accepted by a queued Yes.
    QTest::addColumn<QStringList>("confirmations"); // the button that goes on, for each
    QTest::addColumn<bool>("card_zeroed");
    using L = QStringList;
    QTest::newRow("backup") << "backup"
                            << L{"DriveListPage:drivelistView", "ImagePage:nextButton", "ImagePage:nextButton",
                                 "FinalPage:nextButton"}
                            << L{"&Overwrite"} << false;
    QTest::newRow("erase") << "erase"
                           << L{"ToolPage:nextButton", "DriveListPage:drivelistView", "DriveListPage:drivelistView",
                                "FinalPage:nextButton"}
                           << L{"&Erase the card"} << true;
    // Refused, the test shows its summary: the tools run again to go on.
    QTest::newRow("read/write test") << "read/write test"
                                     << L{"ToolPage:nextButton", "DriveListPage:drivelistView", "TestOptionPage:nextButton",
                                          "FinalPage:nextButton", "ToolPage:nextButton", "DriveListPage:drivelistView",
                                          "TestOptionPage:nextButton", "FinalPage:nextButton"}
                                     << L{"&Overwrite and test"} << true;
    QTest::newRow("read-only test") << "read-only test"
                                    << L{"ToolPage:nextButton", "DriveListPage:drivelistView", "TestOptionPage:nextButton",
                                         "FinalPage:nextButton"}
                                    << L{} << false;
}

// Return alone, on whatever each page gives the focus, takes each task from
// its first page to its last. A confirmation gets Return on its default
// button, No, which keeps the card (or the file) as it is; the test then
// answers Yes to go on.
void CardFlowsTest::return_walks_each_task()
{
    QFETCH(QString, task);
    QFETCH(QStringList, focus);
    QFETCH(QStringList, confirmations);
    QFETCH(bool, card_zeroed);
    const QString target = dir->filePath(QStringLiteral("backup.cib"));
    QFile older(target);
    QVERIFY(older.open(QIODevice::WriteOnly));
    // A 15-byte file, so the backup has something to overwrite and the test can check that a
    // refusal leaves it as it was.
    older.write("an older backup");
    older.close();

    WizardWindow window;
    PageDriver driver(window);
    QStringList focus_log;
    QByteArray before_yes;
    const auto press = [&](WizardPage& page) {
        // The focused widget's name, as press_key returns it, is recorded after the class name.
        focus_log << QString::fromLatin1(page.metaObject()->className()) + QLatin1Char(':')
                         + ui_support::press_key(&window.widget, Qt::Key_Return);
    };
    // Return refuses the confirmation the next Return brings.
    const auto refuse_then_press = [&](WizardPage& page) {
        // The box that the next Return opens is also closed by a Return key, which presses its
        // default button.
        DialogScript::answer_box_with_key(Qt::Key_Return);
        press(page);
    };
    const auto go_on_then_press = [&](WizardPage& page) {
        // The file or card is read just before Yes is queued, to prove the refusal changed
        // nothing.
        before_yes = read_all(task == "backup" ? target : card_path);
        DialogScript::answer_box(QMessageBox::Yes);
        press(page);
    };
    if (task == "backup") {
        driver.on("DriveListPage", press);
        driver.on("ImagePage", [&](WizardPage& page) {
            static_cast<ImagePage&>(page).imageEdit->setText(target);
            // The overwrite question comes and goes inside the page.
            refuse_then_press(page);
            go_on_then_press(page);
        });
    } else {
        driver.on("ToolPage", [&](WizardPage& page) {
            (task == "erase" ? tool(page).eraseButton : tool(page).testButton)->setChecked(true);
            press(page);
        });
        if (task == "erase") {
            // The visit page asks before it starts, then goes back on No.
            driver.on("DriveListPage", refuse_then_press);
            driver.on("DriveListPage", go_on_then_press);
        } else {
            const auto choose_mode = [&](PageDriver::Act then) {
                // `then` is copied into the act, since the act returned here runs after
                // choose_mode has returned.
                return [&, then](WizardPage& page) {
                    auto& option = static_cast<TestOptionPage&>(page);
                    (task == "read/write test" ? option.readwriteButton : option.readButton)->setChecked(true);
                    then(page);
                };
            };
            driver.on("DriveListPage", press);
            if (task == "read/write test") {
                // The first test run: the confirmation is refused, and the run ends on the
                // summary.
                driver.on("TestOptionPage", choose_mode(refuse_then_press));
                driver.on("FinalPage", press);
                // Acts for the second run, registered under the same page names, so they fire on
                // the second visits.
                driver.on("ToolPage", press);
                driver.on("DriveListPage", press);
                driver.on("TestOptionPage", choose_mode(go_on_then_press));
            } else {
                driver.on("TestOptionPage", choose_mode(press));
            }
        }
    }
    driver.on("FinalPage", press);
    if (task == "backup") {
        image_wizard(window.stack);
    } else {
        tool_wizard(window.stack);
        // A refused read/write test ends the first run, so a second run takes the test to its end.
        if (task == "read/write test")
            tool_wizard(window.stack);
    }
    // Compared before finished(), so a wrong focus path shows its log as the failure message.
    QVERIFY2(focus_log == focus, qPrintable(focus_log.join(QLatin1Char(' '))));
    QVERIFY(driver.finished());

    const QList<DialogScript::Box> boxes = DialogScript::boxes();
    QCOMPARE(boxes.size(), 2 * confirmations.size());
    for (int i = 0; i < confirmations.size(); ++i) {
        const DialogScript::Box& refused = boxes[2 * i];
        QCOMPARE(refused.default_button, QMessageBox::No);
        // Return pressed the default button, No.
        QCOMPARE(refused.key_button, QMessageBox::No);
        QVERIFY2(refused.button_texts.contains(confirmations[i]), qPrintable(refused.button_texts.join(QLatin1Char('|'))));
        // The accepted box asks the same question as the refused one.
        QCOMPARE(boxes[2 * i + 1].text, refused.text);
    }
    // Refused, nothing was written.
    if (task == "backup")
        QCOMPARE(before_yes, QByteArray("an older backup"));
    else if (!confirmations.isEmpty())
        QVERIFY(before_yes == original);
    const QByteArray card_after = read_all(card_path);
    if (card_zeroed)
        QVERIFY(card_after == QByteArray(card_size, '\0'));
    else
        QVERIFY(card_after == original);
    if (task == "backup") {
        VDrive loaded;
        // The backup written after Yes loads back as a card image of the card's size.
        QVERIFY(loaded.load_from(target));
        QCOMPARE(loaded.size, card_size);
    }
}

void CardFlowsTest::time_and_speed_labels_data()
{
    QTest::addColumn<int>("remaining");
    QTest::addColumn<int>("speed");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::newRow("83 s at 1.5 MB/s") << 83 << 1'500'000 << "00:01:23 remaining"
                                      << LibTidewhistle::str_size(1'500'000) + "/s";
    // 25 hours shows as 25:00:00, so the hours are not cut at 24.
    QTest::newRow("25 hours") << 25 * 3600 << 2000 << "25:00:00 remaining" << LibTidewhistle::str_size(2000) + "/s";
    QTest::newRow("0 s") << 0 << 40'000'000 << "00:00:00 remaining" << LibTidewhistle::str_size(40'000'000) + "/s";
    // With neither a time nor a speed measured, both labels stay empty.
    QTest::newRow("nothing measured yet") << 0 << 0 << "" << "";
}

void CardFlowsTest::time_and_speed_labels()
{
    QFETCH(int, remaining);
    QFETCH(int, speed);
    QFETCH(QString, left);
    QFETCH(QString, right);
    // A page built on its own, with no wizard and no operation, to check only its labels.
    VisitDrivePage page(QPixmap(), QStringLiteral("Testing card"), QString(), QPixmap(), QPixmap());
    // The page reads the remaining time and speed from the library's fields.
    lib->remaining = remaining;
    lib->speed = speed;
    // Once a second, with or without progress.
    page.autoconnect();
    // 2500 ms allows for two one-second ticks.
    QVERIFY(QTest::qWaitFor([&] { return page.leftLabel->text() == left && page.rightLabel->text() == right; }, 2500));
    // Disconnected before the page is destroyed, so no tick reaches it afterwards.
    page.autodisconnect();
}

void CardFlowsTest::error_lines_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<qlonglong>("sector");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("line");
    // Code -1 is a read error and -2 a write error. Sector 1000 is at 512,000 bytes, shown as
    // 0007d000.
    QTest::newRow("read") << -1 << 1000LL << "Input/output error" << "Read error at 0007d000: Input/output error";
    QTest::newRow("write") << -2 << 1000LL << "No space left on device"
                           << "Write error at 0007d000: No space left on device";
    // With no message, a read error gives the mismatch wording. Sector 3 is at 1536 = 0x600.
    QTest::newRow("read-back mismatch") << -1 << 3LL << ""
                                        << "Read error at 00000600: the data read back differs from the data written";
    // Sector 2^33 is at 2^42 bytes, 0x40000000000, eleven hex digits, so the offset is not limited
    // to eight digits.
    QTest::newRow("past 4 GiB") << -1 << (1LL << 33) << "Input/output error"
                                << "Read error at 40000000000: Input/output error";
}

void CardFlowsTest::error_lines()
{
    QFETCH(int, code);
    QFETCH(qlonglong, sector);
    QFETCH(QString, message);
    QFETCH(QString, line);
    VisitDrivePage page(QPixmap(), QStringLiteral("Testing card"), QString(), QPixmap(), QPixmap());
    // The message list is hidden until the first error.
    QVERIFY(page.messageWidget->isHidden());
    page.error_handler(message, code, QVariant(sector));
    // A second error at the next sector adds a second row rather than replacing the first.
    page.error_handler(message, code, QVariant(sector + 1));
    QCOMPARE(page.critical_messages.size(), 2);
    QCOMPARE(page.critical_messages.first(), line);
    QVERIFY(!page.messageWidget->isHidden());
    QCOMPARE(page.messageWidget->rowCount(), 2);
}

QTEST_MAIN(CardFlowsTest)
#include "test_card_flows.moc"
