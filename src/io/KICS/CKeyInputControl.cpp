#include "io/KICS/CKeyInputControl.h"

#include "framework/TCSI/Assertion.h"
#include "messaging/MSBI/SimulatorMessages.h"

namespace KICS {

QEL_DEFINE_POOL(evKICSTerminate, 8);
QEL_DEFINE_POOL(evKICSPrepareTerminate, 8);

CKeyInputControl::CKeyInputControl(OXF::OMThread* thread)
    : TListeningBusClient(thread, {MSBI::kMsgSimKeyPressed, MSBI::kMsgSimKeyReleased})
{
}

void CKeyInputControl::onMsgSimKeyPressed(const MSBI::CMsgSimKeyPressed& key)
{
    m_sender.send(key.getKey(), true);
}

void CKeyInputControl::onMsgSimKeyReleased(const MSBI::CMsgSimKeyReleased& key)
{
    m_sender.send(key.getKey(), false);
}

CKeyInputControlMGR::CKeyInputControlMGR()
{
    setSubSystemInfo("KICS", 1, 2, 3);
}

CKeyInputControlMGR::~CKeyInputControlMGR() = default;

void CKeyInputControlMGR::doCreateSubSystem()
{
    m_control = new CKeyInputControl(getThread());
}

bool CKeyInputControlMGR::doResolveRelations()
{
    return MSBI::isBusRunning();
}

void CKeyInputControlMGR::doInitialize(TokenPtr token)
{
    if (!m_control->startBehavior()) token->fail();
}

void CKeyInputControlMGR::doPrepareTerminate(TokenPtr)
{
    m_control->sendOrFail(new evKICSPrepareTerminate);
}

void CKeyInputControlMGR::doTerminate()
{
    m_control->sendOrFail(new evKICSTerminate);
    m_control = nullptr;
}

}  // namespace KICS
