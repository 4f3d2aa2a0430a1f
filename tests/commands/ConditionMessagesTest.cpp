// The condition messages: repeated item states held back, the observer counts and violation
// report limits kept with the item-state class, the item name as the serialised form of the
// index, and the limit registry that combines the limits of several origins by name.
#include "ConditionTesting.h"

#include "serialisation/SERI/CObj2StringStreamer.h"
#include "serialisation/SERI/CStringBufferWriter.h"

using namespace condition_testing;
using CCVI::CMsgCCVConditionItemStateChanged;
using CCVI::CMsgCCVLimit;

namespace {

class LimitMessageObserver : public CMsgCCVLimit::CMsgCCVLimitReceiver {
public:
    explicit LimitMessageObserver(Journal* journal) : m_journal(journal) {}
    // Only the value is journaled, without name or direction, so the entries are clear only while
    // a single name is observed, as in the test below.
    void receive(const CMsgCCVLimit& m) override { m_journal->add("Limit " + std::to_string(m.getValue())); }

private:
    Journal* m_journal;
};

// Both senders are used on the same thread and still count as two origins: the registry tells
// limits apart by their sender, unlike the requesters of condition sets, who are told apart by
// thread.
struct TwoOrigins {
    CMsgCCVLimit::CMsgCCVLimitSender first;
    CMsgCCVLimit::CMsgCCVLimitSender second;
};

class ConditionMessagesTest : public ConditionTest {
protected:
    void SetUp() override
    {
        ConditionTest::SetUp();
        origins = &makeOn<TwoOrigins>(pkg);
        observer = &makeOn<LimitMessageObserver>(ui, &journal);
    }
    // With set false the call withdraws this origin's limit and the value has no effect. It
    // settles before returning, so the journal can be read right after.
    void limit(CMsgCCVLimit::CMsgCCVLimitSender& origin, const char* name, double value, bool set, bool max)
    {
        pkg.run([&] { origin.send(name, value, set, max); });
        settle();
    }
    void observe(const char* name, bool on)
    {
        ui.run([&] { observer->observeLimit(name, on); });
    }

    TwoOrigins* origins = nullptr;
    LimitMessageObserver* observer = nullptr;
};

TEST_F(ConditionMessagesTest, AnItemStateReachesTheReceiversOnlyWhenItChanged)
{
    // Of five reports three pass: the first, the one that changes the confirmation flag and the
    // one that changes the fulfilment. The second repeats the first, and the last repeats the
    // fourth although it comes from another thread.
    reportItem(20, true);
    reportItem(20, true);
    reportItem(20, true, true);
    reportItem(20, false, true);
    onOther([](Senders& s) { s.states.send(std::int32_t(20), false, true); });
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"State 20 1 0", "State 20 1 1", "State 20 0 1"}));
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isFulfilled(20));
    EXPECT_TRUE(CMsgCCVConditionItemStateChanged::needsUserConfirmation(20));
    EXPECT_TRUE(CMsgCCVConditionItemStateChanged::isFulfilled(21)) << "never reported";
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::needsUserConfirmation(21));
}

TEST_F(ConditionMessagesTest, ObserverCountsAndViolationReportLimits)
{
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isObserved(7));
    // The count goes 1, 2, 1, 0. The item stays observed until the last observer has gone.
    CMsgCCVConditionItemStateChanged::changeObserverCount(7, true);
    CMsgCCVConditionItemStateChanged::changeObserverCount(7, true);
    CMsgCCVConditionItemStateChanged::changeObserverCount(7, false);
    EXPECT_TRUE(CMsgCCVConditionItemStateChanged::isObserved(7));
    CMsgCCVConditionItemStateChanged::changeObserverCount(7, false);
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isObserved(7));

    // A limit of -1 lets all violations pass, so the first three arrive. The limit of 2 is then
    // used up by the next two, reaches 0 and holds the third back: 3 + 2 = 5.
    EXPECT_EQ(CMsgCCVConditionItemStateChanged::getViolationReportLimit(7), -1);
    for (int i = 0; i < 3; ++i) onPkg([](Senders& s) { s.violations.send(std::int32_t(7)); });
    CMsgCCVConditionItemStateChanged::setViolationReportLimit(7, 2);
    for (int i = 0; i < 3; ++i) onPkg([](Senders& s) { s.violations.send(std::int32_t(7)); });
    EXPECT_EQ(journal.take("Violated").size(), 5u) << "every one, then the next two";
    EXPECT_EQ(CMsgCCVConditionItemStateChanged::getViolationReportLimit(7), 0);
}

