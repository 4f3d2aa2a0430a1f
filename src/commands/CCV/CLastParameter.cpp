/*
 * Each reader fetches the value anew through value(), tests its type and only then writes the
 * result, so after a false return the caller's variable is unchanged. hasValue() tests no type:
 * with a vector as value it is true although getBool() and getText() both fail.
 */
#include "commands/CCV/CLastParameter.h"

#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace CCV {

CLastParameter::CLastParameter(std::int32_t id) : m_parameter(PARI::CMsgPARParameterChanged::getLastParameter(id)) {}

const PARI::CVariant* CLastParameter::value() const
{
    // The test is static and takes the pointer itself, so it runs before m_parameter is
    // dereferenced below.
    if (!PARI::CParameter::hasValueConst(m_parameter, PARI::CParameter::Temp, true)) return nullptr;
    return m_parameter->getValue(PARI::CParameter::Temp, true);
}

bool CLastParameter::hasValue() const
{
    return value() != nullptr;
}

bool CLastParameter::getBool(bool& result) const
{
    const PARI::CVariant* v = value();
    if (v == nullptr || !v->isScalar()) return false;
    result = v->getBool();
    return true;
}

bool CLastParameter::getLong(std::int32_t& result) const
{
    const PARI::CVariant* v = value();
    if (v == nullptr || !v->isScalar()) return false;
    result = v->getLong();
    return true;
}

bool CLastParameter::getFloat(float& result) const
{
    const PARI::CVariant* v = value();
    if (v == nullptr || !v->isScalar()) return false;
    result = v->getFloat();
    return true;
}

bool CLastParameter::getText(std::string& result) const
{
    const PARI::CVariant* v = value();
    if (v == nullptr || !v->isString()) return false;
    result = v->getString();
    return true;
}

bool CLastParameter::isText(const char* text) const
{
    std::string current;
    // Without a text value this is false for whatever text is asked, an empty one included.
    return getText(current) && current == text;
}

const std::vector<double>* CLastParameter::getDoubleVector() const
{
    const PARI::CVariant* v = value();
    return v != nullptr && v->isDoubleVector() ? &v->getDoubleVector() : nullptr;
}

}  // namespace CCV
