// The embroidery-module messages: the latest-value caches (also without receivers) with the
// last hoop position, the hexadecimal sent trace of the data-link messages, and the two time
// vectors.
#include "commands/CommandTesting.h"

#include "InterfaceTesting.h"
#include "interfaces/EBYI/DataLinkMessages.h"
#include "interfaces/EBYI/ModuleMessages.h"

namespace {

class EmbroideryMessagesTest : public command_testing::CommandTest {};

// Each byte equals its index, so hexOf with the same count gives the expected trace text without a
// table.
std::string bytes(std::size_t count)
{
    std::string data;
    for (std::size_t i = 0; i < count; ++i) data += static_cast<char>(i);
    return data;
}

// Writes the indices 0 to count - 1 as two upper-case hex digits, each followed by a space; 33
// becomes "0x21 ". The high digit is i >> 4, so count may be at most 256 before it runs past the
// digits.
std::string hexOf(std::size_t count)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += std::string("0x") + digits[i >> 4] + digits[i & 15] + " ";
    return text;
}


}  // namespace

TEST_F(EmbroideryMessagesTest, TheCachesKeepTheLastMessageSentAlsoWithoutReceivers)
{
    using EBYI::CMsgEBYHoopStatus;
    onScriptThread([] {
        CMsgEBYHoopStatus::CMsgEBYHoopStatusSender sender;
        sender.send(5, 1, 100, 200, true, false);
        // Differs from the first send in every argument, so a cache that kept the first message or
        // mixed the two would show below.
        sender.send(105, 2, -3, 4, false, true);
        EBYI::CMsgEBYStitchingStopped::CMsgEBYStitchingStoppedSender stopped;
        stopped.send(7);
    });
    settle();
    const MMU::CRcPtrConst<CMsgEBYHoopStatus> latest = CMsgEBYHoopStatus::getLatest();
    ASSERT_FALSE(latest.isNull());
    EXPECT_EQ(latest->getHoopType(), 105);
    EXPECT_EQ(latest->getMovingStatus(), 2);
    EXPECT_EQ(CMsgEBYHoopStatus::getLastPosInHoopX(), -3);
    EXPECT_EQ(CMsgEBYHoopStatus::getLastPosInHoopY(), 4);
    // The first went back to its pool; the cache holds one block.
    MMU::CUntypedMemPool& pool = CMsgEBYHoopStatus::getPool();
    // Blocks made less blocks free are those in use. The local pointer and the cache refer to the
    // same message, so together they account for one block.
    EXPECT_EQ(pool.getStatistics().count - pool.getFreeCount(), 1u);
    EXPECT_EQ(EBYI::CMsgEBYStitchingStopped::getLatest()->getStopReason(), 7);
    // No error code was sent here, and a class without a sent message has a null latest value.
    EXPECT_TRUE(EBYI::CMsgEBYErrorCode::getLatest().isNull());
}

TEST_F(EmbroideryMessagesTest, TheDataLinkMessagesTraceTheirBytesInHexadecimal)
{
    // The counts lie around the trace's limit of 34 bytes. 33 bytes are written without a suffix,
    // 34 are written in full and still get " ...34 ", and of 40 the first 34 appear, followed by
    // the total.
    const struct {
        bool send;
        std::string data;
        std::string tail;
    } cases[] = {
        {false, std::string("\x01\xA0\xFF", 3), " CMsgEBYReceiveData DataReceived: 0x01 0xA0 0xFF "},
        {false, bytes(33), " CMsgEBYReceiveData DataReceived: " + hexOf(33)},
        {false, bytes(34), " CMsgEBYReceiveData DataReceived: " + hexOf(34) + " ...34 "},
        {true, bytes(40), " CMsgEBYSendData DataToSend: " + hexOf(34) + " ...40 ResponseSize: 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        const char* channel = c.send ? "CMsgEBYSendData" : "CMsgEBYReceiveData";
        TCSI::CTraceChannel& trace = c.send ? EBYI::CMsgEBYSendData::getClassChannel().getTraceChannel()
                                            : EBYI::CMsgEBYReceiveData::getClassChannel().getTraceChannel();
        // The disabled pass comes first, while the channel is still at its default level, and must
        // yield no line.
        for (const bool enabled : {false, true}) {
            // Drops what the previous pass or case captured, as two cases in a row can use the
            // same channel.
            lines.clear();
            if (enabled) trace.setLevel(TCSI::Level::Info);
            std::uint32_t serial = 0;
            onScriptThread([&] {
                if (c.send) {
                    serial = EBYI::CMsgEBYSendData::CMsgEBYSendDataSender().send(c.data, 5);
                } else {
                    serial = EBYI::CMsgEBYReceiveData::CMsgEBYReceiveDataSender().send(c.data);
                }
            });
            const std::vector<std::string> texts = lines.texts(channel);
            // The channel belongs to the message class and outlives the pass. Resetting it before
            // the checks keeps a failed assertion from leaving it raised for later cases or tests.
            trace.resetLevel();
            if (!enabled) {
                EXPECT_TRUE(texts.empty());
                continue;
            }
            ASSERT_FALSE(texts.empty());
            // The line opens with the serial that send returned, which ties the text to this very
            // message.
            EXPECT_TRUE(texts.front().starts_with(std::to_string(serial) + " >>> ")) << texts.front();
            EXPECT_TRUE(texts.front().ends_with(": " + c.tail)) << "[" << texts.front() << "]";
        }
    }
}

TEST_F(EmbroideryMessagesTest, EmbroideryTimesWriteBothCollectionsAlsoWhenEmpty)
{
    EBYI::CMsgEBYEmbroideryTimes empty;
    const std::string xml = interface_testing::objectXml(empty);
    EXPECT_EQ(interface_testing::elementNames(xml), (std::vector<std::string>{"DesignLayerTimes", "DraftLayerTimes"})) << xml;
    // The two lists differ in length and content, so swapped collections would be noticed. The
    // values are exact in binary, which allows comparing them with == after the trip through text.
    EBYI::CMsgEBYEmbroideryTimes times({1.5, 2.0}, {3.25});
    EBYI::CMsgEBYEmbroideryTimes read;
    ASSERT_TRUE(interface_testing::readXml(interface_testing::objectXml(times), read));
    EXPECT_EQ(read.getDesignLayerTimes(), (std::vector<double>{1.5, 2.0}));
    EXPECT_EQ(read.getDraftLayerTimes(), std::vector<double>{3.25});
}
