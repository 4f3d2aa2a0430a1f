// The clock on a stepped tick and a fake host time: the time text in both display forms, the
// am/pm switch of an hour model, the alarm once per minute with and without a clock popup, and
// setting the time: BCD on the RTC outputs, the emulated clock moved, the host time untouched,
// and only what the user changed sent, followed by a save request; the clock popup as the
// alarm's action.
#include "ui/UICI/UICITesting.h"

#include <array>

#include "interfaces/AODI/AudioOutputMessages.h"
#include "io/IOTesting.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "platform/LocalTime.h"
#include "platform/peg/PegThing.h"
#include "ui/UICI/IUIWinAdapter.h"
#include "ui/UICUtil/CUIClock.h"
#include "ui/UICUtil/CUIClockModels.h"
#include "ui/UICUtil/CUIClockWindow.h"

using namespace uici_testing;
using UICUtil::CUIClock;

namespace {

// The using declaration keeps the other execute overloads of the base visible, which the override
// would otherwise hide. The counter is atomic because the test reads it outside the ui worker.
struct CountingAction : UICI::IUIAction {
    using IUIAction::execute;
    void execute(float) override { ++runs; }
    std::atomic<int> runs{0};
};

// Notes the set-time models as they stand when the content is built.
struct ClockPopup : CUIClock::IUIWinClock {
    PegThing* createContent() override
    {
        // The clock is used without a null check, so this popup may be opened only while a clock
        // exists. The test without one just calls its getters and hides it.
        CUIClock* clock = CUIClock::getInstance();
        built.push_back({clock->getTimeHour()->getValue(), clock->getTimeMinute()->getValue(),
                         clock->getAlarmHourModel()->getValue(), clock->getAlarmMinuteModel()->getValue()});
        return new PegThing(PegRect(0, 0, 9, 9), 0, 0);
    }
    std::vector<std::array<float, 4>> built;
};

// Messages arrive on the PAR worker while the test reads from its own thread, so the list is
// guarded and all() hands out a copy.
class SoundProbe : public AODI::CMsgAODStartPlayingWaveFile::CMsgAODStartPlayingWaveFileReceiver {
public:
    void receive(const AODI::CMsgAODStartPlayingWaveFile& message) override
    {
        std::lock_guard lock(mutex);
        sounds.push_back(message.getSoundEnum());
    }
    std::vector<std::int32_t> all()
    {
        std::lock_guard lock(mutex);
        return sounds;
    }
    std::mutex mutex;
    std::vector<std::int32_t> sounds;
};

class SaveProbe : public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver {
public:
    void receive(const PARI::CMsgPARSaveParameterSettings&) override { ++saves; }
    std::atomic<int> saves{0};
};

class CUIClockTest : public UIFrameTest {
protected:
    void SetUp() override
    {
        UIFrameTest::SetUp();
        // The clock reads the host time through this callback, possibly while the test changes it,
        // hence the lock. The callback captures the fixture and must be removed before the fixture
        // goes, which TearDown does.
        host::setHostTimeSource([this] {
            std::lock_guard lock(m_timeMutex);
            return m_hostTime;
        });
        points = std::make_unique<io_testing::ScopedPointManager>();
        // The outputs are registered by address, so both members have to outlive the manager;
        // TearDown resets it first.
        points->manager.registerIOPoint("doRtcHour", &rtcHour);
        points->manager.registerIOPoint("doRtcMinute", &rtcMinute);
        par = worker("PAR");
        // The probes are built on the PAR worker and reset there too. The change probe watches
        // just two parameter ids, so a count of zero says nothing about requests for others.
        par.run([&] {
            probe = std::make_unique<ChangeProbe>(std::initializer_list<std::int32_t>{340, 341});
            sounds = std::make_unique<SoundProbe>();
            saves = std::make_unique<SaveProbe>();
        });
    }
    void TearDown() override
    {
        // Not every test makes a clock, and one deletes its own and sets the pointer to null, so
        // there may be nothing left to delete.
        if (clock != nullptr) ui.run([&] { delete clock; });
        par.run([&] {
            probe.reset();
            sounds.reset();
            saves.reset();
        });
        // The action slot is static and would otherwise carry a pointer into the next test.
        UICI::IUIWinAdapter::setClockAction(nullptr);
        points.reset();
        host::setHostTimeSource({});
        UIFrameTest::TearDown();
    }
    void hostTime(int hour, int minute)
    {
        std::lock_guard lock(m_timeMutex);
        // Date and seconds stay fixed; only hour and minute vary. Nothing is notified, so a
        // running clock sees the new time at a later tick.
        m_hostTime = host::LocalTime{2026, 3, 14, hour, minute, 20, 0};
    }
    // Kept out of SetUp so that a test can first announce parameters and set the host time, and so
    // that one can begin without a clock.
    void makeClock()
    {
        ui.run([&] { clock = new CUIClock; });
    }
    std::string timeText()
    {
        std::string text;
        ui.run([&] { text = clock->getTimeModel()->getValueTextProvider()->getText(); });
        return text;
    }
    std::string amPmText()
    {
        std::string text;
        ui.run([&] { text = clock->getTimeModel()->getAmPmText(); });
        return text;
    }
    // Ten seconds of the stepped tick.
    void tenSeconds()
    {
        // 1000 steps make ten seconds, so a step stands for 10 ms. The ui queue is flushed before
        // PAR's because the clock's work on the ui sends messages to PAR; the other way round, a
        // sound could be missed.
        step(1000);
        ui.flush();
        par.flush();
    }

