// The card size, FAT type and cluster size models of the options page on
// combo boxes: Qt's model contract while rows are selected, the row texts,
// nothing selected after installing, and the conversions between rows and
// sizes from 8 MB to 2 TB (sizes beyond 32 bits of bytes).

#include "engine/fat/standard_sizes.h"
#include "ui_support.h"
#include "widgets/cluster_size_model.h"
#include "widgets/drive_size_model.h"
#include "widgets/fat_type_model.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QtTest>

namespace {

// Reads the display text of column 0 for every row, in row order, so a comparison checks the row
// count and order as well as the words.
QStringList texts(const QAbstractItemModel& model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list.append(model.index(row, 0).data().toString());
    return list;
}

// All bits set: the value VDriveSizeModel::selected() reports while its combo box has no current
// row, as the tests below check.
constexpr unsigned none = unsigned(-1);

} // namespace

class SizeModelsTest : public QObject {
    Q_OBJECT

private slots:
    // Each test function gets a fresh UiTestScope, made before it runs and dropped after it ends.
    void init() { scope = std::make_unique<ui_support::UiTestScope>(); }
    void cleanup() { scope.reset(); }

    void texts_of_the_rows();
    void nothing_selected_after_installing();
    void card_sizes_data();
    void card_sizes();
    void custom_size_is_kept_for_the_custom_row();
    void every_standard_size_round_trips();
    void cluster_sizes_data();
    void cluster_sizes();
    void default_fat_type_data();
    void default_fat_type();

private:
    std::unique_ptr<ui_support::UiTestScope> scope;
};

void SizeModelsTest::texts_of_the_rows()
{
    QComboBox sizes, types, clusters;
    auto* size_model = new VDriveSizeModel(&sizes);
    auto* type_model = new VFatTypeModel(&types);
    auto* cluster_model = new VClusterSizeModel(&clusters);
    // The constructor installs the model on the combo box it is given, so the box's model() is the
    // new object.
    QCOMPARE(sizes.model(), size_model);
    // Twenty-one sizes in rising order, then the custom row last; the card-size rows below start
    // at row 3, "8 MB".
    QCOMPARE(texts(*size_model),
             (QStringList{"1 MB", "2 MB", "4 MB", "8 MB", "16 MB", "32 MB", "48 MB", "64 MB", "96 MB", "128 MB",
                          "192 MB", "256 MB", "384 MB", "512 MB", "1 GB", "2 GB", "4 GB", "8 GB", "16 GB", "32 GB",
                          "65 GB", "Custom size"}));
    QCOMPARE(texts(*type_model), (QStringList{"FAT12", "FAT16", "FAT32"}));
    QCOMPARE(texts(*cluster_model),
             (QStringList{"512 bytes", "1 KB", "2 KB", "4 KB", "8 KB", "16 KB", "32 KB", "64 KB"}));
}

void SizeModelsTest::nothing_selected_after_installing()
{
    QComboBox sizes, types, clusters;
    const VDriveSizeModel size_model(&sizes);
    const VFatTypeModel type_model(&types);
    const VClusterSizeModel cluster_model(&clusters);
    // A combo box picks its first row when given a model.
    QCOMPARE(sizes.currentIndex(), -1);
    QCOMPARE(types.currentIndex(), -1);
    QCOMPARE(clusters.currentIndex(), -1);
    QCOMPARE(size_model.selected(), none);
    QCOMPARE(type_model.selected(), VFatTypeModel::None);
    // Unlike the other two models, the cluster model reports 0 rather than a "none" value when no
    // row is current.
    QCOMPARE(cluster_model.selected(), 0u);
}

void SizeModelsTest::card_sizes_data()
{
    QTest::addColumn<unsigned>("units");
    QTest::addColumn<int>("row");
    // Units of 1,024,000 bytes.
    QTest::newRow("none yet") << 0u << VDriveSizeModel::custom_row;
    // A count that matches no row is not rounded to a neighbour: 3 units land on the custom row.
    QTest::newRow("not standard") << 3u << VDriveSizeModel::custom_row;
    QTest::newRow("8 MB") << 8u << 3;
    QTest::newRow("64 MB") << 64u << 7;
    QTest::newRow("2 GB") << 2048u << 15;
    QTest::newRow("8 GB") << 8192u << 17;
    QTest::newRow("32 GB") << 32768u << 19;
    // 65536 units are 65536 × 1,024,000 = 67,108,864,000 bytes, beyond 32 bits, which is why the
    // row reads "65 GB".
    QTest::newRow("65 GB, the largest") << 65536u << 20;
    QTest::newRow("just above the largest") << 65537u << VDriveSizeModel::custom_row;
    QTest::newRow("a 128 GB card") << 125000u << VDriveSizeModel::custom_row;
    // 1953125 × 1,024,000 = 2,000,000,000,000 bytes; the next row's 2147484 units give
    // 2,199,023,616,000, just above 2^41 = 2,199,023,255,552.
    QTest::newRow("2 TB") << 1953125u << VDriveSizeModel::custom_row;
    QTest::newRow("2 TiB") << 2147484u << VDriveSizeModel::custom_row;
}

