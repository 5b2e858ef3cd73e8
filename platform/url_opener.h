#pragma once
#include <QUrl>

#include <functional>

// Opens a URL with the desktop (QDesktopServices): no shell, no command line.
// Tests replace the opener so that nothing is launched; returns true when the
// desktop accepted the URL.
using UrlOpener = std::function<bool(const QUrl&)>;

bool open_with_desktop(const QUrl& url);
// Replaces the opener; an empty function restores the desktop's.
void set_url_opener(UrlOpener opener);