    io_testing::DigitalInOut rtcHour;
    io_testing::DigitalInOut rtcMinute;
    std::unique_ptr<io_testing::ScopedPointManager> points;
    Worker par{};
    std::unique_ptr<ChangeProbe> probe;
    std::unique_ptr<SoundProbe> sounds;
    std::unique_ptr<SaveProbe> saves;
    CUIClock* clock = nullptr;

private:
    std::mutex m_timeMutex;
    host::LocalTime m_hostTime{2026, 3, 14, 13, 7, 20, 0};
};

}  // namespace

TEST_F(CUIClockTest, TheTimeShowsInTheTwelveOrTwentyFourHourForm)
{
    struct Case {
        int format;  // -1: none announced
        int hour, minute;
        const char* time;
        const char* ampm;
    };
    // Format 1 alone gives the twelve-hour form; 0, 2 and no value at all give twenty-four hours
    // and an empty am/pm text. Hour 0 shows as 12 am, 12 stays 12 but is pm, and 13 becomes 01 pm.
    const Case cases[] = {
        {1, 0, 5, "12:05", "am"},  {1, 12, 30, "12:30", "pm"}, {1, 13, 7, "01:07", "pm"}, {1, 11, 59, "11:59", "am"},
        {0, 13, 7, "13:07", ""},   {-1, 13, 7, "13:07", ""},   {2, 0, 5, "00:05", ""},
    };
    hostTime(13, 7);
    makeClock();
    for (const Case& c : cases) {
        // Forgets the format of the row before, so that the -1 row really has no last value to be
        // found.
        PARI::CMsgPARParameterChanged::resetLastParameters();
        if (c.format >= 0) announce(CUIClock::kDisplayFormat, new CVariant(std::int32_t(c.format)));
        hostTime(c.hour, c.minute);
        tenSeconds();
        EXPECT_EQ(timeText(), c.time) << c.format << " " << c.hour << ":" << c.minute;
        EXPECT_EQ(amPmText(), c.ampm) << c.format << " " << c.hour << ":" << c.minute;
    }
    // A change of the form shows at once, in the hour models too.
    announce(CUIClock::kDisplayFormat, new CVariant(std::int32_t(1)));
    EXPECT_EQ(timeText(), "12:05");
    ui.run([&] {
        // Loads the current time into the set-time models; hour 0 then reads "12" with "am".
        clock->startSetTime();
        EXPECT_STREQ(clock->getTimeHour()->getValueTextProvider()->getText(), "12");
        EXPECT_STREQ(clock->getTimeMinute()->getValueTextProvider()->getText(), "05");
        EXPECT_STREQ(clock->getTimeAmPm()->getValueTextProvider()->getText(), "am");
    });
}

