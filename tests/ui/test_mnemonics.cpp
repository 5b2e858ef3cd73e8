// Keyboard mnemonics in English, German and French: in every page (shown in
// the main window, whose menu bar and page buttons are part of it) and every
// box of the program, no two controls share a letter, and every push button,
// check box and radio button has one. A window is a row: a builder shows it
// in the running program and hands it to the check.

#include "card_faults.h"
#include "mnemonics.h"
#include "page_driver.h"
#include "sample_drives.h"
#include "ui_support.h"
#include "library/drive_lists.h"
#include "library/lib_tidewhistle.h"
#include "widgets/about_box.h"
#include "widgets/dialog_script.h"
#include "widgets/drive_list_model.h"
#include "widgets/list_view.h"
#include "widgets/message_boxes.h"
#include "widgets/text_dialog.h"
#include "wizard/drive_list_page.h"
#include "wizard/final_page.h"
#include "wizard/flows.h"
#include "wizard/folder_page.h"
#include "wizard/image_page.h"
#include "wizard/option_page.h"
#include "wizard/recover_page.h"
#include "wizard/recovery_final_page.h"
#include "wizard/result_page.h"
#include "wizard/save_image_page.h"
#include "wizard/save_page.h"
#include "wizard/test_option_page.h"
#include "wizard/tidewhistle_form.h"
#include "wizard/tool_page.h"
#include "wizard/visit_drive_page.h"
#include "wizard/wizard.h"
#include "wizard/yes_no_page.h"

#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using test_support::PageDriver;

