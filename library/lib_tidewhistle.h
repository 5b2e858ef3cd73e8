#pragma once
// The one object through which the interface drives the recovery library and
// through which the library reports back. Workers emit its signals (queued to
// the interface thread); the interface calls its operations and slots on the
// interface thread.

#include "engine/core/engine_messages.h"
#include "library/copy_destinations.h"
#include "library/error_dispatcher.h"
#include "library/thread_registry.h"
#include "library/thumbnail_cache.h"

class VDrive;
class DriveVisitingThread;
class ReadTestThread;
class ReadWriteTestThread;
class EraseThread;
class ImageThread;
class VisitingThread;
class VDir;
class IDirFile;
template <typename T> class SCalls;

#include <QDateTime>
#include <QFlags>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class RecoveryThread;
class ThumbnailingTask;
struct kept_results;

class LibTidewhistle : public QObject, private EngineSink {
    Q_OBJECT

public:
    enum RecoveryOption {
        AutoSize = 0x1,
        CacheInput = 0x2,
        FastRead = 0x4,
        RecoverFat = 0x8,
        ExpertMode = 0x10,
        RenderThumbnails = 0x20,
        TestMode = 0x40,
        ValidateSizes = 0x80,
        TruncateUniform = 0x100,
        HideFailedThumbnails = 0x200,
        ScanEmbeddedThumbnails = 0x400,
        RebuildJpegs = 0x800,
    };
    Q_DECLARE_FLAGS(RecoveryOptions, RecoveryOption)
    Q_FLAG(RecoveryOptions)

    enum VisitOption {
        FilesOnly = 0x1,
        CheckedOnly = 0x2,
    };
    Q_DECLARE_FLAGS(VisitOptions, VisitOption)
    Q_FLAG(VisitOptions)

    explicit LibTidewhistle(QObject* parent = nullptr);
    ~LibTidewhistle() override;

    static LibTidewhistle* lib;

    // Connects the receiver's slots named on_LibTidewhistle_<signal>.
    void connect(QObject& receiver);
    using QObject::connect;

    // Emitters that workers call. While a close_drive_later() is under way the
    // workers it stopped report nothing: the pages shown meanwhile belong to
    // the next task. The questions tell whether they went out.
    void _recovery_end(bool cancelled);
    void _tree_end(bool cancelled);
    void _drive_end(bool cancelled);
    bool _validate_sizes(uint drive_size, uint fat_type, uint cluster_size);
    void _file_visited(const QString& file);
    void _error_handler(const QString& message, int code, const QVariant& arg);
    void _file_thumbnailed(const QString& file, const QImage& thumbnail);
    bool _enable_shifting();
    // Whether the interface listens for the recovery's questions.
    bool has_sizes_receiver() const;
    bool has_shifting_receiver() const;

    // The answer to validate_sizes: the card size in units of 1,024,000
    // bytes (0 ends the recovery as cancelled), the FAT type (kept when the
    // FAT is ignored) and the cluster size (0 is refused); wakes the
    // recovery thread.
    void sizes_validated(uint drive_size, uint fat_type, uint cluster_size);
    // The answer to enable_shifting; wakes the recovery thread.
    void shifting_enabled(bool enabled);
    // Whether the recovery advises its shifted passes (the answer that
    // finds the files, to be the question's default): far fewer files were
    // found at the clusters' starts than headers lie inside clusters.
    bool is_shifting_advised() const;

    // "No" to "Are you satisfied?": the results shown are put aside while the
    // recovery runs again, until the user has chosen between both (closing
    // the drive leaves them aside). Nothing is kept when no file was found.
    void keep_results();
    // The number of files of the results put aside; -1 when none are.
    int kept_file_count() const;
    // Shows the results put aside again in place of the current ones,
    // opening their drive again when it was closed; false when none are
    // kept or the drive no longer opens (the results stay aside).
    bool restore_kept_results();
    // Forgets the results put aside.
    void drop_kept_results();

