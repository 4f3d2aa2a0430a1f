// The input pollers on the stepped tick: one report per start, every change of a digital
// input, analogue changes beyond the discriminator from the last report, and the way down.
#include <memory>
#include <string>
#include <vector>

#include "io/IOTesting.h"
#include "io/PointCommandTesting.h"
#include "io/UHD/CInputPoller.h"
#include "io/UHDI/IInputPollerCB.h"
#include "system/SYMI/CConfirmationToken.h"
#include "system/SYMI/IManagerCB.h"

using namespace point_testing;

namespace {

struct StepCB : SYMI::IManagerCB {
    void stepDone() override { ++done; }
    void fatalError() override { ++failed; }
    int done = 0;
    int failed = 0;
};

// Keeps the reported values in order of arrival, so a test compares whole sequences and an extra,
// missing or swapped report shows up.
class Owner : public UHDI::IInputPollerCB {
public:
    void onInputChanged(std::int32_t value) override { reports.push_back(value); }
    std::vector<std::int32_t> reports;
};

// A point that logs the operations on it, and whose analogue reads come from a list.
class LoggedInput : public Input {
public:
    // The attempt is logged even when startupAnswer makes it fail, so the log shows what was
    // tried, not what succeeded.
    bool startup() override { return note("startup", startupAnswer); }
    bool enable() override { return note("enable", true); }
    bool disable() override { return note("disable", true); }
    // This overload hides readable from the base: an analogue read here succeeds whatever that
    // flag says. A digital read through the interface still goes to Input::getValue(v).
    bool getValue(std::int32_t& v, std::int32_t mode) override
    {
        modes.push_back(mode);
        v = value;
        return true;
    }
    bool note(const std::string& what, bool answer)
    {
        log += what + " ";
        return answer;
    }
    std::string log;
    bool startupAnswer = true;
};

class InputPollerTest : public PointCommandTest {
protected:
    void TearDown() override
    {
        // The pollers point to owner and point and were built on the script thread, so they are
        // deleted there, while the base fixture still stands.
        onScriptThread([&] { pollers.clear(); });
        PointCommandTest::TearDown();
    }
    // The arguments given come before the three that the pollers share:
    // make<CDigitalInputPoller>(20u) constructs it with (20u, &owner, &point, thread). The fixture
    // owns the result until TearDown, so the returned reference holds for the whole test.
    template <class P, class... Args>
    P& make(Args... args)
    {
        P* poller = nullptr;
        onScriptThread([&] { poller = new P(args..., &owner, &point, thread); });
        pollers.emplace_back(poller, [](UHD::CInputPoller* p) { delete p; });
        return *poller;
    }
    // Runs init with a token of its own; whether the token failed.
    bool init(UHD::CInputPoller& poller)
    {
        auto* token = new SYMI::CConfirmationToken(&stepCB);
        // Stays in scope until the return, so the raw token can still be asked for its result
        // after init is through with it.
        SYMI::CConfirmationTokenPtr held(token);
        poller.init(held);
        return token->hasFailed();
    }
    void deinit(UHD::CInputPoller& poller)
    {
        poller.deinit(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&stepCB)));
        // The state is read after the script thread has settled, as the way down may need work
        // there.
        settle();
        EXPECT_EQ(poller.getState(), UHD::CInputPoller::EState::Deinitialized);
    }
    StepCB stepCB;
    Owner owner;
    LoggedInput point;
    std::vector<std::unique_ptr<UHD::CInputPoller, void (*)(UHD::CInputPoller*)>> pollers;
};

}  // namespace

TEST_F(InputPollerTest, ADigitalPollerReportsOncePerStartAndEveryChange)
{
    auto& poller = make<UHD::CDigitalInputPoller>(20u);
    EXPECT_FALSE(init(poller));
    poller.start();
    settle();
    step(10);
    // Ten ticks on an unchanged input add nothing to the report made by the start.
    EXPECT_EQ(owner.reports, std::vector<std::int32_t>{0});
    // Two ticks of 10 ms cover the 20 ms period, so a change is read before the next one
    // overwrites it.
    point.value = 1;
    step(2);
    point.value = 0;
    step(2);
    EXPECT_EQ(owner.reports, (std::vector<std::int32_t>{0, 1, 0}));
    poller.start();  // in Running: nothing
    poller.stop();
    poller.stop();  // in Idle: nothing
    settle();
    poller.start();
    settle();
    // The fourth report equals the third: a restart reports the current value even when it has not
    // changed.
    EXPECT_EQ(owner.reports, (std::vector<std::int32_t>{0, 1, 0, 0}));
    // The startup belongs to init and happens once, while enable and disable come with start and
    // stop. The redundant start and stop above left no entry.
    EXPECT_EQ(point.log, "startup enable disable enable ");
    // De-initialised while running: the timer stops and the input is closed first.
    deinit(poller);
    EXPECT_EQ(point.log, "startup enable disable enable disable ");
    // After the way down a start has no effect; otherwise the 1 set next would become a fifth
    // report.
    poller.start();
    point.value = 1;
    step(5);
    EXPECT_EQ(owner.reports.size(), 4u);
}

TEST_F(InputPollerTest, AnAnalogPollerReportsChangesBeyondTheDiscriminatorFromTheLastReport)
{
    auto& poller = make<UHD::CAnalogInputPoller>(10u, std::uint16_t{4}, 10u);
    EXPECT_FALSE(init(poller));
    poller.start();
    settle();
    // Differences count from the last report, not the last sample, and must exceed 10. From 0: 6
    // is too near, 12 is reported; from 12: 18 is too near, 24 is reported; from 24: 34 differs by
    // exactly 10 and is dropped, 35 is reported.
    for (std::int32_t sample : {6, 12, 18, 24, 34, 35}) {
        point.value = sample;
        step(1);
    }
    EXPECT_EQ(owner.reports, (std::vector<std::int32_t>{0, 12, 24, 35}));
    // The second constructor argument reaches the point unchanged as the mode of the read.
    EXPECT_EQ(point.modes.front(), 4);
    deinit(poller);
}

TEST_F(InputPollerTest, AnInputThatRefusesItsStartupFailsTheStepButThePollerIsIdle)
{
    point.startupAnswer = false;
    auto& poller = make<UHD::CDigitalInputPoller>(20u);
    // A refused startup is told through the token alone: the poller still becomes Idle, and the
    // later start delivers its first report as usual.
    EXPECT_TRUE(init(poller));
    EXPECT_EQ(poller.getState(), UHD::CInputPoller::EState::Idle);
    poller.start();
    settle();
    EXPECT_EQ(owner.reports.size(), 1u);
    deinit(poller);
}

using InputPollerDeathTest = InputPollerTest;

TEST_F(InputPollerDeathTest, ANullInputOrABadConfigurationIsAFailedCheck)
{
    EXPECT_DEATH(
        {
            io_testing::ConsoleTrace console;
            UHD::CDigitalInputPoller(20u, &owner, nullptr, thread);
        },
        "Assertion failed");
    // The statement covers both construction and init, so a failed check in either one satisfies
    // the test.
    EXPECT_DEATH(
        {
            io_testing::ConsoleTrace console;
            UHD::CAnalogInputPoller poller(10u, std::uint16_t{11}, 0u, &owner, &point, thread);
            poller.init(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&stepCB)));
        },
        "Assertion failed");
}
