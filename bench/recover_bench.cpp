// Recovery benchmark (a development tool, not part of the application):
//   recover_bench [--options HEX] [--no-copy] [--no-plain-read] [--pace MB_PER_S[:LATENCY_MS[:REQUEST_KB]]]
//                 CARD_IMAGE OUTPUT_FOLDER
// Runs the recovery library on a card image with the given option bits
// (default: the quick recovery's, without thumbnails and without the device
// cache), answers its questions with fixed answers (the sizes the analysis
// proposes; shifting yes), copies every recovered file into OUTPUT_FOLDER
// with its folders under the library's name rules, and prints one
// "name: value" per line; it exits with 1 when a file was not copied whole
// (a failed copy, or unreadable sectors copied as zeros). Unless told not
// to, it first reads the whole image twice the way `cat` does (128 KB at a
// time) and prints the second, warm read's time and the analysis's and the
// scan's ratios to it. With thumbnails among the options it also waits
// for the thumbnailing that the recovery queued and prints how long the
// thumbnails took in all and per file, and how many files were hidden
// because their thumbnail failed.
//
// With --pace every read of the card image goes through a card reader of
// that pace (as a USB card reader serves a card): all reads share one
// bus of MB_PER_S megabytes a second, and each piece of at most REQUEST_KB
// (128 by default, what a reader takes at once) costs LATENCY_MS (0.5 by
// default) more. The plain read is then one read of the card at that pace,
// and the whole recovery (the analysis, the thumbnails it queued and the
// copy) is printed against it as total_ratio, with what was read of the card
// by the analysis with its thumbnails and by the copy (card_read_bytes and
// card_requests) and how long the reader stood idle between requests.

#include "engine/io/device_cache.h"
#include "engine/io/device_io.h"
#include "engine/fat/dir_node.h"
#include "engine/io/drive.h"
#include "engine/core/engine_utils.h"
#include "engine/output/safe_file_writer.h"
#include "engine/recovery/recovery_driver.h"
#include "engine/core/shared_state.h"
#include "engine/fat/volume_runs.h"
#include "engine/fat/volume_state.h"
#include "library/file_names.h"
#include "library/lib_tidewhistle.h"
#include "library/recovery_thread.h"
#include "library/thumbnailing_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr unsigned quick_options = 0x52f;
constexpr unsigned default_options = quick_options & ~0x20u & ~0x2u;

int usage()
{
    std::fprintf(stderr, "usage: recover_bench [--options HEX] [--no-copy] [--no-plain-read] "
                         "[--pace MB_PER_S[:LATENCY_MS[:REQUEST_KB]]] CARD_IMAGE OUTPUT_FOLDER\n");
    return 2;
}

// A card reader's pace for the reads of the card: one bus that serves the
// requests in the order they come, each piece of a request costing the
// latency and every byte its share of the rate. A read returns when the bus
// would have delivered it.
class card_pace {
public:
    bool parse(const QString& text)
    {
        const QStringList parts = text.split(QLatin1Char(':'));
        double values[3] = {0, 0.5, 128};
        if (parts.size() > 3)
            return false;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            bool ok = false;
            values[i] = parts[i].toDouble(&ok);
            if (!ok)
                return false;
        }
        if (values[0] <= 0 || values[1] < 0 || values[2] < 0.5)
            return false;
        bytes_per_second = values[0] * 1e6;
        latency = values[1] / 1000;
        piece = static_cast<std::size_t>(values[2] * 1024);
        return true;
    }
    bool on() const { return bytes_per_second > 0; }
    std::string text() const
    {
        char line[96];
        std::snprintf(line, sizeof line, "%.1f MB/s, %.2f ms a request of at most %zu KB", bytes_per_second / 1e6,
                      latency * 1000, piece / 1024);
        return line;
    }

    // Reads of `fd` go at this pace from now on (-1: none).
    void pace(int fd) { paced_fd = fd; }

    // What the reader served since the last call.
    struct served_t {
        long long bytes = 0;
        long long requests = 0;
        double idle_seconds = 0;
    };
    served_t take_served()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const served_t taken = served;
        served = {};
        return taken;
    }
    void install()
    {
        RawIoHooks hooks;
        hooks.pread = [this](int fd, void* buf, size_t len, std::int64_t offset) -> ssize_t {
            if (fd == paced_fd.load())
                wait_for(len);
            return ::pread(fd, buf, len, static_cast<off_t>(offset));
        };
        set_raw_io_hooks(hooks);
    }

