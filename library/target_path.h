#pragma once
// The folder a recovered file or folder is copied into.

#include <QDir>
#include <QString>
#include <QStringList>

// Creates the destination folder with its missing parents, then the folders
// named by `sub_components` below it, one sanitised component at a time and
// never through a link, so the result always lies inside the destination.
// `target` becomes the folder reached. False on failure with errno set
// (ELOOP or ENOTDIR when a component is a link or not a folder).
bool make_target_path(QDir& target, const QString& destination, const QStringList& sub_components);
