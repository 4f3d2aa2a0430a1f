/*
 * Keeps a session variable in step with an input after the command itself has succeeded. Reset
 * finds the input, execute takes a first reading and then starts the refreshing, and doTerminate
 * ends it. Later readings come from a periodic timer or, for the plain copy, from digital edges
 * queued to the session's thread; one command stores the reading itself, the other adds up its
 * changes. When the period comes from a variable, onVariableChanged switches the refreshing over
 * while m_active is set.
 */
#include "io/IOPI/PermanentInputCommands.h"

#include <atomic>
#include <cstdlib>

#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/NumberConversion.h"
#include "framework/OXF/OMReactive.h"
#include "framework/TCSI/TraceLevels.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IInterruptCB.h"
#include "io/IOPI/IMachinePosition.h"
#include "io/IOPI/IOPIEvents.h"
#include "io/IOPI/ISpeedMeasuring.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "serialisation/SERI/Serialize.h"

namespace IOPI {

namespace {

// The longest period the message timer takes.
constexpr std::int64_t kMaxPeriodMs =
    static_cast<std::int64_t>(MSGI::CTimerCBMgr::maximumTicks + 1) * MSGI::CTimerCBMgr::tickMs - 1;

// Highest machine position; counted from 0, the position wraps after 144 steps.
constexpr std::int32_t kPositionMax = 143;

std::int64_t truncated(double value)
{
    return CMDI::truncateTo64(value);
}

}  // namespace

// Turns a timer expiry into the owner's onTick. The owner holds this object in m_timer, so the
// reference does not outlive its target.
class CPermanentInputCmd::CPollTimer : public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    explicit CPollTimer(CPermanentInputCmd& owner) : m_owner(owner) {}
    void receive(const MSGI::CMsgTimer&) override { m_owner.onTick(); }

private:
    CPermanentInputCmd& m_owner;
};

// Constructor and destructor are defined here, where CPollTimer is complete; the unique_ptr could
// not delete it from the header's forward declaration.
CPermanentInputCmd::CPermanentInputCmd() = default;
CPermanentInputCmd::~CPermanentInputCmd() = default;

// On a first lookup the chain stops at the first kind that fits, so digital comes before analog,
// position and speed. That one input is started up and enabled. Without a match the pointers stay
// null, which shows up later as a failed read.
void CPermanentInputCmd::resolve(bool speed)
{
    if (m_digital != nullptr) return;
    IIOPointMGR* points = IIOPointMGR::getInstance();
    if (points == nullptr || !points->existsIOPoint(m_name)) return;
    IIOPoint* point = points->getIOPoint(m_name);
    IIOPoint* found = nullptr;
    if ((m_digital = IDigitalInput::fromIOPoint(point)) != nullptr) {
        found = m_digital;
    } else if (m_analog == nullptr && (m_analog = IAnalogInput::fromIOPoint(point)) != nullptr) {
        found = m_analog;
    } else if ((m_position = IMachinePosition::fromIOPoint(point)) != nullptr) {
        found = m_position;
    } else if (speed && (m_speed = ISpeedMeasuring::fromIOPoint(point)) != nullptr) {
        found = m_speed;
    }
    if (found != nullptr) {
        found->startup();
        found->enable();
    }
}

bool CPermanentInputCmd::takePeriod(std::int32_t& period)
{
    CMDI::CCmdSession::CVariableContext* variables = getSession()->getVariableContext(false);
    double value = 0.0;
    std::int64_t number = 0;
    // A session variable of this name wins over reading the text as a number. Observing the
    // context is what brings later changes to onVariableChanged.
    if (variables != nullptr && variables->getVariable(m_pollingTimeMs, value)) {
        number = truncated(value);
        observe(variables);
    } else {
        const char* begin = m_pollingTimeMs.c_str();
        char* end = nullptr;
        // Base 0 lets the prefix choose the radix: "0x10" gives 16, "010" gives 8, and "250ms"
        // gives 250. Without a leading number, as in "xyz", end stays at begin and the command
        // fails.
        number = std::strtoll(begin, &end, 0);
        if (end == begin) {
            failWith("PollingTimeMs-Variable: " + m_pollingTimeMs + " not defined!");
            return false;
        }
    }
    if (number > kMaxPeriodMs) {
        failWith("PollingTimeMs " + m_pollingTimeMs + " beyond " + std::to_string(kMaxPeriodMs) + " ms");
        return false;
    }
    // Callers look just at the sign of a negative period, so -1 stands for all of them and a large
    // negative number is not narrowed. A positive one fits because of the limit checked above.
    period = number < 0 ? -1 : static_cast<std::int32_t>(number);
    return true;
}

