// The windows that follow their models, on the window thread with the kit's presentation loop:
// the exception and condition windows open on the first entry and close when the list empties,
// the bobbin-winder window is shown anew while the winder stays on, and the maintenance window
// runs a modal loop that serves the thread's queue and returns when nothing is due any more.
#include "ui/UITesting.h"

#include <atomic>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "commands/CCVI/ConditionItemMessages.h"
#include "messaging/MSBI/CMsgException.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICI/UICITesting.h"
#include "ui/UICUtil/CUIModelBobbinWinderSpeed.h"
#include "ui/UICUtil/CUIModelExceptions.h"
#include "ui/UICUtil/CUIModelMaintenance.h"
#include "ui/UICUtil/CUIModelViolatedConditions.h"
#include "ui/UICUtil/IUIWinModelWindows.h"

namespace {

using namespace UICUtil;
using testing_support::eventually;

// The kit's own presentation loop over a queue, as the host window runs it.
class KitHost : public UUII::IUUIWinMsgAdapter {
public:
    explicit KitHost(std::atomic<bool>& running) : m_running(running) {}
    // Runs the loop on the calling thread and returns when Execute does. The queue and the
    // presentation manager are locals, so they exist for just as long as the loop.
    void run(SYMI::CConfirmationTokenPtr token) override
    {
        UUII::CQelPegMessageQueue queue;
        PegPresentationManager presentation(PegRect(0, 0, 479, 271));
        PegThing::SetMessageQueuePtr(&queue);
        PegThing::SetPresentationManagerPtr(&presentation);
        // The token is let go only after both static pointers are set, so whoever waits for it
        // finds a queue and a presentation manager in place.
        token = nullptr;
        m_running = true;
        presentation.Execute();
        // Both pointers are cleared before the locals they point to are destroyed; otherwise
        // PegThing would be left with dangling pointers.
        PegThing::SetPresentationManagerPtr(nullptr);
        PegThing::SetMessageQueuePtr(nullptr);
        m_running = false;
    }

private:
    std::atomic<bool>& m_running;
};

// Counts the contents made and those still alive.
struct Contents {
    // This count only rises, while alive also falls. Made 2 with alive 1 therefore means that a
    // content was replaced, and made 1 with alive 0 that the window closed.
    std::atomic<int> made{0};
    std::atomic<int> alive{0};
};

// Ties the counts to the object's lifetime, so a test sees from alive whether a window really
// deleted its content and did not merely hide it.
class CountedContent : public PegThing {
public:
    explicit CountedContent(Contents& contents) : PegThing(PegRect(0, 0, 99, 99), 0, 0), m_contents(contents)
    {
        ++m_contents.made;
        ++m_contents.alive;
    }
    ~CountedContent() override { --m_contents.alive; }

private:
    Contents& m_contents;
};

// Adds a counted content to an adapter under test. The model goes on to the adapter's constructor;
// the counts are held by reference and must outlive the window and its contents.
template <class Adapter, class Model>
class TestWindow : public Adapter {
public:
    TestWindow(Model* model, Contents& contents) : Adapter(model), m_contents(contents) {}
    PegThing* createContent() override { return new CountedContent(m_contents); }

private:
    Contents& m_contents;
};

class ModelWindowsTest : public ui_testing::WindowThreadTest {
protected:
    void SetUp() override
    {
        WindowThreadTest::SetUp();
        // Item states and last parameters are static and would carry over from one test to the
        // next. They are cleared here and again in TearDown.
        CCVI::CMsgCCVConditionItemStateChanged::resetItemStates();
        PARI::CMsgPARParameterChanged::resetLastParameters();
        window->startWinLoop(new KitHost(hostRunning), hostStarted.token());
        // The flag turns true just before Execute, so the tests begin with the host's loop set up
        // on the window thread.
        ASSERT_TRUE(eventually([&] { return hostRunning.load(); }));
        tool = &make<thread_manager_testing::OnThread>(registered("TOOL", 20).getThread());
    }
    void TearDown() override
    {
        CCVI::CMsgCCVConditionItemStateChanged::resetItemStates();
        PARI::CMsgPARParameterChanged::resetLastParameters();
        WindowThreadTest::TearDown();
    }
    // Makes and creates the model on the window thread, started there and initialised.
    template <class Model>
    Model* makeModel()
    {
        Model* model = nullptr;
        // Runs create and startOnThread in one job, so nothing else gets in between on the window
        // thread. Calling initialize is left to the test, as the winder test does.
        onWindowThread([&] {
            model = new Model(nullptr);
            EXPECT_TRUE(model->create());
            EXPECT_TRUE(model->startOnThread(window));
        });
        return model;
    }
    template <class Model>
    void endModel(Model* model)
    {
        onWindowThread([&] { model->terminate(); });
        // The empty job is queued after terminate has run, so work that terminate left in the
        // window thread's queue ahead of it is served before endModel returns.
        onWindowThread([] {});
    }
    void announce(std::int32_t id, std::int32_t value)
    {
        // The sender is made and used on the tool thread, so the announcement reaches the models
        // from a foreign thread, not from the window thread or the test thread.
        ASSERT_TRUE(tool->run([&] {
            PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender sender;
            sender.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(value))));
        }));
    }
    bool settled(Contents& contents, int made, int alive)
    {
        // Both counts are polled together, because the content is made or deleted on the window
        // thread some time after the message was sent.
        return eventually([&] { return contents.made == made && contents.alive == alive; });
    }

    ui_testing::StepDone hostStarted;
    std::atomic<bool> hostRunning{false};
    thread_manager_testing::OnThread* tool = nullptr;
};

}  // namespace

