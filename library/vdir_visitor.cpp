/*
 * VDirVisitor walks a folder depth-first. The root visitor owns a cancel flag that its child
 * visitors share. Each entry becomes a target from the factory and gets the calls. A folder whose
 * calls return zero is then visited by a child visitor with the same calls, options and factory.
 */
#include "library/vdir_visitor.h"

#include "library/card_folder_guard.h"
#include "library/file_names.h"
#include "library/vfile.h"
#include "platform/pause_gate.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <optional>

// The owner deletes the flag with itself.
VDirVisitor::VProtectedBool::VProtectedBool(QObject* owner, bool value_) : QObject(owner), value(value_) {}

bool VDirVisitor::VProtectedBool::get() const
{
    QReadLocker guard(&lock);
    return value;
}

void VDirVisitor::VProtectedBool::set(bool value_)
{
    QWriteLocker guard(&lock);
    value = value_;
}

VDirVisitor::TargetFactory VDirVisitor::default_targets()
{
    return [](const QFileInfo& entry, bool folder) {
        Target target;
        if (folder) {
            auto dir = std::make_unique<VDir>(entry.filePath());
            target.checked = dir->checked();
            target.file = std::move(dir);
        } else {
            auto file = std::make_unique<VFile>(entry.filePath());
            target.checked = file->checked();
            target.file = std::move(file);
        }
        return target;
    };
}

VDirVisitor::VDirVisitor(const VDir* dir_, const SCalls<IDirFile>& calls_, QFlags<LibTidewhistle::VisitOption> options_,
                         TargetFactory targets_)
    : dir(dir_), cancel(new VProtectedBool(this, false)), calls(calls_), options(options_), targets(std::move(targets_)),
      walk_root(true)
{
}

VDirVisitor::VDirVisitor(VDirVisitor* parent, const VDir* dir_)
    : QObject(parent), dir(dir_), cancel(parent->cancel), calls(parent->calls), options(parent->options),
      targets(parent->targets), walk_root(false)
{
}

void VDirVisitor::terminate_visit()
{
    // The QPointer is null once the root visitor, and with it the flag, is gone.
    if (cancel)
        cancel->set(true);
}

int VDirVisitor::visit()
{
    // A walk that copies many files of one name into one folder numbers each
    // from where the last one got to, and judges each device it writes to
    // once.
    std::optional<UniqueNameMemory> names;
    std::optional<CardFolderGuard> card_guard;
    if (walk_root) {
        names.emplace();
        // Only the root makes these; children run inside the root's visit, so one instance covers
        // the whole walk.
        card_guard.emplace();
    }
    const bool checked_only = options.testFlag(LibTidewhistle::CheckedOnly);
    for (const QFileInfo& entry : dir->fat_entryInfoList()) {
        pause_point();
        if (cancel && cancel->get()) {
            // The flag is cleared so a later visit runs again. The 1 climbs through every parent's
            // non-zero return, so no ancestor continues.
            cancel->set(false);
            return 1;
        }
        const bool folder = entry.isDir();
        // A skipped folder's contents are skipped too.
        if (folder && options.testFlag(LibTidewhistle::FilesOnly))
            continue;
        Target target = targets(entry, folder);
        // Under CheckedOnly an unticked folder is left out together with everything below it.
        if (!target.file || (checked_only && !target.checked))
            continue;
        // A folder's calls run before its contents; any non-zero result ends the whole walk.
        if (const int result = calls.run(target.file.get()))
            return result;
        if (folder) {
            const VDir child_dir(entry.filePath());
            VDirVisitor child(this, &child_dir);
            if (const int result = child.visit())
                return result;
        } else if (LibTidewhistle* lib = LibTidewhistle::lib) {
            lib->_file_visited(entry.filePath());
        }
    }
    return 0;
}
