// A small stand-in for the trace controller in tests: a connected flag, a fixed clock,
// and writers that collect each finished trace record as its bytes.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "framework/TCSI/ITraceController.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "support/ScopedOSService.h"

namespace testing_support {

class FakeTraceController : public TCSI::ITraceController {
public:
    struct Assertion {
        std::uint32_t threadId;
        std::string file;
        std::int32_t line;
    };

    void drain() override {}
    void logSnapshot(std::vector<TCS::CTraceRecord>&) override {}
    TCSI::CTraceWriterPtr createFileWriter(const char* fileName) override
    {
        lastFileName = fileName ? fileName : "";
        return TCSI::CTraceWriterPtr(new RecordWriter(*this));
    }
    TCSI::CTraceWriterPtr createLogWriter() override { return TCSI::CTraceWriterPtr(new RecordWriter(*this)); }
    TCSI::CTraceWriterPtr getWriter() override { return TCSI::CTraceWriterPtr(new RecordWriter(*this)); }
    void getTime(std::int32_t& seconds, std::int32_t& milliseconds) override
    {
        seconds = 12;
        milliseconds = 34;
    }
    bool isLogToFileEnabled() override { return logToFile; }
    bool isConnected() override { return connected; }
    void onAssertionFailed(std::uint32_t threadId, const char* file, std::int32_t line) override
    {
        if (onAssertion) onAssertion(threadId, file, line);
    }
    void waitForThreadReport() override {}

    std::vector<std::string> takeRecords()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(m_records);
    }

    bool connected = false;
    bool logToFile = false;
    std::string lastFileName;
    void (*onAssertion)(std::uint32_t, const char*, std::int32_t) = nullptr;

private:
    struct Bytes {
        std::string bytes;
    };
    // A binary writer whose last release hands the record to the controller.
    class RecordWriter : private Bytes, public SERI::CBinaryBufferWriter {
    public:
        explicit RecordWriter(FakeTraceController& owner) : CBinaryBufferWriter(Bytes::bytes), m_owner(owner) {}
        ~RecordWriter() override
        {
            flush();
            std::lock_guard<std::mutex> lock(m_owner.m_mutex);
            m_owner.m_records.push_back(Bytes::bytes);
        }

    private:
        FakeTraceController& m_owner;
    };

    std::mutex m_mutex;
    std::vector<std::string> m_records;
};

// Installs the OS service (counted pointers need its counters) and, optionally, the fake
// controller for the duration of a test.
class TraceEnvironment {
public:
    explicit TraceEnvironment(bool withController = true)
    {
        if (withController) TCSI::setTraceController(&controller);
    }
    ~TraceEnvironment() { TCSI::setTraceController(nullptr); }

    ScopedOSService service;
    FakeTraceController controller;
};

}  // namespace testing_support
