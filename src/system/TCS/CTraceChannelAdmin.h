// The operations of the trace controller and the monitor on the process-wide channel list:
// channel names by hash id, level changes and the channel table. Each walks the list under
// the channel-list lock; a lookup by hash id takes the first channel in list order.
#pragma once

#include <cstdint>
#include <string>

namespace BTI {
class ITypedWriter;
}

namespace TCS {

class CTraceChannelAdmin {
public:
    // The name of the first channel with that hash id; "???" when there is none.
    std::string getChannelName(std::uint32_t hashId) const;
    // Every channel back to its default level.
    void resetLevels();
    // The first channel with that hash id gets the level; nothing when there is none.
    void setLevel(std::uint32_t hashId, std::int32_t level);
    // Every channel gets the level.
    void setAllLevels(std::int32_t level);
    // For every channel in list order: hash id (ULong), name (CString), level (ULong).
    void writeChannels(BTI::ITypedWriter& writer) const;
};

}  // namespace TCS
