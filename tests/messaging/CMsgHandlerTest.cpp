// Bus handlers and clients without a bus: their failed checks.
#include "BusTesting.h"

using namespace bus_testing;

namespace {

// Exercises handlers and a client that have no bus, proving each misuse by the death message,
// which must name the source file. EXPECT_DEATH runs its statement in a child process, so the
// trace controller is cleared only there and the test's own process carries on.
class CMsgHandlerTest : public MessagingTest {};

}  // namespace

TEST_F(CMsgHandlerTest, SubscribingWithoutABusIsAFailedCheck)
{
    Journal journal;
    RecordingHandler h("h", journal);
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            h.subscribe(1);
        },
        "Assertion failed!.*CMsgHandler.cpp");
    // A manager that has not created its bus has none either.
    MSB::CMsgBusMGR manager;
    EXPECT_EQ(manager.getMsgBus(), nullptr);
}

TEST_F(CMsgHandlerTest, KindsOutsideZeroToFortyAreAFailedCheck)
{
    Journal journal;
    RecordingHandler h("h", journal);
    h.setAccepting(0, true);
    EXPECT_TRUE(h.isAccepting(0));
    // Asking about a kind out of range merely answers false, while setting one dies: 41 is tried
    // both ways, -1 only for setting.
    EXPECT_FALSE(h.isAccepting(41));
    for (std::int32_t kind : {-1, 41}) {
        EXPECT_DEATH(
            {
                TCSI::setTraceController(nullptr);
                h.setAccepting(kind, true);
            },
            "Assertion failed!.*CMsgHandler.cpp");
    }
}

TEST_F(CMsgHandlerTest, StartingAClientOnTheFrameworkMainThreadIsAFailedCheck)
{
    Journal journal;
    RecordingClient& onMain = make<RecordingClient>("onMain", journal, nullptr);
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            onMain.startBehavior();
        },
        "Assertion failed!.*CMsgBusClient.cpp");
}
