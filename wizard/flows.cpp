#include "wizard/flows.h"

#include "library/lib_tidewhistle.h"
#include "widgets/draw_bin_label.h"
#include "widgets/message_boxes.h"
#include "widgets/text_dialog.h"
#include "widgets/widget_resources.h"
#include "wizard/drive_list_page.h"
#include "wizard/final_page.h"
#include "wizard/image_page.h"
#include "wizard/save_image_page.h"
#include "wizard/test_option_page.h"
#include "wizard/tool_page.h"
#include "wizard/visit_drive_page.h"
#include "wizard/visit_report.h"
#include "wizard/wizard.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Without waiting for work a task left behind: the next task waits for it.
void close_drive()
{
    // LibTidewhistle::lib can be null, and then there is nothing to close.
    if (LibTidewhistle* lib = LibTidewhistle::lib)
        lib->close_drive_later();
}

QPixmap fixed_pixmap(const char* name)
{
    // Names are relative to the ":/widgets/" resource folder: "eraseLabel.png" loads
    // ":/widgets/eraseLabel.png".
    return resource_pixmap(QStringLiteral(":/widgets/") + QLatin1String(name));
}

} // namespace

void image_wizard(QStackedWidget* stack)
{
    VDrive drive;
    QString image_path;
    DriveListPage drives(false, false, false);
    ImagePage image;
    SaveImagePage save;
    FinalPage final_page;
    {
        // The wizard is declared after the pages it runs, so it is destroyed before them.
        Wizard wizard(stack);
        wizard << drives << image << save << final_page;
        // A page can come back after Previous, so each run overwrites what that page produced
        // before, and the later pages get the latest drive and path.
        while (WizardPage* page = wizard.exec()) {
            if (page == &drives) {
                drive = drives.exec();
            } else if (page == &image) {
                image_path = image.exec(drive);
            } else if (page == &save) {
                save.exec(image_path, drive);
            } else if (page == &final_page) {
                // backup_report reads the save page's record and the path it wrote to, and
                // texts.trouble picks one of the two icons.
                const FinalTexts texts = backup_report(save.record(), image_path);
                // The tick of a backup that went well does not go with errors.
                final_page.exec(fixed_pixmap(texts.trouble ? "ImagePage_iconLabel.png" : "ImageFinalPage_iconLabel.png"),
                                texts.title, texts.subtitle, texts.text);
            } else {
                // A page not handled here aborts the program.
                qFatal("image_wizard()");
            }
        }
        // The drive is closed after the last page has ended and before the wizard is destroyed.
        close_drive();
    }
}

// Runs the same loop as image_wizard with three pages. The status is copied while the wizard still
// exists, because the wizard ends with the block.
int erase_wizard(QStackedWidget* stack)
{
    VDrive drive;
    DriveListPage drives(false, true, true);
    VisitDrivePage visit(fixed_pixmap("ToolPage_eraseLabel.png"), QCoreApplication::translate("ErasePage", "Erasing card"),
                         QCoreApplication::translate("ErasePage", "Please wait while Tidewhistle erases your card..."),
                         fixed_pixmap("eraseLabel.png"), fixed_pixmap("leftBinLabel.png"));
    FinalPage final_page;
    int status = 0;
    {
        Wizard wizard(stack);
        wizard << drives << visit << final_page;
        while (WizardPage* page = wizard.exec()) {
            if (page == &drives) {
                drive = drives.exec();
            } else if (page == &visit) {
                // The visit runs LibTidewhistle::erase_drive on the chosen drive through a member
                // pointer, with the Zeros pattern. The drive's name is HTML-escaped because the
                // question is rich text.
                visit.exec(&LibTidewhistle::erase_drive, drive, DrawBinLabel::Zeros,
                           QCoreApplication::translate("ErasePage",
                                                       "<b>Are you sure you want to erase drive %1?</b>If you "
                                                       "continue, Tidewhistle will erase all existing data on the card!")
                               .arg(drive.nice_name().toHtmlEscaped()),
                           QCoreApplication::translate("ErasePage", "&Erase the card"));
                // Stopped before the end, the card's start is already
                // overwritten: the closing page says how far, also when the
                // stop came from closing the window.
                const VisitRecord::Outcome outcome = visit.record().outcome;
                if (outcome == VisitRecord::Cancelled || outcome == VisitRecord::Stopped)
                    wizard.select(final_page, true);
            } else if (page == &final_page) {
                // erase_report turns the visit's record, whatever its outcome, into the closing
                // texts.
                const FinalTexts texts = erase_report(visit.record());
                final_page.exec(fixed_pixmap("ToolPage_eraseLabel.png"), texts.title, texts.subtitle, texts.text);
            } else {
                qFatal("erase_wizard()");
            }
        }
        close_drive();
        status = wizard.status;
    }
    return status;
}

