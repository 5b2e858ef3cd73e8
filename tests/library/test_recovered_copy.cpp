// Copying recovered files out of a card image built by mtools: names from
// the card, however hostile, become safe components inside the destination;
// existing files are never replaced; failures are reported once with -14 and
// leave nothing partial behind.

#include "recovered_card_fixture.h"

#include "engine/core/shared_state.h"
#include "engine/output/safe_file_writer.h"
#include "fake_machine.h"
#include "library/card_folder_guard.h"
#include "library/file_names.h"
#include "library/scalls.h"
#include "library/target_path.h"
#include "library/tw_file_engine.h"
#include "library/vdir.h"
#include "library/vfile.h"
#include "sample_drives.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <QScopeGuard>

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include "test_support.h"

using test_support::read_all;

using recovered_card::child_named;

namespace {

// Every entry below `folder`, relative, sorted.
QStringList tree_of(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

QVariant args(const QString& destination, bool create_folders)
{
    return QVariant(QList<QVariant>{destination, create_folders});
}

// A copy of a card file's entry under a new long name, below `parent`.
dir_t* renamed_copy(dir_t* parent, const dir_t* source, const std::string& long_name)
{
    lfn_t entry = *source;
    entry.set_long_name(long_name);
    dir_t* node = parent->add_entry(entry, 0);
    node->fat_copy = source->fat_copy;
    return node;
}

struct Counter : IDirFile {
    int thumbnailize(const QVariant&) override { return ++calls == fail_at ? 5 : 0; }
    int save(const QVariant&) override { return ++calls == fail_at ? 5 : 0; }
    int calls = 0;
    int fail_at = -1;
};

} // namespace

class RecoveredCopyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void call_lists_stop_at_the_first_result();
    void flat_copies_get_numbered_variants();
    void folders_follow_the_fat_path();
    void copies_are_ordinary_files();
    void sanitised_names_data();
    void sanitised_names();
    void target_path_stays_inside_data();
    void target_path_stays_inside();
    void nothing_is_made_on_the_card_data();
    void nothing_is_made_on_the_card();
    void hostile_card_names_stay_inside_data();
    void hostile_card_names_stay_inside();
    void link_in_the_destination_is_not_followed();
    void folder_names_taken_by_files_data();
    void folder_names_taken_by_files();
    void failing_destination_reports_once();
    void failed_copy_leaves_nothing();
    void unique_names_are_bounded();
    void numbering_goes_on_from_where_it_got();
    void many_same_names_copy_through_a_walk();
    void free_number_search_data();
    void free_number_search();
    void copies_again_into_a_full_folder_data();
    void copies_again_into_a_full_folder();
    void hidden_characters_in_names_data();
    void hidden_characters_in_names();
    void contiguous_entries_copy_in_one_piece();
    void save_files_walks_a_folder();

private:
    QString fresh_destination();

    test_support::CardImageBuilder card;
    std::unique_ptr<recovered_card::ErrorSink> sink;
    std::unique_ptr<recovered_card::Volume> volume;
    QTemporaryDir work;
    int destinations = 0;
    dir_t* hostile = nullptr;
};

void RecoveredCopyTest::initTestCase()
{
    install_tw_file_engine();
    card.set_size(8 << 20).set_fat(12)
        .add_jpeg("IMG.JPG", QSize(320, 240), 1)
        .add_file("DATA", "plain bytes")
        .add_jpeg("DCIM/100CANON/IMG.JPG", QSize(320, 240), 2)
        .add_file("DCIM/100CANON/CLIP.MOV", QByteArray(3000, 'm'))
        .make_folder("EMPTY");
    sink = std::make_unique<recovered_card::ErrorSink>();
    volume = std::make_unique<recovered_card::Volume>();
    const QString error = volume->open(card);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(work.isValid());
    // Hand-patched names go below this folder.
    hostile = renamed_copy(&root, child_named(&root, "EMPTY"), "HOSTILE");
}

void RecoveredCopyTest::cleanupTestCase()
{
    volume.reset();
    sink.reset();
}

void RecoveredCopyTest::init()
{
    sink->errors.clear();
    sink->messages.clear();
    sink->answer = 0;
}

QString RecoveredCopyTest::fresh_destination()
{
    const QString path = work.filePath(QStringLiteral("dest%1/out").arg(++destinations));
    QDir().mkpath(path);
    return path;
}

void RecoveredCopyTest::call_lists_stop_at_the_first_result()
{
    Counter target;
    QCOMPARE(SCalls<IDirFile>().run(&target), 0);
    SCalls<IDirFile> calls{SCall<IDirFile>(&IDirFile::thumbnailize, {}),
                           SCall<IDirFile>(&IDirFile::save, {QString("x"), true}),
                           SCall<IDirFile>(&IDirFile::thumbnailize, {})};
    target.fail_at = 2;
    QCOMPARE(calls.run(&target), 5);
    QCOMPARE(target.calls, 2);
    target.calls = 0;
    target.fail_at = -1;
    QCOMPARE(calls.run(&target), 0);
    QCOMPARE(target.calls, 3);
    // The list given is the very value the operation receives.
    QCOMPARE(calls.at(1).args.toList().value(0).toString(), QStringLiteral("x"));
}