    // The counts of the recovered tree; 0 while a close throws it away.
    int get_total_file_count() const;
    int get_checked_file_count() const;
    // Pictures hidden because their thumbnail failed: not among the total,
    // and never copied.
    int get_hidden_file_count() const;
    static QString get_picture_folder();
    static QString get_document_folder();
    // The size text every window shows: steps of 1000, truncated, the unit
    // in the interface's language.
    static QString str_size(qint64 bytes);
    // A file's size: as str_size, with one decimal where the number is below 10.
    static QString str_file_size(qint64 bytes);
    // What the last recovery's card holds when it is no FAT card (exFAT,
    // NTFS): why its files come back without names; empty otherwise.
    static QString card_file_system_note();
    // An exact count of bytes, grouped as the user's locale groups digits.
    static QString str_bytes(qint64 bytes);

    // The answer to error_handler: wakes the worker that waits for it.
    void error_handled(int answer);
    int get_read_errors() const;
    int get_write_errors() const;
    ErrorDispatcher& errors() { return *dispatcher; }

    bool is_suspended() const;

    // Opens the drive read-only and starts a recovery with the options.
    // False (after reporting -5) when the drive does not open, or while a
    // recovery, a tree walk or a drive visit still runs. A drive left open by
    // an earlier recovery is closed first. While a close_drive_later() is
    // under way it returns true at once and the recovery starts once that
    // close is done (an open failure then reports -5 and recovery_end(true)).
    bool recover(const VDrive& drive, QFlags<RecoveryOption> options);
    // The diagnostic signature scan of a drive (nothing in the interface
    // calls it); its report goes to the standard error stream.
    bool scan_drive(const VDrive& drive, bool dump);

    // Walks `dir` on the tree-visiting thread applying `calls` to its
    // entries; returns once the walk runs. False while a walk still runs.
    // The files named in `passed_over` (tree paths) are left out, like
    // files not ticked with CheckedOnly.
    bool visit_tree(const VDir& dir, const SCalls<IDirFile>& calls, QFlags<VisitOption> options,
                    const QSet<QString>& passed_over = {});

    // Drive visits. Each opens the drive (reporting -5 when it cannot) and
    // starts its thread; false when the drive did not open or a visit runs.
    // save_drive copies sectors start..end (-1: the end) into `path`. While a
    // close_drive_later() is under way each returns true at once and starts
    // once that close is done, as recover() does (drive_end(true) after -5).
    bool save_drive(const QString& path, const VDrive& drive, qint64 start_sector, qint64 end_sector);
    bool erase_drive(const VDrive& drive);
    bool readtest_drive(const VDrive& drive);
    bool readwritetest_drive(const VDrive& drive);
    // Looks into what the user names (a card image: its first sectors, its
    // size) on a thread of its own, running the event loop meanwhile: on a
    // slow medium such a read takes seconds. True once `look` has returned;
    // false when the wait ended first (give_up_looking(), the application's
    // exit), `look` then running on to its end all the same: it keeps what
    // it writes alive itself.
    static bool look_into(std::function<void()> look);
    // Ends the waits of look_into() under way (the page that waits is left).
    static void give_up_looking();
    // Whether an input (a drive under recovery or visit) is open; one that a
    // close_drive_later() is closing counts as closed.
    bool is_drive_open() const;
    // A recovery or drive visit waits for a close_drive_later() to end.
    bool is_start_waiting() const;
    // The drive under recovery; an empty drive before recover and after close_drive.
    const VDrive& get_current_drive() const;
    // Whether card_size units of 1,024,000 bytes fit the FAT type with the
    // cluster size; a FAT type of all bits set asks for any type.
    bool is_cluster_size_valid(uint card_size, uint fat_type, uint cluster_size) const;
    QStringList get_languages() const;
    // Opens a folder or a web page with the desktop; false when the desktop
    // did not take it (no handler for folders, or an address refused).
    bool open_url(const QString& url);
    // Free bytes on the volume of the folder that holds `path`; -1 on failure.
    qint64 get_disk_space(const QString& path) const;
    // The folders this recovery's files were copied into (by device and
    // inode), forgotten with the recovered tree: a copy into one of them
    // again would put a second copy of each file beside the first.
    void remember_copy_destination(const QString& folder);
    bool holds_copy(const QString& folder) const;
    // The copy's thread: a file it wrote at `written` (whole when
    // `unreadable_sectors` is 0), which the destination remembered next holds.
    void note_copied_file(const QString& file, const QString& written, qint64 unreadable_sectors);
    // The files ticked now that this recovery has copied into `folder` and
    // that are still there.
    CopiedFiles chosen_files_in(const QString& folder) const;