// The old run is stopped before the checks, so a refused period leaves polling off. A refusal is
// traced but does not fail the command, because this also runs after the command has succeeded;
// execute therefore calls notifyFailed itself.
bool CPermanentInputCmd::startPolling(std::int32_t period)
{
    stopPolling();
    if (period > kMaxPeriodMs) {
        trace("PollingTimeMs " + std::to_string(period) + " beyond " + std::to_string(kMaxPeriodMs) + " ms",
              TCSI::Level::Error);
        return false;
    }
    if (MSGI::CTimerCBMgr::instance().getFreeCount() <= 0) {
        trace("no free timer to poll " + m_name, TCSI::Level::Error);
        return false;
    }
    if (m_timer == nullptr) m_timer = std::make_unique<CPollTimer>(*this);
    m_timer->startPeriodic(static_cast<std::uint32_t>(period));
    return true;
}

void CPermanentInputCmd::stopPolling()
{
    if (m_timer != nullptr) m_timer->stop();
}

void CPermanentInputCmd::failUnread()
{
    failWith("Invalid IOP-Input " + m_name + " or failed to read");
}

void CPermanentInputCmd::setVariable(double value)
{
    getSession()->getVariableContext(true)->setVariable(m_variable, value);
}

// Input to variable

class CCmdIOPInputToVariablePermanently::CInterruptReceiver : public OXF::OMReactive, public IInterruptCB {
public:
    // The thread passed on is the one that runs processEvent, which moves the reading out of the
    // interrupt callback.
    CInterruptReceiver(CCmdIOPInputToVariablePermanently& owner, OXF::OMThread* thread)
        : OMReactive(thread), m_owner(owner)
    {
        // The event is a member and is sent again and again, so the framework must not delete it
        // once consumed.
        m_event.setDeleteAfterConsume(false);
    }
    // Queues the one edge event unless it still waits.
    void onInterrupt() override
    {
        // Edges that arrive while the event still waits are merged: three of them before
        // processEvent runs lead to one reading.
        if (!m_queued.exchange(true)) send(&m_event);
    }
    int processEvent(OXF::IOxfEvent* event) override
    {
        if (event != &m_event) return OMReactive::processEvent(event);
        // Cleared before the reading, so an edge during it queues the event again; cleared
        // afterwards, that edge would be lost.
        m_queued = false;
        m_owner.readAndPublish();
        return eventConsumed;
    }

private:
    CCmdIOPInputToVariablePermanently& m_owner;
    evIOPIOnInterrupt m_event;
    std::atomic<bool> m_queued{false};
};

CCmdIOPInputToVariablePermanently::CCmdIOPInputToVariablePermanently() = default;

CCmdIOPInputToVariablePermanently::~CCmdIOPInputToVariablePermanently()
{
    stopInterrupts();
}

void CCmdIOPInputToVariablePermanently::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Name", m_name);
    SERI::stream(c, "Variable", m_variable);
    SERI::stream(c, "PollingTimeMs", m_pollingTimeMs);
}

// Uses the first kind that resolve has set. getSpeed's outcome is not examined, so a speed input
// counts as read. A failed read leaves the variable as it was.
bool CCmdIOPInputToVariablePermanently::readAndPublish()
{
    std::int32_t reading = 0;
    bool read = false;
    if (m_digital != nullptr) {
        read = m_digital->getValue(reading);
    } else if (m_analog != nullptr) {
        read = m_analog->getValue(reading, 1);
    } else if (m_position != nullptr) {
        read = m_position->getPosition(reading);
    } else if (m_speed != nullptr) {
        bool unused = false;
        m_speed->getSpeed(reading, unused);
        read = true;
    }
    // The step through the unsigned type makes a reading of -1 appear as 4294967295.
    if (read) setVariable(static_cast<double>(static_cast<std::uint32_t>(reading)));
    return read;
}

void CCmdIOPInputToVariablePermanently::execute()
{
    if (m_active) {
        notifySuccessful();
        return;
    }
    // Set before takePeriod begins to observe, since isPeriodChange ignores changes while this is
    // false.
    m_active = true;
    if (!readAndPublish()) {
        failUnread();
        return;
    }
    std::int32_t period = 0;
    if (!takePeriod(period)) return;
    if (period > 0) {
        if (!startPolling(period)) {
            notifyFailed();
            return;
        }
    } else if (period < 0) {
        startInterrupts();
    }
    notifySuccessful();
}

void CCmdIOPInputToVariablePermanently::doTerminate()
{
    // Observing ends first, so a change of the period variable can no longer restart what the next
    // steps stop.
    stopObserving();
    stopPolling();
    m_active = false;
    stopInterrupts();
}

// Timer and edges exclude each other: the new sign selects one and the other is stopped. Zero
// stops both and leaves the last reading in the variable.
void CCmdIOPInputToVariablePermanently::onVariableChanged(const std::string& name, double value)
{
    if (!isPeriodChange(name)) return;
    stopPolling();
    if (value > 0.0) {
        stopInterrupts();
        const std::int64_t period = truncated(value);
        // Too large a period is replaced by the first one startPolling refuses. A plain cast could
        // wrap to an acceptable number: 4294968296 would become 1000.
        startPolling(period > kMaxPeriodMs ? static_cast<std::int32_t>(kMaxPeriodMs + 1) : static_cast<std::int32_t>(period));
    } else if (value < 0.0) {
        startInterrupts();
    } else {
        stopInterrupts();
    }
}

