// The backup's records: content in blocks and back, the catalogue's limits, the binary
// catalogue header, the design side files and the version file.
#include <gtest/gtest.h>

#include "AucTesting.h"
#include "machine/AUC/BackupFolder.h"
#include "machine/AUC/CAUCDevice.h"
#include "machine/AUC/CAUCEntry.h"
#include "machine/AUC/CAUCEntryData.h"
#include "machine/AUC/CAUCVersion.h"
#include "machine/AUC/ObjectFiles.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "support/ObjectStreamTesting.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferWriter.h"

using namespace auc_testing;
using testing_support::randomBytes;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Gives each test the backup folder on the memory stick and the settings a new backup would have.
// The helpers below move content through a record the way a transfer does.
class BackupEntriesTest : public AucTest {
protected:
    void SetUp() override
    {
        AucTest::SetUp();
        // The version and the root flag are set through free functions and outlive a test, and
        // some tests below change them, so each test has to start from known values.
        AUC::setCurrentBackupVersion(AUC::kOwnBackupVersion);
        AUC::setBackupAtRoot(false);
        std::filesystem::create_directories(root / "PC_CARD" / "Backup");
        thread = worker("AUC").thread;
    }
    // Feeds the bytes into the record as a device's reader would, and takes them out again in
    // the chunks the record delivers.
    static void feed(AUC::CAUCEntryData& record, const std::string& bytes)
    {
        // Each write becomes one block of the record. Pieces stay at 2048 bytes or less, so the
        // length fits the 16-bit parameter, and empty content leads to no write at all.
        for (std::size_t at = 0; at < bytes.size(); at += 2048) {
            const std::size_t count = std::min<std::size_t>(2048, bytes.size() - at);
            ASSERT_EQ(record.write(bytes.data() + at, static_cast<std::uint16_t>(count)), count);
        }
    }
    // Reading uses up the record, so this can be done once per content. A result of 0 ends the
    // loop, both at the end of the content and at a block too large for the buffer.
    static std::vector<std::size_t> chunks(AUC::CAUCEntryData& record)
    {
        std::vector<std::size_t> sizes;
        char buffer[2048];
        for (std::uint16_t got; (got = record.read(buffer, sizeof buffer)) > 0;) sizes.push_back(got);
        return sizes;
    }

    OXF::OMThread* thread = nullptr;
};

