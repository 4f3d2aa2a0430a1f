/*
 * Keeps the list of sewn patterns in memory and in one file. The list is read lazily: load runs
 * from getMax, addPattern and locatePattern and does nothing once entries exist. addPattern puts
 * an entry in front, takes the current settings into it and rewrites the file. Choosing runs in
 * two steps: setValue arms m_restoreDone and asks the control for the pattern, and
 * restoreSelectedSettings later sends the stored settings once. m_entries holds raw pointers, each
 * with one counted reference that must be released when the entry leaves the list.
 */
#include "ui/UICSew/CUICSewModelHistory.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParameterEEPromArchive.h"
#include "persistence/FSAI/FileBytes.h"
#include "persistence/PCC/CCatalogNode.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/Serialize.h"
#include "ui/UICSew/TraceChannel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"

namespace UICSew {

namespace {

using PARI::CParameter;
using HistoryParameterPtr = MMU::CRcPtr<CParameter>;

constexpr std::int32_t kHistoryNumberPar = 43;
constexpr std::int32_t kHistoryThumbnailPar = 44;
constexpr std::int32_t kHistoryObjectIdPar = 45;
constexpr std::int32_t kHistoryFamilyIndexPar = 203;
constexpr std::int32_t kHistoryEntryIds[] = {kHistoryNumberPar, kHistoryThumbnailPar, kHistoryObjectIdPar, 116, 120};

// Gives null both for a missing parameter and for one without a value, so callers need a single
// test. The flag true asks for a value at all, while captureSettings passes false to see only the
// user's change.
const PARI::CVariant* historyValueOf(const CParameter* parameter)
{
    if (parameter == nullptr || parameter->isLayerEmpty(CParameter::Temp, true)) return nullptr;
    return parameter->getValue(CParameter::Temp, true);
}

// Two missing parameters do not count as equal, so an entry without an object id is not taken for
// the pattern being added.
bool historySameValue(const CParameter* a, const CParameter* b)
{
    return a != nullptr && b != nullptr && *a == *b;
}

// The value collection of a history file: written as the parameter archive writes a set, read
// into new parameters (TEMP) up to the first item of an id the catalogue does not know, which
// ends the reading with the stream bad.
class CHistoryValues : public PARI::CParameterEEPromArchive::CValueStreamer {
public:
    CHistoryValues(const char* name, PARI::CRwParamSet& set) : CValueStreamer(name, set), m_set(set) {}

    // Reads one record per turn in the order Id, type, value. A bad stream state set here also
    // ends the entry loop in fromBytes, which works on the same streamer.
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override
    {
        for (std::int32_t i = 0; i < getSize() && streamer.getState() == SERI::IStreamer::kStateGood; ++i) {
            SERI::ISerContext& context = streamer.beginObject();
            std::int16_t id = 0;
            SERI::stream(context, "Id", id);
            MMU::CRcPtr<PARI::CVariant> value;
            PARI::CVariant::CStreamer fields(&value);
            fields.streamFields(context, &streamer);
            streamer.endObject();
            // Tested before the id is used, because a record cut short may leave id at 0 or the
            // value incomplete.
            if (streamer.getState() != SERI::IStreamer::kStateGood) break;
            if (!PARI::CParamInfo::exists(id)) {
                QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::In, "No valid ParamId: ", id, ". Stop!");
                streamer.setState(SERI::IStreamer::kStateBadFormat);
                break;
            }
            // A value of another type than the catalogue's is left out.
            if (!value.isNull() && !value->fits(PARI::CParamInfo::getType(id))) {
                QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::In, "CUICSewModelHistory: value of the wrong type for ",
                          id, ". Skipped!");
                // The whole record has been consumed by now, so the stream already stands at the
                // next one and reading can go on.
                continue;
            }
            HistoryParameterPtr member(new CParameter(id));
            if (!value.isNull()) member->setTemp(value.get());
            // Removing first makes the last record win when an id occurs twice.
            m_set.remove(id);
            m_set.addShared(member);
        }
        return streamer;
    }

private:
    PARI::CRwParamSet& m_set;
};

