#include "ui/UICZorva/CUIModelActiveHandleType.h"

#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICZorva/CUIFunction.h"

namespace UICZorva {

namespace {

CUIModelActiveHandleType* s_instance = nullptr;

}  // namespace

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

void CUIModelActiveHandleType::destroy()
{
    if (s_instance != nullptr) s_instance->release();
}

CUIModelActiveHandleType::CUIModelActiveHandleType(OXF::OMThread* thread)
    : OMReactive(thread),
      m_states(*this, {{kRoot, -1, true},
                       {kFrontNotConnected, kRoot, false},
                       {kHandleDetected, kRoot, true},
                       {kStandardHandles, kHandleDetected, false},
                       {kSafetySignalled, kHandleDetected, false},
                       {kMicroStipplingHandles, kHandleDetected, false},
                       {kFrontAttached, kHandleDetected, false}})
{
    for (std::int32_t id : {kCurrentDisplay, kFrontAttachedParameter, kFrontSafety, kRearAttached}) subscribe(id, true);
    setRootState(&m_states.root());
    startBehavior();
    // The handles as they stand: the safety first, so that attached handles with it are standard.
    for (std::int32_t id : {kFrontSafety, kFrontAttachedParameter}) {
        const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(id);
        if (!last.isNull()) onParameterChanged(*last.get());
    }
}

CUIModelActiveHandleType::~CUIModelActiveHandleType()
{
    cancelTimeout(m_timeout);
    if (s_instance == this) s_instance = nullptr;
}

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
    notifyAll();
}

void CUIModelActiveHandleType::receive(const PARI::CMsgPARParameterChanged& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    if (!parameter.isNull()) onParameterChanged(*parameter.get());
}

bool CUIModelActiveHandleType::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_timeout) return OMReactive::onTimeoutDestroyed(timeout);
    m_timeout = nullptr;
    return true;
}

void CUIModelActiveHandleType::entryAction(int state)
{
    switch (state) {
    case kFrontNotConnected: m_handleType = 0; break;
    case kStandardHandles: m_handleType = 1; break;
    case kMicroStipplingHandles: m_handleType = 2; break;
    case kFrontAttached: m_timeout = scheduleTimeout(kDecisionMs, nullptr); break;
    default: break;
    }
}

void CUIModelActiveHandleType::exitAction(int state)
{
    if (state == kFrontAttached) cancelTimeout(m_timeout);
}

int CUIModelActiveHandleType::defaultTransition(int state)
{
    if (state == kRoot) return m_states.state(kFrontNotConnected).enterDefault();
    if (state == kHandleDetected) return m_states.state(kStandardHandles).enterDefault();
    return 0;
}

int CUIModelActiveHandleType::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (event == nullptr) return 0;
    const bool attached = event->isTypeOf(toFrontAttached_CUIModelActiveHandleType_Event::eventId);
    const bool safety = event->isTypeOf(toSafetySignalled_CUIModelActiveHandleType_Event::eventId);
    switch (state) {
    case kFrontNotConnected:
        if (attached) return m_states.transit(kFrontNotConnected, kFrontAttached);
        if (safety) return m_states.transit(kFrontNotConnected, kSafetySignalled);
        return 0;
    case kFrontAttached:
        if (event->isTypeOf(OXF::OMTimeoutEventId) && event == m_timeout) {
            const int taken = m_states.transit(kFrontAttached, kMicroStipplingHandles);
            // Decided by the time, with no parameter change that would tell the widgets.
            notifyAll();
            return taken;
        }
        if (safety) return m_states.transit(kFrontAttached, kStandardHandles);
        return 0;
    case kSafetySignalled:
        if (attached) return m_states.transit(kSafetySignalled, kStandardHandles);
        return 0;
    case kHandleDetected:
        if (event->isTypeOf(toFrontDetached_CUIModelActiveHandleType_Event::eventId)) {
            return m_states.transit(kHandleDetected, kFrontNotConnected);
        }
        return 0;
    default: return 0;
    }
}

}  // namespace UICZorva
