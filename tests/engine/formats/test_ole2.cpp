// Compound documents built by hand, with 512- and 4,096-byte sectors: the
// document kind from the streams under the root entry, the installer class
// identifiers, directories over several sectors, and broken files (loops in
// the directory tree or the sector chain, entries or sectors outside the
// data, odd sector sizes) that must give "BAD" without hanging or reading
// outside the data.

#include "format_samples.h"

#include "engine/formats/format_ole2.h"

#include <QtTest>

#include <map>
#include <vector>

using samples::ExactBuffer;

namespace {

constexpr std::uint32_t none = 0xFFFFFFFFu;
constexpr std::uint32_t end_of_chain = 0xFFFFFFFEu;
constexpr std::uint32_t fat_sector = 0xFFFFFFFDu;

struct Entry {
    QString name;
    int type = 2; // 1 storage, 2 stream, 5 root
    std::uint32_t left = none;
    std::uint32_t right = none;
    std::uint32_t child = none;
    QByteArray clsid = QByteArray(16, '\0');
    int name_bytes = -1; // the length field; -1: the name's own
};

// A compound file: the header sector, the FAT in sector 0, then the
// directory in the sectors listed (in chain order).
class CompoundFile {
public:
    explicit CompoundFile(int sector_size) : ss(sector_size) {}

    std::vector<Entry> entries;
    // Directory sectors in chain order; empty: 1, 2, ... as many as needed.
    std::vector<std::uint32_t> directory_sectors;
    // FAT entries set over the chain's own.
    std::map<std::uint32_t, std::uint32_t> fat_override;
    std::uint32_t first_directory_override = none;

    QByteArray build() const
    {
        const int per = ss / 128;
        std::vector<std::uint32_t> chain = directory_sectors;
        if (chain.empty())
            for (int i = 0; i < (static_cast<int>(entries.size()) + per - 1) / per; ++i)
                chain.push_back(static_cast<std::uint32_t>(1 + i));
        std::uint32_t last = 0;
        for (auto s : chain)
            last = std::max(last, s);
        QByteArray file(static_cast<qsizetype>(ss) * (last + 2), '\0');

        // Header.
        file.replace(0, 8, QByteArray::fromHex("d0cf11e0a1b11ae1"));
        samples::set_le16(file, 24, 0x3E);
        samples::set_le16(file, 26, ss == 512 ? 3 : 4);
        samples::set_le16(file, 28, 0xFFFE);
        samples::set_le16(file, 30, ss == 512 ? 9 : 12);
        samples::set_le16(file, 32, 6);
        samples::set_le32(file, 44, 1);
        samples::set_le32(file, 48, first_directory_override != none ? first_directory_override : chain.front());
        samples::set_le32(file, 60, end_of_chain);
        samples::set_le32(file, 68, end_of_chain);
        samples::set_le32(file, 76, 0);
        for (int k = 1; k < 109; ++k)
            samples::set_le32(file, 76 + 4 * k, none);

        // FAT in sector 0.
        auto fat_at = [&](std::uint32_t n) { return static_cast<qsizetype>(ss) + 4 * n; };
        for (int n = 0; n < ss / 4; ++n)
            samples::set_le32(file, fat_at(static_cast<std::uint32_t>(n)), none);
        samples::set_le32(file, fat_at(0), fat_sector);
        for (std::size_t i = 0; i < chain.size(); ++i)
            samples::set_le32(file, fat_at(chain[i]), i + 1 < chain.size() ? chain[i + 1] : end_of_chain);
        for (auto [n, next] : fat_override)
            samples::set_le32(file, fat_at(n), next);

        // Directory entries, unused slots empty.
        for (std::size_t i = 0; i < chain.size() * static_cast<std::size_t>(per); ++i) {
            const qsizetype at = static_cast<qsizetype>(ss) * (chain[i / per] + 1) + 128 * static_cast<qsizetype>(i % per);
            if (i >= entries.size()) {
                samples::set_le32(file, at + 68, none);
                samples::set_le32(file, at + 72, none);
                samples::set_le32(file, at + 76, none);
                continue;
            }
            const Entry& e = entries[i];
            for (int u = 0; u < e.name.size() && u < 32; ++u)
                samples::set_le16(file, at + 2 * u, e.name[u].unicode());
            samples::set_le16(file, at + 64, e.name_bytes >= 0 ? e.name_bytes : 2 * (e.name.size() + 1));
            file[at + 66] = char(e.type);
            file[at + 67] = 1;
            samples::set_le32(file, at + 68, e.left);
            samples::set_le32(file, at + 72, e.right);
            samples::set_le32(file, at + 76, e.child);
            file.replace(at + 80, 16, e.clsid);
        }
        return file;
    }

private:
    int ss;
};

// A Word document: the root's children "1Table" (with a summary stream on
// its left) and "WordDocument" on its right.
std::vector<Entry> word_entries()
{
    std::vector<Entry> e(4);
    e[0] = {"Root Entry", 5, none, none, 1};
    e[1] = {"1Table", 2, 3, 2, none};
    e[2] = {"WordDocument", 2};
    e[3] = {QStringLiteral("\x05SummaryInformation"), 2};
    return e;
}

std::vector<Entry> named_streams(std::initializer_list<QString> names)
{
    std::vector<Entry> e;
    e.push_back({"Root Entry", 5, none, none, 1});
    std::uint32_t index = 1;
    for (const QString& name : names) {
        Entry s{name, 2};
        if (index < names.size())
            s.right = index + 1;
        e.push_back(s);
        ++index;
    }
    return e;
}

QString doc_type(const QByteArray& file, qsizetype n = -1)
{
    ExactBuffer buffer(file, n < 0 ? file.size() : n);
    const char* type = find_doc_file_type(buffer.data(), buffer.ulength());
    return type ? QString::fromLatin1(type) : QStringLiteral("(null)");
}

} // namespace