// Copies clones, so that the target does not share parameter objects with the source. A member
// already in the target under the same id is replaced.
void historyCopyClones(const PARI::IParameterSet& from, PARI::CRwParamSet& to)
{
    PARI::IParameterSet::CIterator it;
    // The loop has no step of its own; getAt has to move the iterator on.
    for (from.begin(it); from.isValid(it);) {
        const MMU::CRcPtrConst<CParameter> member = from.getAt(it);
        if (member.isNull()) continue;
        to.remove(member->getId());
        to.addParameter(member->clone());
    }
}

}  // namespace

// --- entries --------------------------------------------------------------------------------

CUICSewModelHistory::CHistoryItem::CHistoryItem(const CSewHistorySelection& control, const PARI::IParameterSet& source,
                                                const PARI::IParameterSet* settings)
    : m_selectionAllowed(control.selectionAllowed)
{
    // Only these five ids are taken over, whatever else the source holds, and those without a
    // value are left out. A later lookup by id can therefore give null.
    for (const std::int32_t id : kHistoryEntryIds) {
        const MMU::CRcPtrConst<CParameter> member = source.getById(id);
        if (historyValueOf(member.get()) != nullptr) m_entryValues.addParameter(member->clone());
    }
    // Settings come along when an entry is read from the file. A newly sewn pattern passes null,
    // and addPattern fills them through captureSettings.
    if (settings != nullptr) historyCopyClones(*settings, m_historyValues);
    const HistoryParameterPtr objectId = m_entryValues.getParameter(kHistoryObjectIdPar);
    // The number is kept apart for the comparison in locatePattern; it stays 0 when 45 is missing
    // or not scalar.
    if (const PARI::CVariant* value = historyValueOf(objectId.get()); value != nullptr && value->isScalar()) m_objectId = value->getLong();
}

CUICSewModelHistory::CHistoryItem::~CHistoryItem() = default;

// The text is made on the first call and kept, so a later change to entry value 43 would not show.
// A float 2.5 gives "2.50" and an integer 17 gives "17".
UIF::IUIFTextProvider* CUICSewModelHistory::CHistoryItem::getValueTextProvider()
{
    if (!m_text.isNull()) return m_text.get();
    char text[100] = {};
    const HistoryParameterPtr number = m_entryValues.getParameter(kHistoryNumberPar);
    if (const PARI::CVariant* value = historyValueOf(number.get())) {
        if (value->isFloat()) {
            std::snprintf(text, sizeof text, "%.2f", double(value->getFloat()));
        } else if (value->isScalar()) {
            std::snprintf(text, sizeof text, "%d", int(value->getLong()));
        } else if (value->isString()) {
            std::snprintf(text, sizeof text, "%.99s", value->getString().c_str());
        }
    }
    // Without a usable value the provider gets null instead of an empty text.
    m_text = new UIF::CUIFSimpleTextProvider(text[0] != '\0' ? text : nullptr, true);
    return m_text.get();
}

UIF::IUIFBitmapProvider* CUICSewModelHistory::CHistoryItem::getBitmapProvider()
{
    if (m_bitmapMade) return m_bitmap.get();
    // Set before the value is examined, because null is a valid result: an entry without picture
    // bytes is looked at once, not on each call.
    m_bitmapMade = true;
    const HistoryParameterPtr thumbnail = m_entryValues.getParameter(kHistoryThumbnailPar);
    const PARI::CVariant* value = historyValueOf(thumbnail.get());
    if (value == nullptr || !value->isByteArray()) return nullptr;
    m_bitmap = new UIF::CUIFStreamedBitmapProvider;
    m_bitmap->setTransparentColor(255, 255, 255);
    m_bitmap->initFromStream(value->getByteArray().getConstData(), value->getByteArray().getSize());
    return m_bitmap.get();
}

// Asks the control afresh on each call and does not look at m_matches; the filter result is read
// through matchesFilter.
bool CUICSewModelHistory::CHistoryItem::isEnabled()
{
    return m_selectionAllowed();
}

