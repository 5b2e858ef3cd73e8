/*
 * Implements the library object the interface talks to. It owns every worker thread: recovery,
 * thumbnailing, tree visits, and the drive visits that image, erase and test a card. It publishes
 * them through global pointers for the engine and turns engine callbacks into Qt signals. Reports
 * from workers go through report(), which drops them while muted. Closing the drive while readers
 * still run sets `closing`: readers are asked to stop, reports are muted and the error dispatcher
 * is disabled. Each worker's end then calls on_worker_ended(), which closes the drive once none
 * runs and starts any task queued meanwhile by start_after_close().
 */
#include "library/lib_tidewhistle.h"

#include "engine/core/engine_utils.h"
#include "engine/core/shared_state.h"
#include "engine/fat/cluster_geometry.h"
#include "engine/fat/foreign_volume.h"
#include "engine/io/device_io.h"
#include "engine/io/drive.h"
#include "engine/io/sector_reader.h"
#include "library/card_source.h"
#include "engine/io/raw_io.h"
#include "library/erase_thread.h"
#include "library/folder_on_drive.h"
#include "library/image_thread.h"
#include "library/measuring_threads.h"
#include "library/read_test_thread.h"
#include "library/read_write_test_thread.h"
#include "library/tree_reset.h"
#include "library/tw_file_engine.h"
#include "library/vfile.h"
#include "library/visiting_thread.h"
#include "engine/io/device_cache.h"
#include "engine/recovery/drive_scan.h"
#include "engine/recovery/kept_results.h"

#include <iostream>
#include "engine/fat/volume_state.h"
#include "library/recovery_thread.h"
#include "library/synchronize.h"
#include "library/thumbnailing_task.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QReadLocker>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWriteLocker>

#include <utility>

namespace {
bool any_running(std::initializer_list<QThread*> threads)
{
    for (QThread* thread : threads)
        if (is_thread_running(thread))
            return true;
    return false;
}

// The device cache is kept off the card as a copy is: judged by what
// really stores the folder, for the card as it is read now.
bool cache_folder_on_the_card(const std::string& folder)
{
    // Without the library object or an open drive, no folder counts as being on the card.
    if (!LibTidewhistle::lib)
        return false;
    const VDrive drive = LibTidewhistle::lib->get_current_drive();
    if (drive.kind == VDrive::NoDrive)
        return false;
    CardSource card(drive);
    // `input` is the descriptor the engine reads, so a card reached through another name is still
    // recognised.
    card.add_descriptor(input);
    return folder_on_drive(QFile::decodeName(folder.c_str()), drive, card);
}
} // namespace

// Global pointers through which engine code reaches the library's objects; the constructor sets
// each pointer and the destructor clears it.
LibTidewhistle* LibTidewhistle::lib = nullptr;
ErrorDispatcher* error_dispatcher = nullptr;
RecoveryThread* recovery_thread = nullptr;
ThumbnailingTask* thumbnailing_task = nullptr;
ReadTestThread* readtest_thread = nullptr;
ReadWriteTestThread* readwritetest_thread = nullptr;
EraseThread* erase_thread = nullptr;
ImageThread* image_thread = nullptr;
VisitingThread* visiting_thread = nullptr;
VDrive current_drive;

namespace {
// Also serves pages shown without the library object (their tests).
MeasuringThreads measurers;
} // namespace

