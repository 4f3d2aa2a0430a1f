// Helpers of the point command tests: small recording points registered as "out", "in" and
// "pos", and a fixture that runs scripts against them on the stepped tick.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commands/CommandTesting.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IInterruptCB.h"
#include "io/IOPI/IMachinePosition.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "messaging/MSGI/CTimerCBMgr.h"

namespace point_testing {

using namespace command_testing;


// Counts how it is started up and enabled.
template <class Base>
class Counted : public Base {
public:
    bool startup() override
    {
        ++startups;
        return true;
    }
    bool enable() override
    {
        ++enables;
        return true;
    }
    bool disable() override
    {
        ++disables;
        return true;
    }
    // The counters are not reset between scripts, so totals add up within a test.
    int startups = 0;
    int enables = 0;
    int disables = 0;
};

// One object serves as both kinds of output: the single setValue overrides that of both
// interfaces, so analogue and digital commands leave their result in the same field.
class Output : public Counted<IOPI::IAnalogOutput>, public IOPI::IDigitalOutput {
public:
    std::int32_t getRangeMax() override { return 1; }
    std::int32_t getRangeMin() override { return 0; }
    bool setValue(std::uint32_t v) override
    {
        // The value is stored even when it is then refused, so a test of a refusal has to look at
        // the command's outcome, not at value.
        value = v;
        return accepts;
    }
    std::uint32_t value = 0;
    bool accepts = true;
};

// A digital input that logs the tick of every read.
class Input : public Counted<IOPI::IDigitalInput>, public IOPI::IAnalogInput {
public:
    std::int32_t getRangeMax() override { return rangeMax; }
    std::int32_t getRangeMin() override { return rangeMin; }
    // The two ends differ in size and sign, so a test notices if minimum and maximum are swapped.
    std::int32_t rangeMin = -3;
    std::int32_t rangeMax = 7;
    // The tick is logged and v is written even when the read is reported as failed; callers have
    // to go by the return value.
    bool getValue(std::int32_t& v) override
    {
        reads.push_back(MSGI::CTimerCBMgr::instance().getTickCount());
        v = value;
        return readable;
    }
    // Logs the mode instead of the tick, so reads counts digital reads alone and modes analogue
    // ones.
    bool getValue(std::int32_t& v, std::int32_t mode) override
    {
        modes.push_back(mode);
        v = value;
        return readable;
    }
    bool setInterruptCB(IOPI::IInterruptCB* cb) override
    {
        callback = cb;
        return acceptsCallback;
    }
    // Clears the callback whichever one is passed, since the input holds a single one.
    void removeInterruptCB(IOPI::IInterruptCB*) override { callback = nullptr; }
    // Changes the value and tells the callback, as an input does on an edge.
    void change(std::int32_t v)
    {
        // The value is set before the callback runs, because the receiver reads the input again to
        // learn the new state. The callback runs on the caller's thread.
        value = v;
        if (callback != nullptr) callback->onInterrupt();
    }
    IOPI::IInterruptCB* callback = nullptr;
    bool acceptsCallback = true;
    std::int32_t value = 0;
    bool readable = true;
    std::vector<std::uint32_t> reads;
    std::vector<std::int32_t> modes;
};

// Claims to be synchronised and accepts the interrupt calls, but keeps no callback and raises no
// interrupt, so a new position is seen only by reading it.
class Position : public Counted<IOPI::IMachinePosition> {
public:
    bool getPosition(std::int32_t& p) override
    {
        p = position;
        return true;
    }
    bool isSynchronized(bool& s) override
    {
        s = true;
        return true;
    }
    bool enablePositionInterrupt(std::int32_t) override { return true; }
    bool setInterruptCB(IOPI::IInterruptCB*) override { return true; }
    bool setSyncCB(IOPI::IInterruptCB*) override { return true; }
    void setThread(OXF::OMThread*) override {}
    bool disablePositionInterrupt(std::int32_t) override { return true; }
    std::int32_t position = 0;
};

// Holds a timer without reacting to it. Tests create these until no timer is free, to see how a
// command copes.
class TimerHog : public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    void receive(const MSGI::CMsgTimer&) override {}
};

// The caller passes further attributes, already formatted, in more; they follow the name.
inline std::string named(const std::string& type, const std::string& name, const std::string& more)
{
    return element(type, attribute("Name", text(name)) + more);
}
inline std::string toVariable(const std::string& type, const std::string& name, const std::string& variable = "v")
{
    return named(type, name, attribute("Variable", text(variable)));
}
// Every test gets fresh points and a fresh point manager. The executer of the last script is kept
// after it ends, so its variables can still be read.
class PointCommandTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        IOPMgr::CIOPointMGR::create();
        auto* points = IOPMgr::CIOPointMGR::getInstance();
        // The manager gets pointers to members of the fixture, which outlive it because TearDown
        // destroys it first. The casts pick one interface to register by; commands for the other
        // kind still find the same object under its name.
        points->registerIOPoint("out", static_cast<IOPI::IAnalogOutput*>(&output));
        points->registerIOPoint("in", static_cast<IOPI::IDigitalInput*>(&input));
        points->registerIOPoint("pos", &position);
    }
    void TearDown() override
    {
        // The command fixture goes down before the point manager that its commands look points up
        // in, the reverse of SetUp.
        CommandTest::TearDown();
        IOPMgr::CIOPointMGR::destroy();
    }
    // Returns what the client heard: "S" for success, "F" for failure, or nothing if the script
    // was still running after maxTicks.
    std::string outcome(const std::string& text, int maxTicks = 200)
    {
        command_testing::RecordingClient client;
        // An executer belongs to the script thread, so the previous one is deleted there before
        // its pointer is overwritten.
        if (executer != nullptr) onScriptThread([&] { delete executer; });
        executer = runKept(text, client, maxTicks);
        return client.heard();
    }
    // The lines of the point commands.
    std::vector<std::string> commandLines()
    {
        std::vector<std::string> found;
        for (const auto& line : lines.lines()) {
            // rfind from position 0 can match only at the start, so this is a prefix test; lines
            // from other sources are left out.
            if (line.text.rfind("CCmdIOP", 0) == 0) found.push_back(line.text);
        }
        return found;
    }

    Output output;
    Input input;
    Position position;
    CMDI::CCmdExecuter* executer = nullptr;
};

}  // namespace point_testing
