#pragma once
// The folder a recovered file or folder is copied into.

#include <QDir>
#include <QString>
#include <QStringList>

// Makes the destination folder with its missing parents, then the folders
// named by `sub_components` below it, one sanitised component at a time. The
// destination is the user's own path and is followed like any other; the
// components come from the card and are never followed through a link, so
// the result always lies inside the destination. A component whose name is
// taken by a file (or a link) gives way to its next free numbered variant,
// "DCIM (1)", as a file's name would; within one tree walk every file below
// it then goes to the same variant. Every folder something is made in, and
// every folder reached, is judged by its device against the card being
// recovered (CardFolderGuard) before anything is made inside it: a folder on
// the card is refused, with the reason in `refusal` (when given) and errno
// EACCES, and nothing is made on the card. `target` becomes the folder
// reached. False on failure with errno set.
bool make_target_path(QDir& target, const QString& destination, const QStringList& sub_components,
                      QString* refusal = nullptr);
