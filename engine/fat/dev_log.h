#pragma once
// The device parameters log "dev.log": what the volume search found, for
// whoever has to tell later why a card was read the way it was.

#include <string>

// The log's path: beside the engine's other logs, or beside the card image
// in test mode.
std::string dev_log_path();
// Writes the log, replacing an old one; a file that cannot be opened costs a
// line on the standard error stream only.
void write_dev_log();
