/*
 * Reads and changes the process-wide trace channels through one helper that walks their list under
 * its lock. Lookups by hash id end the walk at the first match, while the operations on all
 * channels and the channel table go through the whole list.
 */
#include "system/TCS/CTraceChannelAdmin.h"

#include "framework/OSSI/CMutex.h"
#include "framework/TCSI/CTraceChannel.h"
#include "serialisation/BTI/ITypedWriter.h"

namespace TCS {

using TCSI::CTraceChannel;

namespace {

// The visitor returns true to go on and false to stop. It runs with the list lock held, and so
// does whatever it calls, such as the writer in writeChannels.
template <class Visit>
void forEachChannel(Visit visit)
{
    OSSI::CMutexGuard guard(CTraceChannel::getChannelListLock());
    for (CTraceChannel* channel : CTraceChannel::getChannelList()) {
        if (!visit(*channel)) return;
    }
}

}  // namespace

std::string CTraceChannelAdmin::getChannelName(std::uint32_t hashId) const
{
    std::string name = "???";
    forEachChannel([&](CTraceChannel& channel) {
        if (channel.getHashId() != hashId) return true;
        name = channel.getName() ? channel.getName() : "";
        return false;
    });
    return name;
}

void CTraceChannelAdmin::resetLevels()
{
    forEachChannel([](CTraceChannel& channel) {
        channel.resetLevel();
        return true;
    });
}

void CTraceChannelAdmin::setLevel(std::uint32_t hashId, std::int32_t level)
{
    forEachChannel([&](CTraceChannel& channel) {
        if (channel.getHashId() != hashId) return true;
        channel.setLevel(level);
        return false;
    });
}

void CTraceChannelAdmin::setAllLevels(std::int32_t level)
{
    forEachChannel([&](CTraceChannel& channel) {
        channel.setLevel(level);
        return true;
    });
}

void CTraceChannelAdmin::writeChannels(BTI::ITypedWriter& writer) const
{
    forEachChannel([&](CTraceChannel& channel) {
        writer.writeULong(channel.getHashId());
        writer.writeCString(channel.getName());
        // The level travels as its 32-bit pattern: -1 is written as 4294967295.
        writer.writeULong(static_cast<std::uint32_t>(channel.getLevel()));
        return true;
    });
}

}  // namespace TCS
