#include "library/file_names.h"

#include "engine/output/safe_file_writer.h"

#include <QFile>

#include <algorithm>
#include <iterator>
#include <utility>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

int utf8_size(const QString& text)
{
    return static_cast<int>(text.toUtf8().size());
}

// Drops whole characters from the end of `text` until it takes at most
// `limit` bytes.
QString cut_to_bytes(QString text, int limit)
{
    while (!text.isEmpty() && utf8_size(text) > limit) {
        qsizetype cut = text.size() - 1;
        if (cut > 0 && text[cut].isLowSurrogate() && text[cut - 1].isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
    return text;
}

// base + tail + extension within `limit` bytes, the base giving way.
QString fit_name(const QString& base, const QString& tail, const QString& extension, int limit)
{
    QString ext = extension;
    // An absurd extension is not worth keeping whole.
    if (utf8_size(ext) > 32)
        ext = cut_to_bytes(ext, 32);
    const int room = limit - utf8_size(tail) - utf8_size(ext);
    QString kept = cut_to_bytes(base, std::max(room, 1));
    if (kept.isEmpty())
        kept = QStringLiteral("_");
    return cut_to_bytes(kept + tail + ext, limit);
}

void split_name(const QString& name, QString* base, QString* extension)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) {
        *base = name;
        extension->clear();
    } else {
        *base = name.left(dot);
        *extension = name.mid(dot);
    }
}

} // namespace

QString extension_of(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool is_direction_control(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F ||
           u == 0x061C;
}

namespace {

// Unicode's Default_Ignorable_Code_Point property (DerivedCoreProperties):
// what a text drawn without special knowledge shows as nothing. Besides the
// format characters, the variation selectors, the Mongolian free variation
// selectors, the Khmer inherent vowels, the Hangul fillers and the
// combining grapheme joiner; the unassigned code points among them are
// reserved as ignorable too.
constexpr std::pair<char32_t, char32_t> default_ignorable[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

bool is_default_ignorable(char32_t c)
{
    const auto after = std::upper_bound(std::begin(default_ignorable), std::end(default_ignorable), c,
                                        [](char32_t code, const auto& range) { return code < range.first; });
    return after != std::begin(default_ignorable) && c <= std::prev(after)->second;
}

} // namespace

bool is_hidden_character(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    // The object replacement character stands for an object the text does
    // not hold: Qt draws nothing for it.
    return c == 0xFFFC || is_default_ignorable(c);
}

namespace {

// The code point at `at` (a pair of surrogates as one) and how many
// UTF-16 units it takes.
char32_t code_point_at(const QString& text, qsizetype at, int* units)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text[at + 1]);
    }
    *units = 1;
    return c.unicode();
}

bool is_unsafe_in_names(char32_t c)
{
    return c == '/' || c == '\\' || c < 0x20 || c == 0x7F || QChar::category(c) == QChar::Other_Control ||
           is_hidden_character(c);
}

} // namespace

QString shown_file_name(const QString& name)
{
    QString out;
    bool changed = false;
    for (qsizetype at = 0; at < name.size();) {
        int units = 1;
        const char32_t c = code_point_at(name, at, &units);
        // Control characters never come from a card's names, but a name
        // typed on the command line may hold one (U+0085 shows as a space).
        if (is_hidden_character(c) || QChar::category(c) == QChar::Other_Control) {
            if (!changed) {
                out = name.left(at);
                out.reserve(name.size() + 16);
                changed = true;
            }
            const QString code = QString::number(quint32(c), 16).toUpper();
            out += QStringLiteral("<U+%1>").arg(code.rightJustified(4, QLatin1Char('0')));
        } else if (changed) {
            out += QStringView(name).mid(at, units);
        }
        at += units;
    }
    return changed ? out : name;
}

QString sanitize_file_name(const QString& name, int limit)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype at = 0; at < name.size();) {
        int units = 1;
        const char32_t c = code_point_at(name, at, &units);
        if (is_unsafe_in_names(c))
            out += QLatin1Char('_');
        else
            out += QStringView(name).mid(at, units);
        at += units;
    }
    bool only_dots = true;
    for (const QChar c : out)
        only_dots = only_dots && c == QLatin1Char('.');
    if (out.isEmpty() || only_dots)
        out = QStringLiteral("UNNAMED");
    if (utf8_size(out) > limit) {
        QString base, extension;
        split_name(out, &base, &extension);
        out = fit_name(base, QString(), extension, limit);
    }
    return out;
}

