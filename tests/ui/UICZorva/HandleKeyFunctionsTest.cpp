// The handle keys and the back kick: the 18 bindings through the delegator into the function
// table, the display and mode gate, the safety and stop guards, and the machine functions, on
// the stepped tick with a recording drive.
#include <atomic>
#include <thread>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICUtil/KeyFunctionTesting.h"
#include "ui/UICZorva/CUIFunction.h"
#include "ui/UICZorva/CUIFunctionSecure.h"
#include "ui/UICZorva/CUIMachineFunctions.h"
#include "ui/UICZorva/CUIModelActiveHandleType.h"
#include "ui/UICZorva/HandleKeyFunctions.h"

using namespace key_function_testing;
using namespace UICZorva;
using Strings = std::vector<std::string>;

namespace {

// Virtual functions the functions send and change requests, as "vf 32" and "307=200".
class Drive : public VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionReceiver,
              public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
              public UMSI::CMsgUMSMoveToWindowFast::CMsgUMSMoveToWindowFastReceiver,
              public MSSI::CMsgMSSResult::CMsgMSSResultReceiver {
public:
    // Change requests are received by parameter id, so a test that expects a request for a further
    // parameter must have its id subscribed here, or the journal stays silent about it.
    explicit Drive(Journal* journal) : m_journal(*journal)
    {
        for (std::int32_t id : {54, 307, 641, 645}) PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(id, true);
    }
    // The codes of the keys themselves are the test's own.
    void receive(const VFMI::CMsgVFMVirtualFunction& m) override
    {
        // The codes in kBindings start at 49 (49, 70 to 81, 87 to 91), so the limit keeps the
        // injected key codes out while codes the functions send, such as 30 to 34, are noted.
        if (m.getFunctionId() < 49) m_journal.add("vf " + std::to_string(m.getFunctionId()));
        // Counted after the journal entry is made, so a test thread that sees the new count also
        // finds "vf 34" in the journal. The count runs on for the whole test and is not reset
        // between cases.
        if (m.getFunctionId() == 34) ++stops;
    }
    // Atomic because the stop guard test polls it from its own thread while the messages arrive on
    // another.
    std::atomic<int> stops{0};
    void receive(const UMSI::CMsgUMSMoveToWindowFast& m) override
    {
        // Window, rotations, speed and deceleration window, so one stitch reads "move
        // USC_NeedleStopTop 1 250 ASL_NeedlePositionUp".
        m_journal.add("move " + m.getWindowName() + " " + std::to_string(m.getRotations()) + " " + std::to_string(m.getSpeed()) + " " +
                      m.getDecelerationWindowName());
    }
    void receive(const MSSI::CMsgMSSResult& m) override { m_journal.add("mss " + std::to_string(m.getState())); }
    void receive(const PARI::CMsgPARChangeParameter& m) override
    {
        const MMU::CRcPtrConst<PARI::CParameter> p = m.getParameter();
        // The requested value is read from the Temp slot; a request without one is noted as
        // "307=?" instead of dereferencing null.
        const PARI::CVariant* v = p->getValue(PARI::CParameter::Temp, true);
        m_journal.add(std::to_string(p->getId()) + "=" + (v == nullptr ? "?" : std::to_string(v->getLong())));
    }

private:
    Journal& m_journal;
};

// A table function that notes what reaches it.
class Recording : public CUIFunction {
public:
    // The journal is held by reference and must outlive the function; TearDown clears the function
    // table while the fixture's journals still exist.
    Recording(std::string name, Journal& journal) : m_name(std::move(name)), m_journal(journal) {}
    void onPressed(std::int32_t& source) override { m_journal.add(m_name + " press " + std::to_string(source)); }
    void onReleased(std::int32_t& source) override { m_journal.add(m_name + " release " + std::to_string(source)); }

private:
    std::string m_name;
    Journal& m_journal;
};

// The senders are made on the tst thread by makeOn, and the tests send through them inside
// tst.run.
struct Bus {
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender announcements;
    USSI::CMsgUSSSet::CMsgUSSSetSender activate;
    MSGI::TMsgSender<USSI::CMsgUSSState> security;
    UMSI::CMsgUMSResult::CMsgUMSResultSender results;
};

// The bindings as the machine's handles and pedal are wired: front keys 0 to 3 press 70 to 73
// and release 76 to 79, rear keys press 74, 75, 88, 89 and release 80, 81, 90, 91, the back
// kick presses 49 and releases 87; each key reads the function parameter of its number.
struct Binding {
    // An input runs its function only while parameter 645 equals display. The value of parameter
    // is then the slot in the function table, pressed chooses onPressed or onReleased, and source
    // is handed on: 1 front, 2 rear, 3 back kick.
    std::int32_t function, display, parameter;
    bool pressed;
    std::int32_t source;
};
// Front and rear keys share the parameters 651 to 654 and differ in display and source: codes 70
// and 74 both run the slot named by 651, the first as source 1 on display 0, the second as source
// 2 on display 1.
constexpr Binding kBindings[] = {
    {70, 0, 651, true, 1},  {71, 0, 652, true, 1},  {72, 0, 653, true, 1},  {73, 0, 654, true, 1},
    {76, 0, 651, false, 1}, {77, 0, 652, false, 1}, {78, 0, 653, false, 1}, {79, 0, 654, false, 1},
    {74, 1, 651, true, 2},  {75, 1, 652, true, 2},  {88, 1, 653, true, 2},  {89, 1, 654, true, 2},
    {80, 1, 651, false, 2}, {81, 1, 652, false, 2}, {90, 1, 653, false, 2}, {91, 1, 654, false, 2},
    {49, 0, 663, true, 3},  {87, 0, 663, false, 3},
};

// Time in microseconds for the safety wrapper, moved by hand and independent of the stepped tick:
// advance() does not change it, and adding to it fires no timer. Atomic because the wrapper reads
// it on another thread than the test.
std::atomic<std::int64_t> s_nowUs{0};

// Runs the functions on the ui thread and plays the rest of the machine from the tst thread. The
// announcing helpers send on tst and then flush ui, so the functions have seen the new state when
// a helper returns. What reaches a table function is noted in journal, what the functions ask of
// the machine in driveJournal; nothing answers those requests unless the test does.
class HandleKeyTest : public KeyFunctionTest {
protected:
    void SetUp() override
    {
        KeyFunctionTest::SetUp();
        // The difference is the later time minus the earlier one in 32 bits, which holds for spans
        // up to about 2147 seconds.
        CUIFunctionCheckSafetyCondition::setClock([](OSSI::TimeStamp& t) { t = s_nowUs.load(); },
                                                  [](OSSI::TimeStamp a, OSSI::TimeStamp b) { return static_cast<std::int32_t>(b - a); });
        // The clock is a global, so each test sets it to 5 s again, whatever an earlier test left
        // in it.
        s_nowUs = 5000000;
        std::vector<MapEntry> map;
        std::uint16_t key = 100;
        // Each binding gets a key of its own, counted up from 100 in table order: code 70 lies on
        // key 100, code 49 on 116 and code 87 on 117.
        for (const Binding& b : kBindings) map.push_back({static_cast<std::uint16_t>(b.function), {key++}, b.pressed});
        startWith(map);
        bus = &makeOn<Bus>(tst);
        drive = &makeOn<Drive>(tst, &driveJournal);
    }
    void TearDown() override
    {
        // Tests that call the functions directly make no delegator. Otherwise its deinitialize has
        // to report done before terminate, and the flushes let work still queued on the ui thread
        // run between the stages.
        if (delegator != nullptr) {
            ui_testing::StepDone step;
            delegator->deinitialize(uici_testing::stepToken(step));
            EXPECT_TRUE(eventually([&] { return step.done.load(); }));
            ui.flush();
            delegator->terminate();
            ui.flush();
        }
        // The functions go on the ui thread, where they were set and run, and before the clock is
        // taken back, so no wrapper in the table is left without the test's clock.
        ui.run([] { clearProgrammableFunctions(); });
        CUIFunctionCheckSafetyCondition::setClock(nullptr, nullptr);
        KeyFunctionTest::TearDown();
    }
    // Takes the delegator through create, connect and start on the ui thread, then waits for
    // initialize to report through its token, and binds the keys last. Tests that go through
    // function() need this; those that use press() do not.
    void makeDelegator()
    {
        ui.run([&] {
            delegator = new UICUtil::CUIVFMActionDelegator(ui.thread);
            ASSERT_TRUE(delegator->create());
            ASSERT_TRUE(delegator->connect());
            ASSERT_TRUE(delegator->startOnThread(ui.thread));
        });
        ui_testing::StepDone step;
        delegator->initialize(uici_testing::stepToken(step));
        ASSERT_TRUE(eventually([&] { return step.done.load(); }));
        ui.run([&] { bindHandleKeys(*delegator); });
    }
    void announce(std::int32_t id, PARI::CVariant* value)
    {
        // The value passes into the new parameter, which the counted pointer then holds: give each
        // call a fresh variant and do not use it afterwards.
        tst.run([&] { bus->announcements.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value))); });
        ui.flush();
    }
    void announceLong(std::int32_t id, std::int32_t v) { announce(id, new PARI::CVariant(v)); }
    // The type of the variant matters as well as its value: a bool where a function code is
    // expected is refused, even though true would read as 1.
    void announceBool(std::int32_t id, bool v) { announce(id, new PARI::CVariant(v)); }
    void activate(bool on)
    {
        tst.run([&] { bus->activate.send(on); });
        ui.flush();
    }
    // The tests use state 0 with reason 0 for a motion that has finished, and -1 with 3 for one
    // that a newer motion has replaced.
    void result(std::int32_t state, std::int32_t reason)
    {
        tst.run([&] { bus->results.send(std::int32_t{1}, state, std::uint32_t{0}, reason); });
        ui.flush();
    }
    // The cast is unchecked: slot 0 must hold a bare CUIFunctionSecure, not one inside a guard.
    bool isIn(CUIFunctionSecure::State state)
    {
        bool in = false;
        ui.run([&] { in = static_cast<CUIFunctionSecure*>(getProgrammableFunction(0))->isIn(state); });
        return in;
    }
    void security(bool on)
    {
        tst.run([&] { bus->security.send(on); });
        ui.flush();
    }
    // Gives the requests since the last call and empties the journal. A message sent on tst may
    // make a function on ui send a request, which comes back to the drive on tst, hence the
    // flushes in that order; without the last one a request could turn up in the next call's
    // result.
    Strings drove()
    {
        tst.flush();
        ui.flush();
        tst.flush();
        return driveJournal.take();
    }
    // Front and rear displays and handles on, long ago.
    void handlesOn()
    {
        announceBool(644, true);
        announceLong(645, 0);
        announceBool(677, true);
        announceBool(650, true);
        announceBool(676, true);
        s_nowUs += 2000000;
    }
    // Calls the slot's function directly, past the delegator, so neither the active display nor
    // the gate for modes applies. The slot must be filled. The call returns only when the function
    // does, so one that waits blocks the caller.
    void press(std::int32_t slot, std::int32_t source, bool pressed = true)
    {
        ui.run([&] {
            std::int32_t s = source;
            CUIFunction* f = getProgrammableFunction(slot);
            if (pressed) {
                f->onPressed(s);
            } else {
                f->onReleased(s);
            }
        });
    }

    // Stays null unless makeDelegator() ran; TearDown goes by that.
    UICUtil::CUIVFMActionDelegator* delegator = nullptr;
    Journal driveJournal;
    Bus* bus = nullptr;
    Drive* drive = nullptr;
};

}  // namespace

