/*
 * Checks how objects behind references travel together with the object that holds them. A streamer
 * given a reference list collects the references it meets in streamComplexType; a later
 * streamReferences walks that list and writes or reads each target as a further top object. The
 * two helpers make these calls in that order, one for output and one for input. The tests then
 * look at the bytes, the list and the restored targets, in binary and in text form.
 */
#include <gtest/gtest.h>

#include <string>

#include "SerialisationFixtures.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/CObj2StringStreamer.h"
#include "serialisation/SERI/CString2ObjStreamer.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using namespace fixtures;
using testing_support::hex;

namespace {

class IReferenceTest : public testing::Test {
protected:
    testing_support::TraceEnvironment m_trace;
};

// Writes the holder, then the objects behind its references.
template <class Writer, class Streamer>
std::string writeWithReferences(CFixHolder& holder, SERI::IStreamer::CReferenceList* list)
{
    std::string out;
    Writer writer(out);
    Streamer streamer(&writer, list);
    streamer.streamComplexType(holder);
    streamer.streamReferences();
    EXPECT_EQ(streamer.getState(), 1);
    // Flushed before the string is returned, so that nothing still held by the writer is missing
    // from it.
    writer.flush();
    return out;
}

// The counterpart of writeWithReferences. The holder has to be read first, since that fills the
// list streamReferences walks. The caller gets the final state, where 1 means success.
template <class Reader, class Streamer>
int readWithReferences(const std::string& data, CFixHolder& holder, SERI::IStreamer::CReferenceList& list)
{
    Reader reader(data.data(), static_cast<std::int32_t>(data.size()));
    Streamer streamer(&reader, &list);
    streamer.streamComplexType(holder);
    streamer.streamReferences();
    return streamer.getState();
}

// Returns a bare new object; the tests hand it straight to a reference's setObject.
CFixTarget* target(std::uint16_t id, std::int32_t value)
{
    auto* t = new CFixTarget;
    t->id = id;
    t->value = value;
    return t;
}

}  // namespace

TEST_F(IReferenceTest, WithoutAListOnlyAliasAndIdAreWritten)
{
    CFixHolder holder;
    holder.name = "n";
    holder.ref.setObject(target(12, 99));
    // The target's value 99 appears nowhere in the expected bytes: the reference ends with its
    // alias "Targets" and the id 12.
    const std::string bytes = writeWithReferences<SERI::CBinaryBufferWriter, SERI::CObj2ByteStream>(holder, nullptr);
    EXPECT_EQ(hex(bytes), hex(binString("CFixHolder") + le16(0) + le32(0) + binString("n") + binString("CFixRef") +
                              binString("Targets") + le16(12)));
}

TEST_F(IReferenceTest, ReferencedObjectFollowsAsASecondTopObjectAndReadsBack)
{
    CFixHolder holder;
    holder.name = "n";
    holder.ref.setObject(target(12, 99));
    // setObject took the id over from the target; the test never sets it on the reference.
    EXPECT_EQ(holder.ref.getReferencedId(), 12);
    SERI::IStreamer::CReferenceList written;
    const std::string bytes =
        writeWithReferences<SERI::CBinaryBufferWriter, SERI::CObj2ByteStream>(holder, &written);
    ASSERT_EQ(written.size(), 1u);
    // The list holds the address of the holder's own reference, not a copy, so the holder must
    // stay alive until streamReferences has run.
    EXPECT_EQ(written[0], &holder.ref);
    // Only the tail of the stream is compared: the target's class name, its id 12 and, at the very
    // end, its value 99.
    const std::string second = binString("CFixTarget") + le16(12) + le32(0) + le32(99);
    EXPECT_EQ(hex(bytes.substr(bytes.size() - second.size())), hex(second));

    CFixHolder copy;
    SERI::IStreamer::CReferenceList read;
    EXPECT_EQ((readWithReferences<SERI::CBinaryBufferReader, SERI::CByteStream2Obj>(bytes, copy, read)), 1);
    ASSERT_EQ(read.size(), 1u);
    // The cast also proves that reading created an object of the right class, not just some
    // object.
    auto* filled = dynamic_cast<CFixTarget*>(copy.ref.getObject());
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->value, 99);
    EXPECT_EQ(copy.ref.getReferencedId(), 12);
    // The two references hold separately created targets, so this equality cannot depend on the
    // object's address.
    EXPECT_TRUE(copy.ref == holder.ref);
}

