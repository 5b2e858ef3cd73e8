/*
 * Wraps the three QFileDialog calls so that an active DialogScript answers them instead. Each call
 * builds a request from its kind, caption, folder and filter and returns the script's path, or
 * ends the program when no answer is queued.
 */
#include "widgets/file_dialogs.h"

#include "widgets/dialog_script.h"

#include <QFileDialog>
#include <QtDebug>

namespace {

// The script's answer, or the end of the program when none is queued.
QString scripted(DialogScript::FileKind kind, const QString& caption, const QString& folder, const QString& filter,
                 QString* selectedFilter)
{
    const std::optional<DialogScript::FileAnswer> answer
        = DialogScript::take_file_answer({kind, caption, folder, filter});
    // Aborting rather than opening a real dialog keeps a scripted run from waiting on input.
    if (!answer)
        qFatal("Unanswered file dialog: %s", qPrintable(caption));
    // The caller's selected filter is overwritten only when the answer names one; otherwise it
    // keeps the value passed in.
    if (selectedFilter && !answer->selected_filter.isEmpty())
        *selectedFilter = answer->selected_filter;
    return answer->path;
}

} // namespace

QString open_file_name(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                       QString* selectedFilter)
{
    // The script is checked on every call, so it can be switched on at any time before a dialog
    // opens.
    if (DialogScript::active())
        return scripted(DialogScript::FileKind::Open, caption, folder, filter, selectedFilter);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter, selectedFilter);
}

QString save_file_name(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                       QString* selectedFilter)
{
    if (DialogScript::active())
        return scripted(DialogScript::FileKind::Save, caption, folder, filter, selectedFilter);
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, selectedFilter);
}

QString existing_folder(QWidget* parent, const QString& caption, const QString& folder)
{
    if (DialogScript::active())
        return scripted(DialogScript::FileKind::Folder, caption, folder, QString(), nullptr);
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}
