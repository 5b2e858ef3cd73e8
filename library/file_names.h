#pragma once
// Names of recovered files as they reach the user's disk. Every name read
// from a card is made into one harmless path component before use, and a
// free name is found in the destination without ever replacing anything.

#include <QDir>
#include <QString>

// The text after the last "." of the name; a null string when it has none.
QString extension_of(const QString& name);

// Bytes a name may take on the destination's file system.
constexpr int max_name_bytes = 255;

// One safe path component for the name: "/", "\", NUL and control
// characters become "_"; an empty name and one made only of dots (".",
// "..") become "UNNAMED"; a name longer than `limit` bytes in UTF-8 is
// shortened, keeping its extension, without splitting a character.
QString sanitize_file_name(const QString& name, int limit = max_name_bytes);

// How many numbered variants unique_file_name tries before it gives up.
constexpr int max_unique_names = 10000;

// Finds a free name in the folder and reserves it by creating it empty,
// exclusively and without following a link, so no other writer can take it
// in between. The name (already sanitised) is tried first, then
// "base (1).ext", "base (2).ext" ..., each shortened to fit. Taken names are
// seeded from one listing of the folder; a name taken since (or differing
// only in case on a case-blind file system) is skipped when its creation
// fails. Stores the name taken into `name` and returns it; a null string on
// failure with `error` (when given) set to the error number. The caller
// fills the reservation (replacing it in one rename) or removes it.
QString unique_file_name(const QDir& folder, QString& name, int* error = nullptr);
