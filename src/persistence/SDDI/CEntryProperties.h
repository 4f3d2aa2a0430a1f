// The counted set of properties (parameters by id) that a client hands a device for a new or
// changed catalogue entry or folder. It shares the parameters added to it.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/CRefCounted.h"
#include "parameters/PARI/CReadParamSet.h"

namespace SDDI {

class CEntryProperties : public MMU::CRefCounted {
public:
    CEntryProperties() = default;
    // The parameters of the set (a node's getProperties, for example).
    explicit CEntryProperties(const PARI::IParameterSet& properties);

    // Adds the parameter, replacing one of the same id; an empty pointer is ignored.
    void add(const MMU::CRcPtr<PARI::CParameter>& parameter);
    const PARI::CReadParamSet& getSet() const { return m_set; }

private:
    PARI::CReadParamSet m_set;
};

}  // namespace SDDI
