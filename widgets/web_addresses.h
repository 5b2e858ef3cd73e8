#pragma once
// The product's web page and its maker's web site, shown as links by the
// main window and the final pages.

#include <QString>

inline QString product_web_page()
{
    return QStringLiteral("https://tidewhistle.example.org/");
}

inline QString maker_web_address()
{
    return QStringLiteral("https://www.example.org/");
}

// The maker's address as the links show it.
inline QString maker_web_text()
{
    return QStringLiteral("www.example.org");
}
