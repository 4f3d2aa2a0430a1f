// A stand-in for the platform emulator in tests of the objects that follow its items: it
// describes items (the output side with its value, factor and range, and an input side with
// factor 0, as the emulator does), reports values, records every change request of the items
// it describes, and answers each request with a report of the new value, or never (echo off).
// Build it on a thread that the thread manager knows; its senders and its receiver belong to
// that thread, the other operations may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "emulator/PFEI/CMsgPFEItemInitialized.h"
#include "emulator/PFEI/CMsgPFEItemValueChanged.h"

namespace testing_support {

class FakeEmulator : public PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueReceiver {
public:
    struct Request {
        std::string itemId;
        double value;
        // What the clock said when the request arrived (0 without a clock).
        std::int64_t at;
    };

    // The clock stamps the requests (the test's stepped time, for example).
    explicit FakeEmulator(std::function<std::int64_t()> clock = {}) : m_clock(std::move(clock)) {}

    void setEcho(bool echo)
    {
        std::lock_guard lock(m_mutex);
        m_echo = echo;
    }
    // The item's description; from then on its change requests are recorded.
    void describe(const std::string& itemId, double value, double factor = 1.0, double rangeMin = 0.0, double rangeMax = 1.0,
                  bool withInput = true)
    {
        observeItem(itemId, true);
        m_describer.send(itemId, std::uint32_t(1), true, std::string("what it is"), value, factor, rangeMin, rangeMax,
                         std::string("unit"));
        if (withInput) m_describer.send(itemId, std::uint32_t(1), false, std::string(), 0.0, 0.0, 0.0, 0.0, std::string());
    }
    // Records the item's requests without describing it.
    void watch(const std::string& itemId) { observeItem(itemId, true); }
    void report(const std::string& itemId, double value) { m_reporter.send(itemId, value); }

    std::vector<Request> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // The values asked for the item, in order.
    std::vector<double> valuesOf(const std::string& itemId)
    {
        std::vector<double> values;
        for (const Request& r : requests()) {
            if (r.itemId == itemId) values.push_back(r.value);
        }
        return values;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_requests.clear();
    }

    void receive(std::string itemId, double value) override
    {
        bool echo = false;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back({itemId, value, m_clock ? m_clock() : 0});
            echo = m_echo;
        }
        if (echo) m_reporter.send(itemId, value);
    }

private:
    std::function<std::int64_t()> m_clock;
    std::mutex m_mutex;
    bool m_echo = true;
    std::vector<Request> m_requests;
    PFEI::CMsgPFEItemInitialized::CMsgPFEItemInitializedSender m_describer;
    PFEI::CMsgPFEItemValueChanged::CMsgPFEItemValueChangedSender m_reporter;
};

}  // namespace testing_support
