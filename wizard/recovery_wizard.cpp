// The quick and the advanced recovery: from the card to the copied files.

#include "wizard/flows.h"

#include "engine/io/drive.h"
#include "library/idir_file.h"
#include "library/lib_tidewhistle.h"
#include "library/scalls.h"
#include "library/vfile.h"
#include "widgets/widget_resources.h"
#include "wizard/command_line_card.h"
#include "wizard/drive_list_page.h"
#include "wizard/folder_page.h"
#include "wizard/option_page.h"
#include "wizard/recover_page.h"
#include "wizard/recovery_final_page.h"
#include "wizard/result_page.h"
#include "wizard/save_page.h"
#include "wizard/wizard.h"
#include "wizard/yes_no_page.h"

#include <QCoreApplication>

namespace {

using Options = QFlags<LibTidewhistle::RecoveryOption>;

// Every recovery starts with automatic sizes, input caching, fast reads, FAT recovery, thumbnail
// rendering, uniform truncation and the embedded-thumbnail scan; only the advanced one adds
// ExpertMode.
constexpr Options start_options(bool advanced)
{
    Options options = LibTidewhistle::AutoSize | LibTidewhistle::CacheInput | LibTidewhistle::FastRead
                      | LibTidewhistle::RecoverFat | LibTidewhistle::RenderThumbnails
                      | LibTidewhistle::TruncateUniform | LibTidewhistle::ScanEmbeddedThumbnails;
    if (advanced)
        options |= LibTidewhistle::ExpertMode;
    return options;
}

// A quick recovery reads the FAT only where the drive has one, or names none.
void use_fat_as_the_drive_allows(Options& options, const VDrive& drive)
{
    // setFlag both sets and clears RecoverFat, so choosing a drive without an analyzable file
    // system after one with it drops the FAT reading, and choosing one back restores it.
    options.setFlag(LibTidewhistle::RecoverFat, drive.is_analyzable_fs());
}

// Builds the calls the copy runs, in this order: the save into the folder, then the JPEG rebuild
// into its JPEGs subfolder when RebuildJpegs is set, then the thumbnail size measure when
// ScanEmbeddedThumbnails is set.
SCalls<IDirFile> copy_calls(const QString& folder, bool create_folders, Options options)
{
    SCalls<IDirFile> calls{SCall<IDirFile>(&IDirFile::save, {folder, create_folders})};
    if (options.testFlag(LibTidewhistle::RebuildJpegs))
        calls.append(SCall<IDirFile>(&IDirFile::rebuild, {folder + QStringLiteral("/JPEGs")}));
    if (options.testFlag(LibTidewhistle::ScanEmbeddedThumbnails))
        calls.append(SCall<IDirFile>(&IDirFile::maximum_thumbnail_width_height, {}));
    return calls;
}

// The chosen files the destination holds, as copies whole and with zeros,
// and those of them a size cap cut.
void count_copies_in(RecoveryFinalPage::Outcome& outcome, const CopiedFiles& files)
{
    // The counts are zeroed first, so the outcome describes only the files passed in. For example,
    // sector counts {0, 3, 0} give copied 2, zeroed 1 and unreadable_sectors 3.
    outcome.copied = outcome.zeroed = outcome.cut = outcome.incomplete = 0;
    outcome.unreadable_sectors = 0;
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const qint64 sectors = file.value();
        if (sectors > 0) {
            ++outcome.zeroed;
            outcome.unreadable_sectors += sectors;
        } else {
            ++outcome.copied;
        }
        // A file is checked for cut and incomplete whatever its sector count, so one file can
        // count as zeroed and as cut at once.
        const VFile copied(file.key());
        if (copied.is_cut())
            ++outcome.cut;
        if (copied.is_incomplete())
            ++outcome.incomplete;
    }
}

