/*
 * Links the thread-tension commands to session variables and to the stepper's state messages. The
 * variable move reads its target from the session and stores the reached position there, the push
 * takes its position from the last state, and the tension command waits for a matching state or
 * its timeout.
 */
#include "interfaces/TTAI/ThreadTensionCommands.h"

#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/VariableOrLiteral.h"
#include "framework/TCSI/TraceLevels.h"

namespace TTAI {

bool CCmdTTAStepperMoveToVariable::findTarget(std::int32_t& target)
{
    double value = 0.0;
    if (!CMDI::readVariableOrFloat(getSession(), m_positionSteps, value) || !AXIS::truncateToSteps(value, target)) {
        trace(AXIS::notDefinedText(m_positionSteps), TCSI::Level::Error);
        return false;
    }
    return true;
}

void CCmdTTAStepperMoveToVariable::reached(const CMsgTTAStepperStateChanged& state)
{
    CMDI::CCmdSession::CVariableContext* variables = getSession()->getVariableContext(false);
    double old = 0.0;
    // Only a variable that already exists is updated; text that was a plain number names none, so
    // nothing is stored.
    if (variables != nullptr && variables->getVariable(m_positionSteps, old)) {
        variables->setVariable(m_positionSteps, state.position().getValue());
    }
}

bool CCmdTTAStepperPushPosition::currentPosition(std::int32_t& steps)
{
    const MMU::CRcPtrConst<CMsgTTAStepperStateChanged> last = CMsgTTAStepperStateChanged::getLastMessage();
    if (last.isNull()) {
        trace("TTA Stepper not yet initialized", TCSI::Level::Error);
        return false;
    }
    if (last->position().isNull()) {
        trace("Current Position is not available", TCSI::Level::Error);
        return false;
    }
    steps = last->position().getValue();
    return true;
}

void CCmdTTASetThreadTension::execute()
{
    // Zero fails before anything is sent; a negative value sends but starts no timer, so only a
    // matching state ends the wait.
    if (m_timeOut == 0) {
        notifyFailed();
        return;
    }
    // Subscribing before sending keeps a quick answer from being missed.
    m_states.subscribe();
    m_sender.send(m_threadTension);
    if (m_timeOut > 0) startTimeout(m_timeOut);
}

void CCmdTTASetThreadTension::onTimeout()
{
    m_states.unsubscribe();
    notifyFailed();
}

void CCmdTTASetThreadTension::onState(const CMsgTTAStepperStateChanged& state)
{
    if (!isRunning() || state.getTensionState() != m_threadTension) return;
    m_states.unsubscribe();
    notifySuccessful();
}

}  // namespace TTAI
