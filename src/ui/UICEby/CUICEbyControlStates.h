// The 72 state objects of the embroidery control's statechart: one class per state, named
// after the control and the state, each handing its actions and events to the control. The
// four states with history keep the sub-state that was active when they were last left.
#pragma once

#include "framework/OXF/OMStateOf.h"
#include "ui/UICEby/CUICEbyControl.h"

namespace UICEby {

// (id, name, kind, parent name). Kinds: Leaf, Or, History, Connector (a transient leaf).
#define QEL_EBY_CONTROL_STATES(X)                                                                                   \
    X(kEbyControl, EbyControl, Or, ROOT)                                                                             \
    X(kUninitialized, uninitialized, Leaf, EbyControl)                                                               \
    X(kInitialized, initialized, Or, EbyControl)                                                                     \
    X(kWaitingForStart, waitingForStart, Leaf, initialized)                                                          \
    X(kEBYActivated, EBYActivated, Or, initialized)                                                                  \
    X(kStitchOut, stitchOut, Or, EBYActivated)                                                                       \
    X(kDetectingHoop, detectingHoop, Leaf, stitchOut)                                                                \
    X(kStitchOutRecalculateStitches, stitchOut_recalculateStitches, Leaf, stitchOut)                                 \
    X(kStitchOutCheckDesignFitsIntoHoop, stitchOut_checkDesignFitsIntoHoop, Leaf, stitchOut)                         \
    X(kReadyToStitch, readyToStitch, Or, stitchOut)                                                                  \
    X(kReadyToStitchThreadTension, readyToStitch_threadTension, Leaf, readyToStitch)                                 \
    X(kThreadingPosition, threadingPosition, Leaf, readyToStitch)                                                    \
    X(kStitchRunning, stitchRunning, Or, readyToStitch)                                                              \
    X(kThreadTension, threadTension, Leaf, stitchRunning)                                                            \
    X(kRunning, running, Leaf, stitchRunning)                                                                        \
    X(kStitchIdle, stitchIdle, History, readyToStitch)                                                               \
    X(kStitchStopped, stitchStopped, Leaf, stitchIdle)                                                               \
    X(kSkippingStitches, skippingStitches, Leaf, stitchIdle)                                                         \
    X(kReadyToStart, readyToStart, Leaf, stitchIdle)                                                                 \
    X(kNextStitchOutOfHoop, nextStitchOutOfHoop, Leaf, stitchIdle)                                                   \
    X(kLayerFinished, layerFinished, Leaf, stitchIdle)                                                               \
    X(kBeginSecured, beginSecured, Leaf, stitchIdle)                                                                 \
    X(kEndlessEmbroidery, endlessEmbroidery, Or, readyToStitch)                                                      \
    X(kBorderEbyRefStart, borderEbyRefStart, Leaf, endlessEmbroidery)                                                \
    X(kBorderEbyMoveFabric, borderEbyMoveFabric, Leaf, endlessEmbroidery)                                            \
    X(kDesignFinished, designFinished, Leaf, readyToStitch)                                                          \
    X(kStitchOutStitchOutSTITCHOUT, stitchOut_stitchOut_STITCHOUTHelperState, Connector, stitchOut)                  \
    X(kStitchOutSTITCHOUT, stitchOut_STITCHOUTHelperState, Connector, stitchOut)                                     \
    X(kStitchOutEDITDESIGN, stitchOut_EDITDESIGNHelperState, Connector, stitchOut)                                   \
    X(kStitchOutStitchOutEDITDESIGN, stitchOut_stitchOut_EDITDESIGNHelperState, Connector, stitchOut)                \
    X(kStitchOutNOHOOP, stitchOut_NO_HOOP_ATTACHEDHelperState, Connector, stitchOut)                                 \
    X(kStitchOutStitchOutNOHOOP, stitchOut_stitchOut_NO_HOOP_ATTACHEDHelperState, Connector, stitchOut)              \
    X(kStitchOutHOOPMOVING, stitchOut_HOOP_MOVING_NOT_ALLOWEDHelperState, Connector, stitchOut)                      \
    X(kStitchOutStitchOutHOOPMOVING, stitchOut_stitchOut_HOOP_MOVING_NOT_ALLOWEDHelperState, Connector, stitchOut)   \
    X(kCreateDesign, createDesign, Or, EBYActivated)                                                                 \
    X(kEditDesign, editDesign, Leaf, createDesign)                                                                   \
    X(kSelectDesign, selectDesign, History, createDesign)                                                            \
    X(kNewDesign, newDesign, History, selectDesign)                                                                  \
    X(kNewDesignSelect, newDesign_select, Leaf, newDesign)                                                           \
    X(kNewDesignFindByNumber, newDesign_findByNumber, Leaf, newDesign)                                               \
    X(kAddDesign, addDesign, History, selectDesign)                                                                  \
    X(kSelect, select, Leaf, addDesign)                                                                              \
    X(kFindByNumber, findByNumber, Leaf, addDesign)                                                                  \
    X(kCreateDesignDeleteDesign, createDesign_deleteDesign, Leaf, createDesign)                                      \
    X(kSaveDeleteDesign, saveDeleteDesign, Or, createDesign)                                                         \
    X(kRecalculateStitches, recalculateStitches, Leaf, saveDeleteDesign)                                             \
    X(kSaveDesign, saveDesign, Leaf, saveDeleteDesign)                                                               \
    X(kSaving, saving, Leaf, saveDeleteDesign)                                                                       \
    X(kDeleteDesign, deleteDesign, Leaf, saveDeleteDesign)                                                           \
    X(kStitchSettings, stitchSettings, Or, createDesign)                                                             \
    X(kChange, change, Leaf, stitchSettings)                                                                         \
    X(kApply, apply, Leaf, stitchSettings)                                                                           \
    X(kShaper, shaper, Or, createDesign)                                                                             \
    X(kRecalcStitches, recalcStitches, Leaf, shaper)                                                                 \
    X(kDoShaping, doShaping, Leaf, shaper)                                                                           \
    X(kEndlessEbyFillHoop, endlessEbyFillHoop, Or, createDesign)                                                     \
    X(kEndlessPrepare, endlessPrepare, Leaf, endlessEbyFillHoop)                                                     \
    X(kEndlessEbyFillHoopRecalculateStitches, endlessEbyFillHoop_recalculateStitches, Leaf, endlessEbyFillHoop)      \
    X(kCheckDesignOutline, checkDesignOutline, Or, createDesign)                                                     \
    X(kDetectHoop, detectHoop, Leaf, checkDesignOutline)                                                             \
    X(kCheckDesignFitsIntoHoop, checkDesignFitsIntoHoop, Leaf, checkDesignOutline)                                   \
    X(kCheckDesignPositions, checkDesignPositions, Leaf, checkDesignOutline)                                         \
    X(kChangeThreadBrand, changeThreadBrand, Leaf, createDesign)                                                     \
    X(kSTITCHOUT, STITCHOUTHelperState, Connector, createDesign)                                                     \
    X(kCreateDesignSTITCHOUT, createDesign_STITCHOUTHelperState, Connector, createDesign)                            \
    X(kCreateDesignEDITDESIGN, createDesign_EDITDESIGNHelperState, Connector, createDesign)                          \
    X(kEDITDESIGN, EDITDESIGNHelperState, Connector, createDesign)                                                   \
    X(kCreateDesignNOHOOP, createDesign_NO_HOOP_ATTACHEDHelperState, Connector, createDesign)                        \
    X(kNOHOOP, NO_HOOP_ATTACHEDHelperState, Connector, createDesign)                                                 \
    X(kCreateDesignHOOPMOVING, createDesign_HOOP_MOVING_NOT_ALLOWEDHelperState, Connector, createDesign)             \
    X(kHOOPMOVING, HOOP_MOVING_NOT_ALLOWEDHelperState, Connector, createDesign)

// A composite that keeps the sub-state active when it was last left.
class CUICEbyControlHistoryState : public OXF::OMOrStateOf<CUICEbyControl> {
public:
    using OMOrStateOf::OMOrStateOf;
    // The sub-state is read before the base class leaves the composite, so the memory does not
    // depend on what the base does with its sub-state during the exit. Swapping the two steps
    // could lose it.
    void exitState() override
    {
        // Without an active sub-state the older memory is kept instead of being overwritten with
        // null. For example, leaving stitchIdle while skippingStitches is active stores
        // skippingStitches, and getLastSubState then returns it until a later exit stores another.
        if (OXF::OMState* active = getSubState()) m_last = active;
        OMOrStateOf::exitState();
    }
    // Null until the composite has been left once with an active sub-state, so a caller needs a
    // default for the first entry. This class only records: it overrides no entry method, and
    // going back to the remembered state is up to whoever reads this value.
    OXF::OMState* getLastSubState() const { return m_last; }

private:
    // A plain pointer that owns nothing. The state objects are members of CUICEbyControlStates, so
    // it stays valid as long as that struct does. Each history composite has its own copy, so
    // nested ones such as selectDesign and newDesign remember independently.
    OXF::OMState* m_last = nullptr;
};

using CUICEbyControlLeafBase = OXF::OMLeafStateOf<CUICEbyControl>;
using CUICEbyControlOrBase = OXF::OMOrStateOf<CUICEbyControl>;

// The root is written by hand because it has no row in the table and uses a different base class.
// The table's 71 rows and this class make up the 72 states. The first row, EbyControl, names ROOT
// as its parent.
class CUICEbyControl_ROOT final : public OXF::OMComponentStateOf<CUICEbyControl> {
public:
    // The id is fixed here, whereas the classes made from the table inherit the constructors of
    // their base and get their arguments from whoever builds them.
    explicit CUICEbyControl_ROOT(CUICEbyControl& owner) : OMComponentStateOf(owner, CUICEbyControl::kROOT) {}
};

// The four QEL_EBY_BASE_ macros turn the table's kind column into a base class by token pasting. A
// new kind used in a row needs a macro of the same pattern here, or the generated class will not
// compile.
#define QEL_EBY_BASE_Leaf CUICEbyControlLeafBase
// Connectors share the leaf base, so the C++ type does not tell them apart from real leaves. The
// connector array in CUICEbyControlStates is there for that distinction.
#define QEL_EBY_BASE_Connector CUICEbyControlLeafBase
#define QEL_EBY_BASE_Or CUICEbyControlOrBase
// History rows are composites too: their base derives from the same or-state as the Or rows and
// adds the remembered sub-state.
#define QEL_EBY_BASE_History CUICEbyControlHistoryState
// Only name and kind are used here; id and parent are accepted so that the same table fits. The
// row for saving becomes the final class CUICEbyControl_saving, derived from
// CUICEbyControlLeafBase. Repeating the macro on both sides of :: makes the using declaration name
// the base's constructors, so they are inherited.
#define QEL_EBY_STATE_CLASS(id, name, kind, parent)                    \
    class CUICEbyControl_##name final : public QEL_EBY_BASE_##kind {     \
    public:                                                           \
        using QEL_EBY_BASE_##kind::QEL_EBY_BASE_##kind;               \
    };