// Returns the page's answer; the size in the question comes from the library's largest thumbnail
// width and height.
int ask_thumbnails(YesNoPage& page)
{
    const LibTidewhistle& lib = *LibTidewhistle::lib;
    const QString title = QCoreApplication::translate("AskThumbnailPage", "Embedded thumbnails");
    const QString text = QCoreApplication::translate("AskThumbnailPage", "Tidewhistle has found embedded thumbnails.");
    const QString question =
        QCoreApplication::translate(
            "AskThumbnailPage",
            "Tidewhistle has detected embedded thumbnails with size up to <b>%1&nbsp;&times;&nbsp;%2</b> in some of the recovered "
            "RAW files.<br>These thumbnails could represent an interesting alternate solution to replace corrupted "
            "RAW files.<br>Would you like to extract these?")
            .arg(lib.max_thumbnail_width)
            .arg(lib.max_thumbnail_height);
    return page.exec(resource_pixmap(QStringLiteral(":/widgets/RecoveryFinalPage_iconLabel.png")), title, text,
                     question, QString(), QString());
}

void extract_thumbnails(SavePage& page, const QString& folder)
{
    const QString title = QCoreApplication::translate("SaveThumbnailPage", "Extracting thumbnails");
    const QString text =
        QCoreApplication::translate("SaveThumbnailPage", "Please wait while Tidewhistle extracts your thumbnails...");
    // A single call per file: each embedded thumbnail is saved under the Thumbnails subfolder of
    // the copy's folder.
    const SCalls<IDirFile> calls{SCall<IDirFile>(&IDirFile::save_thumbnail, {folder + QStringLiteral("/Thumbnails")})};
    page.exec(title, text, calls);
}

} // namespace

