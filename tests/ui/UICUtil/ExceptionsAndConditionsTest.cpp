// The exceptions model (which codes list, free the pictures or change nothing, the text cut, the
// cap, OK) and the violated-conditions model (the list from the condition messages, thread break
// and run-out, OK and Cancel with what they send, the feed-dog monitor until the next load).
#include "ui/UICI/UICITesting.h"

#include <string>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "commands/CCVI/ConditionItemMessages.h"
#include "messaging/MSBI/CMsgException.h"
#include "messaging/MSBI/SewMessages.h"
#include "persistence/FSAI/IReader.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"
#include "ui/UICUtil/CUIModelExceptions.h"
#include "ui/UICUtil/CUIModelViolatedConditions.h"
#include "ui/UIF/IUIFTextProvider.h"

using namespace uici_testing;
using UICUtil::CUIModelExceptions;
using UICUtil::CUIModelViolatedConditions;
using Sent = std::vector<std::string>;

namespace {

using CCVI::CMsgCCVConditionItemStateChanged;

// What leaves the models: condition answers, item states and box requests, as short lines.
class Probe : public CCVI::CMsgCCVConditionItemUserConfirmed::CMsgCCVConditionItemUserConfirmedReceiver,
              public CCVI::CMsgCCVConditionItemUserCancelled::CMsgCCVConditionItemUserCancelledReceiver,
              public CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedReceiver,
              public UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowReceiver {
public:
    // Each override turns its message into one short line, so a test compares plain strings in the
    // order in which they were sent.
    void receive(const CCVI::CMsgCCVConditionItemUserConfirmed& m) override { add("confirmed " + std::to_string(m.getConditionItem())); }
    void receive(const CCVI::CMsgCCVConditionItemUserCancelled& m) override { add("cancelled " + std::to_string(m.getConditionItem())); }
    void receive(const CMsgCCVConditionItemStateChanged& m) override
    {
        add("state " + std::to_string(m.getConditionItem()) + (m.getFulFilled() ? " fulfilled" : " not fulfilled"));
    }
    void receive(const UICI::CMsgUICMessageBoxShow& m) override { add("box " + std::to_string(m.getBoxType()) + " " + m.getText()); }
    Sent take()
    {
        // The test's own thread calls this while the messages arrive on a worker, so both sides
        // take the lock. The exchange empties the list, and each call answers only what came since
        // the call before.
        std::lock_guard lock(m_mutex);
        return std::exchange(m_sent, {});
    }

private:
    void add(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        m_sent.push_back(line);
    }
    std::mutex m_mutex;
    Sent m_sent;
};

// The models live on the UI worker and the probes on the MAC worker, so whatever a model sends
// crosses from one to the other. A test has to settle() before it reads the probe.
class ExceptionsAndConditionsTest : public UIFrameTest {
protected:
    void SetUp() override
    {
        UIFrameTest::SetUp();
        // The item states are static and outlive a test. They are reset here and again in
        // TearDown, because an item that no one has reported must count as fulfilled at the start.
        CMsgCCVConditionItemStateChanged::resetItemStates();
        machine = worker("MAC");
        machine.run([&] {
            // Made on the MAC worker and destroyed there in TearDown. feedDogRequests() reads its
            // answers from the second probe.
            probe = std::make_unique<Probe>();
            changes = std::make_unique<ChangeProbe>(std::initializer_list<std::int32_t>{91});
        });
        ui.run([&] {
            exceptions = new CUIModelExceptions(nullptr);
            conditions = new CUIModelViolatedConditions(nullptr);
            EXPECT_TRUE(exceptions->create());
            EXPECT_TRUE(conditions->create());
            EXPECT_TRUE(exceptions->startOnThread(ui.thread));
            EXPECT_TRUE(conditions->startOnThread(ui.thread));
        });
    }
    void TearDown() override
    {
        // Their last references go: they end themselves.
        ui.run([&] {
            exceptions->terminate();
            conditions->terminate();
        });
        // The models must be gone before the probes are. The second flush covers work that was
        // queued while the first one ran.
        ui.flush();
        ui.flush();
        machine.run([&] {
            probe.reset();
            changes.reset();
        });
        CMsgCCVConditionItemStateChanged::resetItemStates();
        UIFrameTest::TearDown();
    }
    void exception(std::int32_t code, const char* text = "fault", std::int32_t type = 2)
    {
        // The handlers are called directly on the UI worker, not over the bus, so a count can be
        // read as soon as this returns. The message lives only inside the lambda: what a model
        // lists later has to be its own copy of the text.
        ui.run([&] {
            const MSBI::CMsgException message(type, code, text);
            exceptions->onMsgException(message);
            conditions->onMsgException(message);
        });
    }
    // A condition server's report, then what the models sent because of it.
    void state(std::int32_t item, bool fulfilled, bool confirm = false)
    {
        machine.run([&] {
            CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender server;
            server.send(item, fulfilled, confirm);
        });
        settle();
    }
    void violated(std::int32_t item)
    {
        machine.run([&] {
            CCVI::CMsgCCVConditionItemViolated::CMsgCCVConditionItemViolatedSender sender;
            sender.send(item);
        });
        settle();
    }
    // A report travels from the MAC worker to the models and their answer travels back, so one
    // flush of each is not enough. The second round covers answers that cause another message, as
    // when the conditions model hears its own report on item 34.
    void settle()
    {
        ui.flush();
        machine.flush();
        ui.flush();
        machine.flush();
    }
    // The listed entries' texts.
    std::vector<std::string> listed(UIF::CUIFValueModel* model)
    {
        std::vector<std::string> texts;
        ui.run([&] {
            // Entries are numbered from 1 and the model's maximum is their count. An empty list
            // has the maximum 0, so the loop does not run and the answer is empty.
            for (int n = 1; n <= int(model->getMax()); ++n) texts.emplace_back(model->getItemModel(float(n))->getValueTextProvider()->getText());
        });
        return texts;
    }
    // Runs an action of the conditions model on the UI worker and answers what it sent.
    Sent run(UICI::IUIAction* action)
    {
        ui.run([&] { action->execute(0.0f); });
        // The answers have to reach the probe on the MAC worker before they are taken; otherwise
        // they would turn up in the next take().
        settle();
        return probe->take();
    }
    std::vector<bool> feedDogRequests()
    {
        std::vector<bool> values;
        // Gives the requested values in the order of the requests. The MAC worker must have been
        // flushed first, or the last requests may still be on their way.
        for (const auto& request : changes->requests()) values.push_back(request->getValue(CParameter::Temp, true)->getBool());
        return values;
    }

