// Helpers of the trace subsystem's tests: an in-process serial protocol whose ports record
// what is sent and let a test deliver monitor commands and link failures; the coding of
// commands and the decoding of replies and records; and a fixture with the framework on a
// stepped tick, a temporary data root, the thread manager with the "TCS" worker thread and a
// trace controller on it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/ThreadManagerTesting.h"
#include "framework/TCSI/ITraceController.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "messaging/SPDI/CSpdReader.h"
#include "messaging/SPDI/IProtokollCB.h"
#include "messaging/SPDI/IProtokollPort.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "support/FileAccessTesting.h"
#include "support/ThreadTesting.h"
#include "support/TraceTestSupport.h"
#include "system/TCS/CLogController.h"
#include "system/TCS/CTraceController.h"
#include "system/TCS/CTraceRecord.h"
#include "system/TCS/MonitorProtocol.h"
#include "system/TCS/TraceChannel.h"

namespace trace_testing {

using namespace std::chrono_literals;
using testing_support::eventually;

// The serial protocol in the process: every id is accepted (unless refused), each port keeps
// its callback, the messages sent on it and the messages a test delivers to it.
class SerialProtocolDouble : public SPDI::ISerialProtokollMGR {
public:
    class Port : public SPDI::IProtokollPort {
    public:
        Port(SerialProtocolDouble& owner, std::uint8_t id, SPDI::IProtokollCB* callback)
            : IProtokollPort(id), m_owner(owner), m_callback(callback)
        {
        }
        SPDI::CReaderPtr getReader() override
        {
            std::lock_guard lock(m_owner.m_mutex);
            if (m_received.empty()) return SPDI::CReaderPtr(nullptr);
            auto* reader = new SPDI::CSpdReader(std::move(m_received.front()));
            m_received.pop_front();
            return SPDI::CReaderPtr(reader);
        }
        void send(std::string message) override
        {
            bool linked;
            {
                std::lock_guard lock(m_owner.m_mutex);
                linked = m_owner.m_linked;
                if (linked) m_owner.m_sent[getProtocolId()].push_back(message);
            }
            m_owner.m_changed.notify_all();
            if (!linked) {
                m_callback->onConnectionFailed();
            } else if (m_owner.reportSent) {
                m_callback->onSent();
            }
        }
        SPDI::CWriterPtr getWriter() override
        {
            return m_owner.makeWriter ? m_owner.makeWriter(*this) : IProtokollPort::getWriter();
        }
        SPDI::IProtokollCB* callback() const { return m_callback; }

    private:
        friend class SerialProtocolDouble;
        SerialProtocolDouble& m_owner;
        SPDI::IProtokollCB* m_callback;
        std::deque<std::string> m_received;
    };

    SerialProtocolDouble() { ISerialProtokollMGR::setInstance(this); }

    // When set, makes the writers of the ports instead of the usual ones.
    std::function<SPDI::CWriterPtr(SPDI::IProtokollPort&)> makeWriter;
    ~SerialProtocolDouble() override { ISerialProtokollMGR::clearInstance(this); }

    SPDI::IProtokollPort* registerProtokollCB(std::uint8_t id, SPDI::IProtokollCB* callback) override
    {
        std::lock_guard lock(m_mutex);
        if (refused.count(id) != 0) return nullptr;
        auto port = std::make_unique<Port>(*this, id, callback);
        Port* result = port.get();
        m_ports[id] = std::move(port);
        return result;
    }
    // The caller deletes the port.
    void unregisterProtokollCB(SPDI::IProtokollPort* port) override
    {
        std::lock_guard lock(m_mutex);
        released.push_back(port->getProtocolId());
        auto it = m_ports.find(port->getProtocolId());
        if (it != m_ports.end() && it->second.get() == port) {
            it->second.release();
            m_ports.erase(it);
        }
    }

