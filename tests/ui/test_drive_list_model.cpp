// The drive list models over drive lists of our own (a removable FAT card, a
// fixed disk, a card image file, a removable drive with no file system, one
// with a foreign file system): Qt's model contract with each filter on and
// off, rows, texts, icons, escaped tool tips, the preselected row; and how
// models install themselves on a table view, a list view and a combo box.

#include "library/drive_lists.h"
#include "library/lib_tidewhistle.h"
#include "sample_drives.h"
#include "ui_support.h"
#include "widgets/drive_list_model.h"
#include "widgets/icon_drive_list_model.h"
#include "widgets/list_view.h"
#include "widgets/widget_resources.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QListView>
#include <QPointer>
#include <QTableView>
#include <QTextDocument>
#include <QtTest>

using test_support::make_drive;

namespace {

// The machine of these tests, in this order.
VDriveList machine()
{
    VDriveList drives;
    drives << make_drive("sda", VDrive::PhysicalDrive, false, "", "", 500'107'862'016)
           << make_drive("sdc", VDrive::PhysicalDrive, true, "")
           << make_drive("sdd1", VDrive::LogicalDrive, true, "EXT4", "/media/user/STICK")
           << make_drive("sdb1", VDrive::LogicalDrive, true, "FAT32", "/media/user/CARD", 31'914'983'424)
           << make_drive("/tmp/holiday.cib", VDrive::ImageDrive, true, "");
    // The rows run sda (fixed, no file system), sdc (removable, none), sdd1 (removable EXT4,
    // labelled STICK), sdb1 (removable FAT32, labelled CARD) and the image. The filter and
    // preselection cases below are all worked out from this order.
    return drives;
}

// Reads the display text of one column for every top-level row, in row order. A model with no rows
// gives an empty list, which compares equal to an empty expectation.
QStringList column_texts(const QAbstractItemModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

// Only a variant whose type is QIcon is rendered, at 32 pixels. Anything else is read as a
// QPixmap, so an empty variant gives a null image, which is what filters() checks against.
QImage image_of(const QVariant& decoration)
{
    if (decoration.canConvert<QIcon>() && decoration.typeId() == QMetaType::QIcon)
        return decoration.value<QIcon>().pixmap(32).toImage();
    return decoration.value<QPixmap>().toImage();
}

// A table view, a list view or a combo box.
std::unique_ptr<QWidget> make_view(const QString& kind)
{
    // Any kind other than "table" or "list" yields a combo box, so a misspelt kind silently tests
    // the combo box.
    if (kind == QLatin1String("table"))
        return std::make_unique<QTableView>();
    if (kind == QLatin1String("list"))
        return std::make_unique<QListView>();
    return std::make_unique<QComboBox>();
}

// Parses the HTML and returns what a reader would see, so escaped markup such as &lt;i&gt; comes
// back as a literal "<i>". The tool tip test relies on this to tell escaped text from markup.
QString plain(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

} // namespace

// Each test function gets a fresh UiTestScope and a drive list source that answers with machine().
// A model built without an explicit list therefore shows those five drives before any filtering.
class DriveListModelTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filters_data();
    void filters();
    void bad_requests_give_nothing();
    void icons();
    void tool_tips_escape_card_texts();
    void combo_box_shows_one_line_per_drive();
    void preselection_data();
    void preselection();
    void replacing_a_model_data();
    void replacing_a_model();
    void appended_drive_is_selected();

private:
    // Created in init() and dropped in cleanup(), so it spans exactly one test function.
    std::unique_ptr<ui_support::UiTestScope> scope;
};

void DriveListModelTest::init()
{
    scope = std::make_unique<ui_support::UiTestScope>();
    // The bool the source is called with is ignored: every request gets the same five drives.
    set_drive_list_source([](bool) { return machine(); });
}

void DriveListModelTest::cleanup()
{
    // The source is cleared before the scope goes, so no later test sees this one's drive list.
    set_drive_list_source({});
    scope.reset();
}

// ejectable_only drops the fixed sda, and analyzable_only drops the EXT4 sdd1. In "both", that
// leaves sdc, CARD and the image, and the FAT card sits at row 1. The selected column is always
// the CARD row (3, 2, 2, 1), because a removable FAT drive wins over the earlier unformatted sdc.
void DriveListModelTest::filters_data()
{
    QTest::addColumn<bool>("ejectable_only");
    QTest::addColumn<bool>("analyzable_only");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("file_systems");
    QTest::addColumn<int>("selected");
    using L = QStringList;
    QTest::newRow("every drive") << false << false
                                 << L{"sda", "sdc", "STICK (sdd1)", "CARD (sdb1)", "holiday.cib"}
                                 << L{"", "", "EXT4", "FAT32", ""} << 3;
    QTest::newRow("removable only") << true << false << L{"sdc", "STICK (sdd1)", "CARD (sdb1)", "holiday.cib"}
                                    << L{"", "EXT4", "FAT32", ""} << 2;
    QTest::newRow("FAT or none reported") << false << true << L{"sda", "sdc", "CARD (sdb1)", "holiday.cib"}
                                          << L{"", "", "FAT32", ""} << 2;
    QTest::newRow("both, as erase and test list them") << true << true << L{"sdc", "CARD (sdb1)", "holiday.cib"}
                                                       << L{"", "FAT32", ""} << 1;
}

void DriveListModelTest::filters()
{
    QFETCH(bool, ejectable_only);
    QFETCH(bool, analyzable_only);
    QFETCH(QStringList, names);
    QFETCH(QStringList, file_systems);
    QFETCH(int, selected);

    QTableView view;
    // The model is parented to the view and, as the next check shows, installs itself as the
    // view's model. No separate setModel call is made.
    auto* model = new IconDriveListModel(&view, false, ejectable_only, analyzable_only);
    // The tester watches the model for as long as it lives and reports any contract breach as a
    // test failure.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(view.model(), model);
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(column_texts(*model, 0), names);
    QCOMPARE(column_texts(*model, 1), file_systems);
    // Only row 0's size is checked, and against the library's own formatter, so the test does not
    // depend on the size format.
    QCOMPARE(model->index(0, 2).data().toString(), LibTidewhistle::str_size(model->drive(0).size));
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Drive"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("File System"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Size"));
    // VListView wraps the widget to read its selected row. The model's own selected() must name
    // the same drive.
    QCOMPARE(VListView(&view).selected(), selected);
    QCOMPARE(model->selected().name, model->drive(selected).name);
    for (int row = 0; row < model->rowCount(); ++row) {
        QVERIFY(!model->index(row, 0).data(Qt::ToolTipRole).toString().isEmpty());
        QVERIFY(!image_of(model->index(row, 0).data(Qt::DecorationRole)).isNull());
        // Column 1 carries no icon, but is centred in every row.
        QVERIFY(!model->index(row, 1).data(Qt::DecorationRole).isValid());
        QCOMPARE(model->index(row, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
}

// rows is one past the last row, so it and -1 are the out-of-range rows and column 3 is the
// out-of-range column. An index that belongs to another model yields no data.
void DriveListModelTest::bad_requests_give_nothing()
{
    QTableView view;
    auto* model = new VDriveListModel(&view, false, false, false);
    QTableView other;
    auto* foreign = new VDriveListModel(&other, false, false, false);
    const int rows = model->rowCount();
    QCOMPARE(model->index(rows, 0), QModelIndex());
    QCOMPARE(model->index(0, 3), QModelIndex());
    QCOMPARE(model->index(-1, 0), QModelIndex());
    QCOMPARE(model->rowCount(model->index(0, 0)), 0);
    QCOMPARE(model->columnCount(model->index(0, 0)), 0);
    QVERIFY(!model->data(QModelIndex()).isValid());
    QVERIFY(!model->data(foreign->index(0, 0)).isValid());
    QVERIFY(!model->headerData(3, Qt::Horizontal).isValid());
    QVERIFY(!model->headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::DecorationRole).isValid());
    // Unknown indexes and rows fall back to a NoDrive drive rather than failing.
    QCOMPARE(model->type(QModelIndex()), int(VDrive::NoDrive));
    QCOMPARE(model->drive(rows).kind, VDrive::NoDrive);
}

// machine().last() is the image file and machine().at(3) is the CARD partition. image_row can be
// reused on plain_model because both models list the same five unfiltered drives in the same
// order.
void DriveListModelTest::icons()
{
    QTableView view;
    auto* icons = new IconDriveListModel(&view, false, false, false);
    const int image_row = icons->row_of(machine().last());
    // The expected picture comes through image_of as well, so both sides are rendered at the same
    // 32 pixel size.
    const QImage card_image = image_of(QVariant(QIcon(resource_pixmap(QStringLiteral(":/widgets/cib.png")))));
    QVERIFY(!card_image.isNull());
    QCOMPARE(icons->type(icons->index(image_row, 0)), int(VDrive::ImageDrive));
    QCOMPARE(image_of(icons->index(image_row, 0).data(Qt::DecorationRole)), card_image);
    // A device row shows the drive's own icon, in both models.
    const int card_row = icons->row_of(machine().at(3));
    QCOMPARE(image_of(icons->index(card_row, 0).data(Qt::DecorationRole)),
             image_of(QVariant(machine().at(3).icon())));

    // Without the icon subclass, an image row shows the drive's own icon, not the card image
    // resource.
    QTableView plain_view;
    auto* plain_model = new VDriveListModel(&plain_view, false, false, false);
    QCOMPARE(image_of(plain_model->index(image_row, 0).data(Qt::DecorationRole)),
             image_of(QVariant(machine().last().icon())));
}

// The label and the image path contain markup and an ampersand. After plain(), they must still
// read literally, so the model escapes them in its HTML tool tips.
void DriveListModelTest::tool_tips_escape_card_texts()
{
    VDriveList drives;
    drives << make_drive("sdb1", VDrive::LogicalDrive, true, "FAT16", "/media/user/<i>CARD & co")
           << make_drive("/tmp/<i>x</i>.img", VDrive::ImageDrive, true, "");
    QTableView view;
    // This constructor takes the drive list directly, bypassing the source that init() set.
    auto* model = new VDriveListModel(&view, drives);
    const QString card = plain(model->index(0, 0).data(Qt::ToolTipRole).toString());
    QVERIFY2(card.contains(QStringLiteral("<i>CARD & co (sdb1)")), qPrintable(card));
    QVERIFY(card.contains(QStringLiteral("/dev/sdb1")));
    QVERIFY(card.contains(QStringLiteral("Removable medium")));
    QVERIFY(card.contains(QStringLiteral("FAT16")));
    // This tool tip is read from column 2, not column 0. An empty file system is reported as "none
    // reported".
    const QString image = plain(model->index(1, 2).data(Qt::ToolTipRole).toString());
    QVERIFY2(image.contains(QStringLiteral("/tmp/<i>x</i>.img")), qPrintable(image));
    QVERIFY(image.contains(QStringLiteral("none reported")));
}

// On a combo box, one line is the name, the file system and the size, joined by single spaces.
// Unlike in the table of filters(), column 1 here holds the file system and the size together.
void DriveListModelTest::combo_box_shows_one_line_per_drive()
{
    QComboBox combo;
    auto* model = new VDriveListModel(&combo, false, false, false);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QString size = LibTidewhistle::str_size(31'914'983'424);
    // sdc was built without a size, so this test expects make_drive's default of 64,000,000 bytes
    // for its line.
    QCOMPARE(combo.itemText(3), QStringLiteral("CARD (sdb1) FAT32 ") + size);
    // No file system: two blanks between name and size.
    QCOMPARE(combo.itemText(1), QStringLiteral("sdc  ") + LibTidewhistle::str_size(64'000'000));
    QCOMPARE(model->index(3, 1).data().toString(), QStringLiteral("FAT32 ") + size);
    // The combo box starts on CARD, row 3, by the same preselection rule as the views.
    QCOMPARE(combo.currentIndex(), 3);
}

// Each entry is name:ejectable:file system. In fat_not_first, sdc is removable but NTFS, so the
// FAT16 sdb1 at row 2 wins. In none_removable, sde is FAT32 but fixed, so nothing is chosen. With
// no FAT drive at all, the first removable one, sdc at row 1, is picked.
void DriveListModelTest::preselection_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QStringList>("drives"); // name:ejectable:file system
    QTest::addColumn<int>("selected");
    const QStringList fat_not_first{"sda:0:", "sdc:1:NTFS", "sdb1:1:FAT16"};
    const QStringList none_removable{"sda:0:", "sde:0:FAT32"};
    const QStringList removable_unformatted{"sda:0:", "sdc:1:", "sdd:1:"};
    for (const char* widget : {"table", "list", "combo"}) {
        QTest::addRow("%s: the removable FAT drive, not the first row", widget) << widget << fat_not_first << 2;
        QTest::addRow("%s: nothing removable, nothing selected", widget) << widget << none_removable << -1;
        QTest::addRow("%s: the first removable drive without a file system", widget)
            << widget << removable_unformatted << 1;
        QTest::addRow("%s: an empty list", widget) << widget << QStringList() << -1;
    }
}

void DriveListModelTest::preselection()
{
    QFETCH(QString, widget);
    QFETCH(QStringList, drives);
    QFETCH(int, selected);
    VDriveList list;
    for (const QString& entry : drives) {
        // QString::split keeps empty parts by default, so "sda:0:" still gives three parts with an
        // empty file system.
        const QStringList parts = entry.split(QLatin1Char(':'));
        list << make_drive(parts[0], VDrive::LogicalDrive, parts[1] == QLatin1String("1"), parts[2]);
    }
    std::unique_ptr<QWidget> view = make_view(widget);
    // Every drive here is logical, so selected() has kind LogicalDrive exactly when a row is
    // selected.
    auto* model = new VDriveListModel(view.get(), list);
    QCOMPARE(VListView(view.get()).selected(), selected);
    QCOMPARE(model->selected().kind, selected < 0 ? VDrive::NoDrive : VDrive::LogicalDrive);
    // -1 leaves the widget without a selection, whatever it had.
    if (!list.isEmpty()) {
        // Row 0 is selected first, so the later -1 check proves an existing selection is cleared,
        // not merely absent.
        VListView(view.get()).select(0);
        QCOMPARE(VListView(view.get()).selected(), 0);
    }
    VListView(view.get()).select(-1);
    QCOMPARE(VListView(view.get()).selected(), -1);
    QCOMPARE(model->selected().kind, VDrive::NoDrive);
}

void DriveListModelTest::replacing_a_model_data()
{
    QTest::addColumn<QString>("widget");
    QTest::newRow("table view") << "table";
    QTest::newRow("list view") << "list";
    QTest::newRow("combo box") << "combo";
}

// A second model installed on the same widget deletes the first one, and, on item views, the old
// selection model too. QPointer turns null when its object is deleted. The second model keeps sdc,
// CARD and the image, and preselects sdb1.
void DriveListModelTest::replacing_a_model()
{
    QFETCH(QString, widget);
    std::unique_ptr<QWidget> view = make_view(widget);
    QPointer<VDriveListModel> first = new VDriveListModel(view.get(), false, false, false);
    // A combo box is not a QAbstractItemView, so it has no selection model to check.
    auto* item_view = qobject_cast<QAbstractItemView*>(view.get());
    QPointer<QItemSelectionModel> first_selection = item_view ? item_view->selectionModel() : nullptr;
    QPointer<VDriveListModel> second = new VDriveListModel(view.get(), false, true, true);
    // The replaced model (and a view's replaced selection model) is gone;
    // the new one is installed and works.
    QVERIFY(first.isNull());
    if (item_view)
        QVERIFY(first_selection.isNull());
    QVERIFY(!second.isNull());
    QCOMPARE(second->rowCount(), 3);
    QCOMPARE(second->selected().name, QStringLiteral("sdb1"));
    // The view is released from the unique_ptr before deleting, so it is not deleted twice. A null
    // second then proves the widget owned the model.
    delete view.release();
    QVERIFY(second.isNull());
}

// The filtered model starts with three rows. Appending the loaded image adds row 3, and the
// appended drive becomes the selection.
void DriveListModelTest::appended_drive_is_selected()
{
    QTableView view;
    auto* model = new IconDriveListModel(&view, false, true, true);
    // The tester also checks the insert signals the append emits.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const VDrive image = make_drive("/tmp/loaded.cib", VDrive::ImageDrive, true, "");
    *model << image;
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->selected().name, image.name);
    QCOMPARE(model->row_of(image), 3);
}

// Builds the QApplication the widgets need and runs every slot above.
QTEST_MAIN(DriveListModelTest)
#include "test_drive_list_model.moc"
