#include "ui/UICZorva/CUIActionCalibrateTouch.h"

#include "ui/UICZorva/TraceChannel.h"

namespace UICZorva {

bool CUIActionCalibrateTouch::create()
{
    IUIAction::addRef();
    return true;
}

void CUIActionCalibrateTouch::terminate()
{
    IUIAction::release();
}

void CUIActionCalibrateTouch::execute(float)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
              "CUIActionCalibrateTouch: the touch calibration is not built yet", m_startedByRunMode ? " (run mode 5)" : "");
}

}  // namespace UICZorva
