// The accessory link's package: its header read from the bytes, its payload bounded by the
// bytes received, its count of references, and its bytes in the sent trace.
#include "commands/CommandTesting.h"

#include <vector>

#include "interfaces/BCPI/AccessoryLinkMessages.h"
#include "interfaces/BCPI/CBCPPackage.h"
#include "support/ScopedOSService.h"

using BCPI::CBCPPackage;

namespace {

// One row: the received bytes and the answer expected from each getter. In the number fields, -1
// means the package has no such value.
struct PackageCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool valid;
    bool shortHeader;
    std::int32_t protocolId;
    std::int32_t value23;
    std::int32_t value45;
    std::int32_t value67;
    std::vector<std::uint8_t> payload;  // bytes 0, 1, 2 of the payload
};

// Bit 0x20 of the second byte selects the long header and is not part of the protocol id: 0x25
// gives id 5. The payload starts at byte 4 after a short header and at byte 8 after a long one,
// hence 0x11 and 0x33. A long header cut off at 6 bytes is still valid, but its value45 is -1
// although bytes 4 and 5 are there.
const PackageCase packageCases[] = {
    {"short header", {0xAA, 0x05, 0x00, 0x02, 0x11, 0x22}, true, true, 5, 2, -1, -1, {0x11, 0x22, 0}},
    {"long header", {0xAA, 0x25, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x33}, true, false, 5, 1, 1, 0, {0x33, 0, 0}},
    {"long header of 6 bytes", {0xAA, 0x25, 0x00, 0x01, 0x00, 0x01}, true, false, 5, 1, -1, -1, {0, 0, 0}},
    {"unmasked second byte", {0xAA, 0x00, 0x01, 0x80}, true, true, 0, 256, -1, -1, {0, 0, 0}},
    {"second byte 0x40", {0xAA, 0x40, 0x00, 0x02, 0x11, 0x22}, false, false, -1, -1, -1, -1, {0, 0, 0}},
    {"no start byte", {0xAB, 0x05, 0x00, 0x02, 0x11}, false, false, -1, -1, -1, -1, {0, 0, 0}},
    {"3 bytes", {0xAA, 0x05, 0x00}, false, false, -1, -1, -1, -1, {0, 0, 0}},
    {"nothing", {}, false, false, -1, -1, -1, -1, {0, 0, 0}},
};

}  // namespace

TEST(AccessoryLinkPackageTest, TheHeaderAndPayloadAreReadAsTheTableSays)
{
    for (const PackageCase& c : packageCases) {
        SCOPED_TRACE(c.what);
        const CBCPPackage package(c.bytes);
        EXPECT_EQ(package.getBytes(), c.bytes);
        EXPECT_EQ(package.isValid(), c.valid);
        EXPECT_EQ(package.isShortHeader(), c.shortHeader);
        EXPECT_EQ(package.getProtocolId(), c.protocolId);
        EXPECT_EQ(package.getValue23(), c.value23);
        EXPECT_EQ(package.getValue45(), c.value45);
        EXPECT_EQ(package.getValue67(), c.value67);
        for (std::size_t i = 0; i < c.payload.size(); ++i) EXPECT_EQ(package.getPayloadByte(static_cast<std::int32_t>(i)), c.payload[i]) << i;
        // An index outside the payload, negative or too large, reads as 0, so a 0 alone does not
        // prove that the byte was received.
        EXPECT_EQ(package.getPayloadByte(-1), 0);
        EXPECT_EQ(package.getPayloadByte(1000000), 0);
    }
}

TEST(AccessoryLinkPackageTest, APackageLivesAsLongAsAReferenceToItAndTheMessageHoldsOne)
{
    // Declared first and so destroyed last, after the counted objects below.
    ScopedOSService os;
    // Counts destructor runs in a variable of the test, which can still be read once the package
    // is gone.
    struct Watched : CBCPPackage {
        Watched(int& deleted) : CBCPPackage(std::vector<std::uint8_t>{0xAA, 0, 0, 0}), m_deleted(deleted) {}
        ~Watched() override { ++m_deleted; }
        int& m_deleted;
    };
    int deleted = 0;
    {
        MMU::CRcPtr<CBCPPackage> creator(new Watched(deleted));
        {
            // The message gets the raw pointer, so creator must keep its reference until the
            // message has taken its own.
            MMU::CRcPtrConst<BCPI::CMsgBCPPackage> message(BCPI::CMsgBCPPackage::create(false, creator.get()));
            // From here the message holds the last reference; the package must survive this line.
            creator = nullptr;
            EXPECT_EQ(deleted, 0);
            EXPECT_EQ(message->getPackage()->getProtocolId(), 0);
        }
        EXPECT_EQ(deleted, 1);
    }
    // creator was already cleared, so the end of its block deletes nothing a second time.
    EXPECT_EQ(deleted, 1);
}

class AccessoryLinkTraceTest : public command_testing::CommandTest {};

TEST_F(AccessoryLinkTraceTest, TheSentTraceShowsTheBytesAndMarksAnInvalidPackage)
{
    TCSI::CTraceChannel& trace = BCPI::CMsgBCPPackage::getClassChannel().getTraceChannel();
    trace.setLevel(TCSI::Level::Info);
    // Each byte is shown as two upper-case hex digits and a space. The invalid mark follows the
    // bytes, or stands alone when there is no package.
    const struct {
        std::vector<std::uint8_t> bytes;
        bool withPackage;
        const char* text;
    } cases[] = {
        {{0xAA, 0x00, 0x00, 0x00}, true, "AA 00 00 00 "},
        {{0xAA, 0x25, 0x0F, 0xF0, 0x7e}, true, "AA 25 0F F0 7E "},
        {{0xAA, 0x40, 0x00, 0x00}, true, "AA 40 00 00 invalid package"},
        {{}, false, "invalid package"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Drops the lines of the case before, so that front() below belongs to this send.
        lines.clear();
        std::uint32_t serial = 0;
        onScriptThread([&] {
            BCPI::CMsgBCPPackage::CMsgBCPPackageSender sender;
            serial = c.withPackage ? sender.send(new CBCPPackage(c.bytes)) : sender.send(static_cast<CBCPPackage*>(nullptr));
        });
        const std::vector<std::string> texts = lines.texts("CMsgBCPPackage");
        ASSERT_FALSE(texts.empty());
        // The line starts with the serial number that send returned and ends with the expected
        // text; what lies between is left open. The ": " in the second check also proves that
        // nothing precedes the text, such as bytes for a missing package.
        EXPECT_TRUE(texts.front().starts_with(std::to_string(serial) + " >>> ")) << texts.front();
        EXPECT_TRUE(texts.front().ends_with(std::string(": ") + c.text)) << texts.front();
    }
    // The channel belongs to the message class and outlives this test, so its level is put back.
    trace.resetLevel();
}
