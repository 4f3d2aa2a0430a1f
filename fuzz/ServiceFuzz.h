// What the fuzz targets of the services on the PC link share: the framework on a stepped tick
// source, set up once per process; worker threads with a runner that carries out code there and
// waits for it (so everything queued to the thread before has been handled); and the serial
// protocol in the process, whose ports take the messages an input holds and keep what the
// services send.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OXF.h"
#include "framework/THM/CThreadMgr.h"
#include "framework/THMI/IThreadOwner.h"
#include "messaging/MSGI/CMyTimerFactory.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "messaging/SPDI/CSpdReader.h"
#include "messaging/SPDI/IProtokollCB.h"
#include "messaging/SPDI/IProtokollPort.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"
#include "platform/SteppedTickSource.h"
#include "platform/TickSource.h"

namespace fuzzing {

// The framework with a 10 ms tick on a stepped source (time moves only when a target ticks),
// the message timers on it and messaging started.
inline host::SteppedTickSource& ticks()
{
    static host::SteppedTickSource* source = [] {
        installOSServiceOnce();
        auto* made = new host::SteppedTickSource;
        host::setTickSource(made);
        OXF::setTickTimerFactory(&MSGI::CMyTimerFactory::instance());
        check(OXF::init(10, 1000, true));
        MSGI::CTimerCBMgr::initialize();
        MSGI::IMsgChannel::startMessaging();
        return made;
    }();
    return *source;
}

inline void tick(int count = 1)
{
    ticks().advance(std::chrono::milliseconds(10 * count));
}

// A worker thread of the thread manager for an owner of that name, kept for the process. The
// manager (made at the first call) has no configuration, so each name gets a thread of its own.
inline OXF::OMThread* startedThread(const char* name, std::uint32_t priority = 20)
{
    class Owner : public THMI::IThreadOwner {
    public:
        Owner(const char* name, std::uint32_t priority) : m_name(name), m_priority(priority) {}
        std::string getName() const override { return m_name; }
        std::uint32_t getPriority() const override { return m_priority; }

    private:
        std::string m_name;
        std::uint32_t m_priority;
    };
    ticks();
    if (!THM::CThreadMgr::exists()) THM::CThreadMgr::create();
    auto* owner = new Owner(name, priority);
    THM::CThreadMgr::instance().registerThreadOwner(owner);
    return owner->getThread();
}

// Runs code on its thread.
class OnThread : public OXF::OMReactive {
public:
    explicit OnThread(OXF::OMThread* thread) : OMReactive(thread) {}

    // Carries out the code on the thread and returns once it has run; everything queued to the
    // thread before it has been handled then. A thread that does not come to it within a
    // minute hangs: that is a finding.
    void run(std::function<void()> code)
    {
        {
            std::lock_guard lock(m_mutex);
            m_code = std::move(code);
            m_done = false;
        }
        check(send(new evRun()));
        std::unique_lock lock(m_mutex);
        check(m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_done; }));
    }
    // Waits until the queue of the thread has been worked off.
    void settle()
    {
        run([] {});
    }

    int rootTakeEvent() override
    {
        std::function<void()> code;
        {
            std::lock_guard lock(m_mutex);
            code = std::move(m_code);
        }
        if (code) code();
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        return OXF::IOxfReactive::eventConsumed;
    }

private:
    struct evRun : OXF::OMEventOf<30901> {};

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_code;
    bool m_done = false;
};

