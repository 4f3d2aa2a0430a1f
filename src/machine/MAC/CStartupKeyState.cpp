/*
 * Follows one virtual function of the key-code handler in a small statechart. initialize starts
 * the chart and registers this object as the callback; a report of the function queues an event
 * that moves NotPressed to Pressed, and the de-initialise event unregisters it again.
 */
#include "machine/MAC/CStartupKeyState.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/MAC/MACEvents.h"
#include "machine/MAC/TraceChannel.h"
#include "machine/VFM/CKeyCodeHandler.h"
#include "platform/Keyboard.h"

namespace MAC {

// The statechart as its rows.
struct CStartupKeyState::CChart : OXF::OMChartOf<CStartupKeyState, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {Working,       ROOT},
        {NotPressed,    Working},
        {Pressed,       Working},
        {Deinitialized, ROOT},
    };
    // No row leads from Pressed back to NotPressed, so the first report is kept. Deinitialized has
    // no rows either, so a second de-initialise event changes nothing; the investigator relies on
    // this, as it can send more than one.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source     trigger                              guard  actions             target
        {NotPressed,  evMACVirtualFunctionCalled::eventId, {},    {},                 Pressed},
        {Working,     evMACDeInit::eventId,                {},    &S::leaveFunction,  Deinitialized},
    };
};

CStartupKeyState::CStartupKeyState(std::uint16_t functionCode, VFM::CKeyCodeHandler* handler, OXF::OMThread* thread)
    : OMReactive(thread), m_functionCode(functionCode), m_handler(handler)
{
    QEL_ASSERT(thread != nullptr && handler != nullptr);
    makeChart(CChart::table());
}

CStartupKeyState::~CStartupKeyState()
{
    // m_started is also false after a failed start, when nothing was registered with the handler.
    QEL_ASSERT(!m_started || isIn(Deinitialized));
}

bool CStartupKeyState::resolveRelations()
{
    if (!VFM::CKeyCodeHandler::isAvailable()) {
        QEL_TRACE(MAC::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "Kein KIC gefunden");
    }
    return true;
}

void CStartupKeyState::initialize(const SYMI::CConfirmationTokenPtr& token)
{
    m_started = startBehavior();
    if (!m_started) {
        token->fail();
        return;
    }
    // Registered only after the chart has started, so that a report finds a running behaviour.
    m_handler->registerVirtualFunctionCB(m_functionCode, this);
}

void CStartupKeyState::deinitialize(const SYMI::CConfirmationTokenPtr& token)
{
    sendOrFail(new evMACDeInit(token));
}

bool CStartupKeyState::isPressed()
{
    return host::isCtrlKeyHeld();
}

bool CStartupKeyState::onVirtualFunction()
{
    sendOrFail(new evMACVirtualFunctionCalled);
    return true;
}

void CStartupKeyState::leaveFunction()
{
    m_handler->unregisterVirtualFunctionCB(this);
}

}  // namespace MAC