namespace {

using Check = std::function<void(QWidget* window)>;
// Shows one window of the program in the running main window and calls
// `check` on it while it is shown.
using Build = std::function<void(TidewhistleForm& main, const Check& check)>;

// A page on its own in the main window, as a wizard shows it.
template <typename Page, typename... Args>
Build page(Args... args)
{
    // The arguments are captured by value, so each run of the returned Build constructs a fresh
    // Page from the same arguments.
    return [args...](TidewhistleForm& main, const Check& check) {
        Page shown(args...);
        // The wizard runs on the main window's stacked widget, so the page appears inside the main
        // window. The check therefore receives the main window, covering its menu bar and page
        // buttons as well.
        Wizard wizard(main.stackedWidget);
        wizard << shown;
        // exec has to return the one page it was given. Pending events are then processed so that
        // the page is shown when check runs.
        QCOMPARE(wizard.exec(), &shown);
        shown.show();
        QCoreApplication::processEvents();
        check(&main);
    };
}

// A box: `ask` opens it, the script's answer checks it and closes it.
Build box(QMessageBox::StandardButton answer, const std::function<void()>& ask)
{
    return [answer, ask](TidewhistleForm&, const Check& check) {
        // The scripted answer runs while the box is open. It hands the box to check, then returns
        // answer to close it.
        DialogScript::answer_box([answer, check](QMessageBox& shown) {
            check(&shown);
            return answer;
        });
        ask();
        // If ask never opened a box, the scripted answer would still be pending and this
        // comparison would fail.
        QCOMPARE(DialogScript::pending_box_answers(), 0);
    };
}

// Chooses the card image on the drive list page.
void choose_card(WizardPage& page, const VDrive& card)
{
    // Assumes the page is a DriveListPage. The card's row is looked up in the page's model and
    // selected through its view.
    auto& drives = static_cast<DriveListPage&>(page);
    VListView(drives.drivelistView).select(drives.model()->row_of(card));
}

// A confirmation that the flow asks before it writes: checked, refused,
// and the flow cancelled from the page it went back to.
Build confirmation(const std::function<void(QStackedWidget*)>& flow, bool read_write)
{
    // read_write chooses the route: true checks the test button and the read/write option, false
    // checks the erase button.
    return [flow, read_write](TidewhistleForm& main, const Check& check) {
        const test_support::CardOnTheMachine machine;
        PageDriver driver(main.stackedWidget, &main);
        driver.on("ToolPage", [read_write](WizardPage& page) {
            static_cast<ToolPage&>(page).testButton->setChecked(read_write);
            static_cast<ToolPage&>(page).eraseButton->setChecked(!read_write);
            page.nextButton->click();
        });
        driver.on("DriveListPage", [&](WizardPage& page) {
            choose_card(page, machine.card);
            // The answer is scripted before Next is clicked, so it is ready for the next box the
            // flow opens. No refuses the write.
            DialogScript::answer_box([check](QMessageBox& shown) {
                check(&shown);
                return QMessageBox::No;
            });
            page.nextButton->click();
        });
        if (read_write) {
            driver.on("TestOptionPage", [](WizardPage& page) {
                static_cast<TestOptionPage&>(page).readwriteButton->setChecked(true);
                page.nextButton->click();
            });
            // A refused read/write test still shows its summary.
            driver.on("FinalPage", [](WizardPage& page) { page.nextButton->click(); });
        } else {
            // A second handler for the drive list page. When the refused erase brings the flow
            // back to this page, it cancels the flow.
            driver.on("DriveListPage", [](WizardPage& page) { page.cancelButton->click(); });
        }
        flow(main.stackedWidget);
        QVERIFY(driver.finished());
    };
}

const std::map<QString, Build>& windows()
{
    // Built on the first call and kept afterwards. The keys serve both as data row names and as
    // the names the test looks up.
    static const std::map<QString, Build> all{
        {"main window", [](TidewhistleForm& main, const Check& check) { check(&main); }},
        {"drive list", page<DriveListPage>(true, false, false)},
        {"drive list of the tools", page<DriveListPage>(false, true, true)},
        {"options", page<OptionPage>(QFlags<LibTidewhistle::RecoveryOption>(0x53f))},
        {"recovery", page<RecoverPage>()},
        {"results", page<ResultPage>()},
        {"destination folder",
         [](TidewhistleForm& main, const Check& check) {
             // The label is translated only when the builder runs, so it uses the language the
             // running program loaded. Translating it when the table is first filled would be too
             // early, because the data function fills the table before any program starts.
             page<FolderPage>(QCoreApplication::translate("FolderPage", "Create &folders"))(main, check);
         }},
        {"copy", page<SavePage>()},
        {"question", page<YesNoPage>()},
        {"recovery final", page<RecoveryFinalPage>()},
        {"tools", page<ToolPage>()},
        {"test options", page<TestOptionPage>()},
        {"backup file", page<ImagePage>()},
        {"backup progress", page<SaveImagePage>()},
        {"final", page<FinalPage>()},
        {"card test summary with errors",
         [](TidewhistleForm& main, const Check& check) {
             // Marks sector 100 of the card as bad, so the card test finds an error and the
             // summary shows a details button.
             const test_support::CardOnTheMachine machine;
             test_support::CardFaults faults;
             faults.path = QFile::encodeName(machine.card.name);
             faults.bad_sectors = {100};
             faults.install();
             // The guard resets the raw I/O hooks when the builder returns, including an early
             // return from a failed QVERIFY.
             const auto uninstall = qScopeGuard([] { set_raw_io_hooks(RawIoHooks()); });
             PageDriver driver(main.stackedWidget, &main);
             driver.on("ToolPage", [](WizardPage& page) { page.nextButton->click(); });
             driver.on("DriveListPage", [&](WizardPage& page) {
                 choose_card(page, machine.card);
                 page.nextButton->click();
             });
             driver.on("TestOptionPage", [](WizardPage& page) { page.nextButton->click(); });
             driver.on("FinalPage", [&](WizardPage& page) {
                 // A failed QVERIFY returns before check is called, leaving the row unchecked.
                 // check therefore runs only when the details button is visible.
                 auto* details = page.findChild<QPushButton*>(QStringLiteral("detailsButton"));
                 QVERIFY(details && details->isVisibleTo(&page));
                 check(&main);
                 page.nextButton->click();
             });
             tool_wizard(main.stackedWidget);
             QVERIFY(driver.finished());
         }},
        {"erase confirmation", confirmation(tool_wizard, false)},
        {"read/write test confirmation", confirmation(tool_wizard, true)},
        {"overwrite confirmation",
         [](TidewhistleForm& main, const Check& check) {
             const test_support::CardOnTheMachine machine;
             QTemporaryDir dir;
             const QString existing = dir.filePath(QStringLiteral("backup.cib"));
             // Creates an empty file at the chosen path, so the image page finds an existing file
             // and asks before overwriting it.
             QFile(existing).open(QIODevice::WriteOnly);
             PageDriver driver(main.stackedWidget, &main);
             driver.on("DriveListPage", [&](WizardPage& page) {
                 choose_card(page, machine.card);
                 page.nextButton->click();
             });
             driver.on("ImagePage", [&](WizardPage& page) {
                 static_cast<ImagePage&>(page).imageEdit->setText(existing);
                 DialogScript::answer_box([check](QMessageBox& shown) {
                     check(&shown);
                     return QMessageBox::No;
                 });
                 page.nextButton->click();
                 // After the overwrite is refused the page stays open, and Cancel ends the flow.
                 page.cancelButton->click();
             });
             image_wizard(main.stackedWidget);
             QVERIFY(driver.finished());
         }},
        {"information box", box(QMessageBox::Ok, [] { information_box(QStringLiteral("Done.")); })},
        {"question box",
         box(QMessageBox::No,
             [] { yes_no_box(QMessageBox::Question, QStringLiteral("Go on?"), QString(), QMessageBox::Yes); })},
        {"error box with yes to all", box(QMessageBox::Cancel, [] {
             message_box(QMessageBox::Critical, QStringLiteral("Cannot write."), QString(),
                         QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::Cancel, QMessageBox::Yes,
                         QMessageBox::Cancel);
         })},
        {"copy again question", box(QMessageBox::No, [] { FolderPage::ask_about_earlier_copy(10, 10); })},
        {"copy the rest question", box(QMessageBox::Cancel, [] { FolderPage::ask_about_earlier_copy(4, 10); })},
        {"about box",
         [](TidewhistleForm&, const Check& check) {
             // The box is run with exec, so a zero timer runs the check once exec's event loop has
             // started. done(0) then closes the box and ends exec.
             AboutBox* about = AboutBox::box();
             QVERIFY(about);
             QTimer::singleShot(0, about, [about, check] {
                 check(about);
                 about->done(0);
             });
             about->exec();
         }},
        {"details window",
         [](TidewhistleForm& main, const Check& check) {
             // Shown without blocking, with the main window as its parent. The check waits until
             // the window is exposed.
             TextDialog details(&main);
             details.show();
             QVERIFY(QTest::qWaitForWindowExposed(&details));
             check(&details);
         }},
    };
    return all;
}

} // namespace

