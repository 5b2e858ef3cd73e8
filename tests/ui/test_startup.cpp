// Start-up and shut-down of the whole application: the interface language
// from "-language:" or the user's languages (with Qt's own standard button
// texts), the window position saved and restored, buttons pressed from the
// command line or with Return, the library's fatal error, the message log, and fatal Qt
// messages, which end a process and so run in child processes.

#include "app/application.h"
#include "app/message_log.h"
#include "app/usage.h"
#include "app/tidewhistle_gui_ui.h"
#include "card_image_builder.h"
#include "library/drive_lists.h"
#include "library/file_names.h"
#include "library/lib_tidewhistle.h"
#include "sample_drives.h"
#include "test_support.h"
#include "ui_support.h"
#include "widgets/dialog_script.h"
#include "widgets/executable_settings.h"
#include "widgets/message_boxes.h"
#include "widgets/widget_resources.h"
#include "wizard/command_line_card.h"
#include "wizard/tidewhistle_form.h"
#include "wizard/wizard_page.h"


#include <QMenuBar>
#include <QSettings>
#include <QStackedWidget>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using ui_support::run_app;

namespace {

// Sets environment variables for the test's lifetime.
class Environment {
public:
    // Saves and unsets the four locale variables first, so the language the application sees comes
    // from the given entries alone; each entry is split at its first '=' into name and value, e.g.
    // "LANGUAGE=ja:de".
    explicit Environment(const QStringList& entries)
    {
        for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
            saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
        for (const QString& entry : entries) {
            const qsizetype equals = entry.indexOf(QLatin1Char('='));
            qputenv(entry.left(equals).toLatin1().constData(), entry.mid(equals + 1).toLocal8Bit());
        }
    }
    // Puts each saved variable back and unsets those that were not set before, so an empty value
    // and an absent one stay distinct.
    ~Environment()
    {
        for (const Saved& s : saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    // One entry per locale variable: its name, its old value and whether it was set at all.
    QList<Saved> saved;
};

// Reads the position the application saved in the default settings; (-1, -1) means that either key
// is missing, the value the tests expect when no position was written.
QPoint saved_position()
{
    const QSettings settings;
    if (!settings.contains(QStringLiteral("x")) || !settings.contains(QStringLiteral("y")))
        return QPoint(-1, -1);
    return QPoint(settings.value(QStringLiteral("x")).toInt(), settings.value(QStringLiteral("y")).toInt());
}

// Prints each box a child shows, then answers it.
void print_boxes(int count)
{
    // Queues count answers, each printing the box's text on standard output and flushing at once,
    // so the parent still sees the line when the child ends abnormally right after; the parent
    // counts the "box: " prefixes.
    for (int i = 0; i < count; ++i) {
        DialogScript::answer_box([](QMessageBox& box) {
            std::printf("box: %s\n", qPrintable(box.text()));
            std::fflush(stdout);
            return QMessageBox::Ok;
        });
    }
}

// Notes the first page each task shows and cancels every page as soon as
// its loop runs (or finishes a final page, which has no Cancel), so that
// every task ends at once.
class FirstPages : public QObject {
public:
    // Watches the stacked widget: the first page shown after the main page is recorded once per
    // task, and a 20 ms timer keeps ending whatever page is waiting.
    explicit FirstPages(TidewhistleForm& window) : window(window)
    {
        connect(window.stackedWidget, &QStackedWidget::currentChanged, this, [this] {
            QWidget* shown = this->window.stackedWidget->currentWidget();
            // Trace: main page to DriveListPage records "DriveListPage" and sets in_task; a
            // following RecoverPage records nothing; the main page again clears in_task for the
            // next task.
            if (shown == this->window.mainPage)
                in_task = false;
            else if (!in_task && shown)
                pages << QString::fromLatin1(shown->metaObject()->className());
            in_task = shown != this->window.mainPage;
        });
        connect(&timer, &QTimer::timeout, this, [this] { end_page(); });
        timer.start(20);
    }
    QStringList pages;

    // A task has run and the main menu shows again.
    bool task_ended() const { return !pages.isEmpty() && !in_task && !window.is_flow_running(); }

private:
    // Acts only on a wizard page whose own loop is running, so a click lands while the page waits
    // for its user; Cancel is preferred, Next ends a final page, and a page with neither enabled
    // is tried again on the next tick.
    void end_page()
    {
        auto* page = qobject_cast<WizardPage*>(window.stackedWidget->currentWidget());
        if (!page || !page->loop.isRunning())
            return;
        if (page->cancelButton->isEnabled())
            page->cancelButton->click();
        else if (page->nextButton->isEnabled())
            page->nextButton->click();
    }

    // A reference, not owned: the watcher must not outlive the form it watches.
    TidewhistleForm& window;
    QTimer timer;
    bool in_task = false;
};

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void interface_language_data();
    void interface_language();
    void window_position_data();
    void window_position();
    void position_off_every_screen_is_centred();
    void buttons_pressed_from_the_command_line_data();
    void buttons_pressed_from_the_command_line();
    void buttons_are_ignored_while_a_task_runs();
    void card_on_the_command_line_data();
    void card_on_the_command_line();
    void command_line_box_spells_out_hidden_characters_data();
    void command_line_box_spells_out_hidden_characters();
    void command_line_card_serves_the_first_recovery_alone();
    void return_presses_the_focused_menu_button_data();
    void return_presses_the_focused_menu_button();
    void library_fatal_error_stops_and_tells();
    void window_goes_before_the_library();
    void process_endings_data();
    void process_endings();
    void program_quits_from_the_command_line_and_logs_data();
    void program_quits_from_the_command_line_and_logs();
    void help_on_the_command_line_data();
    void help_on_the_command_line();
    void command_line_mistakes_data();
    void command_line_mistakes();
    void mistyped_command_line_prints_the_usage_data();
    void mistyped_command_line_prints_the_usage();
    void message_log_is_bounded_data();
    void message_log_is_bounded();

private:
    std::unique_ptr<ui_support::UiTestScope> scope;
    // Built once for all tests; its path is reused as the card named on command lines and copied
    // for the unreadable case.
    test_support::CardImageBuilder empty_card;
    QString empty_image;
};

// A card to offer, so that the drive lists ask nothing.
static void offer_one_card()
{
    // Every listing, whatever its flag, returns one logical FAT32 drive named sdb1; each test that
    // installs this resets the source to empty after its run, so later tests see no drive.
    set_drive_list_source([](bool) {
        VDriveList drives;
        drives << test_support::make_drive("sdb1", VDrive::LogicalDrive, true, "FAT32");
        return drives;
    });
}

void StartupTest::initTestCase()
{
    // A blank card: its recovery finds nothing, so Cancel ends the flow at once.
    empty_card.set_size(16 << 20).set_fat(16);
    const test_support::CardImageResult built = empty_card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    empty_image = built.path;
}

void StartupTest::init()
{
    // Settings are cleared before every test, so a window position saved by one run cannot reach
    // another and the position tests start with no x or y.
    scope = std::make_unique<ui_support::UiTestScope>();
    ExecutableSettings::initialize();
    QSettings().clear();
}

void StartupTest::cleanup()
{
    scope.reset();
}

void StartupTest::interface_language_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("quick_label");
    QTest::addColumn<QString>("help_menu");
    QTest::addColumn<QStringList>("yes_no");
    QTest::addColumn<QString>("cancel");

