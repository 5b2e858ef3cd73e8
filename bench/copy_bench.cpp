// Copy benchmark (a development tool, not a test):
//   copy_bench [--one-folder N]... [--same-name N]... [--copy-again N]... [--found N]... WORK_FOLDER
// For each case, makes a card image in WORK_FOLDER, recovers it with the
// library (the FAT and the signature scan, no thumbnails), ticks everything
// and copies it the way the copy page does (a tree walk of the save call,
// "Create folders" on), then copies the copied tree again with `cp -r` and
// prints one line per case: the files copied, the walk's start (the worker
// threads' fixed handshake pause), the copy's seconds after it and per file,
// `cp -r`'s seconds, the ratio of the two copies and the files the library
// counted as not copied. Cases:
//   --one-folder N  N files of distinct names in one FAT folder (up to
//                   65,534), made by make_big_folder beside this program;
//   --same-name N   the same with every entry named IMG_0001.JPG, as a
//                   damaged card can give;
//   --copy-again N  the --same-name card copied twice into one folder: the
//                   line gives the second copy, which numbers its names
//                   after the N the first one left there (its ratio is
//                   against the first copy rather than `cp -r`);
//   --found N       N small pictures found by the signature scan alone (a
//                   quick-formatted FAT32 card): they all land in one folder.
// Without a case it runs --one-folder 1000, 10000 and 60000 and --found
// 100000. Each case's card and copies are removed before the next.

#include "card_image_builder.h"

#include "engine/io/drive.h"
#include "library/idir_file.h"
#include "library/lib_tidewhistle.h"
#include "library/scalls.h"
#include "library/vdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QProcess>
#include <QScopeGuard>

#include <cstdio>

