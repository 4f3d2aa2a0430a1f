// The mode of stitch-regulated sewing as one value: 0 shot mode off, 1 shot mode on, 2 shot
// mode on with its own stitch density, 3 free hand. The value follows the shot-mode switch
// (parameter 102) and the machine's sub-mode (6 / 5 is free hand, whatever 102 says); choosing
// a value requests 102 and, where needed, the sub-mode 6 / 6 or 6 / 5, and the stitch density
// (646) is remembered per mode group: value 2 keeps its own (2 at first), the others share
// one. Observers hear of every change of 102 and every mode change; the model does not notify
// on its own. One process-wide object, made on the window thread.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/MACI/ModeRequestMessages.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICZorva {

class CUIModelKMTMode : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                        public UIF::CUIFValueModel,
                        public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                        public MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender,
                        public MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver {
public:
    static constexpr std::int32_t kShotMode = 102;
    static constexpr std::int32_t kStitchDensity = 646;

    // Remembers the stitch density of a mode group.
    class CSPIHandler : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    public:
        explicit CSPIHandler(MMU::CRcPtrConst<PARI::CParameter> stored = {}) : m_storedParameter(std::move(stored)) {}
        // On: requests the stored density, if any. Off: stores the last announced one.
        void setActive(bool on);
        bool isActive() const { return m_active; }

    private:
        bool m_active = false;
        MMU::CRcPtrConst<PARI::CParameter> m_storedParameter;
    };

    static CUIModelKMTMode* getInstance();
    // The instance while it exists, else null (none is made).
    static CUIModelKMTMode* findInstance() { return s_instance; }
    // Deletes the instance; the next getInstance makes a new one.
    static void deleteInstance();
    ~CUIModelKMTMode() override;

    float getMax() override { return 3.0f; }
    float getMin() override { return 0.0f; }
    float getValue() override;
    float getNumericValue() override { return getValue(); }
    void setValue(float value) override;

    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void receive(const MACI::CMsgMACSystemModeChanged& message) override;

private:
    CUIModelKMTMode();

    bool m_mode2Selected = false;
    CSPIHandler* m_sharedHandler;
    CSPIHandler* m_mode2Handler;
    CSPIHandler* m_currentHandler;
    static inline CUIModelKMTMode* s_instance = nullptr;
};

}  // namespace UICZorva
