// The simulator's actions with the real key input control and manual encoder on the bus: a key
// of code 0 to 10 (not 8) moves the key-sense item before each bus message, other keys only
// post the bus messages, and the key input control turns them into key states in order; an
// encoder turn reaches only the encoder of its number; the item actions request their value,
// the save action asks the emulator to store; the terminate action asks for the orderly end;
// the key-LED model follows only its LED.
#include "ui/UICSim/UICSimTesting.h"

#include <algorithm>

#include "emulator/PFEI/CMsgPFESaveItemValues.h"
#include "io/KICS/CKeyInputControl.h"
#include "io/MIES/CManualIncrementEncoder.h"
#include "platform/peg/PegThing.h"
#include "ui/UICSim/CUISimActions.h"
#include "ui/UICSim/CUISimModelKeyLED.h"

using namespace uicsim_testing;
using UICSim::CUISimActionKey;

namespace {

class SaveRequests : public PFEI::CMsgPFESaveItemValues::CMsgPFESaveItemValuesReceiver {
public:
    void receive(const PFEI::CMsgPFESaveItemValues&) override { ++count; }
    std::atomic<int> count{0};
};

class CUISimActionsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        controls = worker("Controls");
        spy->watchBus();
    }
    void TearDown() override
    {
        for (OXF::OMReactive* control : m_controls) {
            EXPECT_TRUE(control->send(new KICS::evKICSPrepareTerminate));
            EXPECT_TRUE(control->send(new KICS::evKICSTerminate));
        }
        for (OXF::OMReactive* encoder : m_encoders) {
            EXPECT_TRUE(encoder->send(new MIES::evMIESPrepareTerminate));
            EXPECT_TRUE(encoder->send(new MIES::evMIESTerminate));
        }
        controls.flush();
        SimTest::TearDown();
    }
    // A listening key input control; the framework deletes it at its end.
    void startKeyInput()
    {
        controls.run([&] {
            auto* control = new KICS::CKeyInputControl(controls.thread);
            EXPECT_TRUE(control->startBehavior());
            m_controls.push_back(control);
        });
    }
    void startEncoder(std::uint16_t code)
    {
        controls.run([&] {
            auto* encoder = new MIES::CManualIncrementEncoder(controls.thread, code);
            EXPECT_TRUE(encoder->startBehavior());
            m_encoders.push_back(encoder);
        });
    }
    // Everything queued on the bus, at the controls, on the window thread and the emulator's.
    void deliver()
    {
        for (int round = 0; round < 3; ++round) {
            flushBus();
            controls.flush();
            settle();
        }
    }
    // Presses and releases the key as a key button does (down, then up).
    void click(std::uint16_t key)
    {
        auto* press = onWindow<CUISimActionKey>(key, true);
        auto* release = onWindow<CUISimActionKey>(key, false);
        onWindowThread([&] {
            press->onPosition(nullptr, 10, 20);
            release->onPosition(nullptr, 10, 20);
        });
        deliver();
    }
    static std::vector<std::string> sorted(std::vector<std::string> entries)
    {
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    messaging_testing::Worker controls{nullptr, nullptr};

private:
    std::vector<OXF::OMReactive*> m_controls;
    std::vector<OXF::OMReactive*> m_encoders;
};

}  // namespace

TEST_F(CUISimActionsTest, KeyZeroSensesBeforeEachBusMessageAndBecomesAPressAndARelease)
{
    startKeyInput();
    spy->watchItem("SCKeySenseActive");
    spy->watchKey(0);
    click(0);
    const std::vector<std::string> seen = spy->entries();
    ASSERT_EQ(sorted(seen), sorted({"item SCKeySenseActive=1", "bus 9 0", "item SCKeySenseActive=0", "bus 10 0", "key 0+", "key 0-"}))
        << testing::PrintToString(seen);
    // The bus runs on its own thread: these orders are fixed, the rest is not.
    EXPECT_LT(spy->indexOf("item SCKeySenseActive=1"), spy->indexOf("bus 9 0"));
    EXPECT_LT(spy->indexOf("item SCKeySenseActive=0"), spy->indexOf("bus 10 0"));
    EXPECT_LT(spy->indexOf("item SCKeySenseActive=1"), spy->indexOf("item SCKeySenseActive=0"));
    EXPECT_LT(spy->indexOf("bus 9 0"), spy->indexOf("bus 10 0"));
    EXPECT_LT(spy->indexOf("bus 9 0"), spy->indexOf("key 0+"));
    EXPECT_LT(spy->indexOf("key 0+"), spy->indexOf("key 0-"));
    spy->forgetKey(0);
}

TEST_F(CUISimActionsTest, KeysOutsideTheSensedCodesOnlyPostTheBusMessages)
{
    startKeyInput();
    spy->watchItem("SCKeySenseActive");
    for (std::uint16_t key : {8, 11, 800}) {
        SCOPED_TRACE(key);
        spy->clear();
        spy->watchKey(key);
        click(key);
        const std::string k = std::to_string(key);
        EXPECT_EQ(sorted(spy->entries()), sorted({"bus 9 " + k, "bus 10 " + k, "key " + k + "+", "key " + k + "-"}))
            << testing::PrintToString(spy->entries());
        spy->forgetKey(key);
    }
    for (std::uint16_t key : {0, 7, 9, 10}) EXPECT_TRUE(CUISimActionKey::sensesKey(key)) << key;
    for (std::uint16_t key : {8, 11, 800, 65535}) EXPECT_FALSE(CUISimActionKey::sensesKey(key)) << key;
}

