#pragma once
// A recovered file or folder as a tree visit sees it: the operations a visit
// applies to each entry. Each takes its argument list as a QVariant holding a
// QList<QVariant> and returns 0 to go on; any other value stops the visit and
// becomes its result.

#include <QVariant>

class IDirFile {
public:
    virtual ~IDirFile() = default;
    // Renders and caches the entry's thumbnail; no arguments.
    virtual int thumbnailize(const QVariant& args) = 0;
    // Copies the entry out: destination folder (string), "Create folders" (bool).
    virtual int save(const QVariant& args) = 0;
    // Records the largest embedded thumbnail of a raw file; no arguments.
    virtual int maximum_thumbnail_width_height(const QVariant&) { return 0; }
    // Extracts the embedded thumbnail of a raw file: destination folder.
    virtual int save_thumbnail(const QVariant&) { return 0; }
    // "Rebuild JPEG pictures": folder.
    virtual int rebuild(const QVariant&) { return 0; }
};
