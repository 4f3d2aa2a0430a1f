// Helpers of the service UI tests: a receiver that records the test responses, the user
// confirmations and the mode requests it gets, each with the tick count at its arrival, and
// the machine side of the bus test loop, which records the test commands.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/MACI/ModeRequestMessages.h"
#include "interfaces/SRCI/ServiceTestInterface.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/ServiceTestMessages.h"

namespace service_testing {

class TestMessageProbe : public SRCI::CMsgSRCTestResponse::CMsgSRCTestResponseReceiver,
                         public SRCI::CMsgSRCTestUserConfirmed::CMsgSRCTestUserConfirmedReceiver,
                         public MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeReceiver {
public:
    void receive(const SRCI::CMsgSRCTestResponse& m) override { note(responses, m.getResponse()); }
    void receive(const SRCI::CMsgSRCTestUserConfirmed& m) override { note(confirmations, m.getConfirmation()); }
    void receive(const MACI::CMsgMACChangeSystemMode& m) override
    {
        std::lock_guard lock(mutex);
        modeRequests.push_back(std::to_string(m.getRunMode()) + "," + std::to_string(m.getSubMode()) + "@" + std::to_string(now.load()));
    }
    std::vector<std::int32_t> takeResponses() { return take(responses); }
    std::vector<std::int32_t> takeConfirmations() { return take(confirmations); }
    std::vector<std::string> takeModeRequests()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> all;
        all.swap(modeRequests);
        return all;
    }

    // The time written with each mode request, in ms (set by the test as it steps).
    std::atomic<std::int32_t> now{0};

private:
    void note(std::vector<std::int32_t>& list, std::int32_t value)
    {
        std::lock_guard lock(mutex);
        list.push_back(value);
    }
    std::vector<std::int32_t> take(std::vector<std::int32_t>& list)
    {
        std::lock_guard lock(mutex);
        std::vector<std::int32_t> all;
        all.swap(list);
        return all;
    }

    std::mutex mutex;
    std::vector<std::int32_t> responses;
    std::vector<std::int32_t> confirmations;
    std::vector<std::string> modeRequests;
};

// The machine side of the bus test loop: records the commands; the test answers.
class TestCommands : public MSBI::CMsgHandler {
public:
    std::string getName() const override { return "SRC"; }
    void onMsgSrcCommand(const MSBI::CMsgSrcCommand& m) override
    {
        std::lock_guard lock(mutex);
        commands.push_back(m.getCommand());
    }
    std::vector<std::int32_t> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(commands, {});
    }

private:
    std::mutex mutex;
    std::vector<std::int32_t> commands;
};

}  // namespace service_testing
