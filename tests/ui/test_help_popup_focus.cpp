// The help pop-up beside the main window on a real X display under a window
// manager (openbox), as a desktop shows it, with keys typed through the X
// server (xdotool): each time the pop-up appears, the main window stays the
// active one, so Return presses Next and Escape cancels on a page with help.
// Without the window manager or xdotool the test is skipped.

#include "sample_drives.h"
#include "ui_support.h"
#include "library/drive_lists.h"
#include "widgets/tooltip_form.h"
#include "wizard/drive_list_page.h"
#include "wizard/tidewhistle_form.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Types a key through the X server, to whichever window has its focus.
bool type_key(const char* key)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QLatin1String(key)})
        == 0;
}

void write_file(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class HelpPopupFocusTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void keys_stay_with_the_page_data();
    void keys_stay_with_the_page();

private:
    QProcess window_manager;
};

void HelpPopupFocusTest::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display (run_isolated.sh --display starts Xvfb)");
    for (const char* tool : {"openbox", "xdotool"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    window_manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window_manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY2(window_manager.waitForStarted(), "openbox did not start");
    // Until it manages the screen, no window gets the focus from it.
    QTest::qWait(1000);
}

void HelpPopupFocusTest::cleanupTestCase()
{
    if (window_manager.state() == QProcess::NotRunning)
        return;
    window_manager.terminate();
    if (!window_manager.waitForFinished(5000))
        window_manager.kill();
}

void HelpPopupFocusTest::keys_stay_with_the_page_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("German") << "de";
    QTest::newRow("French") << "fr";
}

// Two backups in a row: the pop-up appears on the drive list (Return goes
// on), stays on the image page (Escape cancels), hides when the task ends
// and appears again with the next one. Each time, the main window keeps the
// keys.
void HelpPopupFocusTest::keys_stay_with_the_page()
{
    QFETCH(QString, language);
    ui_support::UiTestScope scope;
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkpath(QStringLiteral("widgets")));
    write_file(work.filePath(QStringLiteral("widgets/DriveListPage_tooltipForm_%1.html").arg(language)),
               "<b>Pick the card</b> to back up, then press Next.");
    write_file(work.filePath(QStringLiteral("widgets/ImagePage_tooltipForm_%1.html").arg(language)),
               "<b>Name the file</b> the backup goes into.");
    const QString previous_folder = QDir::currentPath();
    QDir::setCurrent(work.path());
    set_drive_list_source([](bool) {
        VDriveList drives;
        drives << test_support::make_drive("sdb1", VDrive::LogicalDrive, true, "FAT32");
        return drives;
    });
    const auto restore = qScopeGuard([&] {
        set_drive_list_source({});
        QDir::setCurrent(previous_folder);
    });

    bool window_active = false;
    QStringList seen; // page: the active window when the help had appeared
    int tasks = 0;
    int escapes = 0;
    ui_support::run_app({"tidewhistle", "-language:" + language, "-widgets"}, [&](TidewhistleForm& window) {
        window_active = QTest::qWaitForWindowActive(&window, 5000);
        if (!window_active)
            return;
        auto* help = window.findChild<TooltipForm*>();
        QVERIFY(help);
        QVERIFY(!help->is_docked());
        // What each page gets once its loop runs and its help has shown
        // (time enough for the window manager to have handled it).
        QTimer look;
        QString looked_at;
        int looked_run = 0;
        QElapsedTimer typed;
        bool gave_up = false;
        connect(&look, &QTimer::timeout, &window, [&] {
            auto* page = qobject_cast<WizardPage*>(window.stackedWidget->currentWidget());
            if (!page || !page->loop.isRunning() || !help->isVisible())
                return;
            const QString name = QString::fromLatin1(page->metaObject()->className());
            if (name == looked_at && page->runs == looked_run) {
                // The key went elsewhere: the window's close ends the task.
                if (typed.isValid() && typed.hasExpired(10000) && !gave_up) {
                    gave_up = true;
                    seen << name + QStringLiteral(":the key was lost");
                    window.close();
                }
                return;
            }
            looked_at = name;
            looked_run = page->runs;
            QTest::qWait(700);
            QWidget* active = QApplication::activeWindow();
            seen << name + QLatin1Char(':')
                        + (active == &window ? QStringLiteral("main window")
                           : active == help  ? QStringLiteral("help")
                           : active          ? active->objectName()
                                             : QStringLiteral("none"));
            const bool first_page = qobject_cast<DriveListPage*>(page) != nullptr;
            type_key(first_page ? "Return" : "Escape");
            typed.start();
            escapes += first_page ? 0 : 1;
        });
        look.start(50);
        for (; tasks < 2; ++tasks) {
            looked_at.clear();
            QTimer::singleShot(0, window.backupButton, &QAbstractButton::click);
            // The task runs inside this wait, moved on by the keys typed.
            if (!ui_support::wait_until([&] { return escapes == tasks + 1 && !window.is_flow_running(); }, 20000)
                || gave_up)
                break;
        }
        look.stop();
        if (window.is_flow_running())
            window.close();
    });
    QVERIFY2(window_active, "the window manager did not make the main window active");
    const QStringList expected{"DriveListPage:main window", "ImagePage:main window", "DriveListPage:main window",
                               "ImagePage:main window"};
    QVERIFY2(seen == expected, qPrintable(seen.join(QStringLiteral(", "))));
    QCOMPARE(tasks, 2);
}

QTEST_MAIN(HelpPopupFocusTest)
#include "test_help_popup_focus.moc"
