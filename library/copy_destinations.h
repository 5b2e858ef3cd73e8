#pragma once
// The folders a recovery's files have been copied into, known by device and
// inode, so that another name, a link or a bind mount that leads to one of
// them is the same folder: a second copy there would put every file beside
// its first copy under a new name. Kept until the recovered tree is
// discarded. Used on the interface thread.

#include <QString>

#include <set>
#include <utility>

#include <sys/types.h>

class CopyDestinations {
public:
    // Notes that the copy wrote files into `folder`; a folder that cannot be
    // looked at is not noted.
    void remember(const QString& folder);
    // Whether `folder` is one noted (false when it cannot be looked at).
    bool holds(const QString& folder) const;
    void forget();

private:
    std::set<std::pair<dev_t, ino_t>> folders;
};
