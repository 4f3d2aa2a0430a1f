// Actions that change one machine parameter through a change request: CUIActionChangeParameter
// sets it, CUIActionIncrementParameter steps it from its last announced value (clamped to its
// range by the sender). Made with a fixed value, the action always uses it and ignores the value
// it is executed with; made without, it uses that value.
//
// As things of an application, the actions are off from create until the application
// initializes them and off again after deinitialize; an action that is never made a thing stays
// on. create takes a reference to the action, terminate gives it back. Window thread.
//
//     auto* right = new CUIActionIncrementParameter(214, 0.2f);   // SEW_OFFSET_X += 0.2
//     app->getChildren()->addThing(right);
#pragma once

#include <cstdint>

#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace UICUtil {

class CUIActionAlterParameter : public UICI::IUIAction, public UICI::IUIThing {
public:
    explicit CUIActionAlterParameter(std::int32_t id);
    CUIActionAlterParameter(std::int32_t id, float fixedValue);

    bool create() override;
    void deinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void initialize(UICI::CUIConfirmationTokenPtr token) override;
    bool connect() override;
    void terminate() override;

    bool isEnabled() const { return m_enabled; }
    std::int32_t getParameterId() const { return m_id; }

protected:
    // The value to apply for an execution with this value.
    float chosen(float value) const { return m_usesArgument ? value : m_fixedValue; }

private:
    bool m_enabled = true;
    std::int32_t m_id;
    float m_fixedValue = 0.0f;
    bool m_usesArgument;
};

class CUIActionChangeParameter : public CUIActionAlterParameter,
                                 public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    // Only parameters of catalogue type bool, long or float; any other is a failed check.
    explicit CUIActionChangeParameter(std::int32_t id);
    CUIActionChangeParameter(std::int32_t id, float fixedValue);

    using IUIAction::execute;
    // Nothing while off.
    void execute(float value) override;

    // Whether a change action can be made for the parameter.
    static bool accepts(std::int32_t id);
    // A request of the parameter's catalogue type: bool true above 0, long truncated toward 0,
    // float as it is; other types as float.
    static void sendTyped(PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender& sender, std::int32_t id, float value);
};

class CUIActionIncrementParameter : public CUIActionAlterParameter,
                                    public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    using CUIActionAlterParameter::CUIActionAlterParameter;

    using IUIAction::execute;
    // A float step of the parameter; nothing while off.
    void execute(float value) override;
};

}  // namespace UICUtil
