/*
 * Keeps parameters in a vector sorted by id and forwards their changes to the observers of the
 * set. Lookups go through lowerBound; insert, extract and clear keep the vector, the reference
 * counts and the observer registration in step. The set algebra empties a result and fills it
 * through addMember, so the class of the result decides between cloning and sharing.
 */
#include "parameters/PARI/IParameterSet.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CReadParamSet.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/ISerContext.h"

namespace PARI {

IParameterSet::CMapStreamer::CMapStreamer(const char* name, IParameterSet& set)
    : ICollectionAttribute(name, set.size()), m_set(set)
{
}

SERI::IInputStreamer& IParameterSet::CMapStreamer::readFrom(SERI::IInputStreamer& streamer)
{
    // The state is tested before each element, so a damaged stream ends the loop early and the
    // members read until then stay in the set.
    for (std::int32_t left = getSize(); left > 0 && streamer.getState() == SERI::IStreamer::kStateGood; --left) {
        MMU::CRcPtr<CParameter> parameter;
        CParameter::CStreamer parameterStreamer(&parameter);
        SERI::ISerContext& context = streamer.beginObject();
        SERI::CComplexAttribute element("Element", &parameterStreamer);
        context.streamComplexAttribute(element);
        streamer.endObject();
        // The set takes its own reference here, so the member outlives the local pointer.
        m_set.insert(parameter.get());
    }
    return streamer;
}

SERI::IOutputStreamer& IParameterSet::CMapStreamer::writeTo(SERI::IOutputStreamer& streamer)
{
    for (CParameter* member : m_set.m_members) {
        MMU::CRcPtr<CParameter> parameter(member);
        CParameter::CStreamer parameterStreamer(&parameter);
        SERI::ISerContext& context = streamer.beginObject();
        SERI::CComplexAttribute element("Element", &parameterStreamer);
        context.streamComplexAttribute(element);
        streamer.endObject();
    }
    return streamer;
}

IParameterSet::~IParameterSet()
{
    clear();
}

SERI::IInputStreamer& IParameterSet::readFrom(SERI::IInputStreamer& streamer)
{
    clear();
    IComplexType::readFrom(streamer);
    registerWithMembers();
    return streamer;
}

SERI::IOutputStreamer& IParameterSet::writeTo(SERI::IOutputStreamer& streamer)
{
    IComplexType::writeTo(streamer);
    registerWithMembers();
    return streamer;
}

void IParameterSet::serialize(SERI::ISerContext& context)
{
    CMapStreamer content("Content", *this);
    context.streamCollection(content);
}

void IParameterSet::add(const MMU::CRcPtr<CParameter>& parameter)
{
    QEL_ASSERT(!parameter.isNull());
    addMember(*parameter.get());
}

void IParameterSet::checkResult(const IParameterSet& other, const IParameterSet& result) const
{
    // The result is emptied before the inputs are walked, so a result that is also an input would
    // lose its members first.
    QEL_ASSERT(&result != this && &result != &other);
}

IParameterSet& IParameterSet::buildDifference(const IParameterSet& other, IParameterSet& result) const
{
    checkResult(other, result);
    result.clear();
    for (CParameter* member : m_members) {
        if (!other.contains(member->getId())) result.addMember(*member);
    }
    // This second pass makes the difference symmetric: ids 1 and 2 here and 2 and 3 in the other
    // give 1 and 3.
    for (CParameter* member : other.m_members) {
        if (!contains(member->getId())) result.addMember(*member);
    }
    return result;
}

IParameterSet& IParameterSet::buildIntersection(const IParameterSet& other, IParameterSet& result) const
{
    checkResult(other, result);
    result.clear();
    for (CParameter* member : m_members) {
        if (other.contains(member->getId())) result.addMember(*member);
    }
    return result;
}

IParameterSet& IParameterSet::buildUnion(const IParameterSet& other, IParameterSet& result) const
{
    checkResult(other, result);
    result.clear();
    // This set's members go in first, so for an id held by both sets this set's parameter is the
    // one kept.
    for (CParameter* member : m_members) result.addMember(*member);
    for (CParameter* member : other.m_members) {
        if (!result.contains(member->getId())) result.addMember(*member);
    }
    return result;
}

IParameterSet& IParameterSet::collectUserValues(IParameterSet& result) const
{
    result.clear();
    for (CParameter* member : m_members) {
        if (member->hasLayer(CParameter::User)) result.addMember(*member);
    }
    return result;
}

IParameterSet& IParameterSet::collectTempValues(IParameterSet& result) const
{
    result.clear();
    for (CParameter* member : m_members) {
        if (member->hasLayer(CParameter::Temp)) result.addMember(*member);
    }
    return result;
}

IParameterSet& IParameterSet::merge(const IParameterSet& other, IParameterSet& result)
{
    // Must run before takeContents, while this set still holds the members about to be replaced.
    buildIntersection(other, result);
    CReadParamSet contents;
    // Called on the other set so that its members win for shared ids. With 1 and 2 here and 2 and
    // 3 in the other, the result gets this set's old 2, and the new contents are 1 from here and 2
    // and 3 from the other. The temporary set shares the parameters and so keeps them alive while
    // this set is refilled.
    other.buildUnion(*this, contents);
    takeContents(contents);
    return result;
}

// Gives the index of the first member whose id is not below the wanted one, which is also where
// that id belongs. With ids 3, 7 and 9, looking for 7 gives 1, 8 gives 2 and 10 gives 3, the size,
// so callers check the bound before they look at the member.
std::size_t IParameterSet::lowerBound(std::int32_t id) const
{
    // Members are mostly added in id order: the end is the first guess.
    if (m_members.empty() || m_members.back()->getId() < id) return m_members.size();
    return static_cast<std::size_t>(
        std::lower_bound(m_members.begin(), m_members.end(), id,
                         [](const CParameter* member, std::int32_t wanted) { return member->getId() < wanted; }) -
        m_members.begin());
}

CParameter* IParameterSet::find(std::int32_t id) const
{
    const std::size_t at = lowerBound(id);
    return at < m_members.size() && m_members[at]->getId() == id ? m_members[at] : nullptr;
}

void IParameterSet::insert(CParameter* parameter)
{
    if (parameter == nullptr) return;
    // Taken before the old member is released, so that inserting the parameter already held does
    // not destroy it.
    parameter->addRef();
    const std::size_t at = lowerBound(parameter->getId());
    if (at < m_members.size() && m_members[at]->getId() == parameter->getId()) {
        CParameter* old = m_members[at];
        QEL_ASSERT(old != nullptr);
        old->removeObserver(this);
        m_members[at] = parameter;
        old->release();
    } else {
        m_members.insert(m_members.begin() + static_cast<std::ptrdiff_t>(at), parameter);
    }
    // Comes last because replacing a parameter by itself has just removed the set as its observer.
    // Without observers the member stays unregistered until addObserver catches up.
    if (!m_observers.empty()) parameter->addObserver(this);
}

CParameter* IParameterSet::extract(std::int32_t id)
{
    const std::size_t at = lowerBound(id);
    if (at >= m_members.size() || m_members[at]->getId() != id) return nullptr;
    CParameter* member = m_members[at];
    m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(at));
    member->removeObserver(this);
    // The reference is not released here but passes to the caller, who has to release it.
    return member;
}

