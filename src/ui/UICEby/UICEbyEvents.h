// The 54 events of the embroidery controller's statechart, ids 11201 to 11254 in the order of
// QEL_UICEBY_EVENTS. All come from the general allocator except evUICEbyDesignChanged, which
// has its own pool "evUICEbyDesignChanged" of 8 blocks and an explicit pending flag: while one
// is alive no second one is made, so at most one waits in the queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "messaging/MSBI/IMsg.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/PCC/CCatalogNode.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"
#include "ui/UICI/CUIConfirmationToken.h"

namespace OXF {
// Defines the messages that drive the embroidery controller, each a type tied to its own id. One
// name list generates the ids; the structs then bind an id through OMEventOf and add whatever data
// the receiver needs. Events without data come from a macro, and two templates cover pairs that
// differ in nothing but the id. Data travels inside the event, as plain values or counted
// pointers, because the event may wait in a queue after its sender has moved on.
class IOxfReactive;
}

namespace UICEby {

// The position of a name fixes its id: LoadDesign stands sixth and so becomes 11206. Add new names
// at the end, since one put in the middle shifts the id of each name after it.
#define QEL_UICEBY_EVENTS(X)                                                                               \
    X(Initialize) X(DeInitialize) X(Terminate) X(DispatchMsg) X(Start) X(LoadDesign) X(SelectCatalogEntry)    \
    X(NewDesign) X(StitchOut) X(EditDesign) X(AddDesign) X(StitchingStarted) X(StitchingStoppedByUser)       \
    X(HoopAttached) X(NoHoopAttached) X(DesignChanged) X(CheckDesignOutline) X(CheckDesignTopLeft)           \
    X(CheckDesignTopRight) X(CheckDesignBottomLeft) X(CheckDesignBottomRight) X(HoopMovingNotAllowed)        \
    X(StitchingStoppedLayerFinished) X(StitchingStoppedBeginSecured) X(StitchingStoppedDesignFinished)       \
    X(Escape) X(SelectTestDesign) X(SelectDesignByNumber) X(SkipStitches) X(UndoSkipStitches) X(OK)         \
    X(MoveHoopToThreadingPosition) X(AdjustThreadTension) X(SaveDesign) X(WriteDesign) X(DeleteDesign)      \
    X(Error) X(UniqueEntryName) X(ThreadBreakage) X(ChangeThreadBrand) X(StitchingStoppedNextStitchOutOfHoop) \
    X(HoopPosChanged) X(StitchingStatus) X(StopLayerSelected) X(ChangeStitchSettings)                       \
    X(NearestStitchSelected) X(AddBastingStitches) X(RemoveBastingStitches) X(EndlessEbyFillHoop)           \
    X(ResequenceColorLayers) X(CheckDesignCenter) X(Mode) X(HoopDataChanged) X(StartShaper)

// The base belongs to no event; the first name takes the number after it. kUICEbyEventIdEnd is one
// past the last event, 11255, so valid ids lie strictly between the two.
enum EUICEbyEventId : std::int16_t {
    kUICEbyEventIdBase = 11200,
#define QEL_UICEBY_ID(name) kevUICEby##name,
    QEL_UICEBY_EVENTS(QEL_UICEBY_ID)
#undef QEL_UICEBY_ID
        kUICEbyEventIdEnd
};

// Stops the build when the number of names between these two changes. Two names swapped in the
// middle still pass, so their order has to be kept by hand.
static_assert(kevUICEbyInitialize == 11201 && kevUICEbyStartShaper == 11254);

// The events without fields.
#define QEL_UICEBY_PLAIN_EVENT(name) \
    struct evUICEby##name : OXF::OMEventOf<kevUICEby##name> {};

// Each line makes a struct whose id is the enumerator of the same name, so a name missing from the
// list above does not compile. An event that gains a field must leave this group, or its type
// would be defined twice.
QEL_UICEBY_PLAIN_EVENT(Terminate)
QEL_UICEBY_PLAIN_EVENT(Start)
QEL_UICEBY_PLAIN_EVENT(NewDesign)
QEL_UICEBY_PLAIN_EVENT(StitchOut)
QEL_UICEBY_PLAIN_EVENT(EditDesign)
QEL_UICEBY_PLAIN_EVENT(AddDesign)
QEL_UICEBY_PLAIN_EVENT(StitchingStarted)
QEL_UICEBY_PLAIN_EVENT(StitchingStoppedByUser)
QEL_UICEBY_PLAIN_EVENT(HoopAttached)
QEL_UICEBY_PLAIN_EVENT(NoHoopAttached)
QEL_UICEBY_PLAIN_EVENT(CheckDesignOutline)
QEL_UICEBY_PLAIN_EVENT(CheckDesignTopLeft)
QEL_UICEBY_PLAIN_EVENT(CheckDesignTopRight)
QEL_UICEBY_PLAIN_EVENT(CheckDesignBottomLeft)
QEL_UICEBY_PLAIN_EVENT(CheckDesignBottomRight)
QEL_UICEBY_PLAIN_EVENT(HoopMovingNotAllowed)
QEL_UICEBY_PLAIN_EVENT(StitchingStoppedLayerFinished)
QEL_UICEBY_PLAIN_EVENT(StitchingStoppedBeginSecured)
QEL_UICEBY_PLAIN_EVENT(StitchingStoppedDesignFinished)
QEL_UICEBY_PLAIN_EVENT(Escape)
QEL_UICEBY_PLAIN_EVENT(SelectTestDesign)
QEL_UICEBY_PLAIN_EVENT(SelectDesignByNumber)
QEL_UICEBY_PLAIN_EVENT(UndoSkipStitches)
QEL_UICEBY_PLAIN_EVENT(OK)
QEL_UICEBY_PLAIN_EVENT(MoveHoopToThreadingPosition)
QEL_UICEBY_PLAIN_EVENT(AdjustThreadTension)
QEL_UICEBY_PLAIN_EVENT(SaveDesign)
QEL_UICEBY_PLAIN_EVENT(DeleteDesign)
QEL_UICEBY_PLAIN_EVENT(Error)
QEL_UICEBY_PLAIN_EVENT(ThreadBreakage)
QEL_UICEBY_PLAIN_EVENT(ChangeThreadBrand)
QEL_UICEBY_PLAIN_EVENT(StitchingStoppedNextStitchOutOfHoop)
QEL_UICEBY_PLAIN_EVENT(HoopPosChanged)
QEL_UICEBY_PLAIN_EVENT(ChangeStitchSettings)
QEL_UICEBY_PLAIN_EVENT(RemoveBastingStitches)
QEL_UICEBY_PLAIN_EVENT(EndlessEbyFillHoop)
QEL_UICEBY_PLAIN_EVENT(CheckDesignCenter)
QEL_UICEBY_PLAIN_EVENT(HoopDataChanged)
QEL_UICEBY_PLAIN_EVENT(StartShaper)
#undef QEL_UICEBY_PLAIN_EVENT

template <std::int16_t Id>
struct TUICEbyTokenEvent : OXF::OMEventOf<Id> {
    // In the initializer the inner name is the parameter and the outer one the member, a pattern
    // the other events repeat. The Id parameter makes Initialize and DeInitialize separate types
    // although their contents are alike.
    explicit TUICEbyTokenEvent(UICI::CUIConfirmationTokenPtr token) : token(std::move(token)) {}
    UICI::CUIConfirmationTokenPtr token;
};
using evUICEbyInitialize = TUICEbyTokenEvent<kevUICEbyInitialize>;
using evUICEbyDeInitialize = TUICEbyTokenEvent<kevUICEbyDeInitialize>;

// Holds the one reference that its sender counted up for it.
struct evUICEbyDispatchMsg : OXF::OMEventOf<kevUICEbyDispatchMsg> {
    // Stores the address of the sender's message, not a copy, so the message has to be a counted
    // object and not a local of the sender.
    explicit evUICEbyDispatchMsg(const MSBI::IMsg& message) : message(&message) {}
    MMU::CRcPtrConst<MSBI::IMsg> message;
};

// The bytes of a design file (from the catalogue or a bus message) and its entry.
struct evUICEbyLoadDesign : OXF::OMEventOf<kevUICEbyLoadDesign> {
    // Both pointers are moved in, and the event then keeps the reader and the entry alive while it
    // waits, even if the sender has let go of its own.
    evUICEbyLoadDesign(MMU::CRcPtr<FSAI::IReader> reader, MMU::CRcPtrConst<PCC::CCatalogEntry> entry)
        : reader(std::move(reader)), entry(std::move(entry))
    {
    }
    MMU::CRcPtr<FSAI::IReader> reader;
    MMU::CRcPtrConst<PCC::CCatalogEntry> entry;
};

struct evUICEbySelectCatalogEntry : OXF::OMEventOf<kevUICEbySelectCatalogEntry> {
    explicit evUICEbySelectCatalogEntry(MMU::CRcPtrConst<PCC::CCatalogEntry> entry) : entry(std::move(entry)) {}
    MMU::CRcPtrConst<PCC::CCatalogEntry> entry;
};

struct evUICEbySkipStitches : OXF::OMEventOf<kevUICEbySkipStitches> {
    // The count is carried unchecked, so zero and negative values reach the receiver as well.
    explicit evUICEbySkipStitches(std::int32_t count) : count(count) {}
    std::int32_t count;
};

struct evUICEbyWriteDesign : OXF::OMEventOf<kevUICEbyWriteDesign> {
    // The writer is held through a non-const pointer because it is there to be written to, while
    // the entry is only described.
    evUICEbyWriteDesign(MMU::CRcPtr<SDDI::CDeviceCatalogWriter> writer, MMU::CRcPtrConst<PCC::CCatalogEntry> entry)
        : writer(std::move(writer)), entry(std::move(entry))
    {
    }
    MMU::CRcPtr<SDDI::CDeviceCatalogWriter> writer;
    MMU::CRcPtrConst<PCC::CCatalogEntry> entry;
};

struct evUICEbyUniqueEntryName : OXF::OMEventOf<kevUICEbyUniqueEntryName> {
    // The event owns its characters, so the sender's buffer may go away.
    explicit evUICEbyUniqueEntryName(std::string name) : name(std::move(name)) {}
    std::string name;
};

struct evUICEbyStitchingStatus : OXF::OMEventOf<kevUICEbyStitchingStatus> {
    // Six arguments of one type: the compiler cannot notice a swap, so callers must keep the order
    // of indices, spares, then times.
    evUICEbyStitchingStatus(std::int32_t stitchIndex, std::int32_t layerIndex, std::int32_t spare1, std::int32_t spare2,
                            std::int32_t layerTime, std::int32_t totalTime)
        : stitchIndex(stitchIndex), layerIndex(layerIndex), spare1(spare1), spare2(spare2), layerTime(layerTime), totalTime(totalTime)
    {
    }
    std::int32_t stitchIndex;
    std::int32_t layerIndex;
    std::int32_t spare1;
    std::int32_t spare2;
    std::int32_t layerTime;
    std::int32_t totalTime;
};

struct evUICEbyStopLayerSelected : OXF::OMEventOf<kevUICEbyStopLayerSelected> {
    // Takes the same values in the same order as IUIEbyDesignCB::stopLayerSelected, so an observer
    // can pass its arguments straight on.
    evUICEbyStopLayerSelected(std::int32_t previousLayer, std::int32_t newLayer) : previousLayer(previousLayer), newLayer(newLayer) {}
    std::int32_t previousLayer;
    std::int32_t newLayer;
};

struct evUICEbyNearestStitchSelected : OXF::OMEventOf<kevUICEbyNearestStitchSelected> {
    // Matches the argument order of IUIEbyDesignCB::nearestStitchSelected.
    evUICEbyNearestStitchSelected(std::int32_t previousStitch, std::int32_t newStitch, std::int32_t stitchCount)
        : previousStitch(previousStitch), newStitch(newStitch), stitchCount(stitchCount)
    {
    }
    std::int32_t previousStitch;
    std::int32_t newStitch;
    std::int32_t stitchCount;
};

// Gives both flag events one shape; the id alone makes them different types.
template <std::int16_t Id>
struct TUICEbyFlagEvent : OXF::OMEventOf<Id> {
    explicit TUICEbyFlagEvent(bool enable) : enable(enable) {}
    bool enable;
};
using evUICEbyAddBastingStitches = TUICEbyFlagEvent<kevUICEbyAddBastingStitches>;
using evUICEbyResequenceColorLayers = TUICEbyFlagEvent<kevUICEbyResequenceColorLayers>;

struct evUICEbyMode : OXF::OMEventOf<kevUICEbyMode> {
    explicit evUICEbyMode(std::int32_t mode) : mode(mode) {}
    std::int32_t mode;
};

// Made only through post, which sends none while an earlier one is still alive.
class evUICEbyDesignChanged : public OXF::OMEventOf<kevUICEbyDesignChanged> {
    // Needs its QEL_DEFINE_POOL counterpart in the .cpp, which sets the number of blocks.
    QEL_DECLARE_POOL(evUICEbyDesignChanged);

    // The flag clears when the event is destroyed, not when it leaves the queue. A post made while
    // the receiver still holds the event therefore returns false.
    ~evUICEbyDesignChanged() override { s_pending.store(false); }

    // Sends a new event to the destination unless one is pending; true when one was sent. A
    // refused send is a failed check.
    static bool post(OXF::IOxfReactive& destination);
    // A snapshot that may be out of date at once. There is no need to ask before post, which does
    // its own atomic test.
    static bool isPending() { return s_pending.load(); }

private:
    // Private, because an event made without claiming the flag would clear another event's claim
    // when destroyed.
    evUICEbyDesignChanged() = default;
    // One flag for all destinations: an event pending at one holds back posts to any other.
    static inline std::atomic<bool> s_pending{false};
};

}  // namespace UICEby