    using L = QStringList;
    // Yes and No as Qt shows them when no translation is loaded.
    const L english{"&Yes", "&No"};
    // Columns: arguments, environment, the language reported, the quick recovery label, the first
    // menu's title, Qt's Yes and No texts, and a wizard page's Cancel text.
    QTest::newRow("-language:fr") << L{"-language:fr"} << L{"LANG=C.UTF-8"} << "fr" << "Récupération &rapide"
                                   << "&Aide" << L{"&Oui", "&Non"} << "Ann&uler";
    QTest::newRow("German from the environment") << L{} << L{"LANG=de_DE.UTF-8"} << "de"
                                                 << "&Schnelle Wiederherstellung" << "&Hilfe" << L{"&Ja", "&Nein"}
                                                 << "&Abbrechen";
    QTest::newRow("a region falls back to its language") << L{"-language:de_AT"} << L{} << "de"
                                                         << "&Schnelle Wiederherstellung" << "&Hilfe"
                                                         << L{"&Ja", "&Nein"} << "&Abbrechen";
    QTest::newRow("a region written with a hyphen") << L{"-language:de-AT"} << L{} << "de"
                                                    << "&Schnelle Wiederherstellung" << "&Hilfe"
                                                    << L{"&Ja", "&Nein"} << "&Abbrechen";
    QTest::newRow("the option wins over the environment") << L{"-language:fr"} << L{"LANG=de_DE.UTF-8"} << "fr"
                                                          << "Récupération &rapide" << "&Aide" << L{"&Oui", "&Non"}
                                                          << "Ann&uler";
    // An empty "-language:" loads no translation and leaves the German environment unread, so the
    // language is "" and every text is the source text.
    QTest::newRow("an empty option: no translation, no preference asked")
        << L{"-language:"} << L{"LANG=de_DE.UTF-8"} << "" << "&Quick recovery" << "&Help" << english << "&Cancel";
    // Japanese is first in LANGUAGE but has no translation, so the next entry, German, is taken.
    QTest::newRow("a language without translation, then German")
        << L{} << L{"LANG=ja_JP.UTF-8", "LANGUAGE=ja:de"} << "de" << "&Schnelle Wiederherstellung" << "&Hilfe"
        << L{"&Ja", "&Nein"} << "&Abbrechen";
    // English first ends the search: German later in the list is not used, and the English source
    // texts show.
    QTest::newRow("English first: no translation") << L{} << L{"LANG=en_GB.UTF-8", "LANGUAGE=en_GB:de"} << "en"
                                                   << "&Quick recovery" << "&Help" << english << "&Cancel";
}

void StartupTest::interface_language()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(QString, language);
    QFETCH(QString, quick_label);
    QFETCH(QString, help_menu);
    QFETCH(QStringList, yes_no);
    QFETCH(QString, cancel);
    // The guard lives until the function returns, covering the whole run and the checks after it.
    const Environment env(environment);
    QString seen_language, seen_label, seen_menu, seen_cancel;
    // Answers the one box the callback raises, so the run does not wait for a user.
    DialogScript::answer_box(QMessageBox::No);
    const int result = run_app(QStringList{"tidewhistle"} + arguments, [&](TidewhistleForm& window) {
        seen_language = resource_language;
        seen_label = window.label_3->text();
        // The first action of the menu bar is the help menu, whose title carries the translated
        // text.
        seen_menu = window.findChild<QMenuBar*>()->actions().first()->text();
        // A page made inside the run shows its Cancel text in the run's language.
        WizardPage page;
        seen_cancel = page.cancelButton->text();
        // Raised only to record the button texts Qt gives a Yes/No box in this language.
        yes_no_box(QMessageBox::Question, QStringLiteral("?"), QString(), QMessageBox::Yes);
    });
    QCOMPARE(result, 0);
    QCOMPARE(seen_language, language);
    QCOMPARE(seen_label, quick_label);
    QCOMPARE(seen_menu, help_menu);
    QCOMPARE(seen_cancel, cancel);
    QCOMPARE(DialogScript::boxes().first().button_texts, yes_no);
    // The translators go with the run.
    QCOMPARE(QCoreApplication::translate("TidewhistleForm", "&Quick recovery"), QStringLiteral("&Quick recovery"));
}

void StartupTest::window_position_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("saved");
    // Only a plain start saves the position; -maximize and any -screen: option, even one without a
    // number, leave the settings empty.
    QTest::newRow("plain start") << QStringList{} << true;
    QTest::newRow("-maximize") << QStringList{"-maximize"} << false;
    QTest::newRow("-screen:1") << QStringList{"-screen:1"} << false;
    QTest::newRow("-screen: with no number") << QStringList{"-screen:x"} << false;
}

void StartupTest::window_position()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, saved);
    const QPoint moved(23, 11);
    run_app(QStringList{"tidewhistle"} + arguments, [&](TidewhistleForm& window) { window.move(moved); });
    QCOMPARE(saved_position(), saved ? moved : QPoint(-1, -1));
    if (!saved)
        return;
    // The next start opens where the last one closed.
    QPoint reopened;
    // A second run with no options opens at the saved (23, 11).
    run_app({"tidewhistle"}, [&](TidewhistleForm& window) { reopened = window.pos(); });
    QCOMPARE(reopened, moved);
}

void StartupTest::position_off_every_screen_is_centred()
{
    {
        // Scoped so the settings are written before the run reads them.
        QSettings settings;
        settings.setValue(QStringLiteral("x"), 5000);
        settings.setValue(QStringLiteral("y"), 4000);
    }
    QPoint opened;
    QSize size;
    run_app({"tidewhistle"}, [&](TidewhistleForm& window) {
        opened = window.pos();
        size = window.size();
    });
    // (5000, 4000) lies off any screen; the form moves the window somewhere it can reach, whatever
    // the exact spot.
    QVERIFY(TidewhistleForm::reachable(opened, size));
    QVERIFY(opened != QPoint(5000, 4000));
}

