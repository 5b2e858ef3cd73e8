/*
 * Wide-character helpers that read wchar_t arrays up to their terminator.
 */
#include "engine/core/wide_text.h"

#include <cctype>

std::size_t qwcslen(const wchar_t* text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

const wchar_t* qwcschr(const wchar_t* text, wchar_t c)
{
    // The character is tested before the terminator, so searching for 0 returns the terminator's
    // address.
    for (;; ++text) {
        if (*text == c)
            return text;
        if (*text == 0)
            return nullptr;
    }
}

wchar_t* qwcschr(wchar_t* text, wchar_t c)
{
    return const_cast<wchar_t*>(qwcschr(static_cast<const wchar_t*>(text), c));
}

namespace wide {

int wcsncmp(const wchar_t* a, const wchar_t* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return static_cast<int>(a[i]) - static_cast<int>(b[i]);
        if (a[i] == 0)
            return 0;
    }
    return 0;
}

bool _iswspace(wchar_t c)
{
    // Values outside 0..255 are rejected first, because isspace accepts only unsigned char values.
    return c >= 0 && c < 256 && std::isspace(static_cast<unsigned char>(c));
}

} // namespace wide
