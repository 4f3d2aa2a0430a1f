// The sent-trace text of the mode messages: the mode's name ("Service::InfoVersions",
// "Sewing" for sub mode 0) in place of the message's attributes.
#pragma once

#include <cstdint>

namespace BTI {
class ITypedWriter;
}

namespace MACI {

void writeModeName(BTI::ITypedWriter& writer, std::int32_t runMode, std::int32_t subMode);

}  // namespace MACI