// The dispatcher is built first; its asker emits error_handler through report(), and its receiver
// check looks at that signal's connections. Each worker is created and published through its
// global pointer. `lib` is set only after the engine sink, just before the cache folder refusal
// that reads it is installed.
LibTidewhistle::LibTidewhistle(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("LibTidewhistle"));
    dispatcher = std::make_unique<ErrorDispatcher>(
        [this] { return has_error_receiver(); },
        [this](const QString& message, int code, const QVariant& arg) { _error_handler(message, code, arg); });
    error_dispatcher = dispatcher.get();
    thumbnails = std::make_unique<MutexedMetadatas>();
    metadatas = thumbnails.get();
    thumbnailer = std::make_unique<ThumbnailingTask>();
    thumbnailing_task = thumbnailer.get();
    recoverer = std::make_unique<RecoveryThread>(recovery_stop, thumbnailer.get());
    recovery_thread = recoverer.get();
    readtest = std::make_unique<ReadTestThread>();
    readwritetest = std::make_unique<ReadWriteTestThread>();
    erase = std::make_unique<EraseThread>();
    image = std::make_unique<ImageThread>();
    readtest_thread = readtest.get();
    readwritetest_thread = readwritetest.get();
    erase_thread = erase.get();
    image_thread = image.get();
    visiting = std::make_unique<VisitingThread>();
    visiting_thread = visiting.get();
    // Queued, so on_worker_ended() runs on this object's thread although `finished` is emitted
    // from the worker's own thread.
    for (QThread* worker : std::initializer_list<QThread*>{recoverer.get(), thumbnailer.get(), visiting.get(),
                                                           readtest.get(), readwritetest.get(), erase.get(), image.get()})
        QObject::connect(worker, &QThread::finished, this, [this] { on_worker_ended(); }, Qt::QueuedConnection);
    register_thread_port();
    installSynchronize();
    // Only a GUI application has screens to ask; otherwise color_depth keeps its default.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            color_depth = screen->depth();
    }
    set_engine_sink(this);
    lib = this;
    set_cache_folder_refusal(cache_folder_on_the_card);
    // A run ended by SIGKILL or a power cut could not remove its cache.
    remove_stale_cache();
}

LibTidewhistle::~LibTidewhistle()
{
    // The program ends: every worker is told to stop, and a read queued
    // behind the one in progress fails at once, so the card is let go as
    // soon as that read returns.
    stop_readers();
    wio_abandon_reads(true);
    close_drive();
    // A look into a card image named by the user reads it too.
    measurers.wait_for_all();
    // Terminated before being destroyed, after the drive is closed and the looks have ended.
    recoverer->terminate();
    thumbnailer->terminate();
    recoverer.reset();
    thumbnailer.reset();
    recovery_thread = nullptr;
    thumbnailing_task = nullptr;
    // Undoes every suspension still recorded, newest first, so no registered thread stays
    // suspended.
    while (!suspend_records.empty())
        resume();
    cancel_tree();
    visiting.reset();
    visiting_thread = nullptr;
    cancel_drive();
    image.reset();
    erase.reset();
    readwritetest.reset();
    readtest.reset();
    image_thread = nullptr;
    erase_thread = nullptr;
    readwritetest_thread = nullptr;
    readtest_thread = nullptr;
    set_engine_sink(nullptr);
    // The workers have ended: none judges a cache folder any more.
    set_cache_folder_refusal({});
    unregister_thread();
    metadatas = nullptr;
    error_dispatcher = nullptr;
    lib = nullptr;
    // Switched back off only once every worker that could queue a read is gone.
    wio_abandon_reads(false);
}

// connectSlotsByName matches the receiver's on_<object name>_<signal> slots against its children.
// Parenting this object to the receiver for the call lets slots named after "LibTidewhistle"
// connect; the previous parent is then restored.
void LibTidewhistle::connect(QObject& receiver)
{
    QObject* old_parent = parent();
    setParent(&receiver);
    QMetaObject::connectSlotsByName(&receiver);
    setParent(old_parent);
}

template <typename Emit>
bool LibTidewhistle::report(Emit&& emit_it)
{
    // On this object's own thread the signal is emitted at once. From another thread it is emitted
    // under the read lock and only while not muted, so close_drive_later() taking the write lock
    // waits for emits in progress and none follows. Returns whether it emitted.
    if (QThread::currentThread() == thread()) {
        emit_it();
        return true;
    }
    QReadLocker hold(&report_lock);
    if (reports_muted)
        return false;
    emit_it();
    return true;
}

void LibTidewhistle::_recovery_end(bool cancelled)
{
    // The specific signal and recovery_end go out in one report: both or neither.
    report([&] {
        if (cancelled)
            emit recovery_cancelled();
        else
            emit recovery_finished();
        emit recovery_end(cancelled);
    });
}

