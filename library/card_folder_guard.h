#pragma once
// Keeps a copy off the card it recovers from: every folder the copy makes or
// enters is judged by the device of the opened folder (so no name, link or
// mount met on the way can mislead it), once per device for one copy, and a
// folder on the card is refused as a destination on it is.

#include "engine/io/drive.h"

#include <QHash>
#include <QString>

#include <memory>

class CardSource;

class CardFolderGuard {
public:
    // For the card the library recovers from now, as it is really read.
    CardFolderGuard();
    // For another drive (nothing is refused for a drive of no kind).
    explicit CardFolderGuard(const VDrive& drive);
    ~CardFolderGuard();
    CardFolderGuard(const CardFolderGuard&) = delete;
    CardFolderGuard& operator=(const CardFolderGuard&) = delete;

    // Why nothing may be written into the folder open as `fd`, found at
    // `path`: empty when the copy may write there.
    QString refusal(int fd, const QString& path);

    // The newest guard of the calling thread (a tree walk opens one); null
    // when it has none.
    static CardFolderGuard* current();

private:
    CardFolderGuard* outer;
    VDrive drive;
    int descriptor = -1;              // the card as it is read; -1 for none
    std::unique_ptr<CardSource> card; // made when the first folder is judged
    QHash<quint64, bool> on_card;     // by device number
};
