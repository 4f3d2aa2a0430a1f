/*
 * Brackets a scope with two trace lines: the constructor stamps the time and writes the entry
 * line, the destructor writes the exit line with the microseconds in between. Each line has its
 * own writer from the channel, and the line ends when that local pointer goes. The nesting depth
 * belongs to the channel, so threads tracing on the same channel share one indentation.
 */
#include "framework/TCSI/CMethodInvocationTrace.h"

#include <string>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/TCSI/CTraceChannel.h"

namespace TCSI {

CMethodInvocationTrace::CMethodInvocationTrace(CTraceChannel& channel, std::int32_t level,
                                               std::int32_t category, const char* methodName)
    : m_methodName(methodName ? methodName : ""), m_level(level), m_category(category), m_channel(channel)
{
    if (m_channel.isEnabled(m_level)) {
        OSSI::IOSServiceMGR::getTimeStamp(m_start);
        m_stamped = true;
        // The clamp matters because a negative depth would become a huge size_t and thus a huge
        // string.
        const std::string indent(static_cast<std::size_t>(std::max(m_channel.getNestingDepth(), 0)), '.');
        CTraceWriterPtr w = m_channel.getStream(m_level, m_category);
        w->writeCString("Time: ");
        w->writeCString(indent.c_str());
        w->writeCString(m_methodName);
        w->writeCString("...");
    }
    m_channel.incrementNestingDepth();
}

CMethodInvocationTrace::~CMethodInvocationTrace()
{
    // Lowered before the level test, so that the constructor's increment is undone even when no
    // line is written. An entry at depth 2 prints two dots and leaves 3; the exit comes back to 2
    // and prints two dots again.
    const std::int32_t depth = m_channel.decrementNestingDepth();
    if (!m_channel.isEnabled(m_level)) return;
    // Without a stamp from the entry (the level was off then) there is no time to show.
    std::int32_t elapsed = 0;
    if (m_stamped) {
        OSSI::TimeStamp now = 0;
        OSSI::IOSServiceMGR::getTimeStamp(now);
        elapsed = OSSI::IOSServiceMGR::getElapsedMicroseconds(m_start, now);
    }
    const std::string indent(static_cast<std::size_t>(std::max(depth, 0)), '.');
    CTraceWriterPtr w = m_channel.getStream(m_level, m_category);
    w->writeCString("Time: ");
    w->writeCString(indent.c_str());
    w->writeCString(m_methodName);
    w->writeCString(" delayed ");
    w->writeLong(elapsed);
    w->writeCString(" us");
}

}  // namespace TCSI
