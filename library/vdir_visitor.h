#pragma once
// A walk over one folder of the recovered tree, applying a list of operations
// to every entry in tree order (depth-first, a folder's own calls before its
// contents). One cancel request, shared by every visitor of the walk, stops
// it before the next entry at any depth.

#include "library/idir_file.h"
#include "library/lib_tidewhistle.h"
#include "library/scalls.h"
#include "library/vdir.h"

#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>

#include <functional>
#include <memory>

class VDirVisitor : public QObject {
public:
    class VProtectedBool : public QObject {
    public:
        VProtectedBool(QObject* owner, bool value);
        bool get() const;
        void set(bool value);

    private:
        mutable QReadWriteLock lock;
        bool value;
    };

    // What a visit applies the calls to: a VFile or VDir on the entry's path,
    // and whether that entry is ticked. Tests substitute recording targets.
    struct Target {
        std::unique_ptr<IDirFile> file;
        bool checked = true;
    };
    using TargetFactory = std::function<Target(const QFileInfo& entry, bool folder)>;
    static TargetFactory default_targets();

    VDirVisitor(const VDir* dir, const SCalls<IDirFile>& calls, QFlags<LibTidewhistle::VisitOption> options,
                TargetFactory targets = default_targets());
    VDirVisitor(VDirVisitor* parent, const VDir* dir);

    // 0 when every entry was handled, 1 when cancelled, else the first
    // non-zero result of an operation.
    int visit();
    void terminate_visit();

private:
    const VDir* dir;
    QPointer<VProtectedBool> cancel;
    SCalls<IDirFile> calls;
    QFlags<LibTidewhistle::VisitOption> options;
    TargetFactory targets;
    // The visitor that starts the walk (the others are made for sub-folders).
    bool walk_root;
};