TEST_F(BackupEntriesTest, ContentTravelsInBlocksOfAtMost2048BytesAndCanBeReadOnce)
{
    // 5000 bytes split into 2048, 2048 and 904; 4096 divides evenly and must not leave an empty
    // block behind.
    const struct {
        std::size_t size;
        std::vector<std::size_t> blocks;
    } cases[] = {{5000, {2048, 2048, 904}}, {4096, {2048, 2048}}, {0, {}}, {1, {1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        AUC::CAUCElementTreePackerData record;
        feed(record, randomBytes(c.size, 5));
        // The count has to be checked before the blocks are read out.
        EXPECT_EQ(record.getBlockCount(), c.blocks.size());
        EXPECT_EQ(chunks(record), c.blocks);
        EXPECT_TRUE(chunks(record).empty()) << "a second pass delivers nothing";
    }
}

TEST_F(BackupEntriesTest, ABlockLargerThanTheBufferFailsTheTransferInsteadOfCuttingIt)
{
    AUC::CAUCElementTreePackerData record;
    const std::string big = randomBytes(3000, 9);
    // The record accepts a block of any such size when writing; the limit shows only when the
    // reader's buffer is too small for it.
    ASSERT_EQ(record.write(big.data(), 3000), 3000);
    char buffer[2048];
    // A 0 alone looks like the normal end of the content, so a caller has to ask
    // hasOversizedBlock() to tell a failed transfer from a finished one.
    EXPECT_EQ(record.read(buffer, sizeof buffer), 0);
    EXPECT_TRUE(record.hasOversizedBlock());
}

// A catalogue that writes any number of data blocks.
class CUnlimitedCatalogue : public AUC::CAUCDevice {
public:
    // Both limits apply when a catalogue is written as well, so they are raised far above the
    // test's numbers. Otherwise the stream would already be cut before the reading side is tested.
    explicit CUnlimitedCatalogue(OXF::OMThread* thread) : CAUCDevice(thread, 100000) { m_maxDataBlocks = 1u << 30; }
};

// Entries with the given data blocks, streamed without a limit and read back with one.
std::vector<std::size_t> blocksAfterRoundTrip(OXF::OMThread* thread, const std::vector<std::size_t>& blocks,
                                              std::uint32_t maxEntries)
{
    // The reading catalogue keeps its normal limit on data blocks and takes only the entry limit
    // from the caller. The result lists the block count of each entry that survived, in catalogue
    // order.
    CUnlimitedCatalogue all(thread);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        auto* entry = all.makeCatalogEntry();
        entry->setEntryName("e" + std::to_string(i));
        // Every write makes a block of its own, so a single byte is enough to count as one.
        for (std::size_t b = 0; b < blocks[i]; ++b) entry->getRecord().write("x", 1);
        all.addEntry(entry);
    }
    const std::string bytes = testing_support::streamedObject<SERI::CBinaryBufferWriter, SERI::CObj2ByteStream>(all);
    AUC::CAUCDevice limited(thread, maxEntries);
    EXPECT_EQ((testing_support::readObject<SERI::CBinaryBufferReader, SERI::CByteStream2Obj>(bytes, limited)), 1);
    std::vector<std::size_t> kept;
    for (AUC::CAUCEntry* entry : limited.getEntries()) kept.push_back(entry->getDataBlockCount());
    return kept;
}

// The block limit is checked before an entry is added, not after: 1000 + 3000 is below 4096, so
// the entry with 200 still enters and brings the total to 4200. Only the entry after it is
// dropped, and a first entry of 5000 blocks stays for the same reason.
TEST_F(BackupEntriesTest, ACatalogueOverItsLimitsKeepsTheEntriesUpToTheLimitWithAWarning)
{
    const struct {
        const char* name;
        std::vector<std::size_t> blocks;
        std::uint32_t maxEntries;
        std::size_t kept;
        const char* warning;
    } cases[] = {
        {"129 entries", std::vector<std::size_t>(129, 1), 128, 128, "There are more then 128 Entries in Catalog - drop Entries"},
        {"crossing entry stays", {1000, 3000, 200}, 128, 3, nullptr},
        {"fourth entry dropped", {1000, 3000, 200, 1}, 128, 3, "There are more then 4096 Data Blocks in Catalog - drop Entries"},
        {"one huge entry", {5000, 1}, 128, 1, "There are more then 4096 Data Blocks in Catalog - drop Entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Warnings of earlier cases would otherwise satisfy or spoil the checks of this one.
        lines.clear();
        const std::vector<std::size_t> kept = blocksAfterRoundTrip(thread, c.blocks, c.maxEntries);
        EXPECT_EQ(kept.size(), c.kept);
        const std::vector<std::string> found = warnings();
        if (c.warning != nullptr) {
            EXPECT_NE(std::find(found.begin(), found.end(), c.warning), found.end()) << ::testing::PrintToString(found);
        } else {
            // Going over the limit with the last entry drops nothing and therefore must not warn.
            EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
        }
    }
    // Written with the limit, the cut marks the stream: the backup does not count it as written.
    AUC::CAUCDevice catalogue(thread, 2);
    // Three entries against a limit of two, so the writer has to leave one out.
    for (int i = 0; i < 3; ++i) {
        auto* entry = catalogue.makeCatalogEntry();
        entry->setEntryName("e");
        catalogue.addEntry(entry);
    }
    EXPECT_FALSE(AUC::writeObjectFile("PC_CARD/Backup/limited.bin", catalogue, true));
    // The incomplete file must not remain on the stick, where a later restore could take it for a
    // whole catalogue.
    EXPECT_FALSE(std::filesystem::exists(root / "PC_CARD/Backup/limited.bin"));
}

TEST_F(BackupEntriesTest, TheBinaryCatalogueBeginsWithItsHeaderAndAttributesInOrder)
{
    // No entries and no device name, so that every byte of the file is fixed and can be compared.
    AUC::CAUCDevice catalogue(thread);
    ASSERT_TRUE(AUC::writeObjectFile("PC_CARD/Backup/Empty.bin", catalogue, true));
    const std::string bytes = readFile(root / "PC_CARD/Backup/Empty.bin");
    std::string expected;
    // Numbers are little-endian. The explicit lengths keep the zero bytes, at which a plain C
    // string would end, and the class name stands in a literal of its own because its "A" would
    // otherwise be read as another hex digit.
    expected += std::string("\x09\x00", 2) + "AUCDevice";  // u16 length and the class name
    expected += std::string("\x01\x00", 2);                // object id 1
    expected += std::string("\x00\x00\x00\x00", 4);        // version 0
    expected += std::string("\x01\x00\x00\x00", 4);        // ImplementationVersion 1
    expected += std::string("\x00\x00", 2);                // DeviceName "" (no run yet)
    expected += std::string("\x00\x00\x00\x00", 4);        // Entries: no item
    EXPECT_EQ(bytes, expected);
}

// Streaming an entry of this kind has a side effect: it writes the two parameters next to the
// catalogue and takes them out of the entry. Reading finds them again through the entry's name.
TEST_F(BackupEntriesTest, DesignEntriesKeepTheirTwoParametersInSideFilesFromVersion4On)
{
    // The leading "bmp" belongs to the property only. The side file holds the bytes after it, and
    // reading puts the three characters back in front.
    const std::string thumbnail = "bmp" + randomBytes(100, 4);
    const std::string colours = randomBytes(40, 6);
    // The extension is recognised in capitals and in small letters, while the side files get small
    // letters in both cases.
    for (const char* name : {"DESIGN.EXP", "leaf.exp"}) {
        SCOPED_TRACE(name);
        // Cuts off only the three letters, so the dot stays: "leaf.exp" gives "leaf." and the side
        // files "leaf.bmp" and "leaf.inf".
        const std::string stem = std::string(name).substr(0, std::string(name).size() - 3);
        AUC::CAUCEntry entry(new AUC::CAUCExpFileData);
        entry.setEntryName(name);
        entry.addProperty(property(kThumbnail, device_testing::bytesValue(thumbnail)));
        entry.addProperty(property(79, device_testing::bytesValue(colours)));
        const std::string bytes = testing_support::streamedObject<SERI::CBinaryBufferWriter, SERI::CObj2ByteStream>(entry);
        EXPECT_EQ(readFile(root / "PC_CARD/Backup" / (stem + "bmp")), thumbnail.substr(3));
        EXPECT_EQ(readFile(root / "PC_CARD/Backup" / (stem + "inf")), colours);
        EXPECT_EQ(entry.getProperties().size(), 0) << "the catalogue holds no copy";

        AUC::CAUCEntry read(new AUC::CAUCExpFileData);
        ASSERT_EQ((testing_support::readObject<SERI::CBinaryBufferReader, SERI::CByteStream2Obj>(bytes, read)), 1);
        const MMU::CRcPtrConst<PARI::CParameter> back = read.getProperties().getById(kThumbnail);
        ASSERT_FALSE(back.isNull());
        const BTI::CByteArray& array = back->getValue(PARI::CParameter::Temp, true)->getByteArray();
        // Built with an explicit size, because the random bytes may contain zeros.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(array.getConstData()), array.getSize()), thumbnail);
    }
    // Without the parameters no side file is written and the restored set is empty.
    AUC::CAUCEntry plain(new AUC::CAUCExpFileData);
    plain.setEntryName("plain.exp");
    const std::string bytes = testing_support::streamedObject<SERI::CBinaryBufferWriter, SERI::CObj2ByteStream>(plain);
    EXPECT_FALSE(std::filesystem::exists(root / "PC_CARD/Backup/plain.bmp"));
    EXPECT_FALSE(std::filesystem::exists(root / "PC_CARD/Backup/plain.inf"));
    AUC::CAUCEntry read(new AUC::CAUCExpFileData);
    // Missing side files are no error for the reader; the entry simply comes back without the
    // parameters.
    ASSERT_EQ((testing_support::readObject<SERI::CBinaryBufferReader, SERI::CByteStream2Obj>(bytes, read)), 1);
    EXPECT_EQ(read.getProperties().size(), 0);
}

// The version in force is shared by the whole backup code: load() takes it from the file, save()
// sets it to the program's own, which is 5.
TEST_F(BackupEntriesTest, TheVersionFileSetsTheVersionInForceAndAnUnreadableOneFailsTheLoad)
{
    AUC::CAUCVersion version;
    ASSERT_TRUE(version.save());
    const std::string text = readFile(root / "PC_CARD/Backup/AUCVersion.xml");
    EXPECT_NE(text.find("SimulatorHalvornZorva_V34.51.41"), std::string::npos) << text;
    // The number is followed by a blank in the file, so the search text includes it.
    EXPECT_NE(text.find(">5 <"), std::string::npos) << text;

    // A backup of version 1 written by hand, in the same layout with a blank after each value.
    writeFile(root / "PC_CARD/Backup/AUCVersion.xml",
              "<AUCVersion ID=\"1 \"  VERSION=\"0 \">\r\n  <AucVersion>1 </AucVersion>\r\n</AUCVersion>\r\n");
    ASSERT_TRUE(version.load());
    EXPECT_EQ(AUC::currentBackupVersion(), 1u);
    EXPECT_FALSE(AUC::isBinaryCatalog());
    AUC::CAUCEntry entry(new AUC::CAUCUsdFileData);
    // What is added depends on the version just loaded, so load() has to come first.
    AUC::CAUCVersion::applyUpdate(entry);
    EXPECT_FALSE(entry.getProperties().getById(kReadOnly).isNull()) << "a version-1 entry comes back as not read-only";

    // The text breaks off inside a tag, as after an interrupted write.
    writeFile(root / "PC_CARD/Backup/AUCVersion.xml", "<AUCVersion ID=\"1 \"  VERSION=\"0 \">\r\n  <AucVer");
    EXPECT_FALSE(version.load());
    EXPECT_EQ(AUC::currentBackupVersion(), 1u) << "a failed load changes nothing";
    // Saving does not keep the 1 loaded before; it brings version 5 back into force.
    EXPECT_TRUE(version.save());
    EXPECT_EQ(AUC::currentBackupVersion(), 5u);
}

TEST_F(BackupEntriesTest, TheRecordKindFollowsTheDeviceAndTheBackupVersion)
{
    // Personal changes its kind twice: plain in version 1, packed in 3 and 4, plain again in 5. In
    // version 5 the other devices are the packed ones.
    const struct {
        std::uint32_t version;
        const char* device;
        bool packer;
    } cases[] = {{1, "Personal", false}, {2, "Other", false}, {3, "Personal", true}, {4, "Personal", true},
                 {5, "Personal", false}, {5, "MyCombination", false}, {5, "Other", true}};
    for (const auto& c : cases) {
        AUC::setCurrentBackupVersion(c.version);
        EXPECT_EQ(AUC::isElementTreePackerDevice(c.device), c.packer) << c.version << " " << c.device;
    }
    AUC::setCurrentBackupVersion(5);
    // At the root the folder "Backup" drops out of the path. The second argument decides whether
    // the path leads to the memory stick at all; without it the bare name comes back.
    AUC::setBackupAtRoot(true);
    EXPECT_EQ(AUC::makeBackupPath("AUCVersion.xml", true), "PC_CARD/AUCVersion.xml");
    AUC::setBackupAtRoot(false);
    EXPECT_EQ(AUC::makeBackupPath("AUCVersion.xml", true), "PC_CARD/Backup/AUCVersion.xml");
    EXPECT_EQ(AUC::makeBackupPath("AUCVersion.xml", false), "AUCVersion.xml");
    // A name must be usable as one part of a path, so separators, a drive colon, "..", the empty
    // name and characters such as the bar are all refused.
    for (const char* bad : {"../x", "a/b", "a\\b", "", "..", "c:x", "a|b"}) EXPECT_FALSE(AUC::isSingleName(bad)) << bad;
    EXPECT_TRUE(AUC::isSingleName("Personal_12"));
}

}  // namespace
