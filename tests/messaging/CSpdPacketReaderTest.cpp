// The packets of the serial protocol: written by the system's framing, read back in any
// pieces, joined per id, and every kind of broken stream refused.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SpdTesting.h"
#include "framework/OSSI/CMemoryAccount.h"
#include "messaging/SPDS/CSpdPacketReader.h"
#include "messaging/SPDS/SpdFraming.h"
#include "support/FileAccessTesting.h"

namespace {

using SPDS::CSpdPacketReader;
using spd_testing::packetsOf;
using spd_testing::rawPacket;

// Keeps what the reader hands over; takes every id unless told which.
struct Collector : CSpdPacketReader::IClient {
    // An empty taken accepts every id. Otherwise the id is looked up as a char, the same
    // conversion the bytes of taken went through, so ids above 127 compare correctly too.
    bool takesId(std::uint8_t id) override { return taken.empty() || taken.find(static_cast<char>(id)) != std::string::npos; }
    void onForeignPacket(std::uint8_t id) override { foreign.push_back(id); }
    // Moves the string instead of copying it, so a test that looks at capacity() sees the buffer
    // the reader handed over and not the tighter one of a fresh copy.
    void onMessage(std::uint8_t id, std::string&& message) override { messages.emplace_back(id, std::move(message)); }

