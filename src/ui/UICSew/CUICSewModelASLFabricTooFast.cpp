/*
 * A fabric message raises the flag and restarts a one-shot timer, whose message lowers the flag
 * again; observers are notified after both.
 */
#include "ui/UICSew/CUICSewModelASLFabricTooFast.h"

namespace UICSew {

namespace {
CUICSewModelASLFabricTooFast* s_fabricTooFast = nullptr;
}

CUICSewModelASLFabricTooFast* CUICSewModelASLFabricTooFast::getInstance()
{
    if (s_fabricTooFast == nullptr) s_fabricTooFast = new CUICSewModelASLFabricTooFast;
    return s_fabricTooFast;
}

CUICSewModelASLFabricTooFast* CUICSewModelASLFabricTooFast::peekInstance()
{
    return s_fabricTooFast;
}

CUICSewModelASLFabricTooFast::~CUICSewModelASLFabricTooFast()
{
    // Cleared only if it still points to this instance, so that getInstance makes a new one
    // instead of returning a destroyed object.
    if (s_fabricTooFast == this) s_fabricTooFast = nullptr;
    stop();
}

void CUICSewModelASLFabricTooFast::receive(const ASLI::CMsgASLFabricMovedTooFast&)
{
    m_warning = true;
    // A warning while one is shown is shown the full time again.
    stop();
    startOnce(kWarningMs);
    notifyAll();
}

void CUICSewModelASLFabricTooFast::receive(const MSGI::CMsgTimer&)
{
    m_warning = false;
    notifyAll();
}

}  // namespace UICSew
