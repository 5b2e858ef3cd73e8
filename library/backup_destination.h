#pragma once
// Where a card backup may be written, and whether it fits there. The backup
// thread refuses a forbidden destination itself; the backup pages ask the
// same questions early, so that the user can choose again before anything
// starts.

#include <QString>
#include <QtGlobal>

#include <functional>

class CardSource;
class VDrive;

// A name ending in ".cib" (exactly) makes a card image with header and
// trailer; any other name gets the card's bytes alone.
bool is_card_image_name(const QString& path);

// Why a backup of `drive` may not be written at `path`: it is no ordinary
// file (a device, a folder, a pipe, a link to nothing), it is the card image
// being copied under any name, or it lies on the card or inside the card
// image (a file system mounted from it). A path that does not exist yet is
// judged by the folder it would be made in. Empty when it may.
QString backup_refusal(const QString& path, const VDrive& drive);
// The same with the card already known (the worker adds the descriptor it reads).
QString backup_refusal(const QString& path, const VDrive& drive, const CardSource& card);

// Opens the backup file at `path` for writing, emptied, or makes it. Nothing
// is opened before the refusal above has passed, nothing waits (a pipe), no
// file is made before the folder really opened passed it too, and nothing is
// emptied before the file really opened passed it. -1 with `why` set to the
// refusal or the system's text when it may not or cannot; a file it made and
// then refused is removed.
int open_backup_file(const QString& path, const VDrive& drive, const CardSource& card, QString* why);

// The system's words for `error`, in the interface's language, as a sentence
// like the refusals above.
QString backup_error_text(int error);

// Tests: called between the refusal and the opening, so that a test can
// change what the path leads to meanwhile. Empty: nothing.
void set_backup_open_seam(std::function<void(const QString& path)> seam);

// What the destination's folder tells about the room for a backup.
struct BackupRoom {
    bool absolute = false;      // the path starts at the root
    bool folder_exists = false; // its folder is there
    qint64 free = -1;           // bytes free on the folder's volume; -1 when unknown
    qint64 existing = 0;        // bytes of the file the backup would replace
    bool fat = false;           // a FAT volume: no file may reach 4 GiB
    bool stores_files = true;   // false for a kernel view such as /proc
    int create_error = 0;       // why no file can be made or written there (errno); 0 when it can
};
// Whether the file can be made is tried: a file that is not there yet is
// made and removed again, one that is there is opened for writing, unchanged.
BackupRoom examine_backup_room(const QString& path);

// The bytes the backup file of a drive of `drive_size` bytes takes at `path`.
qint64 backup_file_size(const QString& path, qint64 drive_size);

// Room kept free beside the backup: 100 units of 1,024,000 bytes.
constexpr qint64 backup_space_margin = 102'400'000;
// The largest file a FAT volume holds.
constexpr qint64 fat_file_limit = 0xFFFFFFFFLL;

enum class BackupSpace { Enough, NotAbsolute, NoFolder, CannotCreate, TooLargeForFat, Unknown, TooLittle };
// Whether a file of `file_size` bytes fits: the free bytes, plus those of
// the file it replaces, must reach the size and the margin.
BackupSpace judge_backup_space(const BackupRoom& room, qint64 file_size);
