// The signal test cards of the service window for the handles ("4b", sub-mode 39), the
// speaker ("4i", 32), the foot control ("4d", 41) and the USB host ("4j", 53), on a live test
// loop; the speaker card over a running audio output device.
#include "ui/UICZorva/ServiceTestPageTesting.h"

#include "ui/UICUtil/CUIAudioOutputDevice.h"
#include "ui/UITesting.h"

namespace {

using service_testing::ServiceTestPageTest;
using Commands = std::vector<std::int32_t>;
using UICUtil::CUIAudioOutputDevice;

constexpr std::int32_t kHandleFrontKeys[] = {2, 3, 1, 4};
constexpr std::int32_t kHandleRearKeys[] = {7, 5, 0, 6};

class ServiceHandlePagesTest : public ServiceTestPageTest {
protected:
    void SetUp() override
    {
        ServiceTestPageTest::SetUp();
        if (HasFatalFailure()) return;
        // The foot-control models follow parameter 141 once initialised, as the application does.
        for (UIF::CUIFPresentationModel* model : {static_cast<UIF::CUIFPresentationModel*>(window->getModelFootControlPosition()),
                                                  window->getModelFootControlKickBack()}) {
            auto* thing = dynamic_cast<UICI::IUIThing*>(model);
            ASSERT_NE(thing, nullptr);
            ui_testing::StepDone step;
            ui.run([&] { thing->initialize(uici_testing::stepToken(step)); });
            ASSERT_TRUE(testing_support::eventually([&] { return step.done.load(); }));
        }
        // The machine tells the handles' and the pedal's states at its start.
        for (std::int32_t id : {650, 676, 677}) announce(id, new PARI::CVariant(false));
    }
    void TearDown() override
    {
        stopAudio();
        ServiceTestPageTest::TearDown();
    }
    // A started audio output device on the UI worker, as the main application runs it.
    void startAudio()
    {
        ui.run([&] {
            audio = new CUIAudioOutputDevice(ui.thread);
            EXPECT_TRUE(audio->create());
            EXPECT_TRUE(audio->startOnThread(ui.thread));
        });
        ui_testing::StepDone step;
        ui.run([&] { audio->initialize(uici_testing::stepToken(step)); });
        ASSERT_TRUE(testing_support::eventually([&] { return step.done.load(); }));
        ui.run([&] { audio->start(); });
        ASSERT_TRUE(testing_support::eventually([&] { return audio->isIn(UICI::IUIReactive::kStarted); }));
    }
    void stopAudio()
    {
        if (audio == nullptr) return;
        ui_testing::StepDone step;
        ui.run([&] { audio->deinitialize(uici_testing::stepToken(step)); });
        EXPECT_TRUE(testing_support::eventually([&] { return step.done.load(); }));
        ui.run([&] { audio->terminate(); });
        EXPECT_TRUE(testing_support::eventually([] { return CUIAudioOutputDevice::getInstance() == nullptr; }));
        audio = nullptr;
    }
    bool testSoundPlays()
    {
        settle();
        bool playing = false;
        ui.run([&] { playing = audio->getTestSoundState() == CUIAudioOutputDevice::kPlayTestSound; });
        return playing;
    }
    // The key lamps that draw green.
    std::vector<std::int32_t> litKeys()
    {
        std::vector<std::int32_t> lit;
        for (const auto* keys : {kHandleFrontKeys, kHandleRearKeys}) {
            for (int i = 0; i < 4; ++i) {
                if (aspectOf(("buttonsKey" + std::to_string(keys[i])).c_str()) == 2) lit.push_back(keys[i]);
            }
        }
        return lit;
    }

