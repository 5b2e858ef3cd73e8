// The recovered-tree model and its two proxies over a tree made by hand: Qt's
// model contract (checked by QAbstractItemModelTester, also while a worker
// hides a failed picture), ticks and the ticked-file count as a table of
// starting states and actions, tree paths that survive same-named siblings,
// thumbnails reaching one cell, closing the drive resetting the model, the
// icon view's decorations and tool tips, names that would turn the text
// around shown with their direction controls spelled out.

#include "../library/tree_builder.h"
#include "ui_support.h"

#include "engine/core/shared_state.h"
#include "engine/fat/volume_state.h"
#include "library/lib_tidewhistle.h"
#include "library/tw_file_engine.h"
#include "library/vfile.h"
#include "widgets/dir_filter_proxy_model.h"
#include "widgets/icon_view_proxy_model.h"
#include "widgets/tree_model.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QListView>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

#include <thread>

using tree_builder::add;

namespace {

// The names of the rows a dataChanged spy saw, in order.
QStringList changed_names(const QSignalSpy& spy)
{
    QStringList names;
    for (const QList<QVariant>& signal : spy) {
        const QModelIndex first = signal.at(0).value<QModelIndex>();
        const QModelIndex last = signal.at(1).value<QModelIndex>();
        // A signal covers the rows from its first index to its last. Each row is read in the first
        // index's column, so a range over rows 2 to 4 adds three names.
        for (int row = first.row(); row <= last.row(); ++row) {
            const QModelIndex cell = first.siblingAtRow(row);
            // A cell with no valid parent is the single top-level row. It is named "drive" instead
            // of by its display text, so the expected lists in ticks_data do not depend on that
            // text.
            names << (cell.parent().isValid() ? cell.data().toString() : QStringLiteral("drive"));
        }
    }
    return names;
}

} // namespace

// Test fixture: init builds a fresh hand-made tree before each test function and before each data
// row, and cleanup clears the library, the global tree and the global flags, so no test sees
// another's ticks or hidden files.
class TreeModelsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void models_keep_the_contract();
    void contract_holds_while_a_worker_hides_a_picture();
    void ticks_data();
    void ticks();
    void paths_round_trip_data();
    void paths_round_trip();
    void a_thumbnail_refreshes_its_own_cell();
    void closing_the_drive_resets_the_model();
    void folder_view_shows_folders_only();
    void icon_decorations_data();
    void icon_decorations();
    void hidden_pictures_leave_the_icon_view();
    void tool_tips_escape_card_texts();
    void tool_tips_say_where_a_cap_cut_a_file();
    void tool_tips_give_sizes_below_ten_with_a_decimal_data();
    void tool_tips_give_sizes_below_ten_with_a_decimal();
    void direction_controls_are_spelled_out_data();
    void direction_controls_are_spelled_out();

private:
    // root: DCIM/ (B/ with a.jpg b.jpg c.jpg, B/ again with d.jpg, e.txt),
    // g.jpg, and the recovered-files folder with 80 files "F.JPG" and "n.JPG".
    void build_tree();
    dir_t* named(const QString& name) const { return nodes.value(name); }
    QString states() const;

    // Held in a unique_ptr so cleanup can end the scope last, after the library is deleted and the
    // global tree is emptied.
    std::unique_ptr<ui_support::UiTestScope> scope;
    // Owned by the fixture: created in init and deleted in cleanup, which also sets it back to
    // null.
    LibTidewhistle* lib = nullptr;
    // Short keys for nodes, for example "B" and "B:1" for the two folders named B. The keys "root"
    // and "F:3" are added only by paths_round_trip.
    QHash<QString, dir_t*> nodes;
};

// Order matters: the UI scope exists before the library is made, and the tree is built last.
void TreeModelsTest::init()
{
    scope = std::make_unique<ui_support::UiTestScope>();
    lib = new LibTidewhistle;
    build_tree();
}

void TreeModelsTest::cleanup()
{
    delete lib;
    lib = nullptr;
    // recovery_dir points at one of root's children, so it is set to null before those children
    // are cleared.
    recovery_dir = nullptr;
    root.clear_children();
    forget_tree_names();
    // These global switches are turned on by single tests and go back to off here, so the next
    // test starts without thumbnails or hiding.
    render_thumbnails = false;
    hide_failed_thumbnails = false;
    scope.reset();
}

