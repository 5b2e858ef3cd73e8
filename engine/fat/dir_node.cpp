#include "engine/fat/dir_node.h"

#include "engine/core/shared_state.h"
#include "engine/fat/fat_type.h"
#include "engine/fat/short_name_text.h"

#include <cctype>
#include <unordered_map>
#include <unordered_set>
#include <string_view>
#include <mutex>
#include <shared_mutex>

namespace {
// Every node's list of children, and the nodes that hold children now: a
// copy of an entry may outlive its folder, and its parent pointer is only
// followed while that folder is among them. Never destroyed, so that nodes
// of any lifetime may still leave the set at exit.
struct TreeLock {
    std::shared_mutex mutex;
    std::unordered_set<const dir_t*> parents;
};

TreeLock& tree_lock()
{
    static TreeLock* const lock = new TreeLock;
    return *lock;
}

std::shared_mutex& tree_mutex()
{
    return tree_lock().mutex;
}

// What tells two entries without a cluster apart.
std::string entry_key(const lfn_t& entry)
{
    std::string key(reinterpret_cast<const char*>(static_cast<const direntry_t*>(&entry)), sizeof(direntry_t));
    return key + entry.long_name();
}
} // namespace

dir_t root;

// First cluster -> the first child with it; entries without a cluster by
// their key. fat() depends on the FAT type, so the index remembers it.
struct dir_t::child_index {
    int built_for = -1;
    std::unordered_map<int, dir_t*> by_cluster;
    std::unordered_map<std::string, dir_t*> empty_files;

    void add(dir_t* node)
    {
        const int cluster = node->fat();
        if (cluster != 0)
            by_cluster.try_emplace(cluster, node);
        else
            empty_files.try_emplace(entry_key(*node), node);
    }
};

lfn_t::lfn_t() : direntry_t{} {}

lfn_t::lfn_t(const direntry_t& entry, std::string long_name) : direntry_t(entry), name_text(std::move(long_name)) {}

std::string lfn_t::lfn() const
{
    std::string text = name_text;
    if (text.empty()) {
        text = short_name_text(*this);
        // An all-blank base ("" or ".JPG") gets a name that tells it apart.
        if (std::string_view(reinterpret_cast<const char*>(name), 8) == "        ")
            text = "UNNAMED_" + std::to_string(fat()) + text;
    }
    if (!text.empty() && text[0] == '.')
        text[0] = '_';
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == '"' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?')
            c = '_';
    }
    return text;
}

