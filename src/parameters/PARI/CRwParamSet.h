// The read-write parameter set: what is added through add is cloned, so the set holds
// parameters of its own, and it changes the values of its members (TEMP values from change
// requests, increments, clearing layers, committing TEMP to USER). A package keeps its
// configurable parameters in one, owned by a packer. Served from a paged pool of its own size.
#pragma once

#include <cstdint>

#include "framework/MMU/PagedClassPool.h"
#include "parameters/PARI/IParameterSet.h"

namespace PARI {

class CReadParamSet;

class CRwParamSet : public IParameterSet {
    QEL_DECLARE_PAGED_POOL(CRwParamSet);

public:
    CRwParamSet() = default;
    // Clones of the other's members; the object id is not copied.
    CRwParamSet(const CRwParamSet& other);
    CRwParamSet& operator=(const CRwParamSet& other);

    // The member at the position (empty at the end), and on to the next one.
    MMU::CRcPtr<CParameter> next(CIterator& it);
    // Empty when the id is absent.
    MMU::CRcPtr<CParameter> getParameter(std::int32_t id) const;
    MMU::CRcPtr<CParameter> getParameterCopy(std::int32_t id) const;

    // Inserts the parameter itself (no clone); null or empty is a failed check.
    void addParameter(CParameter* parameter);
    void addShared(const MMU::CRcPtr<CParameter>& parameter);
    void remove(std::int32_t id);
    // The member, out of the set; empty when absent.
    MMU::CRcPtr<CParameter> take(std::int32_t id);

    // Requests are parameters of the ids to change (null: nothing happens).
    // The member of the request's id gets a copy of the request's value (TEMP with fall-back)
    // as TEMP, clamped to its range; it is returned whether or not its value changed, empty
    // when the set lacks the id. A request without any value changes nothing.
    MMU::CRcPtr<CParameter> applyTemp(const CParameter* request);
    void applyTempAll(const IParameterSet& requests);
    // applyTemp for every request; the members reached are added to the result.
    void applyTempCollect(const IParameterSet& requests, CReadParamSet& result);
    // The member's TEMP becomes its value plus the argument's when both are long or float
    // (in the member's own type, clamped); returned in any case, empty when absent.
    MMU::CRcPtr<CParameter> incrementTemp(const CParameter* increment);
    // The member of that id gets a copy of the source's value (TEMP with fall-back) as USER; a
    // source without one is a failed check.
    void setUserFrom(const CParameter* source);
    void setUserFromAll(const IParameterSet& sources);

    // The layer of every member cleared (USER only with catalogue flag 0x02).
    void clearLayerAll(std::int32_t layer);
    // The layer cleared of the members whose catalogue flags share a bit with the mask; those
    // that lost a value are added to the result.
    void clearLayer(std::int32_t layer, IParameterSet& result, std::uint32_t mask);
    // As clearLayer for the member of that id, or for every member with -1.
    void clearLayerOfId(std::int32_t layer, IParameterSet& result, std::int32_t id);
    // Members with a TEMP value of their own get a copy of their value (TEMP with fall-back) as
    // USER and are added to the result; TEMP stays.
    void commitTempToUser(IParameterSet& result);
    // For every member of the source whose id this set holds: a clone of the source's member
    // replaces this set's, and the source's member is added to the result (emptied first).
    IParameterSet& replaceFrom(const IParameterSet& source, IParameterSet& result);

protected:
    void addMember(CParameter& parameter) override;
    void takeContents(const IParameterSet& contents) override;
};

}  // namespace PARI
