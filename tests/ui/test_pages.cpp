// The simple pages in a test wizard: the drive list page over drive lists of
// our own (choosing a listed card image, loading one through the scripted
// file dialog, Refresh keeping the choice, the empty-list warning, going
// back, Previous and Cancel), the tool, test option and yes/no pages as one
// table of choices and ways out, and the final page.

#include "library/drive_lists.h"
#include "library/lib_tidewhistle.h"
#include "platform/url_opener.h"
#include "page_driver.h"
#include "sample_drives.h"
#include "ui_support.h"
#include "widgets/about_box.h"
#include "widgets/command_line.h"
#include "widgets/dialog_script.h"
#include "widgets/drive_list_model.h"
#include "widgets/list_view.h"
#include "widgets/url_label.h"
#include "widgets/web_addresses.h"
#include "wizard/drive_list_page.h"
#include "wizard/final_page.h"
#include "wizard/recovery_final_page.h"
#include "wizard/test_option_page.h"
#include "wizard/tool_page.h"
#include "wizard/wizard.h"
#include "wizard/yes_no_page.h"

#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using test_support::make_drive;

namespace {

using Window = ui_support::WizardWindow;
using ui_support::when_running;

// Runs `run` (which calls a page's exec) with `act` run inside the page's loop.
template <typename Result>
Result run_page(WizardPage& page, const std::function<void()>& act, const std::function<Result()>& run)
{
    // The action is registered before run(), because run() blocks in the page's loop until a
    // button ends it, and in these tests the action is what presses that button.
    when_running(page, act);
    return run();
}

QString header_text(const WizardPage& page)
{
    // Tests compare this against "<h3>title</h3>subtitle", the form the pages give their header.
    return page.titleLabel->text();
}

} // namespace

// Each private slot is a Qt Test function; a slot ending in _data fills the rows its namesake
// reads with QFETCH, and init and cleanup run around every row.
class PagesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void drive_list_ways_out_data();
    void drive_list_ways_out();
    void drive_list_loads_a_card_image_data();
    void drive_list_loads_a_card_image();
    void drive_list_refuses_a_file_that_does_not_open_data();
    void drive_list_refuses_a_file_that_does_not_open();
    void refresh_keeps_the_chosen_drive_data();
    void refresh_keeps_the_chosen_drive();
    void empty_list_warns_once_per_rescan();
    void going_back_keeps_the_list();
    void next_follows_the_selection();
    void physical_switch_and_image_button_data();
    void physical_switch_and_image_button();

    void question_pages_data();
    void question_pages();
    void question_pages_keep_their_choice();
    void final_page();
    void reveal_the_folder_data();
    void reveal_the_folder();

private:
    // Recreated in init and reset in cleanup, so each test row gets a scope of its own.
    std::unique_ptr<ui_support::UiTestScope> scope;
    // What the installed drive list source returns; tests change it between scans to simulate
    // drives arriving or leaving.
    VDriveList drives;
    // Counts every call of the drive list source, so tests can tell when the page rescans and when
    // it keeps its list.
    int scans = 0;
    // The physical flag of each scan in call order, compared against the -physical command line
    // switch.
    QList<bool> physical_asked;
};

void PagesTest::init()
{
    scope = std::make_unique<ui_support::UiTestScope>();
    drives.clear();
    // Row 0 is a fixed disk, row 1 a removable EXT4 drive, row 2 a removable FAT32 drive, and row
    // 3 a card image; the data tables' row numbers and expected names refer to this order.
    drives << make_drive("sda", VDrive::PhysicalDrive, false, "") << make_drive("sdc1", VDrive::LogicalDrive, true, "EXT4")
           << make_drive("sdb1", VDrive::LogicalDrive, true, "FAT32")
           << make_drive("/tmp/old.cib", VDrive::ImageDrive, true, "");
    scans = 0;
    physical_asked.clear();
    // The lambda returns drives by value at each call, so a change made to drives before Refresh
    // shows up in the next scan.
    set_drive_list_source([this](bool physical) {
        ++scans;
        physical_asked.append(physical);
        return drives;
    });
}

void PagesTest::cleanup()
{
    // Drops the lambda that captures this, so no scan reaches a finished test; the command line
    // reset undoes set_command_line_arguments.
    set_drive_list_source({});
    reset_command_line_arguments();
    scope.reset();
}