// Each code is sent twice, first with the other display active and then with its own, so the test
// shows both the gate and the route through the table.
TEST_F(HandleKeyTest, EachBindingReachesTheSlotOfItsParameterAsPressOrReleaseWithItsSource)
{
    makeDelegator();
    ui.run([&] {
        // Every slot gets a recorder, so an input that landed in a wrong slot would show up under
        // that slot's name.
        for (std::size_t slot = 0; slot < kProgrammableFunctionCount; ++slot) {
            setProgrammableFunction(slot, new Recording("slot" + std::to_string(slot), journal));
        }
    });
    mode(0, 0);
    announceBool(644, true);
    // The announced value of a parameter is the slot itself: 652 is set to 1, so codes 71 and 75
    // must reach slot 1. The back kick's 663 points at slot 7, away from the four keys.
    const std::map<std::int32_t, std::int32_t> slotOf = {{651, 0}, {652, 1}, {653, 2}, {654, 3}, {663, 7}};
    for (const auto& [parameter, slot] : slotOf) announceLong(parameter, slot);
    for (const Binding& b : kBindings) {
        // From the other display the input only makes its own display the active one.
        announceLong(645, 1 - b.display);
        function(b.function);
        EXPECT_EQ(journal.take(), Strings{}) << "code " << b.function;
        // The request for 645 is all that happens; the test must announce the new value itself
        // before the same code gets through.
        EXPECT_EQ(drove(), Strings{"645=" + std::to_string(b.display)}) << "code " << b.function;
        announceLong(645, b.display);
        function(b.function);
        // Code 75, for example, has parameter 652 and source 2 and gives "slot1 press 2"; code 87
        // gives "slot7 release 3".
        const std::string expected = "slot" + std::to_string(slotOf.at(b.parameter)) + (b.pressed ? " press " : " release ") +
                                     std::to_string(b.source);
        EXPECT_EQ(journal.take(), Strings{expected}) << "code " << b.function;
    }
    // With its own display already active, an input asks for no change of 645.
    EXPECT_EQ(drove(), Strings{});
}