void StartupTest::buttons_pressed_from_the_command_line_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("pressed"); // empty: none

    using L = QStringList;
    QTest::newRow("-quick") << L{"-quick"} << "quickButton";
    QTest::newRow("-advanced") << L{"-advanced"} << "advancedButton";
    QTest::newRow("-backup") << L{"-backup"} << "backupButton";
    QTest::newRow("-tool") << L{"-tool"} << "toolButton";
    QTest::newRow("-quit") << L{"-quit"} << "quitButton";
    // A word begun, "-adv", names the one button that starts with it; "-q" would fit two and is
    // refused.
    QTest::newRow("-adv is unique") << L{"-adv"} << "advancedButton";
    QTest::newRow("-maximize names no button") << L{"-maximize"} << "";
    QTest::newRow("-language: names no button") << L{"-language:fr"} << "";
    // Only the first button word is pressed; later ones are ignored.
    QTest::newRow("only the first counts") << L{"-backup", "-quick"} << "backupButton";
}

void StartupTest::buttons_pressed_from_the_command_line()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, pressed);
    // The answer keeps an unexpected box from blocking the run; the check after the run still
    // fails if any box appeared.
    DialogScript::answer_box(QMessageBox::Ok);
    offer_one_card();
    QStringList clicked;
    bool quit_requested = false;
    QString shown_page;
    run_app(QStringList{"tidewhistle"} + arguments, [&](TidewhistleForm& window) {
        const QList<QPushButton*> buttons = window.findChildren<QPushButton*>();
        for (QPushButton* button : buttons)
            connect(button, &QAbstractButton::clicked, &window, [&clicked, button] { clicked << button->objectName(); });
        connect(qApp, &QCoreApplication::aboutToQuit, &window, [&] { quit_requested = true; });
        // A task's page runs its own loop inside this wait: look at it from
        // there, then close the window, which cancels the task.
        QTimer::singleShot(100, &window, [&] {
            if (window.stackedWidget->currentWidget() == window.mainPage)
                return;
            shown_page = QString::fromLatin1(window.stackedWidget->currentWidget()->metaObject()->className());
            window.close();
        });
        // Lets the event loop run long enough for the command-line press and the 100 ms look at
        // the page.
        QTest::qWait(200);
    });
    set_drive_list_source({});
    QCOMPARE(clicked, pressed.isEmpty() ? QStringList() : QStringList{pressed});
    QVERIFY(DialogScript::boxes().isEmpty());
    // Each task opens its first page: the recoveries and the backup the drives.
    const QString first_page = pressed.isEmpty() || pressed == QLatin1String("quitButton") ? QString()
        : pressed == QLatin1String("toolButton")                                          ? QStringLiteral("ToolPage")
                                                                                          : QStringLiteral("DriveListPage");
    QCOMPARE(shown_page, first_page);
}

void StartupTest::buttons_are_ignored_while_a_task_runs()
{
    offer_one_card();
    bool running = false;
    QString page_after;
    run_app({"tidewhistle"}, [&](TidewhistleForm& window) {
        // The recovery's first page runs its own loop inside the click.
        QTimer::singleShot(100, &window, [&] {
            // Runs inside the quick recovery's first page, where the flow is still running.
            running = window.is_flow_running();
            // A second press while the first task runs starts nothing.
            window.advancedButton->click();
            window.toolButton->click();
            // After the two ignored clicks the same page still shows.
            page_after = QString::fromLatin1(window.stackedWidget->currentWidget()->metaObject()->className());
            window.close();
        });
        // The click returns only when the task has ended, after the timer closed the window and
        // cancelled it; the flow is then over and the main page back.
        window.quickButton->click();
        QVERIFY(!window.is_flow_running());
        QCOMPARE(window.stackedWidget->currentWidget(), window.mainPage);
    });
    set_drive_list_source({});
    QVERIFY(running);
    QCOMPARE(page_after, QStringLiteral("DriveListPage"));
    QVERIFY(DialogScript::boxes().isEmpty());
}

void StartupTest::card_on_the_command_line_data()
{
    // Names stand for paths made at test time: CARD a blank card image,
    // MISSING no file, FOLDER a folder, FIFO a named pipe nobody writes to,
    // LOCKED a card image its user may not read, EMPTY a file of no bytes,
    // QCOW a virtual machine's disk image.
    // TEXT a note of 100 KB ("notes.txt"), SMALL 8 KB of binary bytes.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("first_page");
    QTest::addColumn<QStringList>("refused"); // "NAME: reason" lines of the box, none for no box

    using L = QStringList;
    const QString missing = QStringLiteral("No file or drive has this name.");
    // A loadable card skips the drive list and opens the recovery page directly.
    QTest::newRow("the card") << L{"CARD"} << "RecoverPage" << L{};
    QTest::newRow("a missing file") << L{"MISSING"} << "DriveListPage" << L{"MISSING: " + missing};
    QTest::newRow("a folder") << L{"FOLDER"} << "DriveListPage"
                              << L{"FOLDER: It is a folder, not a card image file."};
    QTest::newRow("a FIFO, not read") << L{"FIFO"} << "DriveListPage"
                                      << L{"FIFO: It is neither a card image file nor a drive."};
    QTest::newRow("a file that may not be read") << L{"LOCKED"} << "DriveListPage"
                                                 << L{"LOCKED: You are not allowed to read it."};
    QTest::newRow("an empty file") << L{"EMPTY"} << "DriveListPage" << L{"EMPTY: It is empty."};
    // A refusal is shown only when no argument loads: an empty file before the card causes no box.
    QTest::newRow("an empty file, then the card") << L{"EMPTY", "CARD"} << "RecoverPage" << L{};
    QTest::newRow("a QCOW disk image") << L{"QCOW"} << "DriveListPage"
                                       << L{"QCOW: This file is a QCOW disk image, not a raw card image. Convert it to a "
                                            "raw image first, for example with qemu-img convert -O raw."};
    QTest::newRow("a text file") << L{"TEXT"} << "DriveListPage" << L{"TEXT: It is text, not a card image."};
    QTest::newRow("a file too small for a card")
        << L{"SMALL"} << "DriveListPage" << L{"SMALL: It is too small to be a card image."};
    QTest::newRow("a text file, then the card") << L{"TEXT", "CARD"} << "RecoverPage" << L{};
    // A name that is no path is tried as a drive name and refused with the same message as a
    // missing file.
    QTest::newRow("a drive name that names none") << L{"sdzz9"} << "DriveListPage" << L{"sdzz9: " + missing};
    QTest::newRow("two that do not load: both named")
        << L{"MISSING", "FIFO"} << "DriveListPage"
        << L{"MISSING: " + missing, "FIFO: It is neither a card image file nor a drive."};
    QTest::newRow("a missing file, then the card") << L{"MISSING", "CARD"} << "RecoverPage" << L{};
    // The first card that loads wins; the folder after it is not reported.
    QTest::newRow("the card, then a folder") << L{"CARD", "FOLDER"} << "RecoverPage" << L{};
}