void CUICSewModelHistory::CHistoryItem::setEnabled(bool enabled)
{
    if (m_matches == enabled) return;
    m_matches = enabled;
    notifyAll();
}

// Rebuilds the settings from the last announced parameters. Clearing first drops a setting that
// the user has taken back since the previous capture.
void CUICSewModelHistory::CHistoryItem::captureSettings()
{
    m_historyValues.clear();
    for (const std::int32_t id : historyParameterIds()) {
        const MMU::CRcPtrConst<CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(id);
        if (last.isNull()) continue;
        // Only what the user changed counts; the family index whenever it has a value.
        const bool counts = id == kHistoryFamilyIndexPar ? !last->isLayerEmpty(CParameter::Temp, true)
                                                  : !last->isLayerEmpty(CParameter::Temp, false);
        if (counts) m_historyValues.addParameter(last->clone());
    }
}

// --- the history ----------------------------------------------------------------------------

const std::vector<std::int32_t>& CUICSewModelHistory::historyParameterIds()
{
    // captureSettings stores exactly these ids, so a new setting has to be listed here to be
    // remembered and restored.
    static const std::vector<std::int32_t> ids = {12,  13,  14,  23,  34,  37,  128, 167, 183, 203,
                                                  213, 214, 215, 216, 302, 303, 304, 334, 395, 408};
    return ids;
}

bool CUICSewModelHistory::isHistoryParameter(std::int32_t id)
{
    const std::vector<std::int32_t>& ids = historyParameterIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

CUICSewModelHistory::CUICSewModelHistory(CSewHistorySelection control) : m_control(std::move(control))
{
    // Checks the member, since control has been moved from by now.
    QEL_ASSERT(m_control.selectionAllowed && m_control.selectByKey);
}

CUICSewModelHistory::~CUICSewModelHistory()
{
    releaseEntries();
    // Reset before notifying, so that a callback reading getValue gets -1 and not the index of a
    // released entry.
    m_selected = -1;
    notifyAll();
}

void CUICSewModelHistory::releaseEntries()
{
    std::vector<CHistoryItem*> entries;
    // The list is emptied before the first release, so code run by a release finds no entry that
    // is about to go.
    entries.swap(m_entries);
    for (CHistoryItem* entry : entries) entry->release();
}

// Gives null outside the list, so m_selected can be passed as it is, including -1.
CUICSewModelHistory::CHistoryItem* CUICSewModelHistory::getEntry(std::int32_t index) const
{
    if (index < 0 || index >= std::int32_t(m_entries.size())) return nullptr;
    return m_entries[std::size_t(index)];
}

// May read the file and notify on the way. Three entries give 2, an empty list gives -1.
float CUICSewModelHistory::getMax()
{
    load();
    return float(m_entries.size()) - 1.0f;
}

UIF::CUIFPresentationModel* CUICSewModelHistory::getItemModel(float value)
{
    // Tested before the conversion, which cuts towards zero: -0.5 would otherwise become index 0.
    if (value < 0.0f) return nullptr;
    return getEntry(std::int32_t(value));
}

// The index is stored even when no entry has it; then no pattern is selected and no restore is
// armed.
void CUICSewModelHistory::setValue(float value)
{
    m_selected = std::int32_t(value);
    if (CHistoryItem* entry = getEntry(m_selected)) {
        // Armed before selectByKey, because the control may load the pattern, and ask for the
        // settings, within that call.
        m_restoreDone = false;
        m_control.selectByKey(entry->getEntryValues().getParameter(kHistoryObjectIdPar));
    }
    notifyAll();
}

// A negative capacity counts as 0. Lowering it does not shorten the list at once; the surplus goes
// when addPattern next inserts or moves an entry.
void CUICSewModelHistory::setCapacity(std::int32_t capacity)
{
    m_capacity = std::max<std::int32_t>(0, capacity);
}

// A list that already has entries also gives false, so false does not mean that the history is
// empty. After a failed read the list stays empty and the next call tries the file again.
bool CUICSewModelHistory::load()
{
    if (!m_entries.empty() || m_capacity == 0) return false;
    std::string bytes;
    if (!FSAI::readFileBytes(m_fileName, bytes, kMaxFileBytes)) return false;
    fromBytes(bytes);
    notifyAll();
    return !m_entries.empty();
}

// Appends to m_entries without clearing it, so the caller must start from an empty list, as load
// does. With another version nothing is added.
void CUICSewModelHistory::fromBytes(const std::string& bytes)
{
    SERI::CBinaryBufferReader reader(bytes.data(), std::int32_t(bytes.size()));
    SERI::CByteStream2Obj streamer(&reader);
    std::int32_t version = 0;
    streamer.readLong(version);
    if (streamer.getState() != SERI::IStreamer::kStateGood || version != kVersion) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "CUICSewModelHistory: ", m_fileName,
                  " has version ", version, "; not read");
        return;
    }
    std::int32_t count = 0;
    streamer.readLong(count);
    // With 50 entries in the file and a capacity of 20, the first 20 are read, which are the most
    // recent. A negative count reads none.
    count = std::min(count, m_capacity);
    for (std::int32_t i = 0; i < count && streamer.getState() == SERI::IStreamer::kStateGood; ++i) {
        PARI::CRwParamSet entryValues;
        PARI::CRwParamSet historyValues;
        CHistoryValues entryStreamer("EntryValues", entryValues);
        // Both collections must be read in the order in which toBytes writes them, as nothing in
        // the binary stream names them.
        streamer.streamCollection(entryStreamer);
        CHistoryValues historyStreamer("HistoryValues", historyValues);
        streamer.streamCollection(historyStreamer);
        auto* entry = new CHistoryItem(m_control, entryValues, &historyValues);
        // The reference held by the list, given back by releaseEntries or when addPattern drops
        // the entry.
        entry->addRef();
        m_entries.push_back(entry);
    }
}

