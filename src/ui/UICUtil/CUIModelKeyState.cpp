/*
 * Mirrors the state of one key for widgets. Construction registers the key code through watch,
 * receive takes over matching changes, and the destructor withdraws the registration.
 */
#include "ui/UICUtil/CUIModelKeyState.h"

#include <vector>

#include "interfaces/VFMI/IKeyCodeHandler.h"

namespace UICUtil {

CUIModelKeyState::CUIModelKeyState(std::uint16_t keyCode)
{
    watch(keyCode);
}

CUIModelKeyState::CUIModelKeyState(VirtualFunction function)
{
    const std::vector<std::uint16_t> keys = VFMI::IKeyCodeHandler::keyCodesOf(function.code);
    // Without a key nothing is registered, so the destructor has nothing to withdraw.
    if (!keys.empty()) watch(keys.front());
}

CUIModelKeyState::~CUIModelKeyState()
{
    if (m_registered) registerKeyCode(m_keyCode, false, false);
    m_registered = false;
}

void CUIModelKeyState::watch(std::uint16_t keyCode)
{
    m_keyCode = keyCode;
    registerKeyCode(keyCode, true, false);
    m_registered = true;
}

void CUIModelKeyState::receive(const KICI::CMsgKICKeyStateChanged& message)
{
    // The registration is tested as well because an unassigned m_keyCode is 0, which a message
    // with code 0 would match.
    if (!m_registered || message.getKeyCode() != m_keyCode) return;
    m_pressed = message.getKeyPressed();
    VFMI::IKeyCodeHandler::playAudioFeedback(m_pressed ? 1 : 0);
    notifyAll();
}

CUIModelKeyState* CUIModelKeyState::CUIModelKeyStateFactory::createModelKeyState(std::uint16_t keyCode)
{
    return new CUIModelKeyState(keyCode);
}

CUIModelKeyState* CUIModelKeyState::CUIModelKeyStateFactory::createModelKeyState2(std::uint16_t virtualFunctionCode)
{
    return new CUIModelKeyState(VirtualFunction{virtualFunctionCode});
}

bool CUIModelKeyState::CUIModelKeyStateFactory::startOnThread(OXF::OMThread* thread)
{
    m_thread = thread;
    return thread != nullptr;
}

void CUIModelKeyState::CUIModelKeyStateFactory::terminate()
{
    // The factory must come from new and must not be used after this call.
    delete this;
}

}  // namespace UICUtil
