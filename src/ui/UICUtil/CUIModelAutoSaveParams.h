// Saves the parameter settings by itself: every announcement of a stored setting marks the
// settings unsaved (the model is then selected) and restarts a one-shot timer of one second;
// when it fires, one save request goes out. A burst of changes therefore causes one save, a
// second after the last. Destroyed with unsaved changes, the model saves at once.
//
// Only announcements of parameters that a save stores count (catalogue flag 0x01): values the
// machine publishes on its own (speeds, counters, traces) neither postpone nor cause a save.
// While several models live, only the newest one marks and saves (the setup window's model
// over the main application's), so that one burst gives one save.
// Made on the window thread, where its announcements and timer ticks arrive.
#pragma once

#include <cstdint>

#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "ui/UIF/CUIFPresentationModel.h"

namespace UICUtil {

class CUIModelAutoSaveParams : public UIF::CUIFPresentationModel,
                               public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                               public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender,
                               public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::uint32_t kQuietMs = 1000;

    // Listens to every parameter id, 0 to 706.
    CUIModelAutoSaveParams();
    ~CUIModelAutoSaveParams() override;

    // Unsaved changes.
    bool isSelected() override { return m_unsaved; }
    bool isUnsaved() const { return m_unsaved; }

    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void receive(const MSGI::CMsgTimer& tick) override;

private:
    bool m_unsaved = false;
};

}  // namespace UICUtil
