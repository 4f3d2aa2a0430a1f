// A package's trace channel: a name, a level and the hash id of the name. A line is
// written only when its level is enabled on the channel; the channel then hands out the
// writer that gives the line its form (dropped, console line or binary trace record).
// All channels of the process are kept in one list, in registration order.
//
// Tracing site:
//     QEL_TRACE(SERI::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
//               "read failed at ", pos);
// The items are evaluated only when the level is enabled.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/TCSI/TraceLevels.h"
#include "framework/TCSI/TraceWriterPtr.h"

namespace TCSI {

class CTraceChannel {
public:
    using CChannelList = std::vector<CTraceChannel*>;

    // The name is not copied: it must live as long as the channel.
    CTraceChannel(const char* name, std::int32_t defaultLevel);
    ~CTraceChannel();
    CTraceChannel(const CTraceChannel&) = delete;
    CTraceChannel& operator=(const CTraceChannel&) = delete;

    // True when the level is not 0 and at most the channel's current level. Lines written
    // before the OS service has ever been installed are dropped: their writers could not be
    // counted.
    bool isEnabled(std::int32_t level) const
    {
        return level != 0 && level <= m_level.load(std::memory_order_relaxed) &&
               OSSI::IOSServiceMGR::areCallbacksInstalled();
    }
    // A writer for one line at that level and category; the line ends when the last
    // reference is released. Does not test the level itself.
    CTraceWriterPtr getStream(std::int32_t level, std::int32_t category);
    // A writer for one line of the named log file (dropped while no controller exists).
    CTraceWriterPtr getLogStream(const char* fileName);
    bool isLogging() const;

    std::int32_t getLevel() const { return m_level.load(std::memory_order_relaxed); }
    void setLevel(std::int32_t level) { m_level.store(level, std::memory_order_relaxed); }
    void resetLevel() { setLevel(getDefaultLevel()); }
    std::int32_t getDefaultLevel() const { return m_defaultLevel.load(std::memory_order_relaxed); }
    // A new default level, also the current one: the level that every reset (such as the loss
    // of the trace monitor) comes back to. For the program's start options.
    void setDefaultLevel(std::int32_t level)
    {
        m_defaultLevel.store(level, std::memory_order_relaxed);
        setLevel(level);
    }
    std::uint32_t getHashId() const { return m_hashId; }
    const char* getName() const { return m_name; }

    // Indentation depth of method-invocation traces.
    std::int32_t getNestingDepth() const { return m_nestingDepth.load(std::memory_order_relaxed); }
    std::int32_t incrementNestingDepth() { return m_nestingDepth.fetch_add(1) + 1; }
    std::int32_t decrementNestingDepth() { return m_nestingDepth.fetch_sub(1) - 1; }

    static const char* getLevelName(std::int32_t level);
    static const char* getCategoryName(std::int32_t category);
    // The hash id of a name: lookup2 over its bytes with the initial value 1.
    static std::uint32_t computeHashId(const char* name);

    // The process-wide list; walk it only while holding the list lock.
    static CChannelList& getChannelList();
    static OSSI::CMutex& getChannelListLock();

private:
    std::atomic<std::int32_t> m_nestingDepth{0};
    std::atomic<std::int32_t> m_defaultLevel;
    const std::uint32_t m_hashId;
    const char* const m_name;
    std::atomic<std::int32_t> m_level;
};

// Writes each item of a line through the writer operation of its type.
inline void writeTraceItem(BTI::ITypedWriter& w, const char* v) { w.writeCString(v); }
inline void writeTraceItem(BTI::ITypedWriter& w, char* v) { w.writeCString(v); }
inline void writeTraceItem(BTI::ITypedWriter& w, const std::string& v) { w.writeString(v); }
inline void writeTraceItem(BTI::ITypedWriter& w, bool v) { w.writeBool(v); }
inline void writeTraceItem(BTI::ITypedWriter& w, char v) { w.writeChar(v); }
inline void writeTraceItem(BTI::ITypedWriter& w, unsigned char v) { w.writeUChar(v); }
inline void writeTraceItem(BTI::ITypedWriter& w, std::int16_t v) { w.writeShort(v); }
inline void writeTraceItem(BTI::ITypedWriter& w, std::uint16_t v) { w.writeUShort(v); }
inline void writeTraceItem(BTI::ITypedWriter& w, std::int32_t v) { w.writeLong(v); }
inline void writeTraceItem(BTI::ITypedWriter& w, std::uint32_t v) { w.writeULong(v); }
inline void writeTraceItem(BTI::ITypedWriter& w, float v) { w.writeFloat(v); }
inline void writeTraceItem(BTI::ITypedWriter& w, double v) { w.writeDouble(v); }

template <class... Items>
void writeTraceLine(CTraceChannel& channel, std::int32_t level, std::int32_t category,
                    const Items&... items)
{
    CTraceWriterPtr writer = channel.getStream(level, category);
    if (BTI::ITypedWriter* w = writer.get()) (writeTraceItem(*w, items), ...);
}

}  // namespace TCSI

// One trace line on a channel; the items are evaluated only when the level is enabled.
#define QEL_TRACE(channel, level, category, ...)                                          \
    do {                                                                                  \
        ::TCSI::CTraceChannel& qelTraceChannel_ = (channel);                              \
        if (qelTraceChannel_.isEnabled(level))                                            \
            ::TCSI::writeTraceLine(qelTraceChannel_, (level), (category)                  \
                                   __VA_OPT__(, ) __VA_ARGS__);                            \
    } while (0)

// Declares a package's channel accessor inside the package namespace (in a header).
#define QEL_DECLARE_TRACE_CHANNEL(package) \
    namespace package {                    \
    ::TCSI::CTraceChannel& traceChannel(); \
    }

// Defines the channel (in one source file of the package): registered when the library
// loads, reached through package::traceChannel() from any start-up code.
#define QEL_DEFINE_TRACE_CHANNEL(package, name, defaultLevel)                         \
    ::TCSI::CTraceChannel& package::traceChannel()                                    \
    {                                                                                 \
        static ::TCSI::CTraceChannel channel(name, defaultLevel);                     \
        return channel;                                                               \
    }                                                                                 \
    namespace {                                                                       \
    [[maybe_unused]] ::TCSI::CTraceChannel& qelTraceChannelAtLoad_##package =         \
        package::traceChannel();                                                      \
    }