// A quick recovery takes the first plain argument that loads as a card; when
// none does, a box names each and why, and the drive list follows.
void StartupTest::card_on_the_command_line()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, first_page);
    QFETCH(QStringList, refused);
    QTemporaryDir dir;
    // A folder name with markup characters, so the box must escape the path.
    const QString folder = dir.filePath(QStringLiteral("Pictures <&> 2026"));
    QVERIFY(QDir().mkpath(folder));
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // Nobody opens the pipe for writing, so it must be refused without being read, as the row's
    // name says.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString locked = dir.filePath(QStringLiteral("locked.img"));
    QVERIFY(QFile::copy(empty_image, locked));
    // Leaves only the owner's write permission, so the copy cannot be read by its owner.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    if (arguments.contains(QStringLiteral("LOCKED")) && ::geteuid() == 0)
        QSKIP("The superuser may read any file");
    const QString empty = dir.filePath(QStringLiteral("empty.img"));
    // Opening for writing creates the file with zero bytes; the temporary closes it at once.
    QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
    const QString qcow = dir.filePath(QStringLiteral("card.qcow2"));
    {
        QFile f(qcow);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Eight fixed leading bytes followed by 65,536 zero bytes; the expected refusal names the
        // QCOW format.
        f.write(QByteArray("QFI\xfb\0\0\0\x03", 8) + QByteArray(65536, '\0'));
    }
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile note(text);
        QVERIFY(note.open(QIODevice::WriteOnly));
        // 2000 lines of notes, over 100 KB, with non-ASCII characters written as UTF-8; the file
        // is still expected to be refused as text.
        for (int i = 0; i < 2000; ++i)
            note.write(QStringLiteral("Line %1 of the holiday notes: beach, boats, the café « Le Port ».\n").arg(i).toUtf8());
    }
    const QString small = dir.filePath(QStringLiteral("small.img"));
    {
        QFile bytes(small);
        QVERIFY(bytes.open(QIODevice::WriteOnly));
        // 8192 bytes, zero except at offsets 510 and 511; the expected refusal is that it is too
        // small.
        QByteArray sector(8192, '\0');
        sector[510] = char(0x55);
        sector[511] = char(0xAA);
        bytes.write(sector);
    }
    // Names not in the map, such as "sdzz9", pass through unchanged as arguments.
    const QMap<QString, QString> paths{{"CARD", empty_image},
                                       {"QCOW", qcow},
                                       {"EMPTY", empty},
                                       {"TEXT", text},
                                       {"SMALL", small},
                                       {"MISSING", dir.filePath(QStringLiteral("missing.img"))},
                                       {"FOLDER", folder},
                                       {"FIFO", fifo},
                                       {"LOCKED", locked}};
    QStringList given{"tidewhistle", "-quick"};
    for (const QString& argument : arguments)
        given << paths.value(argument, argument);
    offer_one_card();
    // A box is answered only when one is expected; with none queued, the count checked after the
    // run must be 0.
    if (!refused.isEmpty())
        DialogScript::answer_box(QMessageBox::Ok);
    QStringList pages;
    run_app(given, [&](TidewhistleForm& window) {
        // Cancels every page as soon as it waits and records the first; the test waits up to 30 s
        // for the task to end.
        FirstPages watcher(window);
        QVERIFY(ui_support::wait_until([&] { return watcher.task_ended(); }, 30000));
        pages = watcher.pages;
    });
    set_drive_list_source({});
    // Exactly one first page: the task started once, from the card or from the drive list.
    QCOMPARE(pages, QStringList{first_page});
    const QList<DialogScript::Box> boxes = DialogScript::boxes();
    QCOMPARE(boxes.size(), refused.isEmpty() ? 0 : 1);
    if (refused.isEmpty())
        return;
    QCOMPARE(boxes.first().icon, QMessageBox::Warning);
    QCOMPARE(boxes.first().text, QStringLiteral("<b>The command line names no card that Tidewhistle can read.</b>"));
    QStringList lines;
    // Turns each "NAME: reason" row into the box's form, the name replaced by its quoted,
    // HTML-escaped path: "FOLDER: It is a folder, …" becomes "\"<dir>/Pictures &lt;&amp;&gt;
    // 2026\": It is a folder, …".
    for (QString line : refused) {
        const QString name = line.section(QLatin1Char(':'), 0, 0);
        line.replace(0, name.size(), QLatin1Char('"') + paths.value(name, name).toHtmlEscaped() + QLatin1Char('"'));
        lines << line;
    }
    QCOMPARE(boxes.first().informative_text,
             QStringLiteral("<p>%1</p><p>Please choose the card from the list.</p>").arg(lines.join("<br>")));
}

void StartupTest::command_line_box_spells_out_hidden_characters_data()
{
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QString>("spelled");
    const auto row = [](const char* what, char32_t code, const char* spelled) {
        // code_point_text gives the code point as text, a surrogate pair when it lies above
        // U+FFFF, as with the tag character.
        QTest::newRow(what) << test_support::code_point_text(code) << QString::fromLatin1(spelled);
    };
    row("right-to-left override", 0x202E, "<U+202E>");
    row("zero-width space", 0x200B, "<U+200B>");
    row("zero-width joiner", 0x200D, "<U+200D>");
    row("word joiner", 0x2060, "<U+2060>");
    row("byte order mark", 0xFEFF, "<U+FEFF>");
    row("soft hyphen", 0x00AD, "<U+00AD>");
    row("combining grapheme joiner", 0x034F, "<U+034F>");
    row("Hangul filler", 0x3164, "<U+3164>");
    row("interlinear annotation", 0xFFF9, "<U+FFF9>");
    row("tag character", 0xE0041, "<U+E0041>");
    row("line separator", 0x2028, "<U+2028>");
    row("paragraph separator", 0x2029, "<U+2029>");
    row("variation selector", 0xFE0F, "<U+FE0F>");
    row("object replacement character", 0xFFFC, "<U+FFFC>");
    // Control characters come from no card, but a command line holds any.
    row("next line", 0x0085, "<U+0085>");
    row("tab", 0x0009, "<U+0009>");
}