// Mirrors fromBytes, so any change of layout has to be made in both, with a new kVersion. An empty
// list still gives the version and a count of 0, which is 8 bytes.
std::string CUICSewModelHistory::toBytes() const
{
    std::string bytes;
    SERI::CBinaryBufferWriter writer(bytes);
    SERI::CObj2ByteStream streamer(&writer);
    streamer.writeLong(kVersion);
    streamer.writeLong(std::int32_t(m_entries.size()));
    for (CHistoryItem* entry : m_entries) {
        PARI::CRwParamSet entryValues(entry->getEntryValues());
        CHistoryValues entryStreamer("EntryValues", entryValues);
        streamer.streamCollection(entryStreamer);
        PARI::CRwParamSet historyValues(entry->getHistoryValues());
        CHistoryValues historyStreamer("HistoryValues", historyValues);
        streamer.streamCollection(historyStreamer);
    }
    // The text is filled through the writer, so it has to be flushed before bytes is returned.
    writer.flush();
    return bytes;
}

// A failure leaves the list in memory as it is, and the next addPattern writes it again.
bool CUICSewModelHistory::save()
{
    // A crash while writing leaves the old file: the new one replaces it only when complete.
    if (FSAI::replaceFileBytes(m_fileName, toBytes())) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Out, "CUICSewModelHistory: ", m_fileName, " not written");
    return false;
}

