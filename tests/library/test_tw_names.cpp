// Names of the "tidewhistle:" scheme over a tree made by hand: tree paths and
// node names resolve to the right node or to nothing, hostile names fail
// cleanly, and Qt's own calls through the scheme never end the program.

#include "tree_builder.h"

#include "engine/core/shared_state.h"
#include "engine/fat/volume_state.h"
#include "library/tw_file_engine.h"
#include "library/vdir.h"
#include "library/vfile.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using tree_builder::add;

// Test case for the scheme's names over a tree built once in initTestCase; each slot checks names
// against the node pointers kept in nodes.
class TwNamesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void resolves_paths_data();
    void resolves_paths();
    void number_suffixes_data();
    void number_suffixes();
    void listing_numbers_repeated_names();
    void slash_in_a_name_never_reaches_a_folder();
    void node_names_live_with_their_file();
    void node_names_with_bad_ids_name_nothing_data();
    void node_names_with_bad_ids_name_nothing();
    void handler_declines_other_names_data();
    void handler_declines_other_names();
    void file_info_through_the_scheme();
    void fat_names();
    void fat_dates();
    void refused_operations_fail_without_ending_the_program();
    void names_are_safe_from_several_threads();

private:
    // Maps a readable key to the tree node it stands for: ":n" keys name the nth sibling of a
    // repeated name and "/" keys name nested entries. It is filled once in initTestCase and read
    // by every test, including from several threads in the last one.
    QHash<QString, dir_t*> nodes;
};

// The engine is installed before any QFileInfo or QDir call so scheme names go through it, and
// root is emptied first so every test sees exactly this tree.
void TwNamesTest::initTestCase()
{
    install_tw_file_engine();
    root.clear_children();
    nodes.insert("root", &root);
    nodes.insert("A", add(&root, "A", true, 3));
    nodes.insert("B", add(&root, "B", true, 4));
    // A second folder named B: listings call it "B:1", and resolving "B:1" must reach this node,
    // not the first.
    nodes.insert("B:1", add(&root, "B", true, 5));
    // The date and time words use FAT packing. The date (26 << 9)|(7 << 5)|14 is year 1980+26 =
    // 2006, month 7, day 14. The time (13 << 11)|(45 << 5)|15 is 13:45 plus 15 two-second units,
    // so 30 seconds. fat_dates expects this stamp back.
    nodes.insert("C", add(&root, "C.JPG", false, 6, 100, (26 << 9) | (7 << 5) | 14, (13 << 11) | (45 << 5) | 15));
    nodes.insert("B/X.JPG", add(nodes["B"], "X.JPG", false, 7, 10));
    // Eleven siblings of one name: the ninth is "010" in octal.
    dir_t* many = add(&root, "MANY", true, 8);
    nodes.insert("MANY", many);
    // Clusters 100 to 110 tell the eleven nodes apart, and key F:i matches the suffix the listing
    // gives the ith sibling.
    for (int i = 0; i < 11; ++i)
        nodes.insert(QStringLiteral("MANY/F:%1").arg(i), add(many, "F", false, 100 + i, 1));
    nodes.insert("DCIM", add(&root, "DCIM", true, 9));
    nodes.insert("DCIM/100CANON", add(nodes["DCIM"], "100CANON", true, 10));
    nodes.insert("DCIM/100CANON/IMG.JPG", add(nodes["DCIM/100CANON"], "IMG.JPG", false, 11, 5));
    // A root file whose long name holds a "/".
    nodes.insert("slash", add(&root, "B/X.JPG", false, 12, 20));
}

// Empties the shared root so the hand-made tree does not outlive this test case.
void TwNamesTest::cleanupTestCase()
{
    root.clear_children();
}

