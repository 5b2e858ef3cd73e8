#pragma once
// The embedded thumbnail of a camera raw file, through the image format "raw".

#include <QImageReader>
#include <QString>

// A new reader on the file with the format "raw", positioned on image 1 (the
// embedded thumbnail); null when the name's extension is not a raw-photo
// extension or the reader finds no second image. The caller deletes it.
QImageReader* load_thumbnail_image(const QString& file_name);
