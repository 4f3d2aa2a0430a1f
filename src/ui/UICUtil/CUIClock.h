// The clock of the display: the time of day as text for the widgets (24-hour, or 12-hour with
// "am" and "pm" while parameter 343 is 1), the hour and minute models and actions with which the
// clock popup sets the time and the alarm, and the alarm itself: every 10 s the clock checks,
// once per minute, whether the armed alarm (344) is due at 340:341 and then toggles the clock
// popup (the window adapters' clock action) and plays sound 9. The time is the host's local
// time through the platform layer; setting it writes the hour and minute as BCD to the RTC
// outputs "doRtcHour" and "doRtcMinute" and moves the emulated machine's clock, never the
// host's.
//
// One clock per process, made by the main application; window thread only.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/ParameterRequestMessages.h"

namespace IOPI {
class IDigitalInput;
class IDigitalOutput;
}  // namespace IOPI

namespace UICI {
class IUIAction;
}

namespace UIF {
class CUIFValueModel;
}

namespace UICUtil {

class CUIClock : public MSGI::CMsgTimer::CMsgTimerReceiver,
                 public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                 public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                 public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender {
public:
    static constexpr std::int32_t kAlarmHour = 340;
    static constexpr std::int32_t kAlarmMinute = 341;
    static constexpr std::int32_t kAlarmText = 342;
    static constexpr std::int32_t kDisplayFormat = 343;
    static constexpr std::int32_t kAlarmActive = 344;
    static constexpr std::uint32_t kTickMs = 10'000;
    static constexpr std::int32_t kAlarmSound = 9;
    // Texts of up to 29 characters.
    static constexpr std::size_t kTextSize = 30;

    class CModelHour;
    class CModelMinute;
    class CUIModelTime;
    class CActionSetTime;
    class CActionStartSetTime;
    // The clock popup's logic half (a popup whose toggle is the window adapters' clock action).
    class IUIWinClock;

    // A failed check while another clock exists.
    CUIClock();
    ~CUIClock() override;
    CUIClock(const CUIClock&) = delete;
    CUIClock& operator=(const CUIClock&) = delete;

    static CUIClock* getInstance() { return s_instance; }

    // The local time's hour and minute.
    std::int32_t getHour();
    std::int32_t getMinute();
    // Parameters 340 and 341; 0 without a value.
    std::int32_t getAlarmHour();
    std::int32_t getAlarmMinute();
    // Parameter 344; false without a value.
    static bool isAlarmActive();

    void setTime(std::int32_t hour, std::int32_t minute);
    // The four models start at the current time and alarm, each value equal to its default.
    void startSetTime();
    // Sets what the user changed, then asks for the settings to be saved.
    void applySetTime();

    CModelHour* getTimeHour() { return m_timeHour.get(); }
    CModelMinute* getTimeMinute() { return m_timeMinute.get(); }
    CModelHour* getAlarmHourModel() { return m_alarmHour.get(); }
    CModelMinute* getAlarmMinuteModel() { return m_alarmMinute.get(); }
    UIF::CUIFValueModel* getTimeAmPm();
    UIF::CUIFValueModel* getAlarmAmPm();
    CUIModelTime* getTimeModel() { return m_timeModel.get(); }
    CActionSetTime* getSetTimeAction() { return m_setTimeAction.get(); }
    CActionStartSetTime* getStartSetTimeAction() { return m_startSetTimeAction.get(); }
    // A new action that edits the alarm text (342) in a box; the caller takes the first reference.
    UICI::IUIAction* newAlarmTextAction();

    void receive(const MSGI::CMsgTimer& tick) override;
    void receive(const PARI::CMsgPARParameterChanged& message) override;

    // The BCD forms written to the RTC outputs.
    static std::uint32_t hourToBcd(std::int32_t hour);
    static std::uint32_t minuteToBcd(std::int32_t minute);
    // The hour as shown: fills the hour text ("%02d") and the am/pm text and answers 0 (24-hour
    // form), 1 (am) or 2 (pm).
    static std::int32_t formatHour(std::int32_t hour, char (&hourText)[kTextSize], char (&ampmText)[kTextSize]);

private:
    void refreshTime();
    void ringAlarm();

    std::int32_t m_lastMinute = 0;
    IOPI::IDigitalInput* m_rtcHourIn = nullptr;
    IOPI::IDigitalInput* m_rtcMinuteIn = nullptr;
    IOPI::IDigitalOutput* m_rtcHourOut = nullptr;
    IOPI::IDigitalOutput* m_rtcMinuteOut = nullptr;
    MMU::CRcPtr<CUIModelTime> m_timeModel;
    MMU::CRcPtr<CActionSetTime> m_setTimeAction;
    MMU::CRcPtr<CActionStartSetTime> m_startSetTimeAction;
    MMU::CRcPtr<CModelHour> m_timeHour;
    MMU::CRcPtr<CModelMinute> m_timeMinute;
    MMU::CRcPtr<CModelHour> m_alarmHour;
    MMU::CRcPtr<CModelMinute> m_alarmMinute;

    static inline CUIClock* s_instance = nullptr;
};

}  // namespace UICUtil
