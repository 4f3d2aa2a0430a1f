// The general actions of the screens: typed messages sent from their text form, scripts run
// from a path or inline, single and double presses told apart on the stepped tick, the PIN
// check with its access codes, and the request of the initial mode.
#include "ui/UICUtil/KeyFunctionTesting.h"

#include <functional>

#include "messaging/BusTesting.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "platform/Registry.h"
#include "ui/UICUtil/CUIAccessCode.h"
#include "ui/UICUtil/CUIActionCheckPassword.h"
#include "ui/UICUtil/CUIActionDoubleClick.h"
#include "ui/UICUtil/CUIActionEnterInitialMode.h"
#include "ui/UICUtil/CUIActionExecuteCmd.h"
#include "ui/UICUtil/CUIActionSendMsg.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UICUtil/TraceChannel.h"

using namespace key_function_testing;
using Strings = std::vector<std::string>;

namespace {

// Records the functions it gets with their serial numbers; may keep the messages.
class FunctionProbe : public VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionReceiver {
public:
    void receive(const VFMI::CMsgVFMVirtualFunction& m) override
    {
        std::lock_guard lock(mutex);
        seen.emplace_back(m.getFunctionId(), m.getSession());
        // Holds a reference to the message after the delivery has ended, which is the state in
        // which the action may not send the same message again.
        if (keep) kept.emplace_back(&m);
    }
    std::vector<std::pair<std::int32_t, std::uint32_t>> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(seen, {});
    }
    std::mutex mutex;
    std::vector<std::pair<std::int32_t, std::uint32_t>> seen;
    bool keep = false;
    std::vector<MMU::CRcPtrConst<VFMI::CMsgVFMVirtualFunction>> kept;
};

// A box as the factory makes one, unshown: whether it masks its entry.
class ProbeBox : public UICUtil::IUIWinMsgBox {
public:
    using IUIWinMsgBox::IUIWinMsgBox;
    PegThing* createContent() override { return nullptr; }
};

// Answers every box with the scripted result and writes the typed text into a confirmed entry;
// a box that masks its entry is recorded with a "*".
class PinBoxes : public UICUtil::IUIWinMsgBox::IFactory {
public:
    std::int32_t execute(std::int32_t kind, const char* text, PARI::CParameter* parameter, UICUtil::IUIWinMsgBox**) override
    {
        // Built from the same arguments but never shown, only to ask whether such a box would mask
        // its entry.
        const ProbeBox probe(kind, text, parameter);
        shown.push_back(std::to_string(kind) + " " + (text != nullptr ? text : "") +
                        (probe.getModelInput()->isMasked() ? " *" : ""));
        // The typed text goes back to the caller as the parameter's Temp value, and only on a
        // confirmation. A cancelled box leaves the parameter as it was.
        if (result == UICUtil::IUIWinMsgBox::kConfirmed && parameter != nullptr) parameter->setTemp(new PARI::CVariant(typed));
        return result;
    }
    std::int32_t result = UICUtil::IUIWinMsgBox::kConfirmed;
    std::string typed;
    Strings shown;
};

class GeneralActionsTest : public KeyFunctionTest {
protected:
    void SetUp() override
    {
        KeyFunctionTest::SetUp();
        startWith({});
    }
    // Runs the action on the UI worker.
    void run(UIF::IUIFActionCB* action)
    {
        ui.run([&] { action->execute(static_cast<PegThing*>(nullptr)); });
    }
    // Answers the lines of the whole test so far that contain the part, so counts grow from one
    // run to the next.
    std::vector<std::string> linesWith(const std::string& part)
    {
        std::vector<std::string> found;
        for (const auto& line : lines.lines()) {
            if (line.text.find(part) != std::string::npos) found.push_back(line.text);
        }
        return found;
    }
};

}  // namespace