// A name on the command line holding a character that turns the text
// around, shows as nothing or breaks the line is named in the box with that
// character spelled out: it turns or splits neither its line nor the next.
void StartupTest::command_line_box_spells_out_hidden_characters()
{
    QFETCH(QString, hidden);
    QFETCH(QString, spelled);
    QTemporaryDir dir;
    // Neither file exists, so both are refused as missing and named in the box.
    const QString first = dir.filePath("card" + hidden + "gmi.exe");
    // The second name holds markup, which must show as text.
    const QString second = dir.filePath(QStringLiteral("<b>other</b>.img"));
    offer_one_card();
    DialogScript::answer_box(QMessageBox::Ok);
    run_app({"tidewhistle", "-quick", first, second}, [&](TidewhistleForm& window) {
        FirstPages watcher(window);
        QVERIFY(ui_support::wait_until([&] { return watcher.task_ended(); }, 30000));
    });
    set_drive_list_source({});
    const QList<DialogScript::Box> boxes = DialogScript::boxes();
    QCOMPARE(boxes.size(), 1);
    const QString missing = QStringLiteral("No file or drive has this name.");
    // The hidden character is replaced by its spelling before escaping, so "<U+202E>" appears as
    // "&lt;U+202E&gt;" in the expected text.
    const QString shown_first = (dir.path() + "/card" + spelled + "gmi.exe").toHtmlEscaped();
    QCOMPARE(boxes.first().informative_text,
             QStringLiteral("<p>\"%1\": %3<br>\"%2\": %3</p><p>Please choose the card from the list.</p>")
                 .arg(shown_first, second.toHtmlEscaped(), missing));
    // Every UTF-16 unit of the box text is checked: none may be a hidden character and none a
    // surrogate, so a character above U+FFFF cannot slip through even as a half.
    for (qsizetype at = 0; at < boxes.first().informative_text.size(); ++at)
        QVERIFY(!is_hidden_character(boxes.first().informative_text.at(at).unicode())
                && !boxes.first().informative_text.at(at).isSurrogate());
}

// The card named on the command line serves the first recovery alone: the
// next one starts from the drive list, so that another card can be chosen.
void StartupTest::command_line_card_serves_the_first_recovery_alone()
{
    offer_one_card();
    QStringList pages;
    // The first task takes the command-line card and opens RecoverPage.
    run_app({"tidewhistle", "-quick", empty_image}, [&](TidewhistleForm& window) {
        FirstPages watcher(window);
        QVERIFY(ui_support::wait_until([&] { return watcher.task_ended(); }, 30000));
        // Each click returns once the watcher has cancelled its task; the second and third tasks
        // open DriveListPage because the command-line card was used up.
        window.quickButton->click();
        QVERIFY(ui_support::wait_until([&] { return watcher.task_ended(); }, 30000));
        window.advancedButton->click();
        pages = watcher.pages;
    });
    set_drive_list_source({});
    QCOMPARE(pages, (QStringList{"RecoverPage", "DriveListPage", "DriveListPage"}));
}

void StartupTest::return_presses_the_focused_menu_button_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("first_page"); // empty: the program quits
    QTest::newRow("Quick recovery") << "quickButton" << int(Qt::Key_Return) << 0 << "DriveListPage";
    QTest::newRow("Advanced recovery") << "advancedButton" << int(Qt::Key_Return) << 0 << "DriveListPage";
    QTest::newRow("Backup card") << "backupButton" << int(Qt::Key_Return) << 0 << "DriveListPage";
    QTest::newRow("Tools") << "toolButton" << int(Qt::Key_Return) << 0 << "ToolPage";
    // Keypad Enter arrives with the keypad modifier and must act like Return.
    QTest::newRow("Tools, keypad Enter") << "toolButton" << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                         << "ToolPage";
    // Quit opens no page, so first_page stays empty.
    QTest::newRow("Quit") << "quitButton" << int(Qt::Key_Return) << 0 << "";
}

// The main menu is no dialog: Return on the button that has the focus starts
// its task as Space does.
void StartupTest::return_presses_the_focused_menu_button()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, first_page);
    offer_one_card();
    QString shown_page;
    QStringList clicked;
    // Starts true, so the final check fails unless the key press ended with the window hidden.
    bool window_shown = true;
    run_app({"tidewhistle"}, [&](TidewhistleForm& window) {
        for (QPushButton* each : window.findChildren<QPushButton*>())
            connect(each, &QAbstractButton::clicked, &window, [&clicked, each] { clicked << each->objectName(); });
        window.activateWindow();
        // Waits for activation so the key events reach the focused button.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* focused = window.findChild<QPushButton*>(button);
        QVERIFY(focused);
        // Focus given by Tab, as a keyboard user would move it.
        focused->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), focused);
        // The task runs its pages inside the key press: look at its first
        // page from there, then close the window, which cancels the task.
        QTimer watch;
        // Polls every 5 ms from inside the task's nested loop; records the first waiting page
        // once, then closes the window, which cancels the task.
        connect(&watch, &QTimer::timeout, &window, [&] {
            auto* page = qobject_cast<WizardPage*>(window.stackedWidget->currentWidget());
            if (!page || !page->loop.isRunning() || !shown_page.isEmpty())
                return;
            shown_page = QString::fromLatin1(page->metaObject()->className());
            window.close();
        });
        watch.start(5);
        // Returns only after the task, or the quit, has run to its end.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        window_shown = window.isVisible();
    });
    set_drive_list_source({});
    // Only the focused button was clicked.
    QCOMPARE(clicked, QStringList{button});
    QCOMPARE(shown_page, first_page);
    // Quit closes the window at once; a task's window closes when it has ended.
    QVERIFY(!window_shown);
    QVERIFY(DialogScript::boxes().isEmpty());
}

void StartupTest::library_fatal_error_stops_and_tells()
{
    QList<int> ended;
    // Replaced so that a fatal error records its status instead of ending the test process; put
    // back after the run.
    const auto previous = TidewhistleGuiUi::end_program;
    TidewhistleGuiUi::end_program = [&ended](int status) { ended.append(status); };
    DialogScript::answer_box(QMessageBox::Ok);
    run_app({"tidewhistle"}, [&](TidewhistleForm&) {
        // Raised by the engine on a worker, delivered on the interface thread.
        QThread* worker = QThread::create([] { emit LibTidewhistle::lib->fatal(QStringLiteral("Card <b>gone</b>")); });
        worker->start();
        worker->wait();
        delete worker;
        // Spins events until the hook has been called.
        ui_support::wait_until([&] { return !ended.isEmpty(); });
    });
    TidewhistleGuiUi::end_program = previous;
    // The program ends once, with status 1.
    QCOMPARE(ended, QList<int>{1});
    const DialogScript::Box box = DialogScript::boxes().first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    // Shown as the words it is, not as markup.
    QCOMPARE(box.text, QStringLiteral("Card &lt;b&gt;gone&lt;/b&gt;"));
}

