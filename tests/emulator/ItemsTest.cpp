// Operating items and their messages: the order of the descriptions, per-item delivery of
// changes and change requests, and the description that always goes through the queue.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "EmulatorTesting.h"
#include "emulator/PFE/CInputExpression.h"
#include "emulator/PFE/CItems.h"
#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "emulator/PFEI/CMsgPFEItemInitialized.h"
#include "emulator/PFEI/CMsgPFEItemValueChanged.h"
#include "emulator/PFEI/CMsgPFESaveItemValues.h"
#include "app/ClassRegistrations.h"
#include "messaging/MSGI/IMsgFactory.h"
#include "support/XmlenvTesting.h"
#include "system/SYMI/CConfirmationToken.h"
#include "support/StepOutcome.h"

using namespace emulator_testing;
using PFEI::CMsgPFEChangeItemValue;
using PFEI::CMsgPFEItemInitialized;
using PFEI::CMsgPFEItemValueChanged;

namespace {

// Records every description (optionally of one id) as "<id> <out|in> <value> <factor> <unit> <text>".
class Descriptions : public CMsgPFEItemInitialized::CMsgPFEItemInitializedReceiver {
public:
    // Runs on the thread that delivers the message, so the append takes the lock. The entry holds
    // item type, value, factor, range as min..max, unit and description in that order.
    // std::to_string prints six decimals, so 3 reads "3.000000", and an empty unit and description
    // leave two trailing spaces that the expected texts must contain.
    void receive(const CMsgPFEItemInitialized& m) override
    {
        std::lock_guard lock(mutex);
        seen.push_back(m.getItemId() + (m.isOutput() ? " out " : " in ") + std::to_string(m.getItemType()) + " " +
                       std::to_string(m.getValue()) + " " + std::to_string(m.getFactor()) + " " +
                       std::to_string(m.getRangeMin()) + ".." + std::to_string(m.getRangeMax()) + " " + m.getUnit() + " " +
                       m.getDescription());
    }
    // Hands out a copy made under the lock, so the test can compare it while further messages
    // arrive.
    std::vector<std::string> all()
    {
        std::lock_guard lock(mutex);
        return seen;
    }

    std::mutex mutex;
    std::vector<std::string> seen;
};

// Records the value changes of the ids it observes.
class Values : public CMsgPFEItemValueChanged::CMsgPFEItemValueChangedReceiver {
public:
    void receive(const CMsgPFEItemValueChanged& m) override
    {
        std::lock_guard lock(mutex);
        // The time stamp is left out of the entry, which keeps the expected texts the same in
        // every run.
        seen.push_back(m.getItemId() + "=" + std::to_string(m.getValue()));
    }
    std::vector<std::string> all()
    {
        std::lock_guard lock(mutex);
        return seen;
    }

    std::mutex mutex;
    std::vector<std::string> seen;
};

// Puts a second worker beside the emulator's, so that a test can watch and request item changes
// from another thread than the one that runs the items.
class ItemsTest : public EmulatorTest {
protected:
    void SetUp() override
    {
        EmulatorTest::SetUp();
        viewer = std::make_unique<messaging_testing::Worker>(worker("Viewer", 20));
    }

    // The item pass with a token of its own; true when the step was confirmed.
    bool announce()
    {
        // The token reports into step, and the outcome is read only after the local reference is
        // dropped. Nothing here resets step, so a second call in one test would not find done == 1
        // again.
        SYMI::CConfirmationTokenPtr token(new SYMI::CConfirmationToken(&step));
        emulator->run([&] { space().initializeItems(token); });
        token = nullptr;
        return step.done == 1 && step.failed == 0;
    }
    void changeRequest(const std::string& itemId, double value)
    {
        auto& sender = makeOn<CMsgPFEChangeItemValue::CMsgPFEChangeItemValueSender>(*viewer);
        viewer->run([&] { sender.send(itemId, value); });
        // Waits until the emulator has worked off the request, so the caller may look at the item
        // at once. Reports going back to the viewer are not waited for; tests that read them flush
        // the viewer first.
        emulator->flush();
    }

    testing_support::StepOutcome step;
    std::unique_ptr<messaging_testing::Worker> viewer;
};

}  // namespace

