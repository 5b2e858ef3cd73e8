/*
 * Implements the engine string over QString and a printf-style formatter that parses the format
 * itself. Each conversion takes the next typed FormatArg from the span, so a missing argument
 * prints nothing and a surplus one is ignored. Integer, floating and pointer conversions are
 * rebuilt as a narrow C format and passed to snprintf through c_format; %s and %@ are truncated
 * and padded here. 8-bit input goes through cfstr, which reads UTF-8 and falls back to Latin-1,
 * and 8-bit output goes through cstrref2 as UTF-8.
 */
#include "engine/core/tstring.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

// A null pointer gives a null tstring, because cfstr returns an empty tstring for it.
tstring::tstring(const char* text_) : text(cfstr(text_).text) {}

tstring::tstring(const wchar_t* text_)
{
    // A null pointer leaves the string null; otherwise wcslen counts up to the terminator.
    if (text_)
        text = QString::fromWCharArray(text_, static_cast<qsizetype>(std::wcslen(text_)));
}

tstring::tstring(const QString& text_) : text(text_) {}

void tstring::clean()
{
    text = QString();
}

std::string tstring::make_string() const
{
    return cstrref2(*this);
}

const char16_t* tstring::c_str() const
{
    static const char16_t empty[1] = {0};
    // A null string still yields a pointer to a single terminator, so callers never receive null.
    return text.isNull() ? empty : reinterpret_cast<const char16_t*>(text.utf16());
}

tstring tstring::operator+(const tstring& other) const
{
    // Reserving the joined length first lets both appends run without a reallocation.
    QString joined;
    joined.reserve(text.size() + other.text.size());
    joined += text;
    joined += other.text;
    return tstring(joined);
}

tstring cfstr(const char* text)
{
    if (!text)
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString decoded = decoder(QByteArrayView(text));
    // Any invalid UTF-8 sequence makes the whole text Latin-1, where each byte maps to one
    // character: the bytes 0xE9 0x41 are not valid UTF-8 and become "éA".
    if (decoder.hasError())
        decoded = QString::fromLatin1(text);
    // Keep "" distinct from null.
    if (decoded.isNull())
        decoded = QLatin1String("");
    return tstring(decoded);
}

std::string cstrref2(const tstring& string)
{
    return string.qstring().toStdString();
}

std::u16string tcstr(const tstring& string)
{
    return string.qstring().toStdU16String();
}

namespace {

// snprintf into a buffer as large as the result needs (widths are capped at
// four digits by the parser).
template <typename T>
QString c_format(const std::string& format, T value)
{
    char small[128];
    // snprintf returns the full length the text needs even when it truncates, so the 128-byte
    // buffer also measures; a negative result is a format error and gives an empty string.
    const int needed = std::snprintf(small, sizeof small, format.c_str(), value);
    if (needed < 0)
        return {};
    if (needed < static_cast<int>(sizeof small))
        return QString::fromLatin1(small, needed);
    // A longer result, such as one with a width of 4096, is formatted again into exactly needed +
    // 1 bytes, the extra byte for the terminator.
    std::string large(static_cast<size_t>(needed) + 1, '\0');
    std::snprintf(large.data(), large.size(), format.c_str(), value);
    return QString::fromLatin1(large.data(), needed);
}

// Appends one integer conversion: `modifiers` holds flags, width and precision,
// without length modifier or conversion letter.
void append_integer(QString& out, const std::string& modifiers, char conversion, const FormatArg& arg)
{
    std::uint64_t value = arg.integer;
    const bool as_signed = conversion == 'd' || conversion == 'i';
    // Every integer is printed through the long long form, whatever modifier the caller wrote: %5x
    // becomes %5llx.
    std::string format = "%" + modifiers + "ll" + conversion;
    if (as_signed) {
        long long number = static_cast<long long>(value);
        // An unsigned 64-bit value above INT64_MAX would print negative through %lld, so it is
        // printed with %llu instead: 2^63 under %d reads 9223372036854775808.
        if (arg.kind == FormatArg::Kind::Unsigned && arg.bytes >= 8 && value > static_cast<std::uint64_t>(INT64_MAX)) {
            out += c_format("%" + modifiers + "llu", static_cast<unsigned long long>(value));
            return;
        }
        out += c_format(format, number);
    } else {
        // An unsigned view of a negative number has the width of its own type,
        // as printf's %X of an int gives eight digits.
        if (arg.kind == FormatArg::Kind::Signed && arg.bytes < 8)
            value &= (std::uint64_t(1) << (arg.bytes * 8)) - 1;
        out += c_format(format, static_cast<unsigned long long>(value));
    }
}

// The integer kinds return their stored bits as a signed value, a double is truncated toward zero
// (3.9 gives 3), and text, string and pointer kinds give 0.
std::int64_t as_int(const FormatArg& arg)
{
    switch (arg.kind) {
    case FormatArg::Kind::Signed:
    case FormatArg::Kind::Unsigned: return static_cast<std::int64_t>(arg.integer);
    case FormatArg::Kind::Floating: return static_cast<std::int64_t>(arg.floating);
    default: return 0;
    }
}

void append_padded(QString& out, const QString& text, int width, bool left)
{
    // Width counts UTF-16 units; a text already as wide as the field gets no padding.
    const qsizetype pad = width > text.size() ? width - text.size() : 0;
    if (!left)
        out += QString(pad, QLatin1Char(' '));
    out += text;
    if (left)
        out += QString(pad, QLatin1Char(' '));
}

} // namespace

