/*
 * Opens a URL through a replaceable opener, or through QDesktopServices when none is set; a mutex
 * guards the stored opener.
 */
#include "platform/url_opener.h"

#include <QDesktopServices>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex opener_mutex;
UrlOpener custom_opener;
}

bool open_with_desktop(const QUrl& url)
{
    UrlOpener opener;
    {
        QMutexLocker lock(&opener_mutex);
        // The opener is copied under the lock and called after it is released, so an opener may
        // call set_url_opener without deadlocking.
        opener = custom_opener;
    }
    if (opener)
        return opener(url);
    return QDesktopServices::openUrl(url);
}

void set_url_opener(UrlOpener opener)
{
    QMutexLocker lock(&opener_mutex);
    custom_opener = std::move(opener);
}