    // When the current drive visit began and the last one ended; null until set.
    QDateTime visit_start;
    QDateTime visit_end;
    int max_thumbnail_width = -1;
    int max_thumbnail_height = -1;
    std::atomic<int> speed{0};
    std::atomic<int> elapsed{0};
    std::atomic<int> remaining{0};

    // What copies (and thumbnail extractions) did, counted where the files
    // are written; a page counts a run by their rise. Files written whole;
    // files written with zeros in place of unreadable sectors, and the sum
    // of those sectors; files (or thumbnails) that could not be written.
    std::atomic<int> saved_files{0};
    std::atomic<int> zeroed_files{0};
    std::atomic<qint64> zeroed_sectors{0};
    std::atomic<int> failed_saves{0};
    // Files written that a size cap had cut (VFile::is_cut).
    std::atomic<int> cut_files{0};
    // Files written of which the card held only a part (VFile::is_incomplete).
    std::atomic<int> incomplete_files{0};

    // How far a writing drive visit (erase, read/write test) has written:
    // from the card's start to the end of its furthest write, in bytes.
    std::atomic<qint64> visit_written{0};

    // The running recovery's stop flag, read by the engine's cancelled().
    std::atomic<bool> recovery_stop{false};

signals:
    void msg(QString message);
    void information(QString message);
    void warning(QString message);
    void msgbox(QString message);
    void critical(QString message);
    void fatal(QString message);
    void progress(int n);
    void show_wait(QString message);
    void hide_wait();
    void validate_sizes(uint drive_size, uint fat_type, uint cluster_size);
    void enable_shifting();
    void recovery_finished();
    void recovery_cancelled();
    void recovery_end(bool cancelled);
    void tree_finished();
    void tree_cancelled();
    void tree_end(bool cancelled);
    // Carries the image itself (implicitly shared), which outlives any
    // eviction from the thumbnail cache.
    void file_thumbnailed(QString file_arg, QImage thumbnail);
    void file_visited(QString file);
    void error_handler(QString message, int code, QVariant arg);
    void drive_finished();
    void drive_cancelled();
    void drive_end(bool cancelled);

public slots:
    // Pauses every running worker that is not waiting for an answer, until the
    // matching resume(); nests.
    void suspend();
    void resume();
    // Stops every drive visit (the error dispatcher answers pending
    // questions meanwhile) and waits for it.
    void cancel_drive();
    // Asks every drive visit to stop and returns at once: its end signal
    // comes once the read or write in progress has returned.
    void stop_drive();
    // Stops a tree walk (pending questions answered meanwhile) and waits.
    void cancel_tree();
    // Asks a tree walk to stop and returns at once; its end follows as
    // tree_end once the read in progress has returned.
    void stop_tree();
    // Stops the recovery, then the thumbnailing, each waited for.
    void cancel_recovery_and_thumbnailing();
    // Asks the recovery to stop and returns at once, a question it waits on
    // answered as cancelled; its end follows as recovery_end, when the
    // worker only has its run left to leave. The way to stop a recovery while
    // the interface must stay responsive.
    // These three drop a recovery or drive visit still waiting for a close
    // (its end signal, cancelled, comes at once) and leave the workers that
    // close stops to it, waiting for none of them.
    void stop_recovery();
    // The recovery has told its end: the thumbnails still queued are
    // dropped, and `then` is called on the interface thread (unless
    // `context` is gone) once the recovery's thread and the thumbnail in
    // progress have ended; at once when neither runs. Nothing waits
    // meanwhile: a thumbnail read from a failing card can take a minute.
    void after_recovery_ended(QObject* context, std::function<void()> then);
    // Stops every worker that reads the drive, then closes it and forgets
    // the thumbnails and the file counts. Harmless when nothing is open.
    // Also finishes a close_drive_later() under way, and drops the task
    // waiting for it.
    void close_drive();
    // Asks every worker that reads the drive to stop and returns at once;
    // the drive is closed as by close_drive() once the last has ended (a
    // read of a failing card can take a minute). Meanwhile the workers
    // report nothing, their questions and errors are answered as
    // cancelled, and a recovery or drive visit asked for starts after the
    // close. The way to leave a task at once.
    void close_drive_later();
    // Stops all work and closes the drive.
    void terminate();

private:
    void engine_msg(const QString& text) override;
    void engine_msgbox(const QString& text) override;
    void engine_fatal(const QString& text) override;
    void engine_information(const QString& text) override;
    void engine_warning(const QString& text) override;
    void engine_progress(int percent) override;
    void engine_show_wait(const QString& text) override;
    void engine_hide_wait() override;
    bool engine_cancelled() const override;
    void engine_recovery_end(bool cancelled) override;
    int engine_error(const QString& message, int code, const QVariant& arg) override;

