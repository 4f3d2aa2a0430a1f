/*
 * Turns one layer of a parameter set into a counted list of items and back, and keeps the archive
 * in step when that layer is USER. The count is fixed in rebind(), so writeTo() has to deliver
 * exactly that many items, and readFrom() takes at most the count it holds. Both directions share
 * m_id as the buffer for an item's id. The archive is looked up anew in each pass; while none is
 * installed, the stream alone carries the values.
 */
#include "parameters/PARI/CParameterSetValueStreamer.h"

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/IParameterArchive.h"
#include "parameters/PARI/IParameterSet.h"
#include "parameters/PARI/TraceChannel.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/Serialize.h"

namespace PARI {

namespace {

// True only when all bits of the mask are set; writeTo() accepts either of two flags for its items
// and therefore masks by itself there.
bool hasFlags(std::int32_t id, std::uint32_t flags)
{
    return (CParamInfo::getFlags(id) & flags) == flags;
}

}  // namespace

CParameterSetValueStreamer::CParameterSetValueStreamer(const char* name, IParameterSet* set, std::int32_t layer)
    : ICollectionAttribute(name, 0), m_layer(layer), m_set(set)
{
    rebind(set);
}

void CParameterSetValueStreamer::rebind(IParameterSet* set)
{
    QEL_ASSERT(set != nullptr);
    m_set = set;
    // The count is a snapshot: when members gain or lose a value of the layer afterwards, another
    // rebind() is needed before writing.
    setSize(set->countValues(m_layer));
}

void CParameterSetValueStreamer::writeItem(SERI::IOutputStreamer& streamer, std::int16_t id, const CVariant* value)
{
    m_id = id;
    MMU::CRcPtr<CVariant> held(const_cast<CVariant*>(value));
    CVariant::CStreamer valueStreamer(&held);
    SERI::ISerContext& context = streamer.beginObject();
    SERI::stream(context, "Id", m_id);
    SERI::stream(context, "Value", valueStreamer);
    streamer.endObject();
}

SERI::IOutputStreamer& CParameterSetValueStreamer::writeTo(SERI::IOutputStreamer& streamer)
{
    IParameterArchive* archive = IParameterArchive::find();
    const bool user = m_layer == CParameter::User;
    std::int32_t visited = 0;
    std::int32_t written = 0;
    bool stored = false;
    for (std::size_t i = 0; i < m_set->memberCount() && visited < getSize(); ++i) {
        const CParameter* member = m_set->memberAt(i);
        if (!member->hasLayer(m_layer)) continue;
        ++visited;
        const std::int32_t id = member->getId();
        if ((CParamInfo::getFlags(id) & (CParamInfo::kStoredWithSet | CParamInfo::kInEeprom)) != 0) {
            writeItem(streamer, static_cast<std::int16_t>(id), member->getValue(m_layer, false));
            ++written;
        }
        if (user && archive != nullptr && hasFlags(id, CParamInfo::kInEeprom)) {
            archive->setValue(id, member->getValue(CParameter::Temp, true));
            stored = true;
        }
    }
    // With three members holding the layer and one of them carrying neither flag, the loop above
    // writes two items and one filler follows, which makes up the three of the count.
    for (; written < getSize(); ++written) writeItem(streamer, -1, nullptr);
    // Members without a USER value are passed over by the first loop, so the values to forget need
    // a pass of their own.
    if (user && archive != nullptr) {
        for (std::size_t i = 0; i < m_set->memberCount(); ++i) {
            const CParameter* member = m_set->memberAt(i);
            if (hasFlags(member->getId(), CParamInfo::kInEeprom | CParamInfo::kUserClearable) &&
                !member->hasLayer(CParameter::User)) {
                archive->clearValue(member->getId());
                // A forgotten value is written like a stored one.
                stored = true;
            }
        }
    }
    // One call after both passes, so the archive synchronises once for the whole set and not once
    // per value.
    if (stored) archive->synchronizeEEProm();
    return streamer;
}

SERI::IInputStreamer& CParameterSetValueStreamer::readFrom(SERI::IInputStreamer& streamer)
{
    for (std::int32_t i = 0; i < getSize() && streamer.getState() == SERI::IStreamer::kStateGood; ++i) {
        m_id = -1;
        MMU::CRcPtr<CVariant> value;
        CVariant::CStreamer valueStreamer(&value);
        SERI::ISerContext& context = streamer.beginObject();
        SERI::stream(context, "Id", m_id);
        SERI::stream(context, "Value", valueStreamer);
        streamer.endObject();
        if (streamer.getState() != SERI::IStreamer::kStateGood) break;
        // Fillers end here too: their id -1 belongs to no member.
        CParameter* member = m_set->find(m_id);
        if (member == nullptr) continue;
        // An item of type 0 stands for a layer that holds an empty value.
        if (value.isNull()) value = new CVariant;
        if (!value->fits(member->getType())) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                      "CParameterSetValueStreamer: value of the wrong type for ", member->getName(), ": ",
                      value->getType());
            continue;
        }
        if (m_layer == CParameter::User) {
            member->setUser(value.get());
        } else {
            member->setTemp(value.get());
        }
    }
    // Has to follow the loop, or the stream's items would overwrite the archive's values. It also
    // runs when a bad stream state ended the loop early.
    if (m_layer == CParameter::User) takeArchiveValues(*m_set);
    return streamer;
}

void CParameterSetValueStreamer::takeArchiveValues(IParameterSet& set)
{
    IParameterArchive* archive = IParameterArchive::find();
    if (archive == nullptr) return;
    for (std::size_t i = 0; i < set.memberCount(); ++i) {
        CParameter* member = set.memberAt(i);
        if (!hasFlags(member->getId(), CParamInfo::kInEeprom)) continue;
        const MMU::CRcPtrConst<CVariant> kept = archive->getValue(member->getId());
        // The archive hands out a const value; the member gets a copy of its own, so later changes
        // to it cannot reach the archive.
        if (!kept.isNull()) member->setUser(kept->clone());
    }
}

}  // namespace PARI
