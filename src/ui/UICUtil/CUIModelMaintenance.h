// Whether lubrication or maintenance is due, from the counters the machine controller's
// maintenance watchdog publishes: parameter 254 (QEL_STITCHES_OVER_LUBRICATION) above 0 makes
// state 1, parameter 252 (QEL_STITCHES_OVER_MAINTENANCE) above 0 state 2; 254 at 0 clears
// either, 252 at 0 only a due maintenance. The value is the state (0 to 2); the maintenance
// window opens while something is due. The confirm action asks for the due counter to be reset;
// the state follows when the machine publishes the new value. While disabled (the main
// application decides per run mode) announcements are ignored.
//
// A thing of the application tree: create takes a reference to the model and makes the confirm
// action, initialize and deinitialize start and stop listening to the two counters, terminate
// lets the action and that reference go. Window thread.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {

class CUIModelMaintenance : public UIF::CUIFValueModel,
                            public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                            public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                            public UICI::IUIBehavior {
public:
    static constexpr std::int32_t kLubricationParameter = 254;
    static constexpr std::int32_t kMaintenanceParameter = 252;
    enum EState : std::int32_t { kNothingDue = 0, kLubricationDue = 1, kMaintenanceDue = 2 };

    class CActionConfirmMaintenance : public UICI::IUIAction {
    public:
        // Holds the model (none is a failed check).
        explicit CActionConfirmMaintenance(CUIModelMaintenance* model);
        using IUIAction::execute;
        // Asks for the due counter to be 0; nothing when nothing is due.
        void execute(float value) override;

    private:
        MMU::CRcPtr<CUIModelMaintenance> m_model;
    };

    CUIModelMaintenance() = default;

    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool isEnabled() override { return m_enabled; }
    bool isDue() const { return m_state != kNothingDue; }
    std::int32_t getState() const { return m_state; }
    CActionConfirmMaintenance* getActionConfirmMaintenance() { return m_confirmAction.get(); }
    virtual const char* getModelName() const { return "CUIModelMaintenance"; }

    float getValue() override { return static_cast<float>(m_state); }
    float getNumericValue() override { return getValue(); }
    float getMax() override { return 2.0f; }
    void receive(const PARI::CMsgPARParameterChanged& message) override;

    bool create() override;
    void initialize(UICI::CUIConfirmationTokenPtr token) override;
    void deinitialize(UICI::CUIConfirmationTokenPtr token) override;
    bool startOnThread(OXF::OMThread* thread) override;
    void start() override;
    void terminate() override;

private:
    void setState(std::int32_t state);
    void listen(bool on);

    bool m_enabled = true;
    std::int32_t m_state = kNothingDue;
    MMU::CRcPtr<CActionConfirmMaintenance> m_confirmAction;
};

}  // namespace UICUtil
