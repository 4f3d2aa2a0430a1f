/*
 * Finds members by id and changes their value layers in place, so a pointer obtained earlier sees
 * the new values until the member is replaced. A change request passes through applyTemp into
 * TEMP; commitTempToUser copies TEMP to USER, and clearing TEMP afterwards is a separate call.
 * Values are cloned on the way from one parameter or layer to another, so the two sides do not
 * share a variant.
 */
#include "parameters/PARI/CRwParamSet.h"

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CReadParamSet.h"

namespace PARI {

QEL_DEFINE_PAGED_POOL(CRwParamSet);

CRwParamSet::CRwParamSet(const CRwParamSet& other) : IParameterSet()
{
    other.copyTo(*this);
}

CRwParamSet& CRwParamSet::operator=(const CRwParamSet& other)
{
    if (&other != this) other.copyTo(*this);
    return *this;
}

void CRwParamSet::addMember(CParameter& parameter)
{
    insert(parameter.clone());
}

void CRwParamSet::takeContents(const IParameterSet& contents)
{
    contents.copyTo(*this);
}

MMU::CRcPtr<CParameter> CRwParamSet::next(CIterator& it)
{
    if (!isValid(it)) return {};
    return MMU::CRcPtr<CParameter>(memberAt(it.position++));
}

MMU::CRcPtr<CParameter> CRwParamSet::getParameter(std::int32_t id) const
{
    return MMU::CRcPtr<CParameter>(find(id));
}

MMU::CRcPtr<CParameter> CRwParamSet::getParameterCopy(std::int32_t id) const
{
    const CParameter* member = find(id);
    return MMU::CRcPtr<CParameter>(member != nullptr ? member->clone() : nullptr);
}

void CRwParamSet::addParameter(CParameter* parameter)
{
    QEL_ASSERT(parameter != nullptr);
    insert(parameter);
}

void CRwParamSet::addShared(const MMU::CRcPtr<CParameter>& parameter)
{
    QEL_ASSERT(!parameter.isNull());
    insert(parameter.get());
}

void CRwParamSet::remove(std::int32_t id)
{
    if (CParameter* member = extract(id)) member->release();
}

MMU::CRcPtr<CParameter> CRwParamSet::take(std::int32_t id)
{
    CParameter* member = extract(id);
    // This reference is taken before the set's own is released; in the other order a member held
    // by nobody else would be freed before it could be returned.
    MMU::CRcPtr<CParameter> taken(member);
    if (member != nullptr) member->release();  // the set's reference, now held by `taken`
    return taken;
}

MMU::CRcPtr<CParameter> CRwParamSet::applyTemp(const CParameter* request)
{
    if (request == nullptr) return {};
    CParameter* member = find(request->getId());
    if (member == nullptr) return {};
    MMU::CRcPtr<CParameter> result(member);
    // A request without a TEMP value of its own still works when the fall-back finds one in
    // another layer. The clone keeps the member's value independent of the request's.
    if (const CVariant* value = request->getValue(CParameter::Temp, true)) member->setTemp(value->clone());
    return result;
}

void CRwParamSet::applyTempAll(const IParameterSet& requests)
{
    CIterator it;
    // getAt also moves the iterator on, so the loop has no step of its own and must call it
    // exactly once per turn.
    for (requests.begin(it); requests.isValid(it);) applyTemp(requests.getAt(it).get());
}

void CRwParamSet::applyTempCollect(const IParameterSet& requests, CReadParamSet& result)
{
    CIterator it;
    for (requests.begin(it); requests.isValid(it);) {
        const MMU::CRcPtr<CParameter> member = applyTemp(requests.getAt(it).get());
        if (!member.isNull()) result.addParameter(member.get());
    }
}

MMU::CRcPtr<CParameter> CRwParamSet::incrementTemp(const CParameter* increment)
{
    if (increment == nullptr) return {};
    CParameter* member = find(increment->getId());
    if (member == nullptr) return {};
    MMU::CRcPtr<CParameter> result(member);
    const CVariant* step = increment->getValue(CParameter::Temp, true);
    const CVariant* current = member->getValue(CParameter::Temp, true);
    // A bool on either side is left alone, since add has no sum for it. The member's type decides
    // the arithmetic: a long 10 raised by a float 2.9 reads the step as 2 and becomes 12.
    if (step != nullptr && current != nullptr && step->isNumeric() && current->isNumeric()) {
        const MMU::CRcPtr<CVariant> sum = current->add(MMU::CRcPtr<CVariant>(step->clone()));
        member->setTemp(sum.get());
    }
    return result;
}

void CRwParamSet::setUserFrom(const CParameter* source)
{
    QEL_ASSERT(source != nullptr);
    CParameter* member = find(source->getId());
    if (member == nullptr) return;
    // Reached only for an id this set holds, so a source for an unknown id may come without a
    // value.
    const CVariant* value = source->getValue(CParameter::Temp, true);
    QEL_ASSERT(value != nullptr);
    member->setUser(value->clone());
}

void CRwParamSet::setUserFromAll(const IParameterSet& sources)
{
    CIterator it;
    for (sources.begin(it); sources.isValid(it);) setUserFrom(sources.getAt(it).get());
}

void CRwParamSet::clearLayerAll(std::int32_t layer)
{
    for (std::size_t i = 0; i < memberCount(); ++i) memberAt(i)->clearLayer(layer);
}

void CRwParamSet::clearLayer(std::int32_t layer, IParameterSet& result, std::uint32_t mask)
{
    for (std::size_t i = 0; i < memberCount(); ++i) {
        CParameter* member = memberAt(i);
        QEL_ASSERT(member != nullptr);
        // The mask is tested first because clearLayer already changes the member; swapped, members
        // outside the mask would lose their values too. Flags 0x02 match a mask of 0x06, and a
        // mask of 0 selects nothing.
        if ((CParamInfo::getFlags(member->getId()) & mask) != 0 && member->clearLayer(layer)) {
            result.add(MMU::CRcPtr<CParameter>(member));
        }
    }
}

void CRwParamSet::clearLayerOfId(std::int32_t layer, IParameterSet& result, std::int32_t id)
{
    for (std::size_t i = 0; i < memberCount(); ++i) {
        CParameter* member = memberAt(i);
        if ((id == -1 || member->getId() == id) && member->clearLayer(layer)) {
            result.add(MMU::CRcPtr<CParameter>(member));
        }
    }
}

void CRwParamSet::commitTempToUser(IParameterSet& result)
{
    for (std::size_t i = 0; i < memberCount(); ++i) {
        CParameter* member = memberAt(i);
        // Asks for TEMP itself, without fall-back; otherwise a member that merely inherits a value
        // from another layer would get a USER value of its own.
        if (!member->hasLayer(CParameter::Temp)) continue;
        member->setUser(member->getValue(CParameter::Temp, true)->clone());
        result.add(MMU::CRcPtr<CParameter>(member));
    }
}

IParameterSet& CRwParamSet::replaceFrom(const IParameterSet& source, IParameterSet& result)
{
    // The result must be another set than the source, which would otherwise be emptied before it
    // is walked.
    result.clear();
    CIterator it;
    for (source.begin(it); source.isValid(it);) {
        const MMU::CRcPtrConst<CParameter> replacement = source.getAt(it);
        if (!contains(replacement->getId())) continue;
        remove(replacement->getId());
        insert(replacement->clone());
        result.add(MMU::CRcPtr<CParameter>(const_cast<CParameter*>(replacement.get())));
    }
    return result;
}

}  // namespace PARI