// Expands to one class per row. The classes do not refer to each other, so row order is irrelevant
// at this point; it matters for the members generated below. The helper macro is dropped right
// after use, while the table itself stays defined for further expansions.
QEL_EBY_CONTROL_STATES(QEL_EBY_STATE_CLASS)
#undef QEL_EBY_STATE_CLASS

struct CUICEbyControlStates {
    // Takes the control that the states hand their actions to; it must outlive this struct.
    explicit CUICEbyControlStates(CUICEbyControl& owner);
    // Declared before the generated members, so it is constructed first and destroyed last. The
    // rows below EbyControl can therefore count on an existing root.
    CUICEbyControl_ROOT ROOT;
// The member carries the bare state name, for example CUICEbyControl_saving saving. The parent
// column uses these same names, so a row's parent can be written directly as a member of this
// struct, and ROOT fits the pattern as well.
#define QEL_EBY_STATE_MEMBER(id, name, kind, parent) CUICEbyControl_##name name;
    // Members are constructed in table order, and in the table each parent stands above its
    // children: createDesign comes before saveDeleteDesign, which comes before saving. A new row
    // should keep to this, so that a parent already exists when its child is constructed.
    QEL_EBY_CONTROL_STATES(QEL_EBY_STATE_MEMBER)
#undef QEL_EBY_STATE_MEMBER
    OXF::OMState* byId[CUICEbyControl::kStateCount] = {};
    // Sized by kStateCount like the other arrays, so a state id used as index must stay below that
    // count. Until filled, the entries hold the enumerator of value 0, which is not a marker for
    // "no parent".
    CUICEbyControl::EState parentOf[CUICEbyControl::kStateCount] = {};
    // Bare pointers, null until filled. The struct does not own the text, so the strings must live
    // at least as long as it does.
    const char* nameOf[CUICEbyControl::kStateCount] = {};
    // Keeps the one thing the class hierarchy loses, since Connector and Leaf rows have the same
    // base.
    bool connector[CUICEbyControl::kStateCount] = {};
    // byId holds plain OMState pointers, which give no access to getLastSubState. This flag can
    // tell which entries are history composites: the table has four, stitchIdle, selectDesign,
    // newDesign and addDesign.
    bool history[CUICEbyControl::kStateCount] = {};
};

}  // namespace UICEby
