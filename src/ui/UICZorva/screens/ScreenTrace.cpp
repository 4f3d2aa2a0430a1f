#include "ui/UICZorva/screens/ScreenTrace.h"

namespace UICZorva::screens {

::TCSI::CTraceChannel& traceChannel()
{
    static ::TCSI::CTraceChannel channel("UICZorva", TCSI::Level::Warning);
    return channel;
}

namespace {

// Registered when the library loads, as every package's channel is.
[[maybe_unused]] ::TCSI::CTraceChannel& screenTraceChannelAtLoad = traceChannel();

}  // namespace

}  // namespace UICZorva::screens