void LibTidewhistle::_tree_end(bool cancelled)
{
    report([&] {
        if (cancelled)
            emit tree_cancelled();
        else
            emit tree_finished();
        emit tree_end(cancelled);
    });
}

void LibTidewhistle::_drive_end(bool cancelled)
{
    report([&] {
        if (cancelled)
            emit drive_cancelled();
        else
            emit drive_finished();
        emit drive_end(cancelled);
    });
}

// False when the report was muted, that is when no question reached the interface.
bool LibTidewhistle::_validate_sizes(uint drive_size, uint fat_type, uint cluster_size)
{
    return report([&] { emit validate_sizes(drive_size, fat_type, cluster_size); });
}

bool LibTidewhistle::_enable_shifting()
{
    return report([&] { emit enable_shifting(); });
}

// Judged only by connection: a muted report still counts as having a receiver.
bool LibTidewhistle::has_sizes_receiver() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&LibTidewhistle::validate_sizes));
}

bool LibTidewhistle::has_shifting_receiver() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&LibTidewhistle::enable_shifting));
}

void LibTidewhistle::sizes_validated(uint drive_size, uint fat_type, uint cluster_size_)
{
    // An answer without its question changes nothing.
    if (!recoverer->is_waiting() || recoverer->pending_question() != RecoveryThread::Question::Sizes)
        return;
    // Sizes come in units of 1024000 bytes: 16 gives 16384000.
    input_size = static_cast<qint64>(drive_size) * 1024000;
    // With the FAT ignored, the forced type keeps the FAT_AUTO that start_recovery() set.
    if (!ignore_fat)
        forced_fattype = static_cast<int>(fat_type);
    // A cluster size of 0 would make every cluster position the same.
    if (cluster_size_ != 0)
        ::cluster_size = cluster_size_;
    // The recovery blocked on the question continues with the values just stored.
    recoverer->wake();
}

void LibTidewhistle::shifting_enabled(bool enabled)
{
    if (!recoverer->is_waiting() || recoverer->pending_question() != RecoveryThread::Question::Shifting)
        return;
    ::shifting_enabled = enabled ? 1 : 0;
    recoverer->wake();
}

bool LibTidewhistle::is_shifting_advised() const
{
    return ::shifting_advised.load();
}

// Moves the current recovery's results aside so that restore_kept_results() can bring them back.
// Earlier kept results are always dropped first. Nothing new is kept while closing, without any
// file, or without an open input.
void LibTidewhistle::keep_results()
{
    drop_kept_results();
    if (closing || total_file_count.load() <= 0 || input == -1)
        return;
    emit tree_reset_notifier().about_to_reset();
    // Nothing may read the tree or the FAT while they move.
    cancel_recovery_and_thumbnailing();
    cancel_tree();
    kept = std::make_unique<kept_results>();
    take_results(*kept);
    // The drive is copied so the results can be reopened on it after close_drive() has reset
    // current_drive.
    kept_drive = std::make_unique<VDrive>(current_drive);
    thumbnails->clear();
    forget_tree_names();
    emit tree_reset_notifier().reset_done();
}

int LibTidewhistle::kept_file_count() const
{
    return kept ? kept->total_files : -1;
}

bool LibTidewhistle::restore_kept_results()
{
    // A close under way would throw them away again.
    if (!kept || closing || any_running({recoverer.get()}))
        return false;
    // Without an open input, the kept drive is reopened and becomes the current one; if it cannot
    // be opened, nothing changes and false is returned.
    if (input == -1) {
        input = kept_drive->open(false);
        if (input == -1)
            return false;
        current_drive = *kept_drive;
    }
    emit tree_reset_notifier().about_to_reset();
    cancel_recovery_and_thumbnailing();
    cancel_tree();
    put_back_results(*kept);
    thumbnails->clear();
    forget_tree_names();
    copy_destinations.forget();
    emit tree_reset_notifier().reset_done();
    // What held them is the run they replace: gone with it.
    drop_kept_results();
    return true;
}