TEST_F(GeneralActionsTest, ASendActionSendsItsOneMessageUntilADeliveryStillHoldsIt)
{
    FunctionProbe& probe = makeOn<FunctionProbe>(tst);
    MMU::CRcPtr<UICUtil::CUIActionSendMsg> send;
    ui.run([&] { send = new UICUtil::CUIActionSendMsg("CMsgVFMVirtualFunction", "<FunctionId>39</FunctionId> "); });
    // The content is wrapped in an OBJECT element and otherwise kept as given, down to the blank
    // at its end.
    EXPECT_EQ(send->getContent(), "<OBJECT><FunctionId>39</FunctionId> </OBJECT>");
    for (int i = 0; i < 3; ++i) {
        run(send.get());
        // Lets the delivery finish before the next run. While a delivery still holds the message
        // the action would have to make another, and the serial numbers below would differ.
        tst.flush();
    }
    const auto seen = probe.take();
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& [function, serial] : seen) {
        EXPECT_EQ(function, 39);
        EXPECT_EQ(serial, seen.front().second) << "one message, made and read once";
    }

    // A receiver keeps the message: the next send is a fresh one with the same content.
    probe.keep = true;
    // Nothing holds the message yet, so this run sends the old one again, with the serial number
    // seen before. The probe then keeps it, and the run after that has to make a new one.
    run(send.get());
    tst.flush();
    run(send.get());
    tst.flush();
    const auto later = probe.take();
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].second, seen.front().second);
    EXPECT_NE(later[1].second, later[0].second);
    EXPECT_EQ(later[1].first, 39);
    // The references were taken on this worker and are given up there too.
    tst.run([&] { probe.kept.clear(); });
}

TEST_F(GeneralActionsTest, AnUnknownClassOrAnUnreadableTextIsTracedAtEveryExecutionAndNothingIsSent)
{
    FunctionProbe& probe = makeOn<FunctionProbe>(tst);
    struct Case {
        const char* name;
        const char* content;
        const char* line;
    };
    // A class name that lacks its last letter, a field value that is not a number, and an end tag
    // that is cut off. The last two name a known class, so their line quotes the wrapped content
    // instead of the name.
    const Case cases[] = {
        {"CMsgVFMVirtualFunctio", "<FunctionId>39</FunctionId>", "Unknown MsgName: CMsgVFMVirtualFunctio"},
        {"CMsgVFMVirtualFunction", "<FunctionId>many</FunctionId>",
         "Failed to load MsgContent: <OBJECT><FunctionId>many</FunctionId></OBJECT>"},
        {"CMsgVFMVirtualFunction", "<FunctionId>39</Function", "Failed to load MsgContent: <OBJECT><FunctionId>39</Function</OBJECT>"},
    };
    for (const Case& c : cases) {
        MMU::CRcPtr<UICUtil::CUIActionSendMsg> send;
        ui.run([&] { send = new UICUtil::CUIActionSendMsg(c.name, c.content); });
        run(send.get());
        run(send.get());
        // Two runs give two lines: a failure is not remembered, and each execution tries and
        // reports anew.
        EXPECT_EQ(linesWith(c.line).size(), 2u) << c.line;
        ui.run([&] { send = nullptr; });
    }
    // A class without fields reads from the bare wrapper.
    MMU::CRcPtr<UICUtil::CUIActionSendMsg> save;
    ui.run([&] { save = new UICUtil::CUIActionSendMsg("CMsgPARSaveParameterSettings", ""); });
    // The cases above have left lines in this channel, so the check compares the count before and
    // after instead of asking for none.
    const std::size_t failures = lines.texts("UICUtil").size();
    run(save.get());
    EXPECT_EQ(save->getContent(), "<OBJECT></OBJECT>");
    EXPECT_EQ(lines.texts("UICUtil").size(), failures) << "no failure of its own";
    // Anything sent by mistake would have arrived after this flush, so an empty probe shows that
    // none of the failed executions sent a function.
    tst.flush();
    EXPECT_TRUE(probe.take().empty());
    ui.run([&] { save = nullptr; });
}

TEST_F(GeneralActionsTest, ScriptsRunFromAPathOrAsTheirOwnText)
{
    // Builds a script of one trace command, so a line with the text proves that the script ran.
    const auto script = [](const std::string& text) {
        return "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"1\"><Element TYPE=\"CCmdTrace\">"
               "<Level>\"Error\"</Level><Text>\"" + text + "\"</Text></Element></Commands></CCmdComposite></OBJECT>";
    };
    testing_support::writeFile(root / "uitest.xml", script("from the file"));
    for (const std::string& text : {std::string("uitest.xml"), script("inline")}) {
        MMU::CRcPtr<UICUtil::CUIActionExecuteCmd> action(new UICUtil::CUIActionExecuteCmd(text.c_str()));
        run(action.get());
        run(action.get());
    }
    // The scripts may still be running when run() returns, so the lines are waited for. Each of
    // the two actions ran twice, hence at least two lines for each text.
    EXPECT_TRUE(eventually([&] { return linesWith("from the file").size() >= 2 && linesWith("inline").size() >= 2; }))
        << traceText();
    // A text without the ending is a script, also when it names an archive member.
    MMU::CRcPtr<UICUtil::CUIActionExecuteCmd> notAPath(new UICUtil::CUIActionExecuteCmd("scripts.zip|save"));
    EXPECT_FALSE(notAPath->isScriptPath());
    run(notAPath.get());
}

