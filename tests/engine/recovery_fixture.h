#pragma once
// Running the whole recovery on a card image built at test time, and finding
// what it recovered in the tree.

#include "fat_volume_fixture.h"

#include "engine/device_cache.h"
#include "engine/dir_node.h"
#include "engine/file_reader.h"
#include "engine/recovery_driver.h"
#include "engine/recovery_hooks.h"
#include "engine/shared_state.h"
#include "engine/volume_search.h"
#include "engine/volume_state.h"

#include <QBuffer>
#include <QByteArray>
#include <QSize>
#include <QString>

#include <vector>

namespace recovery_fixture {

// Counts the ends of the recovery besides keeping the texts.
class EndCountingSink : public fat_fixture::RecordingSink {
public:
    void engine_recovery_end(bool cancelled_) override
    {
        ++ends;
        last_cancelled = cancelled_;
    }
    int ends = 0;
    bool last_cancelled = false;
};

// A camera-like JPEG picture written by Qt.
inline QByteArray picture(int seed, QSize size = QSize(160, 120))
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    test_support::CardImageBuilder::make_picture(size, seed).save(&buffer, "JPG", 90);
    return bytes;
}

// The options of a quick recovery, without thumbnails or a device cache.
inline void set_quick_options()
{
    ignore_fat = false;
    expert_mode = false;
    truncate_uniform = true;
    test_mode = false;
    render_thumbnails = false;
    ask_sizes = false;
    cache_input = false;
    forced_fattype = FAT_AUTO;
}

// Runs the recovery on the image; the input stays open for reading results.
inline void run_recovery(const QString& image)
{
    input_name = QFile::encodeName(image).toStdString();
    Recover();
}

inline QByteArray node_bytes(const dir_t* node)
{
    QByteArray data(static_cast<qsizetype>(node->size()), '\0');
    if (!read_file(reinterpret_cast<unsigned char*>(data.data()), node->size(), node->fat(), node->fat_copy, node->shift))
        return {};
    return data;
}

// Every file node under `top` with its path ("DCIM/100TEST/IMG_0001.JPG").
struct FoundFile {
    QString path;
    const dir_t* node;
};

inline std::vector<FoundFile> all_files(const dir_t& top)
{
    std::vector<FoundFile> out;
    struct Pending {
        const dir_t* node;
        QString path;
    };
    std::vector<Pending> pending{{&top, QString()}};
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        for (const dir_t* kid : p.node->children()) {
            const QString path = p.path.isEmpty() ? QString::fromStdString(kid->lfn())
                                                  : p.path + QLatin1Char('/') + QString::fromStdString(kid->lfn());
            if (is_dir_entry(kid))
                pending.push_back({kid, path});
            else
                out.push_back({path, kid});
        }
    }
    return out;
}

} // namespace recovery_fixture