void LibTidewhistle::drop_kept_results()
{
    kept.reset();
    kept_drive.reset();
}

void LibTidewhistle::_file_visited(const QString& file)
{
    report([&] { emit file_visited(file); });
}

void LibTidewhistle::_error_handler(const QString& message, int code, const QVariant& arg)
{
    // A muted question is answered by the error dispatcher, disabled
    // meanwhile.
    report([&] { emit error_handler(message, code, arg); });
}

void LibTidewhistle::_file_thumbnailed(const QString& file, const QImage& thumbnail)
{
    report([&] { emit file_thumbnailed(file, thumbnail); });
}

// While closing, the counts read 0, as close_drive() is about to zero them.
int LibTidewhistle::get_total_file_count() const
{
    return closing ? 0 : total_file_count.load();
}

int LibTidewhistle::get_checked_file_count() const
{
    return closing ? 0 : checked_file_count.load();
}

int LibTidewhistle::get_hidden_file_count() const
{
    return closing ? 0 : hidden_file_count.load();
}

namespace {

// The user's folder of that kind as the desktop names it (XDG user
// folders, often localised: "Bilder", "Images"); the home folder when the
// desktop names none.
QString user_folder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

} // namespace

QString LibTidewhistle::get_picture_folder()
{
    return user_folder(QStandardPaths::PicturesLocation);
}

QString LibTidewhistle::get_document_folder()
{
    return user_folder(QStandardPaths::DocumentsLocation);
}

QString LibTidewhistle::str_size(qint64 bytes)
{
    return size_text(bytes);
}

QString LibTidewhistle::str_file_size(qint64 bytes)
{
    return file_size_text(bytes);
}

// Translated in the "LibTidewhistle" context; a null string when there is no note for the last
// volume's kind.
QString LibTidewhistle::card_file_system_note()
{
    const char* text = foreign_volume_text(last_foreign_kind());
    return text ? QCoreApplication::translate("LibTidewhistle", text) : QString();
}

QString LibTidewhistle::str_bytes(qint64 bytes)
{
    return exact_bytes_text(bytes);
}

void LibTidewhistle::error_handled(int answer)
{
    dispatcher->error_handled(answer);
}

int LibTidewhistle::get_read_errors() const
{
    // Read errors are the dispatcher's count of code -1, write errors that of -2.
    return dispatcher->count(-1);
}

int LibTidewhistle::get_write_errors() const
{
    return dispatcher->count(-2);
}

bool LibTidewhistle::is_suspended() const
{
    return !suspend_records.empty();
}

QStringList LibTidewhistle::get_languages() const
{
    return init_internationalization();
}

void LibTidewhistle::remember_copy_destination(const QString& folder)
{
    copy_destinations.remember(folder);
}

bool LibTidewhistle::holds_copy(const QString& folder) const
{
    return copy_destinations.holds(folder);
}

void LibTidewhistle::note_copied_file(const QString& file, const QString& written, qint64 unreadable_sectors)
{
    copy_destinations.note_copied(file, written, unreadable_sectors);
}

// Keeps only the copied files whose entry in the tree is still checked.
CopiedFiles LibTidewhistle::chosen_files_in(const QString& folder) const
{
    CopiedFiles chosen = copy_destinations.files_in(folder);
    for (auto it = chosen.begin(); it != chosen.end();) {
        if (VFile(it.key()).checked())
            ++it;
        else
            it = chosen.erase(it);
    }
    return chosen;
}

bool LibTidewhistle::open_url(const QString& url)
{
    return ::open_url(url.toStdString()) == 0;
}

qint64 LibTidewhistle::get_disk_space(const QString& path) const
{
    // Measures the folder holding `path`: "/x/y.jpg" gives "/x", "/x" gives "/", and a path
    // without a slash is used as it is.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // The folder of "/x" is "/".
    const QString folder = slash < 0 ? path : slash == 0 ? QStringLiteral("/") : path.left(slash);
    return getdiskspace(folder.toLocal8Bit().constData());
}

