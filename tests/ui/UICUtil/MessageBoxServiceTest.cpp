// The message-box service on the window thread with boxes that run the kit's modal loop:
// kinds, answers, closes by id and for all, nesting and deferred requests, bus requests, the
// cap on open boxes, and a script that waits on its box.
#include "MessageBoxTesting.h"

#include "commands/CMDI/CCmdExecuter.h"
#include "ui/UICI/Registrations.h"

using namespace msgbox_testing;
using Results = std::vector<std::pair<std::int32_t, std::int32_t>>;

namespace {

TEST_F(MessageBoxTest, BoxTypesOpenTheirKinds)
{
    // Pairs of requested box type and the kind the factory must be asked for. Types 7 and -1 open
    // kind 0, just as type 1 does.
    const std::pair<std::int32_t, std::int32_t> table[] = {{0, 8}, {1, 0}, {2, 1}, {3, 2}, {4, 9}, {7, 0}, {-1, 0}};
    for (const auto& [type, kind] : table) {
        show(type, "type " + std::to_string(type));
        ASSERT_TRUE(openBoxes(1)) << type;
        EXPECT_EQ(factory->shownNow().back(), std::make_pair(kind, "type " + std::to_string(type)));
        answerTop(IUIWinMsgBox::kConfirmed);
        // Waits until the box is gone; otherwise the next round's wait for one open box could be
        // met by this one.
        ASSERT_TRUE(openBoxes(0));
    }
}

TEST_F(MessageBoxTest, EachBoxIsAnsweredOnceConfirmedDeclinedOrClosed)
{
    const std::uint32_t confirmed = show(1, "a");
    ASSERT_TRUE(openBoxes(1));
    answerTop(IUIWinMsgBox::kConfirmed);
    const std::uint32_t declined = show(1, "b");
    // One open box alone would prove nothing, since the first may not have returned yet. Two boxes
    // shown and one open means that the second has replaced it.
    ASSERT_TRUE(eventually([&] { return factory->shownNow().size() == 2 && factory->openCount() == 1; }));
    answerTop(IUIWinMsgBox::kNotConfirmed);
    const std::uint32_t closed = show(1, "c");
    ASSERT_TRUE(eventually([&] { return factory->shownNow().size() == 3 && factory->openCount() == 1; }));
    // An id that belongs to none of these requests. It is sent ahead of the real close, so a box
    // ended by it would go unnoticed here; the result list then checks that each request got one
    // answer.
    close(std::int32_t(closed + 1000));
    close(std::int32_t(closed));
    ASSERT_TRUE(openBoxes(0));
    ASSERT_TRUE(eventually([&] { return tool->taken().size() == 3; }));
    EXPECT_EQ(tool->taken(), (Results{{confirmed, 1}, {declined, 0}, {closed, 0}}));
    EXPECT_TRUE(eventually([&] { return requests() == 0 && closedBoxes() == 0; }));
}

TEST_F(MessageBoxTest, TheReturnKeyConfirmsABoxAndTheEscapeKeyCancelsItWhereItHasThoseButtons)
{
    // Pushes the key into the toolkit's queue on the window thread, where the open box's modal
    // loop takes it.
    const auto press = [&](std::int32_t code) {
        onWindowThread([&] {
            PegMessage key(PM_KEY);
            key.lData = code;
            PegThing::MessageQueue()->Push(key);
        });
    };
    // Bus type 3 is the question, 2 the box with a cancel button alone.
    const std::uint32_t confirmed = show(3, "Return");
    ASSERT_TRUE(openBoxes(1));
    // A key without a meaning for the box goes first; the confirmed result shows that it did not
    // cancel the question.
    press('x');
    press(13);
    ASSERT_TRUE(openBoxes(0));
    const std::uint32_t cancelled = show(3, "Escape");
    ASSERT_TRUE(openBoxes(1));
    press(27);
    ASSERT_TRUE(openBoxes(0));
    const std::uint32_t cancelOnly = show(2, "Cancel only");
    ASSERT_TRUE(openBoxes(1));
    press(13);
    // An empty job on the window thread, so that the thread has had its turn before the box is
    // checked to be still open.
    onWindowThread([] {});
    EXPECT_TRUE(openBoxes(1)) << "no confirm button to stand for";
    press(27);
    ASSERT_TRUE(openBoxes(0));
    ASSERT_TRUE(eventually([&] { return tool->taken().size() == 3; }));
    EXPECT_EQ(tool->taken(), (Results{{confirmed, 1}, {cancelled, 0}, {cancelOnly, 0}}));
}

TEST_F(MessageBoxTest, CloseAllAnswersNestedBoxesInListOrder)
{
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(show(1, "box"));
        // Each box must be open before the next is requested, so that the three nest in a known
        // order.
        ASSERT_TRUE(openBoxes(std::size_t(i + 1)));
    }
    close(0);
    ASSERT_TRUE(openBoxes(0));
    ASSERT_TRUE(eventually([&] { return requests() == 0 && tool->taken().size() == 3; }));
    // The answers come in the order of the requests, not innermost first, although the innermost
    // box is the first that can return.
    EXPECT_EQ(tool->taken(), (Results{{ids[0], 0}, {ids[1], 0}, {ids[2], 0}}));
    EXPECT_EQ(closedBoxes(), 0);
}