    Worker machine{};
    std::unique_ptr<Probe> probe;
    std::unique_ptr<ChangeProbe> changes;
    CUIModelExceptions* exceptions = nullptr;
    CUIModelViolatedConditions* conditions = nullptr;
};

}  // namespace

TEST_F(ExceptionsAndConditionsTest, ExceptionCodesListOrAreLeftToTheConditionsAndLowMemoryShowsItsPage)
{
    // The second number is the length of the list after the code, not what the code adds. Code 2
    // makes it 1, the five unlisted codes leave it at 1, the second 2 makes it 2, then -1 and 5
    // bring it to 4.
    struct Case {
        std::int32_t code;
        std::size_t listed;
    };
    // 8, 19, 20, 28 and 31 are not listed; everything else is, also -1 and a repeat.
    const Case cases[] = {{2, 1}, {8, 1}, {19, 1}, {20, 1}, {28, 1}, {31, 1}, {2, 2}, {-1, 3}, {5, 4}};
    for (const Case& c : cases) {
        exception(c.code, c.code == -1 ? "FATAL ERROR! PLEASE RESTART MACHINE!" : "fault");
        EXPECT_EQ(exceptions->getCount(), c.listed) << c.code;
    }
    settle();
    const Sent sent = probe->take();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "box 2 htm://w4742.htm"), sent.end());
    // Only lines that begin with "box" are counted, since other lines arrive in the same run: code
    // 19 makes the conditions model report item 34. Nine exceptions together ask for just one box.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.rfind("box", 0) == 0; }), 1);
    EXPECT_EQ(listed(exceptions), (std::vector<std::string>{"fault", "fault", "FATAL ERROR! PLEASE RESTART MACHINE!", "fault"}));
    ui.run([&] {
        // The listed codes are 2, 2, -1 and 5, so the fatal one is entry 3. With four entries, 0
        // and 5 lie just outside the range at either end and give null instead of an entry. Type 2
        // is the default of the exception() helper.
        auto* fatal = static_cast<CUIModelExceptions::CException*>(exceptions->getItemModel(3.0f));
        EXPECT_EQ(fatal->getCode(), -1);
        EXPECT_EQ(fatal->getType(), 2);
        EXPECT_EQ(exceptions->getItemModel(0.0f), nullptr);
        EXPECT_EQ(exceptions->getItemModel(5.0f), nullptr);
        EXPECT_EQ(exceptions->getMin(), 1.0f);
    });

    // OK empties the list and sends nothing.
    ui.run([&] { exceptions->getActionConfirmOK()->execute(0.0f); });
    settle();
    EXPECT_EQ(exceptions->getMax(), 0.0f);
    EXPECT_EQ(probe->take(), Sent{});
}

TEST_F(ExceptionsAndConditionsTest, TextsAreCutAt99AndTheListKeepsTheNewestUpToItsCap)
{
    const std::string longText(150, 'x');
    exception(2, longText.c_str());
    EXPECT_EQ(listed(exceptions), std::vector<std::string>{std::string(99, 'x')});
    // A null text still makes an entry, with an empty text.
    exception(2, nullptr);
    EXPECT_EQ(listed(exceptions).back(), "");
    // Two entries are in the list already, the cut text and the empty one. Adding as many as the
    // cap holds pushes out exactly these two, so the first text left is "0" and the last is the
    // cap less one.
    for (std::size_t i = 0; i < CUIModelExceptions::kMaxExceptions; ++i) exception(3, std::to_string(i).c_str());
    const std::vector<std::string> texts = listed(exceptions);
    ASSERT_EQ(texts.size(), CUIModelExceptions::kMaxExceptions);
    EXPECT_EQ(texts.front(), "0");
    EXPECT_EQ(texts.back(), std::to_string(CUIModelExceptions::kMaxExceptions - 1));
}

