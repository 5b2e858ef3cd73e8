#pragma once
// The engine's string: one shared, immutable Unicode string (a QString, which
// is implicitly shared), with printf-style formatting for the engine's
// message texts.
//
// Formats understand the printf conversions %d %i %u %x %X %o %c %s %f %g %e
// %p and %%, with flags, width, precision and the length modifiers h hh l ll z j
// q (which only document the caller's type: every argument carries its own),
// plus %hs (an 8-bit text, like %s) and %@ (another tstring). Arguments are
// typed (FormatArg), so a mismatched or missing argument can never read past
// the argument list: a missing one prints nothing.

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <type_traits>

class tstring {
public:
    tstring() = default;
    tstring(const char* text);              // 8-bit text, see cfstr
    tstring(const wchar_t* text);           // wide text
    explicit tstring(const QString& text);
    tstring(const tstring&) = default;
    tstring& operator=(const tstring&) = default;

    // Drops the string; the tstring is null afterwards.
    void clean();
    bool is_null() const { return text.isNull(); }
    // Number of UTF-16 units.
    int length() const { return static_cast<int>(text.size()); }
    // The text as 8-bit text in the system encoding (UTF-8).
    std::string make_string() const;
    // The text as zero-terminated UTF-16 units, valid while this tstring lives
    // unchanged.
    const char16_t* c_str() const;
    tstring operator+(const tstring& other) const;

    const QString& qstring() const { return text; }

private:
    QString text;
};

// One argument of a format.
class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Floating, Text, String, Pointer };

    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_signed_v<T>)
    FormatArg(T value) : kind(Kind::Signed), bytes(sizeof(T)), integer(static_cast<std::uint64_t>(static_cast<std::int64_t>(value))) {}
    template <typename T>
        requires(std::is_integral_v<T> && (std::is_same_v<T, bool> || std::is_unsigned_v<T>))
    FormatArg(T value) : kind(Kind::Unsigned), bytes(sizeof(T)), integer(static_cast<std::uint64_t>(value)) {}
    template <typename T>
        requires std::is_enum_v<T>
    FormatArg(T value) : FormatArg(static_cast<std::underlying_type_t<T>>(value)) {}
    FormatArg(double value) : kind(Kind::Floating), bytes(sizeof(double)), floating(value) {}
    FormatArg(const char* value) : kind(Kind::Text), text(value) {}
    FormatArg(std::nullptr_t) : kind(Kind::Text) {}
    FormatArg(const unsigned char* value) : kind(Kind::Text), text(reinterpret_cast<const char*>(value)) {}
    FormatArg(const std::string& value) : kind(Kind::Text), text(value.c_str()) {}
    FormatArg(const tstring& value) : kind(Kind::String), string(&value) {}
    FormatArg(const tstring* value) : kind(Kind::String), string(value) {}
    FormatArg(const void* value) : kind(Kind::Pointer), pointer(value) {}

    Kind kind;
    int bytes = 0;
    std::uint64_t integer = 0;
    double floating = 0;
    const char* text = nullptr;
    const tstring* string = nullptr;
    const void* pointer = nullptr;
};

using FormatArgs = std::span<const FormatArg>;

// A system string from 8-bit text: UTF-8, or Latin-1 when the bytes are not
// valid UTF-8, so no byte of a card's names is lost. Null for a null pointer.
tstring cfstr(const char* text);
// The string as 8-bit text (UTF-8). Returned by value: any thread may call it.
std::string cstrref2(const tstring& string);
// The string as UTF-16 units.
std::u16string tcstr(const tstring& string);

tstring vsprintf(const tstring& format, FormatArgs args);
template <typename... Args>
tstring sprintf(const tstring& format, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return vsprintf(format, FormatArgs(list, sizeof...(Args)));
}

// An engine text as a tstring (null counts as empty). No translation.
tstring INTS(const char* text);
std::string aINTS(const char* text);

// The string as a QString; empty for a null string.
QString tstring_to_qstring(const tstring& string);
QString vformat_qstring(const tstring& format, FormatArgs args);