TEST_F(ItemsTest, OutputItemsAnnounceThemselvesEachFollowedByItsInputItems)
{
    // The output "a" shares the id "Speed" with two inputs, the output "b" has no input, and
    // "lonely" is an input whose id no output carries.
    const std::string entries = floatingOutput("a", "Speed", reference("Value", "speedIn")) +
                                floatingInput("speedIn", "Speed", "3") + floatingInput("speedIn2", "Speed", "4") +
                                floatingOutput("b", "Lamp", constant("Value", "1"), "BinaryOutputItem", "1", "") +
                                floatingInput("lonely", "Foot", "1", "BinaryInputItem");
    ASSERT_TRUE(load(document(entries)));
    auto& descriptions = makeOn<Descriptions>(*viewer);
    MSGI::IMsgChannel::startMessaging();
    ASSERT_TRUE(announce());
    viewer->flush();
    // The output takes its 3 from speedIn by reference. Input descriptions carry only id and type,
    // the rest being zero or empty, so the two inputs give identical lines. "Foot" is missing
    // because inputs are announced by way of an output of their id.
    const std::vector<std::string> expected = {
        "Speed out 1 3.000000 60.000000 0.000000..1300.000000 rpm the Speed",
        "Speed in 1 0.000000 0.000000 0.000000..0.000000  ",
        "Speed in 1 0.000000 0.000000 0.000000..0.000000  ",
        "Lamp out 0 1.000000 1.000000 0.000000..1300.000000  the Lamp",
    };
    EXPECT_EQ(descriptions.all(), expected);

    // The input item without an output side takes no change request.
    changeRequest("Foot", 0);
    EXPECT_EQ(top("lonely").peekValue(), 1.0);
}

TEST_F(ItemsTest, AChangeRequestReachesOnlyTheInputItemOfExactlyThatIdAndTheOutputReportsIt)
{
    const std::string entries = floatingOutput("a", "Speed", reference("Value", "speedIn")) + floatingInput("speedIn", "Speed", "3");
    ASSERT_TRUE(load(document(entries)));
    auto& values = makeOn<Values>(*viewer);
    // The receiver lives on the viewer, so its list of observed ids is changed on that thread.
    viewer->run([&] { values.observeItem("Speed", true); });
    MSGI::IMsgChannel::startMessaging();

    // Before the announcement nothing is reported, nor changed by a request.
    changeRequest("Speed", 5);
    EXPECT_EQ(top("speedIn").peekValue(), 3.0);
    ASSERT_TRUE(announce());
    // Ids are compared with case: "speed" is not "Speed", and the value stays 3.
    changeRequest("speed", 5);
    EXPECT_EQ(top("speedIn").peekValue(), 3.0);
    changeRequest("Speed", 5);
    EXPECT_EQ(top("speedIn").peekValue(), 5.0);
    // 5 + 1e-14 is a different double from 5, yet too close to count as a change, so the list
    // below holds one report and not two.
    changeRequest("Speed", 5 + 1e-14);
    viewer->flush();
    EXPECT_EQ(values.all(), std::vector<std::string>{"Speed=5.000000"});
}

TEST_F(ItemsTest, AnOutputItemReportsOnlyTheChangesAfterItHasAnnouncedItself)
{
    const std::string entries = floatingOutput("a", "Speed", reference("Value", "speedIn")) + floatingInput("speedIn", "Speed", "3");
    ASSERT_TRUE(load(document(entries)));
    auto& values = makeOn<Values>(*viewer);
    viewer->run([&] { values.observeItem("Speed", true); });
    MSGI::IMsgChannel::startMessaging();
    // Sets the input on the emulator's thread, then flushes the viewer, so that a report, if there
    // is one, has arrived before the test looks.
    const auto setSpeed = [&](double value) {
        emulator->run([&] { dynamic_cast<PFE::CInputExpression&>(top("speedIn")).setValue(value); });
        viewer->flush();
    };
    setSpeed(4);
    // The value already reaches the output before the announcement; only the report is held back.
    EXPECT_EQ(top("a").peekValue(), 4.0);
    EXPECT_TRUE(values.all().empty());
    ASSERT_TRUE(announce());
    setSpeed(6);
    EXPECT_EQ(values.all(), std::vector<std::string>{"Speed=6.000000"});
}

TEST_F(ItemsTest, TwoOutputItemsOfOneIdAnnounceTheInputTwiceButSubscribeItOnce)
{
    const std::string entries = floatingOutput("a", "Speed", reference("Value", "speedIn")) +
                                floatingOutput("b", "Speed", reference("Value", "speedIn")) +
                                floatingInput("speedIn", "Speed", "3");
    ASSERT_TRUE(load(document(entries)));
    auto& descriptions = makeOn<Descriptions>(*viewer);
    auto& values = makeOn<Values>(*viewer);
    viewer->run([&] { values.observeItem("Speed", true); });
    MSGI::IMsgChannel::startMessaging();
    ASSERT_TRUE(announce());
    viewer->flush();
    // Two outputs, each followed by the shared input: 2 * (1 + 1) = 4.
    EXPECT_EQ(descriptions.all().size(), 4u);
    EXPECT_EQ(CMsgPFEChangeItemValue::itemReceivers().getReceiverCount("Speed"), 1);
    // The trace names the place of the second output, "b", and the key of the first that took the
    // id.
    EXPECT_TRUE(wasTraced("fixture.xml:" + std::to_string(lineOf(document(entries), "<Key>b</Key>")) +
                          ": b: the item id 'Speed' is announced by 'a' already"));
    changeRequest("Speed", 7);
    viewer->flush();
    EXPECT_EQ(top("speedIn").peekValue(), 7.0);
    // One request changes the input once, but both outputs depend on it and each reports under the
    // same id.
    EXPECT_EQ(values.all(), (std::vector<std::string>{"Speed=7.000000", "Speed=7.000000"}));
}