void RecoveredCopyTest::flat_copies_get_numbered_variants()
{
    const QString dest = fresh_destination();
    QCOMPARE(VFile("tidewhistle:/IMG.JPG").save(args(dest, false)), 0);
    QCOMPARE(VFile("tidewhistle:/IMG.JPG").save(args(dest, false)), 0);
    QCOMPARE(VFile("tidewhistle:/DCIM/100CANON/IMG.JPG").save(args(dest, false)), 0);
    QCOMPARE(VFile("tidewhistle:/DATA").save(args(dest, false)), 0);
    QCOMPARE(VFile("tidewhistle:/DATA").save(args(dest, false)), 0);
    QCOMPARE(tree_of(dest), QStringList({"DATA", "DATA (1)", "IMG (1).JPG", "IMG (2).JPG", "IMG.JPG"}));
    QCOMPARE(read_all(dest + "/IMG.JPG"), card.contents("IMG.JPG"));
    QCOMPARE(read_all(dest + "/IMG (2).JPG"), card.contents("DCIM/100CANON/IMG.JPG"));
    QCOMPARE(read_all(dest + "/DATA (1)"), QByteArray("plain bytes"));
    QVERIFY(sink->errors.isEmpty());
    // A file made from a node copy is saved under its display name.
    VFile copy(*child_named(&root, "DATA"));
    QCOMPARE(copy.save(args(dest, true)), 0);
    QVERIFY(QFileInfo::exists(dest + "/DATA (2)"));
}

void RecoveredCopyTest::folders_follow_the_fat_path()
{
    const QString dest = fresh_destination();
    for (const char* folder : {"tidewhistle:/DCIM", "tidewhistle:/DCIM/100CANON", "tidewhistle:/EMPTY"})
        QCOMPARE(VDir(QString::fromLatin1(folder)).save(args(dest, true)), 0);
    QCOMPARE(VFile("tidewhistle:/DCIM/100CANON/IMG.JPG").save(args(dest, true)), 0);
    QCOMPARE(VFile("tidewhistle:/DCIM/100CANON/CLIP.MOV").save(args(dest, true)), 0);
    QCOMPARE(tree_of(dest), QStringList({"DCIM", "DCIM/100CANON", "DCIM/100CANON/CLIP.MOV",
                                         "DCIM/100CANON/IMG.JPG", "EMPTY"}));
    QCOMPARE(read_all(dest + "/DCIM/100CANON/CLIP.MOV"), QByteArray(3000, 'm'));
    // "Create folders" off: folders make nothing below the destination.
    const QString flat = fresh_destination();
    QCOMPARE(VDir(QStringLiteral("tidewhistle:/DCIM")).save(args(flat, false)), 0);
    QVERIFY(tree_of(flat).isEmpty());
}

