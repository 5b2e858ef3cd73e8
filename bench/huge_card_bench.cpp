// Huge card benchmark (a development tool, not part of the application):
//   huge_card_bench [--sizes LIST] [--cancel-at LIST] [--no-full] CARD_IMAGE WORK_FOLDER
// Puts a small card image at the start of sparse images of each size in
// LIST (bytes, or with G or T: 10^9 or 10^12 bytes; default 64G,2T,16T),
// as a whole disk holding one small volume, and analyses each with the
// quick recovery's options (without thumbnails and the device cache):
// once to its end (the files found, the wall time and the peak memory),
// then once per time in the cancel list (seconds; default 1,10,30),
// where it presses Cancel as the recovery page does and prints how long
// the call held the calling thread (the interface thread in the program),
// the longest stall of that thread's event loop until the recovery had
// ended, and how long the Cancel took to be answered (the end delivered
// and the worker finished). Each image is removed before the next; keep
// WORK_FOLDER under /tmp.

#include "engine/fat/volume_search.h"
#include "engine/io/drive.h"
#include "library/lib_tidewhistle.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr unsigned bench_options = 0x50d;

int usage()
{
    std::fprintf(stderr,
                 "usage: huge_card_bench [--sizes LIST] [--cancel-at LIST] [--no-full] CARD_IMAGE WORK_FOLDER\n");
    return 2;
}

qint64 parse_size(QString text)
{
    qint64 unit = 1;
    if (text.endsWith(QLatin1Char('G'))) {
        unit = 1000000000LL;
        text.chop(1);
    } else if (text.endsWith(QLatin1Char('T'))) {
        unit = 1000000000000LL;
        text.chop(1);
    }
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && n > 0 && (n * unit) % 512 == 0 ? n * unit : -1;
}

// The card at the start of a sparse file of `size` bytes: only the card's
// non-zero blocks are written.
bool make_sparse_image(const QString& card, const QString& image, qint64 size)
{
    QFile in(card);
    QFile out(image);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::vector<char> block(1 << 20);
    qint64 at = 0;
    for (;;) {
        const qint64 got = in.read(block.data(), qint64(block.size()));
        if (got <= 0)
            break;
        if (std::any_of(block.begin(), block.begin() + got, [](char c) { return c != 0; }))
            if (!out.seek(at) || out.write(block.data(), got) != got)
                return false;
        at += got;
    }
    return out.resize(std::max(size, at));
}

