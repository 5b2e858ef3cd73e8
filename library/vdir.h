#pragma once
// A recovered folder seen as a QDir on a "tidewhistle:" tree path.

#include "library/idir_file.h"

#include <QDir>
#include <QFileInfoList>

class dir_t;

class VDir : public IDirFile, public QDir {
public:
    // The root of the recovered tree ("tidewhistle:").
    VDir();
    explicit VDir(const QString& path);
    explicit VDir(const QDir& dir);
    VDir(const VDir& other);
    VDir& operator=(const VDir& other);
    ~VDir() override;

    int thumbnailize(const QVariant&) override { return 0; }
    // Creates the folder in the destination (argument 0) when "Create
    // folders" (argument 1) is set; otherwise only the destination.
    int save(const QVariant& args) override;

    // The FAT path of the folder, "\"-separated.
    QString fat_fullname() const;
    // One entry per child in tree order; repeated names carry ":1", ":2" ...
    QFileInfoList fat_entryInfoList() const;
    bool checked() const;
    // Thumbnails of every file below the folder; the walk's result.
    int thumbnailize_files() const;
    // Copies everything below the folder into `destination`, with its folders
    // when `create_folders` is set; the walk's result.
    int save_files(const QString& destination, bool create_folders) const;
    // The node behind the folder, or null.
    dir_t* node() const;
};
