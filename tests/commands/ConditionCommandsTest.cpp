// The condition commands in scripts: checks and assertions of condition sets around the
// condition manager's answers, item queries, the wait for the user's answer, and limits
// imposed around nested commands.
#include "CommandTesting.h"
#include "ConditionTesting.h"

#include <functional>

#include "commands/CCV/CCCVMsgHandler.h"
#include "commands/CCV/CConditionSetDescriptorList.h"

using namespace command_testing;
using condition_testing::Journal;
using CCVI::CMsgCCVConditionItemStateChanged;
using CCVI::CMsgCCVLimit;

namespace {

// This is the index of the item named "FeedDogRaised" in the item table. SetUp configures the set
// by that name, while reports, cancellations and observer counts use the number, so the two must
// stay in step.
constexpr std::int32_t kFeedDogRaised = 20;

// Journals the effective limits of the names it observes ("<name> <value>").
class LimitObserver : public CMsgCCVLimit::CMsgCCVLimitReceiver {
public:
    explicit LimitObserver(Journal* journal) : m_journal(journal) {}
    void receive(const CMsgCCVLimit& m) override
    {
        // std::to_string writes six decimals, so a maximum of 400 for Speed becomes "Speed max
        // 400.000000". The expectations build their text with the same function and so match digit
        // for digit.
        m_journal->add(m.getLimitName() + (m.getMax() ? " max " : " min ") + std::to_string(m.getValue()));
    }

private:
    Journal* m_journal;
};

// Scripts run on the script thread, while the condition handler, the senders and the limit
// observer are created and destroyed on a thread of their own. Requests and answers cross between
// the two, so a test has to settle before it looks at what a client heard. The set "Start" holds
// the single item FeedDogRaised, whose state alone decides the set's answer.
class ConditionCommandsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Item states and observer counts are reached through static functions and outlive a test.
        // After this reset FeedDogRaised counts as never reported, which means fulfilled.
        condition_testing::resetConditionStates();
        conditions = &make<thread_manager_testing::OnThread>(registered("Conditions").getThread());
        sets.add("Start", new Descriptor({"FeedDogRaised"}));
        onConditions([&] {
            handler = std::make_unique<CCV::CCCVMsgHandler>(sets);
            states = std::make_unique<CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender>();
            answers = std::make_unique<Answers>();
            observer = std::make_unique<LimitObserver>(&journal);
        });
    }
    void TearDown() override
    {
        // Left alone, the smart pointers would be cleared by the fixture's destructor on the test
        // thread. Emptying them here destroys the objects on the thread that built them, before
        // the base fixture is taken down.
        onConditions([&] {
            handler.reset();
            states.reset();
            answers.reset();
            observer.reset();
        });
        CommandTest::TearDown();
        condition_testing::resetConditionStates();
    }
    // A failed ASSERT_TRUE returns from this helper only: the test is marked as failed but goes on
    // with its next statement.
    void onConditions(std::function<void()> action) { ASSERT_TRUE(conditions->run(std::move(action))); }
    void report(std::int32_t item, bool fulfilled)
    {
        // The last argument says that the item needs no confirmation by the user.
        onConditions([&] { states->send(item, fulfilled, false); });
        settle();
    }
    void settleAll()
    {
        // One exchange takes several hops: the script's request, the handler's answer, then the
        // withdrawal that the answer sets off. Each round therefore serves the conditions thread
        // with an empty action and settles again, so that a message caused by the previous round
        // is handled too.
        for (int i = 0; i < 4; ++i) {
            onConditions([] {});
            settle();
        }
    }
    // Starts the script without stepping; the executer deletes itself when the script ends,
    // or is kept (the fixture deletes it at the end).
    CMDI::CCmdExecuter* begin(const std::string& text, RecordingClient& client, bool deleteWhenDone = true)
    {
        bool good = false;
        CMDI::CCmdExecuter* executer = loaded(text, &good);
        EXPECT_TRUE(good) << text;
        onScriptThread([&] { executer->execute(&client, deleteWhenDone); });
        settleAll();
        // If the script ended while settling and deleteWhenDone is true, this pointer already
        // dangles. Tests that go on using the executer pass false.
        return executer;
    }
    // The timeout is the text of a number of milliseconds: "-1" waits without end and "0" does not
    // wait at all. The result is the answer the script wants, so with false the assertion succeeds
    // once the set is violated.
    std::string assertSet(const std::string& timeout, bool result)
    {
        return element("CCmdCCVCheckAndAssertConditionSet", "<ConditionSetName>Start</ConditionSetName><TimeoutMs>" +
                                                                timeout + "</TimeoutMs><Result>" + (result ? "1" : "0") +
                                                                "</Result>");
    }

    // Bundling the senders lets them be created and destroyed together, in one action on the
    // conditions thread.
    struct Answers {
        CCVI::CMsgCCVConditionItemUserConfirmed::CMsgCCVConditionItemUserConfirmedSender confirmations;
        CCVI::CMsgCCVConditionItemUserCancelled::CMsgCCVConditionItemUserCancelledSender cancellations;
        CCVI::CMsgCCVConditionSetUserCancelled::CMsgCCVConditionSetUserCancelledSender setCancellations;
        CMsgCCVLimit::CMsgCCVLimitSender limits;
    };
    using Descriptor = CCV::CConditionSetDescriptorList::CConditionSetDescriptor;

    thread_manager_testing::OnThread* conditions = nullptr;
    // SetUp fills the list before it builds the handler from it.
    CCV::CConditionSetDescriptorList sets;
    std::unique_ptr<CCV::CCCVMsgHandler> handler;
    std::unique_ptr<CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender> states;
    std::unique_ptr<Answers> answers;
    std::unique_ptr<LimitObserver> observer;
    // The observer holds a pointer to the journal. Being declared last, the journal is destroyed
    // before the other members, and TearDown has emptied the observer by then.
    Journal journal;
};