void PagesTest::drive_list_ways_out_data()
{
    QTest::addColumn<QString>("action");
    // With -1 nothing is clicked in the list, so Next takes the page's own preselection, which is
    // sdb1 in the first row.
    QTest::addColumn<int>("row");      // chosen before the action, -1 for the preselection
    QTest::addColumn<QString>("drive"); // name returned, empty for none
    // The wizard's status as the rows show it: 2 after Next, 1 after Previous, -1 after Cancel.
    QTest::addColumn<int>("status");
    QTest::newRow("next with the preselected card") << "next" << -1 << "sdb1" << 2;
    QTest::newRow("next with a listed card image") << "next" << 3 << "/tmp/old.cib" << 2;
    QTest::newRow("next with a fixed disk") << "next" << 0 << "sda" << 2;
    QTest::newRow("previous") << "previous" << 3 << "" << 1;
    QTest::newRow("cancel") << "cancel" << 3 << "" << -1;
}

void PagesTest::drive_list_ways_out()
{
    QFETCH(QString, action);
    QFETCH(int, row);
    QFETCH(QString, drive);
    QFETCH(int, status);
    Window window;
    DriveListPage page(true, false, false);
    Wizard wizard(window.stack);
    wizard << page;
    // The wizard's exec gives the page to run next; with one page added it must be that page.
    QCOMPARE(wizard.exec(), &page);
    const VDrive chosen = run_page<VDrive>(
        page,
        [&] {
            // Rows with -1 leave the selection the page made on entry.
            if (row >= 0)
                VListView(page.drivelistView).select(row);
            QPushButton* button = action == QLatin1String("next")       ? page.nextButton
                                  : action == QLatin1String("previous") ? page.previousButton
                                                                        : page.cancelButton;
            QVERIFY(button->isEnabled());
            button->click();
        },
        [&] { return page.exec(); });
    QCOMPARE(chosen.name, drive);
    // Previous and Cancel return a drive of kind NoDrive with an empty name, and Next always
    // returns a real drive.
    QCOMPARE(chosen.kind == VDrive::NoDrive, drive.isEmpty());
    QCOMPARE(wizard.status, status);
    // The choice or the way out leaves the list whole: still the four drives from init.
    QCOMPARE(page.model()->rowCount(), 4);
    QCOMPARE(page.drivelistView->horizontalHeader()->count(), 3);
}

void PagesTest::drive_list_loads_a_card_image_data()
{
    QTest::addColumn<bool>("documents");
    QTest::newRow("from the documents folder") << true;
    // Else the dialog would put the missing folder's name into its file field.
    QTest::newRow("from home when there is no documents folder") << false;
}

void PagesTest::drive_list_loads_a_card_image()
{
    QFETCH(bool, documents);
    const QString folder = LibTidewhistle::get_document_folder();
    // If the documents folder were home itself, both data rows would expect the same folder and
    // prove nothing.
    QVERIFY(folder != QDir::homePath());
    // The test's own home has no documents folder until the test makes one.
    if (QFileInfo::exists(folder))
        QSKIP("the documents folder exists already");
    if (documents)
        QVERIFY(QDir().mkdir(folder));
    // Removes the folder made for the first row, so the second row starts with no documents folder
    // again.
    const auto remove = qScopeGuard([&] { QDir().rmdir(folder); });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("backup.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 4 << 20 is 4,194,304 zero bytes; the drive returned must report that exact size.
    file.write(QByteArray(4 << 20, '\0'));
    file.close();

    Window window;
    DriveListPage page(true, false, false);
    Wizard wizard(window.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    // Queues the path the next file dialog returns, so the image button's dialog answers without a
    // user.
    DialogScript::answer_file(path);
    const VDrive chosen = run_page<VDrive>(page, [&] { page.cibButton->click(); }, [&] { return page.exec(); });
    QCOMPARE(chosen.kind, VDrive::ImageDrive);
    QCOMPARE(chosen.name, path);
    QCOMPARE(chosen.size, qint64(4 << 20));
    QCOMPARE(wizard.status, 2);
    const QList<DialogScript::FileRequest> asked = DialogScript::file_requests();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().kind, DialogScript::FileKind::Open);
    // The dialog opens in the documents folder when it exists, and in home otherwise.
    QCOMPARE(asked.first().folder, documents ? folder : QDir::homePath());
    // The filter is one string with entries joined by ";;", split here into its three entries.
    QCOMPARE(asked.first().filter.split(QStringLiteral(";;")),
             (QStringList{"Card Image Backup (*.cib)", "Binary image (*.bin *.dd *.img)", "All files (*)"}));
    // The loaded image is listed and chosen, should the user come back.
    QCOMPARE(page.model()->selected().name, path);
}

void PagesTest::drive_list_refuses_a_file_that_does_not_open_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("why");
    // gone.cib is never created, so this row exercises a path that cannot be opened at all.
    QTest::newRow("a file that is gone") << "gone.cib" << "Tidewhistle could not open \"gone.cib\".";
    // An empty file holds no card to recover from.
    QTest::newRow("an empty file") << "empty.img" << "\"empty.img\" is empty.";
    // A virtual machine's disk would be read as if it were the card.
    QTest::newRow("a dynamic VHD") << "card.vhd"
                                   << "This file is a dynamic VHD disk image, not a raw card image. Convert it to a raw "
                                      "image first, for example with qemu-img convert -O raw.";
}