TEST_F(MessageBoxTest, AShowWhileAClosedBoxIsStillOpenIsDeferredAndAClosedOneIsNeverShown)
{
    const std::uint32_t a = show(1, "A");
    ASSERT_TRUE(openBoxes(1));
    const std::uint32_t b = show(1, "B");
    ASSERT_TRUE(openBoxes(2));
    // A is ended but cannot return while B runs on top of it.
    close(std::int32_t(a));
    ASSERT_TRUE(eventually([&] { return closedBoxes() == 1; }));
    // C's close arrives before its deferred show is taken: both are queued while the window
    // thread waits.
    std::uint32_t c = 0;
    onWindowThread([&] {
        ASSERT_TRUE(toolRunner->run([&] {
            // The send returns the request's id at once, before any box exists, so the close that
            // follows can already name it.
            c = tool->UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender::send(1, std::string("C"));
            tool->UICI::CMsgUICMessageBoxClose::CMsgUICMessageBoxCloseSender::send(std::int32_t(c));
        }));
    });
    const std::uint32_t d = show(1, "D");
    // Shown are A, B and D. All three count as open, because A, though closed, still waits beneath
    // B.
    ASSERT_TRUE(eventually([&] { return factory->shownNow().size() == 3 && factory->openCount() == 3; }));
    EXPECT_EQ(factory->shownNow().back().second, "D") << "C is never shown";
    answerTop(IUIWinMsgBox::kConfirmed);  // D
    ASSERT_TRUE(openBoxes(2));
    answerTop(IUIWinMsgBox::kNotConfirmed);  // B, then A returns
    ASSERT_TRUE(openBoxes(0));
    ASSERT_TRUE(eventually([&] { return requests() == 0 && tool->taken().size() == 3; }));
    // A is answered at its close and not when its box returns, so it comes before D and B. C has
    // no answer here because it was closed before it was shown.
    EXPECT_EQ(tool->taken(), (Results{{a, 0}, {d, 1}, {b, 0}}));
    EXPECT_EQ(closedBoxes(), 0);
}