TEST_F(ConditionCommandsTest, AnAssertionWithTimeoutZeroFailsAtOnceAndIsWithdrawn)
{
    RecordingClient client;
    // The item was never reported, so the set would answer 1, the very result asked for. With no
    // time to wait, the command still fails.
    run(script({assertSet("0", true)}), client, false);
    settleAll();
    EXPECT_EQ(client.heard(), "F");
    // The checker remains after the withdrawal, only no longer asserted. ASSERT_NE ends the test
    // here on null, before the next line dereferences it.
    ASSERT_NE(handler->findChecker("Start"), nullptr);
    EXPECT_FALSE(handler->findChecker("Start")->isAsserted());
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isObserved(kFeedDogRaised));
}

TEST_F(ConditionCommandsTest, AnAssertionWaitsForTheResultItExpects)
{
    report(kFeedDogRaised, true);
    RecordingClient client;
    // The set first answers 1 while the script expects 0, so that answer must leave the command
    // waiting and the item observed.
    begin(script({assertSet("-1", false)}), client);
    EXPECT_EQ(client.heard(), "") << "the set is fulfilled: the first result does not end it";
    EXPECT_TRUE(CMsgCCVConditionItemStateChanged::isObserved(kFeedDogRaised));
    report(kFeedDogRaised, false);
    // The report has settled only once, but the answer must still reach the script and the
    // script's withdrawal must travel back to the handler.
    settleAll();
    EXPECT_EQ(client.heard(), "S");
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isObserved(kFeedDogRaised)) << "withdrawn";
}

TEST_F(ConditionCommandsTest, TheUsersCancellationOrTheTimeOutFailsAnAssertion)
{
    // With the item violated, an assertion that expects 1 cannot succeed, so each of the two
    // scripts can end only by the cancellation or by the timeout.
    report(kFeedDogRaised, false);
    RecordingClient cancelled;
    begin(script({assertSet("-1", true)}), cancelled);
    onConditions([&] { answers->cancellations.send(std::int32_t(kFeedDogRaised)); });
    settleAll();
    EXPECT_EQ(cancelled.heard(), "F");
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isObserved(kFeedDogRaised));

    RecordingClient timedOut;
    begin(script({assertSet("100", true)}), timedOut);
    step(5);
    EXPECT_EQ(timedOut.heard(), "");
    // The loop stops at the first answer and gives up after 20 steps, so a timeout that never
    // comes fails the expectation below instead of hanging the test.
    for (int i = 0; i < 20 && timedOut.heard().empty(); ++i) step();
    settleAll();
    EXPECT_EQ(timedOut.heard(), "F");
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isObserved(kFeedDogRaised));
}

