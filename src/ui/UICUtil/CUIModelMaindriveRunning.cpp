/*
 * Publishes the last main-drive activation as a value of 0 or 1; receive stores nothing and just
 * notifies, since getValue reads the message class's last state.
 */
#include "ui/UICUtil/CUIModelMaindriveRunning.h"

#include "framework/TCSI/Assertion.h"

namespace UICUtil {

CUIModelMaindriveRunning::CUIModelMaindriveRunning()
{
    QEL_ASSERT(s_instance == nullptr);
    s_instance = this;
}

CUIModelMaindriveRunning::~CUIModelMaindriveRunning()
{
    if (s_instance == this) s_instance = nullptr;
}

CUIModelMaindriveRunning* CUIModelMaindriveRunning::getInstance()
{
    if (s_instance == nullptr) {
        (new CUIModelMaindriveRunning)->addRef();
        s_held = true;
    }
    return s_instance;
}

void CUIModelMaindriveRunning::destroyInstance()
{
    // An instance constructed directly, not by getInstance, holds no reference of its own and is
    // left alone.
    if (s_instance == nullptr || !s_held) return;
    s_held = false;
    s_instance->release();
}

float CUIModelMaindriveRunning::getValue()
{
    return USSI::CMsgUSSSet::getLastActivate() ? 1.0f : 0.0f;
}

void CUIModelMaindriveRunning::receive(const USSI::CMsgUSSSet&)
{
    notifyAll();
}

}  // namespace UICUtil