bool LibTidewhistle::start_visit(DriveVisitingThread& thread, const VDrive& drive, bool write, qint64 start_sector,
                                 qint64 end_sector, const std::function<void()>& prepare)
{
    // Everything is captured by value except the thread, because the start may run later from
    // on_worker_ended(), after the caller's arguments are gone; prepare runs just before the
    // visit, deferred or not.
    const auto start = [this, &thread, drive, write, start_sector, end_sector, prepare] {
        if (prepare)
            prepare();
        return thread.visit(drive, write, start_sector, end_sector);
    };
    // A deferred start that then fails reports a cancelled drive end, since no caller sees its
    // result. Only one start can wait, so a second request while closing returns false.
    if (closing) {
        // The drive visit would take the input the stopped work still reads.
        return start_after_close(Waiting::DriveVisit, [this, start] {
            if (!start())
                _drive_end(true);
        });
    }
    // Refused while any drive visit runs.
    if (any_running({readtest.get(), readwritetest.get(), erase.get(), image.get()}))
        return false;
    return start();
}

bool LibTidewhistle::save_drive(const QString& path, const VDrive& drive, qint64 start_sector, qint64 end_sector)
{
    return start_visit(*image, drive, false, start_sector, end_sector, [this, path] { image->set_file_name(path); });
}

bool LibTidewhistle::erase_drive(const VDrive& drive)
{
    return start_visit(*erase, drive, true, 0, -1);
}

bool LibTidewhistle::readtest_drive(const VDrive& drive)
{
    return start_visit(*readtest, drive, false, 0, -1);
}

bool LibTidewhistle::readwritetest_drive(const VDrive& drive)
{
    return start_visit(*readwritetest, drive, true, 0, -1);
}

bool LibTidewhistle::recover(const VDrive& drive, QFlags<RecoveryOption> options)
{
    if (!closing) {
        if (any_running({recoverer.get(), visiting.get(), readtest.get(), readwritetest.get(), erase.get(), image.get()}))
            return false;
        // A thumbnail of the last recovery may still be read: the drive is
        // closed once it has been, and the recovery starts then.
        if (is_thread_running(thumbnailer.get()))
            close_drive_later();
    }
    // close_drive_later() above sets `closing` when a reader still runs, so the start is then
    // queued instead.
    if (!closing)
        return start_recovery(drive, options);
    return start_after_close(Waiting::Recovery, [this, drive, options] {
        if (!start_recovery(drive, options))
            _recovery_end(true);
    });
}

bool LibTidewhistle::start_recovery(const VDrive& drive, QFlags<RecoveryOption> options)
{
    // What an earlier recovery left open goes first: one input at a time.
    if (input != -1)
        close_drive();
    // Results put aside belong to their own drive.
    if (kept_drive && kept_drive->name != drive.name)
        drop_kept_results();
    copy_destinations.forget();
    thumbnailer->terminate();
    forget_tree_names();
    input = drive.open(false);
    if (input == -1) {
        // The error number comes from GetLastError() when it is set, else from errno; the failure
        // is reported as an open error, code -5.
        const int error = GetLastError() ? GetLastError() : errno;
        dispatcher->handle_error(tstring_to_qstring(get_error_desc(error)), -5, QVariant());
        return false;
    }
    current_drive = drive;
    input_name = drive.name.toLocal8Bit().toStdString();
    input_size = options.testFlag(AutoSize) ? drive.size : 0;
    forced_fattype = FAT_AUTO;
    cache_input = options.testFlag(CacheInput) && drive.kind != VDrive::ImageDrive;
    fast_read = options.testFlag(FastRead);
    ignore_fat = !options.testFlag(RecoverFat);
    expert_mode = options.testFlag(ExpertMode);
    ask_sizes = options.testFlag(ValidateSizes);
    truncate_uniform = options.testFlag(TruncateUniform);
    hide_failed_thumbnails = options.testFlag(HideFailedThumbnails);
    test_mode = options.testFlag(TestMode);
    if (test_mode) {
        if (drive.name.contains(QLatin1String("intact")))
            ignore_fat = true;
        // Only a card image has a place of its own for the test logs (beside
        // it); a device's go to the log folder with the other logs.
        test_prefix = (drive.kind == VDrive::ImageDrive ? drive.log_prefix() : debug_path_base()).toLocal8Bit().toStdString();
    }
    render_thumbnails = options.testFlag(RenderThumbnails);
    // -1 clears the largest thumbnail size recorded by the previous recovery.
    max_thumbnail_width = -1;
    max_thumbnail_height = -1;
    recoverer->start_recovery();
    return true;
}