void StartupTest::window_goes_before_the_library()
{
    bool library_alive_when_window_went = false;
    run_app({"tidewhistle"}, [&](TidewhistleForm& window) {
        // Connected without a context object, so the slot still runs as the window is destroyed;
        // it records whether the library was still there.
        connect(&window, &QObject::destroyed, [&] { library_alive_when_window_went = LibTidewhistle::lib != nullptr; });
    });
    QVERIFY(library_alive_when_window_went);
    // After the run both the library and the main window are gone.
    QCOMPARE(LibTidewhistle::lib, nullptr);
    QCOMPARE(ui_support::main_window(), nullptr);
}

void StartupTest::process_endings_data()
{
    QTest::addColumn<QString>("child");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<int>("exit_code"); // when not crashed
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QStringList>("log_lines"); // lines the log and standard error must hold
    QTest::addColumn<QString>("error_text");    // also on standard error

    using L = QStringList;
    // A warning reporting an exhausted allocation ends the process as a fatal message: one box,
    // and a FATAL line in the log and on standard error.
    QTest::newRow("out of memory is fatal") << "out-of-memory" << true << 0 << 1
                                            << L{"FATAL: Out of memory (4096 bytes)"} << "";
    // A fatal message on a worker thread ends the process without a box, though one answer is
    // queued.
    QTest::newRow("fatal on a worker: no box") << "fatal-on-worker" << true << 0 << 0 << L{"FATAL: worker failed"}
                                               << "";
    // Before any application object exists no box can show.
    QTest::newRow("fatal before the application: no box") << "fatal-before-application" << true << 0 << 0
                                                         << L{"FATAL: too early"} << "";
    // Qt itself passes a message raised inside the handler straight to
    // standard error.
    QTest::newRow("fatal while the fatal box is up: one box")
        << "fatal-in-fatal-box" << true << 0 << 1 << L{"FATAL: first failure"} << "second failure";
    // The library's fatal signal ends with exit status 1 instead of a crash, after one box.
    QTest::newRow("library fatal error ends with status 1") << "library-fatal" << false << 1 << 1 << L{} << "";
}

void StartupTest::process_endings()
{
    QFETCH(QString, child);
    QFETCH(bool, crashed);
    QFETCH(int, exit_code);
    QFETCH(int, boxes);
    QFETCH(QStringList, log_lines);
    QFETCH(QString, error_text);
    // Runs the named case of the children table below in its own process and gathers its standard
    // output, standard error, log and ending.
    const ui_support::ChildResult result = ui_support::run_child(child);
    // An empty error_text is contained in any output, so only the row with a text really tests
    // this.
    QVERIFY2(result.err.contains(error_text), qPrintable(result.err));
    QVERIFY2(result.finished, "the child hung");
    QVERIFY2(result.crashed == crashed, qPrintable(result.err));
    if (!crashed)
        QCOMPARE(result.exit_code, exit_code);
    // Counts the "box: " lines that print_boxes wrote, one per box shown.
    QCOMPARE(result.out.count(QStringLiteral("box: ")), boxes);
    for (const QString& line : log_lines) {
        // Each expected line must be a whole line of the log and appear on standard error as well.
        QVERIFY2(result.log.split(QLatin1Char('\n')).contains(line), qPrintable(result.log));
        QVERIFY2(result.err.contains(line), qPrintable(result.err));
    }
}

void StartupTest::program_quits_from_the_command_line_and_logs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("language");
    // Without -language: the log reports an empty interface language.
    QTest::newRow("-quit") << QStringList{"-quit"} << "";
    QTest::newRow("-language:fr -quit") << QStringList{"-language:fr", "-quit"} << "fr";
}

void StartupTest::program_quits_from_the_command_line_and_logs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, language);
    // TW_APP names the built program, started with Qt's offscreen platform so it needs no display.
    const QString program = qEnvironmentVariable("TW_APP");
    QVERIFY2(QFileInfo::exists(program), "TW_APP names the built program");
    const ui_support::ChildResult result
        = ui_support::run_program(program, arguments, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    QVERIFY(result.finished);
    QVERIFY2(!result.crashed, qPrintable(result.err));
    QCOMPARE(result.exit_code, 0);
    // The start-up line of the log names the language chosen, e.g. "starts; interface language
    // \"fr\"".
    QVERIFY2(result.log.contains(QStringLiteral("starts; interface language \"%1\"").arg(language)),
             qPrintable(result.log));
}

void StartupTest::help_on_the_command_line_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage"); // the help's first words
    QTest::addColumn<bool>("display");  // false: a terminal with no display to open
    QTest::newRow("--help") << QStringList{"--help"} << "Usage: tidewhistle [OPTION]... [CARD]" << true;
    QTest::newRow("-h") << QStringList{"-h"} << "Usage: tidewhistle [OPTION]... [CARD]" << true;
    // Help wins over a button word that follows it.
    QTest::newRow("-help, before a button's word") << QStringList{"-help", "-quick"}
                                                   << "Usage: tidewhistle [OPTION]... [CARD]" << true;
    QTest::newRow("in German") << QStringList{"-language:de", "--help"} << "Aufruf: tidewhistle [OPTION]... [KARTE]"
                               << true;
    QTest::newRow("in French") << QStringList{"-language:fr", "--help"}
                               << "Utilisation : tidewhistle [OPTION]... [CARTE]" << true;
    QTest::newRow("--help without a display") << QStringList{"--help"} << "Usage: tidewhistle [OPTION]... [CARD]"
                                              << false;
    QTest::newRow("in German, without a display") << QStringList{"-language:de", "-h"}
                                                  << "Aufruf: tidewhistle [OPTION]... [KARTE]" << false;
}

// Asked for its help in a terminal, the program prints it there and ends:
// no window opens, nothing starts.
void StartupTest::help_on_the_command_line()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    QFETCH(bool, display);
    const QString program = qEnvironmentVariable("TW_APP");
    QVERIFY2(QFileInfo::exists(program), "TW_APP names the built program");
    // Without a display Qt's default platform finds nothing to connect to.
    const QStringList environment = display ? QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")}
                                            : QStringList{QStringLiteral("QT_QPA_PLATFORM="), QStringLiteral("DISPLAY="),
                                                          QStringLiteral("WAYLAND_DISPLAY=")};
    // A run that is still going after 10 s means a window opened.
    const ui_support::ChildResult result = ui_support::run_program(program, arguments, environment, 10000);
    QVERIFY2(result.finished, "the window opened instead");
    QVERIFY2(!result.crashed, qPrintable(result.err));
    QCOMPARE(result.exit_code, 0);
    QVERIFY2(result.out.startsWith(usage), qPrintable(result.out));
    // The help lists every option, not only the usage line.
    for (const char* option : {"-quick", "-advanced", "-backup", "-tool", "-language:CODE", "-widgets", "--help"})
        QVERIFY2(result.out.contains(QLatin1String(option)), option);
    // No start-up line in the log: the program ended before its start-up was logged.
    QVERIFY2(!result.log.contains(QStringLiteral(" starts; ")), qPrintable(result.log));
}