TEST_F(CUIClockTest, TheAmPmModelMovesTheHourBetweenTheHalvesOfTheDayInTheTwelveHourFormOnly)
{
    makeClock();
    announce(CUIClock::kDisplayFormat, new CVariant(std::int32_t(1)));
    ui.run([&] {
        CUIClock::CModelHour* hour = clock->getTimeHour();
        UIF::CUIFValueModel* ampm = hour->getAmPm();
        // The fraction is cut off, not rounded: 9.7 becomes 9. The am/pm model follows the hour,
        // with 1 for am and 2 for pm.
        hour->setValue(9.7f);
        EXPECT_EQ(hour->getValue(), 9.0f) << "truncated";
        EXPECT_EQ(ampm->getValue(), 1.0f);
        EXPECT_TRUE(ampm->isEnabled() && ampm->isVisible());
        // Switching to pm adds twelve hours, 9 + 12 = 21, while the text stays "09". Switching
        // back takes them off again.
        ampm->setValue(2.0f);
        EXPECT_EQ(hour->getValue(), 21.0f);
        EXPECT_STREQ(hour->getValueTextProvider()->getText(), "09");
        EXPECT_STREQ(ampm->getValueTextProvider()->getText(), "pm");
        ampm->setValue(1.0f);
        EXPECT_EQ(hour->getValue(), 9.0f);
    });
    announce(CUIClock::kDisplayFormat, new CVariant(std::int32_t(0)));
    ui.run([&] {
        CUIClock::CModelHour* hour = clock->getTimeHour();
        UIF::CUIFValueModel* ampm = hour->getAmPm();
        hour->setValue(21.0f);
        // In the twenty-four-hour form the am/pm model reads 0 and is both disabled and hidden.
        // Setting 1 or 2 must neither move the hour nor be stored.
        EXPECT_EQ(ampm->getValue(), 0.0f);
        EXPECT_FALSE(ampm->isEnabled() || ampm->isVisible());
        for (float state : {1.0f, 2.0f}) {
            ampm->setValue(state);
            EXPECT_EQ(hour->getValue(), 21.0f) << state;
            EXPECT_EQ(ampm->getValue(), 0.0f) << state;
        }
    });
}

TEST_F(CUIClockTest, TheArmedAlarmTogglesTheClockPopupAndPlaysSoundNineOncePerMinute)
{
    announce(CUIClock::kAlarmHour, new CVariant(std::int32_t(7)));
    announce(CUIClock::kAlarmMinute, new CVariant(std::int32_t(30)));
    announce(CUIClock::kAlarmActive, new CVariant(true));
    MMU::CRcPtr<CountingAction> popup(new CountingAction);
    // The slot takes no reference: the count is still 1 after the run although the action is set.
    // The smart pointer therefore has to outlive its stay in the slot.
    UICI::IUIWinAdapter::setClockAction(popup.get());
    hostTime(7, 29);
    makeClock();
    struct Step {
        int hour, minute;
        int rings;  // so far
    };
    // Leaving the alarm minute makes the alarm ready again: 7:30 rings once however often it is
    // seen, and after 8:31 the next 7:30 rings a second time. 8:30 has the right minute but the
    // wrong hour.
    const Step steps[] = {
        {7, 29, 0}, {7, 30, 1}, {7, 30, 1},  // seen each tick of the minute, rung once
        {7, 31, 1}, {8, 30, 1},              // another hour
        {8, 31, 1}, {7, 30, 2},              // the next day
    };
    for (const Step& s : steps) {
        hostTime(s.hour, s.minute);
        tenSeconds();
        EXPECT_EQ(popup->runs, s.rings) << s.hour << ":" << s.minute;
        // The expected list is as many nines as there were rings, so both the number of sounds and
        // the sound itself are checked.
        EXPECT_EQ(sounds->all(), std::vector<std::int32_t>(std::size_t(s.rings), 9)) << s.hour << ":" << s.minute;
    }
    EXPECT_EQ(popup->getRefCount(), 1) << "the reference taken for the run is let go";

    // Disarmed, or without a popup to open, nothing rings.
    hostTime(7, 31);
    // Passing through 7:31 makes the alarm ready again, so the silence at the next 7:30 comes from
    // the disarming and not from having rung already.
    tenSeconds();
    announce(CUIClock::kAlarmActive, new CVariant(false));
    hostTime(7, 30);
    tenSeconds();
    announce(CUIClock::kAlarmActive, new CVariant(true));
    // The time still reads 7:30 when the alarm is armed again, so the slot is emptied before the
    // next tick can open the popup.
    UICI::IUIWinAdapter::setClockAction(nullptr);
    hostTime(7, 31);
    tenSeconds();
    hostTime(7, 30);
    tenSeconds();
    EXPECT_EQ(popup->runs, 2);
    EXPECT_EQ(sounds->all().size(), 2u);
}

