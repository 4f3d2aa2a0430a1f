// The emulator's ticker rests while no receiver of the tick needs it, and the machine moves
// alike whether it rests or not: every tick that would change something comes at the framework
// tick it would have come at anyway.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "EmulatorTesting.h"
#include "emulator/PFE/CEmulatorClock.h"
#include "emulator/PFE/CTickDemand.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"

using namespace emulator_testing;

namespace {

// A receiver that never says what it needs: it gets every tick.
class TickCounter : public PFE::CMsgPFETick::CMsgPFETickReceiver {
public:
    void receive(const PFE::CMsgPFETick&) override { ++ticks; }
    std::atomic<int> ticks{0};
};

// The readings of QEL_THREAD_TENSION_MEASURED, with the tick they came at.
class MeasuredRequests : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    explicit MeasuredRequests(const std::atomic<int>& tick) : m_tick(tick) { subscribe(633, true); }
    void receive(const PARI::CMsgPARChangeParameter& m) override
    {
        readings.emplace_back(m_tick.load(), m.getParameter()->getValue(PARI::CParameter::Temp, true)->getFloat());
    }
    std::vector<std::pair<int, float>> readings;

private:
    const std::atomic<int>& m_tick;
};

// What the time-dependent blocks show after a framework tick.
struct Moment {
    double rotor;
    double change;
    double pulse;
    std::size_t readings;
    bool operator==(const Moment&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Moment& m)
{
    return out << "{rotor " << m.rotor << ", change " << m.change << ", pulse " << m.pulse << ", readings " << m.readings << "}";
}

class TickDemandTest : public EmulatorTest {
protected:
    void SetUp() override
    {
        EmulatorTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
        s_now = 0;
        PFE::CEmulatorClock::setSource(&now);
    }
    void TearDown() override
    {
        emulator->run([this] {
            ticker.reset();
            counter.reset();
        });
        PFE::CEmulatorClock::setSource(nullptr);
        EmulatorTest::TearDown();
    }

    // One framework tick, and everything it set off handled. The emulator clock runs 25 times as
    // fast (250 ms a tick), so that a pulse of one second lasts four ticks.
    void frameworkTick()
    {
        s_now += 250'000;
        step(1);
        for (int i = 0; i < 3; ++i) emulator->flush();
    }
    void set(const std::string& name, double value)
    {
        emulator->run([&] { dynamic_cast<PFE::CInputExpression&>(top(name)).setValue(value); });
    }
    bool resting() const { return PFE::CTickDemand::instance().isResting(); }

    std::unique_ptr<PFE::CEmulatorTicker> ticker;
    std::unique_ptr<TickCounter> counter;

    static inline std::atomic<std::int64_t> s_now{0};
    static std::int64_t now() { return s_now.load(); }
};

// A shaft turned by a speed, the change of its angle, a pulse of a second, and a gauge.
std::string machine()
{
    return document(
        floatingInput("speed", "Speed", "0") +
        expression("rotor", "Rotor", attribute("InitialValue", "Float", "0"), reference("Input", "speed")) +
        expression("change", "Derivation", attribute("TimeOut", "Float", "0.05"), reference("Input", "rotor")) +
        floatingInput("trigger", "Trigger", "1") +
        expression("pulse", "Monoflop", attribute("Time", "UnsignedInteger", "1"),
                   constant("InputB", "1") + reference("InputNotA", "trigger") + constant("InputNotReset", "1")) +
        floatingInput("attached", "Attached", "0") + floatingInput("grams", "Grams", "50") +
        expression("gauge", "ParameterGauge", attribute("ParameterId", "UnsignedInteger", "633"),
                   reference("Attached", "attached") + reference("Value", "grams")));
}

}  // namespace

TEST_F(TickDemandTest, AReceiverThatDoesNotSayWhatItNeedsGetsEveryTick)
{
    ASSERT_TRUE(load(document(floatingInput("speed", "Speed", "0"))));
    emulator->run([this] { ticker = std::make_unique<PFE::CEmulatorTicker>(); });
    const std::int32_t freeSlots = MSGI::CTimerCBMgr::instance().getFreeCount();
    frameworkTick();
    EXPECT_TRUE(resting());
    EXPECT_EQ(MSGI::CTimerCBMgr::instance().getFreeCount(), freeSlots + 1) << "its timer's slot is free";

    emulator->run([this] { counter = std::make_unique<TickCounter>(); });
    EXPECT_FALSE(resting());
    for (int ticks = 1; ticks <= 3; ++ticks) {
        frameworkTick();
        EXPECT_EQ(counter->ticks, ticks);
    }
    emulator->run([this] { counter.reset(); });
    frameworkTick();
    EXPECT_TRUE(resting());
}

