// The audio output device over the shipped beep types (with room for the numbers 10 to 13):
// sound events and numbers, the output switch, key clicks, presses before and after
// deinitialise, the preview of a change request and the test sound on the stepped tick.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <mutex>
#include <regex>

#include "interfaces/AODI/AudioOutputMessages.h"
#include "interfaces/ASLI/StitchRegulatorMessages.h"
#include "parameters/ParamSystemTesting.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "support/FileAccessTesting.h"
#include "machine/VFM/CKeyCodeHandler.h"
#include "ui/UICUtil/CUIAudioOutputDevice.h"
#include "ui/UIF/CUIFWidget.h"
#include "ui/UITesting.h"

namespace {

using messaging_testing::Worker;
using UICUtil::CUIAudioOutputDevice;
using Sounds = std::vector<std::int32_t>;

// A plain widget with a step value.
class Widget : public UIF::CUIFWidget {
public:
    // The step is what a press hands to the audio device: its whole part names the sound event.
    explicit Widget(float step) : CUIFWidget(0, 0, 10, 10, 0, 0) { setStep(step); }
    UIF::CUIFWidget* clone() override { return new Widget(getStep()); }
    UIF::CUIFPresentationModel* getPresentationModel() override { return nullptr; }
    std::int32_t getKind() override { return 0; }
};

std::string catalogue()
{
    return "<root>\r\n<PLA_CClassCatalog ID=\"1\" VERSION=\"1\">\r\n<CLASS_CATALOG>\r\n"
           "<Element v=\"PLA_CClassClass\">\r\n<ClassName>ParameterSet</ClassName>\r\n"
           "<ImportFileName>PAC\\ParameterSet</ImportFileName>\r\n</Element>\r\n"
           "<Element v=\"PLA_CClassClass\">\r\n<ClassName>UIIBeepTypes</ClassName>\r\n"
           "<ImportFileName>PAC\\UIIBeepTypes</ImportFileName>\r\n<Flags>1 </Flags>\r\n</Element>\r\n"
           "</CLASS_CATALOG>\r\n<nextObjIds>\r\n<e>1 </e>\r\n<e>1 </e>\r\n</nextObjIds>\r\n"
           "</PLA_CClassCatalog>\r\n</root>\r\n";
}

// Every play request's sound number, in arrival order.
class PlayRecorder : public AODI::CMsgAODStartPlayingWaveFile::CMsgAODStartPlayingWaveFileReceiver {
public:
    // Each request is checked on arrival: it must play once and name no file, so the number alone
    // picks the sound.
    void receive(const AODI::CMsgAODStartPlayingWaveFile& message) override
    {
        std::lock_guard lock(m_mutex);
        EXPECT_EQ(message.getRepeat(), 1u);
        EXPECT_TRUE(message.getFileName().empty());
        m_sounds.push_back(message.getSoundEnum());
    }
    // Empties the list under the lock, as requests arrive on the recorder's worker while the test
    // thread takes them. Each take thus gives only what came since the last one.
    Sounds take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_sounds, {});
    }

private:
    std::mutex m_mutex;
    Sounds m_sounds;
};

class AudioOutputDeviceTest : public param_system_testing::ParamSystemTest {
protected:
    // The files have to be in the data root before SetUp has the device load its parameters.
    void addManagers() override
    {
        testing_support::writeFile(root / "ClassCatalog.oba", catalogue());
        const std::string shipped = testing_support::readFile(std::string(QEL_SOURCE_DIR) + "/data/UIIBeepTypes1.xml");
        // The shipped set allows beep types up to 9. The raised limit of 20 lets the tests store
        // the numbers 10 to 13, and 20 as one that names no sound.
        testing_support::writeFile(root / "UIIBeepTypes1.xml", std::regex_replace(shipped, std::regex("<Max>9 </Max>"), "<Max>20 </Max>"));
    }
    void SetUp() override
    {
        ParamSystemTest::SetUp();
        ui = worker("UIT");
        rec = worker("REC");
        // The recorder lives on a worker of its own, so a request has arrived for certain only
        // after that worker is flushed.
        recorder = &makeOn<PlayRecorder>(rec);
        ui.run([&] { device = new CUIAudioOutputDevice(ui.thread); });
        ui.run([&] {
            EXPECT_TRUE(device->create());
            EXPECT_TRUE(device->startOnThread(ui.thread));
            EXPECT_TRUE(device->loadParameters());
        });
    }
    void TearDown() override
    {
        if (device != nullptr) {
            // A test may have deinitialised the device already, so the step runs only if needed.
            // The wait for the instance to go matters because just one device may exist at a time,
            // and the next test makes its own.
            if (!device->isIn(UICI::IUIReactive::kUninitialized)) deinitialize();
            ui.run([&] { device->terminate(); });
            EXPECT_TRUE(testing_support::eventually([] { return CUIAudioOutputDevice::getInstance() == nullptr; }));
        }
        ParamSystemTest::TearDown();
    }

