#include "ui/UICZorva/CUIActionContextHelp.h"

#include "ui/UICZorva/TraceChannel.h"

namespace UICZorva {

void CUIActionContextHelp::execute(float)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUIActionContextHelp: no help pages yet");
}

}  // namespace UICZorva
