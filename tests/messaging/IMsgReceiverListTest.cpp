// Receiver lists: order by thread priority, changes during a delivery.
#include "MessagingTesting.h"

using namespace messaging_testing;

namespace {

class IMsgReceiverListTest : public MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
    }
};

}  // namespace

TEST_F(IMsgReceiverListTest, ReceiversAreKeptInAscendingOrderOfTheirThreadsPriority)
{
    // Configured priorities and the OS priorities they give: 25 -> 0, 5 -> +2, 30 -> -2, 15 -> +1.
    Worker normal = worker("Normal", 25);
    Worker highest = worker("Highest", 5);
    Worker lowest = worker("Lowest", 30);
    Worker above = worker("Above", 15);
    NumberProbe* first = &makeOn<NumberProbe>(normal);
    NumberProbe* high = &makeOn<NumberProbe>(highest);
    NumberProbe* low = &makeOn<NumberProbe>(lowest);
    NumberProbe* up = &makeOn<NumberProbe>(above);
    NumberProbe* second = &makeOn<NumberProbe>(normal);
    EXPECT_EQ(high->getPriority(), 2);
    EXPECT_EQ(low->getPriority(), -2);

    MSGI::IMsgReceiverList list;
    // The last add repeats first and must change nothing, which is why the size is five. By OS
    // priority the list reads -2, 0, 0, +1, +2, and the two receivers of equal priority stay in
    // the order they were added.
    for (NumberProbe* probe : {first, high, low, up, second, first}) list.add(probe);
    const std::vector<MSGI::IMsgReceiver*> expected{low, first, second, up, high};
    EXPECT_EQ(list.getReceivers(), expected);
    EXPECT_EQ(list.size(), 5);
    list.remove(up);
    // Taking off a receiver that is no longer listed changes nothing: the size goes from 5 to 4,
    // not to 3.
    list.remove(up);
    EXPECT_FALSE(list.contains(up));
    EXPECT_EQ(list.size(), 4);
    // The statement runs in a child process, so the trace controller cleared there stays as it is
    // in this one.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            list.add(nullptr);
        },
        "Assertion failed!.*IMsgReceiverList.cpp");
}

TEST_F(IMsgReceiverListTest, AReceiverTakenOffDuringADeliveryIsNotOfferedThatMessage)
{
    Worker a = worker("A");
    Worker b = worker("B");
    auto& sender = makeOn<CMsgTSTNumber::CMsgTSTNumberSender>(a);
    auto& gate = makeOn<NumberProbe>(b);
    auto& removed = makeOn<NumberProbe>(b);
    auto& kept = makeOn<NumberProbe>(b);
    // A direct handler that takes itself and the next receiver off the channel.
    gate.setDirectDelivery(true);
    // Direct delivery runs this on A inside the send, while the message is still being offered,
    // with removed next in line and kept after it.
    gate.onReceive = [&](const CMsgTSTNumber&) {
        gate.unsubscribe();
        removed.unsubscribe();
    };

    bool taken = false;
    a.run([&] { sender.sendMessage(*CMsgTSTNumber::create(true, 1), nullptr, &taken); });
    ASSERT_TRUE(kept.waitFor(1));
    // A receipt at kept says nothing about removed, so B is flushed before the zero is checked.
    b.flush();
    EXPECT_TRUE(taken);
    EXPECT_EQ(gate.count(), 1u);
    EXPECT_EQ(removed.count(), 0u);
    EXPECT_EQ(CMsgTSTNumber::getReceiverCount(), 1);
}
