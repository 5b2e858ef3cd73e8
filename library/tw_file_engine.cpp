#include "library/tw_file_engine.h"

#include "engine/fat/dir_node.h"
#include "engine/core/engine_utils.h"
#include "engine/fat/file_reader.h"
#include "engine/output/read_size_cap.h"
#include "engine/output/safe_file_writer.h"
#include "engine/fat/volume_runs.h"
#include "engine/fat/volume_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <private/qabstractfileengine_p.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <cerrno>
#include <sys/stat.h>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

// is_root_path accepts this prefix alone or followed by '/' or '\'.
const QString tw_scheme = QStringLiteral("tidewhistle:");

namespace {

// strip_any_dir_prefix relies on this being the scheme plus two characters.
const QString any_dir_prefix = QStringLiteral("tidewhistle:*/");

// The process's file creation mask, read once while the scheme is installed
// (reading it means setting it, so it is not done while others may create).
std::atomic<unsigned> creation_mask{022};

// Node copies behind node names, by id. Ids are never reused, so a stale
// name can only ever name nothing.
struct NodeRegistry {
    QMutex mutex;
    // Shared, so an engine that resolved a node name keeps its copy alive after
    // release_virtual_path.
    QHash<quint64, std::shared_ptr<dir_t>> nodes;
    // Starts at 1 and only grows, under the mutex.
    quint64 next_id = 1;
};

NodeRegistry& registry()
{
    static NodeRegistry instance;
    return instance;
}

std::shared_ptr<dir_t> registered_node(quint64 id)
{
    NodeRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.nodes.value(id);
}

// A tree node handed out without ownership: the tree owns it.
std::shared_ptr<dir_t> unowned(dir_t* node)
{
    // Aliasing constructor with an empty owner: no deleter ever runs, and the pointer is only good
    // while the tree keeps the node.
    return node ? std::shared_ptr<dir_t>(std::shared_ptr<dir_t>(), node) : nullptr;
}

// The id of a node name's ":0x<hex>" ending; false when it is malformed.
bool parse_node_id(const QString& name, QString* display, quint64* id)
{
    // Callers check the node-name prefix first; this only skips its length.
    const QString rest = name.mid(any_dir_prefix.size());
    // The last colon: display names never contain one (dir_display_name turns it into '_'), so it
    // is the id separator.
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const QString number = rest.mid(colon + 1);
    // The display part is given even when the id that follows turns out malformed.
    if (display)
        *display = rest.left(colon);
    // "0x" plus 1 to 16 hex digits, so any accepted value fits in 64 bits; "0x1f" gives 31.
    if (number.size() < 3 || number.size() > 18 || !number.startsWith(QLatin1String("0x")))
        return false;
    for (qsizetype i = 2; i < number.size(); ++i) {
        const char16_t c = number[i].unicode();
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    bool ok = false;
    *id = number.mid(2).toULongLong(&ok, 16);
    return ok;
}

bool is_folder(const dir_t* node)
{
    return node && is_dir_entry(node);
}

} // namespace

QString strip_tw_scheme(const QString& path)
{
    // Does not check the prefix; callers test is_root_path first.
    return path.mid(tw_scheme.size());
}

bool remove_tw_scheme(QString& path)
{
    if (!path.startsWith(tw_scheme))
        return false;
    path.remove(0, tw_scheme.size());
    return true;
}

bool is_root_path(const QString& path)
{
    if (!path.startsWith(tw_scheme))
        return false;
    if (path.size() == tw_scheme.size())
        return true;
    const QChar next = path[tw_scheme.size()];
    return next == QLatin1Char('/') || next == QLatin1Char('\\');
}

bool is_any_dir_path(const QString& path)
{
    return path.startsWith(any_dir_prefix);
}

QString strip_any_dir_prefix(const QString& path)
{
    return path.mid(tw_scheme.size() + 2);
}

QStringList split_path(const QString& text)
{
    return text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Cuts ":suffix" off the component and returns it as a count. "IMG:2" gives "IMG" and 2, "A:0x1f"
// gives 31, "A:017" is octal 15, and "A:08" stops at the 8 and gives 0. "A:", "A:-1" and "A:0x"
// are invalid. Without a colon the component is unchanged and the count is 0. The component is cut
// even when the suffix is invalid.
unsigned long take_number_suffix(QString& component, bool* valid)
{
    if (valid)
        *valid = true;
    const qsizetype colon = component.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return 0;
    const QString suffix = component.mid(colon + 1);
    component.truncate(colon);
    // C notation read as far as it goes, but it must begin with a digit: a
    // sign or letters name nothing instead of wrapping to a huge count.
    int base = 10;
    qsizetype i = 0;
    if (suffix.startsWith(QLatin1String("0x")) || suffix.startsWith(QLatin1String("0X"))) {
        base = 16;
        i = 2;
    } else if (suffix.startsWith(QLatin1Char('0'))) {
        base = 8;
    }
    // A suffix must begin with a digit, and "0x" needs at least one digit after it.
    if (suffix.isEmpty() || !suffix[0].isDigit() || (base == 16 && i >= suffix.size())) {
        if (valid)
            *valid = false;
        return 0;
    }
    unsigned long value = 0;
    for (; i < suffix.size(); ++i) {
        const char16_t c = suffix[i].unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        // The first character outside the base ends the number; what follows it is ignored.
        if (digit >= base)
            break;
        // Rejects any digit that would take value * base + digit past the largest unsigned long,
        // instead of letting it wrap.
        if (value > (std::numeric_limits<unsigned long>::max() - digit) / base) {
            if (valid)
                *valid = false;
            return 0;
        }
        value = value * base + digit;
    }
    return value;
}

QString dir_display_name(const dir_t* node)
{
    if (!node)
        return QString();
    if (is_recovery_dir(node))
        return QCoreApplication::translate("LibTidewhistle", "Recovered files");
    // '/' and ':' would read as a path separator or a count suffix, and NUL ends native names;
    // each becomes '_'. Names that then match are told apart by ":n".
    QString name = QString::fromStdString(node->lfn());
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char(':') || c.unicode() == 0)
            c = QLatin1Char('_');
    return name;
}

namespace {

// Below this many children a folder is searched name by name.
constexpr std::size_t indexed_folder_size = 64;

// The children of one folder by display name, in tree order. Valid while the
// folder has the same children: entries are only ever appended to a folder,
// and dropping the tree changes its generation.
struct NameIndex {
    const dir_t* folder = nullptr;
    std::size_t count = 0;
    const dir_t* first = nullptr;
    // Checked with found_folders because dir_display_name renames the recovered-files folder; when
    // that folder or their count changes, cached names may be stale.
    const dir_t* found_folder = nullptr; // the recovered-files folder renames one child
    std::size_t found_folders = 0;       // as do those of a card's other volumes
    // Compared against NameIndexes::generation, which forget_tree_names moves on.
    quint64 generation = 0;
    // Each vector is in tree order, so position n is the child that ":n" names.
    QHash<QString, std::vector<dir_t*>> by_name;
};

struct NameIndexes {
    QMutex mutex;
    std::list<NameIndex> recent; // most recently used first
    quint64 generation = 1;
    // At most this many folders keep an index; the least recently used one goes first.
    static constexpr std::size_t kept = 4;
};

NameIndexes& name_indexes()
{
    static NameIndexes instance;
    return instance;
}

// Calls `use` with the index of the folder's names, under the index lock.
template <typename Use>
auto with_name_index(const dir_t* folder, Use use)
{
    NameIndexes& all = name_indexes();
    QMutexLocker lock(&all.mutex);
    // Checked without copying the children: a lookup in a folder of 60,000
    // files must not cost 60,000 steps.
    const std::size_t count = folder->child_count();
    // Only reached for folders of at least indexed_folder_size children, so child(0) exists.
    const dir_t* first = folder->child(0);
    for (auto it = all.recent.begin(); it != all.recent.end(); ++it) {
        // Count and first child stand in for the whole child list, since children are only ever
        // appended.
        if (it->folder == folder && it->count == count && it->first == first &&
            it->found_folder == recovery_dir && it->found_folders == recovery_dir_count() &&
            it->generation == all.generation) {
            // A hit moves to the front and is used in place, without copying the index.
            all.recent.splice(all.recent.begin(), all.recent, it);
            return use(all.recent.front());
        }
    }
    // A miss costs one pass over the children, after which name lookups in this folder are hash
    // lookups.
    const std::vector<dir_t*> kids = folder->children();
    NameIndex index;
    index.folder = folder;
    index.count = kids.size();
    index.first = kids.empty() ? nullptr : kids.front();
    index.found_folder = recovery_dir;
    index.found_folders = recovery_dir_count();
    index.generation = all.generation;
    index.by_name.reserve(static_cast<qsizetype>(kids.size()));
    for (dir_t* kid : kids)
        index.by_name[dir_display_name(kid)].push_back(kid);
    all.recent.push_front(std::move(index));
    while (all.recent.size() > NameIndexes::kept)
        all.recent.pop_back();
    return use(all.recent.front());
}

// The n-th child (from 0) of that display name; null when there is none.
dir_t* nth_child_named(const dir_t* folder, const QString& name, unsigned long n)
{
    // From 64 children on, the hashed index is used; smaller folders are scanned directly.
    if (folder->child_count() >= indexed_folder_size) {
        return with_name_index(folder, [&](const NameIndex& index) -> dir_t* {
            const auto found = index.by_name.constFind(name);
            if (found == index.by_name.constEnd() || n >= found->size())
                return nullptr;
            return (*found)[n];
        });
    }
    // n counts down over same-named children, so n == 0 is the wanted one.
    for (dir_t* child : folder->children()) {
        if (dir_display_name(child) != name)
            continue;
        if (n == 0)
            return child;
        --n;
    }
    return nullptr;
}

// How many earlier siblings share the node's display name; -1 when the
// node is not among its parent's children.
long same_named_before(const dir_t* node)
{
    // The caller makes sure the node has a parent.
    const dir_t* folder = node->parent;
    const QString name = dir_display_name(node);
    if (folder->child_count() >= indexed_folder_size) {
        return with_name_index(folder, [&](const NameIndex& index) -> long {
            const auto found = index.by_name.constFind(name);
            if (found == index.by_name.constEnd())
                return -1;
            const auto at = std::find(found->begin(), found->end(), node);
            // Its place among the same-named children is the number of those before it.
            return at == found->end() ? -1 : long(at - found->begin());
        });
    }
    long before = 0;
    for (const dir_t* child : folder->children()) {
        if (child == node)
            return before;
        if (dir_display_name(child) == name)
            ++before;
    }
    return -1;
}

} // namespace

dir_t* find_dir_by_path(const QStringList& components)
{
    dir_t* node = &root;
    // Taken by value: take_number_suffix cuts the copy.
    for (QString component : components) {
        bool valid = true;
        const unsigned long n = take_number_suffix(component, &valid);
        if (!valid)
            return nullptr;
        // Example: ["DCIM", "IMG.JPG:1"] takes the first child named "DCIM", then the second child
        // of it named "IMG.JPG".
        node = nth_child_named(node, component, n);
        if (!node)
            return nullptr;
    }
    return node;
}

QString tw_path_of(const dir_t* node)
{
    QStringList components;
    // Stops at the root; a node whose parents never reach it, or that is missing from its parent's
    // children, gives an empty string.
    for (; node && node != &root; node = node->parent) {
        if (!node->parent)
            return QString();
        const long before = same_named_before(node);
        if (before < 0)
            return QString();
        const QString name = dir_display_name(node);
        // The third "IMG.JPG" in DCIM becomes "IMG.JPG:2", giving "tidewhistle:/DCIM/IMG.JPG:2";
        // find_dir_by_path counts the same siblings in the same order, so the path leads back to
        // this node.
        components.prepend(before == 0 ? name : name + QLatin1Char(':') + QString::number(before));
    }
    if (!node)
        return QString();
    return tw_scheme + QLatin1Char('/') + components.join(QLatin1Char('/'));
}

dir_t* tree_root()
{
    return &root;
}

dir_t* recovered_files_dir()
{
    return recovery_dir;
}

void forget_tree_names()
{
    NameIndexes& all = name_indexes();
    QMutexLocker lock(&all.mutex);
    all.recent.clear();
    // Every cached index goes, and any index compared later must have been built after this call.
    ++all.generation;
}

dir_t* dir_of_vdir(const QDir& dir)
{
    const QString path = dir.path();
    // Only root paths resolve; node names give null.
    if (!is_root_path(path))
        return nullptr;
    return find_dir_by_path(split_path(strip_tw_scheme(path)));
}

QString join_tw_path(const QStringList& components, const dir_t* entry, bool drop_last)
{
    const QString base = tw_scheme + QLatin1Char('/');
    // The root is always "tidewhistle:/" whatever the components are.
    if (entry == &root)
        return base;
    // Components keep their ":n" suffixes; drop_last gives the parent folder's path.
    QStringList parts = components;
    if (drop_last && !parts.isEmpty())
        parts.removeLast();
    return base + parts.join(QLatin1Char('/'));
}

QStringList tw_fat_components(const QString& path, bool folder_only)
{
    if (is_root_path(path)) {
        // Suffixes are cut for the FAT names: "tidewhistle:/DCIM/IMG.JPG:1" gives ["DCIM",
        // "IMG.JPG"], or ["DCIM"] with folder_only.
        QStringList parts = split_path(strip_tw_scheme(path));
        for (QString& part : parts)
            take_number_suffix(part);
        if (folder_only && !parts.isEmpty())
            parts.removeLast();
        return parts;
    }
    if (is_any_dir_path(path)) {
        // A node name has no folder, so folder_only gives nothing.
        if (folder_only)
            return {};
        QString display;
        quint64 id = 0;
        parse_node_id(path, &display, &id);
        // A null display means the name had no colon at all; the whole rest after the prefix is
        // the name then.
        if (display.isNull())
            display = strip_any_dir_prefix(path);
        return {display};
    }
    return {};
}

QString tw_to_fat_name(const QString& path, bool folder_only)
{
    // Example: "tidewhistle:/DCIM/IMG.JPG:1" gives "DCIM\IMG.JPG".
    return tw_fat_components(path, folder_only).join(QLatin1Char('\\'));
}

QString dir_virtual_path(const dir_t& node)
{
    // The copy keeps the name valid whatever later happens to the tree's own node.
    auto copy = std::make_shared<dir_t>(node);
    NodeRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    const quint64 id = r.next_id++;
    r.nodes.insert(id, copy);
    return any_dir_prefix + dir_display_name(copy.get()) + QStringLiteral(":0x") + QString::number(id, 16);
}

void release_virtual_path(const QString& path)
{
    quint64 id = 0;
    // Anything but a well-formed node name is ignored; an id released twice finds nothing the
    // second time.
    if (!is_any_dir_path(path) || !parse_node_id(path, nullptr, &id))
        return;
    NodeRegistry& r = registry();
    std::shared_ptr<dir_t> dropped;
    QMutexLocker lock(&r.mutex);
    dropped = r.nodes.take(id);
    lock.unlock(); // the copy dies outside the lock
}

int registered_node_count()
{
    NodeRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    return static_cast<int>(r.nodes.size());
}

std::shared_ptr<dir_t> resolve_tw_name(const QString& path)
{
    // A root path gives the tree's own node, not owned; a node name gives the registered copy,
    // shared.
    if (is_root_path(path))
        return unowned(find_dir_by_path(split_path(strip_tw_scheme(path))));
    if (is_any_dir_path(path)) {
        quint64 id = 0;
        if (!parse_node_id(path, nullptr, &id))
            return nullptr;
        return registered_node(id);
    }
    return nullptr;
}

QDateTime fat_date_time(std::uint16_t date, std::uint16_t time)
{
    // FAT time holds hour in bits 15-11, minute in bits 10-5 and seconds / 2 in bits 4-0; 0x6000
    // is 12:00:00. FAT date holds the year from 1980 in bits 15-9, month in 8-5, day in 4-0.
    const int hour = time >> 11, minute = (time >> 5) & 63, second = (time & 31) * 2;
    const int year = (date >> 9) + 1980, month = (date >> 5) & 15, day = date & 31;
    const QDate d(year, month, day);
    const QTime t(hour, minute, second);
    // Month or day 0, a month above 12, or stored seconds of 30 or 31 (60 or 62) give a null
    // date-time.
    if (month == 0 || day == 0 || !d.isValid() || !t.isValid())
        return QDateTime();
    // FAT stores no time zone, so the fields are read as local time.
    return QDateTime(d, t, Qt::LocalTime);
}

QStringList tw_entry_names(const dir_t* folder)
{
    QStringList names;
    // A file or nothing gives an empty list.
    if (!is_folder(folder))
        return names;
    QHash<QString, int> seen;
    for (const dir_t* child : folder->children()) {
        const QString name = dir_display_name(child);
        const int count = seen.value(name, 0);
        seen.insert(name, count + 1);
        // Numbered as tw_path_of numbers them: "A", "A:1", "A:2".
        names << (count == 0 ? name : name + QLatin1Char(':') + QString::number(count));
    }
    return names;
}

bool is_tw_file(const QFile& file)
{
    const QString name = file.fileName();
    return is_root_path(name) || is_any_dir_path(name);
}

std::shared_ptr<dir_t> tw_entry(const QFile& file)
{
    return resolve_tw_name(file.fileName());
}

// ---------------------------------------------------------------------------

class TidewhistleFileEngine : public QAbstractFileEngine {
public:
    explicit TidewhistleFileEngine(const QString& name) { setFileName(name); }
    ~TidewhistleFileEngine() override = default;

