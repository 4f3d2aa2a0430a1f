// The embroidery stitch model: stitch packing with its layer cap, a model filled from a
// stitch iterator as the embroidery screens fill it (kinds 2 and 3 end a layer), its round
// trip through both XML dialects and the binary stream, the stitch message that makes a model
// of its own when read, and the answers for indexes beyond the stitches or layers.
#include <gtest/gtest.h>

#include <functional>

#include "InterfaceTesting.h"
#include "interfaces/EBYI/CEBYStitches.h"
#include "interfaces/EBYI/ModuleMessages.h"
#include "interfaces/EBYI/TraceChannel.h"
#include "interfaces/UEPI/StitchIterators.h"
#include "app/ClassRegistrations.h"
#include "framework/MMU/CUntypedMemPool.h"
#include "messaging/MSGI/IMsgFactory.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/CXML2ObjStreamer.h"
#include "support/ObjectStreamTesting.h"
#include "support/ScopedOSService.h"
#include "support/TraceLineCollector.h"
#include "support/XmlenvTesting.h"

using EBYI::CEBYStitches;
using CStitch = EBYI::CEBYStitches::CStitch;

namespace {

// The model of the iterator's stitches: each stitch of kind 2 or 3 ends a layer, whose Mode
// is its index + 10.
MMU::CRcPtr<CEBYStitches> modelOf(UEPI::IStitchIterator& stitches)
{
    MMU::CRcPtr<CEBYStitches> model(new CEBYStitches(stitches.getCount()));
    // One layer object is reused for each record, so addLayer has to keep a copy: the expected
    // text shows 0-2 and 3-5 as separate records although the same object is changed in between.
    // The first record relies on a new layer starting at stitch index 0.
    CEBYStitches::CLayer layer;
    std::int32_t layerIndex = 0;
    std::int32_t index = 0;
    stitches.reset();
    while (const UEPI::IStitchCoord* stitch = stitches.next()) {
        float x = 0;
        float y = 0;
        stitch->getPosition(x, y);
        // The float position is cut towards zero, and the stitch then keeps the low byte of each
        // coordinate. The layer number is written before an ending stitch raises it, so the stitch
        // that ends a layer still counts to that layer.
        model->addStitch(CStitch(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), stitch->getType(), layerIndex));
        if (stitch->getType() == 2 || stitch->getType() == 3) {
            layer.setMode(layerIndex + 10);
            layer.setStitchIdxLast(index);
            model->addLayer(layer);
            ++layerIndex;
            // The next layer starts one past the stitch that ended this one. If no further stitch
            // of kind 2 or 3 follows, this start is not added to the model and the trailing
            // stitches stay without a record.
            layer.setStitchIdxFirst(index + 1);
        }
        ++index;
    }
    return model;
}

// Two models give the same text only if their layer ranges, modes and packed stitch values agree
// in number and order. The stitch is dereferenced without a check because the index stays below
// the count.
std::string describe(const CEBYStitches& model)
{
    std::string text;
    for (std::int32_t i = 0; i < model.getLayerCount(); ++i) {
        const CEBYStitches::CLayer& l = model.getLayer(i);
        text += "L" + std::to_string(l.getStitchIdxFirst()) + "-" + std::to_string(l.getStitchIdxLast()) + "m" +
                std::to_string(l.getMode()) + " ";
    }
    for (std::int32_t i = 0; i < model.getStitchCount(); ++i) text += std::to_string(model.getStitch(i)->getValue()) + " ";
    return text;
}

// Writes the model, reads the result into a default-made model and returns that copy's
// description, so the caller compares content and not pointers. The extra parentheses around the
// call keep the commas of the template arguments from splitting the macro's arguments. If reading
// fails, the written text is printed.
template <class Writer, class Streamer, class Reader, class Parser>
std::string roundTrip(CEBYStitches& model)
{
    const std::string written = testing_support::streamedObject<Writer, Streamer>(model);
    CEBYStitches copy;
    EXPECT_EQ((testing_support::readObject<Reader, Parser>(written, copy)), SERI::IStreamer::kStateGood) << written;
    return describe(copy);
}

}  // namespace

