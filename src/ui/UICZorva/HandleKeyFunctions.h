// The function table of the handle keys and the back kick, and their key bindings, as the main
// application installs them. Window thread.
#pragma once

#include <cstdint>
#include <vector>

namespace OXF {
class OMThread;
}
namespace UICUtil {
class CUIVFMActionDelegator;
}

namespace UICZorva {

struct HandleKeyBinding {
    std::int32_t function;
    std::int32_t display;
    std::int32_t parameter;
    bool pressed;
    std::int32_t source;
};

// The 18 bindings in the order they are made.
const std::vector<HandleKeyBinding>& handleKeyBindings();
// Slot 6 first (empty), then slots 0 to 5 and 7; the securing function runs on the thread.
void installProgrammableFunctions(OXF::OMThread* thread);
void bindHandleKeys(UICUtil::CUIVFMActionDelegator& delegator);

}  // namespace UICZorva