TEST_F(HandleKeyTest, AKeyOfTheInactiveDisplayOnlyActivatesItAndModesAndCodesOutsideTheTableDoNothing)
{
    makeDelegator();
    ui.run([&] { setProgrammableFunction(1, new Recording("f", journal)); });
    mode(0, 0);
    announceBool(644, true);
    announceLong(645, 1);
    announceLong(651, 1);
    // Code 70 belongs to display 0 while 645 is 1, so the press is spent on the request and slot 1
    // stays quiet.
    function(70);
    EXPECT_EQ(journal.take(), Strings{});
    EXPECT_EQ(drove(), Strings{"645=0"});
    announceLong(645, 0);
    struct Case {
        std::int32_t runMode, subMode;
        PARI::CVariant* code;
        bool runs;
    };
    // The first four cases vary the mode with the valid code 1: 2/82 and 6/5 run, 0/146 and 2/0 do
    // not. The last four stay in 0/0, a mode that does let keys through, so there the code alone
    // is refused: 6 is a slot nobody filled, 8 and -1 lie outside the table, and the bool has the
    // wrong type.
    for (const Case& c : {Case{0, 146, new PARI::CVariant(std::int32_t{1}), false}, Case{2, 82, new PARI::CVariant(std::int32_t{1}), true},
                          Case{2, 0, new PARI::CVariant(std::int32_t{1}), false}, Case{6, 5, new PARI::CVariant(std::int32_t{1}), true},
                          Case{0, 0, new PARI::CVariant(std::int32_t{6}), false}, Case{0, 0, new PARI::CVariant(std::int32_t{8}), false},
                          Case{0, 0, new PARI::CVariant(std::int32_t{-1}), false}, Case{0, 0, new PARI::CVariant(true), false}}) {
        mode(c.runMode, c.subMode);
        announce(651, c.code);
        function(70);
        EXPECT_EQ(journal.take(), c.runs ? Strings{"f press 1"} : Strings{}) << c.runMode << "/" << c.subMode;
    }
    EXPECT_EQ(drove(), Strings{});
    // This line comes from the bool case, where the value is no number at all.
    EXPECT_TRUE(lines.waitFor("UICW6", "CUIActionProgrammableFunction: parameter 651 is not a function code"));
}

