#pragma once
// The engine's primitives over 32-bit wide characters (long FAT names are
// decoded into wchar_t text). wcsncmp and iswspace are names the C library
// owns at global scope, so ours live in the namespace `wide`.

#include <cstddef>

std::size_t qwcslen(const wchar_t* text);
const wchar_t* qwcschr(const wchar_t* text, wchar_t c);
wchar_t* qwcschr(wchar_t* text, wchar_t c);

namespace wide {
// Difference of the first differing pair within n characters; 0 when the
// texts agree up to n characters or up to a common terminator.
int wcsncmp(const wchar_t* a, const wchar_t* b, std::size_t n);
// White space as the C library's isspace says (wide characters beyond Latin-1
// are not white space).
bool _iswspace(wchar_t c);
} // namespace wide