void IParameterSet::clear()
{
    std::vector<CParameter*> members;
    // Swapped out first, so the set is already empty while the members are released and nothing
    // triggered by that can find them in it.
    members.swap(m_members);
    for (CParameter* member : members) {
        member->removeObserver(this);
        member->release();
    }
}

MMU::CRcPtrConst<CParameter> IParameterSet::getAt(CIterator& it) const
{
    if (!isValid(it)) return {};
    return MMU::CRcPtrConst<CParameter>(m_members[it.position++]);
}

std::int32_t IParameterSet::getIdAt(CIterator& it) const
{
    if (!isValid(it)) return -1;
    return m_members[it.position++]->getId();
}

MMU::CRcPtrConst<CParameter> IParameterSet::getById(std::int32_t id) const
{
    return MMU::CRcPtrConst<CParameter>(find(id));
}

void IParameterSet::copyTo(IParameterSet& destination) const
{
    // Without this test, clearing the destination would empty the source too.
    if (&destination == this) return;
    destination.clear();
    for (CParameter* member : m_members) destination.insert(member->clone());
}

void IParameterSet::shareTo(IParameterSet& destination) const
{
    if (&destination == this) return;
    destination.clear();
    for (CParameter* member : m_members) destination.insert(member);
}

void IParameterSet::addAll(const IParameterSet& source)
{
    if (&source == this) return;
    for (CParameter* member : source.m_members) insert(member);
}

std::int32_t IParameterSet::countValues(std::int32_t layer) const
{
    return static_cast<std::int32_t>(std::count_if(m_members.begin(), m_members.end(), [layer](const CParameter* member) {
        return member->hasLayer(layer);
    }));
}

void IParameterSet::addObserver(CParameter::CParameterCB* observer)
{
    if (observer == nullptr) return;
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) {
        m_observers.push_back(observer);
    }
    registerWithMembers();
}

void IParameterSet::removeObserver(CParameter::CParameterCB* observer)
{
    if (observer == nullptr) return;
    // When the last observer is gone, members still call parameterChanged, which then finds an
    // empty list and does nothing.
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void IParameterSet::registerWithMembers()
{
    if (m_observers.empty()) return;
    for (CParameter* member : m_members) member->addObserver(this);
}

void IParameterSet::toXml(std::string& text)
{
    SERI::CStringBufferWriter writer(text);
    SERI::CObj2XMLStreamer streamer(&writer);
    streamer.streamComplexType(*this);
    writer.flush();
}

void IParameterSet::parameterChanged(CParameter& changed)
{
    // A callback may add or remove observers, which would invalidate a walk over the live list, so
    // the walk uses a copy. The search in the live list skips an observer that an earlier callback
    // removed; one added meanwhile is first called at the next change.
    const std::vector<CParameter::CParameterCB*> observers = m_observers;
    for (CParameter::CParameterCB* observer : observers) {
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) {
            observer->parameterChanged(changed);
        }
    }
}

}  // namespace PARI
