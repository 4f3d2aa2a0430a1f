/*
 * Keeps the displayed time current, sets the time and rings the alarm. A periodic timer drives it:
 * each tick refreshes the time model, and when the minute has changed the alarm parameters are
 * compared with the local time. Setting goes through four edit models, which startSetTime fills
 * and applySetTime reads back, so the first must run before the second. Alarm values live in
 * parameters and are read afresh at each use. One clock may exist at a time, reached through
 * s_instance.
 */
#include "ui/UICUtil/CUIClock.h"

#include <cstdio>

#include "framework/TCSI/Assertion.h"
#include "interfaces/AODI/AudioOutputMessages.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "parameters/PARI/CParameter.h"
#include "platform/LocalTime.h"
#include "ui/UICI/IUIWinAdapter.h"
#include "ui/UICUtil/CUIClockModels.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

namespace UICUtil {

namespace {

// The effective value of the last announced parameter, when it is a number or a bool.
bool readScalar(std::int32_t id, std::int32_t& value)
{
    // Each failing step leaves the caller's value untouched and returns false.
    const MMU::CRcPtrConst<PARI::CParameter> parameter = PARI::CMsgPARParameterChanged::getLastParameter(id);
    if (parameter.isNull()) return false;
    const PARI::CVariant* v = parameter->getValue(PARI::CParameter::Temp, true);
    if (v == nullptr || !v->isScalar()) return false;
    value = v->getLong();
    return true;
}

std::int32_t readLong(std::int32_t id)
{
    std::int32_t value = 0;
    // A missing or non-numeric parameter reads as 0, so an alarm that was never set is inactive.
    return readScalar(id, value) ? value : 0;
}

// Looks an optional point up without a trace when it is missing, and prepares it.
IOPI::IIOPoint* lookUp(const char* name)
{
    IOPI::IIOPointMGR* manager = IOPI::IIOPointMGR::getInstance();
    // Null means the point is absent; setTime therefore tests its outputs before writing.
    if (manager == nullptr || !manager->existsIOPoint(name)) return nullptr;
    IOPI::IIOPoint* point = manager->getIOPoint(name);
    if (point != nullptr) {
        point->startup();
        point->enable();
    }
    return point;
}

}  // namespace

CUIClock::CUIClock()
{
    QEL_ASSERT(s_instance == nullptr);
    s_instance = this;
    m_rtcHourIn = IOPI::IDigitalInput::fromIOPoint(lookUp("diRtcHour"));
    m_rtcMinuteIn = IOPI::IDigitalInput::fromIOPoint(lookUp("diRtcMinute"));
    m_rtcHourOut = IOPI::IDigitalOutput::fromIOPoint(lookUp("doRtcHour"));
    m_rtcMinuteOut = IOPI::IDigitalOutput::fromIOPoint(lookUp("doRtcMinute"));
    m_timeModel = new CUIModelTime;
    // Refreshed before it is handed to the window adapter, so the adapter gets a model that has
    // already read the time.
    m_timeModel->refresh();
    UICI::IUIWinAdapter::setClockTimer(m_timeModel.get());
    startPeriodic(kTickMs);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kDisplayFormat, true);
    m_setTimeAction = new CActionSetTime(this);
    m_startSetTimeAction = new CActionStartSetTime(this);
    m_timeHour = new CModelHour;
    m_timeMinute = new CModelMinute;
    m_alarmHour = new CModelHour;
    m_alarmMinute = new CModelMinute;
}

CUIClock::~CUIClock()
{
    // Must come before the model is released, or the adapter would keep a pointer to it. A timer
    // that someone else has set since is left alone.
    if (UICI::IUIWinAdapter::getClockTimer() == m_timeModel.get()) UICI::IUIWinAdapter::setClockTimer(nullptr);
    m_timeModel = nullptr;
    m_setTimeAction = nullptr;
    m_startSetTimeAction = nullptr;
    m_timeHour = nullptr;
    m_timeMinute = nullptr;
    m_alarmHour = nullptr;
    m_alarmMinute = nullptr;
    s_instance = nullptr;
}

std::int32_t CUIClock::getHour()
{
    return host::localTime().hour;
}

std::int32_t CUIClock::getMinute()
{
    return host::localTime().minute;
}

std::int32_t CUIClock::getAlarmHour()
{
    return readLong(kAlarmHour);
}

std::int32_t CUIClock::getAlarmMinute()
{
    return readLong(kAlarmMinute);
}

bool CUIClock::isAlarmActive()
{
    return readLong(kAlarmActive) != 0;
}

std::uint32_t CUIClock::hourToBcd(std::int32_t hour)
{
    // Tens go to the high four bits, units to the low: 23 gives 0x23. The mask 3 allows tens from
    // 0 to 3.
    return static_cast<std::uint32_t>((((hour / 10) & 3) << 4) | ((hour % 10) & 0x0F));
}

std::uint32_t CUIClock::minuteToBcd(std::int32_t minute)
{
    // Minutes need three bits for the tens: 59 gives 0x59.
    return static_cast<std::uint32_t>((((minute / 10) & 7) << 4) | ((minute % 10) & 0x0F));
}

