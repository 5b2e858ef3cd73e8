/*
 * VDir is a QDir on a "tidewhistle:" path that finds its recovered node again on every call
 * through dir_of_vdir. save turns the folder's FAT path into folders under a destination.
 * fat_entryInfoList lists children in tree order. The two walks each hand a single operation to a
 * VDirVisitor over everything below the folder.
 */
#include "library/vdir.h"

#include "engine/fat/dir_node.h"
#include "engine/core/engine_messages.h"
#include "engine/core/engine_utils.h"
#include "library/scalls.h"
#include "library/target_path.h"
#include "library/vdir_visitor.h"
#include "library/tw_file_engine.h"

#include <QFileInfo>

#include <cerrno>

VDir::VDir() : QDir(tw_scheme) {}

VDir::VDir(const QString& path) : QDir(path) {}

VDir::VDir(const QDir& dir) : QDir(dir) {}

// IDirFile is default-constructed, so only the QDir part is copied.
VDir::VDir(const VDir& other) : IDirFile(), QDir(other) {}

VDir& VDir::operator=(const VDir& other)
{
    QDir::operator=(other);
    return *this;
}

VDir::~VDir() = default;

dir_t* VDir::node() const
{
    // The node is never cached, so a folder kept across a rebuilt tree gets the current node, or
    // null.
    return dir_of_vdir(*this);
}

int VDir::save(const QVariant& args)
{
    const QList<QVariant> list = args.toList();
    const QString destination = list.value(0).toString();
    const bool create_folders = list.value(1).toBool();
    // An empty list makes make_target_path prepare only the destination.
    const QStringList folders = create_folders ? tw_fat_components(path(), false) : QStringList();
    QDir target;
    QString refusal;
    if (!make_target_path(target, destination, folders, &refusal)) {
        // The refusal text wins; errno is read only when make_target_path gave none.
        const QString message = refusal.isEmpty() ? get_error_desc(errno).qstring() : refusal;
        // The argument is the deepest folder's name, or an empty string when no folders were asked
        // for.
        return report_error(message, -14, QVariant(folders.isEmpty() ? QString() : folders.last()));
    }
    return 0;
}

QString VDir::fat_fullname() const
{
    return tw_to_fat_name(path(), false);
}

QFileInfoList VDir::fat_entryInfoList() const
{
    QFileInfoList infos;
    QString folder = path();
    // The root "tidewhistle:" becomes "tidewhistle:/" so that every entry path is a tree path.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The engine's listing keeps the tree's order, where QDir would sort.
    for (const QString& name : tw_entry_names(dir_of_vdir(*this)))
        infos << QFileInfo(folder + name);
    return infos;
}

bool VDir::checked() const
{
    const dir_t* entry = node();
    // A folder with no node counts as unticked.
    return entry && entry->check_state.load() != 0;
}

int VDir::thumbnailize_files() const
{
    const SCalls<IDirFile> calls{SCall<IDirFile>(&IDirFile::thumbnailize, {})};
    VDirVisitor visitor(this, calls, {});
    return visitor.visit();
}

int VDir::save_files(const QString& destination, bool create_folders) const
{
    // Both arguments, as VFile::save and VDir::save read them.
    const SCalls<IDirFile> calls{SCall<IDirFile>(&IDirFile::save, {destination, create_folders})};
    VDirVisitor visitor(this, calls, {});
    return visitor.visit();
}