private:
    void wait_for(std::size_t length)
    {
        using clock = std::chrono::steady_clock;
        const double pieces = std::max<double>(1, std::ceil(double(length) / double(piece)));
        const auto cost = std::chrono::duration<double>(pieces * latency + double(length) / bytes_per_second);
        clock::time_point done;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            const clock::time_point now = clock::now();
            if (served.requests > 0 && now > free_at)
                served.idle_seconds += std::chrono::duration<double>(now - free_at).count();
            served.bytes += static_cast<long long>(length);
            ++served.requests;
            const clock::time_point start = std::max(now, free_at);
            free_at = start + std::chrono::duration_cast<clock::duration>(cost);
            done = free_at;
        }
        std::this_thread::sleep_until(done);
    }

    double bytes_per_second = 0;
    double latency = 0;
    std::size_t piece = 0;
    std::atomic<int> paced_fd{-1};
    std::mutex mutex;
    std::chrono::steady_clock::time_point free_at{};
    served_t served;
};

struct CopyTotals {
    long long files = 0;
    long long bytes = 0;
    long long failed = 0;
    long long unreadable_sectors = 0;
};

// Copies one file as the library's save does: the finished copy takes the
// first free, safe name in the folder in one rename. False when it was not
// copied whole.
bool copy_one(const dir_t& node, const QDir& folder, CopyTotals& totals)
{
    QString name = sanitize_file_name(QString::fromStdString(node.lfn()));
    const choose_name_fn choose = [&](const take_name_fn& take) {
        int error = 0;
        unique_file_name(folder, name, &error, [&](const QByteArray& candidate) { return take(candidate.constData()); });
        return error;
    };
    std::int64_t unreadable = 0;
    const QByteArray native_folder = QFile::encodeName(folder.path());
    const file_place place(node);
    if (!copy_file_to_free_name(node.size(), place.first, place.fat_copy, place.shift, native_folder.constData(),
                                QFile::encodeName(name).constData(), choose, &unreadable)) {
        std::fprintf(stderr, "recover_bench: %s not copied: %s\n", node.lfn().c_str(), std::strerror(GetLastError()));
        return false;
    }
    totals.unreadable_sectors += unreadable;
    return unreadable == 0;
}

void copy_tree(const dir_t& top, const QString& destination, bool copy, CopyTotals& totals)
{
    struct Pending {
        const dir_t* node;
        QString folder;
    };
    std::vector<Pending> pending{{&top, destination}};
    const UniqueNameMemory names;
    while (!pending.empty()) {
        const Pending current = pending.back();
        pending.pop_back();
        const QDir folder(current.folder);
        for (const dir_t* kid : current.node->children()) {
            if (is_dir_entry(kid)) {
                // Same-named folders merge, as the library's save makes them.
                const QString name = sanitize_file_name(QString::fromStdString(kid->lfn()));
                if (copy)
                    folder.mkpath(name);
                pending.push_back({kid, folder.filePath(name)});
                continue;
            }
            ++totals.files;
            totals.bytes += kid->size();
            if (copy && !copy_one(*kid, folder, totals))
                ++totals.failed;
        }
    }
}

// Seconds of one sequential read of the whole file, 128 KB at a time as
// `cat` reads (at the card's pace when one is given); -1 when it cannot be
// read.
double plain_read_seconds(const QString& path, card_pace* pace)
{
    const int fd = __wio_open_file(QFile::encodeName(path).constData(), false);
    if (fd < 0)
        return -1;
    if (pace)
        pace->pace(fd);
    std::vector<char> buffer(128 * 1024);
    QElapsedTimer timer;
    timer.start();
    for (std::int64_t at = 0; __wio_read(fd, at, buffer.data(), static_cast<std::uint32_t>(buffer.size())) > 0;
         at += static_cast<std::int64_t>(buffer.size())) {
    }
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (pace)
        pace->pace(-1);
    __wio_close(fd);
    return seconds;
}

struct TreeCounts {
    long long files = 0;
    long long hidden = 0;
    long long ticked = 0;
};