// The option page decides which library test the visit page runs. The closing page gets an extra
// View details button, and its dialog is parented to the main widget rather than to a page.
int test_wizard(QStackedWidget* stack)
{
    VDrive drive;
    bool read_write = false;
    DriveListPage drives(false, true, true);
    TestOptionPage option;
    VisitDrivePage visit(fixed_pixmap("ToolPage_testLabel.png"), QCoreApplication::translate("TestPage", "Testing card"),
                         QCoreApplication::translate("TestPage", "Please wait while Tidewhistle tests your card..."),
                         fixed_pixmap("leftBinLabel.png"), fixed_pixmap("checkLabel.png"));
    FinalPage final_page;
    // The button goes into finalFrame, centred and with no margins. As a child of final_page it is
    // destroyed with the page.
    auto* layout = new QVBoxLayout(final_page.finalFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* details_button = new QPushButton(QCoreApplication::translate("TestPage", "&View details"), &final_page);
    details_button->setObjectName(QStringLiteral("detailsButton"));
    layout->addWidget(details_button, 0, Qt::AlignHCenter);
    // The window may go first when the application quits.
    QPointer<TextDialog> details = new TextDialog(main_widget());
    // Each click opens the details modally. Qt drops the connection if the dialog is deleted
    // first.
    QObject::connect(details_button, &QPushButton::clicked, details, &QDialog::exec);
    int status = 0;
    {
        Wizard wizard(stack);
        wizard << drives << option << visit << final_page;
        while (WizardPage* page = wizard.exec()) {
            if (page == &drives) {
                drive = drives.exec();
            } else if (page == &option) {
                read_write = option.exec();
            } else if (page == &visit) {
                // Only the read/write test passes a question and a button text. The read-only test
                // passes null strings for both.
                if (read_write)
                    visit.exec(&LibTidewhistle::readwritetest_drive, drive, DrawBinLabel::RunsOfEight,
                               QCoreApplication::translate(
                                   "TestPage", "<b>Are you sure you want to test drive %1 in <i>read/&#8288;write</i> "
                                               "mode?</b>If you continue, Tidewhistle will overwrite all existing "
                                               "data on the card!")
                                   .arg(drive.nice_name().toHtmlEscaped()),
                               QCoreApplication::translate("TestPage", "&Overwrite and test"));
                else
                    visit.exec(&LibTidewhistle::readtest_drive, drive, DrawBinLabel::RandomBits, QString(), QString());
                // However the test ended, its summary follows; a read/write
                // test's tells how far it wrote, which a closed window must
                // not skip.
                wizard.select(final_page, read_write && visit.record().outcome != VisitRecord::Declined);
                // Previous from the summary leads to the test's options,
                // after a finished, a stopped or a refused test alike.
                wizard.set_way_back({&drives, &option});
            } else if (page == &final_page) {
                const FinalTexts texts = test_report(visit.record(), drive, read_write);
                // When there is trouble, the thank-you panel and its labels are hidden.
                for (QWidget* thanks : {static_cast<QWidget*>(final_page.leftPanel),
                                        static_cast<QWidget*>(final_page.thankyouLabel),
                                        static_cast<QWidget*>(final_page.urlLabel),
                                        static_cast<QWidget*>(final_page.copyrightLabel)})
                    thanks->setVisible(!texts.trouble);
                // The button is shown only when the report has details, and the text is set only
                // while the dialog still exists.
                details_button->setVisible(!texts.details.isEmpty());
                if (details)
                    details->set_text(texts.details);
                // The icon depends on the record and on the test mode.
                final_page.exec(fixed_pixmap(test_report_icon(visit.record(), read_write)), texts.title,
                                texts.subtitle, texts.text);
            } else {
                qFatal("test_wizard()");
            }
        }
        close_drive();
        status = wizard.status;
    }
    // Deleting through the QPointer does nothing once the dialog is gone, because it then holds
    // null.
    delete details;
    return status;
}

// Each round builds a fresh ToolPage and wizard in their own scope. Both are gone before the
// chosen task puts its own wizard on the same stack.
void tool_wizard(QStackedWidget* stack)
{
    for (;;) {
        // Left stays when the wizard ends without the tool page giving a choice, and then the
        // function returns.
        int choice = ToolPage::Left;
        {
            ToolPage tool;
            Wizard wizard(stack);
            wizard << tool;
            while (WizardPage* page = wizard.exec()) {
                if (page == &tool)
                    choice = tool.exec();
                else
                    qFatal("tool_wizard()");
            }
        }
        if (choice == ToolPage::Left)
            return;
        int status = 0;
        // Any choice other than Erase or Test shows the tool page again.
        if (choice == ToolPage::Erase)
            status = erase_wizard(stack);
        else if (choice == ToolPage::Test)
            status = test_wizard(stack);
        else
            continue;
        // Back out of the task's first page: the choice again.
        if (status != 1)
            return;
    }
}
