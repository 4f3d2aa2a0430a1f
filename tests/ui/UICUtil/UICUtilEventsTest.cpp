// The common UI events: each is of its own id only, counted payloads live as long as the
// event, and the knob event's pool falls back to the heap past its 30 blocks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/ScopedOSService.h"
#include "ui/UICUtil/UICUtilEvents.h"

using namespace UICUtil;

namespace {

// Events come from the framework's allocator.
class UICUtilEventsTest : public testing::Test {
    // As a member the service exists before a test body makes its first event and outlives the
    // locals of that body, so the events are freed while it is still there.
    ScopedOSService m_os;
};

TEST_F(UICUtilEventsTest, EachEventIsOfItsOwnIdOnly)
{
    // The order of this list is part of the check: the event at index i must have the id 13001 +
    // i. The knob event at index 11 therefore has 13012, and the last one, at index 30, has 13031.
    // An event put in the wrong place fails from there on.
    std::vector<std::unique_ptr<OXF::OMEvent>> events;
    events.emplace_back(new evUICUtilInitialize(nullptr));
    events.emplace_back(new evUICUtilDeinitialize(nullptr));
    events.emplace_back(new evUICUtilTerminate);
    events.emplace_back(new evUICUtilSDAcquire("PC_CARD", nullptr, true));
    events.emplace_back(new evUICUtilSDReceiveDevice(nullptr));
    events.emplace_back(new evUICUtilDevicePassivated);
    events.emplace_back(new evUICUtilDeviceActivated);
    events.emplace_back(new evUICUtilPCCReceiveFolder(nullptr));
    events.emplace_back(new evUICUtilSDOpenCatalogEntryReader(nullptr));
    events.emplace_back(new evUICUtilSDReceiveReader(nullptr));
    events.emplace_back(new evUICUtilPCCOpenFolder(nullptr));
    events.emplace_back(new evUICUtilMIEValueChanged(3));
    events.emplace_back(new evUICUtilPCCCatalogChanged(nullptr));
    events.emplace_back(new evUICUtilSDCreateCatalogEntry("a", nullptr));
    events.emplace_back(new evUICUtilSDError);
    events.emplace_back(new evUICUtilPCCReceiveEntry(nullptr));
    events.emplace_back(new evUICUtilSDOpenCatalogEntryWriter(nullptr));
    events.emplace_back(new evUICUtilSDReceiveWriter(nullptr));
    events.emplace_back(new evUICUtilSDDeleteCatalogEntry("a"));
    events.emplace_back(new evUICUtilSDSuccess);
    events.emplace_back(new evUICUtilSDChangeCatalogEntry(nullptr, nullptr, false));
    events.emplace_back(new evUICUtilSDReceiveEntryName("a"));
    events.emplace_back(new evUICUtilSDMakeUniqueEntryName);
    events.emplace_back(new evUICUtilSDOverwriteCatalogEntry(nullptr, nullptr));
    events.emplace_back(new evUICUtilSDDeleteAllCatalogEntries);
    events.emplace_back(new evUICUtilFinished);
    events.emplace_back(new evUICUtilSDEmptyAllCatalogEntries);
    events.emplace_back(new evUICUtilTestSoundOn);
    events.emplace_back(new evUICUtilTestSoundOff);
    events.emplace_back(new evUICUtilMessageBoxShow(nullptr));
    events.emplace_back(new evUICUtilSDDeleteAllCatalogEntriesRecursively);
    ASSERT_EQ(events.size(), 31u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::int16_t own = std::int16_t(13001 + i);
        EXPECT_EQ(events[i]->getId(), own);
        // The ids tried reach one below and one above the used range, so a match outside it is
        // caught too.
        for (std::int16_t id = 13000; id <= 13032; ++id) EXPECT_EQ(events[i]->isTypeOf(id), id == own) << own << " " << id;
    }
}

// Reports its own destruction through a reference to the caller's flag, so the flag must outlive
// the object; the test declares it first for that reason.
struct Tracked : SDDI::CEntryProperties {
    explicit Tracked(bool& gone) : gone(gone) {}
    ~Tracked() override { gone = true; }
    bool& gone;
};

TEST_F(UICUtilEventsTest, ACountedPayloadLivesAsLongAsTheEvent)
{
    bool gone = false;
    MMU::CRcPtr<SDDI::CEntryProperties> properties(new Tracked(gone));
    auto event = std::make_unique<evUICUtilSDCreateCatalogEntry>("design", properties);
    // Gives up the test's own reference, which leaves the event as the only holder of the payload.
    properties = nullptr;
    EXPECT_FALSE(gone);
    event.reset();
    EXPECT_TRUE(gone);
}

TEST_F(UICUtilEventsTest, TheKnobEventsPoolFallsBackToTheHeap)
{
    // Noted before the first allocation, so the last check compares with the real starting point
    // and not with a fixed number.
    const std::uint32_t free = evUICUtilMIEValueChanged::getFreeCount();
    std::vector<std::unique_ptr<evUICUtilMIEValueChanged>> events;
    // One more than the pool's 30 blocks. The 31st event, with the value 30, comes from the heap
    // and must work like the others while the free count stays at 0.
    for (int i = 0; i < 31; ++i) events.emplace_back(new evUICUtilMIEValueChanged(i));
    EXPECT_EQ(evUICUtilMIEValueChanged::getFreeCount(), 0u);
    EXPECT_EQ(events.back()->value, 30);
    events.clear();
    // The pool's blocks are back and the heap block has not been added to them, so the count
    // equals the starting one exactly.
    EXPECT_EQ(evUICUtilMIEValueChanged::getFreeCount(), free);
}

}  // namespace
