/*
 * Reads the heap figures afresh at each write and sends them as one formatted text value.
 */
#include "system/EXM/CHeapObserver.h"

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/TCSI/CObservablesAdmin.h"
#include "framework/TCSI/CTraceWriter.h"
#include "framework/UTIL/StringUtil.h"
#include "serialisation/BTI/ITypedWriter.h"

namespace EXM {

CHeapObserver::CHeapObserver(std::uint32_t hashId) : m_hashId(hashId)
{
    TCSI::CObservablesAdmin::instance().addObservable(this);
}

CHeapObserver::~CHeapObserver()
{
    TCSI::CObservablesAdmin::instance().removeObservable(this);
}

std::string CHeapObserver::formatUsage(std::uint32_t total, std::uint32_t used)
{
    // Also keeps a missing limit from being shown as 0 %.
    if (total == 0) return "Error Heapsize = 0";
    std::string text;
    // The numbers as signed 32-bit values.
    UTIL::appendNumber(text, static_cast<std::int32_t>(used >> 10));
    text += " / ";
    UTIL::appendNumber(text, static_cast<std::int32_t>(total >> 10));
    text += " (";
    // Dividing the total first avoids used * 100, which could overflow 32 bits. For 24000 of 49000
    // KB, 24,576,000 / 501,760 gives 48, rounded down. A total below 100 bytes makes the divisor 0
    // and is shown as 0 %.
    const std::uint32_t hundredth = total / 100;
    UTIL::appendNumber(text, static_cast<std::int32_t>(hundredth != 0 ? used / hundredth : 0));
    text += " %)";
    return text;
}

void CHeapObserver::write(BTI::ITypedWriter& writer)
{
    std::uint32_t total = 0;
    std::uint32_t used = 0;
    OSSI::IOSServiceMGR::getInstance().getHeapUsage(total, used);
    const std::string text = formatUsage(total, used);
    // The order is fixed: id, name, type tag, then the value that the tag describes.
    writer.writeULong(m_hashId);
    writer.writeCString("HeapUsageKB");
    writer.writeChar(TCSI::TraceTag::String);
    writer.writeCString(text.c_str());
}

}  // namespace EXM