// Rows pair a name with the key of the node it must resolve to. They cover the scheme alone,
// repeated names, number suffixes in several bases, separators, and names that must resolve to
// nothing.
void TwNamesTest::resolves_paths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("node"); // key in `nodes`, empty for none

    QTest::newRow("scheme alone") << "tidewhistle:" << "root";
    QTest::newRow("scheme and slash") << "tidewhistle:/" << "root";
    // "\" is an ordinary character of a component: no entry is named so.
    QTest::newRow("backslash start") << "tidewhistle:\\" << "";
    QTest::newRow("folder") << "tidewhistle:/A" << "A";
    QTest::newRow("first of two") << "tidewhistle:/B" << "B";
    // Suffix 0 is the first of the repeated names, so "B" and "B:0" reach the same node.
    QTest::newRow("suffix 0") << "tidewhistle:/B:0" << "B";
    QTest::newRow("suffix 1") << "tidewhistle:/B:1" << "B:1";
    // Only two B folders exist, so index 2 is past the end.
    QTest::newRow("suffix 2 past the end") << "tidewhistle:/B:2" << "";
    QTest::newRow("nested") << "tidewhistle:/B/X.JPG" << "B/X.JPG";
    // Empty components between doubled slashes are skipped rather than failing the lookup.
    QTest::newRow("doubled slashes") << "tidewhistle://DCIM//100CANON/IMG.JPG" << "DCIM/100CANON/IMG.JPG";
    QTest::newRow("trailing slash") << "tidewhistle:/DCIM/" << "DCIM";
    // A suffix with a leading 0 reads as octal and one starting with 0x as hex, so 010 is 8 and
    // 0xa is 10.
    QTest::newRow("octal 010") << "tidewhistle:/MANY/F:010" << "MANY/F:8";
    QTest::newRow("hex 0xa") << "tidewhistle:/MANY/F:0xa" << "MANY/F:10";
    QTest::newRow("08 reads as 0") << "tidewhistle:/MANY/F:08" << "MANY/F:0";
    QTest::newRow("decimal 9") << "tidewhistle:/MANY/F:9" << "MANY/F:9";
    // Matching is case-sensitive: "dcim" does not reach DCIM.
    QTest::newRow("case matters") << "tidewhistle:/dcim" << "";
    QTest::newRow("unknown") << "tidewhistle:/NOPE" << "";
    // A file has no children, so any component below C.JPG names nothing.
    QTest::newRow("below a file") << "tidewhistle:/C.JPG/X" << "";
    QTest::newRow("letters as suffix") << "tidewhistle:/a:b" << "";
    QTest::newRow("letters after a real name") << "tidewhistle:/A:b" << "";
    // Negative, empty and overflowing suffixes all fail instead of wrapping or falling back to the
    // first sibling.
    QTest::newRow("negative suffix") << "tidewhistle:/A:-1" << "";
    QTest::newRow("x:-1") << "tidewhistle:/x:-1" << "";
    QTest::newRow("empty suffix") << "tidewhistle:/A:" << "";
    QTest::newRow("huge suffix") << "tidewhistle:/A:99999999999999999999999" << "";
    // "." and ".." get no special meaning here; no entry bears those names, so both paths fail.
    QTest::newRow("dot component") << "tidewhistle:/./A" << "";
    QTest::newRow("dot-dot component") << "tidewhistle:/DCIM/../A" << "";
}

// Each row is checked three ways: through resolve_tw_name, through QFileInfo::exists via Qt's
// engine, and, for names is_root_path accepts, through find_dir_by_path over the split components.
void TwNamesTest::resolves_paths()
{
    QFETCH(QString, path);
    QFETCH(QString, node);
    dir_t* expected = node.isEmpty() ? nullptr : nodes.value(node);
    // Guards against a mistyped key, which nodes.value would turn into nullptr and so make a
    // "nothing" row pass by chance.
    QVERIFY(node.isEmpty() || expected);
    QCOMPARE(resolve_tw_name(path).get(), expected);
    QCOMPARE(QFileInfo(path).exists(), expected != nullptr);
    if (is_root_path(path))
        QCOMPARE(find_dir_by_path(split_path(strip_tw_scheme(path))), expected);
}

