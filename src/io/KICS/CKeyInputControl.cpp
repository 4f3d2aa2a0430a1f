/*
 * Sends one key-state message for each simulated key event, with true for a press and false for a
 * release, and passes the key on unchanged. The constructor gives the base the two message kinds
 * to listen for.
 */
#include "io/KICS/CKeyInputControl.h"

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

}  // namespace KICS