void RecoveredCopyTest::copies_are_ordinary_files()
{
    const QString dest = fresh_destination();
    QCOMPARE(VFile("tidewhistle:/DATA").save(args(dest, false)), 0);
    struct stat st;
    QCOMPARE(::lstat(QFile::encodeName(dest + "/DATA").constData(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(st.st_mode & 07777, mode_t(0666 & ~mask));
    // No temporary stays behind.
    QCOMPARE(tree_of(dest), QStringList({"DATA"}));
}

void RecoveredCopyTest::sanitised_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "IMG_0001.JPG" << "IMG_0001.JPG";
    QTest::newRow("dot") << "." << "UNNAMED";
    QTest::newRow("dot-dot") << ".." << "UNNAMED";
    QTest::newRow("empty") << "" << "UNNAMED";
    QTest::newRow("backslashes") << "..\\..\\x" << ".._.._x";
    QTest::newRow("slash") << "a/b" << "a_b";
    QTest::newRow("control characters") << QString("a\x01" "b\x1f" "c\x7f") << "a_b_c_";
    QTest::newRow("NUL") << QString(QChar(0)) + "x" << "_x";
    QTest::newRow("dot file stays a name") << ".hidden" << ".hidden";
    // Characters that turn the text around: "IMG_<U+202E>gpj.exe" reads as
    // "IMG_exe.jpg".
    QTest::newRow("direction controls")
        << QString::fromUtf16(u"IMG_\u202Egpj.exe \u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061C")
        << "IMG__gpj.exe ___________";
    // Characters that show as nothing or break the line: one "_" each, also
    // a tag character beyond U+FFFF.
    QTest::newRow("other format characters") << QString::fromUtf16(u"a\u200Db\u00ADc") << "a_b_c";
    QTest::newRow("paragraph separator") << QString::fromUtf16(u"IMG_0002.jpg\u2029.sh") << "IMG_0002.jpg_.sh";
    QTest::newRow("tag character") << QString::fromUtf16(u"a\U000E0041b") << "a_b";
    QTest::newRow("letters beyond U+FFFF stay") << QString::fromUtf16(u"\U0001F600.JPG")
                                                << QString::fromUtf16(u"\U0001F600.JPG");
    QTest::newRow("accents and joined scripts stay") << QString::fromUtf16(u"\u00E9t\u00E9 \u0645\u0631\u062D\u0628\u0627")
                                                     << QString::fromUtf16(u"\u00E9t\u00E9 \u0645\u0631\u062D\u0628\u0627");
}

void RecoveredCopyTest::sanitised_names()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(sanitize_file_name(name), expected);
}

void RecoveredCopyTest::target_path_stays_inside_data()
{
    QTest::addColumn<QStringList>("components");
    QTest::addColumn<QString>("expected"); // relative to the destination
    QTest::newRow("none") << QStringList() << "";
    QTest::newRow("fat path") << QStringList({"DCIM", "100CANON"}) << "DCIM/100CANON";
    QTest::newRow("dot-dot") << QStringList({"..", ".."}) << "UNNAMED/UNNAMED";
    QTest::newRow("backslash path") << QStringList({"..\\..\\x"}) << ".._.._x";
    QTest::newRow("slash inside") << QStringList({"a/b", "/etc"}) << "a_b/_etc";
    QTest::newRow("empty and dot") << QStringList({"", "."}) << "UNNAMED/UNNAMED";
}

void RecoveredCopyTest::target_path_stays_inside()
{
    QFETCH(QStringList, components);
    QFETCH(QString, expected);
    const QString dest = fresh_destination();
    QDir target;
    QVERIFY(make_target_path(target, dest, components));
    QCOMPARE(QDir(dest).relativeFilePath(target.path()), expected.isEmpty() ? QString(".") : expected);
    QVERIFY(QFileInfo(target.path()).isDir());
    QVERIFY(QFileInfo(target.path()).canonicalFilePath().startsWith(QFileInfo(dest).canonicalFilePath()));
}

void RecoveredCopyTest::nothing_is_made_on_the_card_data()
{
    QTest::addColumn<bool>("on_card");       // the test's folders lie on the card
    QTest::addColumn<QString>("destination"); // below the test's folder
    QTest::addColumn<QStringList>("components");
    QTest::newRow("a destination to be made on the card") << true << "new/deeper" << QStringList();
    QTest::newRow("the card's folders below a destination on it") << true << "" << QStringList{"DCIM", "100CANON"};
    QTest::newRow("both") << true << "new" << QStringList{"DCIM"};
    QTest::newRow("a destination to be made off the card") << false << "new/deeper" << QStringList{"DCIM"};
}

// Every folder is judged before anything is made inside it: a copy refused
// on the card has made nothing there. Over a fake machine whose card sdz1
// has the numbers of the test's own folders (or, off the card, numbers no
// folder has).
void RecoveredCopyTest::nothing_is_made_on_the_card()
{
    QFETCH(bool, on_card);
    QFETCH(QString, destination);
    QFETCH(QStringList, components);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString folders = base + QStringLiteral("/folders");
    QVERIFY(QDir().mkpath(folders));
    struct stat info;
    QVERIFY(::stat(QFile::encodeName(folders).constData(), &info) == 0);
    const int other_major = int(major(info.st_dev)) == 250 ? 251 : 250;
    test_support::FakeMachine machine(base + QStringLiteral("/machine"));
    machine.disk(QStringLiteral("sdz"), QStringLiteral("pci0/usb1/1-1"), 131072, true, other_major, 0);
    machine.partition(QStringLiteral("sdz"), QStringLiteral("sdz1"), 131000,
                      on_card ? int(major(info.st_dev)) : other_major, on_card ? int(minor(info.st_dev)) : 1);
    machine.mounts({});
    machine.install();
    const auto uninstall = qScopeGuard([] { test_support::FakeMachine::uninstall(); });

    CardFolderGuard guard(test_support::make_drive(QStringLiteral("sdz1"), VDrive::LogicalDrive, true,
                                                   QStringLiteral("FAT32")));
    const QString dest = destination.isEmpty() ? folders : folders + QLatin1Char('/') + destination;
    QDir target;
    QString refusal;
    errno = 0;
    const bool made = make_target_path(target, dest, components, &refusal);
    if (on_card) {
        QVERIFY(!made);
        QCOMPARE(errno, EACCES);
        QVERIFY2(refusal.contains(QStringLiteral("on the card being recovered")), qPrintable(refusal));
        QCOMPARE(tree_of(folders), QStringList());
    } else {
        QVERIFY2(made, qPrintable(refusal));
        QCOMPARE(target.path(), dest + QLatin1Char('/') + components.join(QLatin1Char('/')));
        QVERIFY(QFileInfo(target.path()).isDir());
    }
}

void RecoveredCopyTest::hostile_card_names_stay_inside_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::newRow("dot-dot") << ".." << "..";
    QTest::newRow("dot") << "." << ".";
    QTest::newRow("backslash climb") << "..\\..\\x" << "..\\..\\y.JPG";
    QTest::newRow("slash") << "a/b" << "/etc/passwd";
    QTest::newRow("control characters") << QString("c\x01\x1b[2J") << QString("f\x07\x0a.JPG");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("300 accented letters") << QString(300, QChar(0xE9)) << QString(300, QChar(0xE9)) + ".JPG";
}

void RecoveredCopyTest::hostile_card_names_stay_inside()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    const dir_t* source = child_named(&root, "IMG.JPG");
    QVERIFY(source && hostile);
    hostile->clear_children();
    dir_t* hostile_folder = renamed_copy(hostile, child_named(&root, "EMPTY"), folder.toStdString());
    renamed_copy(hostile_folder, source, file.toStdString());
    renamed_copy(hostile_folder, source, file.toStdString());
    renamed_copy(hostile, source, file.toStdString());

    const QString dest = fresh_destination();
    const QString outside = QFileInfo(dest).path();
    QFile sentinel(outside + "/sentinel");
    QVERIFY(sentinel.open(QIODevice::WriteOnly));
    sentinel.write("keep");
    sentinel.close();

    // The entries as a visit meets them, folders before their files.
    const QStringList names = tw_entry_names(hostile);
    QCOMPARE(names.size(), 2);
    const QString folder_path = QStringLiteral("tidewhistle:/HOSTILE/") + names.at(0);
    QCOMPARE(VDir(QStringLiteral("tidewhistle:/HOSTILE")).save(args(dest, true)), 0);
    QCOMPARE(VDir(folder_path).save(args(dest, true)), 0);
    for (const QString& name : tw_entry_names(hostile_folder))
        QCOMPARE(VFile(folder_path + "/" + name).save(args(dest, true)), 0);
    QCOMPARE(VFile(QStringLiteral("tidewhistle:/HOSTILE/") + names.at(1)).save(args(dest, true)), 0);
    // And once more flat, from a node copy.
    QCOMPARE(VFile(*hostile->child(1)).save(args(dest, false)), 0);
    hostile->clear_children();
    QVERIFY2(sink->errors.isEmpty(), qPrintable(sink->errors.value(0).message));

    // Nothing outside changed; every file inside holds the card's bytes.
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"out", "sentinel"}));
    QCOMPARE(read_all(outside + "/sentinel"), QByteArray("keep"));
    const QString canonical = QFileInfo(dest).canonicalFilePath() + "/";
    int files = 0;
    for (const QString& entry : tree_of(dest)) {
        const QFileInfo info(dest + "/" + entry);
        QVERIFY2(info.canonicalFilePath().startsWith(canonical), qPrintable(entry));
        QVERIFY(!info.isSymLink());
        for (const QString& part : entry.split('/')) {
            QVERIFY(part != "." && part != ".." && !part.isEmpty());
            QVERIFY(part.toUtf8().size() <= max_name_bytes);
            for (const QChar c : part)
                QVERIFY(c.unicode() >= 0x20 && c != QLatin1Char('\\'));
        }
        if (info.isFile()) {
            ++files;
            QCOMPARE(read_all(info.filePath()), card.contents("IMG.JPG"));
        }
    }
    QCOMPARE(files, 4);
}

