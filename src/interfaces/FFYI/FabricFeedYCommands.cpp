/*
 * Runs the feed Y commands against the last CMsgFFYWorkFeedStateChanged. Each execute ends in one
 * success or one failure, and none waits for the driver to act on what was sent.
 */
#include "interfaces/FFYI/FabricFeedYCommands.h"

#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/VariableOrLiteral.h"
#include "framework/TCSI/TraceLevels.h"

namespace FFYI {

namespace {

// The position in steps of the last state; false (traced by the command, with the texts that
// name it) without one.
bool currentSteps(CMDI::ICmd& command, const std::string& prefix, std::int32_t& steps)
{
    // The pointer is held for the whole function, so both checks and the value come from the same
    // state.
    const MMU::CRcPtrConst<CMsgFFYWorkFeedStateChanged> last = CMsgFFYWorkFeedStateChanged::getLastMessage();
    if (last.isNull()) {
        command.trace(prefix + "current position is unknown", TCSI::Level::Error);
        return false;
    }
    if (last->position().isNull()) {
        command.trace(prefix + "no valid current position", TCSI::Level::Error);
        return false;
    }
    steps = last->position().getValue();
    return true;
}

}  // namespace

void CCmdFFYIsReverseFeed::execute()
{
    std::int32_t steps = 0;
    // Strictly below zero: -1 succeeds and 0 fails. An unknown position also fails, so a failure
    // does not prove forward feed.
    if (currentSteps(*this, "CCmdFFYIsReverseFeed: ", steps) && steps < 0) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

bool CCmdFFYPushPosition::currentPosition(std::int32_t& steps)
{
    return currentSteps(*this, "CCmdFFYPushPosition: ", steps);
}

void CCmdFFYPopPosition::execute()
{
    // The stack belongs to the session, so push and pop must run in the same one.
    auto* context = getSession()->findContext<CCmdFFYPushPosition::CFFYPositionContext>();
    if (context == nullptr) {
        failWith("No Position-Context available. Missing CCmdFFYPushPositionMm");
        return;
    }
    if (!context->pop(m_popped)) {
        failWith("FFYPopPosition: No Position on Stack");
        return;
    }
    const MMU::CRcPtrConst<CMsgFFYWorkFeedStateChanged> last = CMsgFFYWorkFeedStateChanged::getLastMessage();
    // With 40 popped and 40 as the last position nothing is sent; with 38, or no known position,
    // the move goes out. The entry has left the stack either way.
    const bool there = !last.isNull() && !last->position().isNull() && last->position().getValue() == m_popped;
    if (!there) m_sender.send(m_popped, m_behavior);
    notifySuccessful();
}

void CCmdFFYMoveToVariableMm::execute()
{
    double mm = 0.0;
    // The text may be a variable or a literal number; if neither can be read, nothing is sent.
    if (!CMDI::readVariableOrFloat(getSession(), m_positionMm, mm)) {
        failWith(AXIS::notDefinedText(m_positionMm));
        return;
    }
    m_sender.send(static_cast<float>(mm));
    notifySuccessful();
}

void CCmdFFYWorkFeedMmToVariable::execute()
{
    const MMU::CRcPtrConst<CMsgFFYWorkFeedStateChanged> last = CMsgFFYWorkFeedStateChanged::getLastMessage();
    if (last.isNull()) {
        failWith("current position is unknown");
    } else if (last->getWorkFeedMm().isNull()) {
        failWith(" no valid current position");
    } else {
        getSession()->getVariableContext(true)->setVariable(m_workFeedMm, last->getWorkFeedMm().getValue());
        notifySuccessful();
    }
}

}  // namespace FFYI