TEST_F(GeneralActionsTest, TwoPressesWithin350MsRunTheDoubleActionAndALonePressTheSingleOne)
{
    MMU::CRcPtr<UICUtil::CUIActionDoubleClick> both;
    MMU::CRcPtr<UICUtil::CUIActionDoubleClick> doubleOnly;
    ui.run([&] {
        both = new UICUtil::CUIActionDoubleClick(action("single"), action("double"));
        doubleOnly = new UICUtil::CUIActionDoubleClick(nullptr, action("double only"));
    });
    struct Case {
        UICUtil::CUIActionDoubleClick* action;
        // The ticks count from the first press, while advance() takes a step, which is why the
        // loop below passes the difference to the last press.
        std::vector<int> pressTicks;  // 10 ms ticks after the first press
        Strings runs;
    };
    // A tick is 10 ms, so a second press at 34 comes after 340 ms and still makes a double; at 40
    // it is 400 ms, too late, and each press runs the single action. In the three-press case the
    // double at 200 ms closes the window, and the press at 300 ms stands alone. Without a single
    // action a lone press runs nothing.
    const Case cases[] = {
        {both.get(), {0, 20}, {"double"}},
        {both.get(), {0, 34}, {"double"}},
        {both.get(), {0, 40}, {"single", "single"}},
        {both.get(), {0, 20, 30}, {"double", "single"}},  // the third press opens a new window
        {doubleOnly.get(), {0}, {}},
        {doubleOnly.get(), {0, 10}, {"double only"}},
    };
    for (const Case& c : cases) {
        int now = 0;
        for (int tick : c.pressTicks) {
            advance(tick - now);
            now = tick;
            run(c.action);
        }
        // 500 ms, longer than the window, so a last press that still waits for a partner is
        // decided before the journal is read and before the next case starts.
        advance(50);
        EXPECT_EQ(journal.take(), c.runs) << c.pressTicks.size() << " presses, last at " << now;
        EXPECT_FALSE(c.action->isPending());
    }
    // The actions were made on the UI worker and their references are dropped there.
    ui.run([&] {
        both = nullptr;
        doubleOnly = nullptr;
    });
}