    std::string taken;
    std::vector<std::uint8_t> foreign;
    std::vector<std::pair<std::uint8_t, std::string>> messages;
};

TEST(SpdFramingTest, MessagesBecomePacketsOfAtMost4096Bytes)
{
    // The sizes sit on both sides of a packet boundary. An empty message still takes one packet,
    // and an exact multiple of 4096 gets no empty packet behind it: 1 << 20 bytes are exactly 256
    // packets.
    const struct {
        std::size_t size;
        std::size_t packets;
    } cases[] = {{0, 1}, {1, 1}, {4096, 1}, {4097, 2}, {3 * 4096, 3}, {1 << 20, 256}};
    for (const auto& c : cases) {
        const std::string message = testing_support::randomBytes(c.size, 7);
        std::string framed;
        SPDS::Framing::appendPackets(framed, 200, message.data(), message.size());
        EXPECT_EQ(framed.size(), SPDS::Framing::framedSize(c.size));
        // Each packet adds a header of 5 bytes, so 4097 bytes become two packets and 4097 + 10 =
        // 4107 framed bytes.
        EXPECT_EQ(framed.size(), c.size + 5 * c.packets) << c.size;
        // The system's packets are the packets a tool writes.
        EXPECT_TRUE(framed == packetsOf(200, message)) << c.size;
    }
}

TEST(SpdFramingTest, TheRestOfAMessagesPacketsFromAnyByteIsTheTailOfItsPackets)
{
    // skip counts framed bytes, headers included. For 4097 bytes the first packet ends at 4101, so
    // 4101 starts at the second header, 4103 inside it, and 4106 at the single payload byte behind
    // it. The last case leaves one byte of 1048576 + 1280.
    const struct {
        std::size_t size;
        std::size_t skip;
    } cases[] = {{0, 0},       {0, 3},       {1, 5},          {4096, 0},       {4096, 4100}, {4097, 4101},
                 {4097, 4103}, {4097, 4106}, {10000, 8202},   {10000, 9000},   {1 << 20, 1},
                 {1 << 20, (1 << 20) + 1279}};
    for (const auto& c : cases) {
        const std::string message = testing_support::randomBytes(c.size, 9);
        std::string whole;
        SPDS::Framing::appendPackets(whole, 7, message.data(), message.size());
        // The text already in the buffer shows that framing appends and leaves what was there
        // alone.
        std::string rest = "x";
        SPDS::Framing::appendPacketsFrom(rest, 7, message.data(), message.size(), c.skip);
        EXPECT_TRUE(rest == "x" + whole.substr(c.skip)) << c.size << " from " << c.skip;
    }
}

// A big message goes out in pieces framed from where the last one ended: each piece is the
// rest of the packet it starts in and the whole packets after it that fit its limit.
TEST(SpdFramingTest, APieceFromAnyByteEndsAtAPacketsEndWithinItsLimit)
{
    // 10000 bytes are packets of 4101, 4101 and 1813 bytes: 10015.
    const struct {
        std::size_t skip;
        // The limit bounds the packets added after the one the piece starts in; that first one is
        // finished even when it is longer. From 0 a limit of 1 still gives 4101 bytes. From 4000
        // the rest of the packet is 101 bytes and the next one makes 4202, so 4200 stops at 101
        // and 4202 takes both.
        std::size_t limit;
        std::size_t length;
    } cases[] = {{0, 8202, 8202}, {0, 8201, 4101}, {0, 1, 4101},    {4000, 4200, 101},
                 {4000, 4202, 4202}, {8202, 100000, 1813}, {10014, 1, 1}, {10015, 4096, 0}};
    const std::string message = testing_support::randomBytes(10000, 5);
    std::string whole;
    SPDS::Framing::appendPackets(whole, 7, message.data(), message.size());
    ASSERT_EQ(whole.size(), 10015u);
    for (const auto& c : cases) {
        std::string piece = "x";
        // The returned length is what a sender adds to skip for its next piece; at the end of the
        // message, 10015, it is 0 and nothing is appended.
        EXPECT_EQ(SPDS::Framing::appendPacketsFrom(piece, 7, message.data(), message.size(), c.skip, c.limit), c.length)
            << c.skip << " within " << c.limit;
        EXPECT_TRUE(piece == "x" + whole.substr(c.skip, c.length)) << c.skip << " within " << c.limit;
    }
}

TEST(CSpdPacketReaderTest, MessagesArriveWholeInAnyPieces)
{
    const std::string big = testing_support::randomBytes(10000, 3);
    // Two ids interleaved packet by packet, an empty message and a one-byte message.
    const std::string first = packetsOf(7, big);
    // One payload byte per packet makes three packets of 6 bytes, so the cut at 6 below falls
    // between packets.
    const std::string second = packetsOf(9, "abc", 1);
    // Id 9 gets its last packet before id 7 does, although id 7 started first. Messages are
    // therefore expected in the order they finish: 9, 7, 3, 4.
    std::string stream = first.substr(0, 4101) + second.substr(0, 6) + first.substr(4101, 4101) + second.substr(6) +
                         first.substr(8202) + packetsOf(3, "") + packetsOf(4, "z");
    // Single bytes split every header, 5 is the size of a header, 4099 ends two bytes short of a
    // full packet of 4101 and so drifts through the stream, and the last size feeds everything at
    // once.
    for (std::size_t piece : {std::size_t(1), std::size_t(5), std::size_t(4099), stream.size()}) {
        CSpdPacketReader reader;
        Collector collector;
        for (std::size_t offset = 0; offset < stream.size(); offset += piece) {
            ASSERT_EQ(reader.feed(stream.data() + offset, std::min(piece, stream.size() - offset), collector), CSpdPacketReader::Ok);
        }
        ASSERT_EQ(collector.messages.size(), 4u) << piece;
        EXPECT_EQ(collector.messages[0], (std::pair<std::uint8_t, std::string>{9, "abc"}));
        EXPECT_EQ(collector.messages[1].first, 7);
        EXPECT_TRUE(collector.messages[1].second == big);
        EXPECT_EQ(collector.messages[2], (std::pair<std::uint8_t, std::string>{3, ""}));
        EXPECT_EQ(collector.messages[3], (std::pair<std::uint8_t, std::string>{4, "z"}));
        EXPECT_EQ(reader.getPartialBytes(), 0u);
    }
}

TEST(CSpdPacketReaderTest, BrokenStreamsAreRefusedAndStayRefusedUntilReset)
{
    // The arguments of rawPacket are sync byte, id, flags, length and payload, and the length need
    // not match the payload. The case of 65535 carries no payload at all, so it must be refused
    // from its header alone.
    const struct {
        const char* what;
        std::string bytes;
        CSpdPacketReader::EResult result;
        // Messages finished before the broken header are still delivered, even when both come in
        // the same feed.
        std::size_t messagesBefore;
    } cases[] = {
        {"wrong sync", rawPacket(0x5A, 1, 1, 1, "x"), CSpdPacketReader::BadSync, 0},
        {"reserved flag", rawPacket(0xA5, 1, 0x03, 1, "x"), CSpdPacketReader::ReservedFlags, 0},
        {"payload of 4097", rawPacket(0xA5, 1, 1, 4097, std::string(4097, 'x')), CSpdPacketReader::OversizePacket, 0},
        {"payload of 65535", rawPacket(0xA5, 1, 1, 65535, ""), CSpdPacketReader::OversizePacket, 0},
        {"after a good packet", packetsOf(1, "ok") + rawPacket(0, 1, 1, 0, ""), CSpdPacketReader::BadSync, 1},
    };
    for (const auto& c : cases) {
        CSpdPacketReader reader;
        Collector collector;
        EXPECT_EQ(reader.feed(c.bytes.data(), c.bytes.size(), collector), c.result) << c.what;
        const std::string good = packetsOf(2, "later");
        // A refusal sticks: a good packet gets the same result again and delivers nothing, because
        // after a broken header the reader no longer knows where a packet starts.
        EXPECT_EQ(reader.feed(good.data(), good.size(), collector), c.result) << c.what;
        EXPECT_EQ(collector.messages.size(), c.messagesBefore) << c.what;
        reader.reset();
        EXPECT_EQ(reader.feed(good.data(), good.size(), collector), CSpdPacketReader::Ok) << c.what;
        EXPECT_EQ(collector.messages.back().second, "later") << c.what;
    }
}

TEST(CSpdPacketReaderTest, UnfinishedMessagesAreBoundedAcrossIds)
{
    // The bound covers the unfinished messages of all ids together, not each id by itself.
    CSpdPacketReader reader(10000);
    Collector collector;
    const std::string part(4096, 'p');
    std::string stream = rawPacket(0xA5, 1, 0, 4096, part) + rawPacket(0xA5, 2, 0, 4096, part);
    ASSERT_EQ(reader.feed(stream.data(), stream.size(), collector), CSpdPacketReader::Ok);
    // Only payload counts, 2 * 4096; the two headers are left out.
    EXPECT_EQ(reader.getPartialBytes(), 8192u);
    // The claim of the next header alone goes over the limit.
    const std::string over = rawPacket(0xA5, 3, 1, 4096, "");
    // 8192 bytes held and 4096 claimed make 12288, over the bound of 10000, though no payload byte
    // of the third packet has come.
    EXPECT_EQ(reader.feed(over.data(), over.size(), collector), CSpdPacketReader::OverLimit);
    reader.reset();
    EXPECT_EQ(reader.getPartialBytes(), 0u);
    // A finished message gives its bytes back to the bound.
    stream = rawPacket(0xA5, 1, 0, 4096, part) + rawPacket(0xA5, 1, 1, 4096, part) + rawPacket(0xA5, 2, 1, 4096, part);
    // Id 1 finishes at 8192 bytes and releases them, so the 4096 of id 2 fit. If they stayed
    // counted, the sum would be 12288 and the feed would be refused.
    EXPECT_EQ(reader.feed(stream.data(), stream.size(), collector), CSpdPacketReader::Ok);
    EXPECT_EQ(collector.messages.size(), 2u);
    EXPECT_EQ(CSpdPacketReader(SPDS::Framing::maxMessage).getPartialBytes(), 0u);
}

TEST(CSpdPacketReaderTest, AMessageAfterABiggerOneOfItsIdKeepsNoRoomOfIt)
{
    CSpdPacketReader reader;
    Collector collector;
    const std::string big = testing_support::randomBytes(1 << 20, 5);
    const std::string small = testing_support::randomBytes(10000, 6);
    const std::string stream = packetsOf(7, big) + packetsOf(7, small) + packetsOf(7, big);
    ASSERT_EQ(reader.feed(stream.data(), stream.size(), collector), CSpdPacketReader::Ok);
    ASSERT_EQ(collector.messages.size(), 3u);
    EXPECT_TRUE(collector.messages[0].second == big);
    EXPECT_TRUE(collector.messages[1].second == small);
    // A buffer sized after the message before it would have room for 1 MiB here; the bound allows
    // less than 20000 bytes for a message of 10000.
    EXPECT_LT(collector.messages[1].second.capacity(), 2 * small.size());
    EXPECT_TRUE(collector.messages[2].second == big);
}

// Room is taken ahead for a message of an id whose last one was big, but not for many ids at
// once: a peer that sends big messages on many ids and then starts one on each holds no more.
TEST(CSpdPacketReaderTest, TheRoomTakenAheadForManyIdsStaysWithinTheHint)
{
    CSpdPacketReader reader;
    Collector collector;
    constexpr int kIds = 12;
    // One message of exactly the hint's size on each id makes every id one whose last message was
    // big.
    const std::string big(CSpdPacketReader::hintLimit, 'b');
    for (int id = 1; id <= kIds; ++id) {
        const std::string stream = packetsOf(static_cast<std::uint8_t>(id), big);
        ASSERT_EQ(reader.feed(stream.data(), stream.size(), collector), CSpdPacketReader::Ok);
        // Frees the finished messages, so that the total read below does not include them.
        collector.messages.clear();
    }
    const std::uint32_t before = OSSI::CMemoryAccount::global().getTotal();
    for (int id = 1; id <= kIds; ++id) {
        // The flag of the last packet is not set, so each id is left with an open message of one
        // byte.
        const std::string start = rawPacket(0xA5, static_cast<std::uint8_t>(id), 0, 1, "s");
        ASSERT_EQ(reader.feed(start.data(), start.size(), collector), CSpdPacketReader::Ok);
    }
    EXPECT_EQ(reader.getPartialBytes(), std::size_t(kIds));
    // A full reservation for each id would come to 12 times the hint; less than twice the hint may
    // be taken for all of them together.
    EXPECT_LT(OSSI::CMemoryAccount::global().getTotal() - before, 2 * CSpdPacketReader::hintLimit);
    // Each message still arrives whole.
    for (int id = 1; id <= kIds; ++id) {
        const std::string end = rawPacket(0xA5, static_cast<std::uint8_t>(id), 1, 1, "e");
        ASSERT_EQ(reader.feed(end.data(), end.size(), collector), CSpdPacketReader::Ok);
    }
    ASSERT_EQ(collector.messages.size(), std::size_t(kIds));
    EXPECT_EQ(collector.messages.back().second, "se");
}

TEST(CSpdPacketReaderTest, AStrictReaderSkipsForeignPacketsAndDropsUnfinishedMessages)
{
    CSpdPacketReader reader;
    Collector collector;
    // The explicit length is needed because the first id is 0, which would end a plain C string at
    // once.
    collector.taken = std::string("\x00\x50\x51", 3);
    // Id 200 is not in the list and arrives between the two halves of a message on 0x51.
    const std::string stream = rawPacket(0xA5, 0x51, 0, 2, "ha") + rawPacket(0xA5, 200, 1, 3, "xyz") +
                               rawPacket(0xA5, 0x51, 1, 2, "lf") + packetsOf(0x50, "whole");
    // A foreign packet is reported to the client and skipped by its length; it is no error, so the
    // feed ends with Ok.
    ASSERT_EQ(reader.feed(stream.data(), stream.size(), collector), CSpdPacketReader::Ok);
    EXPECT_EQ(collector.foreign, std::vector<std::uint8_t>{200});
    // The half of 0x51 before the foreign packet is gone; the stream goes on.
    ASSERT_EQ(collector.messages.size(), 2u);
    // The second half carries the flag of the last packet, so it is delivered as a message by
    // itself.
    EXPECT_EQ(collector.messages[0], (std::pair<std::uint8_t, std::string>{0x51, "lf"}));
    EXPECT_EQ(collector.messages[1], (std::pair<std::uint8_t, std::string>{0x50, "whole"}));
}

}  // namespace