    // With andStart false the device is left initialised but not started, the state in which a
    // request for the test sound is ignored.
    void initialize(bool andStart = true)
    {
        ui_testing::StepDone step;
        ui.run([&] { device->initialize(UICI::CUIConfirmationTokenPtr(new UICI::CUIConfirmationToken(step.token(), nullptr))); });
        // start may only follow once the token reports the step done.
        ASSERT_TRUE(testing_support::eventually([&] { return step.done.load(); }));
        if (andStart) ui.run([&] { device->start(); });
        ASSERT_TRUE(testing_support::eventually([&] { return device->isIn(andStart ? UICI::IUIReactive::kStarted : UICI::IUIReactive::kInitialized); }));
    }
    void deinitialize()
    {
        ui_testing::StepDone step;
        ui.run([&] { device->deinitialize(UICI::CUIConfirmationTokenPtr(new UICI::CUIConfirmationToken(step.token(), nullptr))); });
        ASSERT_TRUE(testing_support::eventually([&] { return step.done.load(); }));
        ASSERT_TRUE(testing_support::eventually([&] { return device->isIn(UICI::IUIReactive::kUninitialized); }));
    }
    // Sets the value of a member of the set directly (no preview), on the set's thread.
    void setValue(std::int32_t id, PARI::CVariant* value)
    {
        ui.run([&] { device->getBeepTypes().getParameter(id)->setTemp(value); });
    }
    void setBeepType(std::int32_t id, std::int32_t value) { setValue(id, new PARI::CVariant(value)); }
    void setOutput(bool on) { setValue(CUIAudioOutputDevice::kOutputIsOn, new PARI::CVariant(on)); }
    // Runs the action on the window thread and answers the play requests it made.
    Sounds played(const std::function<void()>& action)
    {
        // The order of the flushes matters: the window thread may still hold work that sends
        // requests, so it is emptied first and the recorder's worker after it. The other way
        // round, a late request would turn up in the next call's result.
        ui.run(action);
        ui.flush();
        rec.flush();
        return recorder->take();
    }
    Sounds pressed(float step)
    {
        return played([&] {
            Widget widget(step);
            UIF::CUIFWidget::notifyPressObservers(&widget);
        });
    }
    // Moves the stepped time on 10 ms at a time, letting the window thread take each tick.
    void advance(int ms)
    {
        // Work already queued, such as a start of the test sound, must be taken before time moves,
        // or its period would begin late. One step is 10 ms, so advance(200) makes 20 ticks.
        ui.flush();
        for (int at = 0; at < ms; at += 10) {
            step(1);
            ui.flush();
        }
        rec.flush();
    }

    Worker ui{};
    Worker rec{};
    PlayRecorder* recorder = nullptr;
    // Made and ended on the window thread; TearDown terminates it and does not delete it.
    CUIAudioOutputDevice* device = nullptr;
};

TEST_F(AudioOutputDeviceTest, EachSoundEventPlaysTheSoundOfItsBeepType)
{
    initialize();
    // The shipped beep types: event 0 (86) 1, 1 (85) 2, 2 (94) 3, 3 (110) 4, 4 (88) 5, 5 (93) 6,
    // 6 (96) 7, 7 (87) 5, 8 (95) 8, 9 (101, on) 12.
    const Sounds expected = {1, 2, 3, 4, 5, 6, 7, 5, 8, 12};
    // The half added to the step shows that the fraction is dropped: step 3.5 is event 3, whose
    // beep type is 4. Event 7 shares sound 5 with event 4.
    for (std::uint32_t event = 0; event < 10; ++event) {
        EXPECT_EQ(played([&] { CUIAudioOutputDevice::playSoundForEvent(event); }), Sounds{expected[event]}) << event;
        EXPECT_EQ(pressed(float(event) + 0.5f), Sounds{expected[event]}) << "a press with step " << event;
    }
    // Events run from 0 to 9, so 10 is the first number past the end.
    EXPECT_EQ(played([] { CUIAudioOutputDevice::playSoundForEvent(10); }), Sounds{});
    EXPECT_EQ(pressed(-1.0f), Sounds{}) << "step -1 names no event";
    EXPECT_EQ(pressed(10.0f), Sounds{});
    EXPECT_EQ(played([] { UIF::CUIFWidget::notifyPressObservers(nullptr); }), Sounds{1}) << "no widget: event 0";
    // Machine keys click on a press only.
    EXPECT_EQ(played([&] { device->getAudioFeedback()->playFeedback(1); }), Sounds{1});
    // The argument 0 stands for a key that is let go.
    EXPECT_EQ(played([&] { device->getAudioFeedback()->playFeedback(0); }), Sounds{});
    // The machine's message takes the same way as event 9 and plays the same sound, 12.
    EXPECT_EQ(played([&] {
                  ASLI::CMsgASLFabricMovedTooFast::CMsgASLFabricMovedTooFastSender sender;
                  sender.send();
              }),
              Sounds{12});
}

