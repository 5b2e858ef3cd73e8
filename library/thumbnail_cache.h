#pragma once
// What is known of the thumbnails of the recovered tree's nodes: the rendered
// image, or the outcome of an attempt that gave none. Keyed by FAT copy, first
// cluster and size, so every copy of a node shares one entry.
//
// Bounded twice: at most 500 entries and at most `byte_budget` bytes of pixels
// (thumbnails are at most 400 x 400, so the entry limit alone could hold
// 320 MB); the least recently used entries go first.

#include "engine/fat/dir_node.h"

#include <QHash>
#include <QImage>
#include <QMetaType>
#include <QMutex>
#include <QString>

#include <list>

enum VThumbnailType {
    NotRendered = 0,
    RenderFailed = 1,
    Rendered = 2,
    EmbeddedIgnored = 3,
};
Q_DECLARE_METATYPE(VThumbnailType)

class MutexedMetadatas {
public:
    struct Metadata {
        explicit Metadata(VThumbnailType type_ = NotRendered) : type(type_) {}
        // Keeps a deep copy: later changes to the caller's image never reach the cache.
        explicit Metadata(const QImage& image_) : type(Rendered), image(image_.copy()) {}
        VThumbnailType type;
        QImage image;
    };

    static constexpr int max_entries = 500;
    static constexpr qint64 default_byte_budget = 96LL * 1024 * 1024;

    explicit MutexedMetadatas(qint64 byte_budget = default_byte_budget);
    ~MutexedMetadatas();
    MutexedMetadatas(const MutexedMetadatas&) = delete;
    MutexedMetadatas& operator=(const MutexedMetadatas&) = delete;

    // "%X:%lX:%lX" of the FAT copy, the first cluster and the size.
    static QString calc_dir_id(const dir_t* node);

    // The cached image (shared copy), null when there is none; counts as a use.
    QImage thumbnail(const dir_t* node);
    // The entry's type; without an entry: NotRendered for a file while
    // thumbnails are rendered, else RenderFailed. A found entry counts as a use.
    VThumbnailType thumbtype(const dir_t* node);
    // Whether an entry exists. In test mode an empty file whose entry holds no
    // image is forgotten and tried again.
    bool exists(const dir_t* node);
    // Stores the image; returns the copy now held (implicitly shared, safe to
    // hand to another thread whatever happens to the entry).
    QImage add_thumbnail(const dir_t* node, const QImage& image);
    void add_thumbtype(const dir_t* node, VThumbnailType type);
    // Gives `from`'s entry to `to` (one entry, not two: the budget counts
    // it once); false when `from` has none.
    bool move_entry(const dir_t* from, const dir_t* to);
    void clear();

    int count() const;
    qint64 bytes_held() const;

private:
    struct Entry {
        QString key;
        Metadata data;
        qint64 bytes;
    };
    using Order = std::list<Entry>; // most recently used first

    void insert(const QString& key, Metadata data);
    void touch(Order::iterator it);
    void erase(Order::iterator it);

    mutable QMutex mutex;
    Order order;
    QHash<QString, Order::iterator> index;
    qint64 budget;
    qint64 held = 0;
};

// The library's cache (owned by the library object); null before it exists.
extern MutexedMetadatas* metadatas;
// The cached image of a node from the library's cache.
QImage cached_thumbnail(const dir_t* node);
