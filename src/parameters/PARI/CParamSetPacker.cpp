/*
 * Streams a parameter set together with its run-time values and passes parameter operations on to
 * that set. The packer owns the set and a reference object that leads back to it, and both are
 * made together or, in the default constructor, not at all. It observes its own set, so a change
 * reported there raises the changed flag, which streaming lowers again. Reading and writing share
 * one template, so both directions keep the same order of elements.
 */
#include "parameters/PARI/CParamSetPacker.h"

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CParameterSetValueStreamer.h"
#include "parameters/PARI/CReadParamSet.h"
#include "parameters/PARI/CRwParamSet.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/ISerContext.h"

namespace PARI {

namespace {

// The configuration dialect while it is read (1) or written (2).
bool isConfigurationDialect(SERI::ISerContext& context)
{
    return context.getFormat() == 1 || context.getFormat() == 2;
}

}  // namespace

CParamSetPacker::CParameterRef::CParameterRef(CParamSetPacker* packer)
    : IReference("ParameterRef", "ParameterSet"), m_packer(packer)
{
    QEL_ASSERT(packer != nullptr);
}

SERI::IComplexType* CParamSetPacker::CParameterRef::getObject() const
{
    return m_packer->m_set;
}

SERI::IComplexType* CParamSetPacker::CParameterRef::getObjectForReading()
{
    return m_packer->m_set;
}

void CParamSetPacker::CParameterRef::setObject(SERI::IComplexType* object)
{
    QEL_ASSERT(object == m_packer->m_set);
}

CParamSetPacker::CParamSetPacker(const std::string& name) : m_name(name), m_set(new CRwParamSet)
{
    QEL_ASSERT(m_set != nullptr);
    m_set->addObserver(this);
    m_reference = new CParameterRef(this);
}

// The name stays empty, so getName answers an empty string.
CParamSetPacker::CParamSetPacker(const CRwParamSet& set) : m_set(new CRwParamSet(set))
{
    QEL_ASSERT(m_set != nullptr);
    m_set->addObserver(this);
    m_reference = new CParameterRef(this);
}

CParamSetPacker::CParamSetPacker() = default;

CParamSetPacker::~CParamSetPacker()
{
    // The reference goes first, since it reaches the set through the packer. The packer then
    // leaves the set's observers before it deletes the set.
    delete m_reference;
    if (m_set != nullptr) {
        m_set->removeObserver(this);
        delete m_set;
    }
}

template <class Streamer>
void CParamSetPacker::streamContent(Streamer& streamer)
{
    SERI::ISerContext& context = streamer.beginObject();
    // Dialects 1 and 2 nest the whole set. The others get the reference, then the referenced
    // objects, then the TEMP and USER values; the set comes before the values that belong to it.
    // Without a set only an empty object is streamed.
    if (m_set != nullptr && isConfigurationDialect(context)) {
        streamer.streamComplexType(*m_set);
    } else if (m_set != nullptr) {
        serialize(context);
        streamer.streamReferences();
        CParameterSetValueStreamer temp("Temp", m_set, CParameter::Temp);
        context.streamCollection(temp);
        CParameterSetValueStreamer user("User", m_set, CParameter::User);
        context.streamCollection(user);
    }
    streamer.endObject();
    // Lowered last, so that changes reported while the values are being read do not leave the
    // packer marked as changed.
    m_changed = false;
}

SERI::IInputStreamer& CParamSetPacker::readFrom(SERI::IInputStreamer& streamer)
{
    streamContent(streamer);
    return streamer;
}

SERI::IOutputStreamer& CParamSetPacker::writeTo(SERI::IOutputStreamer& streamer)
{
    // The set's object id is taken over just before writing, so the reference names the id the set
    // has now.
    if (m_reference != nullptr) m_reference->setReferencedId(m_set->getObjectId());
    streamContent(streamer);
    return streamer;
}

void CParamSetPacker::serialize(SERI::ISerContext& context)
{
    // A default-constructed packer has no reference and streams nothing here.
    if (m_reference == nullptr) return;
    SERI::CComplexAttribute reference("ParameterSetRef", m_reference);
    context.streamComplexAttribute(reference);
}

CRwParamSet& CParamSetPacker::getParamSet() const
{
    QEL_ASSERT(m_set != nullptr);
    return *m_set;
}

MMU::CRcPtr<CParameter> CParamSetPacker::getParameter(std::int32_t id) const
{
    return getParamSet().getParameter(id);
}

MMU::CRcPtrConst<CParameter> CParamSetPacker::getParameterRef(std::int32_t id) const
{
    return getParamSet().getById(id);
}

MMU::CRcPtr<CParameter> CParamSetPacker::applyTemp(const CParameter* request)
{
    return getParamSet().applyTemp(request);
}

void CParamSetPacker::applyTempCollect(const IParameterSet& requests, CReadParamSet& result)
{
    getParamSet().applyTempCollect(requests, result);
}

void CParamSetPacker::incrementTempInto(const CParameter* increment, CReadParamSet& result)
{
    const MMU::CRcPtr<CParameter> member = getParamSet().incrementTemp(increment);
    // An increment that yields no member adds nothing to the result.
    if (!member.isNull()) result.addParameter(member.get());
}

void CParamSetPacker::incrementTempAllInto(const IParameterSet& increments, CReadParamSet& result)
{
    IParameterSet::CIterator it;
    for (increments.begin(it); increments.isValid(it);) incrementTempInto(increments.getAt(it).get(), result);
}

void CParamSetPacker::clearLayer(std::int32_t layer, CReadParamSet& result)
{
    // The id -1 stands for every member.
    getParamSet().clearLayerOfId(layer, result, -1);
}

MMU::CRcPtr<CParameter> CParamSetPacker::clearLayerOf(std::int32_t id, std::int32_t layer)
{
    MMU::CRcPtr<CParameter> member = getParamSet().getParameter(id);
    // The outcome of the clearing is not passed on: the member comes back even when its layer was
    // already empty or may not be cleared. The Default layer is a failed check in CParameter.
    if (!member.isNull()) member->clearLayer(layer);
    return member;
}

void CParamSetPacker::resetToFactory(IParameterSet& result, std::uint32_t scopeMask)
{
    getParamSet().clearLayer(CParameter::Temp, result, scopeMask);
    getParamSet().clearLayer(CParameter::User, result, scopeMask);
}

void CParamSetPacker::commitTempToUser(CReadParamSet& result)
{
    getParamSet().commitTempToUser(result);
}

SERI::IComplexType* CParamSetPacker::getTarget(bool packer)
{
    return packer ? static_cast<SERI::IComplexType*>(this) : m_set;
}

void CParamSetPacker::addObserver(CParameter::CParameterCB* observer)
{
    // The observer is registered with the set, not with the packer. Without a set the call does
    // nothing, unlike the operations that go through getParamSet.
    if (m_set != nullptr) m_set->addObserver(observer);
}

void CParamSetPacker::removeObserver(CParameter::CParameterCB* observer)
{
    if (m_set != nullptr) m_set->removeObserver(observer);
}

void CParamSetPacker::parameterChanged(CParameter&)
{
    // Which parameter changed does not matter, as the packer is stored as a whole.
    m_changed = true;
}

}  // namespace PARI