TEST_F(IReferenceTest, TextStreamCarriesReferencesTheSameWay)
{
    CFixHolder holder;
    holder.ref.setObject(target(3, -4));
    SERI::IStreamer::CReferenceList written;
    const std::string text =
        writeWithReferences<SERI::CStringBufferWriter, SERI::CObj2StringStreamer>(holder, &written);
    // The line break before the class name shows that the target starts a top object of its own,
    // with its members indented by two spaces.
    EXPECT_NE(text.find("\r\nCFixTarget 3 \r\n  Value=-4 \r\n"), std::string::npos) << text;
    CFixHolder copy;
    SERI::IStreamer::CReferenceList read;
    EXPECT_EQ((readWithReferences<SERI::CStringBufferReader, SERI::CString2ObjStreamer>(text, copy, read)), 1);
    ASSERT_NE(copy.ref.getObject(), nullptr);
    EXPECT_EQ(static_cast<CFixTarget*>(copy.ref.getObject())->value, -4);
}

TEST_F(IReferenceTest, OutputWalkSkipsReferencesWithoutTarget)
{
    // The second reference gets no object. The walk must pass over it without leaving a
    // placeholder, so targets 1 and 3 end up directly behind each other.
    CFixRef first, second, third;
    first.setObject(target(1, 10));
    third.setObject(target(3, 30));
    SERI::IStreamer::CReferenceList list{&first, &second, &third};
    std::string bytes;
    SERI::CBinaryBufferWriter writer(bytes);
    SERI::CObj2ByteStream streamer(&writer, &list);
    streamer.streamReferences();
    writer.flush();
    EXPECT_EQ(hex(bytes), hex(binString("CFixTarget") + le16(1) + le32(0) + le32(10) + binString("CFixTarget") +
                              le16(3) + le32(0) + le32(30)));
}

TEST_F(IReferenceTest, InputWalkHandsEveryReferenceItsTargetOrNone)
{
    // There is one object in the data for two references. The first is told not to create a target
    // and must consume nothing, or the second would find no bytes left.
    const std::string bytes = binString("CFixTarget") + le16(5) + le32(0) + le32(50);
    CFixRef none, some;
    none.creates = false;
    // Set beforehand so the test can tell a kept id from one that was reset.
    none.setReferencedId(77);
    SERI::IStreamer::CReferenceList list{&none, &some};
    SERI::CBinaryBufferReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    SERI::CByteStream2Obj streamer(&reader, &list);
    streamer.streamReferences();
    EXPECT_EQ(none.getObject(), nullptr);
    EXPECT_EQ(none.getReferencedId(), 77) << "setObject with none keeps the referenced id";
    ASSERT_NE(some.getObject(), nullptr);
    // The id 5 comes from the stream, as this reference was never given one.
    EXPECT_EQ(some.getReferencedId(), 5);
}

TEST_F(IReferenceTest, StreamerWithoutAListIgnoresReferences)
{
    std::string bytes;
    SERI::CBinaryBufferWriter writer(bytes);
    SERI::CObj2ByteStream streamer(&writer);
    CFixRef ref;
    // Without a list the reference has nowhere to go and is dropped, so the later walk writes no
    // bytes.
    streamer.addReference(&ref);
    EXPECT_EQ(streamer.getReferences(), nullptr);
    streamer.streamReferences();
    writer.flush();
    EXPECT_TRUE(bytes.empty());
    ref.deleteObject();  // none held: nothing happens
    EXPECT_EQ(ref.getObject(), nullptr);
}
