// The memory-stick device: stitch programs handed to the sewing-pattern control, designs loaded
// into the stitch editor within its size limit, the editor saved as a design (triple points
// included) under the free-space rule, deletion after a question, and the thumbnails.
#include "ui/UICSew/SewControlTesting.h"

#include <string>
#include <utility>
#include <vector>

#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "support/InMemoryDesignEngine.h"
#include "support/ThreadTesting.h"
#include "ui/UICSew/CUICSewApp.h"
#include "ui/UICSew/CUICSewUSBStickDevice.h"
#include "ui/UICSew/CUIStitchEditor.h"

namespace {

using UICSew::CUICSewUSBStickDevice;
using testing_support::eventually;
using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;

// A design that loads the coordinates it was given and counts its writes.
class StickMemoryDesign : public testing_support::MemoryDesign {
public:
    using MemoryDesign::MemoryDesign;
    UEPI::IDesign* load(FSAI::IReader&, const PCC::CCatalogNode*, std::int32_t) override
    {
        ++loads;
        if (toLoad.empty()) return nullptr;
        testing_support::MemoryStopLayer& layer = addLayer();
        for (const auto& [x, y] : toLoad) layer.add(float(x), float(y));
        return this;
    }
    bool write(SERI::IOutputStreamer& out) override
    {
        writeTo(out);
        ++writes;
        return true;
    }
    Points toLoad;
    int loads = 0;
    int writes = 0;
};

// A writer that streams what it is given, as a file on the stick would.
class StreamingWriter : public SDDI::CDeviceCatalogWriter {
public:
    bool write(SERI::ISerializable& source) override
    {
        std::string bytes;
        SERI::CBinaryBufferWriter out(bytes);
        SERI::CObj2ByteStream streamer(&out);
        source.writeTo(streamer);
        out.flush();
        return true;
    }
};

class StickMemoryDevice : public catalog_testing::WithheldReaders<sew_control_testing::StitchDevice> {
public:
    using WithheldReaders::WithheldReaders;

protected:
    MMU::CRcPtr<SDDI::CDeviceCatalogWriter> makeWriter(const PCC::CCatalogEntry&) override
    {
        return MMU::CRcPtr<SDDI::CDeviceCatalogWriter>(new StreamingWriter);
    }
};

class StickPendingAction : public UIF::IUIFActionCB {
public:
    void execute(PegThing*) override { ++count; }
    int count = 0;
};

class StickDeviceTest : public sew_control_testing::SewControlTest {
protected:
    static constexpr char kStick[] = "USB";

    void SetUp() override
    {
        SewControlTest::SetUp();
        plugAll();
        engine = new testing_support::InMemoryDesignEngine;
        engine->makeDesign = [this]() -> UEPI::IDesign* {
            auto* design = new StickMemoryDesign(++made);
            if (working == nullptr) working = design;
            return design;
        };
        UEPI::IUepMGR::setInstance(engine);
        stick = new StickMemoryDevice(kStick, deviceThread);
        stick->addRef();
        stick->setSpace(1e9, 2e9);
        catalog_testing::addEntry(stick->tree(), "rose");
        catalog_testing::addEntry(stick->tree(), "prog.usd");
        deviceManager->registerDevice(stick);
        ui.run([&] {
            loads = std::make_unique<sew_control_testing::LoadReceiver>();
            app = new UICSew::CUICSewApp(nullptr);
            ASSERT_TRUE(app->create());
            ASSERT_TRUE(app->getChildren()->create());
            ASSERT_TRUE(app->startOnThread(ui.thread));
            editor = new UICSew::CUIStitchEditor(app);
            catalog = new UICUtil::CUIStorageDeviceCatalog(ui.thread);
            catalog->create();
            catalog->connect();
            catalog->initialize({});
            catalog->startOnThread(ui.thread);
            device = std::make_unique<CUICSewUSBStickDevice>(catalog, editor.get());
            catalog->acquireDevice(kStick, {}, false);
        });
        ASSERT_TRUE(eventually([&] { return value([&] { return catalog->isIn(UICUtil::CUIStorageDeviceCatalog::kIdleCatalog) && catalog->getMax() >= 1; }); }));
    }
    void TearDown() override
    {
        ui.run([&] {
            device.reset();
            editor = nullptr;
            catalog->terminate();
            app->terminate();
        });
        for (int i = 0; i < 6; ++i) ui.flush();
        deviceManager->unregisterDevice(stick);
        stick->end();
        stick->release();
        UEPI::IUepMGR::deleteInstance();
        SewControlTest::TearDown();
    }

