// Helpers of the stitch-regulation tests: a sensor UART played by the test (its callbacks come
// from a thread of its own, as a real line's do), a client that records every report of a
// sensor-foot command, and a fixture with the framework, messaging, an "ASL" worker thread and
// the sensor-foot link built on it the way the stitch regulation's main object builds it.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/TCSI/CObservablesAdmin.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "io/IOPI/IStreams.h"
#include "io/IOPI/IUartDevice.h"
#include "machine/ASL/CKmtFoot.h"
#include "machine/ASL/IKMTFootCB.h"
#include "machine/ASL/TraceChannel.h"
#include "messaging/MessagingTesting.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "support/StepOutcome.h"
#include "support/TraceLineCollector.h"

namespace kmt_testing {

using Bytes = std::vector<std::uint8_t>;
using testing_support::eventually;

inline Bytes bytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A sensor UART: it keeps every request written to it and answers each with what answer
// returns (nothing when silent). Completions and errors reach the callback from the UART's own
// thread, in order. A stop forgets the pending read and the bytes not read yet.
class ScriptedUart : public IOPI::IUartDevice, public IOPI::IStreamReader, public IOPI::IStreamWriter {
public:
    using Answer = std::function<Bytes(const Bytes& request)>;

    ScriptedUart() : m_line([this] { run(); }) {}
    ~ScriptedUart() override { shutdown(); }

    // Ends the UART's thread; later completions are dropped.
    void shutdown()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_ended) return;
            m_ended = true;
        }
        m_changed.notify_all();
        m_line.join();
    }

    std::int32_t getRangeMax() override { return 255; }
    std::int32_t getRangeMin() override { return 0; }
    IOPI::IStreamReader* getStreamReader() override { return this; }
    IOPI::IStreamWriter* getStreamWriter() override { return this; }
    bool setCallback(IOPI::IUartDeviceCB* callback) override
    {
        std::lock_guard lock(m_mutex);
        m_callback = callback;
        return true;
    }
    bool setSettings(const CUartSettings* settings) override
    {
        std::lock_guard lock(m_mutex);
        if (settings != nullptr) baudrate = settings->getBaudrate();
        return true;
    }
    bool disable() override
    {
        std::lock_guard lock(m_mutex);
        ++disables;
        m_pending = nullptr;
        m_available.clear();
        return true;
    }
    bool enable() override
    {
        std::lock_guard lock(m_mutex);
        ++enables;
        return true;
    }
    bool startup() override { return true; }

    std::int32_t getStatus() override { return 0; }
    bool isReady() override { return true; }
    std::int32_t read(std::uint8_t* buffer, std::int32_t length) override
    {
        std::lock_guard lock(m_mutex);
        m_pending = buffer;
        m_pendingLength = length;
        serve();
        return -1;
    }
    std::int32_t write(const std::uint8_t* data, std::int32_t length) override
    {
        const Bytes request(data, data + length);
        Answer answerer;
        {
            std::lock_guard lock(m_mutex);
            m_writes.push_back(request);
            answerer = answer;
            post([](IOPI::IUartDeviceCB& cb) { cb.onDataSent(); });
        }
        if (answerer) supply(answerer(request));
        m_changed.notify_all();
        return length;
    }

    // Bytes for the machine; they complete a pending read they satisfy.
    void supply(const Bytes& reply)
    {
        std::lock_guard lock(m_mutex);
        m_available.insert(m_available.end(), reply.begin(), reply.end());
        serve();
    }
    void error(IOPI::IUartDeviceCB::EErrorCode code)
    {
        std::lock_guard lock(m_mutex);
        post([code](IOPI::IUartDeviceCB& cb) { cb.onError(code); });
    }
    void setAnswer(Answer answerer)
    {
        std::lock_guard lock(m_mutex);
        answer = std::move(answerer);
    }
    // Every request answered with the same bytes.
    void answerAlways(const Bytes& reply)
    {
        setAnswer([reply](const Bytes&) { return reply; });
    }
    std::vector<Bytes> writes()
    {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }
    // The first byte of every request, as text.
    std::string letters()
    {
        std::string text;
        for (const Bytes& w : writes()) text += w.empty() ? '?' : static_cast<char>(w[0]);
        return text;
    }
    bool waitForWrites(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_writes.size() >= count; });
    }
    // Waits until every callback posted so far has been made; the number made in all.
    std::uint64_t waitQuiet()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_ended || (m_jobs.empty() && !m_running); });
        return m_made;
    }
    bool hasPendingRead()
    {
        std::lock_guard lock(m_mutex);
        return m_pending != nullptr;
    }

    std::int32_t baudrate = 0;
    int disables = 0;
    int enables = 0;