TEST(StitchModelTest, AStitchPacksItsFourBytesAndCapsItsLayer)
{
    // X takes the lowest byte, then Y, the kind and the layer at the top: 1, 2, 3, 4 become
    // 0x04030201.
    EXPECT_EQ(CStitch(1, 2, 3, 4).getValue(), 0x04030201u);
    // Coordinates and kind keep their low byte (0x1F5 becomes 0xF5, -1 becomes 0xFF, 0x102 becomes
    // 2), while the layer is held within 0 to 255 instead of wrapping: 300 gives 255 and -3 gives
    // 0.
    const CStitch capped(0x1F5, -1, 0x102, 300);
    EXPECT_EQ(capped.getX(), 0xF5);
    EXPECT_EQ(capped.getY(), 0xFF);
    EXPECT_EQ(capped.getKind(), 2);
    EXPECT_EQ(capped.getLayer(), 255);
    EXPECT_EQ(CStitch(0, 0, 0, 255).getLayer(), 255);
    EXPECT_EQ(CStitch(0, 0, 0, -3).getLayer(), 0);
}

TEST(StitchModelTest, AModelFilledFromAStitchIteratorRoundTripsThroughEveryStream)
{
    ScopedOSService os;
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> holder;
    auto* stitches = new UEPI::CSimpleStitchIterator;
    holder.reset(stitches);
    // The ends at indexes 2, 5 and 8 make three layers; kind 1 at index 3 ends nothing, and stitch
    // 9 is left over.
    const std::int32_t kinds[] = {0, 0, 2, 1, 0, 3, 0, 0, 2, 0};
    for (std::int32_t i = 0; i < 10; ++i) stitches->addStitch(static_cast<float>(i * 10), static_cast<float>(200 + i), kinds[i]);
    MMU::CRcPtr<CEBYStitches> model = modelOf(*stitches);
    ASSERT_EQ(model->getLayerCount(), 3);
    // Each layer takes eight characters, as in "L0-2m10 ", so the first 24 cover three records and
    // leave out the stitch values.
    EXPECT_EQ(describe(*model.get()).substr(0, 24), "L0-2m10 L3-5m11 L6-8m12 ");
    // The last stitch follows the last layer: it belongs to no layer record.
    EXPECT_EQ(model->getLayerIndexOfStitch(4), 1);
    EXPECT_EQ(model->getLayerIndexOfStitch(9), CEBYStitches::kNoLayer);

    const std::string expected = describe(*model.get());
    using namespace SERI;
    EXPECT_EQ((roundTrip<CStringBufferWriter, CObj2XMLStreamer, CStringBufferReader, CXML2ObjStreamer>(*model.get())), expected);
    CEBYStitches fromXmlenv;
    EXPECT_EQ(testing_support::fromXmlenvDocument(testing_support::toXmlenvDocument(*model.get()), fromXmlenv), SERI::IStreamer::kStateGood);
    EXPECT_EQ(describe(fromXmlenv), expected);
    EXPECT_EQ((roundTrip<CBinaryBufferWriter, CObj2ByteStream, CBinaryBufferReader, CByteStream2Obj>(*model.get())), expected);
}