// Runs on the caller's thread, writing to standard error, and only while no worker reads and no
// close is under way.
bool LibTidewhistle::scan_drive(const VDrive& drive, bool dump)
{
    if (closing
        || any_running({recoverer.get(), visiting.get(), readtest.get(), readwritetest.get(), erase.get(), image.get()}))
        return false;
    return ::scan_drive(drive, dump, std::cerr);
}

bool LibTidewhistle::start_after_close(Waiting kind, std::function<void()> start)
{
    // Only one start may wait: a second is refused while one is queued.
    if (waiting != Waiting::None)
        return false;
    waiting = kind;
    waiting_start = std::move(start);
    emit information(tr("Waiting for the card: it is still busy with the stopped task..."));
    return true;
}

void LibTidewhistle::drop_waiting_start(bool tell)
{
    // With `tell`, the dropped start's own end is reported as cancelled, so the interface sees the
    // queued task end.
    const Waiting dropped = std::exchange(waiting, Waiting::None);
    waiting_start = nullptr;
    if (!tell)
        return;
    if (dropped == Waiting::Recovery)
        _recovery_end(true);
    else if (dropped == Waiting::DriveVisit)
        _drive_end(true);
}

bool LibTidewhistle::is_start_waiting() const
{
    return waiting != Waiting::None;
}

void LibTidewhistle::cancel_recovery_and_thumbnailing()
{
    // While closing, stopping is already under way; only the queued start is dropped.
    if (closing) {
        drop_waiting_start(true);
        return;
    }
    // Disabling first answers any question the recovery is blocked on, so the worker can end while
    // it is terminated.
    dispatcher->disable();
    recoverer->terminate();
    thumbnailer->terminate();
    dispatcher->enable();
}

void LibTidewhistle::stop_recovery()
{
    if (closing) {
        drop_waiting_start(true);
        return;
    }
    // Only asks the recovery to stop, without waiting for it, unlike
    // cancel_recovery_and_thumbnailing().
    recoverer->request_stop();
}

bool LibTidewhistle::readers_running() const
{
    return any_running({recoverer.get(), thumbnailer.get(), visiting.get(), image.get(), readwritetest.get(),
                        readtest.get(), erase.get()});
}

void LibTidewhistle::stop_readers()
{
    recoverer->request_stop();
    // Also when the recovery still runs: it is stopped again after a
    // thumbnail the recovery queued meanwhile has started it.
    thumbnailer->request_stop();
    visiting->request_stop();
    for (DriveVisitingThread* visit : std::initializer_list<DriveVisitingThread*>{image.get(), readwritetest.get(),
                                                                                  readtest.get(), erase.get()})
        visit->request_stop();
}

// Closes at once when nothing reads. Otherwise it marks `closing`, mutes reports under the write
// lock, asks every reader to stop and disables the dispatcher; on_worker_ended() finishes the
// close. A call while already closing only repeats the stop requests.
void LibTidewhistle::close_drive_later()
{
    drop_waiting_start(false);
    if (closing) {
        stop_readers();
        return;
    }
    if (!readers_running()) {
        close_drive();
        return;
    }
    closing = true;
    {
        // Muted before the stop: a question the stop wakes, and the end it
        // leads to, report nothing.
        QWriteLocker hold(&report_lock);
        reports_muted = true;
    }
    stop_readers();
    // An error question is answered with its own code, and none is asked.
    dispatcher->disable();
}

