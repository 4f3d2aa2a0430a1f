/*
 * Runs a script whenever a polled digital input changes to a configured value. The activator owns
 * a list of activations, made by type name through create. Each activation is a statechart bound
 * to the thread that constructs it: start connects the input and loads the script, a timer then
 * drives the polling, and stop returns it to idle.
 */
#include "emulator/PFE/CScriptActivator.h"

#include "commands/CMDI/CCmdExecuter.h"
#include "emulator/PFE/PFEEvents.h"
#include "emulator/PFE/TraceChannel.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "messaging/MSGI/ThreadLookup.h"
#include "serialisation/SERI/Serialize.h"

namespace PFE {

CScriptActivator::~CScriptActivator()
{
    for (CScriptActivation* activation : m_activations) delete activation;
}

void CScriptActivator::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ScriptActivations", m_activations, *this);
}

bool CScriptActivator::readConfiguration()
{
    return true;
}

SERI::IComplexType* CScriptActivator::create(const std::string& typeName)
{
    // The list holds a single item type; for any other name the caller gets null after an Error
    // line.
    if (typeName == CScriptActivation::kTypeName) return new CScriptActivation;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, ": no item of the type '", typeName,
              "'");
    return nullptr;
}

// The statechart as its rows: each poll leaves observing and enters it again, for the next
// 200 ms.
struct CScriptActivator::CScriptActivation::CChart : OXF::OMChartOf<CScriptActivation, CChart> {
    static constexpr OXF::OMStateNode states[] = {{kRoot}, {kIdle, kRoot}, {kObserving, kRoot}};
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state   entry              exit
        {kObserving, &S::schedulePoll,  &S::cancelPoll},
    };
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source  trigger               guard  actions       target
        {kIdle,      evPFEStart::eventId,  {},    &S::connect,  kObserving},
        {kObserving, &S::m_pollTimeout,    {},    &S::poll,     kObserving},
        {kObserving, evPFEStop::eventId,   {},    {},           kIdle},
    };
};

CScriptActivator::CScriptActivation::CScriptActivation()
    : OMTableReactive(MSGI::findCallingWorkerThread())
{
    // An activation must be constructed on a worker thread that the messaging knows, because its
    // events and timeouts are handled there.
    QEL_ASSERT(getThread() != nullptr);
    makeChart(CChart::table());
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CScriptActivator::CScriptActivation::CScriptActivation(std::string pointId, std::uint32_t value, std::string scriptName)
    : CScriptActivation()
{
    // The delegated constructor has already started the statechart. That does not matter for these
    // fields as long as they are set before start, since connect and poll read them only after
    // that event.
    m_pointId = std::move(pointId);
    m_value = value;
    m_scriptName = std::move(scriptName);
}

CScriptActivator::CScriptActivation::~CScriptActivation()
{
    cancelTimeout(m_pollTimeout);
    if (m_executer != nullptr) m_executer->terminate();
}

void CScriptActivator::CScriptActivation::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "PointId", m_pointId);
    SERI::stream(context, "Value", m_value);
    SERI::stream(context, "ScriptName", m_scriptName);
}

void CScriptActivator::CScriptActivation::start()
{
    // Only queued, so the input is not yet connected on return. A second start while observing
    // matches no row and changes nothing.
    auto* event = new evPFEStart;
    if (!send(event)) dropRefused(event, "script activation start");
}

void CScriptActivator::CScriptActivation::stop()
{
    auto* event = new evPFEStop;
    if (!send(event)) dropRefused(event, "script activation stop");
}

bool CScriptActivator::CScriptActivation::isObserving() const
{
    return isIn(kObserving);
}

void CScriptActivator::CScriptActivation::schedulePoll()
{
    m_pollTimeout = scheduleTimeout(kPollMs, nullptr);
}

void CScriptActivator::CScriptActivation::cancelPoll()
{
    cancelTimeout(m_pollTimeout);
}

bool CScriptActivator::CScriptActivation::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // Forgets the timer once the framework has destroyed it, so that a later cancelTimeout is not
    // given a stale pointer. False tells that the timeout is not the one held here.
    if (timeout != m_pollTimeout) return false;
    m_pollTimeout = nullptr;
    return true;
}

void CScriptActivator::CScriptActivation::connect()
{
    // Set before the lookup, so point and script are looked up only at the first start. A point
    // that was not found then is not searched for again after a stop and a new start.
    if (!m_connected) {
        m_connected = true;
        IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
        if (points != nullptr) m_input = IOPI::IDigitalInput::fromIOPoint(points->getIOPoint(m_pointId));
        if (m_input != nullptr) {
            m_input->startup();
            m_input->enable();
            m_executer = new CMDI::CCmdExecuter;
            if (!m_executer->loadScript(m_scriptName)) {
                QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "Script '", m_scriptName,
                          "' could not be loaded");
            }
        } else {
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "pointId '", m_pointId,
                      "' could not be resolved as IDigitalInput!");
        }
    }
    // Takes the present value as the baseline at every start. An input that already has the
    // configured value does not run the script; it has to leave that value and come back.
    if (m_input != nullptr) m_input->getValue(m_lastValue);
}

void CScriptActivator::CScriptActivation::poll()
{
    // Without an input the polling goes on but has no effect.
    if (m_input == nullptr) return;
    std::int32_t value = 0;
    m_input->getValue(value);
    // Only a change between two polls counts. With a baseline of 0 and a configured value of 1,
    // the polls 0, 1, 1, 0, 1 run the script at the second and the fifth; a pulse that falls
    // between two polls goes unnoticed.
    if (value == m_lastValue) return;
    m_lastValue = value;
    // Compared as unsigned, so an input of -1 matches a configured 4294967295.
    if (static_cast<std::uint32_t>(value) == m_value && m_executer != nullptr) m_executer->execute(nullptr, false);
}

}  // namespace PFE