class MnemonicsTest : public QObject {
    Q_OBJECT

private slots:
    void every_control_has_a_letter_of_its_own_data();
    void every_control_has_a_letter_of_its_own();
    void problems_are_found_data();
    void problems_are_found();
};

void MnemonicsTest::every_control_has_a_letter_of_its_own_data()
{
    // Every language is paired with every window, giving three rows per window, each named
    // "language, window".
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("window");
    for (const char* language : {"en", "de", "fr"})
        for (const auto& [name, build] : windows())
            QTest::addRow("%s, %s", language, qPrintable(name)) << QString::fromLatin1(language) << name;
}

void MnemonicsTest::every_control_has_a_letter_of_its_own()
{
    QFETCH(QString, language);
    QFETCH(QString, window);
    ui_support::UiTestScope scope;
    QStringList problems;
    bool checked = false;
    // The program starts with the row's language. The window's builder runs inside it and collects
    // the problems the check finds in whatever it is handed.
    ui_support::run_app({"tidewhistle", "-language:" + language}, [&](TidewhistleForm& main) {
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // If a builder never reaches check, checked stays false and the row fails instead of
        // passing with nothing examined.
        windows().at(window)(main, [&](QWidget* shown) {
            checked = true;
            problems << test_support::mnemonic_problems(shown);
        });
    });
    QVERIFY2(checked, "the window was not shown");
    // On failure, every problem found is listed in the message.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// The check itself finds what it is for.
void MnemonicsTest::problems_are_found_data()
{
    // Each row builds a window from buttons, an optional label with a slider buddy and an optional
    // View menu. It also gives the number of problems the check should report.
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("menu"); // the items of a menu "&View"
    QTest::addColumn<int>("problems");
    using L = QStringList;
    QTest::newRow("letters of their own") << L{"&Help", "&Next >"} << "&Size" << L{"&About", "&Zoom"} << 0;
    // "&Help" and "&hide" share the letter h regardless of case, which counts as one problem.
    QTest::newRow("a shared letter, in two cases") << L{"&Help", "&hide"} << "" << L{} << 1;
    QTest::newRow("a label shares a button's letter") << L{"&Size"} << "&Select" << L{} << 1;
    QTest::newRow("a button without one") << L{"Cancel"} << "" << L{} << 1;
    // "&&" shows a literal ampersand, so this button has no letter at all.
    QTest::newRow("an ampersand is no letter") << L{"Copy && paste"} << "" << L{} << 1;
    // The label has no letter, yet it names the slider through its buddy, so the slider cannot be
    // reached from the keyboard.
    QTest::newRow("a label that names a control without one") << L{"&Help"} << "Truncate movies at" << L{} << 1;
    QTest::newRow("a menu item without one") << L{"&Help"} << "" << L{"About Tidewhistle"} << 1;
    // The menu's letters are its own: an item may share a button's.
    QTest::newRow("menu items sharing a letter") << L{"&About"} << "" << L{"&About", "&add"} << 1;
}

void MnemonicsTest::problems_are_found()
{
    QFETCH(QStringList, buttons);
    QFETCH(QString, label);
    QFETCH(QStringList, menu);
    QFETCH(int, problems);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The bar is only built when the row lists menu items, so the other rows have no menu to
    // check.
    if (!menu.isEmpty()) {
        auto* bar = new QMenuBar(&window);
        QMenu* view = bar->addMenu(QStringLiteral("&View"));
        for (const QString& text : menu)
            view->addAction(text);
        layout->setMenuBar(bar);
    }
    for (const QString& text : buttons)
        layout->addWidget(new QPushButton(text, &window));
    if (!label.isEmpty()) {
        auto* named = new QLabel(label, &window);
        // The slider is the label's buddy, so the label's letter moves focus to the slider.
        named->setBuddy(new QSlider(&window));
        layout->addWidget(named);
        layout->addWidget(named->buddy());
    }
    // The window is shown before the check, as the program's windows are.
    window.show();
    const QStringList found = test_support::mnemonic_problems(&window);
    QVERIFY2(found.size() == problems, qPrintable(found.join(QStringLiteral("; "))));
}

QTEST_MAIN(MnemonicsTest)
#include "test_mnemonics.moc"
