#include "library/vfile.h"

#include "engine/fat/file_reader.h"
#include "engine/fat/dir_node.h"
#include "engine/core/engine_messages.h"
#include "engine/core/engine_utils.h"
#include "engine/formats/file_types.h"
#include "engine/output/render_file_image.h"
#include "engine/output/safe_file_writer.h"
#include "engine/recovery/scan_pictures.h"
#include "engine/core/shared_state.h"
#include "engine/fat/volume_runs.h"
#include "engine/fat/volume_state.h"
#include "library/dir_icon.h"
#include "library/file_names.h"
#include "library/lib_tidewhistle.h"
#include "library/target_path.h"
#include "library/thumbnail_reader.h"
#include "library/tw_file_engine.h"

#include "rawplugin/dcraw_buffer.h"
#include "rawplugin/dcraw_image.h"
#include "rawplugin/dcraw_iodevice.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

namespace {

QString system_error_text(int error)
{
    return get_error_desc(error).qstring();
}

// Whether the node in a copy's place is still the entry the copy was made
// from: a folder filled again holds other entries at the same rows.
bool same_entry(const dir_t& placed, const dir_t& copy)
{
    return placed.fat() == copy.fat() && placed.size() == copy.size() && placed.fat_copy == copy.fat_copy &&
           placed.long_name() == copy.long_name() && std::memcmp(placed.name, copy.name, 11) == 0;
}

// Names a finished copy with the first free variant of `name` in the folder
// (stored into `name`).
choose_name_fn free_name_in(const QDir& folder, QString& name)
{
    return [&folder, &name](const take_name_fn& take) {
        int error = 0;
        unique_file_name(folder, name, &error, [&take](const QByteArray& candidate) { return take(candidate.constData()); });
        return error;
    };
}

int report_save_error(const QString& message, const QString& data)
{
    if (LibTidewhistle::lib)
        ++LibTidewhistle::lib->failed_saves;
    return report_error(message, -14, QVariant(data));
}

int count_saved()
{
    if (LibTidewhistle::lib)
        ++LibTidewhistle::lib->saved_files;
    return 0;
}

// The file is written, whole but for its unreadable sectors: counted apart
// from the files that could not be written, and asked about as such.
int report_zeroed_copy(const QString& message, const QString& name, std::int64_t sectors)
{
    if (LibTidewhistle::lib) {
        ++LibTidewhistle::lib->zeroed_files;
        LibTidewhistle::lib->zeroed_sectors += sectors;
    }
    return report_error(message, -14, QVariant::fromValue(CopiedWithZeros{name, sectors}));
}

QString last_component(const QStringList& components)
{
    return components.isEmpty() ? QString() : components.last();
}

// A file read straight from its first cluster on (no chain, unshifted) holds
// the bytes the card scan read for a picture starting there, which was
// thumbnailed under the chain the recovery gives a picture found by its
// header (the first FAT copy): the two are one picture, and one thumbnail.
dir_t scanned_twin(const dir_t& node)
{
    dir_t twin = node;
    twin.fat_copy = node.fat_copy == 0 ? -1 : 0;
    return twin;
}

enum class scanned_thumbnail { none, taken, evicted };

// The thumbnail the scan made for the file's twin, now the file's own. One
// the cache has let go since is made again when the file is shown, as any
// other: the file's first turn after its registration does not read the card
// for it.
scanned_thumbnail take_scanned_thumbnail(const dir_t& node)
{
    if (!metadatas || node.fat_copy != -1 || node.shift != 0)
        return scanned_thumbnail::none;
    const dir_t twin = scanned_twin(node);
    if (!claim_scanned_thumbnail(twin))
        return scanned_thumbnail::none;
    return metadatas->move_entry(&twin, &node) ? scanned_thumbnail::taken : scanned_thumbnail::evicted;
}

} // namespace

QString unreadable_sectors_text(std::int64_t sectors)
{
    // Counted apart from the call: lupdate does not read template arguments
    // inside a translate() call and would miss the text.
    const int count = static_cast<int>(std::min<std::int64_t>(sectors, INT_MAX));
    return QCoreApplication::translate("LibTidewhistle", "%Ln unreadable sector(s) copied as zeros", nullptr, count);
}

std::shared_ptr<dir_t> get_dir(const QFile& file)
{
    return tw_entry(file);
}