// Rows give a component, the name left once take_number_suffix strips the suffix, the number read,
// and whether the suffix was valid.
void TwNamesTest::number_suffixes_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qulonglong>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("none") << "A" << "A" << 0ull << true;
    QTest::newRow("decimal") << "A:12" << "A" << 12ull << true;
    QTest::newRow("octal") << "A:010" << "A" << 8ull << true;
    QTest::newRow("hex") << "A:0x1F" << "A" << 31ull << true;
    QTest::newRow("08") << "A:08" << "A" << 0ull << true;
    // Only the text after the last colon is the suffix; earlier colons stay in the name.
    QTest::newRow("last colon counts") << "A:1:2" << "A:1" << 2ull << true;
    // An invalid suffix is still cut from the name, and the call returns 0.
    QTest::newRow("letters") << "a:b" << "a" << 0ull << false;
    QTest::newRow("minus") << "x:-1" << "x" << 0ull << false;
    QTest::newRow("bare 0x") << "x:0x" << "x" << 0ull << false;
}

void TwNamesTest::number_suffixes()
{
    QFETCH(QString, component);
    QFETCH(QString, name);
    QFETCH(qulonglong, number);
    QFETCH(bool, valid);
    // ok starts as the opposite of the expected answer, so the check passes only if
    // take_number_suffix writes it.
    bool ok = !valid;
    QCOMPARE(qulonglong(take_number_suffix(component, &ok)), number);
    QCOMPARE(component, name);
    QCOMPARE(ok, valid);
}

void TwNamesTest::listing_numbers_repeated_names()
{
    // Root entries come in the order they were added. The second B is listed as "B:1", and the
    // long name holding a slash as "B_X.JPG".
    const QStringList expected{"A", "B", "B:1", "C.JPG", "MANY", "DCIM", "B_X.JPG"};
    QCOMPARE(tw_entry_names(&root), expected);
    // Through QDir, unsorted: the engine's own order, nothing filtered away.
    QCOMPARE(QDir("tidewhistle:/").entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted), expected);
    // Only two root entries are files; folders are filtered out here.
    QCOMPARE(QDir("tidewhistle:/").entryList(QDir::Files, QDir::Unsorted), QStringList({"C.JPG", "B_X.JPG"}));
    QStringList many = QDir("tidewhistle:/MANY").entryList(QDir::Files, QDir::Unsorted);
    QCOMPARE(many.size(), 11);
    // The eleven identical names are listed with their suffixes, the third as "F:2".
    QCOMPARE(many.at(2), QStringLiteral("F:2"));
    // Listing a file or a missing path yields an empty list, not an error.
    QVERIFY(QDir("tidewhistle:/C.JPG").entryList().isEmpty());
    QVERIFY(QDir("tidewhistle:/NOPE").entryList().isEmpty());

    // A VDir built with no path lists the root. Its entries carry scheme paths that resolve back
    // to the same nodes, with the second B as "tidewhistle:/B:1".
    const QFileInfoList infos = VDir().fat_entryInfoList();
    QCOMPARE(infos.size(), expected.size());
    QCOMPARE(infos.at(2).filePath(), QStringLiteral("tidewhistle:/B:1"));
    QVERIFY(infos.at(2).isDir());
    QCOMPARE(resolve_tw_name(infos.at(2).filePath()).get(), nodes["B:1"]);
}

void TwNamesTest::slash_in_a_name_never_reaches_a_folder()
{
    dir_t* slash = nodes["slash"];
    // The slash shows as "_", so the displayed name can't be split into B and X.JPG.
    QCOMPARE(dir_display_name(slash), QStringLiteral("B_X.JPG"));
    QCOMPARE(resolve_tw_name("tidewhistle:/B_X.JPG").get(), slash);
    QCOMPARE(resolve_tw_name("tidewhistle:/B/X.JPG").get(), nodes["B/X.JPG"]);
    // Its node name resolves to the node itself, not to anything in B.
    VFile file(*slash);
    QVERIFY(file.fileName().startsWith("tidewhistle:*/B_X.JPG:0x"));
    QCOMPARE(file.node()->fat(), 12);
    // The FAT full name of a node name is the display name alone, with an empty directory, since
    // the name carries no path.
    QCOMPARE(file.fat_fullname(), QStringLiteral("B_X.JPG"));
    QVERIFY(file.fat_dirname().isEmpty());
}

