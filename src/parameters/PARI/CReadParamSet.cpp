/*
 * Adding hands the caller's object to insert, while copying, assignment and takeContents go
 * through shareTo, so a value changed by another holder is seen through this set too.
 */
#include "parameters/PARI/CReadParamSet.h"

#include "framework/TCSI/Assertion.h"

namespace PARI {

QEL_DEFINE_PAGED_POOL(CReadParamSet);

CReadParamSet::CReadParamSet(const CReadParamSet& other) : IParameterSet()
{
    other.shareTo(*this);
    // Sharing the members leaves the object id alone, so a copy takes it over explicitly, unlike
    // assignment.
    setObjectId(other.getObjectId());
}

CReadParamSet& CReadParamSet::operator=(const CReadParamSet& other)
{
    if (&other != this) other.shareTo(*this);
    return *this;
}

void CReadParamSet::add(const MMU::CRcPtrConst<CParameter>& parameter)
{
    QEL_ASSERT(!parameter.isNull());
    // Shared, not changed: the set only registers itself as an observer.
    insert(const_cast<CParameter*>(parameter.get()));
}

void CReadParamSet::addParameter(CParameter* parameter)
{
    QEL_ASSERT(parameter != nullptr);
    insert(parameter);
}

void CReadParamSet::addMember(CParameter& parameter)
{
    insert(&parameter);
}

void CReadParamSet::takeContents(const IParameterSet& contents)
{
    contents.shareTo(*this);
}

}  // namespace PARI