TEST_F(ConditionCommandsTest, TerminatingAWaitingAssertionWithdrawsIt)
{
    report(kFeedDogRaised, false);
    RecordingClient client;
    // The executer is kept because terminate() is called on it later, on the script thread.
    CMDI::CCmdExecuter* executer = begin(script({assertSet("-1", true)}), client, false);
    EXPECT_TRUE(CMsgCCVConditionItemStateChanged::isObserved(kFeedDogRaised));
    onScriptThread([&] { executer->terminate(); });
    settleAll();
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isObserved(kFeedDogRaised));
    // The static observer count and the handler's own checker are separate records of the
    // assertion, and both have to be cleared.
    EXPECT_FALSE(handler->findChecker("Start")->isAsserted());
}

TEST_F(ConditionCommandsTest, ACheckEndsWithTheFirstResultForItsSet)
{
    const std::string check = element("CCmdCCVCheckConditionSet", "<ConditionSetName>Start</ConditionSetName>");
    RecordingClient fulfilled;
    // A plain check names neither timeout nor expected result: the set's first answer decides
    // directly. Nothing has been reported yet, so this one succeeds, and after the violation the
    // same script fails.
    begin(script({check}), fulfilled);
    EXPECT_EQ(fulfilled.heard(), "S");
    report(kFeedDogRaised, false);
    RecordingClient violated;
    begin(script({check}), violated);
    EXPECT_EQ(violated.heard(), "F");
}

TEST_F(ConditionCommandsTest, ItemQueriesAnswerAtOnceAndRefuseNamesThatAreNoItems)
{
    // Each query runs in a script of its own with a fresh client, so the returned text is the
    // outcome of that one query.
    const auto query = [&](const char* type, const char* item) {
        RecordingClient client;
        run(script({element(type, std::string("<ConditionItemName>") + item + "</ConditionItemName>")}), client, false);
        return client.heard();
    };
    EXPECT_EQ(query("CCmdCCVConditionItemIsFulfilled", "FeedDogRaised"), "S") << "never reported";
    report(kFeedDogRaised, false);
    EXPECT_EQ(query("CCmdCCVConditionItemIsFulfilled", "FeedDogRaised"), "F");
    EXPECT_EQ(query("CCmdCCVIsConditionItemObserved", "FeedDogRaised"), "F");
    // The count is raised by hand, without any set being asserted, to show that the query reads
    // the count itself. The matching call below takes it back to zero.
    onConditions([] { CMsgCCVConditionItemStateChanged::changeObserverCount(kFeedDogRaised, true); });
    EXPECT_EQ(query("CCmdCCVIsConditionItemObserved", "FeedDogRaised"), "S");
    onConditions([] { CMsgCCVConditionItemStateChanged::changeObserverCount(kFeedDogRaised, false); });
    lines.clear();
    // The marker names stand in the table but are no items. Were one treated as an item never
    // reported, the answer would be "S", so the "F" and the logged error together show the
    // refusal.
    EXPECT_EQ(query("CCmdCCVConditionItemIsFulfilled", "UNDEFINED"), "F");
    EXPECT_EQ(query("CCmdCCVIsConditionItemObserved", "LAST_ENUM"), "F");
    const std::vector<std::string> errors = lines.texts("CMDI");
    EXPECT_NE(std::find(errors.begin(), errors.end(), "CCmdCCVConditionItemIsFulfilled: Invalid ConditionItemName!"),
              errors.end());
    EXPECT_NE(std::find(errors.begin(), errors.end(), "CCmdCCVIsConditionItemObserved: Invalid ConditionItemName!"),
              errors.end());
}

TEST_F(ConditionCommandsTest, TheWaitForTheUsersAnswerTakesOnlyItsItem)
{
    const std::string wait =
        element("CCmdCCVWaitOnUserConfirmation", "<ConditionItemName>FeedDogRaised</ConditionItemName>");
    RecordingClient confirmed;
    begin(script({wait}), confirmed);
    // A confirmation and a cancellation for item 19 arrive first. Neither may end a wait that
    // names item 20.
    onConditions([&] { answers->confirmations.send(std::int32_t(19)); });
    onConditions([&] { answers->cancellations.send(std::int32_t(19)); });
    settleAll();
    EXPECT_EQ(confirmed.heard(), "");
    onConditions([&] { answers->confirmations.send(std::int32_t(kFeedDogRaised)); });
    settleAll();
    EXPECT_EQ(confirmed.heard(), "S");

    RecordingClient cancelled;
    begin(script({wait}), cancelled);
    onConditions([&] { answers->cancellations.send(std::int32_t(kFeedDogRaised)); });
    settleAll();
    EXPECT_EQ(cancelled.heard(), "F");
}

