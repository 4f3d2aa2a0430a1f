/*
 * Turns messages from the bus into calls on the machine controller. initialize starts the
 * behaviour, marks the accepted kinds and then subscribes; from there each handler passes one
 * request on, with the initial mode going to the startup investigator instead. Changes in the
 * history set come back through notifyChanged and are saved.
 */
#include "machine/MAC/CMessageBusClient.h"

#include "framework/TCSI/Assertion.h"
#include "interfaces/MACI/IMachineController.h"
#include "machine/MAC/CStartupModeInvestigator.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "system/SYM/EndReason.h"

namespace MAC {

CMessageBusClient::CMessageBusClient(const std::string& name, MACI::IMachineController* controller,
                                     OXF::OMThread* thread)
    : CMsgBusClient(thread), m_name(name), m_controller(controller), m_historySet(kHistorySetName), m_managerSet(name)
{
    QEL_ASSERT(thread != nullptr && controller != nullptr);
    m_historySet.addCallback(this);
}

bool CMessageBusClient::resolveRelations()
{
    return MSBI::IMsgBusMGR::getInstance() != nullptr;
}

bool CMessageBusClient::readConfiguration()
{
    // The manager set is not loaded when the history set fails.
    return m_historySet.load() && m_managerSet.load();
}

void CMessageBusClient::initialize(const SYMI::CConfirmationTokenPtr& token)
{
    if (!startBehavior()) {
        token->fail();
        return;
    }
    // The kinds are marked before subscribing, so the client is ready for them when the first
    // message arrives. A new handler needs its kind in this list.
    for (const MSBI::EMsgKind kind :
         {MSBI::kMsgEnterInitialMode, MSBI::kMsgEnterSetupMode, MSBI::kMsgEnterServiceMode, MSBI::kMsgEnterProductionTestMode,
          MSBI::kMsgEnterPreviousRunMode, MSBI::kMsgEnterStitchRegulatorMode, MSBI::kMsgTerminateSystem,
          MSBI::kMsgAllowChangeRunMode}) {
        setAccepting(kind, true);
    }
    subscribe(kBusPriority);
}

// The token is not kept, as there is nothing to wait for after unsubscribing.
void CMessageBusClient::prepareTerminate(const SYMI::CConfirmationTokenPtr&)
{
    unsubscribe();
}

void CMessageBusClient::onMsgAllowChangeRunMode(const MSBI::CMsgAllowChangeRunMode& message)
{
    m_controller->allowChangeRunMode(message.isAllowed());
}

void CMessageBusClient::onMsgEnterInitialMode(const MSBI::CMsgEnterInitialMode&)
{
    // Without an investigator the message has no effect.
    if (m_investigator != nullptr) m_investigator->enterInitialMode();
}

void CMessageBusClient::onMsgEnterPreviousRunMode(const MSBI::CMsgEnterPreviousRunMode&)
{
    m_controller->changeToPreviousRunMode();
}

void CMessageBusClient::onMsgEnterProductionTestMode(const MSBI::CMsgEnterProductionTestMode& message)
{
    m_controller->changeToProductionTest(message.getSubMode());
}

void CMessageBusClient::onMsgEnterServiceMode(const MSBI::CMsgEnterServiceMode& message)
{
    m_controller->changeToService(message.getSubMode());
}

void CMessageBusClient::onMsgEnterSetupMode(const MSBI::CMsgEnterSetupMode& message)
{
    m_controller->changeToSetup(message.getSubMode());
}

void CMessageBusClient::onMsgEnterStitchRegulatorMode(const MSBI::CMsgEnterStitchRegulatorMode& message)
{
    m_controller->changeToStitchRegulator(message.getSubMode());
}

void CMessageBusClient::onMsgTerminateSystem(const MSBI::CMsgTerminateSystem&)
{
    // Noted before terminate, so the reason is on record when the end begins.
    SYM::noteEndReason("the machine controller was asked to end the system (CMsgTerminateSystem)");
    m_controller->terminate();
}

void CMessageBusClient::notifyChanged(const MMU::CRcPtr<PARI::CParameter>&)
{
    // The set is saved as a whole, whichever parameter changed.
    m_historySet.save();
}

}  // namespace MAC