TEST_F(GeneralActionsTest, ThePinCheckRunsItsActionOnlyForTheRightPinAndTheCancelActionOnACancel)
{
    auto* boxes = new PinBoxes;
    // The factory slot takes the boxes over. The pointer stays usable for the script below until
    // deleteInstance() at the end.
    UICUtil::IUIWinMsgBox::IFactory::setInstance(boxes);
    // The parameter holds two values, the one it is made with and a user value set after it. The
    // cases below show that the check goes by the user value: the first one is refused as a wrong
    // PIN.
    MMU::CRcPtr<PARI::CParameter> stored(new PARI::CParameter(300, new PARI::CVariant("111")));
    stored->setUser(new PARI::CVariant("739258"));
    MMU::CRcPtr<UIF::IUIFActionCB> fromText;
    MMU::CRcPtr<UIF::IUIFActionCB> fromParameter;
    MMU::CRcPtr<UIF::IUIFActionCB> empty;
    ui.run([&] {
        fromText = new UICUtil::CUIActionCheckPassword("0473", action("service"), action("cancelled"));
        fromParameter = new UICUtil::CUIActionCheckPassword(stored, action("adjust"), nullptr);
        empty = new UICUtil::CUIActionCheckPassword;
    });
    struct Case {
        UIF::IUIFActionCB* check;
        std::int32_t result;
        const char* typed;
        Strings runs;
        bool wrong;  // a wrong PIN is said in a box of its own
    };
    // The whole entry has to match: one digit changed, missing or added is wrong. Result 1 is a
    // cancel and runs the cancel action even when the typed text is right; without such an action
    // nothing runs. The check made without arguments still shows its PIN box, but runs nothing and
    // calls no entry wrong.
    const Case cases[] = {
        {fromText.get(), 0, "0473", {"service"}, false},   {fromText.get(), 0, "0474", {}, true},
        {fromText.get(), 0, "047", {}, true},              {fromText.get(), 0, "04730", {}, true},
        {fromText.get(), 1, "0473", {"cancelled"}, false}, {fromParameter.get(), 0, "739258", {"adjust"}, false},
        {fromParameter.get(), 0, "111", {}, true},         {fromParameter.get(), 1, "", {}, false},
        {empty.get(), 0, "", {}, false},                   {empty.get(), 0, "0473", {}, false},
    };
    for (const Case& c : cases) {
        boxes->result = c.result;
        boxes->typed = c.typed;
        run(c.check);
        EXPECT_EQ(journal.take(), c.runs) << c.typed << " result " << c.result;
        // The first box is the masked entry. A wrong PIN adds a second one, which is plain text
        // and has no mask.
        EXPECT_EQ(boxes->shown, (c.wrong ? Strings{"6 PIN *", "0 Wrong PIN!"} : Strings{"6 PIN *"})) << c.typed << " result " << c.result;
        boxes->shown.clear();
    }
    for (const auto& line : lines.lines()) {
        EXPECT_EQ(line.text.find("0473"), std::string::npos) << "no PIN in a trace: " << line.text;
    }
    ui.run([&] {
        fromText = nullptr;
        fromParameter = nullptr;
        empty = nullptr;
    });
    UICUtil::IUIWinMsgBox::IFactory::deleteInstance();
}

TEST_F(GeneralActionsTest, TheServicePinsAreSettingsWithTheirDefaults)
{
    host::Registry& registry = host::currentUserRegistry();
    const std::filesystem::path before = registry.file();
    // Points the registry to a file of this test, so that the first two checks see the defaults
    // and not settings from elsewhere. The registry is shared by the process, so the old file is
    // set again at the end.
    host::setRegistryFile(root / "registry");
    EXPECT_EQ(UICUtil::CUIAccessCode::servicePin(), "739258");
    EXPECT_EQ(UICUtil::CUIAccessCode::shortServicePin(), "0473");
    ASSERT_TRUE(registry.writeString(UICUtil::CUIAccessCode::kRegistryKey, "ServicePin", "24681357"));
    // The letter makes this setting unusable, so the default is read in its place and the trace
    // says so. The missing settings above were not traced, which is why just one line is expected.
    ASSERT_TRUE(registry.writeString(UICUtil::CUIAccessCode::kRegistryKey, "ShortServicePin", "12a4"));
    EXPECT_EQ(UICUtil::CUIAccessCode::servicePin(), "24681357");
    EXPECT_EQ(UICUtil::CUIAccessCode::shortServicePin(), "0473");
    EXPECT_EQ(lines.texts("UICUtil"),
              Strings{"CUIAccessCode: the setting ShortServicePin is not a code of 1 to 16 digits; the default is used"});
    host::setRegistryFile(before);
}

namespace {

class EnterInitialModeTest : public bus_testing::BusTest {};

}  // namespace

TEST_F(EnterInitialModeTest, EachExecutionPostsTheRequestOnTheBusAndConnectNeedsTheBus)
{
    // Comes before connect(), which needs the bus to be running.
    MSGI::IMsgChannel::startMessaging();
    bus_testing::RecordingHandler& machine = handler("MAC");
    machine.setAccepting(MSBI::kMsgEnterInitialMode, true);
    machine.subscribe(5);
    auto* action = new UICUtil::CUIActionEnterInitialMode;
    EXPECT_TRUE(action->create());
    EXPECT_TRUE(action->connect());
    // Both forms of execute() are called, and each must post a request of its own: two visits, not
    // one.
    action->execute(0.0f);
    action->execute(static_cast<PegThing*>(nullptr));
    // The requests are delivered over the bus, so the journal is complete only after this.
    flushBus();
    std::vector<std::int32_t> kinds;
    for (const bus_testing::Visit& visit : journal.visits()) kinds.push_back(visit.kind);
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{13, 13}));
    action->terminate();
}