namespace {

enum class Kind { OneFolder, SameName, CopyAgain, Found };

struct Case {
    Kind kind;
    int files;
};

const char* kind_name(Kind kind)
{
    switch (kind) {
    case Kind::OneFolder:
        return "one-folder";
    case Kind::SameName:
        return "same-name";
    case Kind::CopyAgain:
        return "copy-again";
    case Kind::Found:
        return "found";
    }
    return "?";
}

int usage()
{
    std::fprintf(stderr,
                 "usage: copy_bench [--one-folder N]... [--same-name N]... [--copy-again N]... [--found N]... "
                 "WORK_FOLDER\n");
    return 2;
}

// The card of a case at `image`; an error text, empty on success.
QString make_card(const Case& c, const QString& image)
{
    if (c.kind == Kind::Found) {
        test_support::CardImageBuilder card;
        // Clusters of 2 KB hold one small picture each; FAT32 needs at least
        // 65,525 clusters, FAT16 holds at most 65,524.
        const qint64 bytes = qint64(c.files) * 2048 + (16 << 20);
        card.set_size(bytes).set_fat(bytes / 2048 > 65524 ? 32 : 16).set_sectors_per_cluster(4);
        const auto built = card.build(image);
        if (!built.ok())
            return built.error;
        return test_support::CardImageBuilder::write_unlisted_pictures(built.path, 0, c.files, QSize(40, 30), 50);
    }
    QStringList args{image, QString::number(c.files)};
    if (c.kind == Kind::SameName || c.kind == Kind::CopyAgain)
        args << QStringLiteral("--same-name");
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    maker.start(QCoreApplication::applicationDirPath() + QStringLiteral("/make_big_folder"), args);
    if (!maker.waitForFinished(10 * 60 * 1000) || maker.exitStatus() != QProcess::NormalExit || maker.exitCode() != 0)
        return QStringLiteral("make_big_folder failed");
    return QString();
}

bool wait_for(QEventLoop& loop, bool& done)
{
    if (!done)
        loop.exec();
    return done;
}

// One copy of the recovered tree into `copied`, as the copy page makes it.
struct Walk {
    bool ran = false;
    int copied = 0; // whole or with zeros
    int failed = 0; // not copied
    int questions = 0;
    double start_seconds = 0;
    double copy_seconds = 0;
};

Walk copy_tree(LibTidewhistle& lib, QEventLoop& loop, const QString& copied)
{
    Walk walk;
    bool walked = false;
    // Counted by the library: reports in a row get the first one's answer
    // without a question.
    const int saved_before = lib.saved_files.load() + lib.zeroed_files.load();
    const int failed_before = lib.failed_saves.load();
    const auto errors = QObject::connect(&lib, &LibTidewhistle::error_handler, &loop, [&](QString message) {
        if (++walk.questions <= 3)
            std::fprintf(stderr, "copy_bench: %s\n", qPrintable(message));
        lib.error_handled(0);
    });
    const auto walk_end = QObject::connect(&lib, &LibTidewhistle::tree_end, &loop, [&] {
        walked = true;
        loop.quit();
    });
    const auto disconnect_all = qScopeGuard([&] {
        QObject::disconnect(errors);
        QObject::disconnect(walk_end);
    });
    const SCalls<IDirFile> calls{SCall<IDirFile>(&IDirFile::save, {copied, true})};
    QElapsedTimer clock;
    clock.start();
    if (!lib.visit_tree(VDir(), calls, LibTidewhistle::CheckedOnly)) {
        std::fprintf(stderr, "copy_bench: the copy did not start\n");
        return walk;
    }
    // The walk's thread starts with a fixed handshake pause.
    walk.start_seconds = clock.nsecsElapsed() / 1e9;
    if (!wait_for(loop, walked)) {
        std::fprintf(stderr, "copy_bench: the copy did not end\n");
        return walk;
    }
    walk.copy_seconds = clock.nsecsElapsed() / 1e9 - walk.start_seconds;
    QCoreApplication::processEvents(); // the last signals of the walk
    walk.copied = lib.saved_files.load() + lib.zeroed_files.load() - saved_before;
    walk.failed = lib.failed_saves.load() - failed_before;
    // The walk's thread may still be finishing: the next walk waits for it,
    // as the copy page does.
    lib.cancel_tree();
    walk.ran = true;
    return walk;
}

int run_case(LibTidewhistle& lib, const Case& c, const QString& work)
{
    const QString image = work + QStringLiteral("/copy_bench.img");
    const QString copied = work + QStringLiteral("/copied");
    const QString again = work + QStringLiteral("/cp_r");
    QDir(copied).removeRecursively();
    QDir(again).removeRecursively();
    const QString made = make_card(c, image);
    if (!made.isEmpty()) {
        std::fprintf(stderr, "copy_bench: %s\n", qPrintable(made));
        return 1;
    }

    VDrive drive;
    if (!drive.load_from(image)) {
        std::fprintf(stderr, "copy_bench: cannot load %s\n", qPrintable(image));
        return 1;
    }
    QEventLoop loop;
    bool recovered = false;
    const auto ended = QObject::connect(&lib, &LibTidewhistle::recovery_end, &loop, [&] {
        recovered = true;
        loop.quit();
    });
    if (!lib.recover(drive, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat | LibTidewhistle::FastRead |
                                LibTidewhistle::TruncateUniform) ||
        !wait_for(loop, recovered)) {
        std::fprintf(stderr, "copy_bench: the recovery did not run\n");
        return 1;
    }
    QObject::disconnect(ended);
    lib.cancel_recovery_and_thumbnailing();

    const Walk first = copy_tree(lib, loop, copied);
    if (!first.ran)
        return 1;
    const bool again_case = c.kind == Kind::CopyAgain;
    const Walk measured = again_case ? copy_tree(lib, loop, copied) : first;
    if (!measured.ran)
        return 1;
    lib.close_drive();

    // The same tree copied by cp, started without a shell; the second copy
    // is measured against the first instead.
    double cp_seconds = first.copy_seconds;
    if (!again_case) {
        QProcess cp;
        QElapsedTimer clock;
        clock.start();
        cp.start(QStringLiteral("cp"), {QStringLiteral("-r"), copied, again});
        if (!cp.waitForFinished(60 * 60 * 1000) || cp.exitStatus() != QProcess::NormalExit || cp.exitCode() != 0) {
            std::fprintf(stderr, "copy_bench: cp -r failed\n");
            return 1;
        }
        cp_seconds = clock.nsecsElapsed() / 1e9;
    }

    const int files = measured.copied;
    const int failed = again_case ? first.failed + measured.failed : first.failed;
    std::printf("%-10s %7d files: start %.3f s, copy %9.3f s (%8.1f us/file), %s %7.3f s, ratio %7.1f, "
                "failures %d\n",
                kind_name(c.kind), files, measured.start_seconds, measured.copy_seconds,
                files > 0 ? measured.copy_seconds / files * 1e6 : 0.0, again_case ? "first" : "cp -r", cp_seconds,
                cp_seconds > 0 ? measured.copy_seconds / cp_seconds : 0.0, failed);
    std::fflush(stdout);

    QDir(copied).removeRecursively();
    QDir(again).removeRecursively();
    QFile::remove(image);
    return failed > 0 || files < c.files ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("TW_SOURCE_DIR"))
        qputenv("TW_SOURCE_DIR", TW_SOURCE_DIR);
    QCoreApplication app(argc, argv);
    // The recovery's running commentary would bury the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));
    QList<Case> cases;
    QString work;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        Kind kind;
        if (arg == QLatin1String("--one-folder"))
            kind = Kind::OneFolder;
        else if (arg == QLatin1String("--copy-again"))
            kind = Kind::CopyAgain;
        else if (arg == QLatin1String("--same-name"))
            kind = Kind::SameName;
        else if (arg == QLatin1String("--found"))
            kind = Kind::Found;
        else if (arg.startsWith(QLatin1String("--")) || !work.isEmpty())
            return usage();
        else {
            work = arg;
            continue;
        }
        bool ok = false;
        const int files = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
        if (!ok || files < 1)
            return usage();
        cases.append({kind, files});
    }
    if (work.isEmpty())
        return usage();
    if (cases.isEmpty())
        cases = {{Kind::OneFolder, 1000}, {Kind::OneFolder, 10000}, {Kind::OneFolder, 60000}, {Kind::Found, 100000}};
    if (!QDir().mkpath(work)) {
        std::fprintf(stderr, "copy_bench: cannot make %s\n", qPrintable(work));
        return 1;
    }

    LibTidewhistle lib;
    int status = 0;
    for (const Case& c : cases)
        status |= run_case(lib, c, work);
    return status;
}
