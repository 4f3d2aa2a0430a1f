// A scope object that traces the entry into a method and, on leaving, the exit with the
// time spent, indented by the channel's nesting depth:
//     PLA/Info/In> Time: ..read...
//     PLA/Info/In> Time: ..read delayed 1532 us
// The depth changes also while the level is disabled, so nested indentation stays right.
#pragma once

#include <cstdint>

namespace TCSI {

class CTraceChannel;

class CMethodInvocationTrace {
public:
    // The method name is not copied.
    CMethodInvocationTrace(CTraceChannel& channel, std::int32_t level, std::int32_t category,
                           const char* methodName);
    ~CMethodInvocationTrace();
    CMethodInvocationTrace(const CMethodInvocationTrace&) = delete;
    CMethodInvocationTrace& operator=(const CMethodInvocationTrace&) = delete;

private:
    std::int64_t m_start = 0;
    bool m_stamped = false;
    const char* m_methodName;
    std::int32_t m_level;
    std::int32_t m_category;
    CTraceChannel& m_channel;
};

}  // namespace TCSI
