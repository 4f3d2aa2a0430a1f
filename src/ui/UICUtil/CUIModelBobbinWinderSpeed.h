// Whether the bobbin winder is switched on, from parameter 181 (QEL_BOBBIN_WINDER_IS_ACTIVATED):
// value 1 while on; the bobbin-winder window opens and closes on it and reaches the machine's
// parameters through the model's own parameter set. An announcement of 181, or a change request
// of 181 by anyone (which re-reads the last announced value), updates it while it is enabled
// (the main application decides per run mode).
//
// A reactive UI object (it accepts no bus kind) and a value model: create takes a reference to
// the model and makes the parameter set; when the last reference goes the set goes and the
// reactive part is asked to terminate, which ends it once it is uninitialised. Made with new on
// the window thread.
#pragma once

#include <cstdint>
#include <memory>

#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICI/IUIReactive.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICI {
class CUIParameters;
}

namespace UICUtil {

class CUIModelBobbinWinderSpeed : public UICI::IUIReactiveAndMsgHandler,
                                  public UIF::CUIFValueModel,
                                  public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                                  public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    static constexpr std::int32_t kWinderParameter = 181;

    using OXF::OMMemoryManaged::operator new;
    using OXF::OMMemoryManaged::operator delete;

    explicit CUIModelBobbinWinderSpeed(OXF::OMThread* thread);
    ~CUIModelBobbinWinderSpeed() override;

    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool isEnabled() override { return m_enabled; }
    bool isWinderOn() const { return m_winderOn; }
    UICI::CUIParameters* getParameters() { return m_parameters.get(); }

    float getValue() override { return m_winderOn ? 1.0f : 0.0f; }
    float getNumericValue() override { return getValue(); }
    float getMax() override { return 1.0f; }

    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void receive(const PARI::CMsgPARChangeParameter& message) override;

    bool create() override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onTerminate() override {}
    // Lets the parameter set go and asks the reactive part to terminate.
    void deleteSelf() override;

    std::string getName() const override { return "CUIModelBobbinWinderSpeed"; }

protected:
    // Terminates the children and gives back the model's reference.
    void terminateThing() override;

private:
    void follow(const PARI::CParameter* parameter);

    bool m_enabled = false;
    bool m_winderOn = false;
    std::unique_ptr<UICI::CUIParameters> m_parameters;
};

}  // namespace UICUtil