private:
    void post(std::function<void(IOPI::IUartDeviceCB&)> call)
    {
        if (m_callback == nullptr) return;
        IOPI::IUartDeviceCB* callback = m_callback;
        m_jobs.push_back([callback, call] { call(*callback); });
        m_changed.notify_all();
    }
    void serve()
    {
        if (m_pending == nullptr || m_available.size() < static_cast<std::size_t>(m_pendingLength)) return;
        std::copy(m_available.begin(), m_available.begin() + m_pendingLength, m_pending);
        m_available.erase(m_available.begin(), m_available.begin() + m_pendingLength);
        m_pending = nullptr;
        post([](IOPI::IUartDeviceCB& cb) { cb.onDataReceived(); });
    }
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_ended || !m_jobs.empty(); });
            if (m_ended) return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_running = true;
            lock.unlock();
            job();
            lock.lock();
            m_running = false;
            ++m_made;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Answer answer;
    IOPI::IUartDeviceCB* m_callback = nullptr;
    std::vector<Bytes> m_writes;
    Bytes m_available;
    std::uint8_t* m_pending = nullptr;
    std::int32_t m_pendingLength = 0;
    std::deque<std::function<void()>> m_jobs;
    bool m_running = false;
    std::uint64_t m_made = 0;
    bool m_ended = false;
    std::thread m_line;
};

// The answers of a foot that runs its application, as the emulated foot gives them.
inline Bytes applicationFoot(const Bytes& request)
{
    switch (request.empty() ? 0 : request[0]) {
    case 'J': return bytes("a");
    case 'K': return Bytes{'K', 0x3F, 0x66, 0x66, 0x66};
    case 'Y': return Bytes{'Y', 0x3F, 0x66, 0x66, 0x66};
    case 'B': return bytes("B0027");
    case 'E': return bytes("E0033");
    case 'H': return bytes("H0030");
    default: return Bytes{0x06};
    }
}

// Every announcement of the parameters it is given, as (id, text of its value).
class ParameterProbe : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    explicit ParameterProbe(std::vector<std::int32_t> ids)
    {
        for (std::int32_t id : ids) subscribe(id, true);
    }
    void receive(const PARI::CMsgPARParameterChanged& message) override
    {
        const PARI::CVariant* value = message.getParameter()->getValue(PARI::CParameter::Temp, true);
        std::string text = "none";
        if (value != nullptr && value->getType() == PARI::CVariant::String) text = value->getString();
        if (value != nullptr && value->getType() == PARI::CVariant::Bool) text = value->getBool() ? "true" : "false";
        std::lock_guard lock(m_mutex);
        m_seen.emplace_back(message.getParameterId(), text);
    }
    std::vector<std::pair<std::int32_t, std::string>> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    // The announcements of one id.
    std::vector<std::string> of(std::int32_t id)
    {
        std::vector<std::string> texts;
        for (const auto& [seenId, text] : seen()) {
            if (seenId == id) texts.push_back(text);
        }
        return texts;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::int32_t, std::string>> m_seen;
};

// Records every report of a sensor-foot command, from any thread.
class FootClient : public ASL::IKMTFootCB {
public:
    void applicationStarted() override { add("started"); }
    void commandDone() override { add("done"); }
    void commandFailed() override { add("failed"); }
    void commandTimeout() override { add("timeout"); }
    void downloadIsNecessary() override { add("download"); }
    void fabricNotMoved() override { add("notMoved"); }
    void ledIsOn(std::int32_t state) override { add("led " + std::to_string(state)); }
    void modeIs(char mode) override { add("mode " + (mode == 0 ? std::string("0") : std::string(1, mode))); }
    void pageSizeIs(std::int32_t words) override { add("pageSize " + std::to_string(words)); }
    void resolutionIs(float value) override { add("resolution " + std::to_string(value)); }
    void xyDataIs(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override
    {
        add("xy " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " + std::to_string(y1));
    }

    std::vector<std::string> reports()
    {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_reports.size() >= count; });
    }
    std::string last()
    {
        std::lock_guard lock(m_mutex);
        return m_reports.empty() ? std::string() : m_reports.back();
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_reports.clear();
    }

private:
    void add(const std::string& report)
    {
        {
            std::lock_guard lock(m_mutex);
            m_reports.push_back(report);
        }
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_reports;
};

// The sensor foot over the test's UARTs (the second may be null), opened as the stitch
// regulation opens it, with every statechart started.
struct KmtLink : ASL::CKmtFoot {
    KmtLink(OXF::OMThread* thread, IOPI::IUartDevice* first, IOPI::IUartDevice* second) : CKmtFoot(thread)
    {
        EXPECT_TRUE(openLink(first, second));
        start(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)));
        EXPECT_EQ(outcome.failed, 0);
    }
    testing_support::StepOutcome outcome;
};
using KmtCommandSet = KmtLink;

