#pragma once
// The advanced recovery's options: the drive and recovery options as check
// boxes, the card size, FAT type and cluster size (determined by the
// recovery, given by the user, or probed at once with "Determine now!"),
// and the size at which movies are cut. Next checks that the sizes fit
// together. exec() returns the options for the recovery, and the sizes
// when the user gave them; no options after Previous or Cancel.

#include "engine/io/drive.h"
#include "library/lib_tidewhistle.h"
#include "ui_option_page.h"
#include "wizard/tidewhistle_page.h"

#include <QVariant>

class VDriveSizeModel;
class VFatTypeModel;
class VClusterSizeModel;

class OptionPage : public TidewhistlePage, public Ui::OptionPage {
    Q_OBJECT

public:
    explicit OptionPage(QFlags<LibTidewhistle::RecoveryOption> options);

    // With automatic sizes off the result holds ValidateSizes and the sizes
    // are written: units of 1,024,000 bytes, the FAT type (-1 for any) and
    // the cluster size in bytes.
    QFlags<LibTidewhistle::RecoveryOption> exec(const VDrive& drive, unsigned* drive_size, unsigned* fat_type,
                                                unsigned* cluster_size);
    QFlags<LibTidewhistle::RecoveryOption> selected_options() const;

    void previousButton_clicked() override;
    void nextButton_clicked() override;
    void cancelButton_clicked() override;

    VDrive drive;
    QFlags<LibTidewhistle::RecoveryOption> options;
    // Next accepted, or Previous or Cancel clicked: the page is ending.
    bool leaving = false;
    // A probe of the sizes runs.
    bool probing = false;
    VDriveSizeModel* size_model;
    VFatTypeModel* fat_type_model;
    VClusterSizeModel* cluster_size_model;

    // The movie size limit the first page found, which every forward entry
    // starts from again.
    static qint64 original_max_file_size;

public slots:
    void on_autosizeBox_stateChanged(int state);
    void on_drivesizeBox_currentIndexChanged(int index);
    void on_customsizeBox_valueChanged(int i);
    void on_sizeButton_clicked();
    void on_recoverfatBox_stateChanged(int state);
    void on_thumbnailBox_stateChanged(int state);
    void on_LibTidewhistle_validate_sizes(uint drive_size, uint fat_type, uint cluster_size);
    void on_LibTidewhistle_recovery_end(bool cancelled);
    void on_LibTidewhistle_error_handler(QString message, int code, QVariant arg);

private:
    void previous_cancelButtons_clicked();
    void reset_boxes();
    void enable_size_controls();
    bool size_chosen() const;

    bool open_failed = false;
    // "Hide failed thumbnails" as the options or the user left it, kept
    // while thumbnail rendering is off (which unticks and disables it).
    bool hide_failed_wanted = false;
};