TEST_F(TickDemandTest, TheMachineMovesAlikeWhetherTheTickerRestsOrNot)
{
    // The inputs set before the framework tick of that number.
    const std::vector<std::pair<int, std::pair<const char*, double>>> script = {
        {3, {"speed", 10.0}},   {6, {"speed", 0.0}},     {15, {"trigger", 0.0}}, {17, {"trigger", 1.0}},
        {20, {"attached", 1.0}}, {22, {"grams", 75.0}},  {24, {"attached", 0.0}}, {27, {"grams", 80.0}},
        {30, {"speed", -5.0}},  {31, {"trigger", 0.0}}, {33, {"speed", 0.0}},    {34, {"speed", 1e-12}},
    };
    constexpr int kTicks = 45;
    std::atomic<int> tick{0};
    const auto run = [&](bool withCounter, std::vector<bool>& rested, std::vector<std::pair<int, float>>& readings) {
        std::vector<Moment> moments;
        s_now = 0;
        EXPECT_TRUE(load(machine())) << testing::PrintToString(traced());
        std::unique_ptr<MeasuredRequests> measured;
        emulator->run([&] {
            measured = std::make_unique<MeasuredRequests>(tick);
            if (withCounter) counter = std::make_unique<TickCounter>();
            ticker = std::make_unique<PFE::CEmulatorTicker>();
        });
        for (tick = 0; tick < kTicks; ++tick) {
            for (const auto& [at, input] : script) {
                if (at == tick) set(input.first, input.second);
            }
            frameworkTick();
            moments.push_back({top("rotor").peekValue(), top("change").peekValue(), top("pulse").peekValue(), measured->readings.size()});
            rested.push_back(resting());
        }
        emulator->run([&] {
            readings = measured->readings;
            ticker.reset();
            counter.reset();
            measured.reset();
            spaces.clear();
        });
        return moments;
    };
    std::vector<bool> restedAlone, restedBeside;
    std::vector<std::pair<int, float>> readingsAlone, readingsBeside;
    const std::vector<Moment> alone = run(false, restedAlone, readingsAlone);
    const std::vector<Moment> beside = run(true, restedBeside, readingsBeside);
    ASSERT_EQ(alone.size(), beside.size());
    for (std::size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(alone[i], beside[i]) << "at the framework tick " << i;
    EXPECT_EQ(readingsAlone, readingsBeside);

    // It did move: the rotor turned, the change followed it and went back to 0 at the fifth tick
    // from its last step, the pulse came twice for four ticks each, and the gauge reported while
    // it was attached.
    EXPECT_NEAR(alone[5].rotor, 0.3, 1e-12);
    EXPECT_NEAR(alone[8].change, 0.1, 1e-12);
    EXPECT_EQ(alone[9].change, 0.0);
    for (int i : {15, 18, 31, 34}) EXPECT_EQ(alone[i].pulse, 1.0) << i;
    for (int i : {14, 19, 30, 35}) EXPECT_EQ(alone[i].pulse, 0.0) << i;
    EXPECT_NEAR(alone[44].rotor, 0.15, 1e-12);
    EXPECT_EQ(readingsAlone, (std::vector<std::pair<int, float>>{{20, 50.0F}, {21, 50.0F}, {22, 75.0F}, {23, 75.0F}}));

    // The ticker rested where nothing needed the tick, and never beside a receiver that does
    // not say.
    EXPECT_TRUE(restedAlone[2]) << "after the rotor's first tick";
    EXPECT_FALSE(restedAlone[4]) << "the rotor turns";
    EXPECT_TRUE(restedAlone[12]) << "the change has gone back to 0";
    EXPECT_FALSE(restedAlone[27]) << "a gauge that computed takes the next tick to see that it is detached";
    EXPECT_TRUE(restedAlone[28]);
    EXPECT_TRUE(restedAlone[44]);
    for (std::size_t i = 0; i < restedBeside.size(); ++i) EXPECT_FALSE(restedBeside[i]) << i;
}