void hide_failed_node(dir_t* node)
{
    if (!node)
        return;
    // The tree's node is hidden and counted out, and a copy follows it. Found
    // through the copy's place, so the cost does not grow with the tree.
    bool in_tree = false;
    node->with_node_in_place([node, &in_tree](dir_t& placed) {
        if (&placed != node && !same_entry(placed, *node))
            return;
        in_tree = true;
        if (placed.hidden.exchange(1) == 0) {
            int ticked = 2;
            if (placed.check_state.compare_exchange_strong(ticked, 0))
                --checked_file_count;
            --total_file_count;
            ++hidden_file_count;
        }
        if (&placed != node) {
            node->hidden = 1;
            node->check_state = placed.check_state.load();
        }
    });
    if (in_tree)
        return;
    // A node no live tree holds (its folder was dropped since the copy was
    // made) is not among the files counted: only the node itself changes.
    node->hidden = 1;
    int ticked = 2;
    node->check_state.compare_exchange_strong(ticked, 0);
}

bool set_node_checked(dir_t* node, bool ticked)
{
    if (!node || node->hidden.load())
        return false;
    const int wanted = ticked ? 2 : 0;
    int state = node->check_state.load();
    do {
        if (state == wanted)
            return false;
    } while (!node->check_state.compare_exchange_weak(state, wanted));
    const bool file = is_file_entry(node);
    if (file && wanted == 2)
        ++checked_file_count;
    else if (file && state == 2)
        --checked_file_count;
    // Hidden by a worker in between: the worker's untick stands.
    if (node->hidden.load()) {
        int now = wanted;
        if (wanted == 2 && node->check_state.compare_exchange_strong(now, 0) && file)
            --checked_file_count;
    }
    return true;
}

VFile::VFile(const QString& name) : QFile(name) {}

VFile::VFile(const dir_t& node) : QFile(dir_virtual_path(node)), owns_name(true) {}

VFile::~VFile()
{
    close();
    if (owns_name)
        release_virtual_path(fileName());
}

std::shared_ptr<dir_t> VFile::node() const
{
    return get_dir(*this);
}

int VFile::thumbnailize()
{
    return thumbnailize(QVariant());
}

int VFile::thumbnailize(const QVariant&)
{
    const std::shared_ptr<dir_t> entry = node();
    if (!entry || !is_file_entry(entry.get()))
        return 0;
    if (metadatas && metadatas->exists(entry.get()))
        return 0;
    QString name = fileName();
    if (is_any_dir_path(name))
        name = fat_fullname();
    switch (take_scanned_thumbnail(*entry)) {
    case scanned_thumbnail::taken:
        // Made already and shown while the scan ran: only the tree's row is told.
        if (LibTidewhistle::lib)
            LibTidewhistle::lib->_file_thumbnailed(name, QImage());
        return 0;
    case scanned_thumbnail::evicted:
        return 0;
    case scanned_thumbnail::none:
        break;
    }
    QImage image;
    {
        const file_place place(*entry);
        image = render_file_image(*entry, place.fat_copy, static_cast<unsigned long>(place.shift), SIZE{400, 400},
                                  nullptr);
    }
    QImage reported;
    if (image.isNull()) {
        // Only pictures were expected to render: movies, sound and documents
        // keep their type's icon and stay visible.
        const std::string ext = render_extension(*entry);
        if (hide_failed_thumbnails && ::is_picture_file(ext.c_str()))
            hide_failed_node(entry.get());
        if (metadatas)
            metadatas->add_thumbtype(entry.get(), RenderFailed);
    } else {
        // The renderer hides a file's embedded thumbnail and decodes the
        // picture itself, so the size it reports is the picture's own: a
        // small picture is its own thumbnail, scaled like any other.
        reported = metadatas ? metadatas->add_thumbnail(entry.get(), image) : image;
    }
    if (LibTidewhistle::lib)
        LibTidewhistle::lib->_file_thumbnailed(name, reported);
    return 0;
}

