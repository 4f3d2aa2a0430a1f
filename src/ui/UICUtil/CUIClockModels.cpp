/*
 * Turns the clock's numbers into texts for widgets. The hour and minute models keep whole numbers
 * in their base class and format them into member buffers handed to their text providers, so their
 * notifyAll formats first and tells the observers afterwards. The am/pm model has no state of its
 * own: it reads and writes through its hour model. The time model stores no number either; refresh
 * reads the running clock, rewrites both texts and then notifies.
 */
#include "ui/UICUtil/CUIClockModels.h"

#include <cstdio>

#include "ui/UIF/CUIFWidget.h"

namespace UICUtil {

UIF::IUIFTextProvider* CUIClock::CModelHour::CModelAMPM::getValueTextProvider()
{
    return m_hour->getAmPmTextModel()->getValueTextProvider();
}

void CUIClock::CModelHour::CModelAMPM::setValue(float value)
{
    m_hour->setAmPm(static_cast<std::int32_t>(value));
}

CUIClock::CModelHour::CModelHour()
    : m_ampmTextModel(new UIF::CUIFSimpleTextPresentationModel(m_ampmText, false)), m_ampm(new CModelAMPM(this))
{
    setMax(23.0f);
    // Fills the texts and the am/pm state at once, so that they are usable before the first
    // notification.
    format();
}

CUIClock::CModelHour::~CModelHour() = default;

void CUIClock::CModelHour::setValue(float value)
{
    CUIFDefaultValueModel::setValue(static_cast<float>(static_cast<std::int32_t>(value)));
}

UIF::IUIFTextProvider* CUIClock::CModelHour::getValueTextProvider()
{
    if (m_hourProvider.isNull()) m_hourProvider = new UIF::CUIFSimpleTextProvider(m_hourText, false);
    return m_hourProvider.get();
}

void CUIClock::CModelHour::format()
{
    m_ampmState = CUIClock::formatHour(static_cast<std::int32_t>(getValue()), m_hourText, m_ampmText);
}

void CUIClock::CModelHour::notifyAll()
{
    format();
    CUIFDefaultValueModel::notifyAll();
    m_ampmTextModel->notifyAll();
    m_ampm->notifyAll();
}

void CUIClock::CModelHour::setAmPm(std::int32_t state)
{
    if (state == m_ampmState) return;
    const auto half = [](std::int32_t s) { return s == 1 || s == 2; };
    // Only a switch between am and pm moves the hour, and it stays within 0 to 23: 9 becomes 21,
    // and 21 becomes 33 % 24 = 9. From state 0, the 24-hour form, the hour is left alone.
    if (half(state) && half(m_ampmState)) {
        const std::int32_t hour = static_cast<std::int32_t>(getValue());
        CUIFDefaultValueModel::setValue(static_cast<float>((hour + 12) % 24));
    }
    // Holds only until notifyAll reaches format, which derives the state again from the hour and
    // the display format.
    m_ampmState = state;
    notifyAll();
}

CUIClock::CModelMinute::CModelMinute()
{
    setMax(59.0f);
    format();
}

void CUIClock::CModelMinute::setValue(float value)
{
    CUIFDefaultValueModel::setValue(static_cast<float>(static_cast<std::int32_t>(value)));
}

UIF::IUIFTextProvider* CUIClock::CModelMinute::getValueTextProvider()
{
    if (m_minuteProvider.isNull()) m_minuteProvider = new UIF::CUIFSimpleTextProvider(m_minuteText, false);
    return m_minuteProvider.get();
}

void CUIClock::CModelMinute::format()
{
    std::snprintf(m_minuteText, kTextSize, "%02d", static_cast<int>(getValue()));
}

void CUIClock::CModelMinute::notifyAll()
{
    format();
    CUIFDefaultValueModel::notifyAll();
}

CUIClock::CUIModelTime::CUIModelTime()
    : m_timeProvider(new UIF::CUIFSimpleTextProvider(m_timeText, false)),
      m_ampmModel(new UIF::CUIFSimpleTextPresentationModel(m_ampmText, false))
{
    // Both parameters alter what is shown without the time moving: the format changes the texts,
    // the armed alarm changes isSelected.
    subscribe(kDisplayFormat, true);
    subscribe(kAlarmActive, true);
}

bool CUIClock::CUIModelTime::isActive()
{
    CUIClock* clock = CUIClock::getInstance();
    return clock != nullptr && clock->getHour() > 23;
}

bool CUIClock::CUIModelTime::isSelected()
{
    return CUIClock::isAlarmActive();
}

void CUIClock::CUIModelTime::customizeWidget(UIF::CUIFWidget* widget)
{
    if (widget != nullptr) widget->setLabelText(m_ampmModel->getValueTextProvider());
}

void CUIClock::CUIModelTime::receive(const PARI::CMsgPARParameterChanged&)
{
    refresh();
}

void CUIClock::CUIModelTime::refresh()
{
    CUIClock* clock = CUIClock::getInstance();
    if (clock == nullptr) return;
    const std::int32_t hour = clock->getHour();
    char hourText[kTextSize];
    CUIClock::formatHour(hour, hourText, m_ampmText);
    if (hour < 24) {
        // Hour text "09" and minute 5 give "09:05"; the limit of 12 characters on the hour text
        // keeps the result inside the buffer.
        std::snprintf(m_timeText, kTextSize, "%.12s:%02d", hourText, static_cast<int>(clock->getMinute()));
    } else {
        std::snprintf(m_timeText, kTextSize, "??:??");
    }
    notifyAll();
    m_ampmModel->notifyAll();
}

}  // namespace UICUtil