// The framework on stepped 10 ms ticks, messaging started, the "ASL" trace lines collected at
// Info, the observables and an "ASL" worker thread; on a messaging fixture of choice (the bus
// fixture gives the system a message bus).
template <class Base = messaging_testing::MessagingTest>
class KmtTestOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        TCSI::setTraceController(&lines);
        ASL::traceChannel().setLevel(TCSI::Level::Info);
        TCSI::CObservablesAdmin::create();
        PARI::CMsgPARParameterChanged::resetLastParameters();
        MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
        ASL::CGetMode::resetClassCounters();
        MSGI::IMsgChannel::startMessaging();
        asl = std::make_unique<messaging_testing::Worker>(this->worker("ASL", 9));
    }
    void TearDown() override
    {
        left.shutdown();
        right.shutdown();
        Base::TearDown();
        TCSI::CObservablesAdmin::destroy();
        ASL::traceChannel().resetLevel();
        TCSI::setTraceController(nullptr);
    }

    // The link over the left sensor, or over both.
    KmtLink& link(bool twoSensors = false)
    {
        return this->template makeOn<KmtLink>(*asl, asl->thread, static_cast<IOPI::IUartDevice*>(&left),
                               static_cast<IOPI::IUartDevice*>(twoSensors ? &right : nullptr));
    }
    KmtCommandSet& commands(KmtLink& kmt) { return kmt; }
    // Runs the command on the first runner with the client and waits for the client's reports.
    void run(KmtLink& kmt, ASL::CKmtCommand& command, std::size_t reports = 1)
    {
        kmt.runner1.addCommand(&command, &client);
        ASSERT_TRUE(client.waitFor(reports)) << testing::PrintToString(client.reports());
    }
    // Waits until the UARTs have made every callback and the stitch regulation's thread has
    // taken everything that followed (each of its steps queues at most a few more).
    void settle()
    {
        for (;;) {
            const std::uint64_t made = left.waitQuiet() + right.waitQuiet();
            for (int i = 0; i < 8; ++i) asl->flush();
            if (left.waitQuiet() + right.waitQuiet() == made) return;
        }
    }
    // Lets the read time-outs run out: 10 ms ticks, each once everything else has settled,
    // until the condition holds; how many it took, -1 when it never held.
    int ticksUntil(const std::function<bool()>& condition)
    {
        int ticks = 0;
        const bool held = eventually([&] {
            settle();
            if (condition()) return true;
            this->step(1);
            ++ticks;
            return false;
        });
        return held ? ticks : -1;
    }
    bool tickUntil(const std::function<bool()>& condition) { return ticksUntil(condition) >= 0; }
    // The "ASL" lines of the level, in order.
    std::vector<std::string> traced(std::int32_t level)
    {
        std::vector<std::string> texts;
        const std::uint32_t hash = TCSI::CTraceChannel::computeHashId("ASL");
        for (const auto& line : lines.lines()) {
            if (line.channel == hash && line.level == level) texts.push_back(line.text);
        }
        return texts;
    }
    std::size_t count(std::int32_t level, const std::string& text)
    {
        std::size_t n = 0;
        for (const std::string& line : traced(level)) n += line == text ? 1 : 0;
        return n;
    }

    testing_support::TraceLineCollector lines;
    std::unique_ptr<messaging_testing::Worker> asl;
    ScriptedUart left;
    ScriptedUart right;
    FootClient client;
};
using KmtTest = KmtTestOn<>;

}  // namespace kmt_testing