void RecoveredCopyTest::link_in_the_destination_is_not_followed()
{
    // A link where a card folder's folder would go is never followed: it
    // takes the name as a file would, and the folder gets the next one.
    const QString dest = fresh_destination();
    const QString elsewhere = work.filePath("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QFile::link(elsewhere, dest + "/DCIM"));
    sink->answer = -14;
    QCOMPARE(VFile("tidewhistle:/DCIM/100CANON/IMG.JPG").save(args(dest, true)), 0);
    QVERIFY2(sink->errors.isEmpty(), qPrintable(sink->errors.value(0).message));
    QVERIFY(tree_of(elsewhere).isEmpty());
    QVERIFY(QFileInfo(dest + "/DCIM").isSymLink());
    QCOMPARE(read_all(dest + "/DCIM (1)/100CANON/IMG.JPG"), card.contents("DCIM/100CANON/IMG.JPG"));
}

void RecoveredCopyTest::folder_names_taken_by_files_data()
{
    QTest::addColumn<QStringList>("card");      // below HOSTILE, in order: "F:NAME" a file, "D:NAME" a folder
    QTest::addColumn<QStringList>("before");    // in the destination: "F:PATH" a file, "L:PATH" a link
    QTest::addColumn<int>("copies");
    QTest::addColumn<QStringList>("expected");  // the destination's files afterwards, the ones there before included
    const QStringList two_pictures{"F:MIX/DCIM/A.JPG", "F:MIX/DCIM/B.JPG"};
    QTest::newRow("a card file, then a card folder of its name")
        << QStringList{"D:MIX", "F:MIX/DCIM", "D:MIX/DCIM", "F:MIX/DCIM/A.JPG", "F:MIX/DCIM/B.JPG"} << QStringList{}
        << 1 << QStringList{"HOSTILE/MIX/DCIM", "HOSTILE/MIX/DCIM (1)/A.JPG", "HOSTILE/MIX/DCIM (1)/B.JPG"};
    QTest::newRow("a card folder, then a card file of its name")
        << QStringList{"D:MIX", "D:MIX/DCIM", "F:MIX/DCIM/A.JPG", "F:MIX/DCIM/B.JPG", "F:MIX/DCIM"} << QStringList{}
        << 1 << QStringList{"HOSTILE/MIX/DCIM (1)", "HOSTILE/MIX/DCIM/A.JPG", "HOSTILE/MIX/DCIM/B.JPG"};
    QTest::newRow("the destination holds a file of the folder's name")
        << QStringList{"D:MIX", "D:MIX/DCIM", "F:MIX/DCIM/A.JPG", "F:MIX/DCIM/B.JPG"} << QStringList{"F:HOSTILE"}
        << 1 << QStringList{"HOSTILE", "HOSTILE (1)/MIX/DCIM/A.JPG", "HOSTILE (1)/MIX/DCIM/B.JPG"};
    QTest::newRow("the destination holds files of the name and its first variant")
        << QStringList{"D:MIX", "F:MIX/A.JPG"} << QStringList{"F:HOSTILE", "F:HOSTILE (1)"} << 1
        << QStringList{"HOSTILE", "HOSTILE (1)", "HOSTILE (2)/MIX/A.JPG"};
    QTest::newRow("the destination holds a link of the folder's name")
        << QStringList{"D:MIX", "F:MIX/A.JPG"} << QStringList{"L:HOSTILE"} << 1
        << QStringList{"HOSTILE", "HOSTILE (1)/MIX/A.JPG"};
    QTest::newRow("a second copy goes into the folder the first one made")
        << QStringList{"D:MIX", "F:MIX/A.JPG"} << QStringList{"F:HOSTILE"} << 2
        << QStringList{"HOSTILE", "HOSTILE (1)/MIX/A (1).JPG", "HOSTILE (1)/MIX/A.JPG"};
}

// A folder whose name is taken by a file (on the card or in the destination)
// gets the next free name, as a file does, and its files are copied there;
// the file that was there is left as it was.
void RecoveredCopyTest::folder_names_taken_by_files()
{
    QFETCH(QStringList, card);
    QFETCH(QStringList, before);
    QFETCH(int, copies);
    QFETCH(QStringList, expected);
    const dir_t* file_source = child_named(&root, "DATA");
    const dir_t* folder_source = child_named(&root, "EMPTY");
    QVERIFY(file_source && folder_source && hostile);
    hostile->clear_children();
    QHash<QString, dir_t*> folders{{QString(), hostile}};
    for (const QString& item : card) {
        const QString path = item.mid(2);
        dir_t* parent = folders.value(QFileInfo(path).path() == "." ? QString() : QFileInfo(path).path());
        QVERIFY2(parent, qPrintable(item));
        const std::string name = QFileInfo(path).fileName().toStdString();
        if (item.startsWith("D:"))
            folders.insert(path, renamed_copy(parent, folder_source, name));
        else
            renamed_copy(parent, file_source, name);
    }
    const QString dest = fresh_destination();
    const QString elsewhere = work.filePath(QStringLiteral("elsewhere%1").arg(destinations));
    QVERIFY(QDir().mkpath(elsewhere));
    for (const QString& item : before) {
        const QString path = dest + "/" + item.mid(2);
        if (item.startsWith("L:")) {
            QVERIFY(QFile::link(elsewhere, path));
            continue;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the user's");
    }

    sink->answer = -14;
    for (int i = 0; i < copies; ++i)
        QCOMPARE(VDir(QStringLiteral("tidewhistle:/HOSTILE")).save_files(dest, true), 0);
    hostile->clear_children();
    QVERIFY2(sink->errors.isEmpty(), qPrintable(sink->errors.value(0).message));
    QStringList files;
    for (const QString& entry : tree_of(dest))
        if (!QFileInfo(dest + "/" + entry).isDir() || QFileInfo(dest + "/" + entry).isSymLink())
            files << entry;
    QCOMPARE(files, expected);
    for (const QString& item : before)
        if (item.startsWith("F:"))
            QCOMPARE(read_all(dest + "/" + item.mid(2)), QByteArray("the user's"));
    for (const QString& file : files)
        if (file.endsWith(".JPG"))
            QCOMPARE(read_all(dest + "/" + file), QByteArray("plain bytes"));
    QVERIFY(tree_of(elsewhere).isEmpty());
}

void RecoveredCopyTest::failing_destination_reports_once()
{
    // The destination is a file: no folder can be made there.
    const QString dest = work.filePath("a-file");
    QFile blocker(dest);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    sink->answer = -14; // the interface stops the visit
    QCOMPARE(VFile("tidewhistle:/DCIM/100CANON/IMG.JPG").save(args(dest, true)), -14);
    QCOMPARE(sink->errors.size(), 1);
    QCOMPARE(sink->errors.first().data.toString(), QStringLiteral("100CANON"));
    QCOMPARE(VDir(QStringLiteral("tidewhistle:/DCIM")).save(args(dest, true)), -14);
    QCOMPARE(sink->errors.size(), 2);
    QCOMPARE(sink->errors.last().data.toString(), QStringLiteral("DCIM"));
    // Go on: the answer 0 lets the visit continue.
    sink->answer = 0;
    QCOMPARE(VFile("tidewhistle:/DATA").save(args(dest, false)), 0);
    QCOMPARE(sink->errors.size(), 3);
    QCOMPARE(sink->errors.last().data.toString(), QString());
    QCOMPARE(QFileInfo(dest).size(), qint64(0));
}

void RecoveredCopyTest::failed_copy_leaves_nothing()
{
    dir_t* node = child_named(&root, "DATA");
    QVERIFY(node);
    const std::uint32_t real = node->size();
    node->set_size(200000); // the chain is one cluster long
    sink->answer = -14;
    const QString dest = fresh_destination();
    QCOMPARE(VFile("tidewhistle:/DATA").save(args(dest, false)), -14);
    node->set_size(real);
    QCOMPARE(sink->errors.size(), 1);
    QCOMPARE(sink->errors.first().data.toString(), QStringLiteral("DATA"));
    QVERIFY(tree_of(dest).isEmpty());
}

void RecoveredCopyTest::unique_names_are_bounded()
{
    const QString dest = fresh_destination();
    QDir folder(dest);
    QString name = "N.JPG";
    QCOMPARE(unique_file_name(folder, name), QStringLiteral("N.JPG"));
    QCOMPARE(name, QStringLiteral("N.JPG"));
    // The name is reserved: the next call sees it taken.
    QString again = "N.JPG";
    QCOMPARE(unique_file_name(folder, again), QStringLiteral("N (1).JPG"));
    QString plain = "README";
    QCOMPARE(unique_file_name(folder, plain), QStringLiteral("README"));
    plain = "README";
    QCOMPARE(unique_file_name(folder, plain), QStringLiteral("README (1)"));
    // A folder counts as taken too.
    QVERIFY(folder.mkdir("SUB"));
    QString sub = "SUB";
    QCOMPARE(unique_file_name(folder, sub), QStringLiteral("SUB (1)"));
    // Long names stay within the limit with their number and extension.
    QString longest = sanitize_file_name(QString(300, QChar(0xE9)) + ".JPG");
    QVERIFY(longest.toUtf8().size() <= max_name_bytes);
    QVERIFY(longest.endsWith(".JPG"));
    const QString first = unique_file_name(folder, longest);
    QString second_name = first;
    const QString second = unique_file_name(folder, second_name);
    QVERIFY(second.endsWith(" (1).JPG"));
    QVERIFY(second.toUtf8().size() <= max_name_bytes);
    // A folder that cannot be written fails at once, with its error.
    int error = 0;
    QString missing = "X";
    QVERIFY(unique_file_name(QDir(dest + "/nowhere"), missing, &error).isNull());
    QCOMPARE(error, ENOENT);
}

void RecoveredCopyTest::numbering_goes_on_from_where_it_got()
{
    const QString dest = fresh_destination();
    const QDir folder(dest);
    // Names in the folder before the copy, not made by it.
    QFile stranger(dest + "/IMG (3).JPG");
    QVERIFY(stranger.open(QIODevice::WriteOnly));
    stranger.write("keep");
    stranger.close();
    QVERIFY(folder.mkdir("IMG (5).JPG"));

    // Every name tried, through a take that creates it as the default does.
    int tries = 0;
    const TakeFileName take = [&](const QByteArray& name) {
        ++tries;
        return reserve_file_name(QFile::encodeName(dest).constData(), name.constData());
    };
    const UniqueNameMemory memory;
    QStringList names;
    for (int i = 0; i < 300; ++i) {
        QString name = "IMG.JPG";
        names << unique_file_name(folder, name, nullptr, take);
        // A name the copy is about to reach is taken meanwhile by another.
        if (i == 100)
            QVERIFY(QFile(dest + "/IMG (103).JPG").open(QIODevice::WriteOnly));
    }
    QStringList expected{"IMG.JPG", "IMG (1).JPG", "IMG (2).JPG", "IMG (4).JPG"};
    for (int n = 6; expected.size() < 300; ++n)
        if (n != 103)
            expected << QStringLiteral("IMG (%1).JPG").arg(n);
    QCOMPARE(names, expected);
    // One try per name, and one more for each name found taken: the 300th
    // file does not try the 299 names before it again.
    QCOMPARE(tries, 300 + 3);
    QCOMPARE(read_all(dest + "/IMG (3).JPG"), QByteArray("keep"));
    // Other names keep their own numbering.
    QString other = "IMG.jpg";
    QCOMPARE(unique_file_name(folder, other, nullptr, take), QStringLiteral("IMG.jpg"));
    other = "IMG.jpg";
    QCOMPARE(unique_file_name(folder, other, nullptr, take), QStringLiteral("IMG (1).jpg"));

    // More files of one name than a search once tried: the numbering goes on.
    QSet<QString> taken_names;
    const TakeFileName in_memory = [&](const QByteArray& name) {
        return taken_names.contains(QString::fromUtf8(name)) ? EEXIST : (taken_names.insert(QString::fromUtf8(name)), 0);
    };
    QString last;
    for (int i = 0; i <= 10001; ++i) {
        QString name = "MANY.JPG";
        last = unique_file_name(folder, name, nullptr, in_memory);
    }
    QCOMPARE(last, QStringLiteral("MANY (10001).JPG"));
}

void RecoveredCopyTest::many_same_names_copy_through_a_walk()
{
    // A damaged card: 120 entries of one name in one folder.
    const dir_t* source = child_named(&root, "IMG.JPG");
    QVERIFY(source && hostile);
    hostile->clear_children();
    dir_t* folder = renamed_copy(hostile, child_named(&root, "EMPTY"), "100CANON");
    for (int i = 0; i < 120; ++i)
        renamed_copy(folder, source, "IMG.JPG");
    const QString dest = fresh_destination();
    QVERIFY(QDir().mkpath(dest + "/HOSTILE/100CANON"));
    QFile stranger(dest + "/HOSTILE/100CANON/IMG (2).JPG");
    QVERIFY(stranger.open(QIODevice::WriteOnly));
    stranger.write("keep");
    stranger.close();

    QCOMPARE(VDir(QStringLiteral("tidewhistle:/HOSTILE")).save_files(dest, true), 0);
    hostile->clear_children();
    QVERIFY2(sink->errors.isEmpty(), qPrintable(sink->errors.value(0).message));
    // The 120 copies and the file that was there.
    QStringList expected{"HOSTILE", "HOSTILE/100CANON", "HOSTILE/100CANON/IMG.JPG"};
    for (int n = 1; n <= 120; ++n)
        expected << QStringLiteral("HOSTILE/100CANON/IMG (%1).JPG").arg(n);
    expected.sort();
    QCOMPARE(tree_of(dest), expected);
    QCOMPARE(read_all(dest + "/HOSTILE/100CANON/IMG (2).JPG"), QByteArray("keep"));
    QCOMPARE(read_all(dest + "/HOSTILE/100CANON/IMG (1).JPG"), card.contents("IMG.JPG"));
    QCOMPARE(read_all(dest + "/HOSTILE/100CANON/IMG (120).JPG"), card.contents("IMG.JPG"));

    // A second copy into the same folder goes on after the first.
    hostile->clear_children();
    folder = renamed_copy(hostile, child_named(&root, "EMPTY"), "100CANON");
    renamed_copy(folder, source, "IMG.JPG");
    QCOMPARE(VDir(QStringLiteral("tidewhistle:/HOSTILE")).save_files(dest, true), 0);
    hostile->clear_children();
    QVERIFY(QFileInfo::exists(dest + "/HOSTILE/100CANON/IMG (121).JPG"));
    QCOMPARE(tree_of(dest).size(), expected.size() + 1);
}

void RecoveredCopyTest::free_number_search_data()
{
    QTest::addColumn<QList<int>>("taken");   // runs of numbers in use: first, count, first, count...
    QTest::addColumn<QList<int>>("refused"); // numbers that look free but cannot be taken
    QTest::addColumn<int>("first");          // where the search starts
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("most_calls");     // takes and looks together
    QTest::newRow("nothing taken") << QList<int>{} << QList<int>{} << 0 << 0 << 1;
    QTest::newRow("a few taken: one try each, as always")
        << QList<int>{0, 3} << QList<int>{} << 0 << 3 << 4;
    QTest::newRow("a gap among the first names is found")
        << QList<int>{0, 5, 6, 10} << QList<int>{} << 0 << 5 << 6;
    // A second copy of a card of 10,100 files of one name: a few dozen
    // calls, not one try for each name in use.
    QTest::newRow("10,100 taken") << QList<int>{0, 10100} << QList<int>{} << 0 << 10100 << 50;
    QTest::newRow("20,200 taken") << QList<int>{0, 20200} << QList<int>{} << 0 << 20200 << 52;
    QTest::newRow("starting where a walk got to") << QList<int>{0, 5000} << QList<int>{} << 4990 << 5000 << 12;
    // Runs that end just past a doubling probe: the halving's last step
    // must land on the first free number, not one beside it.
    QTest::newRow("0..120 taken") << QList<int>{0, 121} << QList<int>{} << 0 << 121 << 24;
    QTest::newRow("0..4,096 taken") << QList<int>{0, 4097} << QList<int>{} << 0 << 4097 << 34;
    // Names that look free yet cannot be taken (changed meanwhile, or
    // folding onto a taken one): the search goes on past them.
    QTest::newRow("looks free, is not") << QList<int>{0, 100} << QList<int>{100, 101, 102} << 0 << 103 << 40;
}

void RecoveredCopyTest::free_number_search()
{
    QFETCH(QList<int>, taken);
    QFETCH(QList<int>, refused);
    QFETCH(int, first);
    QFETCH(int, expected);
    QFETCH(int, most_calls);
    const auto in_a_run = [&](int n) {
        for (int i = 0; i + 1 < taken.size(); i += 2)
            if (n >= taken[i] && n - taken[i] < taken[i + 1])
                return true;
        return false;
    };
    int calls = 0;
    int error = -1;
    const int found = take_first_free_number(
        first, [&](int n) { return ++calls, in_a_run(n) || refused.contains(n) ? EEXIST : 0; },
        [&](int n) { return ++calls, in_a_run(n); }, &error);
    QCOMPARE(found, expected);
    QCOMPARE(error, 0);
    QVERIFY2(calls <= most_calls, qPrintable(QString::number(calls)));

    // Every number in use, up to the largest, or an error: a failure soon,
    // never a wrong number.
    QCOMPARE(take_first_free_number(0, [](int) { return EEXIST; }, [](int) { return true; }, &error), -1);
    QCOMPARE(error, EEXIST);
    QCOMPARE(take_first_free_number(0, [](int) { return EACCES; }, [](int) { return false; }, &error), -1);
    QCOMPARE(error, EACCES);
}

void RecoveredCopyTest::copies_again_into_a_full_folder_data()
{
    QTest::addColumn<int>("copies");
    QTest::newRow("a second copy") << 2;
    QTest::newRow("a third copy") << 3;
}

// A damaged card of 10,100 files of one name, copied again and again into
// one folder: every file is copied each time, numbered after those already
// there.
void RecoveredCopyTest::copies_again_into_a_full_folder()
{
    QFETCH(int, copies);
    constexpr int files = 10100;
    const dir_t* source = child_named(&root, "DATA");
    QVERIFY(source && hostile);
    hostile->clear_children();
    dir_t* folder = renamed_copy(hostile, child_named(&root, "EMPTY"), "100CANON");
    for (int i = 0; i < files; ++i)
        renamed_copy(folder, source, "IMG_0001.JPG");
    const QString dest = fresh_destination();
    // The first failure ends the walk.
    sink->answer = -14;
    for (int i = 0; i < copies; ++i)
        QCOMPARE(VDir(QStringLiteral("tidewhistle:/HOSTILE")).save_files(dest, true), 0);
    hostile->clear_children();
    QVERIFY2(sink->errors.isEmpty(), qPrintable(sink->errors.value(0).message));
    const QDir copied(dest + "/HOSTILE/100CANON");
    QStringList names = copied.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(names.size(), files * copies);
    QSet<QString> expected{"IMG_0001.JPG"};
    for (int n = 1; n < files * copies; ++n)
        expected.insert(QStringLiteral("IMG_0001 (%1).JPG").arg(n));
    QCOMPARE(QSet<QString>(names.begin(), names.end()), expected);
    QCOMPARE(read_all(copied.filePath(QStringLiteral("IMG_0001 (%1).JPG").arg(files * copies - 1))),
             QByteArray("plain bytes"));
}

void RecoveredCopyTest::hidden_characters_in_names_data()
{
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QString>("spelled");
    const auto row = [](const char* what, char32_t code, const char* spelled) {
        QTest::newRow(what) << test_support::code_point_text(code) << QString::fromLatin1(spelled);
    };
    row("right-to-left override", 0x202E, "<U+202E>");
    row("zero-width space", 0x200B, "<U+200B>");
    row("zero-width non-joiner", 0x200C, "<U+200C>");
    row("zero-width joiner", 0x200D, "<U+200D>");
    row("word joiner", 0x2060, "<U+2060>");
    row("byte order mark", 0xFEFF, "<U+FEFF>");
    row("soft hyphen", 0x00AD, "<U+00AD>");
    row("combining grapheme joiner", 0x034F, "<U+034F>");
    row("Hangul filler", 0x3164, "<U+3164>");
    row("interlinear annotation anchor", 0xFFF9, "<U+FFF9>");
    row("interlinear annotation separator", 0xFFFA, "<U+FFFA>");
    row("interlinear annotation terminator", 0xFFFB, "<U+FFFB>");
    row("language tag", 0xE0001, "<U+E0001>");
    row("tag letter", 0xE0041, "<U+E0041>");
    row("cancel tag", 0xE007F, "<U+E007F>");
    row("line separator", 0x2028, "<U+2028>");
    row("paragraph separator", 0x2029, "<U+2029>");
    // Unicode's other default ignorable characters draw nothing either.
    row("variation selector 16", 0xFE0F, "<U+FE0F>");
    row("variation selector 1", 0xFE00, "<U+FE00>");
    row("variation selector 17", 0xE0100, "<U+E0100>");
    row("variation selector 256", 0xE01EF, "<U+E01EF>");
    row("Mongolian free variation selector", 0x180B, "<U+180B>");
    row("Mongolian vowel separator", 0x180E, "<U+180E>");
    row("Khmer inherent vowel aq", 0x17B4, "<U+17B4>");
    row("Khmer inherent vowel aa", 0x17B5, "<U+17B5>");
    row("Hangul choseong filler", 0x115F, "<U+115F>");
    row("halfwidth Hangul filler", 0xFFA0, "<U+FFA0>");
    row("reserved ignorable", 0xFFF0, "<U+FFF0>");
    // Qt draws nothing for it in an icon's label.
    row("object replacement character", 0xFFFC, "<U+FFFC>");
}

// Characters that show as nothing, turn the text around or break the line:
// "IMG_0002.jpg<U+2029>.sh" must not be written or shown as a picture.
// Written names hold "_" in their place; shown names spell them out.
void RecoveredCopyTest::hidden_characters_in_names()
{
    QFETCH(QString, hidden);
    QFETCH(QString, spelled);
    const dir_t* source = child_named(&root, "DATA");
    QVERIFY(source && hostile);
    hostile->clear_children();
    dir_t* folder = renamed_copy(hostile, child_named(&root, "EMPTY"), ("F" + hidden + "X").toStdString());
    renamed_copy(folder, source, ("IMG_0002.jpg" + hidden + ".sh").toStdString());
    const QString dest = fresh_destination();
    QCOMPARE(VDir(QStringLiteral("tidewhistle:/HOSTILE")).save_files(dest, true), 0);
    QVERIFY2(sink->errors.isEmpty(), qPrintable(sink->errors.value(0).message));
    QCOMPARE(tree_of(dest), QStringList({"HOSTILE", "HOSTILE/F_X", "HOSTILE/F_X/IMG_0002.jpg_.sh"}));
    QCOMPARE(read_all(dest + "/HOSTILE/F_X/IMG_0002.jpg_.sh"), QByteArray("plain bytes"));

    // As the interface shows the file: spelled out, on one line.
    const QStringList names = tw_entry_names(folder);
    QCOMPARE(names.size(), 1);
    const VFile file(QStringLiteral("tidewhistle:/HOSTILE/") + tw_entry_names(hostile).first() + "/" + names.first());
    QCOMPARE(file.fat_filename(), "IMG_0002.jpg" + hidden + ".sh");
    QCOMPARE(shown_file_name(file.fat_filename()), "IMG_0002.jpg" + spelled + ".sh");
    QCOMPARE(shown_file_name("F" + hidden + "X"), "F" + spelled + "X");
    hostile->clear_children();
}

void RecoveredCopyTest::contiguous_entries_copy_in_one_piece()
{
    // The first file on the card lies in one piece: read without the FAT.
    dir_t* node = child_named(&root, "IMG.JPG");
    QVERIFY(node);
    node->fat_copy = -1;
    const QString dest = fresh_destination();
    QCOMPARE(VFile("tidewhistle:/IMG.JPG").save(args(dest, false)), 0);
    QCOMPARE(read_all(dest + "/IMG.JPG"), card.contents("IMG.JPG"));
    // One that starts beyond the volume fails and leaves nothing.
    const int first = node->fat();
    node->set_fat(max_cluster + 100);
    sink->answer = -14;
    QCOMPARE(VFile("tidewhistle:/IMG.JPG").save(args(dest, false)), -14);
    QCOMPARE(sink->errors.size(), 1);
    QFile file("tidewhistle:/IMG.JPG");
    QVERIFY(!file.open(QIODevice::ReadOnly));
    node->set_fat(first);
    node->fat_copy = 0;
    QCOMPARE(tree_of(dest), QStringList({"IMG.JPG"}));
}

void RecoveredCopyTest::save_files_walks_a_folder()
{
    const QString dest = fresh_destination();
    QCOMPARE(VDir(QStringLiteral("tidewhistle:/DCIM")).save_files(dest, true), 0);
    QCOMPARE(tree_of(dest), QStringList({"DCIM", "DCIM/100CANON", "DCIM/100CANON/CLIP.MOV", "DCIM/100CANON/IMG.JPG"}));
    const QString flat = fresh_destination();
    QCOMPARE(VDir(QStringLiteral("tidewhistle:/DCIM")).save_files(flat, false), 0);
    QCOMPARE(tree_of(flat), QStringList({"CLIP.MOV", "IMG.JPG"}));
    QCOMPARE(read_all(flat + "/IMG.JPG"), card.contents("DCIM/100CANON/IMG.JPG"));
    // A stop answer ends the walk at the first failure.
    const QString blocker = flat + "/IMG.JPG";
    sink->answer = -14;
    QCOMPARE(VDir(QStringLiteral("tidewhistle:/DCIM")).save_files(blocker, true), -14);
    QCOMPARE(sink->errors.size(), 1);
}

QTEST_GUILESS_MAIN(RecoveredCopyTest)
#include "test_recovered_copy.moc"
