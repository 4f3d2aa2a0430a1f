// Condition sets checked and asserted through the condition manager's message handler: the
// answers from the reported item states, the violations announced before the answer, the
// requesters told apart by their threads, the user's answers, and the run-mode rule of the
// monitored presser-foot and feed-dog items.
#include "ConditionTesting.h"

#include <functional>

#include "commands/CCV/CCCVMsgHandler.h"
#include "commands/CCV/CConditionSetDescriptorList.h"

using namespace condition_testing;
using CCVI::CMsgCCVConditionItemStateChanged;

namespace {

// These are the table's indices for the two names configured in SetUp. Sets are described by name,
// while the messages carry the number.
constexpr std::int32_t kFeedDogRaised = 20;
constexpr std::int32_t kPresserFootLowered = 23;

class ConditionSetsTest : public ConditionTest {
protected:
    void SetUp() override
    {
        ConditionTest::SetUp();
        sets.add("Start", new Descriptor({"FeedDogRaised", "PresserFootLowered"}));
        sets.add("Empty", new Descriptor(std::vector<std::string>{}));
        sets.add("Foot", new Descriptor({"PresserFootLowered"}));
        // std::cref carries a reference through makeOn, so the handler is built from the fixture's
        // own list and not from a copy made on the way.
        handler = &makeOn<CCV::CCCVMsgHandler>(ccv, std::cref(sets));
    }
    // This helper and the two below send from the same thread, so the handler sees them as one
    // requester. A second requester has to send through onOther.
    void check(const std::string& set) { onPkg([&](Senders& s) { s.checks.send(set, false); }); }
    void assertSet(const std::string& set) { onPkg([&](Senders& s) { s.asserts.send(set, false); }); }
    void ignore(const std::string& set) { onPkg([&](Senders& s) { s.ignores.send(set); }); }

    using Descriptor = CCV::CConditionSetDescriptorList::CConditionSetDescriptor;
    CCV::CConditionSetDescriptorList sets;
    CCV::CCCVMsgHandler* handler = nullptr;
};

TEST_F(ConditionSetsTest, SetsWithoutItemsOrConfigurationAndItemsNeverReportedAreFulfilled)
{
    check("Empty");
    // A set that is not configured is answered as fulfilled each time, but the line about it is
    // logged only once for the two checks.
    check("Nowhere");
    check("Nowhere");
    check("Start");
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Result Empty 1", "Result Nowhere 1", "Result Nowhere 1",
                                                        "Result Start 1"}));
    EXPECT_EQ(lines.texts("CCV"), std::vector<std::string>{"Conditionset Nowhere is not configured!!!"});
}

TEST_F(ConditionSetsTest, AOneShotCheckAnnouncesTheViolationBeforeTheAnswerAndLeavesNoObserver)
{
    reportItem(kFeedDogRaised, false);
    journal.take();
    check("Start");
    // In a one-shot check the violation comes before the answer. In a set that is already
    // asserted, a new violation is announced after the answer instead.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Violated 20", "Result Start 0"}));
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isObserved(kFeedDogRaised));
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isObserved(kPresserFootLowered));
}

TEST_F(ConditionSetsTest, RequestersAreThreadsAndTheSetStaysAssertedUntilTheLastWithdraws)
{
    // Two threads assert the set, so the first withdrawal leaves one requester and the item stays
    // observed.
    assertSet("Start");
    onOther([](Senders& s) { s.asserts.send(std::string("Start"), false); });
    ignore("Start");
    EXPECT_TRUE(CMsgCCVConditionItemStateChanged::isObserved(kFeedDogRaised));
    onOther([](Senders& s) { s.ignores.send(std::string("Start")); });
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isObserved(kFeedDogRaised));
    // A second withdrawal by the same thread, or one for a set nobody named, must change nothing:
    // an observer count below zero is a failed check.
    onOther([](Senders& s) { s.ignores.send(std::string("Start")); });
    ignore("Never named");
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isObserved(kFeedDogRaised));
    EXPECT_EQ(journal.take("Result"), (std::vector<std::string>{"Result Start 1", "Result Start 1"}));
}

TEST_F(ConditionSetsTest, AssertingAgainFromTheSameThreadShowsTheViolationsAgainButCountsOnce)
{
    reportItem(kFeedDogRaised, false);
    journal.take();
    assertSet("Start");
    assertSet("Start");
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Violated 20", "Result Start 0", "Violated 20", "Result Start 0"}));
    // Both assertions came from one thread and count as one requester, so a single withdrawal ends
    // the observation of both items.
    ignore("Start");
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isObserved(kFeedDogRaised));
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isObserved(kPresserFootLowered));
}

