// A trace controller for tests that watch trace lines while the code runs: it poses as a
// connected monitor, takes every trace record and keeps it as a line (channel, level, category
// and the items as text, without the time stamp), and lets a test wait for a line. Lines of
// named log files are kept the same way, and logging to files is off, unless the test hands
// them elsewhere (fileWriter, logToFile).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/TCSI/CTraceChannel.h"
#include "framework/TCSI/CTraceWriter.h"
#include "framework/TCSI/ITraceController.h"
#include "serialisation/BTI/CByteArray.h"
#include "serialisation/BTI/ITypedWriter.h"

namespace testing_support {

class TraceLineCollector : public TCSI::ITraceController {
public:
    struct Line {
        std::uint32_t channel = 0;
        std::int32_t level = 0;
        std::int32_t category = 0;
        std::uint32_t thread = 0;
        std::string text;
    };

    void drain() override { ++drains; }
    void logSnapshot(std::vector<TCS::CTraceRecord>&) override {}
    TCSI::CTraceWriterPtr createFileWriter(const char* fileName) override
    {
        return fileWriter ? fileWriter(fileName) : TCSI::CTraceWriterPtr(new LineWriter(*this));
    }
    TCSI::CTraceWriterPtr createLogWriter() override { return TCSI::CTraceWriterPtr(new LineWriter(*this)); }
    TCSI::CTraceWriterPtr getWriter() override { return TCSI::CTraceWriterPtr(new LineWriter(*this)); }
    void getTime(std::int32_t& seconds, std::int32_t& milliseconds) override
    {
        seconds = 0;
        milliseconds = 0;
    }
    bool isLogToFileEnabled() override { return logToFile && logToFile(); }
    bool isConnected() override { return true; }
    void onAssertionFailed(std::uint32_t, const char*, std::int32_t) override {}
    void waitForThreadReport() override {}

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
        drains = 0;
    }
    // The texts of the lines of one channel, in order.
    std::vector<std::string> texts(const char* channelName)
    {
        const std::uint32_t hash = TCSI::CTraceChannel::computeHashId(channelName);
        std::vector<std::string> result;
        std::lock_guard lock(m_mutex);
        for (const Line& line : m_lines) {
            if (line.channel == hash) result.push_back(line.text);
        }
        return result;
    }
    std::vector<Line> lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Waits up to ten seconds for a line of the channel that begins with the text.
    bool waitFor(const char* channelName, const std::string& text)
    {
        const std::uint32_t hash = TCSI::CTraceChannel::computeHashId(channelName);
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] {
            for (const Line& line : m_lines) {
                if (line.channel == hash && line.text.rfind(text, 0) == 0) return true;
            }
            return false;
        });
    }

    std::atomic<int> drains{0};
    std::function<TCSI::CTraceWriterPtr(const char*)> fileWriter;
    std::function<bool()> logToFile;

private:
    void add(Line line)
    {
        {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(std::move(line));
        }
        m_changed.notify_all();
    }

    // Takes one record as CTraceWriter writes it: the header (hash, level, category, thread),
    // then each item behind its type tag (the first item is the time stamp), then the end tag.
    class LineWriter : public BTI::ITypedWriter {
    public:
        explicit LineWriter(TraceLineCollector& owner) : m_owner(owner) {}

        void flush() override {}
        int getCurrentPos() override { return 0; }
        bool isOK() override { return true; }
        void setCurrentPos(int) override {}
        int writeBytes(const void* data, int length) override
        {
            item(std::string(static_cast<const char*>(data), static_cast<std::size_t>(length)));
            return length;
        }
        int writeRaw(const void* data, int length) override { return writeBytes(data, length); }
        LineWriter& writeUChar(unsigned char value) override
        {
            if (header(value)) return *this;
            item(std::string(1, static_cast<char>(value)));
            return *this;
        }
        LineWriter& writeChar(char value) override
        {
            if (m_headerItems >= 4 && !m_afterTag) {
                if (value == TCSI::TraceTag::End) {
                    m_owner.add(m_line);
                } else {
                    m_afterTag = true;
                }
                return *this;
            }
            item(std::string(1, value));
            return *this;
        }
        LineWriter& writeByteArray(const BTI::CByteArray&) override
        {
            item("[bytes]");
            return *this;
        }
        LineWriter& writeUShort(std::uint16_t value) override
        {
            item(std::to_string(value));
            return *this;
        }
        LineWriter& writeULong(std::uint32_t value) override
        {
            if (header(value)) return *this;
            item(std::to_string(value));
            return *this;
        }
        LineWriter& writeString(const std::string& value) override
        {
            item(value);
            return *this;
        }
        LineWriter& writeCString(const char* text) override
        {
            item(text ? text : "");
            return *this;
        }
        LineWriter& writeShort(std::int16_t value) override
        {
            item(std::to_string(value));
            return *this;
        }
        LineWriter& writeLong(std::int32_t value) override
        {
            item(std::to_string(value));
            return *this;
        }
        LineWriter& writeFloat(float value) override
        {
            item(std::to_string(value));
            return *this;
        }
        LineWriter& writeDouble(double value) override
        {
            item(std::to_string(value));
            return *this;
        }
        LineWriter& writeBool(bool value) override
        {
            item(value ? "1" : "0");
            return *this;
        }

    private:
        bool header(std::uint32_t value)
        {
            if (m_headerItems >= 4) return false;
            if (m_headerItems == 0) m_line.channel = value;
            if (m_headerItems == 1) m_line.level = static_cast<std::int32_t>(value);
            if (m_headerItems == 2) m_line.category = static_cast<std::int32_t>(value);
            if (m_headerItems == 3) m_line.thread = value;
            ++m_headerItems;
            return true;
        }
        void item(const std::string& text)
        {
            m_afterTag = false;
            if (!m_stampSkipped) {
                m_stampSkipped = true;
                return;
            }
            m_line.text += text;
        }

        TraceLineCollector& m_owner;
        Line m_line;
        int m_headerItems = 0;
        bool m_afterTag = false;
        bool m_stampSkipped = false;
    };

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Line> m_lines;
};

}  // namespace testing_support