void StartupTest::command_line_mistakes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mistake"); // empty: the command line is right

    using L = QStringList;
    // Each option of the README's table.
    QTest::newRow("-quick") << L{"-quick"} << "";
    QTest::newRow("-advanced") << L{"-advanced"} << "";
    QTest::newRow("-quick CARD") << L{"-quick", "card.img"} << "";
    QTest::newRow("-advanced CARD") << L{"-advanced", "sdb1"} << "";
    QTest::newRow("CARD -quick") << L{"card.img", "-quick"} << "";
    QTest::newRow("CARD alone, for the first recovery") << L{"card.img"} << "";
    QTest::newRow("-backup") << L{"-backup"} << "";
    QTest::newRow("-tool") << L{"-tool"} << "";
    QTest::newRow("-language:en") << L{"-language:en"} << "";
    QTest::newRow("-language:de") << L{"-language:de"} << "";
    QTest::newRow("-language:fr") << L{"-language:fr"} << "";
    // Codes are accepted in capitals; a language's full name is refused.
    QTest::newRow("a language's code in capitals") << L{"-language:DE"} << "";
    QTest::newRow("a language with its region") << L{"-language:fr_CA"} << "";
    QTest::newRow("an empty language: no translation") << L{"-language:"} << "";
    QTest::newRow("-physical") << L{"-physical"} << "";
    QTest::newRow("-screen:N") << L{"-screen:1"} << "";
    QTest::newRow("a screen that is no number: the first") << L{"-screen:left"} << "";
    QTest::newRow("-maximize") << L{"-maximize"} << "";
    QTest::newRow("-widgets") << L{"-widgets"} << "";
    QTest::newRow("-h") << L{"-h"} << "";
    QTest::newRow("--help") << L{"--help"} << "";
    QTest::newRow("a button's word begun") << L{"-adv"} << "";
    QTest::newRow("-quit") << L{"-quit"} << "";
    // Qt's own options pass, and "offscreen" after -platform is taken as its value, not as a card.
    QTest::newRow("Qt's own options") << L{"-platform", "offscreen", "-style=Fusion", "-reverse", "-quick"} << "";
    // An empty argument is ignored, not taken as a card.
    QTest::newRow("an empty argument") << L{"", "-quick"} << "";
    // Mistyped.
    QTest::newRow("--quick") << L{"--quick"} << "Unknown option: --quick";
    QTest::newRow("a word that names no option") << L{"-zzz", "-quick"} << "Unknown option: -zzz";
    // "-q" begins both -quick and -quit, so it names no single option.
    QTest::newRow("-q is Quick or Quit") << L{"-q"} << "Unknown option: -q";
    QTest::newRow("case counts in an option") << L{"-Quick"} << "Unknown option: -Quick";
    QTest::newRow("a lone dash") << L{"-"} << "Unknown option: -";
    QTest::newRow("-physical misspelt") << L{"--physical"} << "Unknown option: --physical";
    QTest::newRow("a language without an interface")
        << L{"-language:es"} << "No interface in the language \"es\": the languages are en, de and fr.";
    QTest::newRow("a language's name") << L{"-language:German"}
                                       << "No interface in the language \"German\": the languages are en, de and fr.";
    // Only a recovery takes a card, whichever side of the option the card stands.
    QTest::newRow("a card after -backup")
        << L{"-backup", "card.img"}
        << "Only a recovery (-quick, -advanced) takes a card from the command line, not -backup: \"card.img\".";
    QTest::newRow("a card before -tool")
        << L{"sdb1", "-tool"}
        << "Only a recovery (-quick, -advanced) takes a card from the command line, not -tool: \"sdb1\".";
}

// A command line a user mistypes is answered, never half obeyed.
void StartupTest::command_line_mistakes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, mistake);
    // Usage::mistake gets the full command line, program name first, and returns "" when it is
    // right.
    QCOMPARE(Usage::mistake(QStringList{"tidewhistle"} + arguments), mistake);
}

void StartupTest::mistyped_command_line_prints_the_usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("first_line");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<bool>("display"); // false: a terminal with no display to open
    QTest::newRow("--quick") << QStringList{"--quick"} << "tidewhistle: Unknown option: --quick"
                             << "Usage: tidewhistle [OPTION]... [CARD]" << true;
    QTest::newRow("a card after -backup, without a display")
        << QStringList{"-backup", "card.img"}
        << "tidewhistle: Only a recovery (-quick, -advanced) takes a card from the command line, not -backup: "
           "\"card.img\"."
        << "Usage: tidewhistle [OPTION]... [CARD]" << false;
    // -language:DE turns the message German even in capitals; the mistake is the unknown -zzz
    // after -quick.
    QTest::newRow("in German") << QStringList{"-language:DE", "-quick", "-zzz"} << "tidewhistle: Unbekannte Option: -zzz"
                               << "Aufruf: tidewhistle [OPTION]... [KARTE]" << true;
    // A language with no interface is told in English.
    QTest::newRow("a language unknown")
        << QStringList{"-language:xx"}
        << "tidewhistle: No interface in the language \"xx\": the languages are en, de and fr."
        << "Usage: tidewhistle [OPTION]... [CARD]" << true;
}

// The program says what was mistyped, prints its help on standard error
// and ends with status 2 before any window opens.
void StartupTest::mistyped_command_line_prints_the_usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, first_line);
    QFETCH(QString, usage);
    QFETCH(bool, display);
    const QString program = qEnvironmentVariable("TW_APP");
    QVERIFY2(QFileInfo::exists(program), "TW_APP names the built program");
    const QStringList environment = display ? QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")}
                                            : QStringList{QStringLiteral("QT_QPA_PLATFORM="), QStringLiteral("DISPLAY="),
                                                          QStringLiteral("WAYLAND_DISPLAY=")};
    const ui_support::ChildResult result = ui_support::run_program(program, arguments, environment, 10000);
    QVERIFY2(result.finished, "the window opened instead");
    QVERIFY2(!result.crashed, qPrintable(result.err));
    // Status 2 with nothing on standard output; standard error holds the mistake as a whole line
    // and the usage at the start of a line.
    QCOMPARE(result.exit_code, 2);
    QVERIFY2(result.out.isEmpty(), qPrintable(result.out));
    const QStringList lines = result.err.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(first_line), qPrintable(result.err));
    QVERIFY2(result.err.contains(QLatin1Char('\n') + usage), qPrintable(result.err));
    QVERIFY2(!result.log.contains(QStringLiteral(" starts; ")), qPrintable(result.log));
}