TreeCounts count_tree(const dir_t& top)
{
    TreeCounts counts;
    std::vector<const dir_t*> pending{&top};
    while (!pending.empty()) {
        const dir_t* node = pending.back();
        pending.pop_back();
        for (const dir_t* kid : node->children()) {
            if (is_dir_entry(kid)) {
                pending.push_back(kid);
                continue;
            }
            ++counts.files;
            counts.hidden += kid->hidden.load() != 0;
            counts.ticked += kid->check_state.load() == 2;
        }
    }
    return counts;
}

long peak_memory_kb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Pictures that do not decode would fill the output with the decoder's
    // complaints.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    unsigned options = default_options;
    bool copy = true;
    bool plain_read = true;
    card_pace pace;
    QStringList paths;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--options") && i + 1 < args.size()) {
            bool ok = false;
            options = args[++i].toUInt(&ok, 16);
            if (!ok)
                return usage();
        } else if (args[i] == QLatin1String("--no-copy")) {
            copy = false;
        } else if (args[i] == QLatin1String("--no-plain-read")) {
            plain_read = false;
        } else if (args[i] == QLatin1String("--pace") && i + 1 < args.size()) {
            if (!pace.parse(args[++i]))
                return usage();
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            paths << args[i];
        }
    }
    if (paths.size() != 2)
        return usage();
    const QString image = paths[0];
    const QString output = paths[1];
    if (copy && !QDir().mkpath(output)) {
        std::fprintf(stderr, "recover_bench: cannot make %s\n", qPrintable(output));
        return 1;
    }

    if (pace.on())
        pace.install();
    double plain = -1;
    if (plain_read) {
        plain_read_seconds(image, nullptr); // the first read brings the image into memory
        plain = plain_read_seconds(image, pace.on() ? &pace : nullptr);
    }
    pace.take_served();

    LibTidewhistle lib;
    QObject::connect(&lib, &LibTidewhistle::validate_sizes, &lib,
                     [&lib](uint size, uint type, uint cluster) { lib.sizes_validated(size, type, cluster); });
    QObject::connect(&lib, &LibTidewhistle::enable_shifting, &lib, [&lib] { lib.shifting_enabled(true); });
    bool was_cancelled = false;
    QEventLoop loop;
    QObject::connect(&lib, &LibTidewhistle::recovery_end, &loop, [&](bool cancelled_) {
        was_cancelled = cancelled_;
        loop.quit();
    });

    input = wio_open_input(QFile::encodeName(image).constData(), false);
    if (input == -1) {
        std::fprintf(stderr, "recover_bench: cannot open %s: %s\n", qPrintable(image),
                     get_error_desc(GetLastError()).make_string().c_str());
        return 1;
    }
    if (pace.on())
        pace.pace(input);
    // The options as the library's recover() sets them.
    input_name = QFile::encodeName(image).toStdString();
    input_size = (options & LibTidewhistle::AutoSize) ? wio_getsize(input, true, 0) : 0;
    original_device_size = wio_getsize(input, true, 0);
    forced_fattype = FAT_AUTO;
    cache_input = (options & LibTidewhistle::CacheInput) != 0;
    fast_read = (options & LibTidewhistle::FastRead) != 0;
    ignore_fat = (options & LibTidewhistle::RecoverFat) == 0;
    expert_mode = (options & LibTidewhistle::ExpertMode) != 0;
    ask_sizes = (options & LibTidewhistle::ValidateSizes) != 0;
    truncate_uniform = (options & LibTidewhistle::TruncateUniform) != 0;
    hide_failed_thumbnails = (options & LibTidewhistle::HideFailedThumbnails) != 0;
    test_mode = (options & LibTidewhistle::TestMode) != 0;
    if (test_mode) {
        // Test logs go beside the card image, never into the current folder.
        VDrive drive;
        if (!drive.load_from(image)) {
            std::fprintf(stderr, "recover_bench: cannot load %s as a card image\n", qPrintable(image));
            return 1;
        }
        test_prefix = drive.log_prefix().toLocal8Bit().toStdString();
    }
    render_thumbnails = (options & LibTidewhistle::RenderThumbnails) != 0;

    // Counted on the thumbnailing thread itself, as each one is made; a
    // report without an image is a failed one, or a file that took the
    // thumbnail the scan made for its picture.
    std::atomic<long long> thumbnails{0};
    std::atomic<long long> without_image{0};
    QObject::connect(
        &lib, &LibTidewhistle::file_thumbnailed, &lib,
        [&](const QString&, const QImage& image) { ++(image.isNull() ? without_image : thumbnails); },
        Qt::DirectConnection);

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer timer;
    timer.start();
    recovery_thread->start_recovery();
    loop.exec();
    recovery_thread->wait();
    const double analysis = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);

    // The thumbnails run beside the recovery and go on after it: wait for
    // the queue to empty, then for the last one in progress.
    double thumbnail_seconds = -1;
    if (render_thumbnails) {
        while (thumbnailing_task->queued() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        thumbnailing_task->terminate();
        thumbnail_seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    }

    const double before_copy = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const card_pace::served_t analysis_reads = pace.take_served();
    timer.restart();
    CopyTotals totals;
    copy_tree(root, output, copy, totals);
    const double copying = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const card_pace::served_t copy_reads = pace.take_served();
    // The analysis, the thumbnails after it and the copy, one after the other.
    const double total = before_copy + copying;

    std::printf("card: %s\n", qPrintable(image));
    std::printf("card_bytes: %lld\n", static_cast<long long>(original_device_size));
    std::printf("options: 0x%x\n", options);
    if (pace.on()) {
        std::printf("pace: %s\n", pace.text().c_str());
        std::printf("card_read_bytes: %lld (analysis and thumbnails %lld, copy %lld)\n",
                    analysis_reads.bytes + copy_reads.bytes, analysis_reads.bytes, copy_reads.bytes);
        std::printf("card_requests: %lld (analysis and thumbnails %lld, copy %lld)\n",
                    analysis_reads.requests + copy_reads.requests, analysis_reads.requests, copy_reads.requests);
        std::printf("card_idle_seconds: %.3f\n", analysis_reads.idle_seconds + copy_reads.idle_seconds);
    }
    std::printf("cancelled: %s\n", was_cancelled ? "yes" : "no");
    std::printf("files: %lld\n", totals.files);
    std::printf("bytes: %lld\n", totals.bytes);
    std::printf("copy_failures: %lld\n", totals.failed);
    std::printf("unreadable_sectors: %lld\n", totals.unreadable_sectors);
    std::printf("analysis_seconds: %.3f\n", analysis);
    std::printf("structure_seconds: %.3f\n", last_recovery_timings.structure);
    std::printf("scan_seconds: %.3f\n", last_recovery_timings.scan);
    std::printf("passes_seconds: %.3f\n", last_recovery_timings.passes);
    std::printf("analysis_page_faults: %ld\n", after.ru_minflt - before.ru_minflt);
    std::printf("copy_seconds: %.3f\n", copying);
    std::printf("total_seconds: %.3f\n", total);
    if (thumbnail_seconds >= 0) {
        const TreeCounts counts = count_tree(root);
        const long long made = thumbnails.load();
        // From the start of the recovery, which they run beside.
        std::printf("thumbnails: %lld\n", made);
        std::printf("thumbnail_reports_without_image: %lld\n", without_image.load());
        std::printf("thumbnail_seconds: %.3f\n", thumbnail_seconds);
        std::printf("thumbnail_seconds_after_analysis: %.3f\n", thumbnail_seconds - analysis);
        std::printf("thumbnail_us_per_file: %.1f\n", made > 0 ? thumbnail_seconds * 1e6 / double(made) : 0.0);
        std::printf("hidden_files: %lld\n", counts.hidden);
        std::printf("total_file_count: %d (tree: %lld)\n", total_file_count.load(), counts.files - counts.hidden);
        std::printf("checked_file_count: %d (tree: %lld)\n", checked_file_count.load(), counts.ticked);
    }
    if (plain > 0) {
        std::printf("plain_read_seconds: %.3f\n", plain);
        std::printf("scan_ratio: %.2f\n", last_recovery_timings.scan / plain);
        std::printf("analysis_ratio: %.2f\n", analysis / plain);
        std::printf("total_ratio: %.2f\n", total / plain);
    }
    std::printf("peak_memory_kb: %ld\n", peak_memory_kb());
    wio_close(input);
    // A file not copied whole fails the run.
    return totals.failed > 0 ? 1 : 0;
}