TEST_F(MessageBoxTest, TwoHundredRequestsOpenAtMostTheCapAndAllAreAnswered)
{
    // Nothing is awaited between the requests, so they pile up beyond the cap and the rest has to
    // wait for a place.
    for (int i = 0; i < 200; ++i) show(1, "flood " + std::to_string(i));
    ASSERT_TRUE(openBoxes(std::size_t(UICUtil::CUIMsgBusMsgBox::kMaxOpenBoxes)));
    EXPECT_TRUE(eventually([&] { return waitingRequests() == 200u - UICUtil::CUIMsgBusMsgBox::kMaxOpenBoxes; }));
    for (std::size_t answered = 0; answered < 200; ++answered) {
        // The innermost box is the last one opened once every place is taken.
        const std::size_t places = std::min<std::size_t>(UICUtil::CUIMsgBusMsgBox::kMaxOpenBoxes, 200 - answered);
        // Both counts must settle before the next answer, so that it meets a box that is really on
        // top. The open count stays at the cap while requests wait and then shrinks: after 199
        // answers one box is left.
        ASSERT_TRUE(eventually([&] { return tool->taken().size() == answered && factory->openCount() == places; })) << answered;
        answerTop(IUIWinMsgBox::kConfirmed);
    }
    ASSERT_TRUE(eventually([&] { return tool->taken().size() == 200; }));
    // Checks the deepest nesting over the whole run, which the open counts sampled between answers
    // could miss.
    EXPECT_EQ(factory->deepest, UICUtil::CUIMsgBusMsgBox::kMaxOpenBoxes);
    EXPECT_TRUE(eventually([&] { return requests() == 0; }));
}

TEST_F(MessageBoxTest, BusRequestsShowTheirCaptionsPageAndAreAnsweredOnTheBus)
{
    struct Case {
        std::int32_t type;
        const char* caption;
        std::int32_t answer;
        std::int32_t kind;
        const char* shown;
        std::int32_t busResult;
    };
    // With a caption, the box shows the page named after it instead of the text; with an empty
    // caption it shows the text itself. These type numbers are not those of the show message: type
    // 0 opens kind 0 here and kind 8 there.
    const Case cases[] = {
        {0, "QEL_ERROR_NOT_ENOUGH_FREE_STORAGE_SPACE", 0, 0, "htm://QEL_ERROR_NOT_ENOUGH_FREE_STORAGE_SPACE.htm", 0},
        {1, "", 1, 2, "the text", 1},
    };
    for (const Case& c : cases) {
        std::int32_t id = 0;
        MMU::CRcPtrConst<MSBI::IMsg> request(new MSBI::CMsgUIMessageBox(c.type, "the text", c.caption, id));
        service->dispatchMsg(*request.get());
        ASSERT_TRUE(openBoxes(1));
        EXPECT_EQ(factory->shownNow().back(), std::make_pair(c.kind, std::string(c.shown)));
        answerTop(c.answer);
        // The id is compared because the answer of the case before is still the last in the list
        // until the new one arrives.
        ASSERT_TRUE(eventually([&] { return !service->busResults().empty() && service->busResults().back().first == id; }));
        EXPECT_EQ(service->busResults().back().second, c.busResult);
    }
}

// A box that comes after the display's windows went (the program ends) is never answered:
// an answer would be a decision nobody made.
TEST_F(MessageBoxTest, ABusRequestWithoutTheDisplaysWindowsIsNotAnswered)
{
    // Without a factory no box can be made, which stands for the display's windows being gone.
    IUIWinMsgBox::IFactory::deleteInstance();
    std::int32_t id = 0;
    MMU::CRcPtrConst<MSBI::IMsg> request(new MSBI::CMsgUIMessageBox(1, "late", "", id));
    service->dispatchMsg(*request.get());
    ASSERT_TRUE(lines.waitFor("UICUtil", "CUIMsgBusMsgBox: no message box window, not shown: box "));
    // Lets the window thread finish what it was doing when it wrote the line, so that a wrongly
    // sent answer would be in the list by now.
    onWindowThread([] {});
    EXPECT_TRUE(service->busResults().empty());
    // The fixture's pointer still refers to the deleted factory, so it is set again together with
    // the installed instance.
    factory = new TestFactory;
    IUIWinMsgBox::IFactory::setInstance(factory);
}

