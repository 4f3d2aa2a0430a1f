// A spy on the messages that travel between the display and the machine: change requests of
// emulator items, key states, encoder turns and the simulator's bus messages, noted in one
// journal in the order they were sent (the typed messages are taken at once, inside the send;
// the bus messages on the bus thread, when the bus hands them on). Entries read
//   "item <id>=<value>"   "key <code>+" / "key <code>-"   "encoder <code>:<delta>/<ticks>"
//   "bus <kind> <key or encoder:value>"
// Build it on a thread that the thread manager knows; watchBus needs the application bus.
#pragma once

#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "interfaces/KICI/KeyMessages.h"
#include "interfaces/MIEI/EncoderMessages.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "messaging/MSBI/SimulatorMessages.h"

namespace testing_support {

class MessageSpy {
public:
    MessageSpy() : m_items(*this), m_keys(*this), m_encoders(*this), m_bus(*this) {}
    ~MessageSpy() { m_bus.unsubscribe(); }
    MessageSpy(const MessageSpy&) = delete;
    MessageSpy& operator=(const MessageSpy&) = delete;

    void watchItem(const std::string& itemId) { m_items.observeItem(itemId, true); }
    void watchKey(std::int32_t keyCode) { m_keys.registerKeyCode(keyCode, true, false); }
    void forgetKey(std::int32_t keyCode) { m_keys.registerKeyCode(keyCode, false, false); }
    void watchEncoder(std::int32_t code) { m_encoders.registerEncoderCode(code, true); }
    void forgetEncoder(std::int32_t code) { m_encoders.registerEncoderCode(code, false); }
    // The simulator's key, encoder and terminate messages on the installed bus.
    void watchBus()
    {
        for (std::int32_t kind : {MSBI::kMsgSimKeyPressed, MSBI::kMsgSimKeyReleased, MSBI::kMsgSimEncoderValueChanged,
                                  MSBI::kMsgTerminateSystem}) {
            m_bus.setAccepting(kind, true);
        }
        m_bus.subscribe(100);
    }

    std::vector<std::string> entries()
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    // The place of the entry in the journal, or -1.
    int indexOf(const std::string& entry)
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i] == entry) return static_cast<int>(i);
        }
        return -1;
    }
    bool waitForCount(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_entries.size() >= count; });
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    void note(std::string entry)
    {
        {
            std::lock_guard lock(m_mutex);
            m_entries.push_back(std::move(entry));
        }
        m_changed.notify_all();
    }
    static std::string number(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }

    class Items : public PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueReceiver {
    public:
        explicit Items(MessageSpy& spy) : m_spy(spy) { setDirectDelivery(true); }
        void receive(std::string itemId, double value) override { m_spy.note("item " + itemId + "=" + number(value)); }

    private:
        MessageSpy& m_spy;
    };
    class Keys : public KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedReceiver {
    public:
        explicit Keys(MessageSpy& spy) : m_spy(spy) { setDirectDelivery(true); }
        void receive(const KICI::CMsgKICKeyStateChanged& m) override
        {
            m_spy.note("key " + std::to_string(m.getKeyCode()) + (m.getKeyPressed() ? "+" : "-"));
        }

    private:
        MessageSpy& m_spy;
    };
    class Encoders : public MIEI::CMsgMIEEncoderValueChanged::CMsgMIEEncoderValueChangedReceiver {
    public:
        explicit Encoders(MessageSpy& spy) : m_spy(spy) { setDirectDelivery(true); }
        void receive(const MIEI::CMsgMIEEncoderValueChanged& m) override
        {
            m_spy.note("encoder " + std::to_string(m.getEncoderCode()) + ":" + std::to_string(m.getDelta()) + "/" +
                       std::to_string(m.getTicksPerRotation()));
        }

    private:
        MessageSpy& m_spy;
    };
    class Bus : public MSBI::CMsgHandler {
    public:
        explicit Bus(MessageSpy& spy) : m_spy(spy) {}
        std::string getName() const override { return "MessageSpy"; }
        void onMsgSimKeyPressed(const MSBI::CMsgSimKeyPressed& m) override { m_spy.note("bus 9 " + std::to_string(m.getKey())); }
        void onMsgSimKeyReleased(const MSBI::CMsgSimKeyReleased& m) override
        {
            m_spy.note("bus 10 " + std::to_string(m.getKey()));
        }
        void onMsgSimEncoderValueChanged(const MSBI::CMsgSimEncoderValueChanged& m) override
        {
            m_spy.note("bus 11 " + std::to_string(m.getEncoder()) + ":" + std::to_string(m.getValue()));
        }
        void onMsgTerminateSystem(const MSBI::CMsgTerminateSystem&) override { m_spy.note("bus 22"); }

    private:
        MessageSpy& m_spy;
    };

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_entries;
    Items m_items;
    Keys m_keys;
    Encoders m_encoders;
    Bus m_bus;
};

}  // namespace testing_support
