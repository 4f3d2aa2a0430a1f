/*
 * Feeds hand-built and damaged byte streams to SERI::CByteStream2Obj and checks the final state,
 * the objects left behind and the trace lines. Input is put together from little-endian pieces,
 * often behind a prefix taken from the real writer, and then goes through a CBinaryBufferReader
 * into the streamer. The tests tell apart state 1 for a completed read, 2 for a reader that ran
 * out of data and 3 for a bad format. Bad items in a container are dropped and reading goes on,
 * while a bad single object ends the read. Several tests compare a running count of destroyed
 * items to prove that replaced objects are deleted.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "SerialisationFixtures.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CComplexCollection.h"
#include "serialisation/SERI/CGlobalFactory.h"
#include "serialisation/SERI/TraceChannel.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using namespace fixtures;
using testing_support::captureStdout;

namespace {

class CByteStream2ObjTest : public testing::Test {
protected:
    // Reads the object with its header; answers the state.
    int read(const std::string& bytes, SERI::IComplexType& object, std::string* out = nullptr)
    {
        // The reader is given the size explicitly, so zero bytes inside the input do not end it.
        SERI::CBinaryBufferReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        SERI::CByteStream2Obj streamer(&reader);
        // Only the streaming runs under capture, so the text holds just the trace lines of this
        // read.
        const std::string printed = captureStdout([&] { streamer.streamComplexType(object); });
        if (out) *out = printed;
        return streamer.getState();
    }

    // Reads a collection "Items" of created CFixItem objects; answers the state, the
    // collection's size and the lines printed.
    int readItems(const std::string& bytes, std::vector<CFixItem*>& items, std::int32_t& size, std::string& out)
    {
        // The collection works on the caller's vector through a pointer, so the items created
        // while reading stay with the caller, who has to delete them. The name "Items" turns up
        // again in the expected error lines.
        SERI::CComplexCollection<std::vector<CFixItem*>> collection("Items", &items,
                                                                    &SERI::CGlobalFactory::getInstance());
        SERI::CBinaryBufferReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        SERI::CByteStream2Obj streamer(&reader);
        out = captureStdout([&] { streamer.streamCollection(collection); });
        // The size is asked of the collection after the read, so a test can compare it with the
        // vector and notice a count that still includes dropped items.
        size = collection.getSize();
        return streamer.getState();
    }

    // A member, so each test gets its own trace environment, built before the test body and
    // destroyed after it.
    testing_support::TraceEnvironment m_trace;
};

std::string item(const char* className, std::int32_t a, const std::string& tag)
{
    // An object inside another carries its class name but no id or version. item("CFixItem", 1,
    // "a") takes 10 + 4 + 3 = 17 bytes, as each text has a 2-byte length in front.
    return binString(className) + le32(a) + binString(tag);
}

// The header and simple attributes of a CGolden as written by default, up to "Child".
std::string goldenHead()
{
    CGolden golden;
    const std::string all = toBinary(golden);
    // Cuts off the last 30 bytes: the "NULL" text of Child (2 + 4), Values (a count and three
    // longs, 16), and the zero counts of Items and Map (4 each). This holds only while a default
    // CGolden has no child, three values and two empty containers; changing those defaults or the
    // attribute order means changing these numbers.
    return all.substr(0, all.size() - (6 + 16 + 4 + 4));
}

const std::string kNoItems = le32(0);

}  // namespace

TEST_F(CByteStream2ObjTest, CollectionItemThatIsNullIsLeftOutWithOneErrorLine)
{
    // The null marker is a complete entry, so the reader stands at the start of the third item
    // after it and can go on.
    const std::string bytes = le32(3) + item("CFixItem", 1, "a") + binString("NULL") + item("CFixItem", 3, "c");
    std::vector<CFixItem*> items;
    std::int32_t size = 0;
    std::string out;
    const int state = readItems(bytes, items, size, out);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->a, 1);
    EXPECT_EQ(items[1]->a, 3);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(out, "SERI/Error/Default> Failed to read a ComplexCollection-Item of Items\n");
    // A dropped item does not spoil the state: the read still counts as good.
    EXPECT_EQ(state, 1);
    for (auto* i : items) delete i;
}

TEST_F(CByteStream2ObjTest, ItemOfAnotherClassIsLeftOutAndDeleted)
{
    CGolden golden;
    // Child is null and Values empty, then Items announces two entries. The body of the CFixOther
    // entry, one long, has to be consumed too, or the CFixItem after it would be read from the
    // wrong place.
    const std::string bytes = goldenHead() + binString("NULL") + le32(0) + le32(2) +
                              binString("CFixOther") + le32(8) + item("CFixItem", 9, "") + kNoItems;
    std::string out;
    EXPECT_EQ(read(bytes, golden, &out), 1);
    ASSERT_EQ(golden.items.size(), 1u);
    EXPECT_EQ(golden.items[0]->a, 9);
    EXPECT_EQ(out, "SERI/Error/Default> Failed to read a ComplexCollection-Item of Items\n");
}

TEST_F(CByteStream2ObjTest, StreamBrokenAfterTheFirstItemKeepsItAndFails)
{
    // Three items are announced but the bytes end after the first. Unlike a null item, this stops
    // the loop: one line for the whole collection instead of one for an item, and state 2.
    const std::string bytes = le32(3) + item("CFixItem", 1, "a");
    std::vector<CFixItem*> items;
    std::int32_t size = 0;
    std::string out;
    const int state = readItems(bytes, items, size, out);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->tag, "a");
    EXPECT_EQ(size, 1);
    EXPECT_EQ(out, "SERI/Error/Default> Failed to read in ComplextCollection Items\n");
    EXPECT_EQ(state, 2);
    for (auto* i : items) delete i;
}

TEST_F(CByteStream2ObjTest, ReadingAMapDeletesItsOldValues)
{
    CGolden golden;
    golden.map = {{"old1", new CFixItem}, {"old2", new CFixItem}};
    const std::string bytes = goldenHead() + binString("NULL") + le32(0) + kNoItems + le32(1) + binString("k") +
                              item("CFixItem", 7, "y");
    // The counter is static and keeps growing from test to test, so only the difference counts. It
    // is taken while golden is still alive, which keeps golden's own destruction out of it.
    const int before = CFixItem::destroyed;
    EXPECT_EQ(read(bytes, golden), 1);
    EXPECT_EQ(CFixItem::destroyed - before, 2);
    ASSERT_EQ(golden.map.size(), 1u);
    EXPECT_EQ(golden.map.at("k")->tag, "y");
}

TEST_F(CByteStream2ObjTest, MapValueThatIsNullOrOfAnotherClassDoesNotEnterTheMap)
{
    CGolden golden;
    // Three pairs: "a" with a null value, "b" with a CFixOther and "c" with a CFixItem. Key and
    // value of a refused pair are both consumed, so "c" is still found, and each refused pair
    // gives one line.
    const std::string bytes = goldenHead() + binString("NULL") + le32(0) + kNoItems + le32(3) + binString("a") +
                              binString("NULL") + binString("b") + binString("CFixOther") + le32(1) +
                              binString("c") + item("CFixItem", 3, "");
    std::string out;
    EXPECT_EQ(read(bytes, golden, &out), 1);
    ASSERT_EQ(golden.map.size(), 1u);
    EXPECT_EQ(golden.map.at("c")->a, 3);
    EXPECT_EQ(out,
              "SERI/Error/Default> Failed to read a ComplexMap-Value of Map\n"
              "SERI/Error/Default> Failed to read a ComplexMap-Value of Map\n");
}

TEST_F(CByteStream2ObjTest, CreatingAttributeDeletesItsPreviousObject)
{
    CGolden golden;
    golden.child = new CFixItem(1, "old");
    // Zero counts for Values, Items and Map, so that only Child differs between the two reads.
    const std::string tail = le32(0) + kNoItems + kNoItems;
    int before = CFixItem::destroyed;
    EXPECT_EQ(read(goldenHead() + item("CFixItem", 2, "new") + tail, golden), 1);
    EXPECT_EQ(CFixItem::destroyed - before, 1);
    ASSERT_NE(golden.child, nullptr);
    EXPECT_EQ(golden.child->tag, "new");

    // The second read starts with the object the first one created; a null marker must delete it
    // and leave a null pointer, not the old address.
    before = CFixItem::destroyed;
    EXPECT_EQ(read(goldenHead() + binString("NULL") + tail, golden), 1);
    EXPECT_EQ(CFixItem::destroyed - before, 1);
    EXPECT_EQ(golden.child, nullptr);
}

TEST_F(CByteStream2ObjTest, UnknownClassGivesTheErrorLineNoObjectAndSkipsTheRest)
{
    CGolden golden;
    const std::string head = goldenHead();
    // The format stores no length for an object's body, so behind an unknown class name the reader
    // cannot tell where the next attribute starts. That is why the rest is skipped.
    const std::string bytes = head + binString("CNope") + le32(1) + le32(42) + kNoItems + kNoItems;
    std::string out;
    EXPECT_EQ(read(bytes, golden, &out), 3);
    EXPECT_EQ(golden.child, nullptr);
    EXPECT_EQ(golden.values, (std::vector<std::int32_t>{1, 2, 3})) << "later attributes are skipped";
    EXPECT_EQ(out, "SERI/Error/Default> SERI::CGlobalFactory: no class creator registered for class: CNope\n"
                   "SERI/Warning/Default> Child : BadFormat Error during streaming at position " +
                       std::to_string(head.size() + 7) + "\n");
}

TEST_F(CByteStream2ObjTest, ClassCreatedByTheFactoryButOfAnotherClassIsABadFormat)
{
    CGolden golden;
    // The same class inside a collection is merely dropped with state 1; for a single attribute it
    // ends the read with state 3.
    const std::string bytes = goldenHead() + binString("CFixOther") + le32(1) + le32(0) + kNoItems + kNoItems;
    EXPECT_EQ(read(bytes, golden), 3);
    EXPECT_EQ(golden.child, nullptr);
}

TEST_F(CByteStream2ObjTest, NullMarkerForAFixedObjectIsABadFormat)
{
    CFixHolder holder;
    // A header with id 0 and version 0, the text "n", then a null marker where the holder has an
    // object that cannot be absent.
    const std::string bytes = binString("CFixHolder") + le16(0) + le32(0) + binString("n") + binString("NULL");
    EXPECT_EQ(read(bytes, holder), 3);
}

TEST_F(CByteStream2ObjTest, OtherClassNameGivesState3ButIdAndVersionAreTaken)
{
    CGolden golden;
    CZoo zoo;
    zoo.l = 77;
    std::string out;
    // The name is compared first, which puts the report at position 9, behind the 2 + 7 bytes of
    // "CGolden". Id and version are still read after that, but no attribute, so l stays 77.
    EXPECT_EQ(read(toBinary(golden), zoo, &out), 3);
    EXPECT_EQ(zoo.id, 7);
    EXPECT_EQ(zoo.version, 0);
    EXPECT_EQ(zoo.l, 77);
    EXPECT_EQ(out, "SERI/Warning/Default> CZoo : BadFormat Error during streaming at position 9\n");
}

TEST_F(CByteStream2ObjTest, EmptyInputLogsTheObjectAndEndsInState2)
{
    CGolden golden;
    std::string out;
    EXPECT_EQ(read("", golden, &out), 2);
    EXPECT_EQ(out, "SERI/Error/Default> Reader-Error while streaming IComplexType: CGolden\n");
}

TEST_F(CByteStream2ObjTest, TruncatedValuesEndInState2NotInSuccess)
{
    CGolden golden;
    const std::string bytes = toBinary(golden);
    CGolden copy;
    copy.l = 0;
    // The header takes 9 + 2 + 4 = 15 bytes and Long the next 4, so 20 bytes leave a single byte
    // for ULong. Long is complete and replaces the 0 set above.
    EXPECT_EQ(read(bytes.substr(0, 20), copy), 2);
    EXPECT_EQ(copy.l, -2) << "what was there is kept";
}

TEST_F(CByteStream2ObjTest, StructuralOperationsAreSkippedOnceTheStateIsNotGood)
{
    const std::string bytes = toBinary(*std::make_unique<CGolden>());
    for (int state : {2, 3, 4}) {
        SERI::CBinaryBufferReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        SERI::CByteStream2Obj streamer(&reader);
        streamer.setState(state);
        CZoo zoo;
        streamer.streamComplexType(zoo);
        CFixItem item;
        streamer.streamSerializable(item);
        // The position must stay 0: a skipped call takes nothing from the reader, and the state
        // set before is neither reset nor replaced.
        EXPECT_EQ(reader.getCurrentPos(), 0) << state;
        EXPECT_EQ(streamer.getState(), state);
        EXPECT_FALSE(streamer.isOK());
    }
}

TEST_F(CByteStream2ObjTest, CountsTheRestCannotHoldAreRefusedBeforeAnythingIsSized)
{
    // The first three counts are the largest signed value and two that are negative when taken as
    // signed; 41 is just one more than the 40 bytes that follow.
    for (std::uint32_t count : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 41u}) {
        CGolden golden;
        const std::string head = goldenHead() + binString("NULL");
        const std::string bytes = head + le32(count) + std::string(40, '\0');
        std::string out;
        EXPECT_EQ(read(bytes, golden, &out), 3) << count;
        EXPECT_EQ(golden.values, (std::vector<std::int32_t>{1, 2, 3})) << "the container keeps what it held";
        // The count itself has been read when it is refused, hence 4 bytes past the head.
        EXPECT_EQ(out, "SERI/Warning/Default> Values : BadFormat Error during streaming at position " +
                           std::to_string(head.size() + 4) + "\n");
    }
}

TEST_F(CByteStream2ObjTest, NestingDeeperThanTheLimitIsRefused)
{
    // Builds a root node with its header and depth nested nodes, each a class name and a long,
    // closed by a null marker. Exactly kMaxNesting levels must still be read; 100000 must end in
    // state 3 instead of using up the stack.
    auto chain = [](int depth) {
        std::string bytes = binString("CFixNode") + le16(0) + le32(0) + le32(0);
        for (int i = 0; i < depth; ++i) bytes += binString("CFixNode") + le32(i);
        return bytes + binString("NULL");
    };
    CFixNode shallow;
    EXPECT_EQ(read(chain(SERI::IInputStreamer::kMaxNesting), shallow), 1);
    CFixNode deep;
    EXPECT_EQ(read(chain(100000), deep), 3);
}

TEST_F(CByteStream2ObjTest, HostileInputNeverCrashesNorSizesBeyondTheInput)
{
    SERI::traceChannel().setLevel(TCSI::Level::FatalError);  // thousands of expected reports
    CZoo full;
    full.fill();
    const std::string valid = toBinary(full);
    // A fixed seed makes every run produce the same inputs, so a round number in a failure message
    // can be reproduced.
    std::mt19937 random(20240501);
    auto byte = [&] { return static_cast<char>(random() & 0xFF); };
    for (int round = 0; round < 10000; ++round) {
        std::string input;
        switch (round % 4) {
        case 0:  // random bytes behind a valid header
            // The CZoo header is 2 + 4 bytes of name, 2 of id and 4 of version, so 12 bytes get
            // the random data past the name check and into the attributes.
            input = valid.substr(0, 12);
            for (int n = random() % 300; n > 0; --n) input += byte();
            break;
        case 1:  // plain random bytes
            for (int n = random() % 64; n > 0; --n) input += byte();
            break;
        case 2:  // the valid stream with a few bytes changed
            input = valid;
            for (int n = 1 + random() % 4; n > 0; --n) input[random() % input.size()] = byte();
            break;
        default:  // the valid stream cut short
            input = valid.substr(0, random() % valid.size());
            break;
        }
        CZoo zoo;
        SERI::CBinaryBufferReader reader(input.data(), static_cast<std::int32_t>(input.size()));
        SERI::CByteStream2Obj streamer(&reader);
        streamer.streamComplexType(zoo);
        const std::size_t limit = input.size();
        // Each element read takes at least one byte of input, so all containers together cannot
        // hold more elements than the input has bytes. A count that was believed without checking
        // would break this bound.
        ASSERT_LE(zoo.coeffs.size() + zoo.names.size() + zoo.stitches.size() + zoo.ids.size() +
                      zoo.shorts.size() + zoo.floats.size() + zoo.items.size() + zoo.listed.size() +
                      zoo.byName.size() + zoo.byId.size(),
                  limit)
            << "round " << round;
    }
    SERI::traceChannel().resetLevel();
}
