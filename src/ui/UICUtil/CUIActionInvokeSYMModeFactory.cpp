/*
 * Turns requests for a system mode change into action objects whose kind decides, at execution,
 * what is sent. The create functions share one helper that sets the kind; only the change to a
 * given mode stores a run mode and sub-mode as well. Some kinds post through the static bus helper
 * of CUIActionMsg, the others through the two inherited senders.
 */
#include "ui/UICUtil/CUIActionInvokeSYMModeFactory.h"

#include "messaging/MSBI/RunModeMessages.h"
#include "system/SYM/EndReason.h"
#include "ui/UICUtil/CUIActionMsg.h"

namespace UICUtil {

namespace {

using CAction = CUIActionInvokeSYMModeFactory::CUIActionInvokeSYMMode;

CAction* make(std::uint32_t kind)
{
    auto* action = new CAction;
    action->setKind(kind);
    return action;
}

}  // namespace

void CAction::execute(float)
{
    switch (m_kind) {
    case kEnterInitialMode: CUIActionMsg::sendOnBus(new MSBI::CMsgEnterInitialMode); break;
    // The base is spelled out because both sender bases have a send, so the bare name would be
    // ambiguous.
    case kChangeSystemMode: MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender::send(m_runMode, m_subMode); break;
    case kChangeToPreviousSystemMode: MACI::CMsgMACChangeToPreviousSystemMode::CMsgMACChangeToPreviousSystemModeSender::send(); break;
    case kEnterPreviousRunMode: CUIActionMsg::sendOnBus(new MSBI::CMsgEnterPreviousRunMode); break;
    case kTerminateSystem:
        // Noted before the message is posted, so the reason is on record when the shutdown begins.
        SYM::noteEndReason("the display's function that ends the system was touched");
        CUIActionMsg::sendOnBus(new MSBI::CMsgTerminateSystem);
        break;
    default: break;
    }
}

CAction* CUIActionInvokeSYMModeFactory::createEnterInitialMode()
{
    return make(CAction::kEnterInitialMode);
}

CAction* CUIActionInvokeSYMModeFactory::createChangeSystemMode(std::int32_t runMode, std::int32_t subMode)
{
    CAction* action = make(CAction::kChangeSystemMode);
    action->setRunMode(runMode);
    action->setSubMode(subMode);
    return action;
}

CAction* CUIActionInvokeSYMModeFactory::createChangeToPreviousSystemMode()
{
    return make(CAction::kChangeToPreviousSystemMode);
}

CAction* CUIActionInvokeSYMModeFactory::createEnterPreviousRunMode()
{
    return make(CAction::kEnterPreviousRunMode);
}

CAction* CUIActionInvokeSYMModeFactory::createTerminateSystem()
{
    return make(CAction::kTerminateSystem);
}

bool CUIActionInvokeSYMModeFactory::connect()
{
    return CUIActionMsg::checkBus("CUIActionInvokeSYMModeFactory");
}

void CUIActionInvokeSYMModeFactory::terminate()
{
    // The factory must therefore come from new, and nothing may touch it after this call.
    delete this;
}

}  // namespace UICUtil