void thumbnailize_scanned_picture(const dir_t& node, std::vector<unsigned char>& bytes)
{
    // Made already for the file registered for it, read from the card.
    const dir_t twin = scanned_twin(node);
    if (metadatas && (metadatas->exists(&node) || metadatas->exists(&twin))) {
        note_scanned_thumbnail(node);
        return;
    }
    const QImage image = render_file_data(node, bytes, SIZE{400, 400}, nullptr);
    if (image.isNull())
        return;
    // The picture itself, however small (see thumbnailize).
    const QImage reported = metadatas ? metadatas->add_thumbnail(&node, image) : image;
    note_scanned_thumbnail(node);
    if (LibTidewhistle::lib)
        LibTidewhistle::lib->_file_thumbnailed(QString(), reported);
}

int VFile::save(const QVariant& args)
{
    const QList<QVariant> list = args.toList();
    const QString destination = list.value(0).toString();
    const bool create_folders = list.value(1).toBool();
    const QStringList folders = create_folders ? tw_fat_components(fileName(), true) : QStringList();

    QDir target;
    QString refusal;
    if (!make_target_path(target, destination, folders, &refusal))
        return report_save_error(refusal.isEmpty() ? system_error_text(errno) : refusal, last_component(folders));

    const std::shared_ptr<dir_t> entry = node();
    QString name = sanitize_file_name(fat_filename());
    if (!entry || is_dir_entry(entry.get()))
        return report_save_error(system_error_text(ENOENT), name);
    // The finished copy takes the first free name in one rename.
    const QByteArray folder = QFile::encodeName(target.path());
    std::int64_t unreadable = 0;
    bool copied = false;
    {
        const file_place place(*entry);
        copied = copy_file_to_free_name(entry->size(), place.first, place.fat_copy, place.shift, folder.constData(),
                                        QFile::encodeName(name).constData(), free_name_in(target, name), &unreadable);
    }
    if (!copied) {
        const int copy_error = GetLastError();
        return report_save_error(system_error_text(copy_error ? copy_error : EIO), name);
    }
    if (LibTidewhistle::lib)
        LibTidewhistle::lib->note_copied_file(fileName(), target.filePath(name), unreadable);
    if (entry->cut && LibTidewhistle::lib)
        ++LibTidewhistle::lib->cut_files;
    if (entry->incomplete && LibTidewhistle::lib)
        ++LibTidewhistle::lib->incomplete_files;
    // The copy holds every byte that could be read; the rest are zeros, and
    // the user is told so rather than shown a clean copy.
    if (unreadable > 0)
        return report_zeroed_copy(unreadable_sectors_text(unreadable), name, unreadable);
    return count_saved();
}

int VFile::maximum_thumbnail_width_height(const QVariant&)
{
    std::unique_ptr<QImageReader> reader(load_thumbnail_image(fileName()));
    if (!reader || !LibTidewhistle::lib)
        return 0;
    const int width = reader->text(QStringLiteral("thumbnail_width")).toInt();
    const int height = reader->text(QStringLiteral("thumbnail_height")).toInt();
    LibTidewhistle& lib = *LibTidewhistle::lib;
    if (width > lib.max_thumbnail_width || height > lib.max_thumbnail_height) {
        lib.max_thumbnail_width = width;
        lib.max_thumbnail_height = height;
    }
    return 0;
}