void SizeModelsTest::card_sizes()
{
    QFETCH(unsigned, units);
    QFETCH(int, row);
    QComboBox combo;
    auto* model = new VDriveSizeModel(&combo);
    // The tester checks the model's signals and indexes while select() moves the combo box, and
    // fails the test through QtTest on any breach of the model contract.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // calc_index only maps units to a row; select() then moves the box, and selected() must return
    // the very units given, even on the custom row, e.g. 125000.
    QCOMPARE(model->calc_index(units), row);
    model->select(units);
    QCOMPARE(combo.currentIndex(), row);
    QCOMPARE(model->selected(), units);
}

void SizeModelsTest::custom_size_is_kept_for_the_custom_row()
{
    QComboBox combo;
    auto* model = new VDriveSizeModel(&combo);
    model->select(64);
    QCOMPARE(combo.currentIndex(), 7);
    // The user picks "Custom size": the last size given stands.
    combo.setCurrentIndex(VDriveSizeModel::custom_row);
    QCOMPARE(model->selected(), 64u);
    combo.setCurrentIndex(-1);
    QCOMPARE(model->selected(), none);
}

void SizeModelsTest::every_standard_size_round_trips()
{
    // The engine proposes sizes as whole units: each standard row's own count
    // selects that row and reads back unchanged.
    QComboBox combo;
    auto* model = new VDriveSizeModel(&combo);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int row = 0; row < STANDARD_SIZE_COUNT; ++row) {
        // Each standard size in bytes divided by SIZE_UNIT gives the row's whole-unit count; the
        // loop checks the mapping both ways, box to units and units back to box.
        const auto units = unsigned(get_size_by_index(row) / SIZE_UNIT);
        combo.setCurrentIndex(row);
        QCOMPARE(model->selected(), units);
        model->select(units);
        QCOMPARE(combo.currentIndex(), row);
    }
}

void SizeModelsTest::cluster_sizes_data()
{
    QTest::addColumn<unsigned>("bytes");
    QTest::addColumn<int>("row");
    QTest::addColumn<unsigned>("selected");
    // Row n holds 512 << n bytes: 4096 = 512 << 3 is row 3, 65536 = 512 << 7 is row 7.
    QTest::newRow("512") << 512u << 0 << 512u;
    QTest::newRow("1024") << 1024u << 1 << 1024u;
    QTest::newRow("4096") << 4096u << 3 << 4096u;
    QTest::newRow("65536") << 65536u << 7 << 65536u;
    // Any count with no row of its own falls back to row 1, and selected() then reads 1024, not
    // the count given.
    QTest::newRow("none: 1 KB") << 0u << 1 << 1024u;
    QTest::newRow("no power of two") << 3000u << 1 << 1024u;
    // 131072 = 512 << 8 is one step past the last row.
    QTest::newRow("too large") << 131072u << 1 << 1024u;
}

void SizeModelsTest::cluster_sizes()
{
    QFETCH(unsigned, bytes);
    QFETCH(int, row);
    QFETCH(unsigned, selected);
    QComboBox combo;
    auto* model = new VClusterSizeModel(&combo);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->calc_index(bytes), row);
    model->select(bytes);
    QCOMPARE(combo.currentIndex(), row);
    QCOMPARE(model->selected(), selected);
}

void SizeModelsTest::default_fat_type_data()
{
    // A qint64 column, since 4,500,000,000 and 2,000,000,000,000 bytes exceed 32 bits.
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("type");
    QTest::newRow("8 MB") << qint64(8 << 20) << int(VFatTypeModel::FAT16);
    // The FAT16 limit: 2,048,000,000 bytes, which is 2000 units of 1,024,000, stays FAT16, and a
    // single byte more turns FAT32.
    QTest::newRow("2,048,000,000 bytes") << qint64(2048000000) << int(VFatTypeModel::FAT16);
    QTest::newRow("one byte more") << qint64(2048000001) << int(VFatTypeModel::FAT32);
    QTest::newRow("4.5 GB, above 32 bits") << qint64(4500000000) << int(VFatTypeModel::FAT32);
    QTest::newRow("2 TB") << qint64(2000000000000) << int(VFatTypeModel::FAT32);
}

void SizeModelsTest::default_fat_type()
{
    QFETCH(qint64, bytes);
    QFETCH(int, type);
    QComboBox combo;
    auto* model = new VFatTypeModel(&combo);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->select_default(bytes);
    QCOMPARE(int(model->selected()), type);
    // Selecting None clears the box's current row, and selecting FAT12 afterwards shows its text.
    model->select(VFatTypeModel::None);
    QCOMPARE(combo.currentIndex(), -1);
    model->select(VFatTypeModel::FAT12);
    QCOMPARE(combo.currentText(), QStringLiteral("FAT12"));
}

// Generates main(), which runs each private slot in declaration order, each data function before
// its test, and init and cleanup around every test function.
QTEST_MAIN(SizeModelsTest)
#include "test_size_models.moc"
