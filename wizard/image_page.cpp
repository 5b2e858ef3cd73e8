/*
 * Lets the user name the card image backup file and checks that name before the backup starts.
 * exec() proposes a name in the documents folder on a fresh visit and keeps the typed one
 * otherwise. Browse opens the save dialog with filters() and passes its answer through
 * chosen_name. Next checks the path, asks backup_refusal about the drive, and asks before an
 * existing file is overwritten.
 */
#include "wizard/image_page.h"

#include "library/backup_destination.h"
#include "library/lib_tidewhistle.h"
#include "widgets/file_dialogs.h"
#include "widgets/message_boxes.h"

#include <QDir>
#include <QFileInfo>

QString ImagePage::card_image_filter()
{
    return tr("Card Image Backup (*.cib)");
}

QString ImagePage::filters()
{
    // Qt's file dialogs take their filters joined by ";;", and the card image filter comes first.
    return card_image_filter() + QStringLiteral(";;") + tr("Binary image (*.bin *.dd)") + QStringLiteral(";;")
        + tr("All files (*)");
}

ImagePage::ImagePage()
{
    set_header(tr("Card image backup"), tr("Please name the card image backup file and choose where it will be created."));
    Ui::ImagePage::setupUi(wizardFrame);
    disconnect_child_signals();
}

QString ImagePage::chosen_name(const QString& path, const QString& filter)
{
    // With another filter the name stays as given. "/x/b" becomes "/x/b.cib", "/x/b.CIB" becomes
    // "/x/b.cib", and "/x/b.img" stays unchanged.
    if (path.isEmpty() || filter != card_image_filter())
        return path;
    const QFileInfo file(path);
    if (file.suffix().compare(QLatin1String("cib"), Qt::CaseInsensitive) == 0)
        return path.left(path.size() - 3) + QStringLiteral("cib");
    if (file.suffix().isEmpty())
        return path + QStringLiteral(".cib");
    return path;
}

QString ImagePage::exec(const VDrive& drive_)
{
    drive = drive_;
    if (must_reset()) {
        // A documents folder the desktop names but nobody made is no place to offer.
        QString folder = LibTidewhistle::get_document_folder();
        if (!QFileInfo(folder).isDir())
            folder = QDir::homePath();
        // The name in the user's language; the suffix is what marks a card image.
        const QString name = tr("card_image", "the suggested name of a card image backup file, without its .cib");
        imageEdit->setText(QDir::toNativeSeparators(folder + QLatin1Char('/') + name + QStringLiteral(".cib")));
    } else {
        // Back after a refusal: the name is what to change.
        show();
        imageEdit->setFocus(Qt::OtherFocusReason);
    }
    // WizardPage::exec() gives 2 for Next. Any other end returns an empty path.
    if (WizardPage::exec() != 2)
        return QString();
    return imageEdit->text();
}

void ImagePage::on_browseButton_clicked()
{
    QString filter;
    // save_file_name reports the chosen filter through its last argument, and chosen_name then
    // uses it.
    const QString chosen = save_file_name(this, QString(), imageEdit->text(), filters(), &filter);
    if (chosen.isEmpty())
        return;
    imageEdit->setText(QDir::toNativeSeparators(chosen_name(chosen, filter)));
}

void ImagePage::nextButton_clicked()
{
    const QString path = imageEdit->text();
    const QFileInfo file(path);
    QString problem;
    // The first problem found wins. backup_refusal is asked only about a full path in an existing
    // folder, and its text is escaped because the warning shows HTML.
    if (path.trimmed().isEmpty())
        problem = tr("Please name the card image backup file.");
    else if (!QDir::isAbsolutePath(path))
        problem = tr("Please give the full path of the file, starting with \"/\", or choose it with <i>Browse</i>.");
    else if (file.isDir())
        problem = tr("%1 is a folder. Please add a name for the card image backup file.").arg(path.toHtmlEscaped());
    else if (!QFileInfo(file.absolutePath()).isDir())
        problem = tr("The folder %1 does not exist.").arg(file.absolutePath().toHtmlEscaped());
    else
        problem = backup_refusal(path, drive).toHtmlEscaped();
    if (!problem.isEmpty()) {
        warning_box(tr("Tidewhistle cannot create the card image backup there."), QStringLiteral("<p>%1</p>").arg(problem));
        imageEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Overwriting is asked about only after every check has passed, and declining keeps the page
    // open.
    if (file.exists()
        && !confirm_box(QMessageBox::Warning, tr("File %1 already exists!").arg(path.toHtmlEscaped()),
                        tr("Are you sure you want to overwrite it?"), tr("&Overwrite"))) {
        return;
    }
    do_next();
}