TEST_F(CUIClockTest, SettingTheTimeWritesBcdToTheRtcAndMovesTheEmulatedClockNotTheHosts)
{
    hostTime(13, 7);
    makeClock();
    struct Case {
        int hour, minute;
        std::uint32_t bcdHour, bcdMinute;
        const char* shown;
    };
    // Each decimal digit takes four bits: 45 is written as 0x45, which is 4 * 16 + 5 = 69, and not
    // as 45.
    for (const Case& c : {Case{7, 45, 0x07, 0x45, "07:45"}, Case{23, 59, 0x23, 0x59, "23:59"}, Case{0, 0, 0x00, 0x00, "00:00"},
                          Case{10, 9, 0x10, 0x09, "10:09"}}) {
        ui.run([&] { clock->setTime(c.hour, c.minute); });
        EXPECT_EQ(rtcHour.value, c.bcdHour) << c.shown;
        EXPECT_EQ(rtcMinute.value, c.bcdMinute) << c.shown;
        // No tick has passed, so setTime must refresh the shown text itself.
        EXPECT_EQ(timeText(), c.shown);
        // localTime() includes the clock's offset, whereas the faked host source still says 13:07.
        const host::LocalTime now = host::localTime();
        EXPECT_EQ(now.hour * 100 + now.minute, c.hour * 100 + c.minute) << c.shown;
        EXPECT_EQ(now.day, 14) << "the date stays";
    }
    // The host still says 13:07: the clock keeps an offset of its own.
    EXPECT_EQ(host::localTimeOffset(), (10 * 60 + 9 - (13 * 60 + 7)) * 60);
    // The set time runs on with the host's.
    hostTime(13, 10);
    tenSeconds();
    EXPECT_EQ(timeText(), "10:12");
    EXPECT_EQ(probe->requests().size(), 0u);
}

TEST_F(CUIClockTest, ApplyingSendsOnlyWhatTheUserChangedAndAlwaysASaveRequest)
{
    announce(CUIClock::kAlarmHour, new CVariant(std::int32_t(6)));
    announce(CUIClock::kAlarmMinute, new CVariant(std::int32_t(15)));
    hostTime(13, 7);
    makeClock();
    // 0xFF is no valid BCD value, so finding it again after the apply proves that the output
    // wasn't written.
    rtcHour.value = 0xFF;
    ui.run([&] {
        // Starting copies the current time and alarm into the models as both value and default.
        // Applying right away finds no difference, so neither time nor alarm is sent, but the save
        // request still goes out.
        clock->getStartSetTimeAction()->execute(0.0f);
        EXPECT_EQ(clock->getTimeHour()->getValue(), 13.0f);
        EXPECT_EQ(clock->getAlarmMinuteModel()->getValue(), 15.0f);
        EXPECT_FALSE(clock->getAlarmMinuteModel()->isSelected()) << "value equals default";
        clock->getSetTimeAction()->execute(0.0f);
    });
    par.flush();
    EXPECT_EQ(saves->saves, 1);
    EXPECT_EQ(probe->requests().size(), 0u);
    EXPECT_EQ(rtcHour.value, 0xFFu) << "the time is not set";
    EXPECT_EQ(host::localTimeOffset(), 0);

    ui.run([&] {
        clock->startSetTime();
        // One minute is enough to set the whole time, so both outputs are written: 0x13 for the
        // unchanged hour and 0x08. The alarm is sent by field: the hour moved from 6 to 7, the
        // minute is still 15, so there is a single request.
        clock->getTimeMinute()->setValue(8.0f);
        clock->getAlarmHourModel()->setValue(7.0f);
        clock->applySetTime();
    });
    par.flush();
    EXPECT_EQ(saves->saves, 2);
    ASSERT_EQ(probe->requests().size(), 1u);
    EXPECT_EQ(probe->requests()[0]->getId(), CUIClock::kAlarmHour);
    EXPECT_EQ(probe->requests()[0]->getValue(CParameter::Temp, true)->getLong(), 7);
    EXPECT_EQ(rtcHour.value, 0x13u);
    EXPECT_EQ(rtcMinute.value, 0x08u);
    EXPECT_EQ(timeText(), "13:08");
}

TEST_F(CUIClockTest, TheTimeModelIsTheWindowsClockTimerAndIsSelectedWhileTheAlarmIsArmed)
{
    makeClock();
    // The constructor enters the clock as the instance and its time model as the windows' timer;
    // the destructor has to clear both, as they would otherwise dangle.
    EXPECT_EQ(UICI::IUIWinAdapter::getClockTimer(), clock->getTimeModel());
    EXPECT_EQ(CUIClock::getInstance(), clock);
    EXPECT_FALSE(clock->getTimeModel()->isSelected());
    announce(CUIClock::kAlarmActive, new CVariant(true));
    EXPECT_TRUE(clock->getTimeModel()->isSelected());
    EXPECT_FALSE(clock->getTimeModel()->isActive());
    ui.run([&] {
        delete clock;
        // Set to null so that TearDown doesn't delete the clock a second time.
        clock = nullptr;
    });
    EXPECT_EQ(UICI::IUIWinAdapter::getClockTimer(), nullptr);
    EXPECT_EQ(CUIClock::getInstance(), nullptr);
}

