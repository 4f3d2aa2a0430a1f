// The read-only parameter set: it shares the parameters added to it (one more reference on
// the same object), so it is a cheap view of parameters held elsewhere and the usual way to
// pass a group of parameters. Served from a paged pool of its own size.
#pragma once

#include "framework/MMU/PagedClassPool.h"
#include "parameters/PARI/IParameterSet.h"

namespace PARI {

class CReadParamSet : public IParameterSet {
    QEL_DECLARE_PAGED_POOL(CReadParamSet);

public:
    CReadParamSet() = default;
    // Shares the other's members and takes its object id.
    CReadParamSet(const CReadParamSet& other);
    // Shares the other's members; the object id stays.
    CReadParamSet& operator=(const CReadParamSet& other);

    using IParameterSet::add;
    // Inserts the parameter itself; null or empty is a failed check.
    void add(const MMU::CRcPtrConst<CParameter>& parameter);
    void addParameter(CParameter* parameter);

protected:
    void addMember(CParameter& parameter) override;
    void takeContents(const IParameterSet& contents) override;
};

}  // namespace PARI
