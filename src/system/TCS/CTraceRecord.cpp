/*
 * Builds one trace log record from moved-in strings; channel and thread name share a type, as do
 * level and category, so swapped arguments still compile.
 */
#include "system/TCS/CTraceRecord.h"

#include <utility>

namespace TCS {

CTraceRecord::CTraceRecord(std::string channelName, std::string threadName, std::int32_t level,
                           std::int32_t category, std::string text)
    : m_channelName(std::move(channelName)),
      m_level(level),
      m_text(std::move(text)),
      m_threadName(std::move(threadName)),
      m_category(category)
{
}

// Level and category are left out, and both separators stay even when the parts are empty: a
// default record gives "/>".
std::string CTraceRecord::getPrefix() const
{
    return m_channelName + "/" + m_threadName + ">" + m_text;
}

}  // namespace TCS