// Node names are registered while their VFile lives and must stop resolving once it is gone.
void TwNamesTest::node_names_live_with_their_file()
{
    const int before = registered_node_count();
    QString name;
    {
        VFile file(*nodes["DCIM/100CANON/IMG.JPG"]);
        name = file.fileName();
        QVERIFY(is_any_dir_path(name));
        // Making the VFile registers exactly one node.
        QCOMPARE(registered_node_count(), before + 1);
        const std::shared_ptr<dir_t> node = file.node();
        QVERIFY(node);
        // A copy, not the tree's node.
        QVERIFY(node.get() != nodes["DCIM/100CANON/IMG.JPG"]);
        // The copy keeps the cluster 11 given in initTestCase.
        QCOMPARE(node->fat(), 11);
        QVERIFY(QFileInfo(name).exists());
        QCOMPARE(QFileInfo(name).size(), qint64(5));
        QVERIFY(file.is_tw_file());
        QCOMPARE(file.fat_filename(), QStringLiteral("IMG.JPG"));
    }
    // Destroying the VFile drops the registration, so the name resolves to nothing, QFileInfo
    // reports no file, and opening it fails.
    QCOMPARE(registered_node_count(), before);
    QVERIFY(!resolve_tw_name(name));
    QVERIFY(!QFileInfo(name).exists());
    QFile stale(name);
    QVERIFY(!stale.open(QIODevice::ReadOnly));
}

// Rows are node names whose id is unknown, zero, missing its 0x, not hex, too long or absent.
void TwNamesTest::node_names_with_bad_ids_name_nothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown id") << "tidewhistle:*/IMG.JPG:0xffffffff";
    QTest::newRow("id 0") << "tidewhistle:*/IMG.JPG:0x0";
    QTest::newRow("no 0x") << "tidewhistle:*/IMG.JPG:12";
    QTest::newRow("negative") << "tidewhistle:*/x:-1";
    QTest::newRow("letters") << "tidewhistle:*/a:b";
    QTest::newRow("not hex") << "tidewhistle:*/a:0xzz";
    // Nineteen hex digits are more than 64 bits can hold.
    QTest::newRow("too long") << "tidewhistle:*/a:0x123456789abcdef0123";
    QTest::newRow("no colon") << "tidewhistle:*/IMG.JPG";
    QTest::newRow("empty") << "tidewhistle:*/";
}

// Each name must fail the same way along every path: resolution, QFileInfo (no file, size 0),
// opening, reading and copying, with nothing written to the temporary folder.
void TwNamesTest::node_names_with_bad_ids_name_nothing()
{
    QFETCH(QString, name);
    QVERIFY(!resolve_tw_name(name));
    QFileInfo info(name);
    QVERIFY(!info.exists());
    QCOMPARE(info.size(), qint64(0));
    QFile file(name);
    QVERIFY(!file.open(QIODevice::ReadOnly));
    char buffer[4];
    // Reading from a QFile that failed to open gives -1.
    QCOMPARE(file.read(buffer, 4), qint64(-1));
    QVERIFY(!file.copy(QDir::temp().filePath("never")));
    // The failed copy must leave no partial target behind.
    QVERIFY(!QFileInfo::exists(QDir::temp().filePath("never")));
}

// Names that come close to the scheme but are not part of it: no slash after the colon, a star
// with no slash, the wrong case, and a plain word.
void TwNamesTest::handler_declines_other_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("word after the scheme") << "tidewhistle:A";
    QTest::newRow("star without slash") << "tidewhistle:*A";
    QTest::newRow("other case") << "Tidewhistle:/A";
    QTest::newRow("plain") << "A";
}

void TwNamesTest::handler_declines_other_names()
{
    QFETCH(QString, name);
    // None of the scheme's own checks accept these names.
    QVERIFY(!is_root_path(name));
    QVERIFY(!is_any_dir_path(name));
    QVERIFY(!resolve_tw_name(name));
    // Qt's own engine takes them: a relative local name that is not there.
    QVERIFY(!QFileInfo(name).exists());
}