TEST(StitchModelTest, AStitchMessageSharesItsModelAndReadsIntoAModelOfItsOwn)
{
    ScopedOSService os;
    MAIN::registerClasses();
    // Declared before the model because the destructor of Watched writes to it through a
    // reference.
    int deleted = 0;
    struct Watched : CEBYStitches {
        explicit Watched(int& count) : m_count(count) {}
        ~Watched() override { ++m_count; }
        int& m_count;
    };
    MMU::CRcPtr<CEBYStitches> model(new Watched(deleted));
    CEBYStitches::CLayer layer;
    layer.setStitchIdxLast(1);
    model->addLayer(layer);
    model->addStitch(CStitch(5, 6, 2, 0));
    model->addStitch(CStitch(7, 8, 0, 0));
    {
        MMU::CRcPtrConst<EBYI::CMsgEBYStitchData> message(EBYI::CMsgEBYStitchData::create(false, model));
        EXPECT_EQ(message->getStitchData().get(), model.get());
        const std::string xml = interface_testing::objectXml(const_cast<EBYI::CMsgEBYStitchData&>(*message.get()));
        // Drops the test's own reference. The message still holds the model, so the count stays 0
        // until the message goes at the end of the block.
        model = nullptr;
        EXPECT_EQ(deleted, 0);

        // Made by name from its pool of 8, as the gateway and the scripts make it.
        EXPECT_EQ(EBYI::CMsgEBYStitchData::getPool().getStatistics().count, 8u);
        MSGI::IMessage* made = MSGI::IMsgFactory::getInstance().create("CMsgEBYStitchData");
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->isPooled());
        // The factory answers with the base type, so the cast relies on the name passed to create
        // matching this class.
        MMU::CRcPtrConst<EBYI::CMsgEBYStitchData> read(static_cast<EBYI::CMsgEBYStitchData*>(made));
        ASSERT_TRUE(interface_testing::readXml(xml, const_cast<EBYI::CMsgEBYStitchData&>(*read.get()))) << xml;
        ASSERT_FALSE(read->getStitchData().isNull());
        EXPECT_EQ(describe(*read->getStitchData().get()), describe(*message->getStitchData().get()));
        // A layer without its last stitch index is refused.
        const std::string without = interface_testing::withoutElement(xml, "StitchIdxLast");
        // If the element had not been found, the XML would be unchanged and the refusal below
        // would prove nothing.
        ASSERT_NE(without, xml);
        MMU::CRcPtrConst<EBYI::CMsgEBYStitchData> refused(EBYI::CMsgEBYStitchData::create(false));
        EXPECT_FALSE(interface_testing::readXml(without, const_cast<EBYI::CMsgEBYStitchData&>(*refused.get())));
    }
    EXPECT_EQ(deleted, 1);
    MMU::CRcPtrConst<EBYI::CMsgEBYStitchData> empty(EBYI::CMsgEBYStitchData::create(false));
    // A message without a model leaves the element out instead of writing an empty one.
    EXPECT_EQ(interface_testing::objectXml(const_cast<EBYI::CMsgEBYStitchData&>(*empty.get())).find("<StitchData"), std::string::npos);
}

TEST(StitchModelTest, IndexesBeyondTheStitchesOrLayersAnswerTheLastStitchOrNone)
{
    ScopedOSService os;
    testing_support::TraceLineCollector lines;
    TCSI::setTraceController(&lines);
    CEBYStitches empty;
    EXPECT_FALSE(empty.getStitch(0).has_value());
    EXPECT_EQ(empty.getLayerIndexOfStitch(0), CEBYStitches::kNoLayer);

    CEBYStitches model;
    CEBYStitches::CLayer layer;
    // Each layer covers exactly one stitch. With 257 of them, the last layer index, 256, no longer
    // fits the stitch's own layer byte.
    for (std::int32_t i = 0; i < 257; ++i) {
        layer.setStitchIdxFirst(i);
        layer.setStitchIdxLast(i);
        model.addLayer(layer);
        model.addStitch(CStitch(i, 0, 0, i));
    }
    model.addStitch(CStitch(1, 1, 0, 300));  // index 257: in no layer's range
    EXPECT_EQ(model.getLayerIndexOfStitch(7), 7);
    // The answer comes from the layer ranges and not from the packed byte: stitch 256 carries 255
    // but lies in layer 256. Stitch 257 carries 255 too, yet no range holds it.
    EXPECT_EQ(model.getLayerIndexOfStitch(256), 256);
    EXPECT_EQ(model.getLayerIndexOfStitch(257), CEBYStitches::kNoLayer);
    EXPECT_FALSE(model.getStitch(-1).has_value());
    // Checked before the next call, which does trace: a negative index gives no value and no line.
    EXPECT_TRUE(lines.texts("EBYI").empty());
    // Valid indexes are 0 to 257, so 258 falls back to stitch 257, whose layer 300 was packed as
    // 255.
    EXPECT_EQ(model.getStitch(258)->getValue(), CStitch(1, 1, 0, 255).getValue());
    EXPECT_EQ(lines.texts("EBYI"),
              std::vector<std::string>{"CStitch::getStitch(): index 258 exceeds stitch-count of 258. Taking last stitch."});
    // The collector is a local object, so it is taken out before it is destroyed.
    TCSI::setTraceController(nullptr);
}