void TreeModelsTest::build_tree()
{
    root.clear_children();
    forget_tree_names();
    // The global counters are zeroed with the tree, so no count from an earlier tree carries over.
    total_file_count = 0;
    checked_file_count = 0;
    // States follow Qt's check states: 0 unticked, 1 partly ticked, 2 ticked. The drive starts
    // fully ticked.
    root.check_state = 2;
    nodes.clear();
    // add takes the parent, the name, a folder flag and a number. Files also take a size in bytes,
    // which the tool tips show (20 bytes for the text file).
    nodes["DCIM"] = add(&root, "DCIM", true, 3);
    nodes["B"] = add(named("DCIM"), "B", true, 4);
    nodes["a"] = add(named("B"), "a.jpg", false, 10, 1000);
    nodes["b"] = add(named("B"), "b.jpg", false, 11, 1000);
    nodes["c"] = add(named("B"), "c.jpg", false, 12, 1000);
    // A second folder also named B under DCIM. Its key "B:1" matches the suffix the tree paths
    // give it.
    nodes["B:1"] = add(named("DCIM"), "B", true, 5);
    nodes["d"] = add(named("B:1"), "d.jpg", false, 13, 1000);
    nodes["e"] = add(named("DCIM"), "Tom & Jerry.txt", false, 14, 20);
    nodes["g"] = add(&root, "g.jpg", false, 15, 1000);
    nodes["found"] = add(&root, "FOUND", true, 0);
    // i % 10 == 0 names eight files (i = 0, 10, …, 70) F.JPG. The rest are named by index, for
    // example i = 1 gives "1.JPG". With the six card files this makes 86 files.
    for (int i = 0; i < 80; ++i)
        add(named("found"), i % 10 == 0 ? "F.JPG" : QStringLiteral("%1.JPG").arg(i).toStdString(), false, 100 + i, 500);
    // The model shows this folder as "Recovered files", as the path and contract tests expect.
    recovery_dir = named("found");
}

// Joins the states in a fixed order ("drive=2 DCIM=2 B=2 …") to match the expected column of
// ticks_data. The recovered-files folder and its files are left out.
QString TreeModelsTest::states() const
{
    QStringList parts;
    for (const char* name : {"DCIM", "B", "a", "b", "c", "B:1", "d", "e", "g"})
        parts << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(named(QLatin1String(name))->check_state.load());
    return QStringLiteral("drive=%1 ").arg(root.check_state.load()) + parts.join(QLatin1Char(' '));
}