tstring vsprintf(const tstring& format_string, FormatArgs args)
{
    const QString& format = format_string.qstring();
    QString out;
    size_t next = 0;
    // Hands out the arguments in order and returns null once the span is used up; each conversion
    // that gets null prints nothing.
    auto take = [&]() -> const FormatArg* { return next < args.size() ? &args[next++] : nullptr; };

    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        const qsizetype start = i;
        std::string modifiers;
        ++i;
        // Flags are copied into the C format as they stand, repeats included.
        while (i < format.size() && QStringLiteral("-+ #0").contains(format[i]))
            modifiers += format[i++].toLatin1();
        auto read_number = [&]() {
            if (i < format.size() && format[i] == QLatin1Char('*')) {
                ++i;
                const FormatArg* a = take();
                // A '*' width or precision takes the next argument, clamps it to ±4096 and writes
                // it as digits, so %*d with 7 and 42 formats like %7d; with no argument left it
                // becomes 0.
                modifiers += std::to_string(a ? std::clamp<std::int64_t>(as_int(*a), -4096, 4096) : 0);
                return;
            }
            int digits = 0;
            while (i < format.size() && format[i].isDigit() && digits < 4) {
                modifiers += format[i++].toLatin1();
                ++digits;
            }
            while (i < format.size() && format[i].isDigit())
                ++i; // absurd widths are cut to four digits
        };
        read_number();
        if (i < format.size() && format[i] == QLatin1Char('.')) {
            modifiers += '.';
            ++i;
            read_number();
        }
        // Length modifiers are skipped because each argument already carries its own type and
        // size; only h is remembered.
        bool short_text = false;
        while (i < format.size() && QStringLiteral("hlLqjzt").contains(format[i])) {
            if (format[i] == QLatin1Char('h'))
                short_text = true;
            ++i;
        }
        // A format that ends inside a conversion, such as "50%" or "%5l", keeps its tail as
        // written and consumes no argument.
        if (i >= format.size()) {
            out += format.mid(start);
            break;
        }
        const char conversion = format[i].toLatin1();
        switch (conversion) {
        case '%':
            out += QLatin1Char('%');
            break;
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': {
            const FormatArg* a = take();
            if (!a)
                break;
            if (a->kind == FormatArg::Kind::Signed || a->kind == FormatArg::Kind::Unsigned) {
                append_integer(out, modifiers, conversion, *a);
            } else {
                // A double under an integer conversion is first turned into a signed 8-byte
                // integer, so 3.7 with %d prints 3; a text or pointer becomes 0 here.
                FormatArg converted(static_cast<long long>(as_int(*a)));
                append_integer(out, modifiers, conversion, converted);
            }
            break;
        }
        case 'c': {
            const FormatArg* a = take();
            if (a)
                out += QChar(static_cast<char16_t>(as_int(*a) & 0xFFFF));
            break;
        }
        case 'f': case 'F': case 'g': case 'G': case 'e': case 'E': {
            const FormatArg* a = take();
            if (!a)
                break;
            // An integer under a floating conversion is converted to double: 5 with %.1f prints
            // 5.0.
            double value = a->kind == FormatArg::Kind::Floating ? a->floating : static_cast<double>(as_int(*a));
            out += c_format("%" + modifiers + conversion, value);
            break;
        }
        case 'p': {
            const FormatArg* a = take();
            if (!a)
                break;
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%p", a->pointer);
            out += QString::fromLatin1(buffer);
            break;
        }
        case 's': case '@': {
            const FormatArg* a = take();
            if (!a)
                break;
            (void)short_text; // %hs and %s are both 8-bit text here
            QString text;
            // Any other kind, such as a number under %s, leaves the text empty, and the empty text
            // is still padded.
            if (a->kind == FormatArg::Kind::Text)
                text = a->text ? cfstr(a->text).qstring() : QStringLiteral("(null)");
            else if (a->kind == FormatArg::Kind::String)
                text = a->string ? a->string->qstring() : QStringLiteral("(null)");
            // Width and precision for texts, as printf does.
            const std::string::size_type dot = modifiers.find('.');
            if (dot != std::string::npos) {
                // Precision cuts the text in UTF-16 units: %.3s of "abcdef" gives "abc".
                const int precision = std::atoi(modifiers.c_str() + dot + 1);
                text.truncate(precision);
            }
            const bool left = modifiers.find('-') != std::string::npos;
            const std::string width_part = modifiers.substr(0, dot);
            int width = 0;
            // Every digit before the dot counts toward the width, so a 0 flag only adds a leading
            // zero that changes nothing; %-6s of "ab" gives "ab" followed by four spaces.
            for (char d : width_part)
                if (d >= '0' && d <= '9')
                    width = width * 10 + (d - '0');
            append_padded(out, text, width, left);
            break;
        }
        default:
            // Unknown conversion: keep the text as it stands.
            out += format.mid(start, i - start + 1);
            break;
        }
    }
    return tstring(out);
}

tstring INTS(const char* text)
{
    // Null is replaced by "", so INTS never returns a null string, unlike cfstr.
    return cfstr(text ? text : "");
}

std::string aINTS(const char* text)
{
    return INTS(text).make_string();
}

QString tstring_to_qstring(const tstring& string)
{
    if (string.is_null())
        return QString();
    return string.qstring();
}

QString vformat_qstring(const tstring& format, FormatArgs args)
{
    return tstring_to_qstring(vsprintf(format, args));
}
