/*
 * Waits for a mode change after a confirmation and asks for one itself when none comes. The
 * receive methods only post events; the tables in CChart decide what each means in the current
 * state, and the chart calls back into scheduleWait, cancelWait and requestServiceIdle. m_timeout
 * ties the two tables together: it is set on entering kUserConfirmed and is also the trigger that
 * leads on to kSystemModeNotReset.
 */
#include "ui/UICSrc/CTestModeHandler.h"

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"

namespace UICSrc {

using CTestModeHandler = CUICSrcApp::CTestModeHandler;

struct CTestModeHandler::CChart : OXF::OMChartOf<CTestModeHandler, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kWaitingForUserConfirmation, kRoot},
        {kUserConfirmed,              kRoot},
        {kSystemModeNotReset,         kRoot},
    };
    // Both ways out of kUserConfirmed run the exit action, so a mode change within the 150 ms also
    // ends the wait.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state         entry             exit
        {kUserConfirmed, &S::scheduleWait, &S::cancelWait},
    };
    // A second confirmation in kUserConfirmed has no row, so it does not restart the wait.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                     trigger                                    guard  actions                 target
        {kWaitingForUserConfirmation, toUserConfirmed_CTestModeHandler_Event,    {},    {},                     kUserConfirmed},
        {kUserConfirmed,              &S::m_timeout,                             {},    {},                     kSystemModeNotReset},
        {kUserConfirmed,              toChangeSystemMode_CTestModeHandler_Event, {},    {},                     kWaitingForUserConfirmation},
        {kSystemModeNotReset,         OXF::OMCompletion,                         {},    &S::requestServiceIdle, kWaitingForUserConfirmation},
    };
};

CTestModeHandler::CTestModeHandler(OXF::OMThread* thread) : OMTableReactive(thread)
{
    makeChart(CChart::table());
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CTestModeHandler::~CTestModeHandler()
{
    leaveAll();
    cancelTimeout(m_timeout);
    // post queues events that name this object as their destination, so those still pending must
    // go before it does.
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

bool CTestModeHandler::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // Clearing the pointer keeps a later cancelTimeout off a destroyed timeout.
    if (timeout != m_timeout) return false;
    m_timeout = nullptr;
    return true;
}

void CTestModeHandler::scheduleWait()
{
    m_timeout = scheduleTimeout(kConfirmationTimeoutMs, nullptr);
}

void CTestModeHandler::cancelWait()
{
    cancelTimeout(m_timeout);
}

void CTestModeHandler::requestServiceIdle()
{
    MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender::send(kServiceRunMode, kIdleSubMode);
}

}  // namespace UICSrc