void TreeModelsTest::models_keep_the_contract()
{
    QTreeView folders;
    QListView icons;
    VTreeModel tree;
    // Each tester is attached before any query and lives to the end of the function. Every signal
    // the models emit, including the reset from close_drive, is checked against Qt's model rules.
    QAbstractItemModelTester tree_test(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Each proxy is parented to its view, so it is deleted with the view.
    auto* folder_model = new VDirFilterProxyModel(&folders);
    folder_model->setSourceModel(&tree);
    QAbstractItemModelTester folder_test(folder_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto* icon_model = new IconViewProxyModel(&icons);
    icon_model->setSourceModel(&tree);
    QAbstractItemModelTester icon_test(icon_model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(tree.rowCount(), 1);
    // The drive row holds DCIM, g.jpg and the recovered-files folder.
    QCOMPARE(tree.rowCount(tree.drive_dir()), 3);
    // Bad requests give nothing and never end the program.
    QVERIFY(!tree.index(1, 0).isValid());
    QVERIFY(!tree.index(0, 2).isValid());
    QVERIFY(!tree.index(5, 0, tree.drive_dir()).isValid());
    // A column-1 index has no children.
    QCOMPARE(tree.rowCount(tree.drive_dir().siblingAtColumn(1)), 0);
    QVERIFY(!tree.headerData(7, Qt::Horizontal).isValid());
    QCOMPARE(tree.headerData(0, Qt::Horizontal).toString(), QString("File"));
    QCOMPARE(tree.headerData(1, Qt::Horizontal).toString(), QString("Thumbnail"));
    // The drive row has nothing to show in the thumbnail column.
    QVERIFY(!tree.data(tree.drive_dir().siblingAtColumn(1)).isValid());
    QCOMPARE(tree.recovery_dir().data().toString(), QString("Recovered files"));

    // Ticks made through the model and a reset keep the testers content.
    QVERIFY(tree.setData(tree.index(0, 0, tree.drive_dir()), Qt::Unchecked, Qt::CheckStateRole));
    tree.check_all(true);
    lib->close_drive();
    // After closing, the single top-level drive row is still there.
    QCOMPARE(tree.rowCount(), 1);
}

void TreeModelsTest::contract_holds_while_a_worker_hides_a_picture()
{
    // With this switch on, a picture that fails to render is hidden from the tree.
    hide_failed_thumbnails = true;
    QTreeView folders;
    QListView icons;
    VTreeModel tree;
    QAbstractItemModelTester tree_test(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto* icon_model = new IconViewProxyModel(&icons);
    icon_model->setSourceModel(&tree);
    // Thumbnails are enabled on the proxy, so the icon view takes the thumbnail path while the row
    // goes away.
    icon_model->show_thumbnails = true;
    QAbstractItemModelTester icon_test(icon_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex folder = tree.index(tw_path_of(named("B")));
    icons.setRootIndex(icon_model->mapFromSource(folder));
    // Folder B shows a.jpg, b.jpg and c.jpg before the failure.
    QCOMPARE(icon_model->rowCount(icon_model->mapFromSource(folder)), 3);
    QSignalSpy changes(&tree, &QAbstractItemModel::dataChanged);
    const int files = lib->get_total_file_count();

    // The thumbnailing worker fails the picture and tells the interface.
    std::thread worker([this] {
        hide_failed_node(named("b"));
        lib->_file_thumbnailed(tw_path_of(named("b")), QImage());
    });
    worker.join();
    // QTRY_COMPARE processes events until the row count drops, since the change may reach the
    // models only after the worker has returned.
    QTRY_COMPARE(icon_model->rowCount(icon_model->mapFromSource(folder)), 2);
    // A hidden file leaves the total count, so 86 becomes 85.
    QCOMPARE(lib->get_total_file_count(), files - 1);
    // The folders above follow the untick, and the whole row changed.
    QCOMPARE(named("B")->check_state.load(), 1);
    QCOMPARE(root.check_state.load(), 1);
    bool whole_row = false;
    // Looks for a dataChanged whose range starts at b's name column and ends at its thumbnail
    // column.
    for (const QList<QVariant>& signal : changes)
        whole_row |= signal.at(0).value<QModelIndex>().internalPointer() == named("b") &&
                     signal.at(0).value<QModelIndex>().column() == 0 && signal.at(1).value<QModelIndex>().column() == 1;
    QVERIFY(whole_row);
    // A tick never brings a hidden file back.
    tree.check_all(true);
    QCOMPARE(named("b")->check_state.load(), 0);
}

void TreeModelsTest::ticks_data()
{
    QTest::addColumn<QString>("start");    // "all" ticked, "a off" or "c hidden"
    QTest::addColumn<QString>("action");   // node=state, or check_all=0/1
    QTest::addColumn<QString>("expected"); // states afterwards
    // 86 files: six on the card and 80 recovered. Unticking one leaves 85, and unticking folder B
    // with three files leaves 83.
    QTest::addColumn<int>("checked");      // ticked-file count afterwards (of 86 files; a hidden one counts no more)
    // Names of the rows that dataChanged reported, in emission order. For check_all they are
    // compared after sorting and removing duplicates.
    QTest::addColumn<QStringList>("changed");
    // The changed file is reported first, then each folder above it up to the drive.
    QTest::newRow("untick one file of a ticked folder")
        << "all" << "a=0" << "drive=1 DCIM=1 B=1 a=0 b=2 c=2 B:1=2 d=2 e=2 g=2" << 85
        << QStringList{"a.jpg", "B", "DCIM", "drive"};
    QTest::newRow("tick it again")
        << "a off" << "a=2" << "drive=2 DCIM=2 B=2 a=2 b=2 c=2 B:1=2 d=2 e=2 g=2" << 86
        << QStringList{"a.jpg", "B", "DCIM", "drive"};
    // The folder comes first, then its three files, then its ancestors.
    QTest::newRow("untick a folder")
        << "all" << "B=0" << "drive=1 DCIM=1 B=0 a=0 b=0 c=0 B:1=2 d=2 e=2 g=2" << 83
        << QStringList{"B", "a.jpg", "b.jpg", "c.jpg", "DCIM", "drive"};
    // Setting the partly-ticked value acts as an untick, with the same outcome as B=0.
    QTest::newRow("partly ticked value unticks")
        << "all" << "B=1" << "drive=1 DCIM=1 B=0 a=0 b=0 c=0 B:1=2 d=2 e=2 g=2" << 83
        << QStringList{"B", "a.jpg", "b.jpg", "c.jpg", "DCIM", "drive"};
    // Files that were already ticked are not reported. The hidden c stays at 0 and still counts no
    // more, so 85 remain ticked.
    QTest::newRow("tick a folder holding a hidden file")
        << "c hidden" << "DCIM=2" << "drive=2 DCIM=2 B=2 a=2 b=2 c=0 B:1=2 d=2 e=2 g=2" << 85
        << QStringList{"DCIM", "B", "drive"};
    // Setting the state a node already has emits nothing, and setData returns false (see the check
    // in ticks).
    QTest::newRow("same state changes nothing") << "all" << "g=2" << "drive=2 DCIM=2 B=2 a=2 b=2 c=2 B:1=2 d=2 e=2 g=2"
                                                << 86 << QStringList{};
    // Every row is reported, including the recovered-files folder. Its 80 files are trimmed to
    // F.JPG and 1.JPG when the lists are compared.
    QTest::newRow("unselect all") << "all" << "check_all=0" << "drive=0 DCIM=0 B=0 a=0 b=0 c=0 B:1=0 d=0 e=0 g=0" << 0
                                  << QStringList{"drive", "DCIM", "g.jpg", "Recovered files", "F.JPG", "1.JPG", "B", "B", "Tom & Jerry.txt", "a.jpg", "b.jpg", "c.jpg", "d.jpg"};
    QTest::newRow("select all leaves a hidden file unticked")
        << "c hidden" << "check_all=1" << "drive=2 DCIM=2 B=2 a=2 b=2 c=0 B:1=2 d=2 e=2 g=2" << 85
        << QStringList{"drive", "DCIM", "B"};
}

void TreeModelsTest::ticks()
{
    QFETCH(QString, start);
    QFETCH(QString, action);
    QFETCH(QString, expected);
    QFETCH(int, checked);
    QFETCH(QStringList, changed);
    VTreeModel tree;
    // "a off" is reached by unticking a.jpg through the model itself.
    if (start == QLatin1String("a off"))
        QVERIFY(tree.setData(tree.index(tw_path_of(named("a"))), Qt::Unchecked, Qt::CheckStateRole));
    if (start == QLatin1String("c hidden")) {
        // "c hidden" hides the node and then hands the model an empty thumbnail for it directly,
        // without a library signal.
        hide_failed_node(named("c"));
        tree.file_thumbnailed(tw_path_of(named("c")), QImage());
    }
    // The spy is made after the starting state is set up, so it records only the action's signals.
    QSignalSpy spy(&tree, &QAbstractItemModel::dataChanged);
    // "B:1=2" gives the target "B:1" (text before the first '=') and the value 2. "check_all=0"
    // gives the target check_all and the value 0.
    const QString target = action.section(QLatin1Char('='), 0, 0);
    const int value = action.section(QLatin1Char('='), 1).toInt();
    if (target == QLatin1String("check_all")) {
        tree.check_all(value != 0);
    } else {
        const bool accepted = tree.setData(tree.index(tw_path_of(named(target))), value, Qt::CheckStateRole);
        // setData must accept exactly the actions expected to change something. The "same state"
        // row expects rejection.
        QCOMPARE(accepted, !changed.isEmpty());
    }
    QCOMPARE(states(), expected);
    QCOMPARE(lib->get_checked_file_count(), checked);
    QStringList seen = changed_names(spy);
    // check_all's emission order is not fixed, and F.JPG and the twice-listed B would repeat. So
    // only F.JPG and 1.JPG stand for the recovered files, and both lists are deduplicated and
    // sorted.
    if (target == QLatin1String("check_all")) {
        // The recovered-files folder's rows: first, second and the rest alike.
        seen.erase(std::remove_if(seen.begin(), seen.end(),
                                  [](const QString& name) { return name.endsWith(".JPG") && name != "F.JPG" && name != "1.JPG"; }),
                   seen.end());
        seen.removeDuplicates();
        changed.removeDuplicates();
        std::sort(seen.begin(), seen.end());
        std::sort(changed.begin(), changed.end());
    }
    QCOMPARE(seen, changed);
}

void TreeModelsTest::paths_round_trip_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("path");
    QTest::newRow("drive") << "root" << "tidewhistle:/";
    QTest::newRow("first of two folders B") << "B" << "tidewhistle:/DCIM/B";
    QTest::newRow("second folder B") << "B:1" << "tidewhistle:/DCIM/B:1";
    QTest::newRow("file in the second B") << "d" << "tidewhistle:/DCIM/B:1/d.jpg";
    QTest::newRow("name with an ampersand") << "e" << "tidewhistle:/DCIM/Tom & Jerry.txt";
    QTest::newRow("recovered-files folder") << "found" << "tidewhistle:/Recovered files";
    QTest::newRow("repeated name in a large folder") << "F:3" << "tidewhistle:/Recovered files/F.JPG:3";
}

void TreeModelsTest::paths_round_trip()
{
    QFETCH(QString, node);
    QFETCH(QString, path);
    // The drive's own node is added here, so the "drive" row can name it.
    nodes["root"] = &root;
    int seen_f = 0;
    // Takes the fourth child named F.JPG (post-increment reaches 3 on the fourth match), the one
    // the path suffix ":3" names.
    for (dir_t* child : named("found")->children())
        if (child->lfn() == "F.JPG" && seen_f++ == 3)
            nodes["F:3"] = child;
    VTreeModel tree;
    const QModelIndex index = tree.index(path);
    QVERIFY(index.isValid());
    // The path must resolve to exactly the node in the table, not just to some row with the same
    // name.
    QCOMPARE(index.internalPointer(), static_cast<void*>(named(node)));
    // The index turns back into the same path text, and that text resolves to the same index
    // again.
    QCOMPARE(tree.tw_path(index), path);
    QCOMPARE(tree.index(tree.tw_path(index)), index);
    // Every entry of the tree comes back to itself.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& at) {
        QCOMPARE(tree.index(tree.tw_path(at)), at);
        for (int row = 0; row < tree.rowCount(at); ++row)
            walk(tree.index(row, 0, at));
    };
    walk(tree.drive_dir());
    // Names that are no tree path name no row.
    QVERIFY(!tree.index(QStringLiteral("d.jpg")).isValid());
    // There is no third folder B, so the suffix ":2" matches nothing.
    QVERIFY(!tree.index(QStringLiteral("tidewhistle:/DCIM/B:2")).isValid());
}

void TreeModelsTest::a_thumbnail_refreshes_its_own_cell()
{
    VTreeModel tree;
    // The spy counts the model's dataChanged while the library emits file_thumbnailed.
    QSignalSpy spy(&tree, &QAbstractItemModel::dataChanged);
    emit lib->file_thumbnailed(tw_path_of(named("d")), QImage());
    QCOMPARE(spy.size(), 1);
    const QModelIndex cell = spy.first().at(0).value<QModelIndex>();
    QCOMPARE(cell.internalPointer(), static_cast<void*>(named("d")));
    QCOMPARE(cell.column(), int(VTreeModel::ThumbnailColumn));
    // The range starts and ends at the same cell, so only d's thumbnail cell is refreshed.
    QCOMPARE(spy.first().at(1).value<QModelIndex>(), cell);
    // The thumbnailing worker's bare names refresh nothing.
    emit lib->file_thumbnailed(QStringLiteral("DCIM\\B\\d.jpg"), QImage());
    QCOMPARE(spy.size(), 1);
}

void TreeModelsTest::closing_the_drive_resets_the_model()
{
    VTreeModel tree;
    QSignalSpy before(&tree, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy after(&tree, &QAbstractItemModel::modelReset);
    lib->close_drive();
    // Closing emits exactly one modelAboutToBeReset and one modelReset, and the ticked count drops
    // to 0.
    QCOMPARE(before.size(), 1);
    QCOMPARE(after.size(), 1);
    QCOMPARE(lib->get_checked_file_count(), 0);
}

void TreeModelsTest::folder_view_shows_folders_only()
{
    QTreeView view;
    VTreeModel tree;
    auto* folders = new VDirFilterProxyModel(&view);
    folders->setSourceModel(&tree);
    // Giving the proxy a source is enough to make it the model of its parent view.
    QCOMPARE(view.model(), folders);
    // The filtered view keeps only the name column.
    QCOMPARE(folders->columnCount(), 1);
    const QModelIndex drive = folders->index(0, 0);
    QCOMPARE(folders->rowCount(drive), 2); // DCIM and the recovered files, not g.jpg
    const QModelIndex dcim = folders->index(0, 0, drive);
    QCOMPARE(folders->rowCount(dcim), 2); // the two B, not the text file
    // The recovered-files folder holds only files, so it shows no rows here.
    QCOMPARE(folders->rowCount(folders->mapFromSource(tree.recovery_dir())), 0);
}

void TreeModelsTest::icon_decorations_data()
{
    QTest::addColumn<bool>("show_thumbnails");
    QTest::addColumn<QString>("node");
    // Rendered adds a picture, and any other type is stored as a bare outcome. "walked" calls
    // set_walked_folder on the file's folder.
    QTest::addColumn<int>("type"); // the cached outcome, -1 for none
    QTest::addColumn<bool>("walked");
    QTest::addColumn<QString>("shows"); // "icon", "picture" or a state text
    // Thumbnails are on and nothing is cached yet, so the state shown is NotRendered,
    // "Rendering...".
    QTest::newRow("pending") << true << "a" << -1 << false << "Rendering...";
    // Once the folder has been walked, a missing outcome falls back to the plain icon.
    QTest::newRow("evicted after the walk") << true << "a" << -1 << true << "icon";
    QTest::newRow("rendered") << true << "a" << int(Rendered) << false << "picture";
    QTest::newRow("failed picture") << true << "a" << int(RenderFailed) << false << "Rendering failed";
    // A failed render of a text file shows its icon, not the failure state a picture gets.
    QTest::newRow("failed text file") << true << "e" << int(RenderFailed) << false << "icon";
    QTest::newRow("small embedded thumbnail") << true << "a" << int(EmbeddedIgnored) << false << "Embedded thumbnail ignored";
    QTest::newRow("no thumbnails rendered") << false << "a" << -1 << false << "icon";
    QTest::newRow("folder") << true << "B" << -1 << false << "icon";
}

void TreeModelsTest::icon_decorations()
{
    QFETCH(bool, show_thumbnails);
    QFETCH(QString, node);
    QFETCH(int, type);
    QFETCH(bool, walked);
    QFETCH(QString, shows);
    // The global render switch and the proxy's flag are set to the same value.
    render_thumbnails = show_thumbnails;
    QListView view;
    VTreeModel tree;
    auto* icons = new IconViewProxyModel(&view);
    icons->setSourceModel(&tree);
    icons->show_thumbnails = show_thumbnails;
    // With a 128 square, the size hint's width is 148, 20 more than the square.
    icons->thumbnail_size = 128;
    const QModelIndex source = tree.index(tw_path_of(named(node)));
    // Rendered stores a 64x48 red picture. Any other non-negative type stores only the outcome.
    if (type == int(Rendered)) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::red);
        metadatas->add_thumbnail(named(node), picture);
    } else if (type >= 0) {
        metadatas->add_thumbtype(named(node), VThumbnailType(type));
    }
    if (walked)
        icons->set_walked_folder(source.parent());
    const QModelIndex shown = icons->mapFromSource(source);
    // Calls the base class's data directly, bypassing IconViewProxyModel's override, to see the
    // raw decoration: a VThumbnailType in the state cases.
    const QVariant plain = icons->VIconFilterProxyModel::data(shown, Qt::DecorationRole);
    const QIcon icon = icons->data(shown, Qt::DecorationRole).value<QIcon>();
    // The override always gives a non-null icon, whatever the raw value was.
    QVERIFY(!icon.isNull());
    QCOMPARE(icons->data(shown, Qt::SizeHintRole).toSize().width(), 148);
    if (shows == QLatin1String("icon") || shows == QLatin1String("picture")) {
        if (show_thumbnails)
            QCOMPARE(plain.userType() == qMetaTypeId<VThumbnailType>(), false);
        if (shows == QLatin1String("picture")) {
            // The thumbnail itself, scaled into the square.
            const QImage drawn = icon.pixmap(128, 128).toImage();
            // The centre pixel of the 128 square must be the red picture's colour.
            QCOMPARE(drawn.pixelColor(64, 64), QColor(Qt::red));
        }
    } else {
        QCOMPARE(plain.userType(), qMetaTypeId<VThumbnailType>());
        // Maps the raw state to the text the row names: NotRendered, RenderFailed, anything else.
        const char* text = plain.value<VThumbnailType>() == NotRendered     ? "Rendering..."
                           : plain.value<VThumbnailType>() == RenderFailed ? "Rendering failed"
                                                                            : "Embedded thumbnail ignored";
        QCOMPARE(QString(text), shows);
    }
}

void TreeModelsTest::hidden_pictures_leave_the_icon_view()
{
    QListView view;
    VTreeModel tree;
    auto* icons = new IconViewProxyModel(&view);
    icons->setSourceModel(&tree);
    const QModelIndex folder = tree.index(tw_path_of(named("B")));
    view.setRootIndex(icons->mapFromSource(folder));
    // The spy watches the proxy, so it records what reaches the icon view.
    QSignalSpy all_changes(icons, &QAbstractItemModel::dataChanged);
    // What the icon view shows: the name column.
    auto shown_changes = [&] {
        // Only changes starting in column 0 count, since the icon view shows the name column.
        return std::count_if(all_changes.begin(), all_changes.end(),
                             [](const QList<QVariant>& signal) { return signal.at(0).value<QModelIndex>().column() == 0; });
    };
    // A thumbnail of a file in another folder is not passed on.
    emit lib->file_thumbnailed(tw_path_of(named("d")), QImage());
    QCOMPARE(shown_changes(), 0);
    // a.jpg lies in the shown folder, so exactly one name-column change is passed on.
    emit lib->file_thumbnailed(tw_path_of(named("a")), QImage());
    QCOMPARE(shown_changes(), 1);
    hide_failed_node(named("a"));
    emit lib->file_thumbnailed(tw_path_of(named("a")), QImage());
    // After a.jpg is hidden and reported again, the shown folder keeps two of its three rows.
    QCOMPARE(icons->rowCount(icons->mapFromSource(folder)), 2);
}

void TreeModelsTest::tool_tips_escape_card_texts()
{
    QListView view;
    VTreeModel tree;
    auto* icons = new IconViewProxyModel(&view);
    icons->setSourceModel(&tree);
    const QString tip = icons->data(icons->mapFromSource(tree.index(tw_path_of(named("e")))), Qt::ToolTipRole).toString();
    // The tool tip is rich text, so "&" in the name must appear as "&amp;".
    QVERIFY2(tip.contains(QStringLiteral("Tom &amp; Jerry.txt")), qPrintable(tip));
    QVERIFY(!tip.contains(QStringLiteral("Tom & Jerry")));
    // The size line gives small sizes in bytes: the file has 20.
    QVERIFY(tip.contains(QStringLiteral("20 bytes")));
    // Folders have none.
    QVERIFY(icons->data(icons->mapFromSource(tree.index(tw_path_of(named("B")))), Qt::ToolTipRole).isNull());
}

// A file a size cap ended says so, with the size it was cut at; a file
// whose end the card gave says nothing of the kind.
void TreeModelsTest::tool_tips_say_where_a_cap_cut_a_file()
{
    dir_t* movie = add(named("DCIM"), "MVI_0001.MOV", false, 16, 716800000);
    // The cut flag marks a file a size cap ended, and the tip names the size through str_size.
    movie->cut = true;
    QListView view;
    VTreeModel tree;
    auto* icons = new IconViewProxyModel(&view);
    icons->setSourceModel(&tree);
    const QString tip = icons->data(icons->mapFromSource(tree.index(tw_path_of(movie))), Qt::ToolTipRole).toString();
    const QString said = QStringLiteral("Truncated at %1: nothing on the card tells where this file ends.")
                             .arg(LibTidewhistle::str_size(716800000));
    QVERIFY2(tip.contains(said), qPrintable(tip));
    // a.jpg has neither flag, so its tip mentions neither the truncation nor incompleteness.
    const QString whole = icons->data(icons->mapFromSource(tree.index(tw_path_of(named("a")))), Qt::ToolTipRole).toString();
    QVERIFY2(!whole.contains(QStringLiteral("Truncated at")), qPrintable(whole));
    QVERIFY2(!whole.contains(QStringLiteral("Incomplete")), qPrintable(whole));

    // A movie found without its index says how much of it the card holds.
    dir_t* part = add(named("DCIM"), "N0000001.MOV", false, 40, 1638400);
    part->incomplete = true;
    // A new model is built over the grown tree, and the proxy is switched to it before reading the
    // partial movie's tip.
    VTreeModel again;
    icons->setSourceModel(&again);
    const QString partial = icons->data(icons->mapFromSource(again.index(tw_path_of(part))), Qt::ToolTipRole).toString();
    // 1638400 bytes must read "1.6 MB", one decimal below ten.
    const QString held = QStringLiteral("Incomplete: the card holds only %1 of this file").arg(QStringLiteral("1.6 MB"));
    QVERIFY2(partial.contains(held), qPrintable(partial));
    QVERIFY2(!partial.contains(QStringLiteral("Truncated at")), qPrintable(partial));
}

void TreeModelsTest::tool_tips_give_sizes_below_ten_with_a_decimal_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("size");
    // Sizes below ten keep one decimal (1.66 GB shows as 1.7 GB). At ten and above they are
    // rounded to whole units (25.3 MB shows as 25 MB).
    QTest::newRow("1.66 GB") << qint64(1660000000) << "1.7 GB";
    QTest::newRow("1.6 MB") << qint64(1600000) << "1.6 MB";
    QTest::newRow("25 MB") << qint64(25300000) << "25 MB";
}

// The size a file's tool tip gives keeps a decimal below 10: "1 GB" for
// 1.66 GB hides two thirds of a gigabyte.
void TreeModelsTest::tool_tips_give_sizes_below_ten_with_a_decimal()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, size);
    // The cast to 32 bits holds, since each row's byte count is below 4294967296.
    dir_t* movie = add(named("DCIM"), "MVI_0002.MOV", false, 16, static_cast<std::uint32_t>(bytes));
    QListView view;
    VTreeModel tree;
    auto* icons = new IconViewProxyModel(&view);
    icons->setSourceModel(&tree);
    const QString tip = icons->data(icons->mapFromSource(tree.index(tw_path_of(movie))), Qt::ToolTipRole).toString();
    // The expected tip text is the short size followed by str_bytes' exact count in brackets.
    const QString said = QStringLiteral("%1 (%2)").arg(size, LibTidewhistle::str_bytes(bytes));
    QVERIFY2(tip.contains(said), qPrintable(tip));
}