    bool has_error_receiver() const;

    // Emits (through `emit_it`) unless the calling worker was stopped by a
    // close under way; whether it did.
    template <typename Emit>
    bool report(Emit&& emit_it);
    // Asks every running worker that reads the drive to stop.
    void stop_readers();
    bool readers_running() const;
    // A worker's run has ended: the close under way finishes once all have.
    void on_worker_ended();
    // Calls what after_recovery_ended() keeps once its workers have ended.
    void call_after_recovery_ended();
    // The drive visit on `thread`, or after the close under way.
    bool start_visit(DriveVisitingThread& thread, const VDrive& drive, bool write, qint64 start_sector,
                     qint64 end_sector, const std::function<void()>& prepare = {});
    bool start_recovery(const VDrive& drive, QFlags<RecoveryOption> options);

    enum class Waiting { None, Recovery, DriveVisit };
    // Keeps `start` for the end of the close under way; false when a task waits already.
    bool start_after_close(Waiting kind, std::function<void()> start);
    // Forgets the task waiting for the close; `tell` sends its end, cancelled.
    void drop_waiting_start(bool tell);

    std::unique_ptr<ErrorDispatcher> dispatcher;
    std::unique_ptr<MutexedMetadatas> thumbnails;
    std::unique_ptr<ThumbnailingTask> thumbnailer;
    std::unique_ptr<RecoveryThread> recoverer;
    std::unique_ptr<ReadTestThread> readtest;
    std::unique_ptr<ReadWriteTestThread> readwritetest;
    std::unique_ptr<EraseThread> erase;
    std::unique_ptr<ImageThread> image;
    std::unique_ptr<VisitingThread> visiting;
    std::vector<SuspendRecord> suspend_records;
    CopyDestinations copy_destinations;

    // A close_drive_later() under way: its workers still end. Set and cleared
    // on the interface thread; the counts read it on any.
    std::atomic<bool> closing{false};
    Waiting waiting = Waiting::None;
    std::function<void()> waiting_start;
    QPointer<QObject> recovery_end_context;
    std::function<void()> after_recovery_end;
    // Held shared by a worker while it reports, and by the close while it
    // mutes them: a report is either out before the mute or never.
    QReadWriteLock report_lock{QReadWriteLock::Recursive};
    bool reports_muted = false;

    // The results put aside and the drive they came from.
    std::unique_ptr<kept_results> kept;
    std::unique_ptr<VDrive> kept_drive;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LibTidewhistle::RecoveryOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(LibTidewhistle::VisitOptions)

// The library's error dispatcher and drive visits (owned by the library object).
extern ErrorDispatcher* error_dispatcher;
extern ReadTestThread* readtest_thread;
extern ReadWriteTestThread* readwritetest_thread;
extern EraseThread* erase_thread;
extern ImageThread* image_thread;
extern VisitingThread* visiting_thread;
// The recovery's workers (owned by the library object).
extern RecoveryThread* recovery_thread;
extern ThumbnailingTask* thumbnailing_task;