TEST_F(HandleKeyTest, APressWithinASecondOfTheAttachIsRefusedWithTheWarningAndAHeldBackPressPassesOnce)
{
    ui.run([&] { setProgrammableFunction(1, new CUIFunctionCheckSafetyCondition(new Recording("f", journal))); });
    announceBool(677, true);
    struct Handles {
        std::int32_t source, attached;
        const char* warning;
    };
    for (const Handles& h : {Handles{1, 650, "CUIFunctionCheckSafetyCondition: Front Function was eaten because it was engaged while attaching handle!"},
                             Handles{2, 676, "CUIFunctionCheckSafetyCondition: Rear Function was eaten because it was engaged while attaching handle!"}}) {
        announceBool(h.attached, true);
        // Half a second after the attach, inside the window of one second.
        s_nowUs += 500000;
        press(1, h.source);
        EXPECT_EQ(journal.take(), Strings{}) << h.source;
        EXPECT_TRUE(lines.waitFor("UICW6", h.warning)) << h.source;
        // The release of a refused press must be swallowed too, or the function would see a
        // release without its press.
        press(1, h.source, false);
        EXPECT_EQ(journal.take(), Strings{}) << h.source;
        // Together with the 500000 from before this is 1001000 microseconds after the attach, just
        // past the window.
        s_nowUs += 501000;
        const std::string source = std::to_string(h.source);
        press(1, h.source);
        press(1, h.source, false);
        EXPECT_EQ(journal.take(), (Strings{"f press " + source, "f release " + source})) << "past the second";
    }

    // Held back while the safety is off: passed on when it comes, with its release.
    announceBool(677, false);
    press(1, 1);
    EXPECT_EQ(journal.take(), Strings{});
    // The press is remembered: the return of the safety alone delivers it, without a second
    // onPressed.
    announceBool(677, true);
    EXPECT_EQ(journal.take(), Strings{"f press 1"});
    // Re-attaching twice while held starts nothing more.
    announceBool(650, true);
    s_nowUs += 2000000;
    announceBool(650, true);
    press(1, 1, false);
    // Exactly one release and no further press: the two announcements of 650 with two seconds
    // between them did not deliver the held press again.
    EXPECT_EQ(journal.take(), Strings{"f release 1"});

    // The handles off: only a running drive lets a press through; the back kick always passes.
    announceBool(650, false);
    press(1, 1);
    press(1, 3);
    EXPECT_EQ(journal.take(), Strings{"f press 3"});
    activate(true);
    press(1, 1);
    press(1, 2);
    EXPECT_EQ(journal.take(), (Strings{"f press 1", "f press 2"}));
    // Switches the drive off again, the state the test began with.
    activate(false);
}

