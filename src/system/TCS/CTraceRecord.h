// One record of the trace log as read back for the display's trace snapshot: the channel
// and thread by name, the level and category, and the items as one text (starting with the
// time stamp).
#pragma once

#include <cstdint>
#include <string>

namespace TCS {

class CTraceRecord {
public:
    CTraceRecord() = default;
    CTraceRecord(std::string channelName, std::string threadName, std::int32_t level,
                 std::int32_t category, std::string text);

    // The display line: channel, "/", thread, ">", text.
    std::string getPrefix() const;

    const std::string& getChannelName() const { return m_channelName; }
    std::int32_t getLevel() const { return m_level; }
    const std::string& getText() const { return m_text; }
    const std::string& getThreadName() const { return m_threadName; }
    std::int32_t getCategory() const { return m_category; }

private:
    std::string m_channelName;
    std::int32_t m_level = 0;
    std::string m_text;
    std::string m_threadName;
    std::int32_t m_category = 0;
};

}  // namespace TCS
