// A factory of change and step actions for the screen builders, kept as a thing of an
// application (connect succeeds, terminate deletes the factory). Its actions are always on.
//
//     UICI::IUIAction* both = factory->createIncrementAction(214, 0.2f, 215, -0.2f);
#pragma once

#include <cstdint>

#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace UICUtil {

class CUIActionAlterParameterFactory : public UICI::IUIThing {
public:
    // Sets the parameter to the value in its catalogue type (bool above 0, long truncated
    // toward 0, any other type as float); the execute value is ignored.
    class CActionChangeParameter : public UICI::IUIAction, public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    public:
        CActionChangeParameter(std::int32_t id, float value) : m_id(id), m_value(value) {}
        using IUIAction::execute;
        void execute(float) override;

    private:
        std::int32_t m_id;
        float m_value;
    };

    // Steps up to two parameters, the first pair first; a pair with id -1 is left out. A long
    // parameter steps by the step truncated toward 0, any other by the float step.
    class CActionIncrementParameter : public UICI::IUIAction, public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    public:
        CActionIncrementParameter(std::int32_t firstId, float firstStep, std::int32_t secondId, float secondStep);
        using IUIAction::execute;
        void execute(float) override;

    private:
        void step(std::int32_t id, float step);

        std::int32_t m_ids[2];
        float m_steps[2];
    };

    // New actions; the caller takes the first reference.
    static UICI::IUIAction* createChangeAction(std::int32_t id, float value);
    static UICI::IUIAction* createIncrementAction(std::int32_t firstId, float firstStep, std::int32_t secondId = -1,
                                                  float secondStep = 0.0f);

    bool connect() override { return true; }
    // Deletes the factory.
    void terminate() override;
};

}  // namespace UICUtil