TEST_F(ModelWindowsTest, TheExceptionWindowOpensOnTheFirstExceptionAndClosesWhenTheListIsConfirmed)
{
    auto* model = makeModel<CUIModelExceptions>();
    Contents contents;
    TestWindow<IUIWinExceptions, CUIModelExceptions>* adapter = nullptr;
    onWindowThread([&] { adapter = new TestWindow<IUIWinExceptions, CUIModelExceptions>(model, contents); });
    EXPECT_EQ(adapter->getModelExceptions(), model);
    const auto raise = [&](std::int32_t code) {
        // Calls the model's handler directly on the window thread, so the list is already updated
        // when raise returns.
        onWindowThread([&] { model->onMsgException(MSBI::CMsgException(2, code, "fault")); });
    };
    // The model does not list code 19, so no content is made. Code 2 is listed and opens the
    // window.
    raise(19);
    EXPECT_TRUE(settled(contents, 0, 0)) << "not listed: no window";
    raise(2);
    EXPECT_TRUE(settled(contents, 1, 1));
    EXPECT_TRUE(adapter->isShown());
    raise(2);
    EXPECT_TRUE(settled(contents, 1, 1)) << "a second exception leaves it open";
    // Confirming empties the list. The content is deleted, so alive falls to 0 while made stays at
    // 1.
    onWindowThread([&] { model->getActionConfirmOK()->execute(0.0f); });
    EXPECT_TRUE(settled(contents, 1, 0));
    EXPECT_FALSE(adapter->isShown());
    // The adapter refers to the model, so it is deleted before the model is ended.
    onWindowThread([&] { delete adapter; });
    endModel(model);
}