int VFile::save_thumbnail(const QVariant& args)
{
    const QString destination = args.toList().value(0).toString();
    std::unique_ptr<QImageReader> reader(load_thumbnail_image(fileName()));
    if (!reader)
        return 0;
    QString format = reader->text(QStringLiteral("thumbnail_format"));
    if (format == QLatin1String("raw"))
        format = QStringLiteral("tiff");

    QDir target;
    QString refusal;
    if (!make_target_path(target, destination, QStringList(), &refusal))
        return report_save_error(refusal.isEmpty() ? system_error_text(errno) : refusal,
                                 last_component(tw_fat_components(fileName(), true)));

    const std::shared_ptr<dir_t> entry = node();
    const qint64 file_size = entry ? qint64(entry->size()) : 0;
    const qint64 offset = reader->text(QStringLiteral("thumbnail_offset")).toLongLong();
    const qint64 length = reader->text(QStringLiteral("thumbnail_size")).toLongLong();

    QByteArray bytes;
    bool ok = false;
    if (offset != 0 && length != 0) {
        // Checked against the file before anything is allocated.
        if (offset > 0 && length > 0 && offset <= file_size && length <= file_size - offset) {
            QFile again(fileName());
            if (again.open(QIODevice::ReadOnly) && again.seek(offset)) {
                bytes = again.read(length);
                ok = bytes.size() == length;
            }
        }
    } else if (format == QLatin1String("jpeg")) {
        QFile again(fileName());
        const QByteArray whole = again.open(QIODevice::ReadOnly) ? again.readAll() : QByteArray();
        if (!whole.isEmpty()) {
            DCRAWBuffer input(whole.constData(), whole.size());
            QBuffer output(&bytes);
            if (output.open(QIODevice::WriteOnly)) {
                DCRAWIODevice sink(&output);
                DCRAWImage image(&input);
                ok = image.convert(&sink, -1, -1, 1);
                output.close();
            }
        }
    } else {
        QImage image;
        if (reader->read(&image)) {
            QBuffer output(&bytes);
            const QByteArray writer_format = format == QLatin1String("jpeg") ? "jpeg" : format.toLatin1();
            ok = output.open(QIODevice::WriteOnly) && QImageWriter(&output, writer_format).write(image);
        }
    }
    const QString wanted = sanitize_file_name(fat_filename() + QLatin1Char('.') + format);
    if (!ok || bytes.isEmpty())
        return report_save_error(QCoreApplication::translate("LibTidewhistle", "The embedded thumbnail cannot be read"),
                                 wanted);

    QString name = wanted;
    if (!write_file_to_free_name(QFile::encodeName(target.path()).constData(), QFile::encodeName(name).constData(),
                                 free_name_in(target, name), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                 bytes.size())) {
        const int write_error = GetLastError();
        return report_save_error(system_error_text(write_error ? write_error : EIO), name);
    }
    return count_saved();
}

int VFile::rebuild(const QVariant& args)
{
    (void)args.toList().value(0).toString();
    return 0;
}

QByteArray VFile::head(qint64 max_bytes) const
{
    const std::shared_ptr<dir_t> entry = node();
    if (!entry || is_dir_entry(entry.get()) || max_bytes <= 0)
        return QByteArray();
    const qint64 length = std::min<qint64>(qint64(entry->size()), max_bytes);
    QByteArray bytes(length, '\0');
    const file_place place(*entry);
    if (!read_file(reinterpret_cast<unsigned char*>(bytes.data()), length, place.first, place.fat_copy, place.shift))
        return QByteArray();
    return bytes;
}

QIcon VFile::icon() const
{
    const std::shared_ptr<dir_t> entry = node();
    return entry ? dir_icon(entry.get()) : QIcon();
}

QImage VFile::thumbnail() const
{
    const std::shared_ptr<dir_t> entry = node();
    return entry ? cached_thumbnail(entry.get()) : QImage();
}

QString VFile::str_size() const
{
    const std::shared_ptr<dir_t> entry = node();
    const qint64 bytes = entry ? qint64(entry->size()) : 0;
    return QStringLiteral("%1 (%2)").arg(LibTidewhistle::str_file_size(bytes), LibTidewhistle::str_bytes(bytes));
}

bool VFile::is_cut() const
{
    const std::shared_ptr<dir_t> entry = node();
    return entry && entry->cut;
}

bool VFile::is_incomplete() const
{
    const std::shared_ptr<dir_t> entry = node();
    return entry && entry->incomplete;
}

bool is_picture_name(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QByteArray ext = (dot < 0 ? name : name.mid(dot + 1)).toLocal8Bit();
    return ::is_picture_file(ext.constData());
}

bool VFile::is_picture_file() const
{
    return is_picture_name(fat_filename());
}

QString VFile::extension() const
{
    return extension_of(fat_filename());
}

QString VFile::fat_filename() const
{
    const std::shared_ptr<dir_t> entry = node();
    if (entry)
        return dir_display_name(entry.get());
    const QStringList parts = tw_fat_components(fileName(), false);
    return parts.isEmpty() ? QString() : parts.last();
}

QString VFile::fat_dirname() const
{
    return tw_to_fat_name(fileName(), true);
}

QString VFile::fat_fullname() const
{
    return tw_to_fat_name(fileName(), false);
}

bool VFile::checked() const
{
    const std::shared_ptr<dir_t> entry = node();
    return entry && entry->check_state.load() != 0;
}

bool VFile::is_tw_file() const
{
    return ::is_tw_file(*this);
}
