// The trace channel of the screen engine: "UICZorva", the package's name.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

namespace UICZorva::screens {

::TCSI::CTraceChannel& traceChannel();

}  // namespace UICZorva::screens
