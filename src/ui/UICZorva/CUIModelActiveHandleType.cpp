/*
 * Turns attach, detach and safety-signal changes into a front-handle type through a small
 * statechart and offers the result as a value model. One handler receives the parameter changes,
 * feeds the matching event to the chart synchronously and then tells the observers. The chart's
 * entry actions write the type, and a timer settles the case in which no signal follows an attach.
 * The value read out also depends on which display is active.
 */
#include "ui/UICZorva/CUIModelActiveHandleType.h"

#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICZorva/CUIFunction.h"

namespace UICZorva {

namespace {

// Holds no reference itself: the one taken in create keeps the object alive, and the destructor
// sets this back to null.
CUIModelActiveHandleType* s_instance = nullptr;

}  // namespace

// The stored pointer is overwritten without a check, so a caller first makes sure that getInstance
// gives null.
CUIModelActiveHandleType* CUIModelActiveHandleType::create(OXF::OMThread* thread)
{
    auto* model = new CUIModelActiveHandleType(thread);
    model->addRef();
    s_instance = model;
    return model;
}

CUIModelActiveHandleType* CUIModelActiveHandleType::getInstance()
{
    return s_instance;
}

// The pointer is left to the destructor, so getInstance goes on returning the model while someone
// else still holds a reference.
void CUIModelActiveHandleType::destroy()
{
    if (s_instance != nullptr) s_instance->release();
}

// An attach at 0 ms with the signal at 300 ms goes from kFrontAttached to kStandardHandles;
// without a signal the timeout leads to kMicroStipplingHandles. kSafetySignalled has no entry
// action, so the type stays 0 until the attach follows.
struct CUIModelActiveHandleType::CChart : OXF::OMChartOf<CUIModelActiveHandleType, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kFrontNotConnected,     kRoot},
        {kHandleDetected,        kRoot},
        {kStandardHandles,       kHandleDetected},
        {kSafetySignalled,       kHandleDetected},
        {kMicroStipplingHandles, kHandleDetected},
        {kFrontAttached,         kHandleDetected},
    };
    // Micro-stippling handles are decided by the time, with no parameter change that would tell
    // the widgets: their entry tells them.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                entry                                              exit
        {kFrontNotConnected,     &S::setNotConnected,                               {}},
        {kStandardHandles,       &S::setStandardHandles,                            {}},
        {kMicroStipplingHandles, {&S::setMicroStipplingHandles, &S::tellObservers}, {}},
        {kFrontAttached,         &S::scheduleDecision,                              &S::cancelDecision},
    };
    // The detach is defined once on kHandleDetected and so applies in all its substates.
    // kMicroStipplingHandles has no transition for the signal: one that comes at 600 ms leaves the
    // type at 2 until a detach.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source           trigger                                                guard  actions  target
        {kFrontNotConnected, toFrontAttached_CUIModelActiveHandleType_Event::eventId,   {}, {}, kFrontAttached},
        {kFrontNotConnected, toSafetySignalled_CUIModelActiveHandleType_Event::eventId, {}, {}, kSafetySignalled},
        {kFrontAttached,     &S::m_timeout,                                             {}, {}, kMicroStipplingHandles},
        {kFrontAttached,     toSafetySignalled_CUIModelActiveHandleType_Event::eventId, {}, {}, kStandardHandles},
        {kSafetySignalled,   toFrontAttached_CUIModelActiveHandleType_Event::eventId,   {}, {}, kStandardHandles},
        {kHandleDetected,    toFrontDetached_CUIModelActiveHandleType_Event::eventId,   {}, {}, kFrontNotConnected},
    };
};

CUIModelActiveHandleType::CUIModelActiveHandleType(OXF::OMThread* thread) : OMTableReactive(thread)
{
    makeChart(CChart::table());
    for (std::int32_t id : {kCurrentDisplay, kFrontAttachedParameter, kFrontSafety, kRearAttached}) subscribe(id, true);
    // The chart has to run before the replay, which sends events into it at once. With both
    // parameters true, the signal leads to kSafetySignalled and the attach then to
    // kStandardHandles, with no timer started.
    startBehavior();
    // The handles as they stand: the safety first, so that attached handles with it are standard.
    for (std::int32_t id : {kFrontSafety, kFrontAttachedParameter}) {
        const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(id);
        if (!last.isNull()) onParameterChanged(*last.get());
    }
}

// A pending decision is cancelled so that it cannot expire on a deleted object.
CUIModelActiveHandleType::~CUIModelActiveHandleType()
{
    cancelTimeout(m_timeout);
    if (s_instance == this) s_instance = nullptr;
}

// A type of 2 reads as 0 on display 1 without rear handles, but stays stored and shows again on
// display 0. An unreadable parameter or any other display gives 0.
float CUIModelActiveHandleType::getValue()
{
    std::int32_t display = 0;
    if (!readLongParameter(kCurrentDisplay, display)) return 0.0f;
    if (display == 0) return static_cast<float>(m_handleType);
    bool rear = false;
    if (display == 1) return readBoolParameter(kRearAttached, rear) && rear ? 1.0f : 0.0f;
    return 0.0f;
}

void CUIModelActiveHandleType::onParameterChanged(const PARI::CParameter& parameter)
{
    const PARI::CVariant* value = parameter.getValue(PARI::CParameter::Temp, true);
    if (value != nullptr && value->isScalar()) {
        if (parameter.getId() == kFrontAttachedParameter) {
            if (value->getBool()) {
                toFrontAttached_CUIModelActiveHandleType_Event event;
                // Handled before the call returns, so the event can live on the stack and the type
                // is up to date when the observers are told.
                handleEventSynchronously(&event);
            } else {
                toFrontDetached_CUIModelActiveHandleType_Event event;
                handleEventSynchronously(&event);
            }
        } else if (parameter.getId() == kFrontSafety && value->getBool()) {
            toSafetySignalled_CUIModelActiveHandleType_Event event;
            handleEventSynchronously(&event);
        }
    }
    // Told even when no event was sent, because getValue also depends on the current display and
    // the rear handles, which do not touch the chart.
    notifyAll();
}

void CUIModelActiveHandleType::receive(const PARI::CMsgPARParameterChanged& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    if (!parameter.isNull()) onParameterChanged(*parameter.get());
}

// Forgets the decision timer once it is destroyed, so that no later cancel uses a dead pointer;
// other timeouts go to the base class.
bool CUIModelActiveHandleType::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_timeout) return OMReactive::onTimeoutDestroyed(timeout);
    m_timeout = nullptr;
    return true;
}

void CUIModelActiveHandleType::scheduleDecision()
{
    // The stored pointer is also the trigger of the chart's timeout transition, so it has to be
    // kept here for the expiry to be recognised.
    m_timeout = scheduleTimeout(kDecisionMs, nullptr);
}

// Runs on leaving kFrontAttached, so a signal or detach within the 500 ms leaves no late expiry
// behind.
void CUIModelActiveHandleType::cancelDecision()
{
    cancelTimeout(m_timeout);
}

}  // namespace UICZorva