// The last announcement is stored when it is sent: a press taken after that but before the
// attach reaches the wrapper still lies inside the attach window.
TEST_F(HandleKeyTest, APressTakenWhileTheAttachIsOnItsWayIsEatenToo)
{
    ui.run([&] { setProgrammableFunction(1, new CUIFunctionCheckSafetyCondition(new Recording("f", journal))); });
    announceBool(677, true);
    announceBool(650, false);
    // Puts the detach two seconds back, so that only the attach sent below can hold the press.
    s_nowUs += 2000000;
    // The ui thread is busy in this block while tst sends, so the wrapper's own notice of the
    // attach waits in the queue until the flush further down, and the press is taken before it.
    ui.run([&] {
        tst.run([&] { bus->announcements.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(650, new PARI::CVariant(true)))); });
        std::int32_t source = 1;
        getProgrammableFunction(1)->onPressed(source);
    });
    ui.flush();
    EXPECT_EQ(journal.take(), Strings{}) << "held back";
    EXPECT_TRUE(lines.waitFor("UICW6", "CUIFunctionCheckSafetyCondition: Front Function was eaten because it was engaged while attaching handle!"));
    s_nowUs += 2000000;
    // Ends the press that was eaten; the journal shows nothing of it, and the next press starts
    // afresh.
    press(1, 1, false);
    press(1, 1);
    press(1, 1, false);
    EXPECT_EQ(journal.take(), (Strings{"f press 1", "f release 1"})) << "a second later";
}

