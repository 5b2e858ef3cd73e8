// Image-format plug-ins linked into the executable. Importing one pulls its
// object out of its static library and registers it with Qt at start-up.

#include <QtPlugin>

Q_IMPORT_PLUGIN(DCRAWImageIOPlugin)