    // Chooses the listed entry, as a tap on the list does.
    void choose(const std::string& name)
    {
        ui.run([&] { catalog->setValue(float(catalog->indexOfName(name.c_str()))); });
    }
    Points editorPoints()
    {
        return value([&] {
            Points points;
            for (const UICSew::CStitchPoint* p = editor->getHead(); p != nullptr; p = p->next) points.emplace_back(p->x, p->y);
            return points;
        });
    }
    bool messageShown(const std::string& line)
    {
        return eventually([&] {
            const std::vector<std::string> seen = spy->seen();
            return std::find(seen.begin(), seen.end(), "36 " + line) != seen.end();
        });
    }
    bool idle()
    {
        return eventually([&] { return value([&] { return catalog->isIn(UICUtil::CUIStorageDeviceCatalog::kIdleCatalog); }); });
    }
    // The listed entries, without the new-entry row.
    std::vector<std::string> stickNames()
    {
        return value([&] {
            std::vector<std::string> names;
            for (std::int32_t i = 0; i <= std::int32_t(catalog->getMax()); ++i) {
                const auto node = catalog->getNodeAt(i);
                if ((node->getFlags() & PCC::CCatalogNode::kFlagEmptyRow) == 0) names.push_back(node->getName());
            }
            return names;
        });
    }

