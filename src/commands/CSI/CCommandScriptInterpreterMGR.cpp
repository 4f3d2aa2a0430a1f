/*
 * Ties the script interpreter's life to the steps of the subsystem manager. The create step makes
 * it, the resolve step opens its ports, the initialise step starts its statecharts,
 * prepare-terminate sends the event after which it drops all others, and terminate deletes it. The
 * steps share m_interpreter, and those in between check that it is set.
 */
#include "commands/CSI/CCommandScriptInterpreterMGR.h"

#include "commands/CSI/CCommandScriptInterpreter.h"
#include "commands/CSI/CSIEvents.h"
#include "commands/CSI/TraceChannel.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"
#include "system/SYMI/CSubSystemInstance.h"

namespace CSI {

namespace {
constinit SYMI::CSubSystemInstance<CCommandScriptInterpreterMGR> s_instance;
}

CCommandScriptInterpreterMGR::CCommandScriptInterpreterMGR() = default;

CCommandScriptInterpreterMGR::~CCommandScriptInterpreterMGR()
{
    s_instance.clear(this);
    // Null after doTerminate(), so this deletes something only when that step did not run.
    delete m_interpreter;
}

void CCommandScriptInterpreterMGR::setThreadOwner(CCommandScriptInterpreterMGR* manager)
{
    s_instance.set(manager);
}

CCommandScriptInterpreterMGR* CCommandScriptInterpreterMGR::getInstance()
{
    return s_instance.get();
}

void CCommandScriptInterpreterMGR::doCreateSubSystem()
{
    QEL_ASSERT(m_interpreter == nullptr);
    m_interpreter = new CCommandScriptInterpreter(getThread());
}

bool CCommandScriptInterpreterMGR::doResolveRelations()
{
    QEL_ASSERT(m_interpreter != nullptr);
    SPDI::ISerialProtokollMGR* protocol = SPDI::ISerialProtokollMGR::getInstance();
    if (protocol == nullptr) {
        QEL_TRACE(CSI::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "no serial protocol for the script interpreter");
        return false;
    }
    return m_interpreter->open(*protocol);
}

void CCommandScriptInterpreterMGR::doInitialize(TokenPtr token)
{
    QEL_ASSERT(m_interpreter != nullptr);
    // The failure is reported through the token because this step has no return value.
    if (!m_interpreter->startBoth()) token->fail();
}

void CCommandScriptInterpreterMGR::doPrepareTerminate(TokenPtr)
{
    QEL_ASSERT(m_interpreter != nullptr);
    auto* event = new evCSIdoPrepareTerminate;
    const bool queued = m_interpreter->send(event);
    // An event that was not queued still belongs to this method and is deleted before the check
    // fails.
    if (!queued) delete event;
    QEL_ASSERT(queued);
}

void CCommandScriptInterpreterMGR::doTerminate()
{
    delete m_interpreter;
    m_interpreter = nullptr;
}

}  // namespace CSI
