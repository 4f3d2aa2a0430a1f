#include "ui/UICSrc/CTestModeHandler.h"

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"

namespace UICSrc {

using CTestModeHandler = CUICSrcApp::CTestModeHandler;

struct CTestModeHandler::CStates {
    explicit CStates(CTestModeHandler& owner)
        : root(owner, kRoot), waiting(owner, kWaitingForUserConfirmation, &root, &root),
          confirmed(owner, kUserConfirmed, &root, &root), notReset(owner, kSystemModeNotReset, &root, &root)
    {
    }
    OXF::OMComponentStateOf<CTestModeHandler> root;
    OXF::OMLeafStateOf<CTestModeHandler> waiting;
    OXF::OMLeafStateOf<CTestModeHandler> confirmed;
    OXF::OMLeafStateOf<CTestModeHandler> notReset;
};

CTestModeHandler::CTestModeHandler(OXF::OMThread* thread) : OMReactive(thread), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CTestModeHandler::~CTestModeHandler()
{
    leaveAll();
    cancelTimeout(m_timeout);
    cancelEvents();
}

void CTestModeHandler::post(EEvent id)
{
    OMReactive::send(new OXF::OMEvent(id, this));
}

void CTestModeHandler::receive(const MACI::CMsgMACChangeSystemMode&)
{
    post(toChangeSystemMode_CTestModeHandler_Event);
}

void CTestModeHandler::receive(const SRCI::CMsgSRCTestUserConfirmed&)
{
    post(toUserConfirmed_CTestModeHandler_Event);
}

bool CTestModeHandler::isIn(EState state) const
{
    const OXF::OMState* states[] = {&m_states->root, &m_states->waiting, &m_states->confirmed, &m_states->notReset};
    return states[state]->isIn();
}

bool CTestModeHandler::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_timeout) return false;
    m_timeout = nullptr;
    return true;
}

void CTestModeHandler::entryAction(int state)
{
    if (state == kUserConfirmed) m_timeout = scheduleTimeout(kConfirmationTimeoutMs, nullptr);
    if (state == kSystemModeNotReset) incNullConfig();
}

void CTestModeHandler::exitAction(int state)
{
    if (state == kUserConfirmed) cancelTimeout(m_timeout);
    if (state == kSystemModeNotReset) decNullConfig();
}

int CTestModeHandler::defaultTransition(int)
{
    return m_states->waiting.enterDefault();
}

int CTestModeHandler::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    CStates& s = *m_states;
    switch (state) {
    case kWaitingForUserConfirmation:
        if (!event->isTypeOf(toUserConfirmed_CTestModeHandler_Event)) break;
        s.waiting.exitState();
        s.confirmed.enterDefault();
        return eventConsumed;
    case kUserConfirmed:
        if (event->isTypeOf(OXF::OMTimeoutEventId) && event == m_timeout) {
            s.confirmed.exitState();
            s.notReset.enterDefault();
            return eventConsumed;
        }
        if (!event->isTypeOf(toChangeSystemMode_CTestModeHandler_Event)) break;
        s.confirmed.exitState();
        s.waiting.enterDefault();
        return eventConsumed;
    case kSystemModeNotReset:
        if (!event->isTypeOf(OXF::OMNullEventId)) break;
        s.notReset.exitState();
        MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender::send(kServiceRunMode, kIdleSubMode);
        s.waiting.enterDefault();
        return eventConsumed;
    default: break;
    }
    return 0;
}

}  // namespace UICSrc
