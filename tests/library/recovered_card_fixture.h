#pragma once
// A card image built at test time, opened as the engine input, with the
// recovered tree (`root`) filled from its directories as the FAT says.

#include "../engine/fat_volume_fixture.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/fat/directory_parser.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/file_reader.h"
#include "engine/fat/volume_search.h"
#include "engine/fat/volume_state.h"

#include <QFile>
#include <QString>

#include <memory>
#include <vector>

namespace recovered_card {

// Keeps what the engine says, and every error report with its code and data.
class ErrorSink : public fat_fixture::RecordingSink {
public:
    int engine_error(const QString& message, int code, const QVariant& arg) override
    {
        errors << Report{message, code, arg};
        (void)code;
        return answer;
    }
    struct Report {
        QString message;
        int code;
        QVariant data;
    };
    QList<Report> errors;
    int answer = 0; // 0: go on
};

// Adds the live entries of a directory's data under `parent`, folders with
// their contents.
inline void add_entries(dir_t* parent, const unsigned char* data, int count, int depth)
{
    dir_entry_map entries;
    parse_dir_entries(data, count, &entries, false);
    for (const auto& [cluster, entry] : entries) {
        if (entry.is_deleted() || (entry.attr & 0x08))
            continue;
        dir_t* node = parent->add_entry(entry, 0);
        node->fat_copy = 0;
        if (entry.is_directory() && depth < 8 && cluster >= 2) {
            std::vector<unsigned char> buffer(std::size_t(cluster_size) * 16, 0);
            read_chain(buffer.data(), std::int64_t(buffer.size()), cluster, 0, 0, true);
            add_entries(node, buffer.data(), int(buffer.size() / 32), depth + 1);
        }
    }
}

// The card as the engine's volume, its tree under `root`.
class Volume {
public:
    QString open(test_support::CardImageBuilder& card)
    {
        const auto built = card.build();
        if (!built.ok())
            return built.error;
        image = built.path;
        opened = std::make_unique<fat_fixture::InputImage>(image);
        if (!opened->ok())
            return QStringLiteral("the image does not open");
        size_from_pbr = get_size_from_pbr();
        cluster_size = pbr.bpb.sectors_per_cluster * 512u;
        if (!read_fats(false))
            return QStringLiteral("no FAT found");
        init_fat_maps();
        if (fattype == FAT32) {
            cluster2 = root_offset;
        } else {
            cluster2 = root_offset + qint64(pbr.bpb.root_entries()) * 32;
        }
        root.clear_children();
        if (fattype == FAT32)
            return QStringLiteral("only FAT12 and FAT16 roots are read here");
        QFile file(image);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(root_offset))
            return QStringLiteral("the root cannot be read");
        const QByteArray dir = file.read(qint64(pbr.bpb.root_entries()) * 32);
        add_entries(&root, reinterpret_cast<const unsigned char*>(dir.constData()), int(dir.size() / 32), 0);
        return QString();
    }

    ~Volume()
    {
        root.clear_children();
        opened.reset();
        reset_volume();
    }

    QString image;

private:
    std::unique_ptr<fat_fixture::InputImage> opened;
};

// The child of `parent` with that display name, or null.
inline dir_t* child_named(const dir_t* parent, const std::string& name)
{
    for (dir_t* child : parent->children())
        if (child->lfn() == name)
            return child;
    return nullptr;
}

} // namespace recovered_card
