#include "wizard/option_page.h"

#include "engine/formats/format_table.h"
#include "widgets/cluster_size_model.h"
#include "widgets/drive_size_model.h"
#include "widgets/fat_type_model.h"
#include "widgets/message_boxes.h"

#include <QApplication>

#include <algorithm>

qint64 OptionPage::original_max_file_size = 0;

namespace {

constexpr qint64 size_unit = 1024000;

// The units of the movie limit's box that hold `bytes`.
constexpr qint64 units_holding(qint64 bytes)
{
    return (bytes + size_unit - 1) / size_unit;
}

// Every bit a box of the page stands for.
constexpr auto box_bits = LibTidewhistle::AutoSize | LibTidewhistle::CacheInput | LibTidewhistle::FastRead
                          | LibTidewhistle::RecoverFat | LibTidewhistle::RenderThumbnails
                          | LibTidewhistle::TruncateUniform | LibTidewhistle::HideFailedThumbnails
                          | LibTidewhistle::ScanEmbeddedThumbnails;

} // namespace

OptionPage::OptionPage(QFlags<LibTidewhistle::RecoveryOption> options) : options(options)
{
    if (original_max_file_size == 0)
        original_max_file_size = max_file_size;
    set_header(tr("Options"), tr("Please select your analysis options."));
    Ui::OptionPage::setupUi(wizardFrame);
    disconnect_child_signals();
    size_model = new VDriveSizeModel(drivesizeBox);
    fat_type_model = new VFatTypeModel(fattypeBox);
    cluster_size_model = new VClusterSizeModel(clustersizeBox);
    // The largest card size the recovery takes, in units of 1,024,000 bytes.
    customsizeBox->setMaximum(1073741);
    // The unit as the size texts write it: " MB", French " Mo".
    const QString megabytes = QCoreApplication::translate("LibTidewhistle", "%1 MB").arg(QString());
    customsizeBox->setSuffix(megabytes);
    jpegBox->hide();
    // Up to what a FAT file holds (4 GiB - 1 bytes), the box's default.
    truncatevideoBox->setRange(1, int(units_holding(LARGEST_FAT_FILE)));
    truncatevideoBox->setSuffix(megabytes);
}

QFlags<LibTidewhistle::RecoveryOption> OptionPage::exec(const VDrive& drive_, unsigned* drive_size,
                                                        unsigned* fat_type, unsigned* cluster_size)
{
    leaving = false;
    probing = false;
    if (must_reset()) {
        drive = drive_;
        reset_boxes();
    }
    // A probe left behind took the size boxes with it.
    enable_size_controls();
    if (WizardPage::exec() != 2)
        return {};
    QFlags<LibTidewhistle::RecoveryOption> chosen = selected_options();
    if (!chosen.testFlag(LibTidewhistle::AutoSize)) {
        chosen |= LibTidewhistle::ValidateSizes;
        if (drive_size)
            *drive_size = size_model->selected();
        if (fat_type)
            *fat_type = unsigned(fat_type_model->selected());
        if (cluster_size)
            *cluster_size = cluster_size_model->selected();
    }
    max_file_size = std::min<std::int64_t>(truncatevideoBox->value() * size_unit, LARGEST_FAT_FILE);
    return chosen;
}

