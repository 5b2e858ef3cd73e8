#pragma once
// The folders a recovery's files have been copied into, known by device and
// inode, so that another name, a link or a bind mount that leads to one of
// them is the same folder, and where in each every copied file was written:
// a second copy there would put a file beside its first copy under a new
// name, and a copy that was stopped can go on with the files it did not
// reach. A folder holds a file only while its copy is still there: one the
// user deleted or moved away is copied again. Kept until the recovered tree
// is discarded. Used on the interface thread, but for the notes of the
// copy's own thread.

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <map>
#include <utility>

#include <sys/types.h>

// Files copied into a folder, by their path in the recovered tree, each with
// the unreadable sectors its copy holds as zeros (0: copied whole).
using CopiedFiles = QHash<QString, qint64>;

class CopyDestinations {
public:
    // The copy's thread: a file written whole or with zeros at `written`
    // (its full path), for the folder remembered next.
    void note_copied(const QString& file, const QString& written, qint64 unreadable_sectors);
    // A walk starts: what an earlier one noted is dropped.
    void clear_notes();
    // Notes that the copy wrote into `folder` the files noted since its walk
    // began; a folder that cannot be looked at is not noted.
    void remember(const QString& folder);
    // Whether `folder` is one noted (false when it cannot be looked at).
    bool holds(const QString& folder) const;
    // The files noted for `folder` whose copies are still there; none when
    // it is not one.
    CopiedFiles files_in(const QString& folder) const;
    void forget();

private:
    struct Copy {
        // Where it was written: a full path while noted, then relative to
        // its folder; a file copied again adds the name of its new copy.
        QStringList written;
        qint64 unreadable_sectors = 0;
    };
    using Copies = QHash<QString, Copy>;
    QMutex notes_mutex;
    Copies notes;
    std::map<std::pair<dev_t, ino_t>, Copies> folders;
};