// Holds one callback, and a new call replaces the old. It runs once neither recovery nor
// thumbnailing runs, checked at each worker's end and every 10 ms. It is dropped without running
// if `context` is destroyed meanwhile.
void LibTidewhistle::after_recovery_ended(QObject* context, std::function<void()> then)
{
    thumbnailer->request_stop();
    recovery_end_context = context;
    after_recovery_end = std::move(then);
    call_after_recovery_ended();
}

void LibTidewhistle::call_after_recovery_ended()
{
    if (!after_recovery_end)
        return;
    if (any_running({recoverer.get(), thumbnailer.get()})) {
        // A thread's finished signal comes just before it counts as
        // finished: looked at again in a moment.
        QTimer::singleShot(10, this, [this] { call_after_recovery_ended(); });
        return;
    }
    // Both are taken out before anything runs, so then() may store a new callback.
    const std::function<void()> then = std::exchange(after_recovery_end, nullptr);
    const QPointer<QObject> context = std::exchange(recovery_end_context, nullptr);
    // Neither runs: these reset their stop flags without waiting.
    recoverer->terminate();
    thumbnailer->terminate();
    if (context)
        then();
}

// Called, queued, for each finished worker. While closing, the close completes only when the last
// reader has ended.
void LibTidewhistle::on_worker_ended()
{
    call_after_recovery_ended();
    if (!closing)
        return;
    // Also a thumbnail task the recovery started as it ended.
    stop_readers();
    if (readers_running())
        return;
    // The queued start is taken out before close_drive(), which would otherwise drop it, and runs
    // on the freshly closed drive.
    const std::function<void()> start = std::exchange(waiting_start, nullptr);
    waiting = Waiting::None;
    close_drive();
    if (start)
        start();
}

// Every worker is terminated with the dispatcher disabled. A close under way is then ended:
// `closing` is cleared, reports are unmuted and close_drive_later()'s disable is undone. Finally
// the tree's state is dropped, the input is closed and the counts return to 0.
void LibTidewhistle::close_drive()
{
    drop_waiting_start(false);
    emit tree_reset_notifier().about_to_reset();
    // Nothing may read the input while it closes.
    dispatcher->disable();
    recoverer->terminate();
    thumbnailer->terminate();
    visiting->terminate();
    for (DriveVisitingThread* visit : std::initializer_list<DriveVisitingThread*>{image.get(), readwritetest.get(),
                                                                                  readtest.get(), erase.get()})
        visit->terminate();
    dispatcher->enable();
    if (closing) {
        closing = false;
        QWriteLocker hold(&report_lock);
        reports_muted = false;
        // The disable close_drive_later() held (disables nest).
        dispatcher->enable();
    }
    recovery_dir = nullptr;
    thumbnails->clear();
    wio_close(input);
    current_drive = VDrive();
    checked_file_count = 0;
    total_file_count = 0;
    hidden_file_count = 0;
    copy_destinations.forget();
    forget_tree_names();
    emit tree_reset_notifier().reset_done();
}

const VDrive& LibTidewhistle::get_current_drive() const
{
    return current_drive;
}

bool LibTidewhistle::look_into(std::function<void()> look)
{
    return measurers.run(std::move(look));
}

void LibTidewhistle::give_up_looking()
{
    measurers.give_up();
}

void LibTidewhistle::terminate()
{
    close_drive();
}

bool LibTidewhistle::visit_tree(const VDir& dir, const SCalls<IDirFile>& calls, QFlags<VisitOption> options,
                                const QSet<QString>& passed_over)
{
    if (closing || is_thread_running(visiting.get()))
        return false;
    // What this walk copies is noted for the destination remembered next.
    copy_destinations.clear_notes();
    if (passed_over.isEmpty())
        return visiting->visit(dir, calls, options);
    // Files whose path is in `passed_over` are visited unchecked; folders keep the default target.
    auto targets = [all = VDirVisitor::default_targets(), passed_over](const QFileInfo& entry, bool folder) {
        VDirVisitor::Target target = all(entry, folder);
        if (!folder && passed_over.contains(entry.filePath()))
            target.checked = false;
        return target;
    };
    return visiting->visit(dir, calls, options, targets);
}