class TestOle2 : public QObject {
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void broken_data();
    void broken();
    void sector_positions_are_64_bit();
    void truncated_files();
    void decoded_tree();
};

void TestOle2::kinds_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("type");

    for (int ss : {512, 4096}) {
        const QString s = QString::number(ss);
        CompoundFile word(ss);
        word.entries = word_entries();
        QTest::newRow(qPrintable("Word " + s)) << word.build() << "DOC";

        CompoundFile xls(ss);
        xls.entries = named_streams({QStringLiteral("\x05SummaryInformation"), "WorkBook"});
        QTest::newRow(qPrintable("WorkBook " + s)) << xls.build() << "XLS";

        CompoundFile excel97(ss);
        excel97.entries = named_streams({QStringLiteral("\x05SummaryInformation"), "Workbook"});
        QTest::newRow(qPrintable("Excel 97 Workbook " + s)) << excel97.build() << "XLS";

        CompoundFile book(ss);
        book.entries = named_streams({"Book", "Ole"});
        QTest::newRow(qPrintable("Book " + s)) << book.build() << "XLS";

        CompoundFile ppt(ss);
        ppt.entries = named_streams({"Current User", "PowerPoint Document", "Pictures"});
        QTest::newRow(qPrintable("PowerPoint " + s)) << ppt.build() << "PPT";

        CompoundFile vsd(ss);
        vsd.entries = named_streams({"VisioDocument"});
        QTest::newRow(qPrintable("Visio " + s)) << vsd.build() << "VSD";

        CompoundFile msi(ss);
        msi.entries = named_streams({"WordDocument"});
        msi.entries[0].clsid = QByteArray::fromHex("84100c0000000000c000000000000046");
        QTest::newRow(qPrintable("installer " + s)) << msi.build() << "MSI";

        CompoundFile msp(ss);
        msp.entries = named_streams({"x"});
        msp.entries[0].clsid = QByteArray::fromHex("86100c0000000000c000000000000046");
        QTest::newRow(qPrintable("patch " + s)) << msp.build() << "MSI";

        CompoundFile other(ss);
        other.entries = named_streams({"Contents", "workbook", "WordDocument2"});
        QTest::newRow(qPrintable("other " + s)) << other.build() << "OLE";
    }

    // The class identifier counts on the root entry only, with its state
    // bits.
    CompoundFile child_class(512);
    child_class.entries = named_streams({"x"});
    child_class.entries[1].clsid = QByteArray::fromHex("84100c0000000000c000000000000046");
    QTest::newRow("installer class on a stream") << child_class.build() << "OLE";
    CompoundFile state(512);
    state.entries = named_streams({"x"});
    state.entries[0].clsid = QByteArray::fromHex("84100c0000000000c000000000000046");
    QByteArray with_state = state.build();
    with_state[512 * 2 + 96] = 1;
    QTest::newRow("installer class with state bits") << with_state << "OLE";

    // WordDocument last in the decoded order, deep in the sibling tree.
    CompoundFile late(512);
    late.entries = named_streams({"a", "b", "c", "d", "e", "f", "WordDocument"});
    QTest::newRow("Word stream last") << late.build() << "DOC";

    // Streams inside a storage are not the document's.
    CompoundFile nested(512);
    nested.entries = {{"Root Entry", 5, none, none, 1}, {"ObjectPool", 1, none, none, 2}, {"WordDocument", 2}};
    QTest::newRow("Word stream inside a storage") << nested.build() << "OLE";

    // A directory of two sectors, chained backwards: 2 then 1.
    CompoundFile two(512);
    two.entries = named_streams({"a", "b", "c", "d", "e", "WordDocument"});
    two.directory_sectors = {2, 1};
    QTest::newRow("directory over two sectors") << two.build() << "DOC";

    // The name field holds 32 units; the length field cannot make it longer.
    CompoundFile long_length(512);
    long_length.entries = named_streams({"WordDocument"});
    long_length.entries[1].name_bytes = 0xFFFF;
    QTest::newRow("name length beyond the field") << long_length.build() << "DOC";
    CompoundFile short_length(512);
    short_length.entries = named_streams({"WordDocument"});
    short_length.entries[1].name_bytes = 8;
    QTest::newRow("name length cuts the name") << short_length.build() << "OLE";
    CompoundFile full(512);
    full.entries = named_streams({QString(32, 'W')});
    full.entries[1].name_bytes = 64;
    QTest::newRow("name of 32 units") << full.build() << "OLE";
}

