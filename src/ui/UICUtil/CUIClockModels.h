// The models and actions of the clock. An hour model keeps 0 to 23 (24-hour inside) and shows
// it in the display format, with an am/pm model that switches the hour between the halves of
// the day (disabled and invisible in the 24-hour form); a minute model shows "%02d". Both
// truncate set values to integers. The time model shows the current time ("??:??" for an hour
// past 23), selected while the alarm is armed; it puts its am/pm text as the label of the
// widgets it dresses.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICUtil/CUIClock.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {

class CUIClock::CModelHour : public UIF::CUIFDefaultValueModel {
public:
    class CModelAMPM : public UIF::CUIFValueModel {
    public:
        // The hour model holds it; the pointer is not counted.
        explicit CModelAMPM(CModelHour* hour) : m_hour(hour) {}
        float getValue() override { return static_cast<float>(m_hour->getAmPmState()); }
        float getMin() override { return 1.0f; }
        float getMax() override { return 2.0f; }
        bool isEnabled() override { return m_hour->getAmPmState() != 0; }
        bool isVisible() override { return m_hour->getAmPmState() != 0; }
        UIF::IUIFTextProvider* getValueTextProvider() override;
        void setValue(float value) override;

    private:
        CModelHour* m_hour;
    };

    CModelHour();
    ~CModelHour() override;

    void setValue(float value) override;
    UIF::IUIFTextProvider* getValueTextProvider() override;
    // Recomputes the texts and the am/pm state, then notifies the observers of the hour, of its
    // am/pm text and of its am/pm model.
    void notifyAll() override;

    // 1 am, 2 pm: a switch between the two moves the hour by 12; the models then follow the value.
    void setAmPm(std::int32_t state);
    std::int32_t getAmPmState() const { return m_ampmState; }
    UIF::CUIFSimpleTextPresentationModel* getAmPmTextModel() { return m_ampmTextModel.get(); }
    CModelAMPM* getAmPm() { return m_ampm.get(); }

private:
    void format();

    std::int32_t m_ampmState = 0;
    char m_hourText[kTextSize] = {};
    char m_ampmText[kTextSize] = {};
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_hourProvider;
    MMU::CRcPtr<UIF::CUIFSimpleTextPresentationModel> m_ampmTextModel;
    MMU::CRcPtr<CModelAMPM> m_ampm;
};

class CUIClock::CModelMinute : public UIF::CUIFDefaultValueModel {
public:
    CModelMinute();
    void setValue(float value) override;
    UIF::IUIFTextProvider* getValueTextProvider() override;
    void notifyAll() override;

private:
    void format();

    char m_minuteText[kTextSize] = {};
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_minuteProvider;
};

// A value model so that it fits the window adapters' clock-timer slot; its numbers are the
// defaults.
class CUIClock::CUIModelTime : public UIF::CUIFValueModel,
                               public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    CUIModelTime();
    UIF::IUIFTextProvider* getValueTextProvider() override { return m_timeProvider.get(); }
    UIF::CUIFSimpleTextPresentationModel* getAmPmModel() { return m_ampmModel.get(); }
    const char* getTimeText() const { return m_timeText; }
    const char* getAmPmText() const { return m_ampmText; }
    // An hour past 23 (a clock that cannot be read).
    bool isActive() override;
    // The alarm is armed.
    bool isSelected() override;
    void customizeWidget(UIF::CUIFWidget* widget) override;
    void receive(const PARI::CMsgPARParameterChanged& message) override;
    // Reads the clock's time into the texts and notifies; nothing without a clock.
    void refresh();

private:
    char m_timeText[kTextSize] = {};
    char m_ampmText[kTextSize] = {};
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_timeProvider;
    MMU::CRcPtr<UIF::CUIFSimpleTextPresentationModel> m_ampmModel;
};

class CUIClock::CActionSetTime : public UICI::IUIAction {
public:
    explicit CActionSetTime(CUIClock* clock) : m_clock(clock) {}
    using IUIAction::execute;
    void execute(float) override { m_clock->applySetTime(); }

private:
    CUIClock* m_clock;
};

class CUIClock::CActionStartSetTime : public UICI::IUIAction {
public:
    explicit CActionStartSetTime(CUIClock* clock) : m_clock(clock) {}
    using IUIAction::execute;
    void execute(float) override { m_clock->startSetTime(); }

private:
    CUIClock* m_clock;
};

}  // namespace UICUtil
