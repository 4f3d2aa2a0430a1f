/*
 * Runs the script commands that change, await or test the system mode. A command reads the kept
 * mode first and, where it must wait, creates a CModeReceiver that passes mode changes and, if
 * asked, refusals back to it. Mode names are turned into numbers by resolve for the change command
 * and into a filter by doPrepare for the checking ones.
 */
#include "interfaces/MACI/ModeCommands.h"

#include "commands/CMDI/CCmdSession.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/TraceLevels.h"
#include "system/SYM/CSystemMGR.h"
#include "system/SYMI/RunModes.h"

namespace MACI {

// Both bases start unsubscribed, so no message can arrive before m_command and m_refusals are set.
CModeReceiver::CModeReceiver(IModeAnswerCB* command, bool refusals)
    : CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver(NotSubscribed{}),
      CMsgMACRequestedSystemModeNotSet::CMsgMACRequestedSystemModeNotSetReceiver(NotSubscribed{}),
      m_command(command), m_refusals(refusals)
{
    QEL_ASSERT(command != nullptr);
}

void CModeReceiver::subscribe()
{
    CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver::subscribe();
    if (m_refusals) CMsgMACRequestedSystemModeNotSet::CMsgMACRequestedSystemModeNotSetReceiver::subscribe();
}

void CModeReceiver::receive(const CMsgMACSystemModeChanged& message)
{
    m_command->onModeChanged(message.getRunMode(), message.getSubMode());
}

void CModeReceiver::receive(const CMsgMACRequestedSystemModeNotSet& message)
{
    if (m_refusals) m_command->onModeRefused(message.getRunMode(), message.getSubMode());
}

CModeCmd::~CModeCmd() = default;

void CModeCmd::listen(bool refusals)
{
    // The refusals choice counts only when the receiver is made; a later call with another value
    // changes nothing until stopListening.
    if (m_receiver == nullptr) m_receiver = MSGI::makeSubscribed<CModeReceiver>(this, refusals);
}

void CModeCmd::stopListening()
{
    m_receiver.reset();
}

CCmdMACChangeSystemMode::CCmdMACChangeSystemMode(std::int32_t runMode, std::int32_t subMode)
{
    // A number without a text also leaves the name empty, which resolve reads as keeping the
    // current mode.
    if (runMode != SYMI::LAST_RUNMODE) {
        if (const char* name = SYMI::getRunModeText(runMode)) m_runMode = name;
    }
    if (subMode != SYMI::LAST_SUBMODE) {
        if (const char* name = SYMI::getSubModeText(subMode)) m_subMode = name;
    }
}

void CCmdMACChangeSystemMode::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "RunMode", m_runMode);
    SERI::stream(c, "SubMode", m_subMode);
}

bool CCmdMACChangeSystemMode::resolve(std::int32_t& runMode, std::int32_t& subMode) const
{
    // An empty name or "*" keeps the current part: in mode (0, 0), a run-mode name with id 1 and
    // sub-mode "*" give (1, 0). Both names are checked even if the first fails, so each bad one is
    // traced; on false the outputs may be partly changed.
    CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    bool resolved = true;
    if (!m_runMode.empty() && m_runMode != "*") {
        const std::int32_t id = SYMI::getRunModeId(m_runMode);
        if (id >= 0 && id < SYMI::LAST_RUNMODE) {
            runMode = id;
        } else {
            trace("RunMode: " + m_runMode + " is not valid RunMode!", TCSI::Level::Error);
            resolved = false;
        }
    }
    if (!m_subMode.empty() && m_subMode != "*") {
        const std::int32_t id = SYMI::getSubModeId(m_subMode, false);
        if (id >= 0 && id < SYMI::LAST_SUBMODE) {
            subMode = id;
        } else {
            trace("SubMode: " + m_subMode + " is not valid SubMode!", TCSI::Level::Error);
            resolved = false;
        }
    }
    return resolved;
}