    void setFileName(const QString& name) override;
    bool open(QIODevice::OpenMode mode, std::optional<QFile::Permissions> permissions) override;
    bool close() override;
    bool flush() override { return true; }
    bool syncToDisk() override { return true; }
    // The entry's size, so it is known before and after open.
    qint64 size() const override { return entry ? qint64(entry->size()) : 0; }
    qint64 pos() const override { return position; }
    bool seek(qint64 offset) override;
    bool isSequential() const override { return false; }
    qint64 read(char* out, qint64 max_length) override;
    qint64 readLine(char* out, qint64 max_length) override { return QAbstractFileEngine::readLine(out, max_length); }
    qint64 write(const char*, qint64) override;
    bool copy(const QString& new_name) override;
    bool remove() override { return refuse(); }
    bool rename(const QString&) override { return refuse(); }
    bool renameOverwrite(const QString&) override { return refuse(); }
    bool link(const QString&) override { return refuse(); }
    bool mkdir(const QString&, bool, std::optional<QFile::Permissions>) const override { return false; }
    bool rmdir(const QString&, bool) const override { return false; }
    bool setSize(qint64) override { return refuse(); }
    bool setPermissions(uint) override { return refuse(); }
    bool setFileTime(const QDateTime&, FileTime) override { return refuse(); }
    bool caseSensitive() const override { return true; }
    bool isRelativePath() const override { return false; }
    QStringList entryList(QDir::Filters filters, const QStringList& names) const override;
    FileFlags fileFlags(FileFlags type) const override;
    QString fileName(FileName kind) const override;
    // uint(-2) as owner id.
    uint ownerId(FileOwner) const override { return uint(-2); }
    QString owner(FileOwner) const override { return QString(); }
    QDateTime fileTime(FileTime) const override;
    // The name as given is the id.
    QByteArray id() const override { return file_name.toUtf8(); }
    Iterator* beginEntryList(QDir::Filters filters, const QStringList& names) override;
    Iterator* endEntryList() override { return nullptr; }
    bool supportsExtension(Extension) const override { return false; }