TEST_F(ExceptionsAndConditionsTest, ViolationsListUnfulfilledItemsOnceAndFulfilledReportsTakeThemOut)
{
    violated(20);  // never reported: counted as fulfilled
    EXPECT_EQ(conditions->getCount(), 0u);
    // All four items are reported as unfulfilled, but only 36 asks for the user's confirmation.
    for (std::int32_t item : {20, 9, 4, 36}) state(item, false, item == 36);
    // Item 20 comes twice and is listed once. Items 9 and 4 are unfulfilled as well and still do
    // not appear. The two that remain keep the order of their violations.
    for (std::int32_t item : {20, 20, 9, 4, 36}) violated(item);
    EXPECT_EQ(listed(conditions), (std::vector<std::string>{"FeedDogRaised", "LowerThreadInserted"}));
    ui.run([&] {
        // An entry's numeric value is its item number, so entry 1 answers 20. The confirmation
        // flag is 1 here because one listed entry, 36, asks for it.
        EXPECT_EQ(conditions->getItemModel(1.0f)->getNumericValueProvider()->getValue(), 20.0f);
        EXPECT_EQ(conditions->getModelNeedsUserConfirmation()->getValue(), 1.0f);
        EXPECT_TRUE(conditions->getModelNeedsUserConfirmation()->isEnabled());
    });
    // The fulfilled report removes the entry without any action of the user. With 36 gone the flag
    // falls to 0 although 20 is still listed, so it follows the listed items and not the length of
    // the list.
    state(36, true);
    EXPECT_EQ(listed(conditions), std::vector<std::string>{"FeedDogRaised"});
    EXPECT_EQ(conditions->getModelNeedsUserConfirmation()->getValue(), 0.0f);
    state(20, true);
    EXPECT_EQ(conditions->getMax(), 0.0f);
}

TEST_F(ExceptionsAndConditionsTest, OkConfirmsOnlyTheItemsThatAskAndKeepsTheList)
{
    state(20, false, false);
    state(36, false, true);
    violated(20);
    violated(36);
    // Drops what the steps above left in the probe, so that the next lines are those that OK
    // caused.
    probe->take();
    EXPECT_EQ(run(conditions->getActionConfirmOK()), Sent{"confirmed 36"});
    // OK does not remove entries: 20 and 36 are both still unfulfilled, and each stays until it is
    // reported as fulfilled.
    EXPECT_EQ(conditions->getCount(), 2u);
}

TEST_F(ExceptionsAndConditionsTest, CancelAtTheFeedDogSwitchesItsMonitorOffUntilTheNextCombination)
{
    state(20, false);
    violated(20);
    probe->take();
    // Cancel answers for item 20 although that item asked for no confirmation, and unlike OK it
    // empties the list.
    EXPECT_EQ(run(conditions->getActionConfirmCancel()), Sent{"cancelled 20"});
    EXPECT_EQ(conditions->getCount(), 0u);
    EXPECT_TRUE(conditions->isFeedDogMonitorOff());
    // Two loads follow the Cancel, but the requests are one false and one true. The false comes
    // from the Cancel, and once the monitor is back on a further load requests nothing.
    for (int load = 0; load < 2; ++load) {
        ui.run([&] { conditions->onMsgSewLoadNewCombination(MSBI::CMsgSewLoadNewCombination(nullptr)); });
    }
    machine.flush();
    EXPECT_EQ(feedDogRequests(), (std::vector<bool>{false, true}));
    EXPECT_FALSE(conditions->isFeedDogMonitorOff());
}

TEST_F(ExceptionsAndConditionsTest, AThreadBreakListsTheUpperThreadUntilOkReportsItBack)
{
    exception(19);
    settle();
    // The model reports the item itself, as a condition server would. The shared state changes
    // with it, which is why isFulfilled(34) is false below.
    EXPECT_EQ(probe->take(), Sent{"state 34 not fulfilled"});
    EXPECT_EQ(listed(conditions), std::vector<std::string>{"UpperThreadInserted"});
    EXPECT_FALSE(CMsgCCVConditionItemStateChanged::isFulfilled(34));
    // The model hears its own report: the entry goes at once.
    EXPECT_EQ(run(conditions->getActionConfirmOK()), Sent{"state 34 fulfilled"});
    EXPECT_EQ(conditions->getCount(), 0u);

    // A run-out lists the lower thread and reports nothing; Cancel at a break also puts 34 back.
    exception(20);
    exception(19);
    settle();
    EXPECT_EQ(listed(conditions), (std::vector<std::string>{"LowerThreadInserted", "UpperThreadInserted"}));
    EXPECT_EQ(probe->take(), Sent{"state 34 not fulfilled"});
    // The cancelled lines follow the order of the list and the report for 34 comes last. Item 36
    // gets no such report, because the model never reported it as unfulfilled.
    EXPECT_EQ(run(conditions->getActionConfirmCancel()), (Sent{"cancelled 36", "cancelled 34", "state 34 fulfilled"}));
}