TEST_F(AudioOutputDeviceTest, BeepTypesAndSoundNumbersThatStaySilent)
{
    initialize();
    struct Case {
        std::int32_t beepType;
        Sounds sounds;
    };
    // 10 starts the test sound (no request now), 11 stops it, 0 and 13 are silent.
    const Case cases[] = {{0, {}}, {13, {}}, {20, {}}, {12, {12}}, {9, {9}}, {10, {}}, {11, {}}};
    // Parameter 86 belongs to event 0, so a press with step 0 reads each case's value. The order
    // counts: 11 comes right after 10 to end the test sound, and as no time is stepped between
    // them, no request falls due.
    for (const Case& c : cases) {
        setBeepType(86, c.beepType);
        EXPECT_EQ(pressed(0.0f), c.sounds) << c.beepType;
    }
    // The text would read as a number, but it is not converted.
    setValue(86, new PARI::CVariant(std::string("3")));
    EXPECT_EQ(pressed(0.0f), Sounds{}) << "a text is no beep type";
    // 3.9 gives sound 3, so the value is cut off and not rounded to 4.
    setValue(86, new PARI::CVariant(3.9f));
    EXPECT_EQ(pressed(0.0f), Sounds{3}) << "a float counts by its whole part";
    setBeepType(CUIAudioOutputDevice::kFabricMovedTooFast, 0);
    EXPECT_EQ(played([] { CUIAudioOutputDevice::playSoundForEvent(9); }), Sounds{});
    // These lie just below and just above the numbers in use, and at the top of the unsigned
    // range, where a signed reading would give -1.
    for (std::uint32_t n : {0u, 13u, 0xFFFFFFFFu}) {
        EXPECT_EQ(played([n] { CUIAudioOutputDevice::playSound(n); }), Sounds{}) << n;
    }
}

TEST_F(AudioOutputDeviceTest, WithOutputOffOnlySoundNineAndTheTestSoundAreHeard)
{
    initialize();
    setOutput(false);
    EXPECT_FALSE(CUIAudioOutputDevice::isAudioOutputOn());
    EXPECT_EQ(pressed(0.0f), Sounds{});
    EXPECT_EQ(played([] {
                  ASLI::CMsgASLFabricMovedTooFast::CMsgASLFabricMovedTooFastSender sender;
                  sender.send();
              }),
              Sounds{});
    EXPECT_EQ(played([] { CUIAudioOutputDevice::playSound(1); }), Sounds{});
    // Sound 9 passes the switch, while sound 1 and the fabric warning do not.
    EXPECT_EQ(played([] { CUIAudioOutputDevice::playSound(9); }), Sounds{9});
    ui.run([] { CUIAudioOutputDevice::playSound(CUIAudioOutputDevice::kTestSoundOn); });
    // 200 ms is one full period, so exactly one request is due.
    advance(200);
    EXPECT_EQ(recorder->take(), Sounds{1}) << "the test sound does not ask the switch";
    // A value of another type than bool leaves output on.
    setValue(CUIAudioOutputDevice::kOutputIsOn, new PARI::CVariant(std::int32_t(0)));
    EXPECT_TRUE(CUIAudioOutputDevice::isAudioOutputOn());
}

TEST_F(AudioOutputDeviceTest, TheTestSoundPlaysEveryTwoHundredMillisecondsWhileStarted)
{
    initialize(false);
    ui.run([] { CUIAudioOutputDevice::playSound(CUIAudioOutputDevice::kTestSoundOn); });
    // Two periods pass, so a test sound that had started would show up twice.
    advance(400);
    EXPECT_EQ(recorder->take(), Sounds{}) << "ignored while only initialised";
    ui.run([&] { device->start(); });
    // The request made before start was dropped, not kept for later, so it has to be made again.
    ui.run([] { CUIAudioOutputDevice::playSound(CUIAudioOutputDevice::kTestSoundOn); });
    ui.flush();
    EXPECT_EQ(device->getTestSoundState(), CUIAudioOutputDevice::kPlayTestSound);
    // 19 ticks end just short of the period; the next one completes the 200 ms and brings the
    // first request.
    advance(190);
    EXPECT_EQ(recorder->take(), Sounds{});
    advance(10);
    EXPECT_EQ(recorder->take(), Sounds{1});
    // A second start changes nothing; a repeated start request leaves the sub-state as it is.
    ui.run([&] {
        CUIAudioOutputDevice::playSound(CUIAudioOutputDevice::kTestSoundOn);
        device->start();
    });
    // Two periods must give two requests. A second timer beside the first would give four, and a
    // fall back to idle would give none.
    advance(400);
    EXPECT_EQ(recorder->take(), (Sounds{1, 1}));
    ui.run([] { CUIAudioOutputDevice::playSound(CUIAudioOutputDevice::kTestSoundOff); });
    advance(400);
    EXPECT_EQ(recorder->take(), Sounds{});
    // The buttons of the service window start it again; deinitialising stops it.
    UICI::IUIAction* on = nullptr;
    ui.run([&] {
        on = CUIAudioOutputDevice::createActionPlaySound(CUIAudioOutputDevice::kTestSoundOn);
        // The reference keeps the action alive after this run; the test releases it at the very
        // end, when the device is already deinitialised.
        on->addRef();
        on->execute(0.0f);
    });
    advance(200);
    EXPECT_EQ(recorder->take(), Sounds{1});
    deinitialize();
    EXPECT_EQ(device->getTestSoundState(), CUIAudioOutputDevice::kIdle);
    // The sound was running when the device was deinitialised, so two silent periods show that its
    // ticks no longer count.
    advance(400);
    EXPECT_EQ(recorder->take(), Sounds{});
    ui.run([&] { on->release(); });
}