void TreeModelsTest::direction_controls_are_spelled_out_data()
{
    QTest::addColumn<int>("code");
    // The direction controls, and characters an icon's label shows as
    // nothing: a variation selector, the object replacement character.
    for (const int code : {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0x200E, 0x200F,
                           0x061C, 0xFE0F, 0xFFFC, 0x180B, 0x17B4})
        QTest::newRow(qPrintable(QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')).toUpper())) << code;
}

void TreeModelsTest::direction_controls_are_spelled_out()
{
    QFETCH(int, code);
    // Each code is one UTF-16 unit, so it becomes a single QChar.
    const QString c = QChar(char16_t(code));
    // For 0x202E this gives "<U+202E>", the form the models must show in place of the character.
    const QString spelled = QStringLiteral("<U+%1>").arg(code, 4, 16, QLatin1Char('0')).toUpper();
    // The character sits inside both a folder name and a file name, so both the folder view and
    // the icon view meet it.
    dir_t* folder = add(named("DCIM"), ("Trip" + c + "X").toStdString(), true, 6);
    dir_t* file = add(folder, ("IMG_" + c + "gpj.exe").toStdString(), false, 16, 30);

    QListView view;
    VTreeModel tree;
    auto* icons = new IconViewProxyModel(&view);
    icons->setSourceModel(&tree);
    // The tree paths keep the card's names: both rows are found again.
    const QModelIndex folder_row = tree.index(tw_path_of(folder));
    const QModelIndex file_row = tree.index(tw_path_of(file));
    QVERIFY(folder_row.isValid() && file_row.isValid());
    QCOMPARE(tree.index(tree.tw_path(file_row)), file_row);

    // The display text replaces the character with its spelled form.
    QCOMPARE(folder_row.data(Qt::DisplayRole).toString(), "Trip" + spelled + "X");
    QCOMPARE(file_row.data(Qt::DisplayRole).toString(), "IMG_" + spelled + "gpj.exe");
    // The folder view and the icon view show the same.
    QTreeView folders;
    auto* folder_model = new VDirFilterProxyModel(&folders);
    folder_model->setSourceModel(&tree);
    // The folder proxy passes the spelled name through unchanged.
    QCOMPARE(folder_model->mapFromSource(folder_row).data().toString(), "Trip" + spelled + "X");
    const QModelIndex icon = icons->mapFromSource(file_row);
    QCOMPARE(icon.data(Qt::DisplayRole).toString(), "IMG_" + spelled + "gpj.exe");
    const QString tip = icon.data(Qt::ToolTipRole).toString();
    // In the rich-text tip the spelled form is HTML-escaped, "<U+202E>" becoming "&lt;U+202E&gt;".
    QVERIFY2(tip.contains("IMG_" + spelled.toHtmlEscaped() + "gpj.exe"), qPrintable(tip));
    // The raw character never reaches the tip.
    QVERIFY(!tip.contains(c));
}

// Runs every private slot, with init before and cleanup after each test function and each data
// row.
QTEST_MAIN(TreeModelsTest)
#include "test_tree_models.moc"
