/*
 * Stores a mode number, notifying on real changes, and holds one reference between create and
 * terminate.
 */
#include "ui/UICUtil/CUIModelSYMMode.h"

namespace UICUtil {

bool CUIModelSYMMode::create()
{
    addRef();
    return true;
}

void CUIModelSYMMode::terminate()
{
    release();
}

void CUIModelSYMMode::setMode(std::int32_t mode)
{
    if (mode == m_mode) return;
    m_mode = mode;
    notifyAll();
}

}  // namespace UICUtil