    testing_support::InMemoryDesignEngine* engine = nullptr;
    StickMemoryDesign* working = nullptr;
    std::int32_t made = 0;
    StickMemoryDevice* stick = nullptr;
    UICSew::CUICSewApp* app = nullptr;
    MMU::CRcPtr<UICSew::CUIStitchEditor> editor;
    UICUtil::CUIStorageDeviceCatalog* catalog = nullptr;
    std::unique_ptr<CUICSewUSBStickDevice> device;
};

TEST_F(StickDeviceTest, AStitchProgramGoesToThePatternControlAndNotToTheEngine)
{
    ui.run([&] { device->executeCommand(CUICSewUSBStickDevice::kLoad, nullptr); });
    choose("prog.usd");
    ASSERT_TRUE(eventually([&] { return loads->loads().size() == 1; }));
    EXPECT_EQ(loads->loads().front(), "stitches of prog.usd");
    EXPECT_EQ(value([&] { return working->loads; }), 0);
    const UICUtil::CUIStorageDeviceCatalog::CParameterPtr picture = value([&] {
        const MMU::CRcPtrConst<PCC::CCatalogEntry> program(new PCC::CCatalogEntry("prog.usd"));
        return device->getThumbnail(stick, catalog->getCurrentFolder(), program);
    });
    EXPECT_TRUE(picture.isNull()) << "a program gets no thumbnail";
}

TEST_F(StickDeviceTest, ADesignLoadsUpToTheEditorsLimitWithYFlippedInThousandths)
{
    struct Case {
        std::int32_t moves;
        bool loaded;
    };
    // The editor's first point is the origin, so 1999 moves fill its 2000 points.
    for (const Case c : {Case{1999, true}, Case{2000, false}}) {
        SCOPED_TRACE(c.moves);
        spy->clear();
        ui.run([&] {
            editor->appendPoint(5000, 5000);
            working->toLoad.clear();
            for (std::int32_t i = 1; i <= c.moves; ++i) working->toLoad.emplace_back(i, 2 * i);
            device->executeCommand(CUICSewUSBStickDevice::kLoad, nullptr);
        });
        const int before = value([&] { return working->loads; });
        choose("rose");
        ASSERT_TRUE(eventually([&] { return value([&] { return working->loads; }) == before + 1; }));
        ASSERT_TRUE(idle());
        const Points points = editorPoints();
        if (c.loaded) {
            ASSERT_EQ(points.size(), 2000U);
            EXPECT_EQ(points[0], std::make_pair(0, 0));
            EXPECT_EQ(points[1], std::make_pair(100, -200));
            EXPECT_EQ(points.back(), std::make_pair(1999 * 100, -1999 * 200));
        } else {
            EXPECT_TRUE(points.empty());
            EXPECT_TRUE(messageShown(std::string(CUICSewUSBStickDevice::kTooLargeText) + " | htm://m25"));
        }
        EXPECT_TRUE(value([&] { return working->layers.empty(); })) << "the working design is cleared after loading";
    }
}

TEST_F(StickDeviceTest, AFailedLoadLeavesTheEditorEmptyAndThePendingActionWaiting)
{
    MMU::CRcPtr<StickPendingAction> pending;
    ui.run([&] {
        editor->appendPoint(1000, 1000);
        working->toLoad.clear();
        pending = new StickPendingAction;
        device->executeCommand(CUICSewUSBStickDevice::kSetPendingAction, pending.get());
        device->executeCommand(CUICSewUSBStickDevice::kLoad, nullptr);
    });
    choose("rose");
    ASSERT_TRUE(eventually([&] { return value([&] { return working->loads; }) == 1; }));
    EXPECT_TRUE(editorPoints().empty());
    EXPECT_EQ(value([&] { return pending->count; }), 0);
    EXPECT_EQ(value([&] { return device->getPendingAction(); }), pending.get());

    // The next load that succeeds runs it once and drops it.
    ui.run([&] { working->toLoad = {{1, 1}}; });
    choose("rose");
    ASSERT_TRUE(eventually([&] { return value([&] { return pending->count; }) == 1; }));
    EXPECT_EQ(value([&] { return device->getPendingAction(); }), nullptr);
}

TEST_F(StickDeviceTest, SavingSewsATriplePointsLineThreeTimesAtAHundredth)
{
    ui.run([&] {
        editor->appendPoint(0, 0);
        editor->appendPoint(0, 1050);
        editor->appendPoint(250, 2099)->setFlag(UICSew::CStitchPoint::kTriple, true);
        device->executeCommand(CUICSewUSBStickDevice::kSave, nullptr);
    });
    const Points stitches = value([&] {
        Points all;
        for (const testing_support::MemoryCoord* c : working->coordinates()) all.emplace_back(std::int32_t(c->x), std::int32_t(c->y));
        return all;
    });
    EXPECT_EQ(stitches, (Points{{0, 0}, {0, -10}, {2, -20}, {0, -10}, {2, -20}}));
    const auto colour = value([&] {
        const testing_support::MemoryThread& t = working->layers.front()->thread;
        return std::vector<int>{t.red, t.green, t.blue};
    });
    EXPECT_EQ(colour, (std::vector<int>{255, 30, 150}));
    EXPECT_EQ(value([&] { return catalog->getNodeAt(0)->getFlags(); }), PCC::CCatalogNode::kFlagEmptyRow) << "the new-entry row leads";

    // The new-entry row makes a uniquely named entry and writes the design into it.
    ui.run([&] { catalog->setValue(0); });
    ASSERT_TRUE(eventually([&] { return value([&] { return working->writes; }) == 1; }));
    EXPECT_TRUE(eventually([&] { return stickNames().size() == 3; }));
    EXPECT_TRUE(value([&] { return device->getMode(); }) == CUICSewUSBStickDevice::kSaving);
}

TEST_F(StickDeviceTest, TheFreeSpaceRuleKeepsAHundredThousandBytesBesideTwoAStitch)
{
    struct Case {
        double freeSpace;
        double entrySize;
        std::int32_t stitches;
        bool allowed;
    };
    for (const Case c : {Case{100000 + 1000, 0, 500, false}, Case{100000 + 1001, 0, 500, true}, Case{900, 100000 + 400, 600, true},
                         Case{900, 100000 + 300, 600, false}, Case{0, 1e9, 0, false}, Case{-5, 1e9, 0, false}}) {
        EXPECT_EQ(CUICSewUSBStickDevice::hasRoomFor(c.freeSpace, c.entrySize, c.stitches), c.allowed)
            << c.freeSpace << " free, " << c.entrySize << " entry, " << c.stitches << " stitches";
    }

    // Three stitches on a stick with exactly the reserve and their bytes free: nothing is written.
    stick->setSpace(100000 + 2 * 3, 2e9);
    ui.run([&] {
        editor->appendPoint(0, 0);
        editor->appendPoint(0, 1000);
        editor->appendPoint(0, 2000);
        device->executeCommand(CUICSewUSBStickDevice::kSave, nullptr);
        device->executeCommand(CUICSewUSBStickDevice::kSaveNew, nullptr);
    });
    EXPECT_TRUE(messageShown(std::string(CUICSewUSBStickDevice::kFullText) + " | " + CUICSewUSBStickDevice::kFullCaption));
    ui.run([&] { catalog->setValue(float(catalog->indexOfName("rose"))); });
    ASSERT_TRUE(idle());
    for (int i = 0; i < 4; ++i) ui.flush();
    EXPECT_EQ(value([&] { return working->writes; }), 0);
    EXPECT_EQ(stickNames().size(), 2U);
    EXPECT_TRUE(box->taken().empty()) << "no overwrite question without room";
}

TEST_F(StickDeviceTest, DeletingAsksFirstAndRemovesOnlyTheConfirmedEntry)
{
    box->answers = {1, 0};
    ui.run([&] { device->executeCommand(CUICSewUSBStickDevice::kDelete, nullptr); });
    choose("rose");
    ASSERT_TRUE(eventually([&] { return box->taken().size() == 1; }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(stickNames(), (std::vector<std::string>{"rose", "prog.usd"}));
    EXPECT_EQ(value([&] { return catalog->getValue(); }), -1.0F);

    choose("rose");
    ASSERT_TRUE(eventually([&] { return stickNames() == std::vector<std::string>{"prog.usd"}; }));
    EXPECT_EQ(box->taken(), (std::vector<std::string>{"7 rose", "7 rose"}));
}

TEST_F(StickDeviceTest, TheModeFollowsItsModelAndIdleChoicesDoNothing)
{
    ui.run([&] { device->getModeModel()->setValue(3); });
    EXPECT_EQ(value([&] { return device->getMode(); }), CUICSewUSBStickDevice::kDeleting);
    ui.run([&] { device->setMode(CUICSewUSBStickDevice::kIdle); });
    EXPECT_EQ(value([&] { return device->getModeModel()->getValue(); }), 0.0F);
    choose("rose");
    for (int i = 0; i < 4; ++i) ui.flush();
    EXPECT_EQ(value([&] { return working->loads; }), 0);
    EXPECT_TRUE(box->taken().empty());
}

// A property 44 holding these bytes.
UICUtil::CUIStorageDeviceCatalog::CParameterPtr pictureBytes(const std::string& bytes)
{
    BTI::CByteArray array(static_cast<std::uint16_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array.getData());
    return UICUtil::CUIStorageDeviceCatalog::CParameterPtr(
        new PARI::CParameter(UICUtil::CUIStorageDeviceCatalog::kThumbnailProperty, new PARI::CVariant(array)));
}

TEST_F(StickDeviceTest, StoredPicturesThatDoNotDecodeShowTheNameInstead)
{
    using namespace std::string_literals;
    // A raw header of 24 bits and the side lengths, little-endian.
    const auto raw = [](std::uint16_t width, std::uint16_t height) {
        return "peg\0\x18"s + char(width & 0xFF) + char(width >> 8) + char(height & 0xFF) + char(height >> 8) + "\0\0\0\0"s;
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"truncated", raw(40, 40) + std::string(10, '\x7F')},
        {"huge", raw(0xFFFF, 0xFFFF) + std::string(300, '\x01')},
        {"junk", "png"s + std::string(200, '\xA5')},
        {"bitmap", "bmp"s + "BM" + std::string(60, '\xFF')},
        {"stub", "pe"s},
    };
    ui.run([&] {
        for (const auto& [name, bytes] : cases) catalog_testing::addEntry(stick->tree(), name, {pictureBytes(bytes)});
        catalog_testing::addEntry(stick->tree(), "good", {catalog_testing::thumbnail(2, 2, 10, 20, 30)});
        catalog->setNameWithoutThumbnail(true);
        catalog->setEntryPresentation(PCC::kNodeName);
        catalog->refresh();
    });
    ui.run([&] {
        for (const auto& [name, bytes] : cases) {
            SCOPED_TRACE(name);
            auto* item = static_cast<UICUtil::CUIStorageDeviceCatalog::CNodePresentationModel*>(
                catalog->getItemModel(float(catalog->indexOfName(name.c_str()))));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->getBitmapProvider(), nullptr);
            EXPECT_EQ(item->getBitmapProvider(), nullptr) << "asked again";
            ASSERT_NE(item->getValueTextProvider(), nullptr);
            EXPECT_STREQ(item->getValueTextProvider()->getText(), name.c_str());
        }
        auto* good = catalog->getItemModel(float(catalog->indexOfName("good")));
        ASSERT_NE(good->getBitmapProvider(), nullptr);
        EXPECT_NE(good->getBitmapProvider()->getBitmap(), nullptr);
    });
}

TEST_F(StickDeviceTest, AStickThatDoesNotOpenAnEntryCostsTheThumbnailABoundedWait)
{
    stick->withholdReaders(true);
    const UICUtil::CUIStorageDeviceCatalog::CParameterPtr picture = value([&] {
        const auto rose = catalog->findNode("rose");
        return device->getThumbnail(stick, catalog->getCurrentFolder(),
                                    MMU::CRcPtrConst<PCC::CCatalogEntry>(static_cast<const PCC::CCatalogEntry*>(rose.get())));
    });
    EXPECT_TRUE(picture.isNull());
    // The late answer goes to nobody.
    EXPECT_EQ(stick->answerReaders(), 1U);
    ui.flush();
    EXPECT_EQ(value([&] { return working->loads; }), 0);
}

// A row whose picture the stick did not give is not asked again on the next draw: a stick
// that does not open its entries costs each row one bounded wait, not one a repaint.
TEST_F(StickDeviceTest, ARowWithoutAPictureFromTheStickIsNotAskedAgainOnTheNextDraw)
{
    stick->withholdReaders(true);
    ui.run([&] {
        UIF::CUIFPresentationModel* item = catalog->getItemModel(float(catalog->indexOfName("rose")));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getBitmapProvider(), nullptr);
        EXPECT_EQ(item->getBitmapProvider(), nullptr);
    });
    EXPECT_EQ(stick->answerReaders(), 1U);
}

}  // namespace