TEST_F(ConditionCommandsTest, ALimitHoldsWhileItsNestedCommandRuns)
{
    onConditions([&] { observer->observeLimit("Speed", true); });
    const std::string limit = element("CCmdCCVLimit", "<Name>Speed</Name><Value>400</Value><Max>1</Max>"
                                                      "<CommandLimit TYPE=\"CCmdWait\"><TimeoutMs>100</TimeoutMs></CommandLimit>");
    RecordingClient client;
    begin(script({limit}), client);
    // The nested wait is still running here, so the maximum must be in force before any step is
    // made.
    EXPECT_EQ(CMsgCCVLimit::getLimit("Speed", true), 400.0);
    for (int i = 0; i < 30 && client.heard().empty(); ++i) step();
    settleAll();
    EXPECT_EQ(client.heard(), "S");
    EXPECT_EQ(CMsgCCVLimit::getLimit("Speed", true), CMsgCCVLimit::kNoLimit);
    // Taking the journal also empties it, so the failing script below starts from no entries.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Speed max " + std::to_string(400.0),
                                                        "Speed max " + std::to_string(CMsgCCVLimit::kNoLimit)}));

    RecordingClient failing;
    // The failure of the nested command becomes the outcome of the limit command, yet the limit is
    // still imposed and withdrawn, which gives two entries.
    run(script({element("CCmdCCVLimit", "<Name>Speed</Name><Value>300</Value><Max>1</Max><CommandLimit TYPE=\"CCmdFail\"></CommandLimit>")}),
        failing);
    settleAll();
    EXPECT_EQ(failing.heard(), "F");
    EXPECT_EQ(CMsgCCVLimit::getLimit("Speed", true), CMsgCCVLimit::kNoLimit);
    EXPECT_EQ(journal.take().size(), 2u) << "set and withdrawn";

    RecordingClient without;
    run(script({element("CCmdCCVLimit", "<Name>Speed</Name><Value>300</Value><Max>1</Max>")}), without);
    settleAll();
    EXPECT_EQ(without.heard(), "S");
    EXPECT_TRUE(journal.take().empty()) << "no nested command: no limit";
}

TEST_F(ConditionCommandsTest, TerminatingALimitWithdrawsIt)
{
    // Max 0 makes this a minimum, whose "no limit" value is the negative of kNoLimit. The nested
    // wait is so long that only terminate() ends it here.
    const std::string limit = element("CCmdCCVLimit", "<Name>Cap</Name><Value>12.5</Value><Max>0</Max>"
                                                      "<CommandLimit TYPE=\"CCmdWait\"><TimeoutMs>100000</TimeoutMs></CommandLimit>");
    RecordingClient client;
    CMDI::CCmdExecuter* executer = begin(script({limit}), client, false);
    EXPECT_EQ(CMsgCCVLimit::getLimit("Cap", false), 12.5);
    onScriptThread([&] { executer->terminate(); });
    settleAll();
    EXPECT_EQ(CMsgCCVLimit::getLimit("Cap", false), -CMsgCCVLimit::kNoLimit);
}