void TwNamesTest::file_info_through_the_scheme()
{
    QFileInfo top("tidewhistle:");
    QVERIFY(top.exists());
    QVERIFY(top.isDir());
    // Both "tidewhistle:" and "tidewhistle:/" are the root; "/A" is not.
    QVERIFY(top.isRoot());
    QVERIFY(QFileInfo("tidewhistle:/").isRoot());
    QVERIFY(!QFileInfo("tidewhistle:/A").isRoot());

    QFileInfo second("tidewhistle:/B:1");
    QVERIFY(second.isDir());
    // The suffix picks the sibling, but the FAT name stays the plain "B".
    QCOMPARE(VFile("tidewhistle:/B:1").fat_filename(), QStringLiteral("B"));

    QFileInfo file("tidewhistle:/DCIM/100CANON/IMG.JPG");
    QVERIFY(file.isFile());
    QCOMPARE(file.size(), qint64(5));
    QCOMPARE(file.fileName(), QStringLiteral("IMG.JPG"));
    // Path parts stay in the scheme and are not mapped to any local folder; canonical paths match
    // the absolute ones.
    QCOMPARE(file.path(), QStringLiteral("tidewhistle:/DCIM/100CANON"));
    QCOMPARE(file.absoluteFilePath(), QStringLiteral("tidewhistle:/DCIM/100CANON/IMG.JPG"));
    QCOMPARE(file.canonicalFilePath(), QStringLiteral("tidewhistle:/DCIM/100CANON/IMG.JPG"));
    QCOMPARE(file.canonicalPath(), QStringLiteral("tidewhistle:/DCIM/100CANON"));
    QVERIFY(file.isReadable());
    QVERIFY(!file.isSymLink());
    QVERIFY(file.symLinkTarget().isEmpty());
    QVERIFY(file.owner().isEmpty());
    // No owner or group is reported; uint(-2) is the value QFileInfo gives when no owner can be
    // found.
    QCOMPARE(file.ownerId(), uint(-2));
    QVERIFY(file.group().isEmpty());
    // Never every permission bit: the copies are ordinary files.
    QVERIFY(!(file.permissions() & QFile::ExeOther));
    QVERIFY(!(file.permissions() & QFile::WriteOther));
    QVERIFY(!QFileInfo("tidewhistle:/NOPE").exists());
    // Even a missing name keeps the scheme in absoluteFilePath rather than being joined to the
    // working folder.
    QVERIFY(QFileInfo("tidewhistle:/NOPE").absoluteFilePath().startsWith("tidewhistle:/"));
    QVERIFY(QDir("tidewhistle:/DCIM").exists());
    // A file seen through QDir does not exist as a folder.
    QVERIFY(!QDir("tidewhistle:/C.JPG").exists());
}

void TwNamesTest::fat_names()
{
    // Tree paths become FAT names with backslashes and no scheme. With true the last component is
    // dropped, giving the folder that holds the entry.
    QCOMPARE(tw_to_fat_name("tidewhistle:/DCIM/100CANON/IMG.JPG", false), QStringLiteral("DCIM\\100CANON\\IMG.JPG"));
    QCOMPARE(tw_to_fat_name("tidewhistle:/DCIM/100CANON/IMG.JPG", true), QStringLiteral("DCIM\\100CANON"));
    // The ":1" suffix is stripped, leaving the FAT name "B".
    QCOMPARE(tw_to_fat_name("tidewhistle:/B:1/X.JPG", true), QStringLiteral("B"));
    QCOMPARE(tw_to_fat_name("tidewhistle:/", false), QString());
    // A node name gives just its display name and has no folder part.
    QCOMPARE(tw_to_fat_name("tidewhistle:*/IMG.JPG:0x5", false), QStringLiteral("IMG.JPG"));
    QCOMPARE(tw_to_fat_name("tidewhistle:*/IMG.JPG:0x5", true), QString());
    // Not a scheme name: nothing, and no end of the program.
    QCOMPARE(tw_to_fat_name("/etc/passwd", false), QString());
    // With true the result stops before the last component, here "B:1" alone. With no components
    // the result is the root "tidewhistle:/".
    QCOMPARE(join_tw_path({"B:1", "X.JPG"}, nodes["B/X.JPG"], true), QStringLiteral("tidewhistle:/B:1"));
    QCOMPARE(join_tw_path({}, &root, false), QStringLiteral("tidewhistle:/"));

    VFile nested("tidewhistle:/DCIM/100CANON/IMG.JPG");
    QCOMPARE(nested.fat_dirname(), QStringLiteral("DCIM\\100CANON"));
    QCOMPARE(nested.fat_fullname(), QStringLiteral("DCIM\\100CANON\\IMG.JPG"));
    // The extension reads "JPG", and the file counts as a picture.
    QCOMPARE(nested.extension(), QStringLiteral("JPG"));
    QVERIFY(nested.is_picture_file());
    VDir folder(QStringLiteral("tidewhistle:/DCIM/100CANON"));
    QCOMPARE(folder.fat_fullname(), QStringLiteral("DCIM\\100CANON"));
    // A VDir made from a tree path holds the tree's own node, unlike the copy a VFile holds.
    QCOMPARE(folder.node(), nodes["DCIM/100CANON"]);
}

