#pragma once
// Names of recovered files as they reach the user's disk. Every name read
// from a card is made into one harmless path component before use, and a
// free name is found in the destination without ever replacing anything.

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QString>

#include <functional>
#include <utility>

// The text after the last "." of the name; a null string when it has none.
QString extension_of(const QString& name);

// Bytes a name may take on the destination's file system.
constexpr int max_name_bytes = 255;

// Whether the character changes the direction of the text around it
// (U+202A-U+202E, U+2066-U+2069, U+200E, U+200F, U+061C): a name holding one
// can show "IMG_exe.jpg" for a file ending in ".exe".
bool is_direction_control(QChar c);

// Whether the character shows as nothing or breaks the line it is in: the
// direction controls and every other format character (zero-width spaces
// and joiners, the soft hyphen, the byte order mark, the interlinear
// annotation marks, the tag characters...), the line and paragraph
// separators, every other character Unicode calls default ignorable
// (variation selectors, fillers, the combining grapheme joiner, the Khmer
// inherent vowels) and the object replacement character U+FFFC. A name
// holding one does not read as what it is: "IMG_0002.jpg<U+2029>.sh" shows
// as "IMG_0002.jpg" on one line.
bool is_hidden_character(char32_t c);

// The name as the interface shows it: hidden characters and control
// characters are spelled out as "<U+202E>", so the name reads as the
// characters it holds, on one line. Plain text: rich text still needs
// escaping.
QString shown_file_name(const QString& name);

// One safe path component for the name: "/", "\", NUL, control characters
// and hidden characters become "_" (one for each character, also one beyond
// U+FFFF); an empty name and one made only of dots (".", "..") become
// "UNNAMED"; a name longer than `limit` bytes in UTF-8 is shortened, keeping
// its extension, without splitting a character.
QString sanitize_file_name(const QString& name, int limit = max_name_bytes);

// The name itself for 0, else its numbered variant "base (n).ext" (the base
// is what comes before the last ".", the whole name when it has none),
// shortened to fit the destination's names.
QString numbered_name(const QString& name, int number);

// The greatest number a numbered variant is given.
constexpr int max_name_number = 1000000000;

// Where the numbered variants of each name got to in each folder, for one
// copy (a tree walk opens one): the thousandth file of one name then starts
// at "base (999).ext" instead of trying the 999 names before it again. While
// one exists on a thread, unique_file_name on that thread uses the newest
// one. It only skips names the copy has already found taken, so the names
// are those that trying from the start would give, unless something else
// frees a name during the copy. It also keeps which variant of a card
// folder's name each folder of the destination was entered under, so that
// every file below it goes there.
class UniqueNameMemory {
public:
    UniqueNameMemory();
    ~UniqueNameMemory();
    UniqueNameMemory(const UniqueNameMemory&) = delete;
    UniqueNameMemory& operator=(const UniqueNameMemory&) = delete;

    // A folder by device and inode: a path may come to name another folder.
    using FolderId = std::pair<quint64, quint64>;

    // The next number to try for the name in the folder (0: the name itself).
    int next_number(FolderId folder, const QString& name) const;
    // Notes the number just taken for the name.
    void taken(FolderId folder, const QString& name, int number);

    // The variant of a sub-folder's name last entered in the folder (0: the
    // name itself), and noting it.
    int folder_number(FolderId folder, const QString& name) const;
    void entered_folder(FolderId folder, const QString& name, int number);

    // The newest memory of the calling thread; null when it has none.
    static UniqueNameMemory* current();

private:
    UniqueNameMemory* outer;
    QHash<FolderId, QHash<QString, int>> next;
    QHash<FolderId, QHash<QString, int>> folders;
};

// Takes one name in a folder: 0 when taken, EEXIST when the name is in use,
// another error number to give up.
using TakeFileName = std::function<int(const QByteArray& name)>;

// Finds a free name in the folder and takes it: by default by creating it
// empty, exclusively and without following a link (a reservation the caller
// fills by replacing it in one rename, or removes), or by `take` (such as a
// finished copy's rename that never replaces). Either way the file system
// itself says which names are in use, also a name differing only in case on
// a case-blind file system, and no listing of the folder is made. The name
// (already sanitised) is tried first, then "base (1).ext", "base (2).ext"
// ..., each shortened to fit, from where the thread's UniqueNameMemory (if
// any) says this name got to. After a few names in a row found taken, the
// search leaps ahead, looking at names without taking them, to the end of
// the run of taken numbers, so that a folder already holding thousands of
// variants (a second copy of one card) costs a few dozen looks, not one try
// for each; a gap inside such a run may then be passed over. It gives up
// only after max_name_number. Stores the name taken into `name` and returns
// it; a null string on failure with `error` (when given) set to the error
// number.
QString unique_file_name(const QDir& folder, QString& name, int* error = nullptr, const TakeFileName& take = {});

// The search behind unique_file_name, for names taken in other ways (a
// folder entered or made by the copy): `take` tries the variant of the
// given number (0, EEXIST when it is in use, or an error number to give up
// with), `in_use` only looks (true when taking it would fail with EEXIST).
// Tries numbers from `first` on; the number taken, or -1 with `error` set.
int take_first_free_number(int first, const std::function<int(int number)>& take,
                           const std::function<bool(int number)>& in_use, int* error);