// The serial protocol in the process: every id is accepted; a port takes the messages handed
// to it and keeps what its service sends (up to a bound, so nothing grows over inputs). Links
// are numbered from 1; a disconnection ends the link, and the next message comes on a new one.
class ProtocolDouble : public SPDI::ISerialProtokollMGR {
public:
    class Port : public SPDI::IProtokollPort {
    public:
        Port(ProtocolDouble& owner, std::uint8_t id, SPDI::IProtokollCB* callback)
            : IProtokollPort(id), m_owner(owner), m_callback(callback)
        {
        }
        SPDI::CReaderPtr getReader() override
        {
            std::uint32_t link = 0;
            return getReaderAndLink(link);
        }
        SPDI::CReaderPtr getReaderAndLink(std::uint32_t& link) override
        {
            std::lock_guard lock(m_owner.m_mutex);
            link = m_owner.m_link;
            if (m_received.empty()) return SPDI::CReaderPtr(nullptr);
            auto* reader = new SPDI::CSpdReader(std::move(m_received.front()));
            m_received.pop_front();
            return SPDI::CReaderPtr(reader);
        }
        std::uint32_t getLink() override
        {
            std::lock_guard lock(m_owner.m_mutex);
            return m_owner.m_link;
        }
        void send(std::string message) override { sendOnLink(0, std::move(message)); }
        // A message for a link that has gone is dropped.
        void sendOnLink(std::uint32_t link, std::string message) override
        {
            {
                std::lock_guard lock(m_owner.m_mutex);
                if (link != 0 && link != m_owner.m_link) return;
                ++m_owner.m_sentCount[getProtocolId()];
                std::vector<std::string>& kept = m_owner.m_sent[getProtocolId()];
                if (kept.size() < kKept) kept.push_back(std::move(message));
            }
            m_owner.m_changed.notify_all();
            m_callback->onSent();
        }
        SPDI::IProtokollCB* callback() const { return m_callback; }

    private:
        friend class ProtocolDouble;
        ProtocolDouble& m_owner;
        SPDI::IProtokollCB* m_callback;
        std::deque<std::string> m_received;
    };

    static constexpr std::size_t kKept = 64;

    ProtocolDouble() { ISerialProtokollMGR::setInstance(this); }
    ~ProtocolDouble() override { ISerialProtokollMGR::clearInstance(this); }

    SPDI::IProtokollPort* registerProtokollCB(std::uint8_t id, SPDI::IProtokollCB* callback) override
    {
        std::lock_guard lock(m_mutex);
        auto port = std::make_unique<Port>(*this, id, callback);
        Port* result = port.get();
        m_ports[id] = std::move(port);
        return result;
    }
    // The caller deletes the port.
    void unregisterProtokollCB(SPDI::IProtokollPort* port) override
    {
        std::lock_guard lock(m_mutex);
        auto it = m_ports.find(port->getProtocolId());
        if (it != m_ports.end() && it->second.get() == port) {
            it->second.release();
            m_ports.erase(it);
        }
    }

    // A complete message from the tool for the id, and the port's callback told of it.
    void deliver(std::uint8_t id, std::string message)
    {
        Port* port;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_ports.find(id);
            check(it != m_ports.end());
            port = it->second.get();
            port->m_received.push_back(std::move(message));
        }
        port->callback()->onReceived();
    }
    // The tool goes: the link fails and ends at every port.
    void disconnect()
    {
        std::vector<Port*> ports;
        {
            std::lock_guard lock(m_mutex);
            for (auto& [id, port] : m_ports) {
                port->m_received.clear();
                ports.push_back(port.get());
            }
            ++m_link;
        }
        for (Port* port : ports) port->callback()->onConnectionFailed();
        for (Port* port : ports) port->callback()->onDisconnected();
    }
    // Waits until count messages have been sent on the id since the last take; a service that
    // does not come to it within a minute hangs: that is a finding.
    void waitForSent(std::uint8_t id, std::size_t count) { check(sentWithin(id, count, std::chrono::seconds(60))); }
    // Whether count messages have been sent on the id since the last take, or are within the
    // time.
    bool sentWithin(std::uint8_t id, std::size_t count, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_sentCount[id] >= count; });
    }
    // The messages kept since the last call, and how many were sent in all.
    std::vector<std::string> takeSent(std::uint8_t id, std::size_t* count = nullptr)
    {
        std::lock_guard lock(m_mutex);
        if (count != nullptr) *count = std::exchange(m_sentCount[id], 0);
        return std::exchange(m_sent[id], {});
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::uint8_t, std::unique_ptr<Port>> m_ports;
    std::map<std::uint8_t, std::vector<std::string>> m_sent;
    std::map<std::uint8_t, std::size_t> m_sentCount;
    std::uint32_t m_link = 1;
};

}  // namespace fuzzing