TEST_F(ConditionCommandsTest, ALimitFromAVariableFollowsItsChanges)
{
    onConditions([&] { observer->observeLimit("Feed", true); });
    const std::string limit = element("CCmdCCVLimitVariable", "<Name>Feed</Name><Variable>cap</Variable><Max>1</Max>"
                                                              "<CommandLimit TYPE=\"CCmdWait\"><TimeoutMs>100000</TimeoutMs></CommandLimit>");
    RecordingClient client;
    // The variable does not exist yet: the command warns and imposes nothing, but it keeps its
    // nested wait running and picks the value up once it is set.
    CMDI::CCmdExecuter* executer = begin(script({limit}), client, false);
    EXPECT_TRUE(journal.take().empty()) << "no variable yet";
    const std::vector<std::string> warnings = lines.texts("CMDI");
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        "CCmdCCVLimitVariable: Could not set Limit. Variable cap not Set."),
              warnings.end());
    // The variables as a command of the script would set them, on its thread.
    const auto set = [&](const char* name, double value) {
        onScriptThread([&] { executer->getSession()->getVariableContext(true)->setVariable(name, value); });
    };
    set("cap", 7.0);
    settleAll();
    set("other", 9.0);
    set("cap", 5.0);
    settleAll();
    // Setting "other" to 9 leaves no entry, as only the named variable counts. The second value of
    // "cap" replaces the first, so 5 follows 7 without a withdrawal in between.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Feed max " + std::to_string(7.0), "Feed max " + std::to_string(5.0)}));
    onScriptThread([&] { executer->terminate(); });
    settleAll();
    EXPECT_EQ(CMsgCCVLimit::getLimit("Feed", true), CMsgCCVLimit::kNoLimit);
}

TEST_F(ConditionCommandsTest, ALimitCopiedIntoAVariableFollowsItWhilePermanent)
{
    // The copy, then a wait during which the script goes on.
    const std::string copy = element("CCmdCCVLimitToVariable", "<Name>Knee</Name><Variable>knee</Variable><Max>0</Max>"
                                                               "<Permanent>1</Permanent>");
    RecordingClient client;
    // The copy ends at once and the script moves on to the long wait, which keeps the session and
    // its variables alive for the checks.
    CMDI::CCmdExecuter* executer = begin(script({copy, element("CCmdWait", "<TimeoutMs>100000</TimeoutMs>")}), client, false);
    const auto variable = [&] {
        // The start value 0 differs from each expected value, so a variable that was never written
        // cannot pass for a copied limit.
        double value = 0;
        onScriptThread([&] { executer->getSession()->getVariableContext(false)->getVariable("knee", value); });
        return value;
    };
    EXPECT_EQ(variable(), -CMsgCCVLimit::kNoLimit);
    onConditions([&] { answers->limits.send("Knee", 3.0, true, false); });
    // This is a maximum of 8 under the same name, while the copy follows the minimum (Max 0), so
    // the variable has to stay at 3.
    onConditions([&] { answers->limits.send("Knee", 8.0, true, true); });
    settleAll();
    EXPECT_EQ(variable(), 3.0) << "only limits of its direction";
    onConditions([&] { answers->limits.send("Knee", 0.0, false, false); });
    settleAll();
    EXPECT_EQ(variable(), -CMsgCCVLimit::kNoLimit);
}

}  // namespace

// An abort (as the remote interpreter asks for one) ends the script's commands as a
// termination does: the asserted set and the limit around it are withdrawn, also while the
// executer is kept.
TEST_F(ConditionCommandsTest, AnAbortedScriptWithdrawsItsAssertedSetAndItsLimit)
{
    report(kFeedDogRaised, false);
    // The assertion is nested in the limit and waits without end for a violated set, so at the
    // abort both are active and both have to be undone.
    const std::string limited = element("CCmdCCVLimit", "<Name>Speed</Name><Value>400</Value><Max>1</Max>"
                                                        "<CommandLimit TYPE=\"CCmdCCVCheckAndAssertConditionSet\">"
                                                        "<ConditionSetName>Start</ConditionSetName><TimeoutMs>-1</TimeoutMs>"
                                                        "<Result>1</Result></CommandLimit>");
    RecordingClient client;
    CMDI::CCmdExecuter* executer = begin(script({limited}), client, false);
    ASSERT_EQ(client.heard(), "");
    EXPECT_TRUE(CMsgCCVConditionItemStateChanged::isObserved(kFeedDogRaised));
    EXPECT_EQ(CMsgCCVLimit::getLimit("Speed", true), 400.0);
    // The abort is asked for by setting a session variable rather than by calling terminate(), and
    // the client hears it as a failure.
    onScriptThread([&] { executer->setSessionVariable(CMDI::CCmdExecuter::abortVariable, 1.0); });
    settleAll();
    EXPECT_EQ(client.heard(), "F");
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isObserved(kFeedDogRaised));
    EXPECT_FALSE(handler->findChecker("Start")->isAsserted());
    EXPECT_EQ(CMsgCCVLimit::getLimit("Speed", true), CMsgCCVLimit::kNoLimit);
}
