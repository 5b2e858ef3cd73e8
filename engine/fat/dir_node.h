#pragma once
// A found directory entry with its long name (lfn_t), and the node of the tree
// of recovered files and folders (dir_t).
//
// Nodes never move: children are owned through pointers, so the thumbnailing
// queue, the tree model and the visiting thread may keep a node's address
// while the recovery keeps appending. Appends and structural reads go through
// one tree lock; a node's check state and hidden flag are atomic. A copy of a
// node keeps its parent and row, which lead back to the tree node while that
// parent lives (with_node_in_place).

#include "engine/fat/fat_records.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class lfn_t : public direntry_t {
public:
    lfn_t();
    lfn_t(const direntry_t& entry, std::string long_name);
    lfn_t(const lfn_t&) = default;
    lfn_t& operator=(const lfn_t&) = default;

    // The long name as UTF-8; empty when the entry has none.
    const std::string& long_name() const { return name_text; }
    void set_long_name(std::string text) { name_text = std::move(text); }

    // The display name (UTF-8): the long name, else the 8.3 name as Windows
    // shows it (code page 437, lower-case flags; an entry whose 8.3 name is
    // all blanks gets "UNNAMED_<cluster>"); a leading "." becomes "_" and
    // control characters and " / : < > ? become "_".
    std::string lfn() const;
    // The upper-cased text after the last "." of the display name.
    std::string get_ext() const;

private:
    std::string name_text;
};

class dir_t : public lfn_t {
public:
    dir_t();
    explicit dir_t(const lfn_t& entry);
    // Deep copies: children are copied with their subtrees.
    dir_t(const dir_t& other);
    dir_t& operator=(const dir_t& other);
    ~dir_t();

    // Which FAT copy (0 or 1) holds the chain; -1: contiguous from the first
    // cluster, no chain followed.
    std::int32_t fat_copy = 0;
    // Bytes added to every cluster position of this entry (cluster shifting).
    std::uint32_t shift = 0;
    dir_t* parent = nullptr;
    std::int32_t row = -1;
    // Qt::CheckState: 0 unchecked, 1 partially checked, 2 checked.
    std::atomic<int> check_state{2};
    // 1 when the thumbnail failed and failed thumbnails are hidden.
    std::atomic<std::uint8_t> hidden{0};
    // The card volume the entry was found in (0 on a card of one volume): a
    // node starts with its parent's (volume_runs.h).
    std::uint8_t volume = 0;
    // Nothing on the card gave the file's end: a size cap ended it (the
    // largest size of its type, or the one the user set for movies).
    bool cut = false;
    // The node was made on a FAT32 volume: the high word of its first
    // cluster counts.
    bool fat32_cluster = false;

    // The first cluster as the node's own volume reads it, whichever volume
    // the state holds now.
    int fat() const { return first_cluster(fat32_cluster); }
    // The file's own structure promises more than the card holds (a movie
    // without its index): what was found is only part of it.
    bool incomplete = false;

    std::size_t child_count() const;
    // The child at `index`, null when out of range.
    dir_t* child(std::size_t index) const;
    // The children as they are now.
    std::vector<dir_t*> children() const;

    // Appends a child made from `entry`; a file raises the file counts.
    dir_t* add_entry(const lfn_t& entry, unsigned long shift);
    // The existing child with the entry's first cluster, else a new child with
    // the given FAT copy. Entries without a cluster (empty files) share
    // cluster 0: one of them is merged only with a child made from the same
    // entry (all 32 bytes and the long name), as when a second pass reads it
    // again. A per-folder index makes this independent of the folder's size.
    dir_t* add_unique_entry(const lfn_t& entry, unsigned long shift, int fat_copy);
    // The node's check state from its children: the common state, or
    // partially checked when they differ.
    void update_checked_from_children();
    // Runs `use` on the node that holds this entry's place: its parent's
    // child at its row, which is the node itself for a tree node and the node
    // it was made from for a copy (unless that place has changed since). The
    // parent is followed only while it is a live node holding children, so a
    // copy that outlived its folder never reads freed memory; `use` runs
    // while nobody can drop that child and must not call into the tree.
    // False, with nothing run, when there is no such child.
    bool with_node_in_place(const std::function<void(dir_t&)>& use) const;
    // Drops every child (no other thread may hold a child then).
    void clear_children();
    // Moves every child, with its subtree, behind the children of `target`:
    // the nodes stay where they are in memory, only their parent and row
    // change.
    void move_children_to(dir_t& target);
    // Trades children with `other`, each subtree whole (no other thread may
    // hold a child of either then).
    void swap_children(dir_t& other);
    // Drops the last child and its subtree (no other thread may hold them).
    void remove_last_child();

private:
    struct child_index;
    // Copies a subtree while the caller holds the tree lock for reading.
    static std::unique_ptr<dir_t> clone_locked(const dir_t& source);
    void copy_children_from(const dir_t& other);
    // The index as the children are now, built when missing or made under
    // another FAT type; the caller holds the tree lock for writing.
    child_index& index_locked();
    // Lists the node (and those of its subtree) that hold children among the
    // live parents; the caller holds the tree lock for writing.
    void list_parents_locked();
    std::vector<std::unique_ptr<dir_t>> kids;
    std::unique_ptr<child_index> index;
    // Among the live parents: left when the node is destroyed.
    bool listed_parent = false;
    // Where the last check-state update found a child that differs.
    mutable std::atomic<std::size_t> differing_child{0};
};

// The tree of recovered files and folders.
extern dir_t root;

// Folders: the root, or an entry with the directory attribute.
bool is_dir_entry(const dir_t* node);
bool is_file_entry(const dir_t* node);
// Calls `visit` with every file below `folder`, at any depth.
void for_each_file_below(const dir_t& folder, const std::function<void(const dir_t&)>& visit);