    CUIAudioOutputDevice* audio = nullptr;
};

// The lamps sit left to right as I, II, II, I of the front and the rear handles; each turns
// green only while its own key is held, and holding keys of both handles lights exactly theirs.
TEST_F(ServiceHandlePagesTest, EachHandleKeyLightsOnlyItsLamp)
{
    show(39);
    EXPECT_TRUE(visible("buttonsPage"));
    EXPECT_TRUE(litKeys().empty());
    for (const char* lamp : {"buttonsFront", "buttonsRear", "buttonsSafety"}) EXPECT_EQ(aspectOf(lamp), 0) << lamp;
    const struct {
        const std::int32_t* keys;
        int frameX;
    } handles[] = {{kHandleFrontKeys, 18}, {kHandleRearKeys, 258}};
    const int lampX[] = {9, 54, 112, 157};
    for (const auto& handle : handles) {
        for (int i = 0; i < 4; ++i) {
            const std::int32_t code = handle.keys[i];
            int x = -1;
            ui.run([&] { x = widget(("buttonsKey" + std::to_string(code)).c_str()).mReal.wLeft; });
            EXPECT_EQ(x, handle.frameX + lampX[i]) << code;
            key(std::uint16_t(code), true);
            settle();
            EXPECT_EQ(litKeys(), std::vector<std::int32_t>{code});
            key(std::uint16_t(code), false);
        }
    }
    key(3, true);
    key(0, true);
    settle();
    EXPECT_EQ(litKeys(), (std::vector<std::int32_t>{3, 0}));
    EXPECT_TRUE(commands().empty());
}

TEST_F(ServiceHandlePagesTest, EachConnectionLampFollowsItsOwnParameter)
{
    show(39);
    const struct {
        std::int32_t parameter;
        const char* lamp;
    } lamps[] = {{650, "buttonsFront"}, {676, "buttonsRear"}, {677, "buttonsSafety"}};
    for (const auto& lit : lamps) {
        announce(lit.parameter, new PARI::CVariant(true));
        for (const auto& other : lamps) EXPECT_EQ(aspectOf(other.lamp), other.lamp == lit.lamp ? 2 : 0) << lit.parameter;
        announce(lit.parameter, new PARI::CVariant(false));
    }
}

// Start plays sound 10 (the test sound) and turns to the stop card; hiding the stop button,
// by its touch or by leaving the page, plays 11, and the page opens on the start card again.
TEST_F(ServiceHandlePagesTest, TheSpeakerTestSoundsFromStartUntilTheStopButtonHides)
{
    startAudio();
    show(32);
    EXPECT_EQ(card("speakerDeck"), 0);
    tap(86 + 150, 128 + 23);
    EXPECT_EQ(card("speakerDeck"), 1);
    EXPECT_TRUE(testSoundPlays());
    tap(86 + 150, 128 + 23);
    EXPECT_EQ(card("speakerDeck"), 0);
    EXPECT_FALSE(testSoundPlays());
    tap(86 + 150, 128 + 23);
    EXPECT_TRUE(testSoundPlays());
    setSubMode(1);
    EXPECT_FALSE(testSoundPlays());
    show(32);
    EXPECT_EQ(card("speakerDeck"), 0);
    EXPECT_FALSE(testSoundPlays());
    EXPECT_TRUE(commands().empty());
}

// Releasing the window (the service ends, or setup is entered) while the sound runs stops it.
TEST_F(ServiceHandlePagesTest, ReleasingTheWindowDuringTheSpeakerTestStopsTheSound)
{
    startAudio();
    show(32);
    tap(86 + 150, 128 + 23);
    ASSERT_TRUE(testSoundPlays());
    ui.run([&] { window->release(); });
    EXPECT_FALSE(testSoundPlays());
}

TEST_F(ServiceHandlePagesTest, WithoutAnAudioDeviceTheSpeakerButtonsStillTurnTheDeck)
{
    show(32);
    tap(86 + 150, 128 + 23);
    EXPECT_EQ(card("speakerDeck"), 1);
    tap(86 + 150, 128 + 23);
    EXPECT_EQ(card("speakerDeck"), 0);
}

// The page starts its test when it shows; a pedal kicked back (a negative position) gives an
// empty bar and a green kick-back lamp.
TEST_F(ServiceHandlePagesTest, TheFootControlBarIsEmptyAndTheLampGreenWhileThePedalKicksBack)
{
    show(41);
    EXPECT_EQ(commands(), Commands{0});
    const struct {
        std::int32_t position;
        float bar;
        int lamp;
    } cases[] = {{-5, 0.0f, 2}, {0, 0.0f, 0}, {40, 40.0f, 0}, {-1, 0.0f, 2}};
    for (const auto& c : cases) {
        announce(141, c.position);
        EXPECT_EQ(valueOf("footBar"), c.bar) << c.position;
        EXPECT_EQ(aspectOf("footKickBack"), c.lamp) << c.position;
    }
    EXPECT_TRUE(commands().empty());
}

// A new pedal position (it changes every 10 ms while the pedal moves) redraws the bar alone.
TEST_F(ServiceHandlePagesTest, APedalMoveRedrawsOnlyTheBar)
{
    show(41);
    announce(141, 10);
    for (std::int32_t position : {20, 21, 300}) {
        MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(141, new PARI::CVariant(position), nullptr, nullptr));
        tst.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(parameter); });
        ui.flush();
        ui.run([&] {
            ASSERT_TRUE(UIF::CUIFPendingArea::isPending()) << position;
            const PegRect& area = UIF::CUIFPendingArea::getArea();
            const PegRect& bar = widget("footBar").mReal;
            EXPECT_TRUE(area.wLeft >= bar.wLeft && area.wTop >= bar.wTop && area.wRight <= bar.wRight && area.wBottom <= bar.wBottom)
                << position << ": " << area.wLeft << "," << area.wTop << " " << area.wRight << "," << area.wBottom;
            settleHere();
        });
    }
}

// The letter starts the test when none runs and stops it while one runs; running, it draws
// its running look.
TEST_F(ServiceHandlePagesTest, TwoTouchesOfTheUsbLetterStartAndThenStopTheTest)
{
    show(53);
    EXPECT_TRUE(commands().empty());
    tap(198 + 45, 48 + 29);
    EXPECT_EQ(commands(), Commands{0});
    EXPECT_EQ(aspectOf("usbStartStop"), 0);
    respond(1);
    EXPECT_NE(aspectOf("usbStartStop"), 0);
    tap(198 + 45, 48 + 29);
    EXPECT_EQ(commands(), Commands{2});
    respond(4);
    EXPECT_EQ(aspectOf("usbStartStop"), 0);
    tap(198 + 45, 48 + 29);
    EXPECT_EQ(commands(), Commands{0});
}

}  // namespace