void TwNamesTest::fat_dates()
{
    const QDateTime stamp = QFileInfo("tidewhistle:/C.JPG").lastModified();
    // The words from initTestCase decode to local time 2006-07-14 13:45:30, and birthTime reports
    // the same stamp.
    QCOMPARE(stamp, QDateTime(QDate(2006, 7, 14), QTime(13, 45, 30), Qt::LocalTime));
    QCOMPARE(QFileInfo("tidewhistle:/C.JPG").birthTime(), stamp);
    // A FAT date of 0 is no date.
    QVERIFY(QFileInfo("tidewhistle:/A").lastModified().isNull());
    QVERIFY(fat_date_time(0, 0).isNull());
    // Out-of-range fields give no date rather than rolling over into another day.
    QVERIFY(fat_date_time((26 << 9) | (13 << 5) | 1, 0).isNull()); // month 13
    QVERIFY(fat_date_time((26 << 9) | (2 << 5) | 30, 0).isNull()); // 30 February
    QVERIFY(fat_date_time((26 << 9) | (2 << 5) | 3, 24 << 11).isNull()); // hour 24
}

// Writing, removal, renaming, links, resizing and permission changes on scheme names all return
// false, and the tree is unchanged afterward.
void TwNamesTest::refused_operations_fail_without_ending_the_program()
{
    QFile file("tidewhistle:/C.JPG");
    QVERIFY(!file.open(QIODevice::WriteOnly));
    QVERIFY(!file.open(QIODevice::ReadWrite));
    QVERIFY(!file.open(QIODevice::Append));
    QVERIFY(!file.remove());
    QVERIFY(!file.rename("tidewhistle:/D.JPG"));
    QVERIFY(!file.link(QDir::temp().filePath("tw-link")));
    QVERIFY(!file.resize(3));
    QVERIFY(!file.setPermissions(QFile::ReadOwner));
    QVERIFY(QFileInfo::exists("tidewhistle:/C.JPG"));
    QVERIFY(!QDir("tidewhistle:/").mkdir("NEW"));
    QVERIFY(!QDir("tidewhistle:/").rmdir("A"));
    QVERIFY(!QDir("tidewhistle:/").exists("NEW"));
    QVERIFY(QDir("tidewhistle:/A").exists());
}

void TwNamesTest::names_are_safe_from_several_threads()
{
    // Thumbnailing, visiting and the interface make and drop names at once.
    const int before = registered_node_count();
    // Failures are counted atomically inside the threads and checked once after every thread is
    // joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Odd threads use C.JPG and even threads use IMG.JPG, so two threads share each node.
            const dir_t* node = nodes.value(t % 2 ? "C" : "DCIM/100CANON/IMG.JPG");
            for (int i = 0; i < 200; ++i) {
                VFile file(*node);
                const std::shared_ptr<dir_t> copy = file.node();
                // Each round makes and drops a node name, resolves a tree path and checks a
                // foreign name, so all three kinds of lookup race together.
                if (!copy || copy->fat() != node->fat() || !QFileInfo(file.fileName()).isFile())
                    ++wrong;
                if (resolve_tw_name("tidewhistle:/DCIM/100CANON/IMG.JPG").get() != nodes.value("DCIM/100CANON/IMG.JPG"))
                    ++wrong;
                if (QFileInfo("tidewhistle:A").exists())
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
    // Every VFile has been destroyed, so registrations return to the count from before.
    QCOMPARE(registered_node_count(), before);
}

QTEST_GUILESS_MAIN(TwNamesTest)
#include "test_tw_names.moc"