QString numbered_name(const QString& name, int number)
{
    if (number == 0)
        return name;
    QString base, extension;
    split_name(name, &base, &extension);
    return fit_name(base, QStringLiteral(" (%1)").arg(number), extension, max_name_bytes);
}

namespace {

thread_local UniqueNameMemory* newest_memory = nullptr;

} // namespace

UniqueNameMemory::UniqueNameMemory() : outer(newest_memory)
{
    newest_memory = this;
}

UniqueNameMemory::~UniqueNameMemory()
{
    newest_memory = outer;
}

UniqueNameMemory* UniqueNameMemory::current()
{
    return newest_memory;
}

int UniqueNameMemory::next_number(FolderId folder, const QString& name) const
{
    const auto names = next.constFind(folder);
    return names == next.constEnd() ? 0 : names->value(name, 0);
}

void UniqueNameMemory::taken(FolderId folder, const QString& name, int number)
{
    next[folder].insert(name, number + 1);
}

int UniqueNameMemory::folder_number(FolderId folder, const QString& name) const
{
    const auto names = folders.constFind(folder);
    return names == folders.constEnd() ? 0 : names->value(name, 0);
}

void UniqueNameMemory::entered_folder(FolderId folder, const QString& name, int number)
{
    folders[folder].insert(name, number);
}

namespace {

// Names tried one by one before the search leaps ahead: the few variants a
// card usually has cost one try each, as they always did.
constexpr int tries_before_leaping = 8;

// The end of the run of numbers in use that `taken` belongs to: a number
// above it that is free as far as looking tells, found by doubling steps,
// then halving the gap. Looks at about twice the logarithm of the run's
// length.
int end_of_taken_run(int taken, const std::function<bool(int)>& in_use)
{
    qint64 below = taken; // in use
    qint64 above = -1;    // free
    for (qint64 step = 1; above < 0; step *= 2) {
        const qint64 probe = std::min<qint64>(below + step, max_name_number);
        if (probe <= below)
            return max_name_number + 1;
        if (in_use(int(probe)))
            below = probe;
        else
            above = probe;
    }
    while (above - below > 1) {
        const qint64 middle = below + (above - below) / 2;
        if (in_use(int(middle)))
            below = middle;
        else
            above = middle;
    }
    return int(above);
}

} // namespace

int take_first_free_number(int first, const std::function<int(int number)>& take,
                           const std::function<bool(int number)>& in_use, int* error)
{
    *error = 0;
    int taken_in_a_row = 0;
    for (qint64 n = std::max(first, 0); n <= max_name_number;) {
        const int result = take(int(n));
        if (result == 0)
            return int(n);
        if (result != EEXIST) {
            *error = result;
            return -1;
        }
        // Every step goes forward: a look that says free where taking failed
        // (a name changed meanwhile) only leads to the next number.
        if (++taken_in_a_row >= tries_before_leaping && in_use) {
            taken_in_a_row = 0;
            n = std::max<qint64>(n + 1, end_of_taken_run(int(n), in_use));
        } else {
            ++n;
        }
    }
    *error = EEXIST;
    return -1;
}

QString unique_file_name(const QDir& folder, QString& name, int* error, const TakeFileName& take)
{
    if (error)
        *error = 0;
    const QByteArray where = QFile::encodeName(folder.path());
    UniqueNameMemory* memory = UniqueNameMemory::current();
    UniqueNameMemory::FolderId id;
    struct stat st;
    if (memory && ::stat(where.constData(), &st) == 0)
        id = {quint64(st.st_dev), quint64(st.st_ino)};
    else
        memory = nullptr;

    // Each try is one exclusive creation or rename: its cost does not grow
    // with the folder, and a name folding onto a taken one is met too.
    const auto try_number = [&](int n) {
        const QByteArray encoded = QFile::encodeName(numbered_name(name, n));
        return take ? take(encoded) : reserve_file_name(where.constData(), encoded.constData());
    };
    // Looking never takes: a name that only looks free is tried as usual.
    const auto in_use = [&](int n) {
        const QByteArray path = where + '/' + QFile::encodeName(numbered_name(name, n));
        struct stat entry;
        return ::fstatat(AT_FDCWD, path.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
    };
    const int first = memory ? memory->next_number(id, name) : 0;
    int failure = 0;
    const int number = take_first_free_number(first, try_number, in_use, &failure);
    if (number < 0) {
        if (error)
            *error = failure;
        errno = failure;
        return QString();
    }
    if (memory)
        memory->taken(id, name, number);
    name = numbered_name(name, number);
    return name;
}