TEST_F(MessageBoxTest, ABusRequestOfAnotherTypeIsRefusedWithAnError)
{
    std::int32_t id = 0;
    MMU::CRcPtrConst<MSBI::IMsg> request(new MSBI::CMsgUIMessageBox(2, "odd", "", id));
    service->dispatchMsg(*request.get());
    ASSERT_TRUE(lines.waitFor("UICUtil", "CUIMsgBusMsgBox: box type 2 refused"));
    ASSERT_TRUE(eventually([&] { return !service->busResults().empty(); }));
    // The refused request is still answered, with result 1, so its sender is not left waiting; no
    // box is opened for it.
    EXPECT_EQ(service->busResults().back(), std::make_pair(id, 1));
    EXPECT_TRUE(factory->shownNow().empty());
}

// Notes the end of a script.
class ScriptEnd : public CMDI::CCmdExecuter::ICmdExecuterCB {
public:
    void onExecuterFailed() override { result = 0; }
    void onExecuterSuccessful() override { result = 1; }
    // Starts at -1 for a script still running, then 0 for failed or 1 for successful. It is atomic
    // because the test polls it from another thread.
    std::atomic<int> result{-1};
};

// Box type 3 opens kind 2, the question. The script asks for result 1, so it succeeds only if the
// box is confirmed.
const char* const kConfirmScript =
    "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"1\"><Element TYPE=\"CCmdUICMessageBox\">"
    "<BoxType>3</BoxType><Text>\"Go on?\"</Text><RequestedResult>1</RequestedResult>"
    "</Element></Commands></CCmdComposite></OBJECT>";

TEST_F(MessageBoxTest, AScriptOnTheWindowThreadEndsByItsOwnBoxsAnswer)
{
    // Done before the script is loaded, since the script names its command by class.
    UICI::registerUICIClasses();
    // The answer -1 is only a mark for the loop: that round closes all boxes instead of answering,
    // and the script must fail as it does after a refusal.
    const std::pair<std::int32_t, int> table[] = {{IUIWinMsgBox::kConfirmed, 1}, {IUIWinMsgBox::kNotConfirmed, 0}, {-1, 0}};
    for (const auto& [answer, expected] : table) {
        ScriptEnd end;
        CMDI::CCmdExecuter* executer = nullptr;
        onWindowThread([&] {
            executer = new CMDI::CCmdExecuter(window);
            ASSERT_TRUE(executer->loadScriptString(kConfirmScript));
            executer->execute(&end, true);
        });
        ASSERT_TRUE(openBoxes(1));
        EXPECT_EQ(factory->shownNow().back(), std::make_pair(2, std::string("Go on?")));
        if (answer < 0) {
            close(0);
        } else {
            answerTop(answer);
        }
        // Also keeps the callback object alive until the script has reported its end to it.
        ASSERT_TRUE(eventually([&] { return end.result.load() >= 0; })) << answer;
        EXPECT_EQ(end.result.load(), expected) << answer;
    }
}

}  // namespace

namespace {

// One box comes from the tool and one from the bus, nested, so both ways of answering are checked
// to stay silent.
TEST_F(MessageBoxTest, DeinitialisingEndsTheOpenBoxesUnansweredAndWaitsForThem)
{
    show(1, "typed");
    ASSERT_TRUE(openBoxes(1));
    std::int32_t id = 0;
    MMU::CRcPtrConst<MSBI::IMsg> request(new MSBI::CMsgUIMessageBox(1, "bus", "", id));
    service->dispatchMsg(*request.get());
    ASSERT_TRUE(openBoxes(2));
    ui_testing::StepDone down;
    service->deinitialize(uici_testing::stepToken(down));
    ASSERT_TRUE(eventually([&] { return down.done.load(); }));
    // Read at once and without polling: the step may report done only when the boxes have returned
    // and their requests are gone.
    EXPECT_EQ(factory->openCount(), 0u);
    EXPECT_EQ(requests(), 0u);
    // An empty job on the tool's thread, so that an answer already on its way to the tool would
    // have been taken before the list is checked.
    toolRunner->run([] {});
    EXPECT_TRUE(tool->taken().empty());
    EXPECT_TRUE(service->busResults().empty());
}

}  // namespace