std::string lfn_t::get_ext() const
{
    const std::string name = lfn();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

dir_t::dir_t() : fat32_cluster(fattype == FAT32) {}

// A node is made while its volume is held.
dir_t::dir_t(const lfn_t& entry) : lfn_t(entry), fat32_cluster(fattype == FAT32) {}

dir_t::dir_t(const dir_t& other)
    : lfn_t(other), fat_copy(other.fat_copy), shift(other.shift), parent(other.parent), row(other.row),
      check_state(other.check_state.load()), hidden(other.hidden.load()), volume(other.volume), cut(other.cut),
      incomplete(other.incomplete)
{
    fat32_cluster = other.fat32_cluster;
    copy_children_from(other);
}

dir_t& dir_t::operator=(const dir_t& other)
{
    if (this == &other)
        return *this;
    lfn_t::operator=(other);
    fat_copy = other.fat_copy;
    shift = other.shift;
    parent = other.parent;
    row = other.row;
    check_state = other.check_state.load();
    hidden = other.hidden.load();
    volume = other.volume;
    cut = other.cut;
    fat32_cluster = other.fat32_cluster;
    incomplete = other.incomplete;
    clear_children();
    copy_children_from(other);
    return *this;
}

dir_t::~dir_t()
{
    // Left before the children go, so no reader follows a pointer to this
    // node from now on.
    if (listed_parent) {
        TreeLock& tree = tree_lock();
        std::unique_lock lock(tree.mutex);
        tree.parents.erase(this);
    }
}

void dir_t::list_parents_locked()
{
    if (kids.empty())
        return;
    if (!listed_parent) {
        tree_lock().parents.insert(this);
        listed_parent = true;
    }
    for (const auto& kid : kids)
        kid->list_parents_locked();
}

dir_t::child_index& dir_t::index_locked()
{
    if (!index || index->built_for != fattype) {
        index = std::make_unique<child_index>();
        index->built_for = fattype;
        for (const auto& kid : kids)
            index->add(kid.get());
    }
    return *index;
}

std::unique_ptr<dir_t> dir_t::clone_locked(const dir_t& source)
{
    // New nodes are not reachable by anybody yet, so they need no lock.
    auto copy = std::make_unique<dir_t>(static_cast<const lfn_t&>(source));
    copy->fat_copy = source.fat_copy;
    copy->shift = source.shift;
    copy->check_state = source.check_state.load();
    copy->hidden = source.hidden.load();
    copy->volume = source.volume;
    copy->cut = source.cut;
    copy->fat32_cluster = source.fat32_cluster;
    copy->incomplete = source.incomplete;
    for (const auto& kid : source.kids) {
        auto child = clone_locked(*kid);
        child->parent = copy.get();
        child->row = static_cast<std::int32_t>(copy->kids.size());
        copy->kids.push_back(std::move(child));
    }
    return copy;
}

void dir_t::copy_children_from(const dir_t& other)
{
    std::vector<std::unique_ptr<dir_t>> copies;
    {
        std::shared_lock lock(tree_mutex());
        for (const auto& kid : other.kids)
            copies.push_back(clone_locked(*kid));
    }
    // A file's copy (every queued thumbnail) has nothing to add.
    if (copies.empty())
        return;
    std::unique_lock lock(tree_mutex());
    index.reset();
    for (auto& copy : copies) {
        copy->parent = this;
        copy->row = static_cast<std::int32_t>(kids.size());
        kids.push_back(std::move(copy));
    }
    list_parents_locked();
}

std::size_t dir_t::child_count() const
{
    std::shared_lock lock(tree_mutex());
    return kids.size();
}

dir_t* dir_t::child(std::size_t index) const
{
    std::shared_lock lock(tree_mutex());
    return index < kids.size() ? kids[index].get() : nullptr;
}

std::vector<dir_t*> dir_t::children() const
{
    std::shared_lock lock(tree_mutex());
    std::vector<dir_t*> out;
    out.reserve(kids.size());
    for (const auto& kid : kids)
        out.push_back(kid.get());
    return out;
}

dir_t* dir_t::add_entry(const lfn_t& entry, unsigned long shift_)
{
    auto node = std::make_unique<dir_t>(entry);
    node->shift = static_cast<std::uint32_t>(shift_);
    node->volume = volume;
    node->parent = this;
    dir_t* added = node.get();
    {
        std::unique_lock lock(tree_mutex());
        node->row = static_cast<std::int32_t>(kids.size());
        kids.push_back(std::move(node));
        if (index && index->built_for == fattype)
            index->add(added);
        if (!listed_parent) {
            tree_lock().parents.insert(this);
            listed_parent = true;
        }
    }
    if (is_file_entry(added)) {
        ++total_file_count;
        ++checked_file_count;
    }
    return added;
}

dir_t* dir_t::add_unique_entry(const lfn_t& entry, unsigned long shift_, int fat_copy_)
{
    const int cluster = entry.fat();
    {
        std::unique_lock lock(tree_mutex());
        child_index& found = index_locked();
        if (cluster != 0) {
            const auto it = found.by_cluster.find(cluster);
            if (it != found.by_cluster.end())
                return it->second;
        } else {
            const auto it = found.empty_files.find(entry_key(entry));
            if (it != found.empty_files.end())
                return it->second;
        }
    }
    dir_t* added = add_entry(entry, shift_);
    added->fat_copy = fat_copy_;
    return added;
}

void dir_t::update_checked_from_children()
{
    std::shared_lock lock(tree_mutex());
    const std::size_t count = kids.size();
    if (count == 0)
        return;
    const int first = kids.front()->check_state.load();
    int state = first;
    if (first == 1) {
        state = 1;
    } else {
        // Files unticked one after another (a walk hiding the pictures that
        // fail) would have every update scan the run unticked so far: the
        // search starts at the child that differed last time and goes round.
        std::size_t at = differing_child.load(std::memory_order_relaxed);
        if (at >= count)
            at = 0;
        for (std::size_t seen = 0; seen < count; ++seen, at = at + 1 < count ? at + 1 : 0) {
            if (kids[at]->check_state.load() != first) {
                state = 1;
                differing_child.store(at, std::memory_order_relaxed);
                break;
            }
        }
    }
    check_state = state;
}

bool dir_t::with_node_in_place(const std::function<void(dir_t&)>& use) const
{
    TreeLock& tree = tree_lock();
    std::shared_lock lock(tree.mutex);
    // Found by address alone: a parent that has gone is never followed.
    if (!parent || row < 0 || !tree.parents.contains(parent))
        return false;
    const auto place = static_cast<std::size_t>(row);
    if (place >= parent->kids.size())
        return false;
    use(*parent->kids[place]);
    return true;
}

void dir_t::clear_children()
{
    std::vector<std::unique_ptr<dir_t>> dropped;
    std::unique_ptr<child_index> dropped_index;
    {
        std::unique_lock lock(tree_mutex());
        dropped.swap(kids);
        dropped_index.swap(index);
    }
    // Destroyed outside the lock: a child's destructor clears its own children.
}

void dir_t::move_children_to(dir_t& target)
{
    if (&target == this)
        return;
    std::unique_lock lock(tree_mutex());
    if (kids.empty())
        return;
    for (auto& kid : kids) {
        kid->parent = &target;
        kid->row = static_cast<std::int32_t>(target.kids.size());
        target.kids.push_back(std::move(kid));
    }
    kids.clear();
    index.reset();
    target.index.reset();
    target.list_parents_locked();
}

void dir_t::swap_children(dir_t& other)
{
    std::unique_lock lock(tree_mutex());
    kids.swap(other.kids);
    index.swap(other.index);
    for (dir_t* holder : {this, &other}) {
        for (const auto& kid : holder->kids)
            kid->parent = holder;
        if (!holder->kids.empty() && !holder->listed_parent) {
            tree_lock().parents.insert(holder);
            holder->listed_parent = true;
        }
    }
}

void dir_t::remove_last_child()
{
    std::unique_ptr<dir_t> dropped;
    {
        std::unique_lock lock(tree_mutex());
        if (kids.empty())
            return;
        dropped = std::move(kids.back());
        kids.pop_back();
        index.reset();
    }
}

bool is_dir_entry(const dir_t* node)
{
    return node == &root || (node->attr & ATTR_DIRECTORY) != 0;
}

bool is_file_entry(const dir_t* node)
{
    return !is_dir_entry(node);
}

void for_each_file_below(const dir_t& folder, const std::function<void(const dir_t&)>& visit)
{
    std::vector<const dir_t*> pending{&folder};
    while (!pending.empty()) {
        const dir_t* node = pending.back();
        pending.pop_back();
        for (const dir_t* kid : node->children()) {
            if (is_dir_entry(kid))
                pending.push_back(kid);
            else
                visit(*kid);
        }
    }
}