// wizard.exec() hands back the page to show until it returns null; each branch runs its page and
// keeps that page's choice only when wizard.status is 2, so a step back leaves the earlier values
// in place.
void recovery_wizard(QStackedWidget* stack, bool advanced)
{
    Options options = start_options(advanced);
    unsigned drive_size = 0;
    unsigned fat_type = 0;
    unsigned cluster_size = 0;
    QString folder;
    bool create_folders = true;
    RecoveryFinalPage::Outcome outcome;
    // The results on show came from a recovery stopped before the end of the card.
    bool results_stopped = false;

    // The application quit while the command line's card was looked into.
    const std::optional<VDrive> named = CommandLineCard::take(stack);
    // An empty optional means the application is quitting: no page is built or shown.
    if (!named)
        return;
    VDrive drive = *named;
    // A drive named on the command line replaces the drive page, and for a quick recovery its FAT
    // choice is set at once.
    const bool drive_given = drive.kind != VDrive::NoDrive;
    if (drive_given && !advanced)
        use_fat_as_the_drive_allows(options, drive);

    DriveListPage drive_page(true, false, false);
    OptionPage option_page(options);
    RecoverPage recover_page;
    ResultPage result_page;
    FolderPage folder_page(QCoreApplication::translate("FolderPage", "Create &folders"));
    SavePage copy_page;
    YesNoPage thumbnail_page;
    SavePage extract_page;
    RecoveryFinalPage final_page;
    {
        // Goes before the pages it shows.
        Wizard wizard(stack);
        // The order of the << chain is the order the pages run in; the drive and option pages are
        // added only when they apply.
        if (!drive_given)
            wizard << drive_page;
        if (advanced)
            wizard << option_page;
        wizard << recover_page << result_page << folder_page << copy_page << thumbnail_page << extract_page
               << final_page;

        while (WizardPage* page = wizard.exec()) {
            if (page == &drive_page) {
                const VDrive chosen = drive_page.exec();
                if (wizard.status == 2) {
                    drive = chosen;
                    if (!advanced)
                        use_fat_as_the_drive_allows(options, drive);
                }
            } else if (page == &option_page) {
                // The sizes are written through the pointers by the page itself; they matter only
                // when the returned options lack AutoSize.
                const Options chosen = option_page.exec(drive, &drive_size, &fat_type, &cluster_size);
                if (wizard.status == 2)
                    options = chosen;
            } else if (page == &recover_page) {
                // stopped_early is copied after every run, so a rerun's stop state replaces the
                // earlier one.
                const int found = recover_page.exec(drive, drive_size, fat_type, cluster_size, options);
                results_stopped = recover_page.stopped_early;
                // A rerun that found nothing leads back to the results it replaced.
                if (found == 0 && wizard.status == 2 && LibTidewhistle::lib->kept_file_count() < 0) {
                    outcome = {};
                    wizard.select(final_page);
                }
            } else if (page == &result_page) {
                // The page is told whether thumbnails were rendered, whether the FAT was read and
                // whether the recovery was stopped; it may change the stop state, which is read
                // back.
                const bool satisfied = result_page.exec(options.testFlag(LibTidewhistle::RenderThumbnails),
                                                        options.testFlag(LibTidewhistle::RecoverFat), results_stopped);
                results_stopped = result_page.results_stopped;
                if (!satisfied) {
                    // Again without the FAT, from the clusters alone.
                    options.setFlag(LibTidewhistle::RecoverFat, false);
                    // Selecting the recovery page again reruns the recovery with RecoverFat now
                    // cleared.
                    wizard.select(recover_page);
                }
            } else if (page == &folder_page) {
                const QString chosen = folder_page.exec(&create_folders);
                if (wizard.status == 2)
                    folder = chosen;
            } else if (page == &copy_page) {
                // After a stopped copy, the files it did not reach.
                const CopiedFiles there =
                    folder_page.rest_only ? LibTidewhistle::lib->chosen_files_in(folder) : CopiedFiles();
                // The names of the files already in the folder are given to the copy; without
                // rest_only the set is empty.
                const QSet<QString> copied_before(there.keyBegin(), there.keyEnd());
                // The library's counters grow over every copy, so this copy's share is their
                // difference: 5 cut files before and 8 after give outcome.cut 3.
                const int cut_before = LibTidewhistle::lib->cut_files.load();
                const int incomplete_before = LibTidewhistle::lib->incomplete_files.load();
                copy_page.exec(QCoreApplication::translate("SavePage", "Copying pictures"),
                               QCoreApplication::translate("SavePage", "Please wait while Tidewhistle copies your pictures..."),
                               copy_calls(folder, create_folders, options), copied_before);
                // Cleared so that thumbnail results from an earlier pass through the later pages
                // do not carry over.
                outcome = {};
                outcome.copied = copy_page.copied_count;
                outcome.zeroed = copy_page.zeroed_count;
                outcome.unreadable_sectors = copy_page.unreadable_sectors;
                outcome.failed = copy_page.failed_count;
                outcome.cut = LibTidewhistle::lib->cut_files.load() - cut_before;
                outcome.incomplete = LibTidewhistle::lib->incomplete_files.load() - incomplete_before;
                outcome.stopped = copy_page.stopped;
                // A second copy there is asked about first.
                if (outcome.copied + outcome.zeroed > 0)
                    LibTidewhistle::lib->remember_copy_destination(folder);
                // The folder holds both copies' files: the final page tells them all.
                if (folder_page.rest_only)
                    count_copies_in(outcome, LibTidewhistle::lib->chosen_files_in(folder));
                const LibTidewhistle& lib = *LibTidewhistle::lib;
                // A stopped copy ends on what it did, without the thumbnail
                // question; so does a copy whose window is being closed, which
                // closes on Finish.
                if (wizard.status == 2
                    && (copy_page.stopped || wizard.closing || lib.max_thumbnail_width < 1
                        || lib.max_thumbnail_height < 1))
                    wizard.select(final_page, true);
            } else if (page == &thumbnail_page) {
                // Yes leaves the wizard on its order, which leads to the extraction page next.
                if (ask_thumbnails(thumbnail_page) == YesNoPage::No)
                    wizard.select(final_page);
            } else if (page == &extract_page) {
                extract_thumbnails(extract_page, folder);
                // Counted where they are written, like the copied files.
                outcome.thumbnails_failed = extract_page.failed_count;
                outcome.thumbnails_stopped = extract_page.stopped;
                // While the window is closing, the extraction leads straight to the final page.
                if (wizard.status == 2 && wizard.closing)
                    wizard.select(final_page, true);
            } else if (page == &final_page) {
                // Set here rather than with the copy, because the result page can still change the
                // stop state after a rerun.
                outcome.recovery_stopped = results_stopped;
                final_page.exec(folder, outcome);
            } else {
                // Every page added to the wizard has a branch above; any other page aborts the
                // program.
                qFatal("recovery_wizard()");
            }
        }
        // The window's first page comes back at once, also while a stopped
        // recovery still waits for the card.
        LibTidewhistle::lib->close_drive_later();
        // Once the wizard has ended, results kept from an earlier run are no longer offered and
        // are dropped.
        LibTidewhistle::lib->drop_kept_results();
    }
}