std::int32_t CUIClock::formatHour(std::int32_t hour, char (&hourText)[kTextSize], char (&ampmText)[kTextSize])
{
    // The 24-hour text is written first and stands unless the format parameter reads exactly 1.
    std::snprintf(hourText, kTextSize, "%02d", static_cast<int>(hour));
    ampmText[0] = '\0';
    std::int32_t format = 0;
    if (!readScalar(kDisplayFormat, format) || format != 1) return 0;
    if (hour >= 0 && hour <= 23) {
        // 0 gives 12 am, 12 stays 12 pm, 13 gives 01 pm. An hour outside 0..23 keeps its number
        // from above and counts as pm.
        const int twelve = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
        std::snprintf(hourText, kTextSize, "%02d", twelve);
    }
    const bool pm = hour < 0 || hour > 11;
    std::snprintf(ampmText, kTextSize, "%s", pm ? "pm" : "am");
    // 0 is the 24-hour format, 1 am, 2 pm.
    return pm ? 2 : 1;
}

void CUIClock::setTime(std::int32_t hour, std::int32_t minute)
{
    if (m_rtcHourOut != nullptr) m_rtcHourOut->setValue(hourToBcd(hour));
    if (m_rtcMinuteOut != nullptr) m_rtcMinuteOut->setValue(minuteToBcd(minute));
    // Starts from the present time so that only hour and minute change and the other fields are
    // kept.
    host::LocalTime now = host::localTime();
    now.hour = hour;
    now.minute = minute;
    host::setLocalTime(now);
    // Shows the new time at once instead of at the next tick.
    refreshTime();
}

void CUIClock::startSetTime()
{
    const auto start = [](UIF::CUIFValueModel* model, std::int32_t value) {
        // Default and value get the same number, so each edit starts from the current setting.
        model->setDefault(static_cast<float>(value));
        model->setValue(static_cast<float>(value));
    };
    start(m_timeHour.get(), getHour());
    start(m_timeMinute.get(), getMinute());
    start(m_alarmHour.get(), getAlarmHour());
    start(m_alarmMinute.get(), getAlarmMinute());
}

void CUIClock::applySetTime()
{
    // Hour and minute are set together even if one is selected: at 10:30, a new hour of 11 sets
    // 11:30. The alarm's two values are sent separately.
    if (m_timeHour->isSelected() || m_timeMinute->isSelected()) {
        setTime(static_cast<std::int32_t>(m_timeHour->getValue()), static_cast<std::int32_t>(m_timeMinute->getValue()));
    }
    if (m_alarmHour->isSelected()) sendLong(kAlarmHour, static_cast<std::int32_t>(m_alarmHour->getValue()));
    if (m_alarmMinute->isSelected()) sendLong(kAlarmMinute, static_cast<std::int32_t>(m_alarmMinute->getValue()));
    // Sent on each call, even when nothing was selected.
    CMsgPARSaveParameterSettingsSender::send();
}

UIF::CUIFValueModel* CUIClock::getTimeAmPm()
{
    return m_timeHour->getAmPm();
}

UIF::CUIFValueModel* CUIClock::getAlarmAmPm()
{
    return m_alarmHour->getAmPm();
}

UICI::IUIAction* CUIClock::newAlarmTextAction()
{
    return new IUIWinMsgBox::CActionChangeParam(kAlarmText, nullptr, nullptr);
}

void CUIClock::refreshTime()
{
    m_timeModel->refresh();
}

void CUIClock::receive(const MSGI::CMsgTimer&)
{
    refreshTime();
    const std::int32_t minute = getMinute();
    // The ticks within a minute end here, so the alarm rings once and not at each tick. An alarm
    // set to the minute already running is not noticed until that time comes round again.
    if (minute == m_lastMinute) return;
    m_lastMinute = minute;
    if (isAlarmActive() && getAlarmMinute() == minute && getHour() == getAlarmHour()) ringAlarm();
}

void CUIClock::ringAlarm()
{
    UICI::IUIAction* action = UICI::IUIWinAdapter::getClockAction();
    // Without a clock action the alarm is silent too, since the sound comes after this return.
    if (action == nullptr) return;
    // The extra reference keeps the action alive while it runs, even if running it replaces the
    // clock action.
    action->addRef();
    action->execute(0.0f);
    action->release();
    // Sound 9 plays whether audio output is on or not.
    AODI::CMsgAODStartPlayingWaveFile::CMsgAODStartPlayingWaveFileSender sound;
    sound.sendSound(kAlarmSound, 1);
}

void CUIClock::receive(const PARI::CMsgPARParameterChanged&)
{
    // The message is not examined, because the constructor subscribes to the display format alone;
    // the edit models must then show their values in the new format.
    m_timeHour->notifyAll();
    m_timeMinute->notifyAll();
    m_alarmHour->notifyAll();
    m_alarmMinute->notifyAll();
}

}  // namespace UICUtil