TEST_F(ModelWindowsTest, TheConditionWindowFollowsTheListAndTheWinderWindowIsShownAnewWhileOn)
{
    auto* conditions = makeModel<CUIModelViolatedConditions>();
    auto* winder = makeModel<CUIModelBobbinWinderSpeed>();
    Contents conditionContents, winderContents;
    TestWindow<IUIWinViolatedConditions, CUIModelViolatedConditions>* conditionWindow = nullptr;
    TestWindow<IUIWinBobbinWinderSpeed, CUIModelBobbinWinderSpeed>* winderWindow = nullptr;
    onWindowThread([&] {
        conditionWindow = new TestWindow<IUIWinViolatedConditions, CUIModelViolatedConditions>(conditions, conditionContents);
        winderWindow = new TestWindow<IUIWinBobbinWinderSpeed, CUIModelBobbinWinderSpeed>(winder, winderContents);
    });
    const auto send = [&](auto&& action) { ASSERT_TRUE(tool->run(action)); };
    // Item 20 is first reported with false; the violated message then opens the window. The same
    // report with true takes the item off the list, which leaves it empty and closes the window
    // again.
    send([] { CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender().send(20, false, false); });
    send([] { CCVI::CMsgCCVConditionItemViolated::CMsgCCVConditionItemViolatedSender().send(20); });
    EXPECT_TRUE(settled(conditionContents, 1, 1));
    send([] { CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender().send(20, true, false); });
    EXPECT_TRUE(settled(conditionContents, 1, 0));
    EXPECT_FALSE(conditionWindow->isShown());

    // The winder's window: each notification while on shows a new content; off closes it.
    onWindowThread([&] { winder->setEnabled(true); });
    ui_testing::StepDone step;
    winder->initialize(uici_testing::stepToken(step));
    ASSERT_TRUE(eventually([&] { return step.done.load(); }));
    const auto winderOn = [&](bool on) {
        ASSERT_TRUE(tool->run([&] {
            PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(
                MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(181, new PARI::CVariant(on))));
        }));
    };
    // Traced through the counts: the first on makes one content (1, 1), the second makes another
    // and deletes the old one (2, 1), and off deletes the last (2, 0).
    winderOn(true);
    EXPECT_TRUE(settled(winderContents, 1, 1));
    winderOn(true);
    EXPECT_TRUE(settled(winderContents, 2, 1));
    winderOn(false);
    EXPECT_TRUE(settled(winderContents, 2, 0));
    EXPECT_FALSE(winderWindow->isShown());

    // Both adapters go before their models are deinitialized or terminated, since they refer to
    // them.
    onWindowThread([&] {
        delete conditionWindow;
        delete winderWindow;
    });
    ui_testing::StepDone down;
    // Only the winder was initialized, so only it is deinitialized. The conditions model goes
    // straight to endModel.
    winder->deinitialize(uici_testing::stepToken(down));
    ASSERT_TRUE(eventually([&] { return down.done.load(); }));
    endModel(conditions);
    endModel(winder);
}

TEST_F(ModelWindowsTest, TheMaintenanceWindowRunsModallyWhileDueAndReturnsWhenTheStateIsBackToZero)
{
    CUIModelMaintenance* model = nullptr;
    Contents contents;
    TestWindow<IUIWinMaintenance, CUIModelMaintenance>* adapter = nullptr;
    std::atomic<int> returned{0};
    onWindowThread([&] {
        // Does not use makeModel: this model is built without an argument, and the test makes no
        // startOnThread call for it.
        model = new CUIModelMaintenance;
        EXPECT_TRUE(model->create());
        adapter = new TestWindow<IUIWinMaintenance, CUIModelMaintenance>(model, contents);
    });
    ui_testing::StepDone step;
    onWindowThread([&] { model->initialize(uici_testing::stepToken(step)); });
    // No polling is needed here, because initialize has reported its step by the time the job on
    // the window thread returns.
    ASSERT_TRUE(step.done);

    // The value 3 makes maintenance due. From here on the window thread is inside the modal loop,
    // until the state is back at 0 or the window is closed.
    announce(254, 3);
    EXPECT_TRUE(settled(contents, 1, 1));
    EXPECT_TRUE(adapter->isShown());
    // The modal loop serves the thread: code runs there, and a second due report changes nothing.
    onWindowThread([&] { ++returned; });
    EXPECT_EQ(returned, 1);
    announce(252, 4);
    // The empty job gives the window thread time to handle the announcement before the state is
    // read on the next line.
    onWindowThread([] {});
    // The state has moved to 2 with the second report, yet the counts stay at 1 and 1: the window
    // already open is kept and no second loop is started.
    EXPECT_EQ(model->getState(), 2);
    EXPECT_TRUE(settled(contents, 1, 1));
    // Announcing 0 for parameter 254 is enough to bring the state back to 0 and end the loop,
    // although 252 was last announced as 4.
    announce(254, 0);
    EXPECT_TRUE(settled(contents, 1, 0));
    EXPECT_FALSE(adapter->isShown());
    EXPECT_EQ(model->getState(), 0);

    // The window opens again on the next due report.
    announce(254, 1);
    EXPECT_TRUE(settled(contents, 2, 1));
    // Deletes the adapter while its window is open, in a job served by that window's own modal
    // loop. The content has to go with it.
    onWindowThread([&] { delete adapter; });
    EXPECT_TRUE(settled(contents, 2, 0)) << "the adapter closes its window when it goes";
    ui_testing::StepDone down;
    // Runs after the adapter is gone. Deinitialize comes before terminate, and both are in one job
    // so that nothing is served between them.
    onWindowThread([&] {
        model->deinitialize(uici_testing::stepToken(down));
        model->terminate();
    });
}