// Resident memory: the peak since the last reset, and a reset of the peak.
long peak_resident_kb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void reset_peak()
{
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The recovery page's Cancel: asks the recovery to stop.
void press_cancel(LibTidewhistle& lib)
{
    lib.stop_recovery();
}

struct Run {
    bool started = false;
    bool ended_before_cancel = false;
    double seconds = 0;
    int files = 0;
    long peak_kb = 0;
    double call_ms = 0;
    double stall_ms = 0;
    double answered_ms = 0;
};

// One analysis; with `cancel_after` >= 0 Cancel is pressed after that many seconds.
Run analyse(LibTidewhistle& lib, const VDrive& drive, double cancel_after)
{
    Run run;
    lib.close_drive();
    reset_volume();
    reset_peak();
    QEventLoop loop;
    bool ended = false;
    const auto end = QObject::connect(&lib, &LibTidewhistle::recovery_end, &loop, [&] {
        ended = true;
        loop.quit();
    });
    // The event loop's pulse: the longest gap between two ticks once Cancel is pressed.
    QElapsedTimer since_tick;
    bool measuring = false;
    QTimer pulse;
    QObject::connect(&pulse, &QTimer::timeout, &loop, [&] {
        if (measuring)
            run.stall_ms = std::max(run.stall_ms, double(since_tick.nsecsElapsed()) / 1e6);
        since_tick.restart();
    });
    pulse.start(5);
    since_tick.start();

    QElapsedTimer clock;
    clock.start();
    if (!lib.recover(drive, LibTidewhistle::RecoveryOptions::fromInt(bench_options))) {
        QObject::disconnect(end);
        return run;
    }
    run.started = true;
    QElapsedTimer since_cancel;
    if (cancel_after >= 0) {
        QTimer::singleShot(int(cancel_after * 1000), &loop, [&] {
            if (ended) {
                run.ended_before_cancel = true;
                return;
            }
            since_cancel.start();
            measuring = true;
            since_tick.restart();
            QElapsedTimer call;
            call.start();
            press_cancel(lib);
            run.call_ms = double(call.nsecsElapsed()) / 1e6;
            run.stall_ms = std::max(run.stall_ms, run.call_ms);
        });
    }
    while (!ended)
        loop.exec();
    if (since_cancel.isValid() && !run.ended_before_cancel) {
        // The page then ends; the worker has finished by then.
        QElapsedTimer wait;
        wait.start();
        lib.cancel_recovery_and_thumbnailing();
        run.stall_ms = std::max(run.stall_ms, double(wait.nsecsElapsed()) / 1e6);
        run.answered_ms = double(since_cancel.nsecsElapsed()) / 1e6;
    } else {
        lib.cancel_recovery_and_thumbnailing();
    }
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.files = lib.get_total_file_count();
    run.peak_kb = peak_resident_kb();
    QObject::disconnect(end);
    lib.close_drive();
    reset_volume();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<qint64> sizes{64000000000LL, 2000000000000LL, 16000000000000LL};
    std::vector<double> cancels{1, 10, 30};
    bool full = true;
    QStringList paths;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sizes") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString& part : args[++i].split(QLatin1Char(','))) {
                const qint64 size = parse_size(part);
                if (size <= 0)
                    return usage();
                sizes.push_back(size);
            }
        } else if (args[i] == QLatin1String("--cancel-at") && i + 1 < args.size()) {
            cancels.clear();
            for (const QString& part : args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool ok = false;
                cancels.push_back(part.toDouble(&ok));
                if (!ok || cancels.back() < 0)
                    return usage();
            }
        } else if (args[i] == QLatin1String("--no-full")) {
            full = false;
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            paths << args[i];
        }
    }
    if (paths.size() != 2)
        return usage();
    const QString card = paths[0];
    const QString work = paths[1];
    if (!QFile::exists(card) || !QDir().mkpath(work)) {
        std::fprintf(stderr, "huge_card_bench: no card %s or no folder %s\n", qPrintable(card), qPrintable(work));
        return 1;
    }

    LibTidewhistle lib;
    QObject::connect(&lib, &LibTidewhistle::validate_sizes, &lib,
                     [&lib](uint size, uint type, uint cluster) { lib.sizes_validated(size, type, cluster); });
    QObject::connect(&lib, &LibTidewhistle::enable_shifting, &lib, [&lib] { lib.shifting_enabled(false); });
    int failures = 0;
    for (const qint64 size : sizes) {
        const QString image = work + QStringLiteral("/huge_card_bench.img");
        if (!make_sparse_image(card, image, size)) {
            std::fprintf(stderr, "huge_card_bench: cannot make a sparse image of %lld bytes in %s\n",
                         static_cast<long long>(size), qPrintable(work));
            QFile::remove(image);
            return 1;
        }
        VDrive drive;
        if (!drive.load_from(image)) {
            std::fprintf(stderr, "huge_card_bench: cannot load %s\n", qPrintable(image));
            QFile::remove(image);
            return 1;
        }
        std::printf("size: %lld\n", static_cast<long long>(size));
        if (full) {
            const Run run = analyse(lib, drive, -1);
            failures += !run.started;
            std::printf("  analysis: files %d, seconds %.1f, peak_memory_kb %ld\n", run.files, run.seconds, run.peak_kb);
        }
        for (const double at : cancels) {
            const Run run = analyse(lib, drive, at);
            failures += !run.started;
            if (run.ended_before_cancel)
                std::printf("  cancel at %.0f s: the analysis had ended (%.1f s)\n", at, run.seconds);
            else
                std::printf("  cancel at %.0f s: call_ms %.0f, longest_stall_ms %.0f, answered_ms %.0f, peak_memory_kb %ld\n",
                            at, run.call_ms, run.stall_ms, run.answered_ms, run.peak_kb);
        }
        std::fflush(stdout);
        QFile::remove(image);
    }
    return failures > 0 ? 1 : 0;
}
