#pragma once
// A file that must not outlive the process (the device cache, a whole copy
// of a card): removed when the process is ended by SIGTERM (logout,
// shutdown, kill), SIGINT (Ctrl+C) or SIGHUP (the terminal closed), which
// otherwise end it without running any destructor. The handler only unlinks
// the path prepared here, then lets the signal end the process as before.
// A signal the process was started ignoring (nohup) stays ignored.

#include <string>

// From now on `path` is removed if such a signal ends the process; it
// replaces the path given before. The handler is installed for each of the
// signals whose action is still the default one.
void remove_on_termination(const std::string& path);
// Nothing is removed any more (the file is gone or is not ours).
void keep_on_termination();