void OptionPage::reset_boxes()
{
    const auto set = [this](QCheckBox* box, LibTidewhistle::RecoveryOption bit) {
        box->setChecked(options.testFlag(bit));
    };
    set(autosizeBox, LibTidewhistle::AutoSize);
    set(cacheBox, LibTidewhistle::CacheInput);
    set(fastreadBox, LibTidewhistle::FastRead);
    set(thumbnailBox, LibTidewhistle::RenderThumbnails);
    set(embeddedBox, LibTidewhistle::ScanEmbeddedThumbnails);
    set(truncateuniformBox, LibTidewhistle::TruncateUniform);
    set(jpegBox, LibTidewhistle::RebuildJpegs);
    // Hiding the pictures whose thumbnail fails leaves them out of the copy:
    // only the options given (or the user) tick it. Without thumbnails it
    // stays unticked, and comes back as given when they are ticked again.
    hide_failed_wanted = options.testFlag(LibTidewhistle::HideFailedThumbnails);
    filternothumbnailBox->setEnabled(thumbnailBox->isChecked());
    filternothumbnailBox->setChecked(hide_failed_wanted && thumbnailBox->isChecked());
    // The slots follow only changes: bring every dependent box in line.
    on_autosizeBox_stateChanged(autosizeBox->checkState());
    on_thumbnailBox_stateChanged(thumbnailBox->checkState());
    const bool analyzable = drive.is_analyzable_fs();
    recoverfatBox->setChecked(analyzable);
    recoverfatBox->setEnabled(analyzable);
    truncatevideoBox->setValue(int(units_holding(original_max_file_size)));
    customsizeBox->setMinimum(0);
    customsizeBox->setValue(0);
    size_model->select(0);
    if (analyzable) {
        fat_type_model->select_default(drive.size);
        fattypeBox->setEnabled(true);
    } else {
        fat_type_model->select(VFatTypeModel::None);
        fattypeBox->setEnabled(false);
    }
    cluster_size_model->select(0);
    enable_size_controls();
}

QFlags<LibTidewhistle::RecoveryOption> OptionPage::selected_options() const
{
    QFlags<LibTidewhistle::RecoveryOption> chosen = options & ~box_bits;
    const auto add = [&chosen](const QCheckBox* box, LibTidewhistle::RecoveryOption bit) {
        if (box->isChecked())
            chosen |= bit;
    };
    add(autosizeBox, LibTidewhistle::AutoSize);
    add(cacheBox, LibTidewhistle::CacheInput);
    add(fastreadBox, LibTidewhistle::FastRead);
    add(recoverfatBox, LibTidewhistle::RecoverFat);
    add(thumbnailBox, LibTidewhistle::RenderThumbnails);
    add(truncateuniformBox, LibTidewhistle::TruncateUniform);
    add(filternothumbnailBox, LibTidewhistle::HideFailedThumbnails);
    add(embeddedBox, LibTidewhistle::ScanEmbeddedThumbnails);
    // Hidden, and checked as it was given: the bit passes through.
    add(jpegBox, LibTidewhistle::RebuildJpegs);
    return chosen;
}

bool OptionPage::size_chosen() const
{
    const unsigned size = size_model->selected();
    return size > 0 && size != unsigned(-1);
}

void OptionPage::enable_size_controls()
{
    if (probing || leaving)
        return;
    const bool automatic = autosizeBox->isChecked();
    autosizeBox->setEnabled(true);
    manualsizeBox->setEnabled(!automatic);
    nextButton->setEnabled(automatic || size_chosen());
}

void OptionPage::on_autosizeBox_stateChanged(int)
{
    enable_size_controls();
}

void OptionPage::on_drivesizeBox_currentIndexChanged(int)
{
    const unsigned size = size_model->selected();
    if (size != unsigned(-1))
        customsizeBox->setValue(int(qMin<unsigned>(size, unsigned(customsizeBox->maximum()))));
}

void OptionPage::on_customsizeBox_valueChanged(int i)
{
    size_model->select(unsigned(i));
    if (i > 0)
        customsizeBox->setMinimum(1);
    enable_size_controls();
}

void OptionPage::on_recoverfatBox_stateChanged(int state)
{
    fattypeBox->setEnabled(state == Qt::Checked);
}

void OptionPage::on_thumbnailBox_stateChanged(int state)
{
    const bool rendering = state == Qt::Checked;
    // Unticking rendering keeps the user's choice for when it comes back:
    // ticking it again must not hide pictures that nobody asked to hide.
    if (!rendering && filternothumbnailBox->isEnabled())
        hide_failed_wanted = filternothumbnailBox->isChecked();
    filternothumbnailBox->setChecked(rendering && hide_failed_wanted);
    filternothumbnailBox->setEnabled(rendering);
}

