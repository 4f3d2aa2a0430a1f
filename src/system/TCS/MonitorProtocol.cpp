/*
 * Writes the replies and banner items into a writer that the caller supplies. A reply function
 * puts its number first, because the values after it differ from kind to kind, then adds its own
 * values or has the channel, thread or observables admin append theirs. No state is kept between
 * calls, so the order of replies is up to the caller.
 */
#include "system/TCS/MonitorProtocol.h"

#include "framework/TCSI/CObservablesAdmin.h"
#include "framework/THM/CThreadMgr.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "system/TCS/CTraceChannelAdmin.h"
#include "system/VER/CVersionInfo.h"

namespace TCS::MonitorProtocol {

namespace {

// Closes both banners; it has no line end, while the two items before it carry their own.
constexpr const char* kBannerLine = "*********************************************************";

}  // namespace

void writeChannels(BTI::ITypedWriter& writer, const VER::CVersionInfo& version, const CTraceChannelAdmin& admin)
{
    writer.writeULong(replyChannels);
    writer.writeString(version.getLongText());
    admin.writeChannels(writer);
}

void writeThreads(BTI::ITypedWriter& writer)
{
    writer.writeULong(replyThreads);
    THM::CThreadMgr::instance().writeThreadTable(writer);
}

void writeObservables(BTI::ITypedWriter& writer)
{
    writer.writeULong(replyObservables);
    TCSI::CObservablesAdmin::instance().writeObservables(writer);
}

void writeReactives(BTI::ITypedWriter& writer)
{
    writer.writeULong(replyReactives);
    TCSI::CObservablesAdmin::instance().writeReactives(writer);
}

void writeAssertionFailed(BTI::ITypedWriter& writer, std::uint32_t threadId, const char* file, std::int32_t line)
{
    writer.writeULong(replyAssertionFailed);
    writer.writeULong(threadId);
    writer.writeCString(file);
    writer.writeLong(line);
}

void writeAlive(BTI::ITypedWriter& writer)
{
    writer.writeULong(replyAlive);
}

// Writes three separate string items and no reply number, since these belong to a trace record and
// not to a reply.
void writeDumpBanner(BTI::ITypedWriter& record)
{
    record.writeCString("*********************************************************\n");
    record.writeCString("*** Trace Log File                                    ***\n");
    record.writeCString(kBannerLine);
}

void writeDumpEndBanner(BTI::ITypedWriter& record)
{
    record.writeCString("*********************************************************\n");
    record.writeCString("*** Trace Log End                                     ***\n");
    record.writeCString(kBannerLine);
}

}  // namespace TCS::MonitorProtocol