TEST_F(AudioOutputDeviceTest, APressAfterDeinitialiseIsSilent)
{
    initialize();
    EXPECT_EQ(pressed(0.0f), Sounds{1});
    deinitialize();
    EXPECT_EQ(pressed(0.0f), Sounds{});
    // The argument 1 is a key press, which would click if the key handler still had somewhere to
    // send it.
    EXPECT_EQ(played([&] { device->getKeyCodeHandler()->playAudioFeedback(1); }), Sounds{}) << "no key-click sink";
}

TEST_F(AudioOutputDeviceTest, AChangeRequestPlaysItsValueAsAPreviewBeforeItIsApplied)
{
    initialize();
    // The requests come from a worker of their own, as from another part of the program, and the
    // probe there sees the changes of 110 and 101 once they are applied.
    Worker tool = worker("TOOL");
    auto& requests = makeOn<PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender>(tool);
    auto& announced = makeOn<param_system_testing::ChangedProbe>(tool, std::vector<std::int32_t>{110, 101});
    struct Case {
        std::int32_t id, value;
        Sounds sounds;
    };
    // 110 holds a beep type, so value 4 previews sound 4. 101 is a switch: 1 plays its fixed sound
    // 12, not sound 1, and 0 is silent.
    const Case cases[] = {{110, 4, {4}}, {101, 0, {}}, {101, 1, {12}}, {110, 0, {}}, {110, 13, {}}};
    std::size_t count = 0;
    for (const Case& c : cases) {
        tool.run([&] { requests.sendLong(c.id, c.value); });
        // Waits for the announcement of this very case by its running number, so the preview,
        // which comes before the change is applied, is already on its way when the flushes follow.
        ASSERT_TRUE(announced.waitFor(++count)) << c.id << " " << c.value;
        ui.flush();
        rec.flush();
        EXPECT_EQ(recorder->take(), c.sounds) << c.id << " " << c.value;
        // The value is applied in each case, also where the preview is silent.
        EXPECT_EQ(announced.last(), std::to_string(c.id) + "=" + std::to_string(c.value) + " ");
    }
    // Event 3 reads parameter 110, which the last case left at 13.
    EXPECT_EQ(pressed(3.0f), Sounds{}) << "the feed dog's beep type is 13 now";
}

// Runs without the fixture, so no device exists. Output then counts as on, no action is made, and
// the play calls only have to return.
TEST(AudioOutputDeviceStatics, DoNothingWithoutADevice)
{
    EXPECT_EQ(CUIAudioOutputDevice::getInstance(), nullptr);
    EXPECT_TRUE(CUIAudioOutputDevice::isAudioOutputOn());
    EXPECT_EQ(CUIAudioOutputDevice::createActionPlaySound(1), nullptr);
    CUIAudioOutputDevice::playSound(1);
    CUIAudioOutputDevice::playSound(CUIAudioOutputDevice::kTestSoundOn);
    CUIAudioOutputDevice::playSoundForEvent(0);
    // Event 10 has no parameter, which is answered with -1 and needs no device.
    EXPECT_EQ(CUIAudioOutputDevice::parameterOfEvent(10), -1);
}

TEST_F(AudioOutputDeviceTest, ASecondDeviceIsAFailedCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the device runs on a worker
    // The fixture's SetUp has already made the first device, so this construction must end the
    // process. It happens in the death test's child process, which leaves the test's own device
    // untouched.
    EXPECT_DEATH(ui.run([&] { new CUIAudioOutputDevice(ui.thread); }), "");
}

}  // namespace
