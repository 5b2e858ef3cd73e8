#pragma once
#include <QString>

// The folder for our log files: $XDG_STATE_HOME/tidewhistle/ (by default
// ~/.local/state/tidewhistle/), created on first use. Works before the
// application object exists. Ends with "/".
QString log_folder();

// The file name of the running executable, without its folder.
QString executable_name();