void PagesTest::drive_list_refuses_a_file_that_does_not_open()
{
    QFETCH(QString, name);
    QFETCH(QString, why);
    QTemporaryDir dir;
    // Opened for writing and closed at once, leaving a zero-byte file for the empty-file row.
    QVERIFY(QFile(dir.filePath(QStringLiteral("empty.img"))).open(QIODevice::WriteOnly));
    {
        // A dynamic VHD: its footer's copy at the start, the footer at the end.
        QByteArray footer(512, '\0');
        footer.replace(0, 8, "conectix");
        footer[63] = 3;
        QFile vhd(dir.filePath(QStringLiteral("card.vhd")));
        QVERIFY(vhd.open(QIODevice::WriteOnly));
        // The layout is 512 + 1536 + 65536 + 512 = 68,096 bytes: the footer bytes at the start and
        // again at the end, with a body between.
        vhd.write(footer + QByteArray(1536, '\0') + QByteArray(65536, '\x11') + footer);
    }
    Window window;
    DriveListPage page(true, false, false);
    Wizard wizard(window.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    // Three answers are consumed in order: the first dialog returns the bad file, the warning box
    // gets Ok, and the second dialog returns an empty path, as a cancelled dialog does.
    DialogScript::answer_file(dir.filePath(name));
    DialogScript::answer_box(QMessageBox::Ok);
    DialogScript::answer_file(QString()); // then the user cancels the dialog
    const VDrive chosen = run_page<VDrive>(
        page,
        [&] {
            // The first click refuses the file yet keeps the page on show; the second click's
            // dialog is cancelled; then Cancel ends the page's loop.
            page.cibButton->click();
            QVERIFY(page.isVisible());
            page.cibButton->click();
            page.cancelButton->click();
        },
        [&] { return page.exec(); });
    QCOMPARE(chosen.kind, VDrive::NoDrive);
    // Only the refused file warned; cancelling the dialog adds no box.
    QCOMPARE(DialogScript::boxes().size(), 1);
    QCOMPARE(DialogScript::boxes().first().icon, QMessageBox::Warning);
    QVERIFY2(DialogScript::boxes().first().informative_text.contains(why),
             qPrintable(DialogScript::boxes().first().informative_text));
}

void PagesTest::refresh_keeps_the_chosen_drive_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("selected"); // after Refresh
    // The inserted drive goes to row 0 and pushes sdc1 down a row, so keeping sdc1 proves the
    // choice is kept by drive, not by row number.
    QTest::newRow("a drive arrives before the chosen one") << "insert" << "sdc1";
    QTest::newRow("nothing changed") << "none" << "sdc1";
    // With sdc1 removed, the page falls back to the drive it would preselect on entry.
    QTest::newRow("the chosen drive is gone: the first removable FAT drive") << "remove" << "sdb1";
}