void TestOle2::kinds()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, type);
    QCOMPARE(doc_type(file), type);
}

void TestOle2::broken_data()
{
    QTest::addColumn<QByteArray>("file");

    for (int ss : {512, 4096}) {
        const QString s = QString::number(ss);
        CompoundFile sibling_loop(ss);
        sibling_loop.entries = word_entries();
        sibling_loop.entries[2].right = 1; // back to its parent sibling
        QTest::newRow(qPrintable("sibling loop " + s)) << sibling_loop.build();

        CompoundFile self(ss);
        self.entries = word_entries();
        self.entries[3].left = 3;
        QTest::newRow(qPrintable("entry is its own sibling " + s)) << self.build();

        CompoundFile child_loop(ss);
        child_loop.entries = word_entries();
        child_loop.entries[1].child = 0; // back to the root
        QTest::newRow(qPrintable("child loop to the root " + s)) << child_loop.build();
    }

    CompoundFile missing(512);
    missing.entries = word_entries();
    missing.entries[2].right = 50;
    QTest::newRow("sibling beyond the directory") << missing.build();

    CompoundFile negative(512);
    negative.entries = word_entries();
    negative.entries[2].right = 0x80000000u;
    QTest::newRow("negative sibling") << negative.build();

    // The directory chain loops 1 -> 2 -> 1: entries 8 on do not exist.
    CompoundFile chain_loop(512);
    chain_loop.entries = named_streams({"a", "b", "c", "d", "e", "f", "g", "h", "i", "WordDocument"});
    chain_loop.fat_override = {{2, 1}};
    QTest::newRow("sector chain loop") << chain_loop.build();

    CompoundFile outside(512);
    outside.entries = word_entries();
    outside.first_directory_override = 40;
    QTest::newRow("directory sector outside the data") << outside.build();

    for (int shift : {7, 8, 10, 16, 31}) {
        CompoundFile odd(512);
        odd.entries = word_entries();
        QByteArray file = odd.build();
        samples::set_le16(file, 30, shift);
        QTest::newRow(qPrintable(QStringLiteral("sector shift %1").arg(shift))) << file;
    }

    QTest::newRow("header only") << QByteArray::fromHex("d0cf11e0a1b11ae1");
    QTest::newRow("empty") << QByteArray();
}