TEST_F(ConditionMessagesTest, TheItemNameIsTheSerialisedFormOfTheIndex)
{
    // The message is built from the index 20, yet the text must hold the quoted name.
    CCVI::CMsgCCVConditionItemViolated violated(20);
    std::string text;
    SERI::CStringBufferWriter buffer(text);
    SERI::CObj2StringStreamer streamer(&buffer);
    streamer.streamComplexType(violated);
    // The text is read directly below, so whatever the writer still buffers has to be written out
    // first.
    buffer.flush();
    EXPECT_NE(text.find("\"FeedDogRaised\""), std::string::npos) << text;
    EXPECT_STREQ(CMsgCCVConditionItemStateChanged::nameOf(69), "False");
}

TEST_F(ConditionMessagesTest, LimitsOfSeveralOriginsCombineAndOnlyChangesReachTheObservers)
{
    observe("Speed", true);
    // For a maximum the smallest value wins. The journal gets 100, then 50, and nothing for the
    // repeated 50; withdrawing the 50 brings back the 100 that the first origin still holds.
    limit(origins->first, "Speed", 100, true, true);
    limit(origins->second, "Speed", 50, true, true);
    limit(origins->second, "Speed", 50, true, true);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Limit " + std::to_string(100.0), "Limit " + std::to_string(50.0)}));
    limit(origins->second, "Speed", 0, false, true);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"Limit " + std::to_string(100.0)});
    limit(origins->first, "Speed", 0, false, true);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"Limit " + std::to_string(CMsgCCVLimit::kNoLimit)});
    EXPECT_EQ(CMsgCCVLimit::getLimit("Speed", true), CMsgCCVLimit::kNoLimit);

    observe("Speed", false);
    pkg.run([] {
        // The manager is read directly here, so the test itself takes the mutex of the class
        // channel around the access.
        OXF::OMResourceGuard guard(CMsgCCVLimit::getClassChannel().getMutex());
        EXPECT_FALSE(CMsgCCVLimit::CLimitManager::getInstance().hasEntry("Speed")) << "nothing left under the name";
    });

    // For a minimum the largest value wins, here 20 over 10. The maximum of the same name is kept
    // apart and stays without a limit.
    limit(origins->first, "Floor", 10, true, false);
    limit(origins->second, "Floor", 20, true, false);
    EXPECT_EQ(CMsgCCVLimit::getLimit("Floor", false), 20.0);
    EXPECT_EQ(CMsgCCVLimit::getLimit("Floor", true), CMsgCCVLimit::kNoLimit);
    limit(origins->first, "Floor", 0, false, false);
    limit(origins->second, "Floor", 0, false, false);

    // Withdrawing a limit that was never set must not leave an entry behind.
    limit(origins->first, "Never", 0, false, true);
    pkg.run([] {
        OXF::OMResourceGuard guard(CMsgCCVLimit::getClassChannel().getMutex());
        EXPECT_FALSE(CMsgCCVLimit::CLimitManager::getInstance().hasEntry("Never")) << "a withdrawal creates nothing";
        EXPECT_FALSE(CMsgCCVLimit::CLimitManager::getInstance().hasEntry("Floor"));
    });
}

TEST(CMsgCCVConditionItemStateChangedTest, AnObserverCountBelowZeroOrAnIndexPastTheTableIsAFailedCheck)
{
    // EXPECT_DEATH runs its statement in a child process, so the counts of this process stay as
    // they are. Item 8 has no observer, and 70 is the first index past the table, which ends at
    // 69.
    EXPECT_DEATH(CMsgCCVConditionItemStateChanged::changeObserverCount(8, false), "");
    EXPECT_DEATH(CMsgCCVConditionItemStateChanged::isObserved(70), "");
}

TEST(CMsgCCVLimitTest, RoundingGoesToTheNearestIntegerWithHalvesUpAndStopsAtTheEnds)
{
    const struct {
        // The rule is floor(value + 0.5): -2.5 gives floor(-2.0) = -2, and -2.7 gives floor(-2.2)
        // = -3. Values beyond the 32-bit range stop at its ends. The lowest value is written as
        // -2147483647 - 1 because 2147483648 does not fit a 32-bit int literal.
        double value;
        std::int32_t rounded;
    } cases[] = {{2.5, 3},   {2.4, 2},   {-2.5, -2}, {-2.7, -3},         {-0.7, -1},         {-0.2, 0},
                 {0.0, 0},   {1e300, 2147483647}, {-1e300, -2147483647 - 1}, {2147483646.6, 2147483647},
                 {-2147483648.0, -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(CMsgCCVLimit::roundToLong(c.value), c.rounded) << c.value;
    // An unknown name has no limit, and kNoLimit lies beyond the integer range, so it rounds to
    // the end of the range for its direction.
    EXPECT_EQ(CMsgCCVLimit::getLimitRounded("No such limit", true), 2147483647);
    EXPECT_EQ(CMsgCCVLimit::getLimitRounded("No such limit", false), -2147483647 - 1);
}

}  // namespace
