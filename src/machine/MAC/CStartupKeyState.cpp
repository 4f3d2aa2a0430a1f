#include "machine/MAC/CStartupKeyState.h"

#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "machine/MAC/MACEvents.h"
#include "machine/MAC/TraceChannel.h"
#include "machine/VFM/CKeyCodeHandler.h"
#include "platform/Keyboard.h"

namespace MAC {

using StartupKeyStateLeaf = OXF::OMLeafStateOf<CStartupKeyState>;

class CStartupKeyState_ROOT final : public OXF::OMComponentStateOf<CStartupKeyState> {
    using OMComponentStateOf::OMComponentStateOf;
};
class CStartupKeyState_Working final : public OXF::OMOrStateOf<CStartupKeyState> {
    using OMOrStateOf::OMOrStateOf;
};
class CStartupKeyState_NotPressed final : public StartupKeyStateLeaf { using StartupKeyStateLeaf::StartupKeyStateLeaf; };
class CStartupKeyState_Pressed final : public StartupKeyStateLeaf { using StartupKeyStateLeaf::StartupKeyStateLeaf; };
class CStartupKeyState_Deinitialized final : public StartupKeyStateLeaf { using StartupKeyStateLeaf::StartupKeyStateLeaf; };

CStartupKeyState::CStartupKeyState(std::uint16_t functionCode, VFM::CKeyCodeHandler* handler, OXF::OMThread* thread)
    : OMReactive(thread), m_functionCode(functionCode), m_handler(handler)
{
    QEL_ASSERT(thread != nullptr && handler != nullptr);
    auto* root = new CStartupKeyState_ROOT(*this, ROOT);
    m_states[ROOT] = root;
    auto* working = new CStartupKeyState_Working(*this, Working, root);
    m_states[Working] = working;
    m_states[NotPressed] = new CStartupKeyState_NotPressed(*this, NotPressed, working, root);
    m_states[Pressed] = new CStartupKeyState_Pressed(*this, Pressed, working, root);
    m_states[Deinitialized] = new CStartupKeyState_Deinitialized(*this, Deinitialized, root, root);
    setRootState(root);
}

CStartupKeyState::~CStartupKeyState()
{
    QEL_ASSERT(!m_started || isIn(Deinitialized));
    for (int state = stateCount - 1; state >= 0; --state) delete m_states[state];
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

bool CStartupKeyState::isIn(State state) const
{
    return m_states[state]->isIn();
}

int CStartupKeyState::defaultTransition(int state)
{
    switch (state) {
    case ROOT: return m_states[Working]->enterDefault();
    case Working: return m_states[NotPressed]->enterDefault();
    default: return 0;
    }
}

int CStartupKeyState::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (state == NotPressed && event->isTypeOf(evMACVirtualFunctionCalled::eventId)) {
        m_states[NotPressed]->exitState();
        m_states[Pressed]->enterDefault();
        return OXF::IOxfReactive::eventConsumed;
    }
    if (state == Working && event->isTypeOf(evMACDeInit::eventId)) {
        m_states[Working]->exitState();
        m_handler->unregisterVirtualFunctionCB(this);
        m_states[Deinitialized]->enterDefault();
        return OXF::IOxfReactive::eventConsumed;
    }
    return 0;
}

}  // namespace MAC
