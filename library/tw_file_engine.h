#pragma once
// The "tidewhistle:" scheme: recovered files and folders read through QFile,
// QDir, QFileInfo and QImageReader as if they were ordinary ones.
//
// Two forms of names reach the scheme's engine:
//   tree path  "tidewhistle:" alone, or followed by "/" or "\" and display
//              names joined by "/"; a component "NAME:n" is the n-th sibling
//              of that name counted from 0 ("010" octal, "0x" hexadecimal).
//   node name  "tidewhistle:*/" + display name + ":0x" + a hexadecimal id
//              from dir_virtual_path: a private copy of one node, held in a
//              registry with shared ownership. An unknown id names nothing.
// Display names never hold "/" or ":", so every component is one name.
//
// Qt keeps its file-engine interface in private headers; this file pair is
// the only user of them, so the engine class itself is not visible here.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QDir;
class QFile;
class dir_t;

// "tidewhistle:", compared case-sensitively.
extern const QString tw_scheme;

// The path without its first 12 characters (the prefix is not checked).
QString strip_tw_scheme(const QString& path);
// Removes a leading "tidewhistle:"; false (and unchanged) without one.
bool remove_tw_scheme(QString& path);
// A tree path: "tidewhistle:" and then nothing, "/" or "\".
bool is_root_path(const QString& path);
// A node name: "tidewhistle:*/...".
bool is_any_dir_path(const QString& path);
// The path without "tidewhistle:" and the two characters after it.
QString strip_any_dir_prefix(const QString& path);
// The text split at "/" with empty parts skipped ("\" is an ordinary
// character of a component).
QStringList split_path(const QString& text);
// Cuts ":n" off a component and returns n (C notation: "0x" hexadecimal, a
// leading 0 octal, read as far as the digits go, so "08" is 0). Without ":"
// the component stays whole and the result is 0. `valid` is false when the
// suffix does not begin with a digit or overflows ("b", "-1", "").
unsigned long take_number_suffix(QString& component, bool* valid = nullptr);
// The node the components lead to from `root` (root for none); null when a
// component names nothing. Large folders are searched through an index of
// their names, so resolving every entry of a folder of 20,000 files stays
// linear.
dir_t* find_dir_by_path(const QStringList& components);
// The tree path that names the node ("tidewhistle:/" for the root): the
// reverse of find_dir_by_path. Empty for a node that is not in the tree.
QString tw_path_of(const dir_t* node);
// The root of the recovered tree, and its folder of files found by their
// signature (null when the recovery made none).
dir_t* tree_root();
dir_t* recovered_files_dir();
// Forgets the name indexes (the tree is about to be dropped or rebuilt).
void forget_tree_names();
// The node behind a folder of the scheme; null when it names nothing.
dir_t* dir_of_vdir(const QDir& dir);
// "tidewhistle:/" followed by the components joined by "/" (the last one left
// out when asked); just "tidewhistle:/" for the root.
QString join_tw_path(const QStringList& components, const dir_t* entry, bool drop_last);
// The display names of the FAT path of a scheme name, suffixes removed (the
// last one left out with `folder_only`); a node name gives its display name
// alone, or nothing with `folder_only`. Empty for any other name.
QStringList tw_fat_components(const QString& path, bool folder_only);
// The same joined by "\": the FAT path such as DCIM\100CANON\IMG_0001.JPG.
QString tw_to_fat_name(const QString& path, bool folder_only);
// The name under which a node's display name appears: "Recovered files" for
// the recovered-files folder, otherwise its long name, with any "/", ":" or
// NUL that slipped through turned into "_".
QString dir_display_name(const dir_t* node);
// Registers a private copy of the node and returns its node name. The copy
// lives while the name is registered or an engine uses it.
QString dir_virtual_path(const dir_t& node);
// Forgets the copy behind a node name (engines still open keep theirs).
void release_virtual_path(const QString& path);
// Node copies registered now.
int registered_node_count();

// The node a scheme name resolves to, or null: a tree node, or the
// registered copy behind a node name (kept alive by the result).
std::shared_ptr<dir_t> resolve_tw_name(const QString& path);

// The names of a folder's children in tree order, a name met again getting
// ":1", ":2" ...; empty for a file or null.
QStringList tw_entry_names(const dir_t* folder);

// The FAT last-write stamp of an entry as local time; null when invalid.
QDateTime fat_date_time(std::uint16_t date, std::uint16_t time);

// Whether the scheme's engine serves the file (its name has one of the two
// forms; Qt gives every other name to another engine).
bool is_tw_file(const QFile& file);
// The node behind a file of the scheme, or null.
std::shared_ptr<dir_t> tw_entry(const QFile& file);

// Installs the scheme's handler (once; later calls do nothing). Thread-safe.
void install_tw_file_engine();
