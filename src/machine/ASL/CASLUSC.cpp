/*
 * Ties the run control of the upper shaft to mode changes, parameter announcements and stop
 * requests. switchUpperShaftControl decides which control is held, and a stop request acts on
 * whichever one that is. The receive methods turn messages into events for a small chart, which
 * waits for the security to be deactivated under a stop watch. The thread tension is handled apart
 * from the chart and depends only on the last announced values.
 */
#include "machine/ASL/CASLUSC.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OXF.h"
#include "interfaces/USCI/IUpperShaftControl.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"

namespace ASL {

using CASLUSC = CAutomaticStitchLengthMGR::CASLUSC;

// The stop watch is bound to kStopping: entry starts it and exit cancels it, so a new row out of
// that state needs no cancelling of its own. kStopping has no row for evASLDoStop, so a repeated
// stop does not restart the 2000 ms.
struct CASLUSC::CChart : OXF::OMChartOf<CASLUSC, CChart> {
    static constexpr OXF::OMStateNode states[] = {{kRoot}, {kIdle, kRoot}, {kStopping, kRoot}};
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state    entry               exit
        {kStopping, &S::startStopWatch, &S::cancelStopWatch},
    };
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source   trigger                    guard                 actions                target
        {kIdle,     evASLDoStop::eventId,      &S::isSecurityActive, {},                    kStopping},
        {kStopping, evASLCommandDone::eventId, {},                   {},                    kIdle},
        {kStopping, &S::m_stopWatch,           {},                   &S::dropSafetyCircuit, kIdle},
    };
};

namespace {

// The number of the parameter's last announcement, TEMP layer with fallback; null when none
// or no number. The value lives with the parameter, which the caller holds.
const PARI::CVariant* lastValue(const MMU::CRcPtrConst<PARI::CParameter>& parameter)
{
    const PARI::CVariant* value = parameter.isNull() ? nullptr : parameter->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->isScalar() ? value : nullptr;
}
// A temporary reference could release the parameter at the end of the statement and leave the
// returned pointer dangling, so such a call does not compile.
const PARI::CVariant* lastValue(MMU::CRcPtrConst<PARI::CParameter>&&) = delete;

}  // namespace

CASLUSC::CASLUSC(OXF::OMThread* thread) : OMTableReactive(thread), m_thread(thread)
{
    makeChart(CChart::table());
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kSewThreadTension, true);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kKmtSpi, true);
    startBehavior();
}

CASLUSC::~CASLUSC()
{
    // A watch still running must not report to a destroyed object.
    cancelTimeout(m_stopWatch);
}

// The run control of a mode follows from the mode alone, whichever way the machine came: a new
// sub-mode, or the same sub-mode in a run mode that needs another run control (StitchRegulator
// and Sewing share "Default"), releases the held one and makes the one of the mode.
void CASLUSC::switchUpperShaftControl(std::int32_t runMode, std::int32_t subMode)
{
    USCI::IUpperShaftControlMGR* manager = USCI::IUpperShaftControlMGR::getInstance();
    if (manager == nullptr) return;
    const std::int32_t type = controlTypeOf(runMode, subMode);
    // After a failed getControl the type stays kNoControl, so entering the same mode again does
    // not return here but makes a new attempt.
    if (subMode == m_currentSubMode && type == m_controlType) return;
    manager->releaseControl(m_thread);
    m_currentSubMode = subMode;
    // Cleared before the early returns below, so that neither getControl nor a stop request can
    // reach the released control.
    m_control = nullptr;
    m_controlType = kNoControl;
    if (type == kNoControl) return;
    m_control = manager->getControl(type, m_thread);
    if (m_control == nullptr) return;
    m_controlType = type;
    m_control->setStartConditionSet(kConditionSet);
    m_control->setRunConditionSet(kConditionSet);
}

// Sub-modes 5, 6 and 82 decide regardless of the run mode, while sub-mode 0 counts only with run
// mode 0: (0, 0) gives eStitchPattern, (1, 0) gives kNoControl.
std::int32_t CASLUSC::controlTypeOf(std::int32_t runMode, std::int32_t subMode)
{
    if (subMode == 6) return USCI::eStitchRegulator;
    if (subMode == 5 || subMode == 82 || (runMode == 0 && subMode == 0)) return USCI::eStitchPattern;
    return kNoControl;
}

// Either parameter triggers a new calculation from the last values of both, so their order of
// arrival does not matter. Without a numeric tension nothing is sent; without a numeric KMT_SPI
// the tension goes out unscaled.
void CASLUSC::receive(const PARI::CMsgPARParameterChanged& message)
{
    if (message.getParameterId() != kSewThreadTension && message.getParameterId() != kKmtSpi) return;
    const MMU::CRcPtrConst<PARI::CParameter> tensionHeld = PARI::CMsgPARParameterChanged::getLastParameter(kSewThreadTension);
    const PARI::CVariant* tension = lastValue(tensionHeld);
    if (tension == nullptr) return;
    float value = tension->getFloat();
    const MMU::CRcPtrConst<PARI::CParameter> spiHeld = PARI::CMsgPARParameterChanged::getLastParameter(kKmtSpi);
    if (const PARI::CVariant* spi = lastValue(spiHeld)) {
        // A tension of 4.0 becomes 2.0 for 1 and 3.0 for 2; other values leave it at 4.0.
        if (spi->getLong() == 1) value *= 0.5F;
        if (spi->getLong() == 2) value *= 0.75F;
    }
    sendFloat(kQelThreadTension, value);
}

void CASLUSC::receive(const VFMI::CMsgVFMVirtualFunction& message)
{
    if (message.getFunctionId() != kStopRunControl || m_control == nullptr) return;
    // The control is stopped whether or not the security is active; only the wait that follows
    // depends on the guard.
    m_control->stopAtNeedleStopPosition(false);
    sendOrFail(new evASLDoStop);
}

void CASLUSC::receive(const USSI::CMsgUSSSet& message)
{
    if (!message.getActivate()) sendOrFail(new evASLCommandDone);
}

bool CASLUSC::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // Clears the pointer once the watch is gone, so that a later cancel does not use a dead
    // timeout. False tells the caller that the timeout is not this object's.
    if (timeout != m_stopWatch) return false;
    m_stopWatch = nullptr;
    return true;
}

void CASLUSC::startStopWatch()
{
    m_stopWatch = scheduleTimeout(kStopWatchMs, nullptr);
}

void CASLUSC::cancelStopWatch()
{
    cancelTimeout(m_stopWatch);
}

void CASLUSC::dropSafetyCircuit()
{
    USSI::CMsgUSSSet::CMsgUSSSetSender::send(false);
    trace(TCSI::Level::Error, "CASLUSC: USS was not deactivated within 2 seconds. Drop off safety circuit!");
}

}  // namespace ASL