void PagesTest::refresh_keeps_the_chosen_drive()
{
    QFETCH(QString, change);
    QFETCH(QString, selected);
    Window window;
    DriveListPage page(true, false, false);
    Wizard wizard(window.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    QString before_refresh, after_refresh;
    bool next_enabled = false;
    run_page<VDrive>(
        page,
        [&] {
            // Row 1 is sdc1 before any change.
            VListView(page.drivelistView).select(1);
            before_refresh = page.model()->selected().name;
            if (change == QLatin1String("insert"))
                drives.prepend(make_drive("sdz", VDrive::PhysicalDrive, true, ""));
            else if (change == QLatin1String("remove"))
                drives.removeAt(1);
            page.refreshButton->click();
            after_refresh = page.model()->selected().name;
            next_enabled = page.nextButton->isEnabled();
            page.cancelButton->click();
        },
        [&] { return page.exec(); });
    QCOMPARE(before_refresh, QStringLiteral("sdc1"));
    QCOMPARE(after_refresh, selected);
    QVERIFY(next_enabled);
    // Two scans in total: one when the page opened and one for Refresh.
    QCOMPARE(scans, 2);
}

void PagesTest::empty_list_warns_once_per_rescan()
{
    drives.clear();
    Window window;
    // Built with other constructor arguments than the other drive list tests; with these, the
    // counts below show two scans on entry and two more per Refresh.
    DriveListPage page(false, true, true);
    Wizard wizard(window.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    // One Ok for the warning on entry and one for the warning after Refresh.
    DialogScript::answer_box(QMessageBox::Ok);
    DialogScript::answer_box(QMessageBox::Ok);
    bool next_enabled = true;
    int scans_after_entry = 0;
    run_page<VDrive>(
        page,
        [&] {
            scans_after_entry = scans;
            next_enabled = page.nextButton->isEnabled();
            page.refreshButton->click();
            page.cancelButton->click();
        },
        [&] { return page.exec(); });
    // Two scans happened before the action ran, and Refresh added two more for a total of four,
    // yet each pass showed exactly one box.
    QCOMPARE(scans_after_entry, 2);
    QCOMPARE(scans, 4);
    QCOMPARE(DialogScript::boxes().size(), 2);
    QCOMPARE(DialogScript::boxes().first().text, QStringLiteral("<b>Tidewhistle couldn't detect a compatible medium.</b>"));
    QVERIFY(!next_enabled);
    // No busy cursor is left once the scans and warnings are over.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void PagesTest::going_back_keeps_the_list()
{
    Window window;
    DriveListPage page(true, false, false);
    WizardPage second;
    Wizard wizard(window.stack);
    wizard << page << second;
    QCOMPARE(wizard.exec(), &page);
    // Row 3, the card image, is chosen and confirmed before moving on to the second page.
    run_page<VDrive>(page, [&] {
        VListView(page.drivelistView).select(3);
        page.nextButton->click();
    }, [&] { return page.exec(); });
    QCOMPARE(wizard.exec(), &second);
    // Previous on the second page makes the wizard run the drive list page again.
    run_page<int>(second, [&] { second.previousButton->click(); }, [&] { return second.exec(); });
    QCOMPARE(wizard.exec(), &page);
    QString kept;
    bool next_enabled = false;
    const VDrive chosen = run_page<VDrive>(
        page,
        [&] {
            kept = page.model()->selected().name;
            next_enabled = page.nextButton->isEnabled();
            // The selection still drives Next after coming back.
            VListView(page.drivelistView).select(-1);
            QVERIFY(!page.nextButton->isEnabled());
            VListView(page.drivelistView).select(2);
            page.nextButton->click();
        },
        [&] { return page.exec(); });
    // Coming back rescanned nothing: the single scan is the one from first entry.
    QCOMPARE(scans, 1);
    QCOMPARE(kept, QStringLiteral("/tmp/old.cib"));
    QVERIFY(next_enabled);
    QCOMPARE(chosen.name, QStringLiteral("sdb1"));
}

void PagesTest::next_follows_the_selection()
{
    // Nothing removable: nothing preselected, Next waits for a choice.
    drives.clear();
    // Neither drive is removable, so the page preselects nothing.
    drives << make_drive("sda", VDrive::PhysicalDrive, false, "") << make_drive("sde", VDrive::PhysicalDrive, false, "");
    Window window;
    DriveListPage page(false, false, false);
    Wizard wizard(window.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    bool at_entry = true, after_choice = false;
    const VDrive chosen = run_page<VDrive>(
        page,
        [&] {
            at_entry = page.nextButton->isEnabled();
            VListView(page.drivelistView).select(1);
            after_choice = page.nextButton->isEnabled();
            page.nextButton->click();
        },
        [&] { return page.exec(); });
    QVERIFY(!at_entry);
    QVERIFY(after_choice);
    QCOMPARE(chosen.name, QStringLiteral("sde"));
}

void PagesTest::physical_switch_and_image_button_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("with_image_button");
    QTest::addColumn<bool>("physical");
    // The rows vary two things: whether the image button is offered, and the exact command line
    // switch.
    QTest::newRow("recovery") << QStringList{"tidewhistle"} << true << false;
    QTest::newRow("backup, erase, test") << QStringList{"tidewhistle"} << false << false;
    // Only the exact "-physical" asks for physical drives; the check is case-sensitive and rejects
    // a doubled dash.
    QTest::newRow("-physical") << QStringList{"tidewhistle", "-physical"} << true << true;
    QTest::newRow("other case") << QStringList{"tidewhistle", "-Physical"} << true << false;
    QTest::newRow("extra dash") << QStringList{"tidewhistle", "--physical"} << true << false;
}

void PagesTest::physical_switch_and_image_button()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, with_image_button);
    QFETCH(bool, physical);
    // Reset in cleanup, so later rows see the default arguments.
    set_command_line_arguments(arguments);
    Window window;
    DriveListPage page(with_image_button, false, false);
    Wizard wizard(window.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    bool button_shown = false;
    run_page<VDrive>(page, [&] {
        button_shown = page.cibButton->isVisible();
        page.cancelButton->click();
    }, [&] { return page.exec(); });
    QCOMPARE(button_shown, with_image_button);
    // The page scanned exactly once, and with the physical flag the switch implies.
    QCOMPARE(physical_asked, QList<bool>{physical});
}

void PagesTest::question_pages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("choice"); // the radio button clicked first, or empty
    QTest::addColumn<QString>("action");
    // What exec returns. For the tool page: 0 for test, 1 for erase, -1 on Previous or Cancel. The
    // test option page returns 0 or 1 on Next, and 0 on Previous and Cancel even with read/write
    // ticked. For yes/no: 1 for yes, 0 for no, -1 on Previous or Cancel.
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("status");
    QTest::newRow("tool: next tests the card") << "tool" << "" << "next" << 0 << 2;
    QTest::newRow("tool: erase") << "tool" << "eraseButton" << "next" << 1 << 2;
    QTest::newRow("tool: test chosen again") << "tool" << "testButton" << "next" << 0 << 2;
    QTest::newRow("tool: previous") << "tool" << "eraseButton" << "previous" << -1 << 1;
    QTest::newRow("tool: cancel") << "tool" << "" << "cancel" << -1 << -1;
    QTest::newRow("test option: read-only first") << "test" << "" << "next" << 0 << 2;
    QTest::newRow("test option: read/write") << "test" << "readwriteButton" << "next" << 1 << 2;
    QTest::newRow("test option: previous after read/write") << "test" << "readwriteButton" << "previous" << 0 << 1;
    QTest::newRow("test option: cancel") << "test" << "readwriteButton" << "cancel" << 0 << -1;
    QTest::newRow("yes/no: yes first") << "yesno" << "" << "next" << 1 << 2;
    QTest::newRow("yes/no: no") << "yesno" << "noButton" << "next" << 0 << 2;
    QTest::newRow("yes/no: previous") << "yesno" << "noButton" << "previous" << -1 << 1;
    QTest::newRow("yes/no: cancel") << "yesno" << "" << "cancel" << -1 << -1;
}

void PagesTest::question_pages()
{
    QFETCH(QString, page);
    QFETCH(QString, choice);
    QFETCH(QString, action);
    QFETCH(int, result);
    QFETCH(int, status);

    Window window;
    // The page is owned by shown; each run lambda keeps only a raw pointer to it, valid for this
    // test's lifetime.
    std::unique_ptr<WizardPage> shown;
    std::function<int()> run;
    if (page == QLatin1String("tool")) {
        auto* tool = new ToolPage;
        shown.reset(tool);
        run = [tool] { return tool->exec(); };
    } else if (page == QLatin1String("test")) {
        auto* test = new TestOptionPage;
        shown.reset(test);
        // The test option page's exec result is converted to int so all three pages share one
        // std::function<int()>.
        run = [test] { return int(test->exec()); };
    } else {
        auto* question = new YesNoPage;
        shown.reset(question);
        run = [question] {
            // Arguments in order: icon, title, subtitle, question, yes text, no text; the empty no
            // text is why the no label stays hidden below.
            return question->exec(QPixmap(), QStringLiteral("Embedded thumbnails"), QStringLiteral("Some were found."),
                                  QStringLiteral("Extract <b>them</b>?"), QStringLiteral("Copies them."), QString());
        };
    }
    Wizard wizard(window.stack);
    wizard << *shown;
    QCOMPARE(wizard.exec(), shown.get());
    const int got = run_page<int>(*shown, [&] {
        if (!choice.isEmpty()) {
            // The data column holds the radio button's object name.
            auto* radio = shown->findChild<QRadioButton*>(choice);
            QVERIFY(radio);
            radio->click();
        }
        QPushButton* button = action == QLatin1String("next")       ? shown->nextButton
                              : action == QLatin1String("previous") ? shown->previousButton
                                                                    : shown->cancelButton;
        button->click();
    }, run);
    QCOMPARE(got, result);
    QCOMPARE(wizard.status, status);

    // Texts: the header and, for the question, what the caller gave.
    if (page == QLatin1String("tool")) {
        QVERIFY(header_text(*shown).contains(QStringLiteral("Tools")));
        QVERIFY(header_text(*shown).contains(QStringLiteral("Please select which tool you want to use.")));
    } else if (page == QLatin1String("test")) {
        QVERIFY(header_text(*shown).contains(QStringLiteral("Test options")));
    } else {
        auto* question = static_cast<YesNoPage*>(shown.get());
        // The title and subtitle join into the header's "<h3>title</h3>subtitle" form.
        QCOMPARE(header_text(*shown), QStringLiteral("<h3>Embedded thumbnails</h3>Some were found."));
        QCOMPARE(question->questionLabel->text(), QStringLiteral("Extract <b>them</b>?"));
        QCOMPARE(question->yesLabel->text(), QStringLiteral("Copies them."));
        QVERIFY(question->yesLabel->isVisibleTo(question));
        QVERIFY(!question->noLabel->isVisibleTo(question));
        QCOMPARE(question->yesButton->text(), QStringLiteral("&Yes"));
        // Not "&No": Alt+N is the Next button's.
        QCOMPARE(question->noButton->text(), QStringLiteral("N&o"));
    }
    // Exactly one choice, in bold.
    int checked = 0;
    // Every radio button on the page is bold, and after any action exactly one of them stays
    // checked.
    for (QRadioButton* radio : shown->findChildren<QRadioButton*>()) {
        checked += radio->isChecked() ? 1 : 0;
        QVERIFY(radio->font().bold());
    }
    QCOMPARE(checked, 1);
}

void PagesTest::question_pages_keep_their_choice()
{
    Window window;
    ToolPage tool;
    Wizard wizard(window.stack);
    wizard << tool;
    QCOMPARE(wizard.exec(), &tool);
    QCOMPARE(run_page<int>(tool, [&] {
        tool.eraseButton->click();
        tool.nextButton->click();
    }, [&] { return tool.exec(); }), int(ToolPage::Erase));
    // With its only page done, the wizard's exec gives nullptr; a further exec shows the page
    // again.
    QCOMPARE(wizard.exec(), nullptr);
    QCOMPARE(wizard.exec(), &tool);
    // Next with no new click still returns Erase, so the page keeps its earlier choice.
    QCOMPARE(run_page<int>(tool, [&] { tool.nextButton->click(); }, [&] { return tool.exec(); }),
             int(ToolPage::Erase));
}

void PagesTest::final_page()
{
    Window window;
    FinalPage page;
    // Checked before the page runs: the final page offers Finish and no Cancel from the moment it
    // is built.
    QCOMPARE(page.nextButton->text(), QStringLiteral("&Finish"));
    QVERIFY(!page.cancelButton->isEnabled());
    Wizard wizard(window.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    QPixmap icon(48, 48);
    icon.fill(Qt::red);
    // QString(40, 'x') with each x replaced by "word " gives 200 characters, too long for one
    // line, so the label must wrap.
    const QString closing = QStringLiteral("<b>Card was successfully erased.</b><br><br>") + QString(40, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("word "));
    bool cancel_enabled = true;
    const int result = run_page<int>(page, [&] {
        cancel_enabled = page.cancelButton->isEnabled();
        page.nextButton->click();
    }, [&] { return page.exec(icon, QStringLiteral("End of card erasing"), QStringLiteral("Finished."), closing); });
    // Finish ends the page with 2, the same value as the wizard's status after Next.
    QCOMPARE(result, 2);
    QCOMPARE(wizard.status, 2);
    QVERIFY(!cancel_enabled);
    QCOMPARE(header_text(page), QStringLiteral("<h3>End of card erasing</h3>Finished."));
    QCOMPARE(page.finalLabel->text(), closing);
    QVERIFY(page.finalLabel->wordWrap());
    // The 48×48 icon was filled red, so any pixel inside it, such as (10, 10), must read back pure
    // red.
    QCOMPARE(page.iconLabel->pixmap().toImage().pixel(10, 10), qRgb(255, 0, 0));
    QCOMPARE(page.thankyouLabel->text(), QStringLiteral("Thank you for using Tidewhistle!"));
    QCOMPARE(page.urlLabel->url(), product_web_page());
    QVERIFY(page.copyrightLabel->text().contains(AboutBox::all_copyright(false).toHtmlEscaped()));
    QVERIFY(!page.leftPanel->pixmap().isNull());
    // The closing lines stand right-aligned at the bottom of the right column.
    for (QLabel* label : {page.thankyouLabel, static_cast<QLabel*>(page.urlLabel), page.copyrightLabel})
        QVERIFY(label->alignment() & Qt::AlignRight);
    // The closing lines come below the final text.
    QVERIFY(page.copyrightLabel->geometry().bottom() > page.finalLabel->geometry().bottom());
}

void PagesTest::reveal_the_folder_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("desktop_opens");
    QTest::addColumn<bool>("box");
    QTest::newRow("the desktop shows it") << true << true << false;
    // The box appears only when the folder box is ticked and the opener reports failure.
    QTest::newRow("no handler for folders") << true << false << true;
    QTest::newRow("not ticked") << false << false << false;
}

// Finish reveals the destination folder; when the desktop cannot show it, a
// box says where the files are, the folder's name shown as the words it is.
void PagesTest::reveal_the_folder()
{
    QFETCH(bool, ticked);
    QFETCH(bool, desktop_opens);
    QFETCH(bool, box);
    LibTidewhistle library;
    QList<QUrl> asked;
    // Records each URL the page asks to open and reports the row's success or failure.
    set_url_opener([&](const QUrl& url) {
        asked.append(url);
        return desktop_opens;
    });
    // Restores the default opener even when a check fails midway.
    const auto no_opener = qScopeGuard([] { set_url_opener({}); });
    // The name holds <, >, and &, so the box must show it escaped, as the expected text on the
    // check below it shows.
    const QString folder = QStringLiteral("/tmp/Pictures <b>&</b> more");
    Window window;
    RecoveryFinalPage page;
    Wizard wizard(window.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    // An answer is queued only when a box is expected, so an unexpected box would be left
    // unanswered.
    if (box)
        DialogScript::answer_box(QMessageBox::Ok);
    const int result = run_page<int>(page, [&] {
        page.folderBox->setChecked(ticked);
        page.nextButton->click();
    }, [&] { return page.exec(folder, {1, 0, 0}); });
    QCOMPARE(result, 2);
    // Unticked, the page asks to open nothing; ticked, it asks once for the folder as a local file
    // URL.
    QCOMPARE(asked, ticked ? QList<QUrl>{QUrl::fromLocalFile(folder)} : QList<QUrl>{});
    QCOMPARE(DialogScript::boxes().size(), box ? 1 : 0);
    if (box) {
        const DialogScript::Box shown = DialogScript::boxes().first();
        QCOMPARE(shown.icon, QMessageBox::Warning);
        QVERIFY2(shown.informative_text.contains(QStringLiteral("/tmp/Pictures &lt;b&gt;&amp;&lt;/b&gt; more")),
                 qPrintable(shown.informative_text));
    }
}

// QTEST_MAIN supplies main and the application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(PagesTest)
#include "test_pages.moc"