TEST_F(CUIClockTest, TheClockPopupIsTheAlarmsActionAndStartsTheSetTimeModelsBeforeItsContent)
{
    announce(CUIClock::kAlarmHour, new CVariant(std::int32_t(7)));
    announce(CUIClock::kAlarmMinute, new CVariant(std::int32_t(30)));
    announce(CUIClock::kAlarmActive, new CVariant(true));
    hostTime(7, 29);
    makeClock();
    ClockPopup* popup = nullptr;
    ui.run([&] {
        // The popup puts itself into the action slot when constructed; the test sets nothing.
        popup = new ClockPopup;
        EXPECT_EQ(UICI::IUIWinAdapter::getClockAction(), popup);
        // A stray value that opening the popup must overwrite. Had the content been built before
        // the models were started, it would have noted 3 instead of 7.
        clock->getTimeHour()->setValue(3.0f);
    });
    tenSeconds();
    hostTime(7, 30);
    tenSeconds();
    ui.run([&] {
        ASSERT_EQ(popup->built.size(), 1u) << "the alarm opens it";
        EXPECT_EQ(popup->built[0], (std::array<float, 4>{7.0f, 30.0f, 7.0f, 30.0f}));
        EXPECT_EQ(clock->getTimeHour()->getDefault(), 7.0f);
        // Hiding ends the popup, so what it recorded is read before this call and the pointer
        // isn't used afterwards.
        popup->hide();
        EXPECT_EQ(UICI::IUIWinAdapter::getClockAction(), nullptr) << "gone with the popup";

        // A popup that is no longer the clock action leaves the slot alone.
        MMU::CRcPtr<CountingAction> other(new CountingAction);
        auto* second = new ClockPopup;
        // The second popup entered itself on construction and is replaced here. Its hide may clear
        // the slot only while the slot still holds that popup.
        UICI::IUIWinAdapter::setClockAction(other.get());
        second->hide();
        EXPECT_EQ(UICI::IUIWinAdapter::getClockAction(), other.get());
        // The slot holds no reference, so it is emptied before the smart pointer lets the action
        // go.
        UICI::IUIWinAdapter::setClockAction(nullptr);
    });
}

TEST_F(CUIClockTest, TheClockPopupHandsOutTheClocksModelsAndNothingWithoutAClock)
{
    ui.run([&] {
        auto* popup = new ClockPopup;
        // Without a clock the getters must return null and not reach through the missing instance.
        // Hiding has to work as well, though this popup was never opened.
        EXPECT_EQ(popup->getSetTimeAction(), nullptr);
        EXPECT_EQ(popup->getTimeAmPm(), nullptr);
        EXPECT_EQ(popup->getAlarmAmPm(), nullptr);
        EXPECT_EQ(popup->getTimeHour(), nullptr);
        EXPECT_EQ(popup->getTimeMinute(), nullptr);
        EXPECT_EQ(popup->getAlarmHour(), nullptr);
        EXPECT_EQ(popup->getAlarmMinute(), nullptr);
        EXPECT_EQ(popup->newAlarmTextAction(), nullptr);
        popup->hide();
    });
    makeClock();
    ui.run([&] {
        auto* popup = new ClockPopup;
        EXPECT_EQ(popup->getSetTimeAction(), clock->getSetTimeAction());
        EXPECT_EQ(popup->getTimeAmPm(), clock->getTimeAmPm());
        EXPECT_EQ(popup->getAlarmAmPm(), clock->getAlarmAmPm());
        EXPECT_EQ(popup->getTimeHour(), clock->getTimeHour());
        EXPECT_EQ(popup->getTimeMinute(), clock->getTimeMinute());
        EXPECT_EQ(popup->getAlarmHour(), clock->getAlarmHourModel());
        EXPECT_EQ(popup->getAlarmMinute(), clock->getAlarmMinuteModel());
        EXPECT_NE(popup->getAlarmHour(), popup->getTimeHour());
        // Unlike the getters above, this creates a new action, so the smart pointer holds it and
        // lets it go at the end.
        MMU::CRcPtr<UICI::IUIAction> text(popup->newAlarmTextAction());
        EXPECT_FALSE(text.isNull());
        popup->hide();
    });
}

using CUIClockDeathTest = CUIClockTest;

TEST_F(CUIClockDeathTest, ASecondClockIsAFailedCheck)
{
    // The workers are running threads, and a plain fork would copy just the calling one. The
    // threadsafe style starts the test program afresh for the child, which then runs this test
    // from its set-up on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    makeClock();
    // The fixture's trace controller keeps the report; the process ends.
    EXPECT_DEATH(ui.run([] { CUIClock second; }), "");
}
