// The choice of the group for a reset to factory, and the action that resets it: the value is
// 0 for scope 8 (sewing), 1 for 4 (embroidery) and 2 for any other (12, both); setting 0, 1 or
// any other value selects 8, 4 or 12, sets it into the reset action and tells the scope sink.
// With a follow-up action (such as deleting the personal programs of the group) the bound
// action runs it first and the reset second.
//
// A thing of an application: create makes the reset action (a child thing) and the bound
// action; terminate lets them go. Window thread.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/IAppScope.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICI {
class CUIActionContainer;
}

namespace UICUtil {

class CUIActionParamResetAllToFactory;

class CUIModelResetToFactory : public UICI::IUIThing, public UIF::CUIFValueModel {
public:
    // The follow-up action and the sink may be null; the model holds the follow-up.
    CUIModelResetToFactory(std::int32_t scope, UICI::IUIAction* followUp, PARI::IAppScope* sink);
    ~CUIModelResetToFactory() override;

    // What a button runs: the follow-up and the reset, or the reset alone; null before create.
    UICI::IUIAction* getAction() const { return m_bound; }
    std::int32_t getScope() const { return m_scope; }

    float getDefault() override { return -1.0f; }
    float getMin() override { return 0.0f; }
    float getMax() override { return 2.0f; }
    float getValue() override;
    float getNumericValue() override { return getValue(); }
    void setValue(float value) override;

    bool create() override;
    void terminate() override;

private:
    std::int32_t m_scope;
    UICI::CUIActionContainer* m_container = nullptr;
    PARI::IAppScope* m_sink;
    UICI::IUIAction* m_bound = nullptr;
    MMU::CRcPtr<CUIActionParamResetAllToFactory> m_reset;
};

}  // namespace UICUtil