void CCmdMACChangeSystemMode::execute()
{
    m_retries = 0;
    std::int32_t runMode = 0, subMode = 0;
    if (!resolve(runMode, subMode)) {
        notifyFailed();
        return;
    }
    std::int32_t currentRun = 0, currentSub = 0;
    CMsgMACSystemModeChanged::getCurrentSystemMode(currentRun, currentSub);
    // Already in the target mode: succeeds without sending a request.
    if (runMode == currentRun && subMode == currentSub) {
        notifySuccessful();
        return;
    }
    // Listening starts before the request goes out, so that a quick answer is not missed.
    listen(true);
    m_sender.send(runMode, subMode);
}

void CCmdMACChangeSystemMode::onModeChanged(std::int32_t runMode, std::int32_t subMode)
{
    if (!isRunning()) return;
    std::int32_t targetRun = 0, targetSub = 0;
    // The target is resolved afresh, so an open part is filled from the mode kept now, not the one
    // at execute. Other modes passed through on the way are ignored.
    if (resolve(targetRun, targetSub) && targetRun == runMode && targetSub == subMode) notifySuccessful();
}

// The first refusal of the target starts the repetitions; later ones are their echoes.
void CCmdMACChangeSystemMode::onModeRefused(std::int32_t runMode, std::int32_t subMode)
{
    if (!isRunning()) return;
    std::int32_t targetRun = 0, targetSub = 0;
    if (resolve(targetRun, targetSub) && targetRun == runMode && targetSub == subMode && m_retries == 0) {
        startTimeout(kRetryMs);
    }
}

void CCmdMACChangeSystemMode::onTimeout()
{
    // Timeouts 1 to 9 send the request again and the 10th fails the command, about 10 x 200 ms = 2
    // s after the refusal that started the timer.
    if (++m_retries >= kMaxTries) {
        notifyFailed();
        return;
    }
    std::int32_t runMode = 0, subMode = 0;
    if (!resolve(runMode, subMode)) {
        notifyFailed();
        return;
    }
    m_sender.send(runMode, subMode);
    startTimeout(kRetryMs);
}

SYMI::CRunModeFilter modeFilter(const std::string& runModes, const std::string& subModes)
{
    SYMI::CRunModeFilter filter;
    filter.setRunModes(runModes);
    filter.setSubModes(subModes);
    return filter;
}

bool inModeFilter(const SYMI::CRunModeFilter& filter, std::int32_t runMode, std::int32_t subMode)
{
    return filter.containsRunMode(runMode) && filter.containsSubMode(subMode);
}

void CModeFilterCmd::doPrepare()
{
    // The filter is built from the name lists here, so inFilter gives a meaningful answer only
    // after preparation.
    m_filter = modeFilter(m_runMode, m_subMode);
}

bool CModeFilterCmd::inFilter(std::int32_t runMode, std::int32_t subMode) const
{
    return inModeFilter(m_filter, runMode, subMode);
}

void CCmdMACCheckSystemModeToVariable::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "RunMode", m_runMode);
    SERI::stream(c, "SubMode", m_subMode);
    SERI::stream(c, "Variable", m_variable);
    SERI::stream(c, "Permanent", m_permanent);
}

void CCmdMACCheckSystemModeToVariable::execute()
{
    std::int32_t runMode = 0, subMode = 0;
    CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    // A permanent command reports success below like any other, but its receiver stays until
    // doTerminate deletes it.
    if (m_permanent) listen(false);
    store(runMode, subMode);
    notifySuccessful();
}

void CCmdMACCheckSystemModeToVariable::onModeChanged(std::int32_t runMode, std::int32_t subMode)
{
    // No isRunning check, unlike in CCmdMACChangeSystemMode: permanent updates arrive after the
    // command has reported success.
    store(runMode, subMode);
}

void CCmdMACCheckSystemModeToVariable::store(std::int32_t runMode, std::int32_t subMode)
{
    // Without a session nothing is written, and execute still succeeds.
    if (CMDI::CCmdSession* session = getSession()) {
        session->getVariableContext(true)->setVariable(m_variable, inFilter(runMode, subMode) ? 1.0 : 0.0);
    }
}

void CCmdMACCheckSubSystemRegistered::execute()
{
    // Asks once and answers at once; it does not wait for a later registration.
    if (SYM::CSystemMGR::isRegistered(m_name)) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

}  // namespace MACI
