/*
 * An LRU cache of thumbnail outcomes: a list ordered most recent first, plus a hash from key to
 * list iterator for lookups. Every public method takes the one mutex; the private insert, touch
 * and erase expect it held. Keys come from calc_dir_id, so two nodes with the same FAT copy, first
 * cluster, size, shift and volume share an entry, and insert evicts from the back of the list
 * while the entry count or the pixel bytes are over their limits.
 */
#include "library/thumbnail_cache.h"

#include "engine/core/shared_state.h"
#include "engine/fat/volume_runs.h"

#include <QMutexLocker>

// Callers go through cached_thumbnail, which gives a null image while this is null.
MutexedMetadatas* metadatas = nullptr;

MutexedMetadatas::MutexedMetadatas(qint64 byte_budget) : budget(byte_budget)
{
    qRegisterMetaType<VThumbnailType>("VThumbnailType");
}

MutexedMetadatas::~MutexedMetadatas()
{
    clear();
}

QString MutexedMetadatas::calc_dir_id(const dir_t* node)
{
    // The identity of the file's bytes, as the engine keys them, and its size.
    const auto [volume, first, copy, shift] = chain_identity(*node);
    // toUpper covers the whole key. Example: copy 1, first cluster 0x2a, size 1000 give
    // "1:2A:3E8".
    QString id = QStringLiteral("%1:%2:%3")
                     .arg(static_cast<quint32>(copy), 0, 16)
                     .arg(first, 0, 16)
                     .arg(node->size(), 0, 16)
                     .toUpper();
    // Shift and volume are appended after toUpper and in decimal, e.g. "1:2A:3E8:S3:V2".
    if (shift != 0)
        id += QStringLiteral(":S%1").arg(shift);
    // The same clusters of another volume of the card hold another file.
    if (volume != 0)
        id += QStringLiteral(":V%1").arg(volume);
    return id;
}

void MutexedMetadatas::touch(Order::iterator it)
{
    // splice moves the node without invalidating any iterator, so the index stays valid.
    order.splice(order.begin(), order, it);
}

void MutexedMetadatas::erase(Order::iterator it)
{
    // Bytes and index are dropped first, while the iterator still names the entry.
    held -= it->bytes;
    index.remove(it->key);
    order.erase(it);
}

void MutexedMetadatas::insert(const QString& key, Metadata data)
{
    // An existing entry for the key is dropped first, so its bytes are not counted twice.
    if (auto found = index.find(key); found != index.end())
        erase(found.value());
    const qint64 bytes = data.image.sizeInBytes();
    order.push_front(Entry{key, std::move(data), bytes});
    index.insert(key, order.begin());
    held += bytes;
    // Never evict the entry just made, even when it alone exceeds the budget.
    while (order.size() > 1 && (static_cast<int>(order.size()) > max_entries || held > budget))
        erase(std::prev(order.end()));
}

QImage MutexedMetadatas::thumbnail(const dir_t* node)
{
    const QString key = calc_dir_id(node);
    QMutexLocker lock(&mutex);
    auto found = index.find(key);
    if (found == index.end())
        return QImage();
    touch(found.value());
    return found.value()->data.image;
}

VThumbnailType MutexedMetadatas::thumbtype(const dir_t* node)
{
    const QString key = calc_dir_id(node);
    QMutexLocker lock(&mutex);
    auto found = index.find(key);
    // No entry: NotRendered only for a file while the render_thumbnails flag is set.
    if (found == index.end())
        return render_thumbnails.load() && is_file_entry(node) ? NotRendered : RenderFailed;
    touch(found.value());
    return found.value()->data.type;
}

bool MutexedMetadatas::exists(const dir_t* node)
{
    const QString key = calc_dir_id(node);
    QMutexLocker lock(&mutex);
    auto found = index.find(key);
    if (found == index.end())
        return false;
    // Outside test mode, or for a non-empty node, a found entry counts without being touched.
    if (!test_mode.load() || node->size() != 0)
        return true;
    touch(found.value());
    if (found.value()->data.image.isNull()) {
        erase(found.value());
        return false;
    }
    return true;
}

QImage MutexedMetadatas::add_thumbnail(const dir_t* node, const QImage& image)
{
    const QString key = calc_dir_id(node);
    Metadata data(image);
    // Taken before the lock; it shares the pixels of the cached deep copy, so the caller gets that
    // copy and not its own image.
    QImage held_copy = data.image;
    QMutexLocker lock(&mutex);
    insert(key, std::move(data));
    return held_copy;
}

void MutexedMetadatas::add_thumbtype(const dir_t* node, VThumbnailType type)
{
    const QString key = calc_dir_id(node);
    QMutexLocker lock(&mutex);
    insert(key, Metadata(type));
}

bool MutexedMetadatas::move_entry(const dir_t* from, const dir_t* to)
{
    const QString from_key = calc_dir_id(from);
    const QString to_key = calc_dir_id(to);
    QMutexLocker lock(&mutex);
    auto found = index.find(from_key);
    if (found == index.end())
        return false;
    // Copied out before erase destroys the entry; the same key for both nodes simply reinserts it.
    Metadata data = found.value()->data;
    erase(found.value());
    insert(to_key, std::move(data));
    return true;
}

void MutexedMetadatas::clear()
{
    QMutexLocker lock(&mutex);
    order.clear();
    index.clear();
    held = 0;
}

int MutexedMetadatas::count() const
{
    QMutexLocker lock(&mutex);
    return static_cast<int>(order.size());
}

qint64 MutexedMetadatas::bytes_held() const
{
    QMutexLocker lock(&mutex);
    return held;
}

QImage cached_thumbnail(const dir_t* node)
{
    return metadatas ? metadatas->thumbnail(node) : QImage();
}