void StartupTest::message_log_is_bounded_data()
{
    QTest::addColumn<QString>("child");
    QTest::newRow("20,000 identical messages") << "many-identical-messages";
    QTest::newRow("20,000 alternating messages") << "many-alternating-messages";
    QTest::newRow("a run at the end, counted at exit") << "repeats-at-exit";
}

// One recovery of a card full of undecodable pictures must not fill the
// disk with its log: runs of one message are counted, and the file is
// rotated by size, one earlier file kept.
void StartupTest::message_log_is_bounded()
{
    QFETCH(QString, child);
    QTemporaryDir state;
    // The log goes under the temporary XDG_STATE_HOME, in its tidewhistle folder; the child may
    // take up to 120 s.
    const ui_support::ChildResult result
        = ui_support::run_child(child, {QStringLiteral("XDG_STATE_HOME=") + state.path()}, 120000);
    QVERIFY(result.finished);
    QCOMPARE(result.exit_code, 0);
    const QDir logs(state.path() + QStringLiteral("/tidewhistle"));
    const QStringList files = logs.entryList(QDir::Files);
    qint64 total = 0;
    for (const QString& name : files) {
        const qint64 size = QFileInfo(logs.filePath(name)).size();
        // No file may exceed the limit, and the current file plus one earlier copy stay within
        // twice it.
        QVERIFY2(size <= MESSAGE_LOG_LIMIT, qPrintable(name));
        total += size;
    }
    QVERIFY2(total <= 2 * MESSAGE_LOG_LIMIT, qPrintable(files.join(QLatin1Char(' '))));
    // The current log is the file whose name ends in "qt.log".
    QFile log(logs.filePath(files.filter(QRegularExpression(QStringLiteral("qt\\.log$"))).value(0)));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (child == QLatin1String("many-identical-messages")) {
        // Told once, with its count, then what came after it.
        QCOMPARE(files.size(), 1);
        // 20000 identical warnings give the first one, then a count of the other 19999, then the
        // closing debug line; one file, since nothing reached the limit.
        QCOMPARE(lines, (QStringList{"WARNING: Thumbnail of IMG_0001.JPG failed: not a JPEG picture",
                                     "... repeated 19999 more times", "DEBUG: done"}));
    } else if (child == QLatin1String("repeats-at-exit")) {
        // Five warnings end the run: the count of the last four is written when the program exits.
        QCOMPARE(lines, (QStringList{"DEBUG: first", "WARNING: Card removed", "... repeated 4 more times"}));
    } else {
        // Alternating messages never repeat one another, so nothing is counted, the log reaches
        // its limit and rotates into two files.
        QCOMPARE(files.size(), 2);
        QVERIFY(lines.size() > 1000);
        QCOMPARE(lines.last(), QStringLiteral("DEBUG: done"));
        QVERIFY(!lines.contains(QStringLiteral("... repeated 1 more times")));
    }
}

namespace {

// Messages as a card of undecodable pictures gives them, one after another
// or two taking turns.
int many_messages(int argc, char** argv, bool alternating)
{
    // Installed before the application object so that messages from the very start are handled.
    install_message_handler();
    QCoreApplication app(argc, argv);
    for (int i = 0; i < 20000; ++i) {
        // Odd iterations give the long numbered message, even ones the other, so no two neighbours
        // are equal.
        if (alternating && i % 2 == 1)
            qWarning("Thumbnail of DCIM/100TEST/IMG_%04d.JPG failed: the picture's data ends before its last "
                     "scan; the file is cut or its clusters lie elsewhere",
                     i);
        else
            qWarning(alternating ? "Thumbnail of IMG_0001.JPG failed: not a JPEG picture (its header names no known "
                                   "picture type, the first bytes are zeros)"
                                 : "Thumbnail of IMG_0001.JPG failed: not a JPEG picture");
    }
    qDebug("done");
    return 0;
}

int repeats_at_exit(int argc, char** argv)
{
    install_message_handler();
    QCoreApplication app(argc, argv);
    qDebug("first");
    // Returns right after the fifth warning, so the run of repeats is still open at exit.
    for (int i = 0; i < 5; ++i)
        qWarning("Card removed");
    return 0;
}

int out_of_memory(int argc, char** argv)
{
    install_message_handler();
    QApplication app(argc, argv);
    DialogScript::start();
    print_boxes(1);
    // Expected to be fatal: the child crashes after showing one box.
    qWarning("Out of memory (4096 bytes)");
    return 0;
}

int fatal_on_worker(int argc, char** argv)
{
    install_message_handler();
    QApplication app(argc, argv);
    DialogScript::start();
    print_boxes(1);
    // The fatal message on the worker ends the process, so the wait below never returns.
    QThread* worker = QThread::create([] { qFatal("worker failed"); });
    worker->start();
    worker->wait();
    return 0;
}

int fatal_before_application(int, char**)
{
    install_message_handler();
    // No application exists yet; the process ends here.
    qFatal("too early");
}

int fatal_in_fatal_box(int argc, char** argv)
{
    install_message_handler();
    QApplication app(argc, argv);
    DialogScript::start();
    // This answer prints the box's text and then raises a second fatal message while a box is up;
    // the row expects one box and the second failure on standard error.
    DialogScript::answer_box([](QMessageBox& box) {
        std::printf("box: %s\n", qPrintable(box.text()));
        std::fflush(stdout);
        qFatal("second failure");
        return QMessageBox::Ok;
    });
    print_boxes(1);
    // Expected to show one box before the process ends.
    qFatal("first failure");
}

int library_fatal(int argc, char** argv)
{
    install_message_handler();
    QApplication app(argc, argv);
    DialogScript::start();
    print_boxes(1);
    // Fires once run_tidewhistle's event loop runs, raising the library's fatal error with the
    // main window up.
    QTimer::singleShot(0, [] { emit LibTidewhistle::lib->fatal(QStringLiteral("Engine stopped")); });
    run_tidewhistle({QStringLiteral("tidewhistle")});
    return 0;
}

// Maps each child name used by the tests to the function the child process runs.
const ui_support::ChildCases children{
    {QStringLiteral("out-of-memory"), out_of_memory},
    {QStringLiteral("fatal-on-worker"), fatal_on_worker},
    {QStringLiteral("fatal-before-application"), fatal_before_application},
    {QStringLiteral("fatal-in-fatal-box"), fatal_in_fatal_box},
    {QStringLiteral("library-fatal"), library_fatal},
    {QStringLiteral("repeats-at-exit"), repeats_at_exit},
    {QStringLiteral("many-identical-messages"), [](int argc, char** argv) { return many_messages(argc, argv, false); }},
    {QStringLiteral("many-alternating-messages"), [](int argc, char** argv) { return many_messages(argc, argv, true); }},
};

} // namespace

TW_UI_TEST_MAIN(StartupTest, children)
#include "test_startup.moc"