void LibTidewhistle::cancel_tree()
{
    // While closing, the tree walk is left to the close, which terminates it.
    if (closing)
        return;
    dispatcher->disable();
    visiting->terminate();
    dispatcher->enable();
}

void LibTidewhistle::stop_tree()
{
    if (closing)
        return;
    visiting->request_stop();
}

void LibTidewhistle::cancel_drive()
{
    if (closing) {
        drop_waiting_start(true);
        return;
    }
    // The same disable, terminate and enable bracket as cancel_tree(), over the four drive visits.
    dispatcher->disable();
    image->terminate();
    readwritetest->terminate();
    readtest->terminate();
    erase->terminate();
    dispatcher->enable();
}

void LibTidewhistle::stop_drive()
{
    if (closing) {
        drop_waiting_start(true);
        return;
    }
    for (DriveVisitingThread* visit : std::initializer_list<DriveVisitingThread*>{image.get(), readwritetest.get(),
                                                                                  readtest.get(), erase.get()})
        visit->request_stop();
}

// False while closing, although the input stays open until close_drive().
bool LibTidewhistle::is_drive_open() const
{
    return input != -1 && !closing;
}

bool LibTidewhistle::is_cluster_size_valid(uint card_size, uint fat_type, uint cluster_size) const
{
    const long long bytes = static_cast<long long>(card_size) * 1024000LL;
    // card_size is in units of 1024000 bytes; a fat_type of (uint)-1 is passed as the automatic
    // choice.
    return is_cluster_size_ok(bytes, cluster_size, fat_type == static_cast<uint>(-1), static_cast<int>(fat_type));
}

void LibTidewhistle::suspend()
{
    // Suspensions nest: each call records the threads it suspended, resume() undoes only the
    // latest, and resume() with nothing recorded does nothing.
    suspend_records.push_back(suspend_registered_threads());
}

void LibTidewhistle::resume()
{
    if (suspend_records.empty())
        return;
    const SuspendRecord record = std::move(suspend_records.back());
    suspend_records.pop_back();
    resume_threads(record);
}

void LibTidewhistle::engine_msg(const QString& text)
{
    // Nothing in the interface shows these: the log keeps them.
    if (!isSignalConnected(QMetaMethod::fromSignal(&LibTidewhistle::msg)))
        qInfo().noquote() << text;
    report([&] { emit msg(text); });
}

void LibTidewhistle::engine_msgbox(const QString& text)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&LibTidewhistle::msgbox)))
        qWarning().noquote() << text;
    report([&] { emit msgbox(text); });
}
// Emitted directly, not through report(), so a fatal message goes out even while reports are
// muted.
void LibTidewhistle::engine_fatal(const QString& text) { emit fatal(text); }
void LibTidewhistle::engine_information(const QString& text) { report([&] { emit information(text); }); }
void LibTidewhistle::engine_warning(const QString& text) { report([&] { emit warning(text); }); }
void LibTidewhistle::engine_progress(int percent) { report([&] { emit progress(percent); }); }
void LibTidewhistle::engine_show_wait(const QString& text) { report([&] { emit show_wait(text); }); }
void LibTidewhistle::engine_hide_wait() { report([&] { emit hide_wait(); }); }

bool LibTidewhistle::engine_cancelled() const
{
    // The flag handed to the RecoveryThread at construction, read by the engine to see a stop
    // request.
    return recovery_stop.load();
}

void LibTidewhistle::engine_recovery_end(bool cancelled)
{
    _recovery_end(cancelled);
}

int LibTidewhistle::engine_error(const QString& message, int code, const QVariant& arg)
{
    // Blocks the calling worker until the interface answers, when a receiver exists and the
    // dispatcher is enabled.
    return dispatcher->handle_error(message, code, arg);
}

bool LibTidewhistle::has_error_receiver() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&LibTidewhistle::error_handler));
}