    std::shared_ptr<dir_t> node() const { return entry; }

private:
    bool refuse()
    {
        // Every change to the recovered tree comes here and fails with a permissions error.
        setError(QFile::PermissionsError, QStringLiteral("Recovered files are read only"));
        return false;
    }

    QString file_name;
    QStringList components;
    QString display_name;
    std::shared_ptr<dir_t> entry;
    // The whole file while open; freed by close.
    std::vector<unsigned char> data;
    bool is_open = false;
    qint64 position = 0;
};

class TidewhistleFileEngineIterator : public QAbstractFileEngineIterator {
public:
    TidewhistleFileEngineIterator(QDir::Filters filters, const QStringList& names, QStringList entries)
        : QAbstractFileEngineIterator(filters, names), list(std::move(entries))
    {
    }
    QString next() override
    {
        if (!hasNext())
            return QString();
        ++index;
        return currentFilePath();
    }
    // index starts at -1, so the first next() moves to entry 0.
    bool hasNext() const override { return index + 1 < list.size(); }
    QString currentFileName() const override
    {
        return index >= 0 && index < list.size() ? list[index] : QString();
    }

private:
    QStringList list;
    qsizetype index = -1;
};

class TidewhistleFileEngineHandler : public QAbstractFileEngineHandler {
public:
    // Called by Qt for each file name it opens or inspects.
    QAbstractFileEngine* create(const QString& name) const override
    {
        // Every other name goes to Qt's own engines at once.
        if (!is_root_path(name) && !is_any_dir_path(name))
            return nullptr;
        return new TidewhistleFileEngine(name);
    }
};

void TidewhistleFileEngine::setFileName(const QString& name)
{
    // Frees any buffer of a name used before; close on a closed engine is harmless.
    close();
    file_name = name;
    components.clear();
    display_name.clear();
    entry.reset();
    if (is_root_path(name)) {
        components = split_path(strip_tw_scheme(name));
        // Resolved here only; open and fileFlags use this node until the name is set again.
        entry = unowned(find_dir_by_path(components));
        display_name = entry ? dir_display_name(entry.get()) : QString();
    } else if (is_any_dir_path(name)) {
        quint64 id = 0;
        QString display;
        if (parse_node_id(name, &display, &id))
            entry = registered_node(id);
        // A malformed id leaves entry null, with the display part kept when there was one.
        display_name = display;
    }
}

bool TidewhistleFileEngine::open(QIODevice::OpenMode mode, std::optional<QFile::Permissions>)
{
    // Any write, append, truncate or new-only mode is refused before anything is read.
    if (mode & (QIODevice::WriteOnly | QIODevice::Append | QIODevice::Truncate | QIODevice::NewOnly)) {
        setError(QFile::OpenError, QStringLiteral("Recovered files are read only"));
        return false;
    }
    if (!entry || is_folder(entry.get())) {
        setError(QFile::OpenError, QStringLiteral("No such recovered file"));
        return false;
    }
    const std::int64_t size = entry->size();
    // A damaged entry may claim up to 4 GB: nothing beyond what a file of its
    // type can be is ever allocated.
    const std::string ext = entry->get_ext();
    // Checked against the cap for the node's extension before any allocation.
    if (size > in_memory_size_cap(ext.c_str())) {
        setError(QFile::OpenError, QStringLiteral("The recovered file is larger than a file of its type can be"));
        return false;
    }
    try {
        // Zero-filled: bytes a short chain leaves unread stay zeros.
        data.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        data.clear();
        setError(QFile::OpenError, QString::fromLocal8Bit(std::strerror(ENOMEM)));
        return false;
    }
    const file_place place(*entry);
    if (!read_file(data.data(), size, place.first, place.fat_copy, place.shift)) {
        // Swapping with an empty vector frees the memory, which clear would keep.
        std::vector<unsigned char>().swap(data);
        setError(QFile::ReadError, QStringLiteral("The recovered file could not be read"));
        return false;
    }
    position = 0;
    is_open = true;
    return true;
}

bool TidewhistleFileEngine::close()
{
    if (!is_open)
        return false;
    std::vector<unsigned char>().swap(data);
    is_open = false;
    position = 0;
    return true;
}

bool TidewhistleFileEngine::seek(qint64 offset)
{
    // Position may equal the size: the end of the file.
    if (offset < 0 || offset > size())
        return false;
    position = offset;
    return true;
}

qint64 TidewhistleFileEngine::read(char* out, qint64 max_length)
{
    if (!is_open || !out || max_length < 0)
        return -1;
    const qint64 total = static_cast<qint64>(data.size());
    const qint64 left = position < total ? total - position : 0;
    // left is never negative, even if position lies past the data.
    const qint64 n = std::min(left, max_length);
    if (n > 0)
        std::memcpy(out, data.data() + position, static_cast<size_t>(n));
    // The rest of the caller's buffer is zeroed. Example: 10 bytes, position 8, max_length 5:
    // copies 2, zeroes 3, returns 2.
    if (max_length > n)
        std::memset(out + n, 0, static_cast<size_t>(max_length - n));
    position += n;
    return n;
}

qint64 TidewhistleFileEngine::write(const char*, qint64)
{
    setError(QFile::WriteError, QStringLiteral("Recovered files are read only"));
    return -1;
}

bool TidewhistleFileEngine::copy(const QString& new_name)
{
    if (!entry || is_folder(entry.get())) {
        setError(QFile::CopyError, QStringLiteral("No such recovered file"));
        return false;
    }
    const QFileInfo target(new_name);
    // The folder is passed in native form, the name on its own.
    const QByteArray folder = QFile::encodeName(QDir::toNativeSeparators(target.absolutePath()));
    const QByteArray name = QFile::encodeName(target.fileName());
    // Never replaces what is there: the name must still be free.
    std::int64_t unreadable = 0;
    bool copied = false;
    {
        const file_place place(*entry);
        copied = copy_file_into(entry->size(), place.first, place.fat_copy, place.shift, folder.constData(),
                                name.constData(), false, &unreadable);
    }
    // The error text comes from the engine's last error.
    if (!copied) {
        setError(QFile::CopyError, get_error_desc(GetLastError()).qstring());
        return false;
    }
    // The copy is there with zeros for the sectors that could not be read;
    // it is not a clean one.
    if (unreadable > 0) {
        // The copy exists but the call still fails, so callers see the zeros.
        setError(QFile::CopyError, QStringLiteral("%1 unreadable sectors copied as zeros").arg(unreadable));
        return false;
    }
    return true;
}

QStringList TidewhistleFileEngine::entryList(QDir::Filters, const QStringList&) const
{
    // Filters and name patterns are ignored: every child is listed with its ":n" name.
    return tw_entry_names(entry.get());
}

QAbstractFileEngine::FileFlags TidewhistleFileEngine::fileFlags(FileFlags type) const
{
    FileFlags flags;
    if (!entry)
        return flags;
    const bool folder = is_folder(entry.get());
    if (type & PermsMask) {
        // What a new file or folder of the user's would get: Qt's own copy
        // gives the copy these permissions.
        const unsigned mode = (folder ? 0777u : 0666u) & ~creation_mask.load();
        if (mode & 0400)
            flags |= ReadOwnerPerm | ReadUserPerm;
        if (mode & 0200)
            flags |= WriteOwnerPerm | WriteUserPerm;
        if (mode & 0100)
            flags |= ExeOwnerPerm | ExeUserPerm;
        if (mode & 0040)
            flags |= ReadGroupPerm;
        if (mode & 0020)
            flags |= WriteGroupPerm;
        if (mode & 0010)
            flags |= ExeGroupPerm;
        if (mode & 0004)
            flags |= ReadOtherPerm;
        if (mode & 0002)
            flags |= WriteOtherPerm;
        if (mode & 0001)
            flags |= ExeOtherPerm;
    }
    if (type & TypesMask)
        flags |= folder ? DirectoryType : FileType;
    if (type & FlagsMask) {
        // Any resolved entry exists; only the tree root is flagged as root.
        flags |= ExistsFlag;
        if (entry.get() == &root)
            flags |= RootFlag;
    }
    return flags;
}

QString TidewhistleFileEngine::fileName(FileName kind) const
{
    const bool node_name = is_any_dir_path(file_name);
    switch (kind) {
    case DefaultName:
        return file_name;
    case BaseName:
        return display_name;
    case PathName:
    case AbsolutePathName:
    case CanonicalPathName:
        // A node name's parent is "tidewhistle:*". For "tidewhistle:/DCIM/IMG.JPG:1" the path is
        // "tidewhistle:/DCIM", and the absolute name keeps the ":1".
        return node_name ? tw_scheme + QLatin1Char('*') : join_tw_path(components, entry.get(), true);
    case AbsoluteName:
    case CanonicalName:
        return node_name ? file_name : join_tw_path(components, entry.get(), false);
    case AbsoluteLinkTarget:
    case BundleName:
    case JunctionName:
    default:
        return QString();
    }
}

QDateTime TidewhistleFileEngine::fileTime(FileTime) const
{
    if (!entry || entry.get() == &root)
        return QDateTime();
    // Every time kind gives the FAT modification time; the root has none.
    return fat_date_time(entry->mdate(), entry->mtime());
}

QAbstractFileEngine::Iterator* TidewhistleFileEngine::beginEntryList(QDir::Filters filters,
                                                                      const QStringList& names)
{
    // The iterator gets a copy of the names taken now; children appended later are not listed.
    return new TidewhistleFileEngineIterator(filters, names, entryList(filters, names));
}

void install_tw_file_engine()
{
    static std::once_flag once;
    // Runs once however many times it is called.
    std::call_once(once, [] {
        // umask only reads by setting, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        creation_mask = mask;
        // Lives for the whole run, as Qt expects of a handler.
        static TidewhistleFileEngineHandler handler;
    });
}

namespace {
// The scheme works from start-up on, before any name of it is used.
const bool installed = (install_tw_file_engine(), true);
}
