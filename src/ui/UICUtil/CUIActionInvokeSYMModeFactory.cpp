#include "ui/UICUtil/CUIActionInvokeSYMModeFactory.h"

#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "ui/UICUtil/TraceChannel.h"

namespace UICUtil {

namespace {

using CAction = CUIActionInvokeSYMModeFactory::CUIActionInvokeSYMMode;

MSBI::IMsgBus* bus()
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    return manager != nullptr ? manager->getMsgBus() : nullptr;
}

void sendOnBus(MSBI::IMsg* message)
{
    if (MSBI::IMsgBus* b = bus()) {
        b->send(message);
    } else {
        delete message;
    }
}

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
    case kEnterInitialMode: sendOnBus(new MSBI::CMsgEnterInitialMode); break;
    case kChangeSystemMode: MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender::send(m_runMode, m_subMode); break;
    case kChangeToPreviousSystemMode: MACI::CMsgMACChangeToPreviousSystemMode::CMsgMACChangeToPreviousSystemModeSender::send(); break;
    case kEnterPreviousRunMode: sendOnBus(new MSBI::CMsgEnterPreviousRunMode); break;
    case kTerminateSystem: sendOnBus(new MSBI::CMsgTerminateSystem); break;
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
    if (bus() != nullptr) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::FatalError, TCSI::Category::Default,
              "CUIActionInvokeSYMModeFactory: no MSBI::IMsgBusMGR available!");
    return false;
}

void CUIActionInvokeSYMModeFactory::terminate()
{
    delete this;
}

}  // namespace UICUtil