TEST_F(CUISimActionsTest, AnEncoderTurnReachesOnlyTheEncoderOfItsNumber)
{
    startEncoder(2);
    spy->watchEncoder(1);
    spy->watchEncoder(2);
    auto* one = onWindow<UICSim::CUISimActionEncoder>(1, 5);
    auto* two = onWindow<UICSim::CUISimActionEncoder>(2, -4);
    onWindowThread([&] {
        one->execute(nullptr);
        two->execute(nullptr);
    });
    deliver();
    EXPECT_EQ(sorted(spy->entries()), sorted({"bus 11 1:5", "bus 11 2:-4", "encoder 2:-4/96"})) << testing::PrintToString(spy->entries());
    spy->forgetEncoder(1);
    spy->forgetEncoder(2);
}

TEST_F(CUISimActionsTest, ItemActionsRequestTheirValueAndTheSaveActionAsksTheEmulatorToStore)
{
    SaveRequests* saves = nullptr;
    pfe.run([&] { saves = new SaveRequests; });
    emulator->watch("FootControlSensor");
    emulator->watch("LCDRearSense");
    auto* click = onWindow<UICSim::CUISimActionChangePFEItemValue>(std::string("FootControlSensor"), 0.8);
    auto* press = onWindow<UICSim::CUISimActionPressedChangePFEItemValue>(std::string("LCDRearSense"), 1.0);
    auto* save = onWindow<UICSim::CUISimActionSavePFEItemValues>();
    onWindowThread([&] {
        click->execute(nullptr);
        press->onPosition(nullptr, 0, 0);
        click->execute(nullptr);
        save->execute(nullptr);
    });
    settle();
    EXPECT_EQ(emulator->valuesOf("FootControlSensor"), (std::vector<double>{0.8, 0.8}));
    EXPECT_EQ(emulator->valuesOf("LCDRearSense"), (std::vector<double>{1.0}));
    EXPECT_EQ(saves->count, 1);
    pfe.run([&] { delete saves; });
}

TEST_F(CUISimActionsTest, ThePedalFollowsTheHeldPointerFromSlowAtTheTopToFullAtTheBottomAndRestsOnRelease)
{
    emulator->watch("FootControlSensor");
    auto* pedal = onWindow<UICSim::CUISimActionPedal>(std::string("FootControlSensor"), 105.0, 175.0, 0.0);
    // The pedal's widget takes the rows 388 to 497, as the simulator window's does.
    PegThing widget(PegRect(0, 388, 152, 497));
    const auto at = [](std::int32_t y, bool pressed) { return UIF::CUIFPointerEvent{0, 0, 60, y, pressed}; };
    struct Step {
        UIF::CUIFPointerEvent event;
        std::vector<double> asked;
    };
    const Step steps[] = {
        {at(420, false), {}},           // the pointer passes over the pedal: nothing
        {at(388, true), {105}},         // pressed at the top: the slowest speed
        {at(388, true), {}},            // a move that keeps the position asks nothing
        {at(442, true), {140}},         // half-way
        {at(443, true), {}},            // whole steps of the item: still 140
        {at(444, true), {141}},
        {at(497, true), {175}},         // the bottom: full speed
        {at(600, true), {}},            // below the pedal: still full
        {at(300, true), {105}},         // above it: the slowest again
        {at(420, false), {0}},          // the release
        {at(420, false), {}},           // and a move after it
        {at(420, true), {126}},         // pressed again where it was let go
        {at(420, false), {0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.event.y);
        emulator->clear();
        onWindowThread([&] { pedal->onPointer(&widget, step.event); });
        settle();
        EXPECT_EQ(emulator->valuesOf("FootControlSensor"), step.asked);
    }
}

TEST_F(CUISimActionsTest, TerminateAsksForTheOrderlyEndAndReturns)
{
    auto* terminate = onWindow<UICSim::CUISimActionTerminate>();
    onWindowThread([&] { terminate->execute(nullptr); });
    deliver();
    EXPECT_EQ(spy->entries(), (std::vector<std::string>{"bus 22"}));
}

TEST_F(CUISimActionsTest, TheKeyLedModelFollowsOnlyItsLed)
{
    auto* led = onWindow<UICSim::CUISimModelKeyLED>(5);
    Notifications& notes = countNotifications(led);
    KICI::CMsgKICActivateLED::CMsgKICActivateLEDSender* leds = nullptr;
    pfe.run([&] { leds = new KICI::CMsgKICActivateLED::CMsgKICActivateLEDSender; });
    leds->send(7, true);
    settle();
    onWindowThread([&] { EXPECT_FALSE(led->isSelected()); });
    EXPECT_EQ(notes.count, 0) << "another LED notifies nobody";
    leds->send(5, true);
    settle();
    onWindowThread([&] { EXPECT_TRUE(led->isSelected()); });
    leds->send(5, false);
    settle();
    onWindowThread([&] { EXPECT_FALSE(led->isSelected()); });
    EXPECT_EQ(notes.count, 2);
    pfe.run([&] { delete leds; });
}
