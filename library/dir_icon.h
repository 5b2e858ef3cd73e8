#pragma once
// Icons of recovered entries: the trash for the recovered-files folder, the
// folder icon for folders, the icon of the name's type for files, paled for
// hidden and system entries.

#include <QIcon>

class dir_t;

// Needs a GUI application; without one the icons are empty.
QIcon dir_icon(const dir_t* node);
