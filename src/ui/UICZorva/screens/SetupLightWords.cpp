// The words of the reset, calibration and light pages over the machine-settings pages':
//   models   resetModel the setup application's choice of the reset to factory
//   actions  factoryReset the reset of that choice (the personal programs first);
//            calibrateTouch(v, f) the touch calibration, once the model holds the value
#include "ui/UICStp/CUICStpWinSetup.h"
#include "ui/UICUtil/CUIModelResetToFactory.h"
#include "ui/UICZorva/CUIActionCalibrateTouch.h"
#include "ui/UICZorva/CUISubAppSetup.h"
#include "ui/UICZorva/screens/CUIWinSetup.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"
#include "ui/UICZorva/screens/SetupScreen.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICZorva::screens {

namespace {

using UIF::CUIFPresentationModel;
using UIF::IUIFActionCB;

// Runs the calibration when the model holds the value: at once when it does already, else when
// the model next reports it. A page that first asks for the display to calibrate so starts the
// calibration on the display that the machine has switched to, not on the one before.
class CSetupCalibrateOnValue : public UICI::IUIAction, public UIF::CUIFModelCB {
public:
    CSetupCalibrateOnValue(UIF::CUIFValueModel* model, float value, UICI::IUIAction* calibrate)
        : m_model(model), m_value(value), m_calibrate(calibrate)
    {
    }
    ~CSetupCalibrateOnValue() override { stopWaiting(); }

    using IUIAction::execute;
    void execute(float) override
    {
        if (holdsValue()) {
            stopWaiting();
            m_calibrate->execute(0.0f);
        } else if (!m_waiting) {
            m_model->attach(this);
            m_waiting = true;
        }
    }
    void onModelChanged() override
    {
        if (!m_waiting || !holdsValue()) return;
        stopWaiting();
        m_calibrate->execute(0.0f);
    }

private:
    bool holdsValue() { return m_model->getValue() == m_value; }
    void stopWaiting()
    {
        if (!m_waiting) return;
        m_model->detach(this);
        m_waiting = false;
    }

    MMU::CRcPtr<UIF::CUIFValueModel> m_model;
    float m_value;
    MMU::CRcPtr<UICI::IUIAction> m_calibrate;
    bool m_waiting = false;
};


CUIFPresentationModel* makeSetupResetModel(CBuildContext& context, const CRef&)
{
    UICStp::CUICStpWinSetup* window = requiredSetupWindow(context);
    return window ? window->getModelResetToFactory() : nullptr;
}

IUIFActionCB* makeSetupFactoryReset(CBuildContext& context, const CRef&)
{
    UICStp::CUICStpWinSetup* window = requiredSetupWindow(context);
    UICUtil::CUIModelResetToFactory* reset = window ? window->getModelResetToFactory() : nullptr;
    return reset ? reset->getAction() : nullptr;
}

IUIFActionCB* makeSetupCalibrateTouch(CBuildContext& context, const CRef& ref)
{
    auto* window = dynamic_cast<CUIWinSetup*>(context.getAdapter());
    UICI::IUIAction* calibrate = window && window->getSubApp() ? window->getSubApp()->getCalibrateTouchAction() : nullptr;
    if (!calibrate) {
        context.fail("calibrateTouch needs the setup sub-application's touch calibration");
        return nullptr;
    }
    UIF::CUIFValueModel* model = context.valueModel(ref.args[0]);
    return model ? new CSetupCalibrateOnValue(model, float(ref.args[1].number), calibrate) : nullptr;
}

}  // namespace

const CVocabulary& lightPagesWords()
{
    static const CVocabulary* words = new CVocabulary(&machineSettingsWords(),
                                                      {
                                                          {"resetModel", "", true, &makeSetupResetModel},
                                                      },
                                                      {
                                                          {"factoryReset", "", &makeSetupFactoryReset},
                                                          {"calibrateTouch", "vf", &makeSetupCalibrateTouch},
                                                      });
    return *words;
}

}  // namespace UICZorva::screens