void TestOle2::broken()
{
    QFETCH(QByteArray, file);
    QCOMPARE(doc_type(file), QStringLiteral("BAD"));
}

// Sector numbers near 2^31 with 4,096-byte sectors lie far past 4 GiB: they
// are outside the data, not wrapped back into it.
void TestOle2::sector_positions_are_64_bit()
{
    CompoundFile word(4096);
    word.entries = word_entries();
    QByteArray file = word.build();
    // (n + 1) * 4096 is 2^32, 0 in 32 bits: the header would be read as the
    // directory.
    samples::set_le32(file, 48, 0x100000u - 1);
    QCOMPARE(doc_type(file), QStringLiteral("BAD"));
    samples::set_le32(file, 48, 0x7FFFFFFEu);
    QCOMPARE(doc_type(file), QStringLiteral("BAD"));

    ExactBuffer buffer(file);
    ole2_t doc(buffer.data(), buffer.ulength());
    QVERIFY(doc.usable());
    QCOMPARE(doc.sector_size(), 4096);
    QCOMPARE(doc.get_pps(0), nullptr);
    QCOMPARE(doc.next_block(0x7FFFFFFE), -1);
    QCOMPARE(doc.next_block(-3), -1);
    QCOMPARE(doc.next_block(109 * 1024), -1);
}

// Every cut of a document: whatever the answer, nothing is read outside.
void TestOle2::truncated_files()
{
    for (int ss : {512, 4096}) {
        CompoundFile two(ss);
        two.entries = named_streams({"a", "b", "c", "d", "e", "WordDocument"});
        const QByteArray file = two.build();
        QCOMPARE(doc_type(file), QStringLiteral("DOC"));
        for (qsizetype n = 0; n < file.size(); n += (n < 600 ? 1 : 61)) {
            const QString type = doc_type(file, n);
            QVERIFY2(type == "BAD" || type == "DOC", qPrintable(QStringLiteral("%1 at %2").arg(type).arg(n)));
        }
        // Without its last sector the directory cannot be read whole.
        QCOMPARE(doc_type(file, file.size() - 1), QStringLiteral("BAD"));
    }
}

// The tree: each node's children in the order of a recursive walk (entry,
// its child subtree, then left and right siblings).
void TestOle2::decoded_tree()
{
    CompoundFile word(512);
    word.entries = word_entries();
    const QByteArray file = word.build();
    ExactBuffer buffer(file);
    ole2_t doc(buffer.data(), buffer.ulength());
    QVERIFY(doc.decode_pps_tree());
    const ppsitem_t& holder = doc.node(doc.root);
    QCOMPARE(holder.children.size(), std::size_t(1));
    const ppsitem_t& root = doc.node(holder.children[0]);
    QCOMPARE(root.index, 0);
    std::vector<int> order;
    for (std::size_t c : root.children)
        order.push_back(doc.node(c).index);
    QCOMPARE(order, (std::vector<int>{1, 3, 2}));
    // Entries on the chain: 4 per 512-byte sector, one sector here.
    QVERIFY(doc.get_pps(3) != nullptr);
    QCOMPARE(doc.get_pps(4), nullptr);
    QCOMPARE(doc.get_pps(-1), nullptr);
    QCOMPARE(doc.next_block(1), -2); // end of chain
}

QTEST_MAIN(TestOle2)
#include "test_ole2.moc"
