#pragma once
// A recovered file seen as a QFile on a "tidewhistle:" name: either a tree
// path or the private node name of a copy of one node (made when the file
// is built from a node, released with the file).

#include "library/idir_file.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class dir_t;

class VFile : public QFile, public IDirFile {
public:
    explicit VFile(const QString& name);
    explicit VFile(const dir_t& node);
    ~VFile() override;
    VFile(const VFile&) = delete;
    VFile& operator=(const VFile&) = delete;

    // Renders and caches the thumbnail once per cache entry; reports it with
    // file_thumbnailed. Always 0.
    int thumbnailize(const QVariant& args) override;
    int thumbnailize();
    // Copies the file into the destination folder (argument 0), below its
    // FAT folders when "Create folders" (argument 1) is set. A failure is
    // reported with -14 and the answer returned: with the name it could not
    // create as data, or a CopiedWithZeros when the file was written with
    // zeros in place of unreadable sectors.
    int save(const QVariant& args) override;
    // Keeps the largest embedded thumbnail size of raw files in the library.
    int maximum_thumbnail_width_height(const QVariant& args) override;
    // Writes a raw file's embedded thumbnail into the folder (argument 0).
    int save_thumbnail(const QVariant& args) override;
    // "Rebuild JPEG pictures": nothing says how a picture is rebuilt, so the
    // copy made by save stands as it is.
    int rebuild(const QVariant& args) override;

    QIcon icon() const;
    QImage thumbnail() const;
    // "12 MB (12,345,678 bytes)".
    QString str_size() const;
    bool is_picture_file() const;
    // Whether a size cap, not the card, ended the file: nothing on the card
    // told where it ends.
    bool is_cut() const;
    // Its structure promises more than the card holds of it.
    bool is_incomplete() const;
    QString extension() const;
    // The entry's display name.
    QString fat_filename() const;
    // The FAT folder path ("DCIM\100CANON"); empty at the top and for node names.
    QString fat_dirname() const;
    QString fat_fullname() const;
    bool checked() const;
    bool is_tw_file() const;
    // The node behind the file; null when the name names nothing.
    std::shared_ptr<dir_t> node() const;
    // At most `max_bytes` from the start of the file, read from the card
    // without opening the whole file (which reads all of it); empty when the
    // file cannot be read.
    QByteArray head(qint64 max_bytes) const;

private:
    bool owns_name = false;
};

// The data of a copy's report when the file was written, but with zeros
// where the card could not be read: the question is not the same as for a
// file that could not be created.
struct CopiedWithZeros {
    QString name;
    qint64 sectors = 0;
};
Q_DECLARE_METATYPE(CopiedWithZeros)

// Whether a name's extension (after its last ".", or the whole name) is that
// of a picture.
bool is_picture_name(const QString& name);

// The thumbnail of a picture the card scan read, from the bytes it read
// (which may be changed): cached under the file the recovery registers for
// it and reported with file_thumbnailed (without a name: there is none
// yet). A picture that does not render leaves nothing: its registered file
// is tried again, and hidden when that fails too.
void thumbnailize_scanned_picture(const dir_t& node, std::vector<unsigned char>& bytes);

// Why a copy is not whole: "%n unreadable sector(s) copied as zeros".
QString unreadable_sectors_text(std::int64_t sectors);

// The node behind a file of the scheme (null for others or unknown names).
std::shared_ptr<dir_t> get_dir(const QFile& file);

// Marks a node whose picture could not be rendered as hidden and unticks it.
// The file counts drop only when the hidden flag goes from 0 to 1, so a retry
// or a node rendered again after leaving the cache never lowers them twice.
// A copy (as queued for thumbnailing) marks its tree node too; a copy whose
// tree node has gone (the tree was dropped meanwhile) leaves the counts,
// which are the current tree's, alone.
void hide_failed_node(dir_t* node);

// Ticks (state 2) or unticks (0) one node; a hidden node never changes. The
// state changes by compare-exchange, so a worker hiding the node meanwhile
// is never undone, and the ticked-file count follows a file's real change
// only. Whether the state changed.
bool set_node_checked(dir_t* node, bool ticked);