// A receiver that stays in m_receiver is a registered one: a refused registration drops it again,
// and a second call returns early.
void CCmdIOPInputToVariablePermanently::startInterrupts()
{
    if (m_digital == nullptr || m_receiver != nullptr) return;
    m_receiver = std::make_unique<CInterruptReceiver>(*this, getSession()->getThread());
    if (!m_digital->setInterruptCB(m_receiver.get())) m_receiver.reset();
}

// The input must forget the receiver before it is freed. A receiver exists just for a digital
// input, so m_digital needs no check here.
void CCmdIOPInputToVariablePermanently::stopInterrupts()
{
    if (m_receiver == nullptr) return;
    m_digital->removeInterruptCB(m_receiver.get());
    m_receiver.reset();
}

// Input ties variable

void CCmdIOPInputTiesVariablePermanently::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Name", m_name);
    SERI::stream(c, "Variable", m_variable);
    SERI::stream(c, "PollingTimeMs", m_pollingTimeMs);
    SERI::stream(c, "InitialValue", m_value);
    SERI::stream(c, "RangeMin", m_rangeMin);
    SERI::stream(c, "RangeMax", m_rangeMax);
}

// Takes the input's range along with the lookup, as update needs it to know where the counter
// wraps. The speed kind is left out because no range is set for it here.
void CCmdIOPInputTiesVariablePermanently::doReset()
{
    if (m_digital != nullptr) return;
    resolve(false);
    if (m_digital != nullptr || m_analog != nullptr) {
        INumericIOPoint* numeric = m_digital != nullptr ? static_cast<INumericIOPoint*>(m_digital) : m_analog;
        m_inputMin = numeric->getRangeMin();
        m_inputMax = numeric->getRangeMax();
    } else if (m_position != nullptr) {
        m_inputMin = 0;
        m_inputMax = kPositionMax;
    }
}

bool CCmdIOPInputTiesVariablePermanently::readRaw(std::int32_t& raw)
{
    if (m_digital != nullptr) return m_digital->getValue(raw);
    if (m_analog != nullptr) return m_analog->getValue(raw, 3);
    if (m_position != nullptr) return m_position->getPosition(raw);
    return false;
}

// A failed read leaves m_lastRaw alone, so the movement is counted at the next good one. The
// variable is set even without a change, which overwrites what a script stored there.
void CCmdIOPInputTiesVariablePermanently::update()
{
    std::int32_t raw = 0;
    if (!readRaw(raw)) return;
    if (raw != m_lastRaw) {
        // The shorter way round the wrap is taken as the movement. With positions 0 to 143, span
        // is 144 and half 72: from 140 to 3, d is -137, then 7; from 3 to 140 it is 137, then -7.
        // Exactly half a span counts as forward, so for a range of 0 to 1 both edges add 1. The
        // 64-bit type holds the span of a full 32-bit range.
        std::int64_t d = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw) - static_cast<std::uint32_t>(m_lastRaw));
        const std::int64_t span = static_cast<std::int64_t>(m_inputMax) - m_inputMin + 1;
        const std::int64_t half = span / 2;
        if (d < 0) d += span;
        if (d > half) d -= span;
        m_value += static_cast<double>(d);
        // The excess is dropped rather than remembered, so a movement back from a limit takes
        // effect at once.
        if (m_value > m_rangeMax) {
            m_value = m_rangeMax;
        } else if (m_value < m_rangeMin) {
            m_value = m_rangeMin;
        }
    }
    setVariable(m_value);
    m_lastRaw = raw;
}

void CCmdIOPInputTiesVariablePermanently::execute()
{
    if (m_active) {
        notifySuccessful();
        return;
    }
    m_active = true;
    // The first raw value is the baseline, so the update that follows adds just what the input
    // moved between the two reads, not its absolute position.
    if (!readRaw(m_lastRaw)) {
        failUnread();
        return;
    }
    update();
    std::int32_t period = 0;
    if (!takePeriod(period)) return;
    // A negative period starts nothing here, the same as 0: this command has no edge mode.
    if (period > 0 && !startPolling(period)) {
        notifyFailed();
        return;
    }
    notifySuccessful();
}

void CCmdIOPInputTiesVariablePermanently::doTerminate()
{
    stopObserving();
    stopPolling();
    m_active = false;
}

// m_value and m_lastRaw survive a pause in polling, so the first tick afterwards adds the net
// change since then, folded to at most half a span.
void CCmdIOPInputTiesVariablePermanently::onVariableChanged(const std::string& name, double value)
{
    if (!isPeriodChange(name)) return;
    stopPolling();
    if (value > 0.0) {
        const std::int64_t period = truncated(value);
        startPolling(period > kMaxPeriodMs ? static_cast<std::int32_t>(kMaxPeriodMs + 1) : static_cast<std::int32_t>(period));
    }
}

}  // namespace IOPI