void CUICSewModelHistory::addPattern(const CConstNodePtr& node)
{
    // Must come first: otherwise the save below would replace the stored history by the new entry
    // alone.
    load();
    if (node.isNull() || m_capacity == 0) return;
    const HistoryParameterPtr key = node->getProperty(kHistoryObjectIdPar);
    // The object id is what tells patterns apart, so a node without one is not recorded.
    if (historyValueOf(key.get()) == nullptr) return;
    auto match = std::find_if(m_entries.begin(), m_entries.end(), [&](CHistoryItem* entry) {
        return historySameValue(entry->getEntryValues().getParameter(kHistoryObjectIdPar).get(), key.get());
    });
    // Sewing the most recent pattern again only refreshes its settings; order and selection stay,
    // so nobody is notified. The second test covers the empty list, where begin equals end.
    if (match == m_entries.begin() && match != m_entries.end()) {
        (*match)->captureSettings();
        save();
        return;
    }
    CHistoryItem* entry = nullptr;
    if (match != m_entries.end()) {
        entry = *match;
        // Only the pointer is taken out; its reference moves along to the front. Adding C to A, B,
        // C gives C, A, B, and C keeps the entry values it was first stored with.
        m_entries.erase(match);
    } else {
        entry = new CHistoryItem(m_control, node->getProperties(), nullptr);
        entry->addRef();
    }
    m_entries.insert(m_entries.begin(), entry);
    entry->captureSettings();
    // With capacity 3, adding D to A, B, C gives D, A, B and releases C. It is a loop because
    // setCapacity may have lowered the limit by more than one.
    while (std::int32_t(m_entries.size()) > m_capacity) {
        m_entries.back()->release();
        m_entries.pop_back();
    }
    m_selected = 0;
    notifyAll();
    save();
}

// Follows a pattern chosen elsewhere: it moves the selection without calling selectByKey. The
// selection becomes -1 when the node is null, has no scalar object id or is not in the list. An
// armed restore stays armed.
void CUICSewModelHistory::locatePattern(const CConstNodePtr& node)
{
    load();
    m_selected = -1;
    if (!node.isNull()) {
        const HistoryParameterPtr key = node->getProperty(kHistoryObjectIdPar);
        if (const PARI::CVariant* value = historyValueOf(key.get()); value != nullptr && value->isScalar()) {
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                if (m_entries[i]->getObjectId() == value->getLong()) {
                    m_selected = std::int32_t(i);
                    break;
                }
            }
        }
    }
    notifyAll();
}

void CUICSewModelHistory::restoreSelectedSettings(const CConstNodePtr&)
{
    if (m_restoreDone) return;
    // Cleared for good before anything is sent, so a call arriving during the sending does not
    // start over. Patterns loaded without a preceding setValue find the flag true and get no
    // stored settings.
    m_restoreDone = true;
    if (CHistoryItem* entry = getEntry(m_selected)) {
        PARI::IParameterSet::CIterator it;
        PARI::CRwParamSet& values = entry->getHistoryValues();
        for (HistoryParameterPtr member = values.next(it); !member.isNull(); member = values.next(it)) send(member);
    }
}

// Changes one condition of the filter: a parameter with a value replaces the condition of its id,
// one without a value removes it, and null removes them all. Each entry is then judged anew.
void CUICSewModelHistory::setFilterParameter(const MMU::CRcPtr<PARI::CParameter>& parameter)
{
    if (parameter.isNull()) {
        m_filter.clear();
    } else if (historyValueOf(parameter.get()) != nullptr) {
        m_filter.remove(parameter->getId());
        m_filter.addParameter(parameter->clone());
    } else {
        m_filter.remove(parameter->getId());
    }
    for (CHistoryItem* entry : m_entries) entry->setEnabled(matches(*entry));
    notifyAll();
}

// All conditions must hold, and an empty filter accepts every entry. A condition on an id that the
// entry does not hold is passed over and rejects nothing.
bool CUICSewModelHistory::matches(CHistoryItem& entry)
{
    PARI::IParameterSet::CIterator it;
    for (m_filter.begin(it); m_filter.isValid(it);) {
        const MMU::CRcPtrConst<CParameter> condition = m_filter.getAt(it);
        if (condition.isNull()) continue;
        const HistoryParameterPtr own = entry.getEntryValues().getParameter(condition->getId());
        if (own.isNull()) continue;
        // For the picture only the presence of a value is compared, not the bytes.
        if (condition->getId() == kHistoryThumbnailPar) {
            if ((historyValueOf(condition.get()) != nullptr) != (historyValueOf(own.get()) != nullptr)) return false;
        } else if (!historySameValue(own.get(), condition.get())) {
            return false;
        }
    }
    return true;
}

}  // namespace UICSew
