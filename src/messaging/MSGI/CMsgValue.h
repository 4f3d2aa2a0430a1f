// A named value: a script variable or a measured figure that one package hands to whoever
// serves that name ("v_PFPCalibrationOffset", "v_logPresserFootControl" ...).
#pragma once

#include <string>

#include "messaging/MSGI/MessageClass.h"

namespace MSGI {

class CMsgValue : public TMessage<CMsgValue> {
    QEL_MESSAGE(CMsgValue);

    CMsgValue() = default;
    CMsgValue(std::string name, double value) : m_name(std::move(name)), m_value(value) {}

    // The attribute "Name" (getName is the class name, as for every serialisable object).
    const std::string& getValueName() const { return m_name; }
    double getValue() const { return m_value; }

    void serialize(SERI::ISerContext& context) override;

private:
    std::string m_name;
    double m_value = 0.0;
};

}  // namespace MSGI