    bool hasPort(std::uint8_t id)
    {
        std::lock_guard lock(m_mutex);
        return m_ports.count(id) != 0;
    }
    // A complete message from the peer for the id.
    void deliver(std::uint8_t id, const std::string& message)
    {
        Port* port;
        {
            std::lock_guard lock(m_mutex);
            port = m_ports.at(id).get();
            port->m_received.push_back(message);
        }
        port->callback()->onReceived();
    }
    // The link of the id fails.
    void fail(std::uint8_t id)
    {
        Port* port;
        {
            std::lock_guard lock(m_mutex);
            port = m_ports.at(id).get();
        }
        port->callback()->onConnectionFailed();
    }
    // While unlinked, every message sent fails at once.
    void setLinked(bool linked)
    {
        std::lock_guard lock(m_mutex);
        m_linked = linked;
    }
    std::vector<std::string> sent(std::uint8_t id)
    {
        std::lock_guard lock(m_mutex);
        return m_sent[id];
    }
    std::vector<std::string> takeSent(std::uint8_t id)
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_sent[id], {});
    }
    // Waits until at least count messages have been sent on the id.
    bool waitForSent(std::uint8_t id, std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_sent[id].size() >= count; });
    }

    // Each message sent is reported sent at once (else never).
    bool reportSent = true;
    std::map<std::uint8_t, bool> refused;
    std::vector<std::uint8_t> released;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::uint8_t, std::unique_ptr<Port>> m_ports;
    std::map<std::uint8_t, std::vector<std::string>> m_sent;
    bool m_linked = true;
};

// Typed values in the binary encoding, as the monitor tool sends them.
class Bytes {
public:
    Bytes& ul(std::uint32_t v) { return w().writeULong(v), *this; }
    Bytes& l(std::int32_t v) { return w().writeLong(v), *this; }
    Bytes& s(const std::string& v) { return w().writeString(v), *this; }
    Bytes& c(char v) { return w().writeChar(v), *this; }
    Bytes& uc(unsigned char v) { return w().writeUChar(v), *this; }
    Bytes& f(float v) { return w().writeFloat(v), *this; }
    Bytes& d(double v) { return w().writeDouble(v), *this; }
    Bytes& raw(const std::string& v) { return m_bytes += flushed(), m_bytes += v, *this; }
    std::string str() { return m_bytes += flushed(), m_bytes; }
    operator std::string() { return str(); }

private:
    SERI::CBinaryBufferWriter& w()
    {
        if (!m_writer) m_writer = std::make_unique<SERI::CBinaryBufferWriter>(m_staged);
        return *m_writer;
    }
    std::string flushed()
    {
        if (m_writer) m_writer->flush();
        return std::exchange(m_staged, {});
    }
    std::string m_staged;
    std::unique_ptr<SERI::CBinaryBufferWriter> m_writer;
    std::string m_bytes;
};

inline std::string command(std::uint32_t number) { return Bytes().ul(number); }

// Reads typed values back out of a message.
class Reader {
public:
    explicit Reader(const std::string& bytes) : m_bytes(bytes)
    {
        if (!m_bytes.empty()) m_reader.setBuffer(m_bytes.data(), static_cast<std::int32_t>(m_bytes.size()));
    }
    std::uint32_t ul() { std::uint32_t v = 0; m_reader.readULong(v); return v; }
    std::int32_t l() { std::int32_t v = 0; m_reader.readLong(v); return v; }
    unsigned char uc() { unsigned char v = 0; m_reader.readUChar(v); return v; }
    char c() { char v = 0; m_reader.readChar(v); return v; }
    std::string s() { std::string v; m_reader.readString(v); return v; }
    bool atEnd() { return m_reader.getCurrentPos() == static_cast<int>(m_bytes.size()); }
    SERI::CBinaryBufferReader& reader() { return m_reader; }

private:
    std::string m_bytes;
    SERI::CBinaryBufferReader m_reader;
};

// The channel table of a kind-1 reply: name to level.
inline std::map<std::string, std::uint32_t> channelLevels(const std::string& reply)
{
    Reader r(reply);
    std::map<std::string, std::uint32_t> levels;
    if (r.ul() != TCS::MonitorProtocol::replyChannels) return levels;
    r.s();
    while (!r.atEnd()) {
        r.ul();
        const std::string name = r.s();
        levels.emplace(name, r.ul());
    }
    return levels;
}

