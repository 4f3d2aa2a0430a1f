/*
 * Checks the EEPROM device against an image file of 4096 bytes named EEPROM in the test root.
 * Operations go through a recording transfer device that counts transfers and can make them fail,
 * while the helpers read and patch the file behind the device's back. A CEepromDevice examines the
 * image at its first access and then formats or repairs it, so tests that prepare an image build a
 * new device afterwards. The image holds header fields, two checked copies of the stitch counter,
 * a deflated parameter block and, at its end, the service data, which the other parts must not
 * overwrite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <thread>

#include "support/FileAccessTesting.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IStreamerClientCB.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "persistence/FSAI/FileBytes.h"
#include "persistence/SDD/CEepromDevice.h"
#include "persistence/SDD/CEepromLayout.h"
#include "persistence/SDDI/CStitchCounterData.h"
#include "persistence/SDDWin32/CFileIicDevice.h"

using namespace testing_support;
namespace layout = SDD::EepromLayout;

namespace {

// The file device, recording the furthest byte any transfer touches; it can be told to
// fail its transfers.
class CRecordingIicDevice : public SDDWin32::CFileIicDevice {
public:
    void read(std::uint32_t address, unsigned char* buffer, std::uint32_t length,
              IOPI::IStreamerClientCB* client) override
    {
        // Noted and counted before the failure is decided, so refused transfers show up in the
        // figures too.
        note(address, length);
        ++reads;
        if (failReads) return client->onError(7);
        CFileIicDevice::read(address, buffer, length, client);
    }
    void write(std::uint32_t address, const unsigned char* data, std::uint32_t length,
               IOPI::IStreamerClientCB* client) override
    {
        note(address, length);
        ++writes;
        // With writesLeft at 2, two writes pass and the rest report an error without touching the
        // file. At -1 the test for 0 never holds and nothing is counted down.
        if (failWrites || writesLeft == 0) return client->onError(8);
        if (writesLeft > 0) --writesLeft;
        CFileIicDevice::write(address, data, length, client);
    }

    std::uint64_t furthest = 0;
    int reads = 0;
    int writes = 0;
    bool failReads = false;
    bool failWrites = false;
    int writesLeft = -1;  // writes that succeed before the rest fail; -1 for all

private:
    void note(std::uint32_t address, std::uint32_t length)
    {
        // Added in 64 bits, so an address near the top of the 32-bit range cannot wrap round and
        // look small.
        furthest = std::max<std::uint64_t>(furthest, std::uint64_t(address) + length);
    }
};

// Reads four bytes, lowest first: 55 00 00 00 gives 85 and FF FF FF FF gives -1. The caller must
// make sure that four bytes exist at the offset.
std::int32_t longAt(const std::string& image, std::size_t at)
{
    std::uint32_t bits = 0;
    // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and set all
    // the higher bits.
    for (int i = 0; i < 4; ++i) bits |= std::uint32_t(static_cast<unsigned char>(image[at + i])) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

// Makes a record whose values all differ: counters(1000) holds 1001 as value 1, 1002 as value 2
// and so on. Values are numbered from 1.
SDDI::CStitchCounterData counters(std::int32_t base)
{
    SDDI::CStitchCounterData record;
    for (int i = 1; i <= SDDI::CStitchCounterData::kValueCount; ++i) record.setValue(i, base + i);
    return record;
}

class CEepromDeviceTest : public FileAccessTest {
protected:
    std::string image() { return readFile(root / "EEPROM"); }
    // Overwrites bytes in the file without going through the device, so no check value is brought
    // up to date. The image keeps its size as long as the range lies inside it.
    void patchImage(std::size_t at, const std::string& bytes)
    {
        std::string bytesNow = image();
        bytesNow.replace(at, bytes.size(), bytes);
        writeFile(root / "EEPROM", bytesNow);
    }
    // A negative size is stored as its 32-bit pattern, so -1 becomes four 0xFF bytes.
    void setStoredSize(std::int32_t size) { patchImage(layout::kParamSize, le32(static_cast<std::uint32_t>(size))); }
    std::string serviceData() { return image().substr(layout::kServiceData); }
    // A fresh image holding a resume stitch of 1234, the block, counters of 1000 and the
    // service data.
    void storeKnownImage(const std::string& block, const std::string& service)
    {
        // With the file gone, the first write below formats a new image, so nothing is left over
        // from an earlier case.
        std::filesystem::remove(root / "EEPROM");
        {
            SDD::CEepromDevice before(iic);
            captureStdout([&] {
                ASSERT_TRUE(before.write(layout::kFieldResumeStitch, 1234));
                ASSERT_TRUE(before.writeParamData(block));
                ASSERT_TRUE(before.writeStitchCounter(counters(1000), true));
            });
        }
        // Patched in last, since formatting the new image has filled this area with 0xFF.
        patchImage(layout::kServiceData, service);
    }

    // Declared before eeprom, which is built on it and must be destroyed first.
    CRecordingIicDevice iic;
    SDD::CEepromDevice eeprom{iic};
};

}  // namespace

// A read is enough to create the image: the device formats it first and then answers with the
// default value of the field.
TEST_F(CEepromDeviceTest, FirstAccessFormatsAMissingImage)
{
    std::int32_t contrast = 0;
    bool read = false;
    const std::string out = captureStdout([&] { read = eeprom.read(layout::kFieldContrast, contrast); });
    EXPECT_TRUE(read);
    EXPECT_NE(out.find("no formatted image found, formatting it"), std::string::npos) << out;
    EXPECT_EQ(contrast, 35);

    const std::string bytes = image();
    ASSERT_EQ(bytes.size(), 4096u);
    EXPECT_EQ(bytes.substr(0, 7), "HALVORN");
    EXPECT_EQ(bytes[7], 1);
    EXPECT_EQ(longAt(bytes, layout::fieldOffset(1)), 0);
    EXPECT_EQ(longAt(bytes, layout::fieldOffset(3)), 85);
    EXPECT_EQ(longAt(bytes, layout::fieldOffset(14)), -1);
    EXPECT_EQ(longAt(bytes, layout::kParamSize), 0);
    EXPECT_EQ(bytes.substr(layout::kServiceData), std::string(layout::kServiceSize, '\xFF'));

    std::string block;
    // The stored size is 0 after formatting, which means that there is no block, and not that
    // there is an empty one.
    EXPECT_FALSE(eeprom.readParamData(block));
    // Starts from values other than the defaults, so the comparison shows that the read really
    // filled the record.
    SDDI::CStitchCounterData record = counters(5);
    EXPECT_TRUE(eeprom.readStitchCounter(record));
    EXPECT_EQ(record, SDDI::CStitchCounterData());
}

// An image full of other data has no valid layout, yet its service data must outlive the
// formatting. Here a write is the first access.
TEST_F(CEepromDeviceTest, ImageWithoutLayoutIsFormattedKeepingTheServiceData)
{
    std::string old(4096, 'x');
    const std::string service = randomBytes(layout::kServiceSize, 3);
    old.replace(layout::kServiceData, service.size(), service);
    writeFile(root / "EEPROM", old);

    ASSERT_TRUE(eeprom.write(1, 4));
    EXPECT_EQ(image().substr(0, 7), "HALVORN");
    EXPECT_EQ(serviceData(), service);
    std::int32_t status = 0;
    EXPECT_TRUE(eeprom.read(1, status));
    EXPECT_EQ(status, 4);
}

TEST_F(CEepromDeviceTest, BlankImagesAreFormattedWithAWarning)
{
    // No file, then images of 0x00 and of 0xFF bytes.
    for (const std::string& blank : {std::string(), std::string(4096, '\0'), std::string(4096, '\xFF')}) {
        // The trace shows m for the missing file and otherwise the byte that fills the image.
        SCOPED_TRACE(blank.empty() ? 'm' : blank[0]);
        std::filesystem::remove(root / "EEPROM");
        if (!blank.empty()) writeFile(root / "EEPROM", blank);
        // A new device for each image, because the fixture's own would look at the layout only
        // once.
        SDD::CEepromDevice fresh(iic);
        std::int32_t brightness = 0;
        const std::string out = captureStdout([&] { EXPECT_TRUE(fresh.read(layout::kFieldBrightness, brightness)); });
        EXPECT_EQ(brightness, 85);
        EXPECT_NE(out.find("Warning/Default> CEepromDevice: no formatted image found, formatting it"), std::string::npos)
            << out;
        // A blank image holds nothing worth saving, so no copy of it is put aside.
        EXPECT_FALSE(std::filesystem::exists(root / "EEPROM.damaged"));
    }
}

// Each case breaks the magic and, but for the first, another part as well. The repair must keep
// what still passes its check and reset the rest, and the damaged file must survive unchanged
// under another name.
TEST_F(CEepromDeviceTest, ADamagedImageIsKeptAndRepairedKeepingEveryPartWhoseCheckHolds)
{
    const std::string block = textBytes(700, 4);
    const std::string service = randomBytes(layout::kServiceSize, 6);
    struct Case {
        const char* name;
        std::size_t at;      // a byte flipped besides the magic's
        bool counterKept;
        bool blockKept;
    };
    for (const Case& c : {Case{"magic only", 0, true, true},
                          Case{"and the primary counter", layout::kPrimaryCounter + 2, true, true},
                          Case{"and the parameter block", layout::kParamData + 20, true, false},
                          Case{"and both counter copies", layout::kBackupCrc, false, true}}) {
        SCOPED_TRACE(c.name);
        storeKnownImage(block, service);
        std::string damaged = image();
        // Flipping the lowest bit turns the V of HALVORN into a W: close to the magic, but no
        // longer equal to it.
        damaged[3] ^= 0x01;
        if (c.at != 0) damaged[c.at] ^= 0x40;
        // Here c.at has already spoilt the backup's check value; spoiling the primary's as well
        // leaves no copy to repair from.
        if (!c.counterKept) damaged[layout::kPrimaryCrc] ^= 0x40;
        writeFile(root / "EEPROM", damaged);

        SDD::CEepromDevice after(iic);
        SDDI::CStitchCounterData record;
        std::string back;
        std::int32_t resume = 0;
        // The results are kept and checked after the capture, when the printed text is at hand for
        // the failure messages.
        bool read[3] = {};
        const std::string out = captureStdout([&] {
            read[0] = after.readStitchCounter(record);
            read[1] = after.readParamData(back);
            read[2] = after.read(layout::kFieldResumeStitch, resume);
        });
        EXPECT_EQ(readFile(root / "EEPROM.damaged"), damaged);
        EXPECT_NE(out.find("Error/Default> CEepromDevice: the image is damaged; it is kept as EEPROM.damaged"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("formatting"), std::string::npos) << out;
        // Succeeds even when both copies were lost, because the repair stores a default record
        // with valid checks.
        EXPECT_TRUE(read[0]);
        EXPECT_EQ(record, c.counterKept ? counters(1000) : SDDI::CStitchCounterData());
        EXPECT_EQ(read[1], c.blockKept);
        if (c.blockKept) {
            EXPECT_EQ(back, block);
        }
        EXPECT_TRUE(read[2]);
        EXPECT_EQ(resume, 1234);
        EXPECT_EQ(serviceData(), service);
        // Both counter copies hold again.
        EXPECT_EQ(out.find("Try read from backup"), std::string::npos) << out;
        // Removed so that the next case cannot pass on a copy left by this one.
        std::filesystem::remove(root / "EEPROM.damaged");
    }
}

// A file cut short or grown past one image is damaged whatever its first bytes say: it is
// kept whole and repaired from what it holds.
TEST_F(CEepromDeviceTest, AFileOfAnotherSizeIsKeptAndRepairedFromTheBytesItHolds)
{
    const std::string block = textBytes(700, 4);
    const std::string service = randomBytes(layout::kServiceSize, 6);
    storeKnownImage(block, service);
    const std::string whole = image();
    // The case cut to 2048 bytes expects the block to be kept, so the stored block has to end
    // before that offset.
    ASSERT_LT(layout::kParamData + static_cast<std::uint32_t>(longAt(whole, layout::kParamSize)), 2048u);
    struct Case {
        const char* name;
        std::string file;
        const char* held;
        const char* kept;
        // How many bytes at the start of the service data outlive the repair.
        std::size_t serviceKept;
    };
    // The expected texts follow from the layout. The service data takes the last 1600 bytes and
    // starts at 2496, so a file of 2048 bytes holds none of it and one of 3000 bytes holds 3000 -
    // 2496 = 504.
    const Case cases[] = {
        {"cut to 2048 bytes", whole.substr(0, 2048), "2048",
         "the header fields, the stitch counter, the parameter block", 0},
        {"cut in the service data", whole.substr(0, 3000), "3000",
         "the header fields, the stitch counter, the parameter block, the first 504 bytes of the service data", 504},
        {"grown by junk", whole + randomBytes(1000, 9), "more than 4096",
         "the header fields, the stitch counter, the parameter block, the service data", layout::kServiceSize},
        {"cut to 100 bytes", whole.substr(0, 100), "100", "nothing", 0},
        {"empty", std::string(), "0", "nothing", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(root / "EEPROM", c.file);
        SDD::CEepromDevice after(iic);
        SDDI::CStitchCounterData record;
        std::string back;
        std::int32_t resume = 0;
        std::int32_t word = 0;
        // Word 0 needs just the first four service bytes, so the 504 bytes of the second case are
        // enough for it.
        const bool full = c.serviceKept != 0;
        bool read[4] = {};
        const std::string out = captureStdout([&] {
            read[0] = after.readStitchCounter(record);
            read[1] = after.readParamData(back);
            read[2] = after.read(layout::kFieldResumeStitch, resume);
            read[3] = after.readFixedData(0, word);
        });
        EXPECT_EQ(readFile(root / "EEPROM.damaged"), c.file);
        EXPECT_NE(out.find(std::string("Error/Default> CEepromDevice: the image is damaged, it holds ") + c.held +
                           " bytes, not 4096; it is kept as EEPROM.damaged and repaired, keeping " + c.kept),
                  std::string::npos)
            << out;
        ASSERT_EQ(image().size(), 4096u);
        const bool kept = std::string(c.kept) != "nothing";
        EXPECT_TRUE(read[0]);
        EXPECT_EQ(record, kept ? counters(1000) : SDDI::CStitchCounterData());
        EXPECT_EQ(read[1], kept);
        if (kept) {
            EXPECT_EQ(back, block);
        }
        EXPECT_TRUE(read[2]);
        // -1 is the default that formatting gives this field.
        EXPECT_EQ(resume, kept ? 1234 : -1);
        EXPECT_TRUE(read[3]);
        // Where no service bytes were kept the area is filled with 0xFF, and four such bytes read
        // as -1.
        EXPECT_EQ(word, full ? longAt(service, 0) : -1);
        EXPECT_EQ(serviceData().substr(0, c.serviceKept), service.substr(0, c.serviceKept));
        // What the file did not hold is filled up: in the case with 504 bytes kept, the remaining
        // 1096 are 0xFF.
        EXPECT_EQ(serviceData().substr(c.serviceKept), std::string(layout::kServiceSize - c.serviceKept, '\xFF'));
        std::filesystem::remove(root / "EEPROM.damaged");
    }
}

// The layout is put in order at the first access only. If the magic vanishes later, reads and
// writes fail and the image stays as it is, so that a passing fault cannot wipe the data.
TEST_F(CEepromDeviceTest, ImageThatLosesItsLayoutLaterIsNotFormattedAgain)
{
    ASSERT_TRUE(eeprom.write(14, 1234));
    patchImage(0, "BROKEN!");
    std::int32_t value = 0;
    // Starts as true, so the check below passes only if the device really answered false.
    bool read = true;
    captureStdout([&] { read = eeprom.read(14, value); });
    EXPECT_FALSE(read);
    EXPECT_FALSE(eeprom.write(14, 5));
    EXPECT_EQ(image().substr(0, 7), "BROKEN!");
}

TEST_F(CEepromDeviceTest, HeaderFieldsRoundTripAndTheCounterFieldsAreRefused)
{
    // All fields are written before the first is read back, so a field that overwrote another
    // would be noticed. Each gets a value of its own, such as -145 for index 45.
    for (std::int32_t index : {0, 1, 2, 3, 13, 14, 45}) {
        EXPECT_TRUE(eeprom.write(index, -100 - index)) << index;
    }
    for (std::int32_t index : {0, 1, 2, 3, 13, 14, 45}) {
        std::int32_t value = 0;
        EXPECT_TRUE(eeprom.read(index, value)) << index;
        EXPECT_EQ(value, -100 - index);
    }
    // Covers both ends of the valid range and samples of the counter fields, which must be reached
    // through the stitch counter calls, where the check values are kept up.
    for (std::int32_t index : {-1, 4, 8, 12, 46, INT32_MAX}) {
        std::int32_t value = 77;
        EXPECT_FALSE(eeprom.read(index, value)) << index;
        // A refused read leaves the caller's value alone.
        EXPECT_EQ(value, 77);
        EXPECT_FALSE(eeprom.write(index, 1)) << index;
    }
    SDDI::CStitchCounterData record;
    EXPECT_TRUE(eeprom.readStitchCounter(record));
    // The writes to the neighbouring header fields must not have changed the counters.
    EXPECT_EQ(record, SDDI::CStitchCounterData());
}

TEST_F(CEepromDeviceTest, ParameterBlocksRoundTrip)
{
    const std::string blocks[] = {
        std::string(),
        "x",
        randomBytes(2000, 1),
        textBytes(layout::kMaxParamBlock, 2),
    };
    for (const std::string& block : blocks) {
        ASSERT_TRUE(eeprom.writeParamData(block)) << block.size();
        std::string back = "stale";
        ASSERT_TRUE(eeprom.readParamData(back)) << block.size();
        EXPECT_EQ(back, block);
    }
    EXPECT_EQ(serviceData(), std::string(layout::kServiceSize, '\xFF'));
    // Not one transfer may reach past the end of the image.
    EXPECT_LE(iic.furthest, 4096u);
}

TEST_F(CEepromDeviceTest, AWriteCutShortAfterAnyTransferLeavesTheOldOrTheNewBlock)
{
    const std::string oldBlock = textBytes(400, 1), newBlock = textBytes(900, 2);
    // With 0 the new block never gets started; each further step lets one more transfer through
    // before the rest fail.
    for (int transfers : {0, 1, 2, 3}) {
        SCOPED_TRACE(transfers);
        ASSERT_TRUE(eeprom.writeParamData(oldBlock));
        iic.writesLeft = transfers;
        // The result is not checked, since either outcome is allowed as long as one whole block
        // can be read afterwards.
        captureStdout([&] { eeprom.writeParamData(newBlock); });
        // Lifted again so that the next round can store the old block.
        iic.writesLeft = -1;
        std::string back;
        ASSERT_TRUE(eeprom.readParamData(back));
        EXPECT_TRUE(back == oldBlock || back == newBlock);
    }
}

TEST_F(CEepromDeviceTest, OversizeBlocksAreRefusedAndLeaveTheImageAlone)
{
    const std::string kept = textBytes(500, 9);
    ASSERT_TRUE(eeprom.writeParamData(kept));
    // Random service bytes make a block that runs over into this area show up in the comparison of
    // the whole image.
    const std::string service = randomBytes(layout::kServiceSize, 4);
    patchImage(layout::kServiceData, service);
    const std::string before = image();

    // Too long as it is; too long once deflated (random bytes grow).
    for (const std::string& block : {textBytes(layout::kMaxParamBlock + 1, 1), randomBytes(layout::kMaxParamBlock, 5)}) {
        bool written = true;
        const std::string out = captureStdout([&] { written = eeprom.writeParamData(block); });
        EXPECT_FALSE(written) << block.size();
        EXPECT_NE(out.find("CEepromDevice::writeParamData: request to overwrite parts of Service-Data!"),
                  std::string::npos)
            << out;
    }
    EXPECT_EQ(image(), before);
    std::string back;
    ASSERT_TRUE(eeprom.readParamData(back));
    EXPECT_EQ(back, kept);
}

// The size field comes from the image and may hold anything. A value out of range must be turned
// down without reading into the service data.
TEST_F(CEepromDeviceTest, DamagedSizeFieldsReadAsNoBlockWithinTheImage)
{
    ASSERT_TRUE(eeprom.writeParamData(textBytes(300, 1)));
    // The largest stored block fills the space up to the service data, so one byte more, 3000 and
    // INT32_MAX are too large; zero and the negative values mean no block.
    for (std::int32_t size : {-1, 0, INT32_MIN, -2, 3000, INT32_MAX, std::int32_t(layout::kMaxStoredBlock) + 1}) {
        setStoredSize(size);
        iic.furthest = 0;
        std::string back = "stale";
        bool read = true;
        captureStdout([&] { read = eeprom.readParamData(back); });
        EXPECT_FALSE(read) << size;
        EXPECT_LE(iic.furthest, std::uint64_t(layout::kServiceData)) << size;
    }
    // The largest size there may be, over bytes that do not inflate: three tries, then false.
    setStoredSize(layout::kMaxStoredBlock);
    iic.furthest = 0;
    iic.reads = 0;
    std::string back;
    bool read = true;
    captureStdout([&] { read = eeprom.readParamData(back); });
    EXPECT_FALSE(read);
    // A block of the largest size ends exactly where the service data begins, so the read reaches
    // that offset and goes no further.
    EXPECT_EQ(iic.furthest, std::uint64_t(layout::kServiceData));
    // Each try takes three reads, and the whole sequence is repeated because a failed inflate may
    // come from a bad transfer.
    EXPECT_EQ(iic.reads, 3 * SDD::CEepromDevice::kTries);
}

// Damages first one copy and then both. The backup stands in for the primary, but with both
// failing the read must answer false and not hand out doubtful numbers.
TEST_F(CEepromDeviceTest, CounterIsAnsweredFromTheBackupWhenThePrimaryCopyIsDamaged)
{
    ASSERT_TRUE(eeprom.writeStitchCounter(counters(1000), true));
    SDDI::CStitchCounterData record;
    ASSERT_TRUE(eeprom.readStitchCounter(record));
    EXPECT_EQ(record, counters(1000));

    std::string flipped = image().substr(layout::kPrimaryCounter + 5, 1);
    flipped[0] = static_cast<char>(flipped[0] ^ 0x10);
    patchImage(layout::kPrimaryCounter + 5, flipped);
    record = SDDI::CStitchCounterData();
    bool read = false;
    const std::string out = captureStdout([&] { read = eeprom.readStitchCounter(record); });
    EXPECT_TRUE(read);
    EXPECT_EQ(record, counters(1000));
    EXPECT_NE(out.find("Could not read stitch counter and operation time. Try read from backup"), std::string::npos)
        << out;

    // Both copies failing: nothing is answered.
    patchImage(layout::kPrimaryCounter + 5, flipped);
    patchImage(layout::kBackupCrc, "\x01\x02\x03\x04");
    record = counters(3);
    captureStdout([&] { read = eeprom.readStitchCounter(record); });
    EXPECT_FALSE(read);
    // The record still holds what the caller put in, so a failed read does not leave it half
    // filled.
    EXPECT_EQ(record, counters(3));
}

// Whether each counter copy of the image matches its check.
std::pair<bool, bool> counterCopiesHold(const std::string& image)
{
    // Computes the CRC over the value bytes of one copy and compares it with the one stored for
    // it. The cast undoes the sign that longAt gives to the stored bits.
    const auto holds = [&image](std::uint32_t values, std::uint32_t crc) {
        return static_cast<std::uint32_t>(longAt(image, crc)) == FSAI::crcOfBytes(image.substr(values, layout::kCounterSize));
    };
    // The primary copy comes first, the backup second.
    return {holds(layout::kPrimaryCounter, layout::kPrimaryCrc), holds(layout::kBackupCounter, layout::kBackupCrc)};
}

TEST_F(CEepromDeviceTest, AStoreCutShortAfterAnyTransferLeavesBothCounterCopiesWhole)
{
    for (int transfers = 0; transfers <= 4; ++transfers) {
        SCOPED_TRACE(transfers);
        ASSERT_TRUE(eeprom.writeStitchCounter(counters(1000), true));
        iic.writesLeft = transfers;
        captureStdout([&] { eeprom.writeStitchCounter(counters(2000), true); });
        iic.writesLeft = -1;
        // Looked at in the file before the read below, because that read would repair a failing
        // copy and hide the damage.
        EXPECT_EQ(counterCopiesHold(image()), std::make_pair(true, true));
        SDDI::CStitchCounterData record;
        ASSERT_TRUE(eeprom.readStitchCounter(record));
        // The cut decides which record is there; a mixture of the two would match neither.
        EXPECT_TRUE(record == counters(1000) || record == counters(2000));
    }
}

// A read that finds one copy failing its check repairs it from the other, and says so once.
TEST_F(CEepromDeviceTest, AReadRepairsACounterCopyThatFailsItsCheckFromTheOther)
{
    // Pairs the offset of the byte to spoil with the message that names the failing copy and the
    // one it is repaired from.
    const struct {
        std::uint32_t damaged;
        const char* said;
    } cases[] = {{layout::kBackupCounter + 2, "the backup copy of the stitch counter in EEPROM fails its check; it is repaired from "
                                              "the primary copy"},
                 {layout::kPrimaryCounter + 2, "the primary copy of the stitch counter in EEPROM fails its check; it is repaired "
                                               "from the backup copy"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        ASSERT_TRUE(eeprom.writeStitchCounter(counters(500), true));
        patchImage(c.damaged, "\x7F");
        SDDI::CStitchCounterData record;
        std::string out = captureStdout([&] { ASSERT_TRUE(eeprom.readStitchCounter(record)); });
        EXPECT_EQ(record, counters(500));
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
        EXPECT_EQ(counterCopiesHold(image()), std::make_pair(true, true));
        // Passing the check is not enough: after the repair both copies must hold the same values.
        EXPECT_EQ(image().substr(layout::kPrimaryCounter, layout::kCounterSize),
                  image().substr(layout::kBackupCounter, layout::kCounterSize));
        // The second read finds both copies in order and has nothing to report, which shows that
        // the repair reached the image.
        out = captureStdout([&] { ASSERT_TRUE(eeprom.readStitchCounter(record)); });
        EXPECT_EQ(out.find("fails its check"), std::string::npos) << out;
    }
}

// After the second store the copies differ, though both pass their checks. The read must then
// answer from the primary, here counters(20), because the backup still holds the older
// counters(10).
TEST_F(CEepromDeviceTest, StoreWithoutBackupWritesThePrimaryCopyOnly)
{
    ASSERT_TRUE(eeprom.writeStitchCounter(counters(10), true));
    const std::string backup = image().substr(layout::kBackupCounter, 40);
    ASSERT_TRUE(eeprom.writeStitchCounter(counters(20), false));
    EXPECT_EQ(image().substr(layout::kBackupCounter, 40), backup);
    SDDI::CStitchCounterData record;
    ASSERT_TRUE(eeprom.readStitchCounter(record));
    EXPECT_EQ(record, counters(20));
}

TEST_F(CEepromDeviceTest, FailingTransfersFailTheOperations)
{
    // Gets the formatting done while transfers still work, so that the count further down covers
    // the three failing operations alone.
    ASSERT_TRUE(eeprom.write(1, 1));
    iic.failWrites = true;
    iic.writes = 0;
    bool results[3] = {true, true, true};
    captureStdout([&] {
        results[0] = eeprom.write(1, 2);
        results[1] = eeprom.writeParamData("abc");
        results[2] = eeprom.writeStitchCounter(counters(1), true);
    });
    EXPECT_FALSE(results[0] || results[1] || results[2]);
    // Three operations make 2 + kTries transfers between them, so a failing write is repeated a
    // limited number of times at most.
    EXPECT_EQ(iic.writes, 2 + SDD::CEepromDevice::kTries);
    iic.failWrites = false;
    iic.failReads = true;
    std::int32_t value = 0;
    captureStdout([&] { results[0] = eeprom.read(1, value); });
    EXPECT_FALSE(results[0]);
    iic.failReads = false;
    EXPECT_TRUE(eeprom.read(1, value));
    // Still the first value: the refused write of 2 never reached the file.
    EXPECT_EQ(value, 1);
}

// Both ways of formatting drop the parameter block. The argument decides about the service data:
// true keeps it, false fills it with 0xFF.
TEST_F(CEepromDeviceTest, FormatWithoutKeepErasesTheServiceData)
{
    ASSERT_TRUE(eeprom.writeParamData("block"));
    patchImage(layout::kServiceData, "service");
    ASSERT_TRUE(eeprom.format(true));
    EXPECT_EQ(serviceData().substr(0, 7), "service");
    std::string block;
    EXPECT_FALSE(eeprom.readParamData(block));
    ASSERT_TRUE(eeprom.format(false));
    EXPECT_EQ(serviceData(), std::string(layout::kServiceSize, '\xFF'));
}

TEST_F(CEepromDeviceTest, AcquireIsExclusiveAndReentrant)
{
    SDDI::IEepromDevice::setInstance(new SDD::CEepromDevice(iic));
    SDDI::IEepromDevice* device = SDDI::IEepromDevice::getInstance();
    std::atomic<bool> otherDone{false};
    // Declared outside the block because it must be joined after the lock is released; joining
    // inside would wait forever for a thread that is itself waiting for the lock.
    std::thread other;
    {
        SDDI::IEepromDevice::CAcquire outer;
        // A second acquire on the same thread must not block, and neither must the write below it.
        SDDI::IEepromDevice::CAcquire inner;
        ASSERT_TRUE(device->write(14, 9));
        other = std::thread([&] {
            std::int32_t value = 0;
            device->read(14, value);
            otherDone = true;
        });
        // Gives the other thread time to run into the lock. If it starts late the flag is still
        // false, so a slow machine cannot fail the check.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(otherDone.load());
    }
    other.join();
    EXPECT_TRUE(otherDone.load());
    SDDI::IEepromDevice::deleteInstance();
    EXPECT_FALSE(SDDI::IEepromDevice::hasInstance());
    // With no instance installed there is nothing to lock, and acquiring must still be possible.
    SDDI::IEepromDevice::CAcquire none;
}

TEST_F(CEepromDeviceTest, MadeWithoutAPointItKeepsTheImageInTheDataRoot)
{
    SDD::CEepromDevice own;
    ASSERT_TRUE(own.write(layout::kFieldResumeStitch, 42));
    EXPECT_EQ(longAt(image(), layout::fieldOffset(layout::kFieldResumeStitch)), 42);
}

// The transfer device is looked up when it is needed and not fixed at construction: the first
// write goes to the file directly, the second through the point registered in between.
TEST_F(CEepromDeviceTest, MadeWithoutAPointItUsesTheRegisteredPointOnceThereIsOne)
{
    SDD::CEepromDevice own;
    ASSERT_TRUE(own.write(layout::kFieldResumeStitch, 1));
    IOPMgr::CIOPointMGR::create();
    IOPI::IIOPointMGR::getInstance()->registerIOPoint("IO_IicDevice", &iic);
    iic.writes = 0;
    EXPECT_TRUE(own.write(layout::kFieldResumeStitch, 2));
    // Writing one field of an image that is already formatted takes a single transfer.
    EXPECT_EQ(iic.writes, 1);
    // The point belongs to the fixture, so it is taken out again before the manager is destroyed.
    IOPI::IIOPointMGR::getInstance()->unregisterIOPoint("IO_IicDevice");
    IOPMgr::CIOPointMGR::destroy();
    std::int32_t value = 0;
    // Read through the fixture's device, which shows that both ways lead to the same file.
    EXPECT_TRUE(eeprom.read(layout::kFieldResumeStitch, value));
    EXPECT_EQ(value, 2);
}

// The suite name ends in DeathTest, which makes GoogleTest run it ahead of the ordinary suites.
TEST(CEepromDeviceDeathTest, SecondInstallIsAFailedCheck)
{
    SDDWin32::CFileIicDevice iic;
    EXPECT_DEATH(
        {
            SDDI::IEepromDevice::setInstance(new SDD::CEepromDevice(iic));
            SDDI::IEepromDevice::setInstance(new SDD::CEepromDevice(iic));
        },
        "");
    // The instance set above existed in the child process only, so here it is the null pointer
    // itself that is refused.
    EXPECT_DEATH(SDDI::IEepromDevice::setInstance(nullptr), "");
}
