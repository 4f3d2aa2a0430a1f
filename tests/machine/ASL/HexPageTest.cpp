// Flash pages read from Intel HEX text: records per page, addresses, and what marks a page
// damaged.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HexTesting.h"
#include "machine/ASL/CPage.h"
#include "machine/ASL/TraceChannel.h"
#include "serialisation/SERI/CString2ObjStreamer.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "support/ScopedOSService.h"
#include "support/TraceLineCollector.h"

namespace {

using ASL::CPage;
using hex_testing::record;

// The pages of the text, read the way the download reads them.
class HexPageTest : public ::testing::Test {
    // As a member it is there before the test body begins and goes only after the body's pages are
    // gone.
    ScopedOSService m_service;
};

// Reads the whole text in its constructor, so a temporary string may be passed; afterwards only
// the finished pages should be used.
struct Pages {
    Pages(const std::string& text, std::int32_t words) : reader(text.data(), static_cast<std::int32_t>(text.size())), input(&reader)
    {
        // The page size is shared by the whole class, so it is set for this reading only and put
        // back to 0 at the end.
        CPage::setPageSizeWords(words);
        // The colon that opens a page's first record is taken here, so readFrom starts behind it.
        // The loop ends when no further record begins.
        while (CPage::expect(":", input)) {
            pages.emplace_back(new CPage);
            pages.back()->readFrom(input);
        }
        CPage::setPageSizeWords(0);
    }
    // Must stay ahead of input, which is built with its address; members are built in the order
    // they are declared.
    SERI::CStringBufferReader reader;
    SERI::CString2ObjStreamer input;
    std::vector<std::unique_ptr<CPage>> pages;
};

TEST_F(HexPageTest, APageOf64WordsTakesEightRecordsOf16BytesAndLeavesTheNinthForTheNextPage)
{
    // 64 words are 128 bytes, eight records of 16; the image has 144 bytes, so 16 are left for the
    // second page.
    Pages read(hex_testing::image(0x0200, 9 * 16), 64);
    ASSERT_EQ(read.pages.size(), 2U);
    EXPECT_EQ(read.pages[0]->getSize(), 128);
    // Bytes are halved into words: 0x0200 becomes 0x100, and the second page at byte 0x0280 starts
    // at word 0x140.
    EXPECT_EQ(read.pages[0]->getWordAddress(), 0x100);
    EXPECT_EQ(read.pages[0]->getByte(127), hex_testing::imageByte(127));
    EXPECT_EQ(read.pages[1]->getSize(), 16) << "the end record ends the second page";
    EXPECT_EQ(read.pages[1]->getWordAddress(), (0x0200 + 128) / 2);
    EXPECT_EQ(read.pages[1]->getByte(0), hex_testing::imageByte(128));
    for (const auto& page : read.pages) EXPECT_FALSE(page->isDamaged()) << page->getFault();

    Pages none(hex_testing::image(0, 32), 0);
    ASSERT_FALSE(none.pages.empty());
    EXPECT_EQ(none.pages[0]->getSize(), 0) << "a page size of 0 reads nothing";
}

TEST_F(HexPageTest, AWrongChecksumKeepsTheBytesButMarksThePage)
{
    testing_support::TraceLineCollector lines;
    TCSI::setTraceController(&lines);
    std::vector<std::uint8_t> data(16, 0xAB);
    // The last argument spoils the checksum; the data stays as it is.
    Pages read(record(0, data, 0, 1) + hex_testing::endOfFile(), 64);
    // Reset before the first assertion, which could leave the test early and let the controller
    // point to a collector that is gone.
    TCSI::setTraceController(nullptr);
    ASSERT_EQ(read.pages.size(), 1U);
    EXPECT_EQ(read.pages[0]->getSize(), 16);
    EXPECT_EQ(read.pages[0]->getByte(15), 0xAB);
    EXPECT_EQ(read.pages[0]->getFault(), "a record checksum does not fit");
    EXPECT_EQ(lines.texts("ASL"), std::vector<std::string>{"Read KMT-Application-Software: Checksum-error"});
}

TEST_F(HexPageTest, DamagedRecordsMarkThePageWithTheirReason)
{
    const std::vector<std::uint8_t> eight(8, 0x11);
    struct Case {
        std::string text;
        std::int32_t words;
        const char* fault;
    };
    // Some examples: records of eight bytes at 0 and 16 leave 8 to 15 open; ":0800080011"
    // announces eight data bytes but holds one; 0x11 announces 17; and a page of 4 words has room
    // for 8 bytes, not 16.
    const std::vector<Case> cases = {
        {record(0, eight) + record(16, eight) + hex_testing::endOfFile(), 64, "a record does not follow the one before it"},
        {record(0, eight) + ":08000800zz", 64, "a field is not hexadecimal"},
        {record(0, eight) + ":0800080011", 64, "the file ends inside a record"},
        {":11000000" + std::string(34, '0') + "EF\r\n", 64, "a record holds more than 16 data bytes"},
        {record(0, {0x00, 0x01}, 4) + record(0, eight), 64, "a record is neither data nor end of file"},
        {record(0, {1, 2, 3}) + hex_testing::endOfFile(), 64, "the page holds an odd number of bytes"},
        {record(0, std::vector<std::uint8_t>(16, 1)) + hex_testing::endOfFile(), 4, "a record runs past the end of the page"},
    };
    for (const Case& c : cases) {
        Pages read(c.text, c.words);
        ASSERT_FALSE(read.pages.empty()) << c.fault;
        // Only the first page is checked, since a damaged record may leave text behind that is
        // read as further pages.
        EXPECT_EQ(read.pages[0]->getFault(), c.fault) << c.text;
    }
}

}  // namespace