// The parsed records of bytes that hold trace records.
inline std::vector<TCS::CTraceRecord> parse(const std::string& bytes)
{
    std::vector<TCS::CTraceRecord> records;
    if (bytes.empty()) return records;
    SERI::CBinaryBufferReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    TCS::CTraceChannelAdmin admin;
    TCS::CLogController::parseRecords(reader, admin, records);
    return records;
}

// The text of a record after its time stamp.
inline std::string afterStamp(const std::string& text)
{
    const std::size_t blank = text.find(' ');
    return blank == std::string::npos ? text : text.substr(blank + 1);
}

// A trace controller that reports a fixed or settable time, for records made in tests.
class ClockController : public testing_support::FakeTraceController {
public:
    void getTime(std::int32_t& s, std::int32_t& ms) override
    {
        s = seconds.load();
        ms = milliseconds.load();
    }
    std::atomic<std::int32_t> seconds{0};
    std::atomic<std::int32_t> milliseconds{0};
};

// The framework on a stepped tick, a temporary data root, the thread manager with the "TCS"
// worker thread and the serial protocol double. Tests make the trace controller with
// makeController.
class TraceTest : public thread_manager_testing::ThreadManagerTest {
protected:
    void SetUp() override
    {
        ThreadManagerTest::SetUp();
        TCSI::setTraceController(nullptr);
        createManager();
        tcsThread = registered("TCS", 26).getThread();
        runner = &make<thread_manager_testing::OnThread>(tcsThread);
        MSGI::IMsgChannel::resetMessaging();
    }
    void TearDown() override
    {
        settle();  // nothing left for the trace thread once the thread manager has gone
        TCSI::setTraceController(nullptr);
        ThreadManagerTest::TearDown();
        MSGI::IMsgChannel::resetMessaging();
        TCS::traceChannel().resetLevel();
    }

    // The controller on the TCS thread, installed, with its ports registered, its behaviour
    // started.
    TCS::CTraceController& makeController(bool install = true)
    {
        controller = &make<TCS::CTraceController>(tcsThread);
        controller->setTracePort(protocol.registerProtokollCB(TCS::MonitorProtocol::tracePortId, &traceCB));
        controller->setMonitorPort(protocol.registerProtokollCB(TCS::MonitorProtocol::monitorPortId, &monitorCB));
        traceCB.controller = controller;
        monitorCB.controller = controller;
        if (install) TCSI::setTraceController(controller);
        controller->startBehavior();
        return *controller;
    }
    // Waits until everything queued to the TCS thread so far has been handled.
    void settle() { ASSERT_TRUE(runner->run([] {})); }
    void runOnTcs(std::function<void()> action) { ASSERT_TRUE(runner->run(std::move(action))); }
    // A monitor command from the tool, handled before it returns.
    void monitorSends(const std::string& message)
    {
        protocol.deliver(TCS::MonitorProtocol::monitorPortId, message);
        settle();
    }
    void passStartWindow()
    {
        settle();
        tick(TCS::CTraceController::startWindowMs / 10);
        settle();
    }
    std::filesystem::path logFile() const { return root / TCS::CLogController::logFileName; }
    std::filesystem::path backupFile() const { return root / TCS::CLogController::backupFileName; }

    struct TraceCB : SPDI::IProtokollCB {
        void onConnectionFailed() override { controller.load()->onConnectionFailed(); }
        void onReceived() override {}
        void onSent() override {}
        std::atomic<TCS::CTraceController*> controller{nullptr};
    };
    struct MonitorCB : SPDI::IProtokollCB {
        void onConnectionFailed() override { controller.load()->onConnectionFailed(); }
        void onReceived() override { controller.load()->onMonitorReceived(); }
        void onSent() override { controller.load()->onMonitorSent(); }
        std::atomic<TCS::CTraceController*> controller{nullptr};
    };

    SerialProtocolDouble protocol;
    TraceCB traceCB;
    MonitorCB monitorCB;
    OXF::OMThread* tcsThread = nullptr;
    thread_manager_testing::OnThread* runner = nullptr;
    // Deleted after the framework's clean-up.
    TCS::CTraceController* controller = nullptr;
};

}  // namespace trace_testing