// The guard waits inside onPressed for the circuit to be free, so the press needs a thread of its
// own while this one steps the tick.
TEST_F(HandleKeyTest, TheStopGuardStopsTheRunControlAndPassesThePressOnceTheCircuitIsFreeOrDropsIt)
{
    ui.run([&] { setProgrammableFunction(0, new CUIFunctionStopUSC(new Recording("f", journal))); });
    struct Case {
        int heldTicks;
        bool passes;
    };
    // In the first case the circuit is freed at tick 30 and the press passes. In the second,
    // 100000 lies beyond the loop's 1000 ticks, so the circuit stays active and the guard has to
    // give up by itself.
    for (const Case& c : {Case{30, true}, Case{100000, false}}) {
        activate(true);
        std::atomic<bool> done{false};
        std::thread presser([&] {
            press(0, 1);
            done = true;
        });
        // The count carries over from the first case, so the second waits for 2. No tick is
        // stepped before the stop request is out.
        ASSERT_TRUE(eventually([&] { return drive->stops.load() == (c.passes ? 1 : 2); }));
        int ticks = 0;
        while (!done && ticks < 1000) {
            if (ticks == c.heldTicks) tst.run([&] { bus->activate.send(false); });
            step();
            ++ticks;
            // Near the limit each tick gets its time, and so does each tick that ends one of the
            // wrapper's 100 ms waits (it starts the next one on its own thread): the count is the
            // wrapper's, not the host's.
            const auto wait = ticks >= 145 ? std::chrono::milliseconds(500)
                              : ticks % 10 == 0 ? std::chrono::milliseconds(50)
                                                : std::chrono::milliseconds(1);
            // The pause is real time, for the waiting thread to notice the tick, and is cut short
            // as soon as the press returns.
            const auto until = std::chrono::steady_clock::now() + wait;
            while (!done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Joined before the journals are read and before done, which the thread writes to, goes
        // out of scope.
        presser.join();
        EXPECT_EQ(driveJournal.take(), Strings{"vf 34"});
        EXPECT_EQ(journal.take(), c.passes ? Strings{"f press 1"} : Strings{});
        if (c.passes) {
            EXPECT_GT(ticks, c.heldTicks);
        } else {
            // The guard's limit is 150 ticks, fifteen waits of 100 ms at ten ticks each, and one
            // more tick is allowed for.
            EXPECT_LE(ticks, 151);
        }
        activate(false);
    }
}

// Slot 1 holds the bare start and stop function, without the attach or stop guard, so only the
// security state, the mode and the announced limit shape what is sent.
TEST_F(HandleKeyTest, AStartInFreeHandModeRampsTheSpeedLimitAndBothEndsRestoreItsValue)
{
    ui.run([&] { setProgrammableFunction(1, new CUIFunctionStartStopMaindrive); });
    security(true);
    mode(6, 5);
    struct Case {
        std::int32_t limit;
        Strings sent;
    };
    // The ramp takes 20 % of the limit before the start and then 30, 40, 50, 60, 70, 80 and 100 %,
    // one step every ten ticks, with no step but the last below 100. For 150, 60 % would be 90 and
    // is sent as 100, 70 % is 105 and 80 % is 120. For 50 every share is lifted to 100, and the
    // last step still restores the 50 itself.
    for (const Case& c : {Case{1000, {"307=200", "vf 32", "307=300", "307=400", "307=500", "307=600", "307=700", "307=800", "307=1000"}},
                          Case{150, {"307=100", "vf 32", "307=100", "307=100", "307=100", "307=100", "307=105", "307=120", "307=150"}},
                          Case{50, {"307=100", "vf 32", "307=100", "307=100", "307=100", "307=100", "307=100", "307=100", "307=50"}}}) {
        announceLong(307, c.limit);
        press(1, 1);
        // The low limit must go out before the start code, or the drive would start at the full
        // limit.
        EXPECT_EQ(drove(), (Strings(c.sent.begin(), c.sent.begin() + 2)));
        for (int i = 0; i < 7; ++i) {
            advance(10);
            EXPECT_EQ(drove(), Strings{c.sent[std::size_t(i) + 2]}) << c.limit << " step " << i;
        }
        // Three more step times pass without a request, which shows that the ramp ended on the
        // restored value.
        advance(30);
        press(1, 1, false);
        EXPECT_EQ(drove(), Strings{"vf 33"});
    }
    // A press during the ramp ends it on the value from before; a running drive starts none.
    announceLong(307, 50);
    press(1, 1);
    advance(25);
    // Drops the start and the first ramp steps, so the next check sees only what the second press
    // sends.
    drove();
    activate(true);
    press(1, 1);
    EXPECT_EQ(drove(), (Strings{"307=50", "vf 32"}));
    advance(50);
    EXPECT_EQ(drove(), Strings{});
    activate(false);
    // Another sub mode of the same run mode: the press starts the drive and leaves the limit
    // alone.
    mode(6, 0);
    press(1, 1);
    EXPECT_EQ(drove(), Strings{"vf 32"});
}

// Each request is the announced limit plus a step that grows by 10. Since 307 stays announced as
// 1000, the requests read 1010 to 1050; on a machine that announces each new limit, 10 + 20 + 30 +
// 40 + 50 would add up to the 150.
TEST_F(HandleKeyTest, SpeedPlusHeldOverASecondInFreeHandRaisesTheLimitBy150AndHalfStitchLowersTheFootAtTheTop)
{
    ui.run([&] {
        setProgrammableFunction(5, new CUIFunctionRPMPlusMinus(10));
        setProgrammableFunction(2, new CUIFunctionHalfStitch);
    });
    mode(6, 5);
    announceLong(307, 1000);
    press(5, 1);
    advance(105);
    press(5, 1, false);
    // Stepped after the release to show that the repetition has stopped; the list checked next
    // ends with the step to 1050.
    advance(50);
    EXPECT_EQ(drove(), (Strings{"307=1010", "307=1020", "307=1030", "307=1040", "307=1050"}));
    // After the release the steps start again at 10 (no one announces the new limits here).
    press(5, 1);
    advance(30);
    press(5, 1, false);
    EXPECT_EQ(drove(), (Strings{"307=1010", "307=1020"}));
    // Outside free hand with the shot mode on nothing changes.
    mode(0, 0);
    announceBool(102, true);
    press(5, 1);
    advance(60);
    press(5, 1, false);
    EXPECT_EQ(drove(), Strings{});

    // The needle at its top: the foot is lowered before the half stitch; elsewhere it is left.
    for (const bool needleTop : {true, false}) {
        tst.run([&] { MSGI::TMsgSender<CCVI::CMsgCCVConditionItemStateChanged>().send(21, needleTop, false); });
        ui.flush();
        press(2, 1);
        press(2, 1, false);
        // The press sends 30 and the release 31. The lowering comes before both, and the release
        // does not raise the foot again.
        EXPECT_EQ(drove(), (needleTop ? Strings{"54=0", "vf 30", "vf 31"} : Strings{"vf 30", "vf 31"}));
    }
}

// The press lowers the foot and starts one rotation. Released after 20 ticks, it never reaches the
// further stitches, and the function then waits for the motion's result before it raises the foot.
TEST_F(HandleKeyTest, AShortSecuringPressTurnsOneStitchAndRaisesTheFootOnceTheDriveIsDone)
{
    ui.run([&] { setProgrammableFunction(0, new CUIFunctionSecure(ui.thread)); });
    security(true);
    press(0, 1);
    advance(20);
    press(0, 1, false);
    advance(20);
    EXPECT_TRUE(isIn(CUIFunctionSecure::kFunctionReleased));
    // No end is sent yet: time alone does not finish the securing.
    EXPECT_EQ(drove(), (Strings{"mss 9", "54=0", "move USC_NeedleStopTop 1 250 ASL_NeedlePositionUp"}));
    result(0, 0);
    EXPECT_EQ(drove(), (Strings{"54=1", "mss 0", "mss 10"}));
    EXPECT_TRUE(isIn(CUIFunctionSecure::kIdle));
}

TEST_F(HandleKeyTest, ALongSecuringPressSewsTheFurtherStitchesToTheNeedleStopAndIgnoresTheReplacedMotion)
{
    ui.run([&] { setProgrammableFunction(0, new CUIFunctionSecure(ui.thread)); });
    security(true);
    // 579 counts the first stitch as well: 4 leaves three further stitches, the 3 in the second
    // move.
    announceLong(579, 4);
    struct Case {
        bool needleUp;
        Strings second, end;
    };
    // Parameter 260 chooses where the needle stops. Up, the second move ends at the top and the
    // foot is raised afterwards; down, it ends at the bottom and 54=1 is left out, so the foot
    // stays lowered.
    for (const Case& c : {Case{true, {"move USC_NeedleStopTop 3 250 ASL_NeedlePositionUp"}, {"54=1", "mss 0", "mss 10"}},
                          Case{false, {"move USC_NeedleStopBottom 3 250 USC_NeedleStopTop"}, {"mss 0", "mss 10"}}}) {
        announceBool(260, c.needleUp);
        press(0, 1);
        // The further stitches start after about 70 ticks of holding: at 69 there is only the
        // first move, at 71 the second one has gone out.
        advance(69);
        EXPECT_EQ(drove(), (Strings{"mss 9", "54=0", "move USC_NeedleStopTop 1 250 ASL_NeedlePositionUp"}));
        advance(2);
        EXPECT_EQ(drove(), c.second);
        // The second move replaces the first, whose result arrives late as -1 with reason 3. Taken
        // for the end, it would finish the securing while the needle still moves.
        result(-1, 3);
        press(0, 1, false);
        press(0, 1);
        advance(10);
        EXPECT_TRUE(isIn(CUIFunctionSecure::kSecuringStitches));
        EXPECT_EQ(drove(), Strings{});
        // The result of the second motion, the only one that may end this state.
        result(0, 0);
        EXPECT_EQ(drove(), c.end);
        EXPECT_TRUE(isIn(CUIFunctionSecure::kIdle));
    }
}

TEST_F(HandleKeyTest, WithoutFurtherStitchesAHeldSecuringPressEndsOnceTheFirstStitchIsDone)
{
    ui.run([&] { setProgrammableFunction(0, new CUIFunctionSecure(ui.thread)); });
    security(true);
    // 579 unset: the first stitch's result ends it; 579 = 1 after the first stitch: at once.
    press(0, 1);
    // Past the 70 ticks the state moves on to the securing stitches, but no second move is sent;
    // the first one is still running and its result ends the securing.
    advance(75);
    EXPECT_TRUE(isIn(CUIFunctionSecure::kSecuringStitches));
    result(0, 0);
    EXPECT_EQ(drove(), (Strings{"mss 9", "54=0", "move USC_NeedleStopTop 1 250 ASL_NeedlePositionUp", "54=1", "mss 0", "mss 10"}));
    press(0, 1, false);
    announceLong(579, 1);
    press(0, 1);
    advance(10);
    // Here the first stitch is done after 10 ticks, before the hold time is up. The further 65
    // bring the hold to 75, and with nothing left to sew the function ends there.
    result(0, 0);
    advance(65);
    EXPECT_EQ(drove(), (Strings{"mss 9", "54=0", "move USC_NeedleStopTop 1 250 ASL_NeedlePositionUp", "54=1", "mss 0", "mss 10"}));
    EXPECT_TRUE(isIn(CUIFunctionSecure::kIdle));
}

// The security state is never switched on here. The foot is still lowered and raised and the end
// reported, but no move is sent.
TEST_F(HandleKeyTest, WithoutTheSafetyCircuitTheFirstStitchIsSkippedWithTheErrorLine)
{
    ui.run([&] { setProgrammableFunction(0, new CUIFunctionSecure(ui.thread)); });
    press(0, 1);
    // The wait of 15 x 20 ms runs on the stepped tick.
    std::atomic<bool> errorSeen{false};
    // Three ticks a pass, up to 300 in all, leave ample room for the 300 ms wait, which is 30
    // ticks. The short sleep gives the other threads real time to run and write the line.
    for (int i = 0; i < 100 && !errorSeen; ++i) {
        step(3);
        for (const auto& line : lines.lines()) {
            if (line.text.find("CUIFunctionSecure: could not acquire safety circuit. USSState is still deactivated") != std::string::npos) {
                errorSeen = true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(errorSeen.load());
    ui.flush();
    press(0, 1, false);
    EXPECT_EQ(drove(), (Strings{"mss 9", "54=0", "54=1", "mss 0", "mss 10"}));
}

// The model gives 0 for no handle, 1 when the safety comes within about 50 ticks of the attach,
// and 2 when that time passes without it.
TEST_F(HandleKeyTest, TheHandleTypeFollowsTheOrderAndTimingOfAttachAndSafety)
{
    announceLong(645, 0);
    CUIModelActiveHandleType* model = nullptr;
    ui.run([&] { model = CUIModelActiveHandleType::create(ui.thread); });
    // Reads the model on the ui thread, and through a reference to the pointer, so it also serves
    // the second model made further down. The -1 is no handle type and would show a read that did
    // not take place.
    auto value = [&] {
        float v = -1.0f;
        ui.run([&] { v = model->getValue(); });
        return v;
    };
    EXPECT_EQ(value(), 0.0f);
    announceBool(650, true);
    advance(30);
    announceBool(677, true);
    EXPECT_EQ(value(), 1.0f);
    announceBool(650, false);
    EXPECT_EQ(value(), 0.0f);
    announceBool(677, false);
    announceBool(650, true);
    // At 49 ticks the type is still open and reads 0; two more ticks pass the limit and settle it
    // as 2.
    advance(49);
    EXPECT_EQ(value(), 0.0f);
    advance(2);
    EXPECT_EQ(value(), 2.0f);
    // Once settled as 2, the type is not changed by a safety that comes later; only a detach or a
    // change of display starts over.
    announceBool(677, true);
    EXPECT_EQ(value(), 2.0f);
    // The rear display shows the rear handles.
    announceLong(645, 1);
    announceBool(676, true);
    EXPECT_EQ(value(), 1.0f);
    announceBool(676, false);
    EXPECT_EQ(value(), 0.0f);
    ui.run([] { CUIModelActiveHandleType::destroy(); });
    EXPECT_EQ(CUIModelActiveHandleType::getInstance(), nullptr);

    // Handles on with their safety before the model is made are standard handles.
    announceLong(645, 0);
    ui.run([&] { model = CUIModelActiveHandleType::create(ui.thread); });
    // 650 and 677 are still on from before, and the new model reads 1 at once, without a tick,
    // although the old model had settled the same attach as 2.
    EXPECT_EQ(value(), 1.0f);
    ui.run([] { CUIModelActiveHandleType::destroy(); });
}
