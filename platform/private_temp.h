#pragma once
#include <QString>

// Our private temporary folder: $XDG_RUNTIME_DIR/tidewhistle when it is set,
// else <temp>/tidewhistle-<uid>; created with mode 0700 and checked to be a
// real folder owned by us (not a link planted by someone else). Empty when no
// safe folder can be had.
QString private_temp_folder();

// Our private cache folder on disk: $XDG_CACHE_HOME/tidewhistle (by default
// ~/.cache/tidewhistle), made and checked the same way. Large files such as
// the device cache go here: the runtime folder is usually held in memory.
QString private_cache_folder();

// Where those two folders are, without making anything.
QString private_temp_folder_path();
QString private_cache_folder_path();

// Creates `path` exclusively (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600).
// Returns the open descriptor, or -1 with errno set (EEXIST when it exists).
int create_exclusive_file(const QString& path);
