// The help gesture of the message box over a system with a key-code map: while the box's root
// is shown it holds virtual function 46, two reports within 350 ms send the context-help
// function 39, and the function is given back however the box ends.
#include "ui/UICUtil/KeyFunctionTesting.h"

#include <memory>

#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICZorva/CUIWinMsgBox.h"
#include "ui/UIF/CUIFDialog.h"

using namespace key_function_testing;
using UICZorva::CUIWinMsgBox;

namespace {

// The functions that CMsgVFMVirtualFunction asks for, as a tool on the bus sees them.
class FunctionSpy : public VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionReceiver {
public:
    void receive(const VFMI::CMsgVFMVirtualFunction& m) override
    {
        std::lock_guard lock(mutex);
        seen.push_back(m.getFunctionId());
    }
    int count(std::int32_t function)
    {
        std::lock_guard lock(mutex);
        return int(std::count(seen.begin(), seen.end(), function));
    }
    std::mutex mutex;
    std::vector<std::int32_t> seen;
};

class MsgBoxHelpGestureTest : public KeyFunctionTest {
protected:
    void SetUp() override
    {
        KeyFunctionTest::SetUp();
        startWith({{39, {13}}, {46, {20}}});
        spy = &makeOn<FunctionSpy>(tst);
        ui.run([&] {
            PegThing::SetScreenPtr(&screen);
            PegThing::SetMessageQueuePtr(&queue);
            PegThing::SetPresentationManagerPtr(&presentation);
            delegator = new UICUtil::CUIVFMActionDelegator(ui.thread);
            ASSERT_TRUE(delegator->create());
            ASSERT_TRUE(delegator->connect());
            ASSERT_TRUE(delegator->startOnThread(ui.thread));
        });
        ui_testing::StepDone step;
        delegator->initialize(uici_testing::stepToken(step));
        ASSERT_TRUE(eventually([&] { return step.done.load(); }));
        ui.run([&] {
            CUIWinMsgBox::setActionDelegator(delegator);
            delegator->pushActionDelegator(46, action("own"));
        });
    }
    void TearDown() override
    {
        ui.run([&] {
            CUIWinMsgBox::setActionDelegator(nullptr);
            settle();
            PegThing::SetPresentationManagerPtr(nullptr);
            PegThing::SetMessageQueuePtr(nullptr);
            PegThing::SetScreenPtr(nullptr);
        });
        ui_testing::StepDone step;
        delegator->deinitialize(uici_testing::stepToken(step));
        EXPECT_TRUE(eventually([&] { return step.done.load(); }));
        delegator->terminate();
        ui.flush();
        KeyFunctionTest::TearDown();
    }
    void settle()
    {
        PegMessage message;
        while (queue.Pop(message)) presentation.DispatchMessage(message);
        PegThing::DeleteDestroyed();
    }
    // A box whose tree is shown in a dialog on the display, as its modal run shows it.
    UIF::CUIFDialog* showBox(CUIWinMsgBox& box)
    {
        auto* dialog = new UIF::CUIFDialog(box.createContent());
        dialog->showIn(&presentation);
        return dialog;
    }
    void twoReports(int ticksBetween)
    {
        function(46);
        advance(ticksBetween);
        function(46);
    }

    L32Screen screen{PegRect(0, 0, 479, 271)};
    PegMessageQueue queue;
    PegPresentationManager presentation{PegRect(0, 0, 479, 271)};
    UICUtil::CUIVFMActionDelegator* delegator = nullptr;
    FunctionSpy* spy = nullptr;
};

}  // namespace

TEST_F(MsgBoxHelpGestureTest, TheShownBoxSendsTheContextHelpOnADoubleReportAndGivesTheFunctionBackWhenHidden)
{
    std::unique_ptr<CUIWinMsgBox> box;
    UIF::CUIFDialog* dialog = nullptr;
    ui.run([&] {
        box = std::make_unique<CUIWinMsgBox>(0, "Help?", nullptr);
        dialog = showBox(*box);
        EXPECT_EQ(box->getHeldCount(), 1u);
    });
    twoReports(10);
    EXPECT_TRUE(eventually([&] { return spy->count(39) == 1; }));
    // Apart by more than the window: nothing.
    twoReports(40);
    advance(40);
    tst.flush();
    EXPECT_EQ(spy->count(39), 1);
    EXPECT_TRUE(journal.take().empty()) << "the box holds 46";

    ui.run([&] {
        presentation.Remove(dialog);
        EXPECT_EQ(box->getHeldCount(), 0u);
        dialog->Destroy(dialog);
        settle();
    });
    function(46);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"own"});
    ui.run([&] { box.reset(); });
}

TEST_F(MsgBoxHelpGestureTest, ABoxThatGoesWhileShownGivesTheFunctionBack)
{
    UIF::CUIFDialog* dialog = nullptr;
    ui.run([&] {
        auto box = std::make_unique<CUIWinMsgBox>(8, "Saving", nullptr);
        dialog = showBox(*box);
    });
    function(46);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"own"});
    // Its tree goes later and no longer reaches the box.
    ui.run([&] {
        presentation.Remove(dialog);
        dialog->Destroy(dialog);
        settle();
    });
    function(46);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"own"});
}