TEST_F(ItemsTest, DescriptionsWaitForMessagingAndAlwaysGoThroughTheQueue)
{
    ASSERT_TRUE(load(document(floatingOutput("a", "Speed", constant("Value", "2")) + floatingOutput("b", "Other", constant("Value", "3")))));
    // On the emulator's own thread, asking for direct delivery, filtered to one id.
    auto& descriptions = makeOn<Descriptions>(*emulator);
    emulator->run([&] {
        descriptions.setDirectDelivery(true);
        descriptions.setItemId("Speed");
    });
    // The step is confirmed although messaging has not started, so confirmation does not depend on
    // delivery.
    ASSERT_TRUE(announce());
    emulator->flush();
    EXPECT_TRUE(descriptions.all().empty());  // held until messaging starts
    emulator->run([&] {
        MSGI::IMsgChannel::startMessaging();
        // Checked within the same call on the receiver's own thread, before that thread can get
        // back to its queue. Direct delivery would already have left an entry here.
        EXPECT_TRUE(descriptions.all().empty());  // queued, not called inside the replay
    });
    emulator->flush();
    // Two outputs were announced; the filter lets only "Speed" through.
    EXPECT_EQ(descriptions.all().size(), 1u);
}

TEST_F(ItemsTest, AValueChangeForAnIdNobodyObservesHasNoReceiver)
{
    auto& values = makeOn<Values>(*viewer);  // subscribed to the class, not to the id
    viewer->run([&] {
        values.observeItem("Speed", true);
        // Observing an id twice counts once: 1.0 arrives a single time, and the one removal below
        // is enough to keep 3.0 away.
        values.observeItem("Speed", true);
        values.observeItem("Never", false);  // an empty entry, no error
    });
    EXPECT_EQ(CMsgPFEItemValueChanged::itemReceivers().getReceiverCount("Never"), 0);
    MSGI::IMsgChannel::startMessaging();
    CMsgPFEItemValueChanged::getClassChannel().getTraceChannel().setLevel(TCSI::Level::Info);
    auto& sender = makeOn<CMsgPFEItemValueChanged::CMsgPFEItemValueChangedSender>(*viewer);
    std::uint32_t unobserved = 0;
    viewer->run([&] {
        sender.send("Speed", 1.0);
        // The number returned by send is kept because the trace line for this message begins with
        // it.
        unobserved = sender.send("Other", 2.0);
        values.observeItem("Speed", false);
        sender.send("Speed", 3.0);
    });
    viewer->flush();
    // Puts the level back so that the class's trace channel does not stay changed for later tests.
    CMsgPFEItemValueChanged::getClassChannel().getTraceChannel().resetLevel();
    EXPECT_EQ(values.all(), std::vector<std::string>{"Speed=1.000000"});
    bool traced = false;
    for (const std::string& line : lines.texts("CMsgPFEItemValueChanged")) {
        if (line == std::to_string(unobserved) + " No receiver!") traced = true;
    }
    EXPECT_TRUE(traced) << testing::PrintToString(lines.texts("CMsgPFEItemValueChanged"));
}

TEST_F(ItemsTest, TheProgramRegistersThreeItemMessagesByNameButNotTheDescription)
{
    MAIN::registerClasses();
    MSGI::IMsgFactory& factory = MSGI::IMsgFactory::getInstance();
    for (const char* name : {"CMsgPFEItemValueChanged", "CMsgPFEChangeItemValue", "CMsgPFESaveItemValues"}) {
        EXPECT_NE(factory.findCreator(name), nullptr) << name;
    }
    // The description has no creator under its name, so the factory cannot make one from a stored
    // form.
    EXPECT_EQ(factory.findCreator("CMsgPFEItemInitialized"), nullptr);

    // Made by name from its stored form: the fields from the text, the time stamp from the making.
    const std::uint32_t before = PFEI::tickCount();
    MSGI::IMessage* made = factory.create("CMsgPFEItemValueChanged");
    ASSERT_NE(made, nullptr);
    // The stored text has only the id and the value, so the time stamp checked below can only come
    // from making the object.
    const int state = testing_support::fromXmlenvDocument(
        "<root><CMsgPFEItemValueChanged ID=\"0\" VERSION=\"0\"><itemId>Speed</itemId><value>2.5</value>"
        "</CMsgPFEItemValueChanged></root>",
        *made);
    auto& changed = dynamic_cast<CMsgPFEItemValueChanged&>(*made);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(changed.getItemId(), "Speed");
    EXPECT_EQ(changed.getValue(), 2.5);
    EXPECT_GE(changed.getTimestamp() - before, 0u);
    // With unsigned subtraction a stamp taken before the making would wrap to a huge number and
    // fail this bound, while a tick counter that overflows in between still gives the small true
    // difference.
    EXPECT_LT(changed.getTimestamp() - before, 10000u);
    // The object made by the factory belongs to the caller.
    delete made;
}
