// A parameter's current value (TEMP with fall-back) as the condition objects read it: from
// the last announced parameter of an id, or from an announcement. The readers check the
// value's type first, so a value of another type than expected (a change request may carry
// one) counts as no value instead of stopping the process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CParameter.h"

namespace CCV {

class CLastParameter {
public:
    // The last announced parameter of the id.
    explicit CLastParameter(std::int32_t id);
    explicit CLastParameter(MMU::CRcPtrConst<PARI::CParameter> parameter) : m_parameter(std::move(parameter)) {}

    bool hasValue() const;
    // A bool, long or float value.
    bool getBool(bool& value) const;
    bool getLong(std::int32_t& value) const;
    bool getFloat(float& value) const;
    // A text value.
    bool getText(std::string& value) const;
    bool isText(const char* text) const;
    // A double vector value, or null.
    const std::vector<double>* getDoubleVector() const;
    const MMU::CRcPtrConst<PARI::CParameter>& get() const { return m_parameter; }

private:
    const PARI::CVariant* value() const;

    MMU::CRcPtrConst<PARI::CParameter> m_parameter;
};

}  // namespace CCV