TEST_F(ConditionSetsTest, AnAssertedSetAnswersEveryViolationAndTheReturnOfAllItems)
{
    reportItem(kFeedDogRaised, true);
    reportItem(kPresserFootLowered, true);
    assertSet("Start");
    journal.take();
    reportItem(kFeedDogRaised, false);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"State 20 0 0", "Result Start 0", "Violated 20"}));
    reportItem(kPresserFootLowered, false);
    reportItem(kFeedDogRaised, true);
    // Two items changed but only one answer came, again 0. The return of the feed dog does not
    // fulfil the set while the foot is still up; that takes the next report.
    EXPECT_EQ(journal.take("Result"), std::vector<std::string>{"Result Start 0"}) << "one item is still violated";
    reportItem(kPresserFootLowered, true);
    EXPECT_EQ(journal.take("Result"), std::vector<std::string>{"Result Start 1"});
}

TEST_F(ConditionSetsTest, TheUsersCancellationIsReportedOncePerViolation)
{
    reportItem(kFeedDogRaised, false);
    assertSet("Start");
    journal.take();
    onPkg([](Senders& s) { s.cancellations.send(std::int32_t(kFeedDogRaised)); });
    onPkg([](Senders& s) { s.cancellations.send(std::int32_t(kFeedDogRaised)); });
    EXPECT_EQ(journal.take("Cancelled"), std::vector<std::string>{"Cancelled Start"});
    // The item has to return and be violated anew before a cancellation is reported again; without
    // this, a third cancellation would be swallowed like the second.
    reportItem(kFeedDogRaised, true);
    reportItem(kFeedDogRaised, false);
    onPkg([](Senders& s) { s.cancellations.send(std::int32_t(kFeedDogRaised)); });
    EXPECT_EQ(journal.take("Cancelled"), std::vector<std::string>{"Cancelled Start"});
}

TEST_F(ConditionSetsTest, TheUsersConfirmationFulfilsAnItemThatNeedsIt)
{
    reportItem(kPresserFootLowered, false, true);
    assertSet("Foot");
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"State 23 0 1", "Violated 23", "Result Foot 0"}));
    onPkg([](Senders& s) { s.confirmations.send(std::int32_t(kPresserFootLowered)); });
    // The confirmation turns the item's state to fulfilled while its need for confirmation stays
    // set, and that change makes the asserted set answer 1.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"State 23 1 1", "Result Foot 1"}));
    EXPECT_TRUE(CMsgCCVConditionItemStateChanged::isFulfilled(kPresserFootLowered));
}

TEST_F(ConditionSetsTest, InSewingTheMonitorParameterDecidesWhetherThePresserFootCounts)
{
    // The item stays violated throughout, so the four answers differ only through the run mode and
    // the monitor parameter. A violated foot is ignored only in mode 0 with the monitor reported
    // as off; a monitor without a value counts as on.
    reportItem(kPresserFootLowered, false);
    enterMode(1);
    check("Foot");
    EXPECT_EQ(journal.take("Result"), std::vector<std::string>{"Result Foot 0"}) << "Embroidery";
    enterMode(0);
    check("Foot");
    EXPECT_EQ(journal.take("Result"), std::vector<std::string>{"Result Foot 0"}) << "Sewing, the monitor has no value";
    announceBool(92, false);
    check("Foot");
    EXPECT_EQ(journal.take("Result"), std::vector<std::string>{"Result Foot 1"}) << "Sewing, the monitor is off";
    announceBool(92, true);
    check("Foot");
    EXPECT_EQ(journal.take("Result"), std::vector<std::string>{"Result Foot 0"}) << "Sewing, the monitor is on";
}

TEST_F(ConditionSetsTest, AViolationReportLimitOfZeroHidesTheItem)
{
    // With no reports left the violated item counts for nothing: no violation is announced and the
    // set answers 1. The default of -1 would give 0.
    CMsgCCVConditionItemStateChanged::setViolationReportLimit(kFeedDogRaised, 0);
    reportItem(kFeedDogRaised, false);
    journal.take();
    check("Start");
    EXPECT_EQ(journal.take(), std::vector<std::string>{"Result Start 1"});
}

TEST_F(ConditionSetsTest, TheDescriptorResolvesItsItemsInOrderAndValidationNamesEveryUnknownString)
{
    CCV::CConditionSetDescriptorList list;
    // Validation goes on after the first unknown name and logs each one, including the marker. The
    // resolved items leave the unknown names out but keep the order and the duplicate, hence 20
    // twice.
    list.add("A", new Descriptor({"FeedDogRaised", "FeedDogRaisd", "FeedDogRaised", "UNDEFINED"}));
    list.add("B", new Descriptor({"False"}));
    lines.clear();
    EXPECT_FALSE(list.validate());
    EXPECT_EQ(lines.texts("CCV"), (std::vector<std::string>{"Unknown Condition: FeedDogRaisd", "Unknown Condition: UNDEFINED"}));
    EXPECT_EQ(list.find("A")->getConditionItems(), (std::vector<std::int32_t>{20, 20}));
    // Set names respect case, so "a" does not find "A".
    EXPECT_EQ(list.find("a"), nullptr);
    CCV::CConditionSetDescriptorList good;
    good.add("B", new Descriptor({"False", "LowerThreadInserted"}));
    EXPECT_TRUE(good.validate());
}

}  // namespace