void OptionPage::on_sizeButton_clicked()
{
    if (probing || leaving || LibTidewhistle::lib->is_drive_open())
        return;
    open_failed = false;
    if (!LibTidewhistle::lib->recover(drive, selected_options() | LibTidewhistle::AutoSize
                                                 | LibTidewhistle::ValidateSizes)) {
        if (open_failed) {
            // The box has told why; there is nothing to recover from.
            clicked = cancelButton;
            do_cancel();
            return;
        }
        // Refused without a question: another task still runs.
        qWarning("The size probe of %s was refused: the library is busy", qPrintable(drive.name));
        critical_box(tr("Tidewhistle couldn't determine the sizes now."),
                     tr("Another task is still running. Please wait until it has ended and try again."));
        return;
    }
    probing = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    autosizeBox->setEnabled(false);
    manualsizeBox->setEnabled(false);
    nextButton->setEnabled(false);
    refresh();
}

void OptionPage::on_LibTidewhistle_validate_sizes(uint drive_size, uint fat_type, uint cluster_size)
{
    if (!probing)
        return;
    customsizeBox->setValue(int(qMin<uint>(drive_size, uint(customsizeBox->maximum()))));
    if (drive.is_analyzable_fs())
        fat_type_model->select(VFatTypeModel::FatType(int(fat_type)));
    cluster_size_model->select(cluster_size);
    refresh();
    // The waiting recovery is answered with a card size of 0, which ends it
    // as cancelled: its end signal ends the probe.
    if (probing)
        LibTidewhistle::lib->stop_recovery();
}

void OptionPage::on_LibTidewhistle_recovery_end(bool)
{
    // Also a card that is one file ends here, without the sizes question.
    if (!probing)
        return;
    probing = false;
    // The end signal comes before the thread has finished: wait for it.
    LibTidewhistle::lib->cancel_recovery_and_thumbnailing();
    LibTidewhistle::lib->close_drive();
    QApplication::restoreOverrideCursor();
    if (leaving) {
        do_clicked_button();
        return;
    }
    enable_size_controls();
    // The probe disabled the focused button: Next takes the focus back, so
    // that Return goes on with the sizes found.
    refresh();
}

void OptionPage::on_LibTidewhistle_error_handler(QString message, int code, QVariant)
{
    switch (code) {
    case -1:
        break;
    case -5:
        open_failed = true;
        critical_box(QCoreApplication::translate("LibTidewhistle", "Tidewhistle couldn't access the card."), message);
        if (probing && !leaving) {
            // Nothing can be probed or recovered: the probe's end cancels the wizard.
            leaving = true;
            clicked = cancelButton;
            enable_buttons(false);
        }
        break;
    default:
        // Not a question this page knows: the worker gets its own code back.
        qWarning("OptionPage: unexpected error %d answered with its code: %s", code, qPrintable(message));
        break;
    }
    LibTidewhistle::lib->error_handled(code);
}

void OptionPage::previous_cancelButtons_clicked()
{
    if (leaving)
        return;
    leaving = true;
    if (probing) {
        // The probe is left behind: the library closes the card once it has
        // stopped, however long the card takes to answer the read in progress.
        probing = false;
        LibTidewhistle::lib->close_drive_later();
        QApplication::restoreOverrideCursor();
    }
    do_clicked_button();
}

void OptionPage::previousButton_clicked()
{
    previous_cancelButtons_clicked();
}

void OptionPage::cancelButton_clicked()
{
    previous_cancelButtons_clicked();
}

void OptionPage::nextButton_clicked()
{
    if (leaving || probing)
        return;
    if (!autosizeBox->isChecked()
        && !LibTidewhistle::lib->is_cluster_size_valid(size_model->selected(), unsigned(fat_type_model->selected()),
                                                        cluster_size_model->selected())) {
        warning_box(tr("The cluster size and the card size are incompatible (too many clusters)."), QString());
        clicked = nullptr;
        return;
    }
    leaving = true;
    do_next();
}
