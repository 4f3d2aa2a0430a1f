/*
 * Serves a parameter set to the rest of the program: it takes change, clear, reset, save and load
 * requests, applies them to the set held by m_packer, and announces the results. A change passes
 * the callbacks' filters and the type check, becomes the member's TEMP value, is sent as a
 * message, is reported to the callbacks and may then be saved. Saving turns TEMP into USER before
 * the packer goes to the persistence manager. A set built from a name serves its members only
 * after load(); one built from an existing set does so at once but is never stored.
 */
#include "parameters/PARI/CPublicParamSetPacker.h"

#include <algorithm>
#include <utility>

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParamSetPacker.h"
#include "parameters/PARI/CParameterSetValueStreamer.h"
#include "parameters/PARI/CReadParamSet.h"
#include "parameters/PARI/CRwParamSet.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "parameters/PARI/TraceChannel.h"
#include "persistence/PLAI/CAccessSynch.h"
#include "persistence/PLAI/IPersistenceMGR.h"

namespace PARI {

namespace Level = TCSI::Level;
namespace Category = TCSI::Category;

// The receiving and announcing end of a public set, bound to the thread that built the set;
// every request is a receive event there. Other threads send requests at any time: it is on
// their channels only while it is whole (subscribeRequests once built, off them before it is
// taken apart).
class CPublicParamSetPacker::CParamSetMsgHandler
    : public CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
      public CMsgPARParameterChanged::CMsgPARParameterChangedSender,
      public CMsgPARResetParameterToFactory::CMsgPARResetParameterToFactoryReceiver,
      public CMsgPARClearParameterLayer::CMsgPARClearParameterLayerReceiver,
      public CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver,
      public CMsgPARLoadParameterSettings::CMsgPARLoadParameterSettingsReceiver {
public:
    // These three bases would otherwise join their channels while the handler is still being
    // built, when a request could arrive before m_owner is bound.
    explicit CParamSetMsgHandler(CPublicParamSetPacker& owner)
        : CMsgPARResetParameterToFactory::CMsgPARResetParameterToFactoryReceiver(NotSubscribed{}),
          CMsgPARClearParameterLayer::CMsgPARClearParameterLayerReceiver(NotSubscribed{}),
          CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver(NotSubscribed{}),
          m_owner(owner)
    {
    }
    // Done in this destructor's body because the receiver bases are still complete here; they are
    // destroyed right after it.
    ~CParamSetMsgHandler() override { leaveAll(); }

    void subscribeRequests()
    {
        CMsgPARResetParameterToFactory::CMsgPARResetParameterToFactoryReceiver::subscribe();
        CMsgPARClearParameterLayer::CMsgPARClearParameterLayerReceiver::subscribe();
        CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver::subscribe();
    }

    void receive(const CMsgPARChangeParameter& message) override
    {
        m_owner.handleChangeRequest(message.getParameter().get());
    }
    void receive(const CMsgPARResetParameterToFactory& message) override
    {
        m_owner.handleResetToFactory(message.getAppScope());
    }
    void receive(const CMsgPARClearParameterLayer& message) override { m_owner.handleClearLayer(message.getLayer()); }
    void receive(const CMsgPARSaveParameterSettings&) override { m_owner.save(); }
    void receive(const CMsgPARLoadParameterSettings&) override
    {
        // reload() asserts a persistable set, so the request is dropped here for a set that was
        // built from another one.
        if (m_owner.isPersistable()) m_owner.reload();
    }

    // The change requests of every member id are served from now on.
    void subscribeSet()
    {
        const CRwParamSet& set = m_owner.getParamSet();
        IParameterSet::CIterator it;
        // The loop has no step of its own: getIdAt() moves the iterator on. Ids outside the
        // receiver table get no subscription, so change messages do not reach them this way.
        for (set.begin(it); set.isValid(it);) {
            const std::int32_t id = set.getIdAt(it);
            if (CParamReceiverTable::isTableId(id)) CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(id, true);
        }
    }
    void announceSet() { CMsgPARParameterChanged::CMsgPARParameterChangedSender::sendSet(m_owner.getParamSet()); }
    void announce(const MMU::CRcPtr<CParameter>& member) { CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(member); }

private:
    // Not owned; the owner deletes the handler in its destructor and so outlives it.
    CPublicParamSetPacker& m_owner;
};

CPublicParamSetPacker::CPublicParamSetPackerCB::~CPublicParamSetPackerCB() = default;

// The default lets the request through unchanged. An override may return another parameter, or
// null to drop the request. Each callback receives what the one before it returned, so it has to
// expect null as well.
MMU::CRcPtr<CParameter> CPublicParamSetPacker::CPublicParamSetPackerCB::filterChangeRequest(
    const MMU::CRcPtr<CParameter>& request)
{
    return request;
}

bool CPublicParamSetPacker::CPublicParamSetPackerCB::isClearAllowed(const MMU::CRcPtr<CParameter>&, std::int32_t)
{
    return true;
}

void CPublicParamSetPacker::CPublicParamSetPackerCB::notifyChanged(const MMU::CRcPtr<CParameter>&) {}

bool CPublicParamSetPacker::CPublicParamSetPackerCB::isStoreAllowed()
{
    return true;
}

// The member ids are not known before load(), so only the requests that concern the whole set are
// served from here on.
CPublicParamSetPacker::CPublicParamSetPacker(const std::string& name)
    : m_persistable(true), m_packer(new CParamSetPacker(name)), m_handler(new CParamSetMsgHandler(*this))
{
    m_handler->subscribeRequests();
}

CPublicParamSetPacker::CPublicParamSetPacker(const CRwParamSet& set)
    : m_persistable(false), m_packer(new CParamSetPacker(set)), m_handler(new CParamSetMsgHandler(*this))
{
    m_handler->subscribeRequests();
    m_handler->subscribeSet();
    m_handler->announceSet();
}

CPublicParamSetPacker::~CPublicParamSetPacker()
{
    // The handler goes first: its requests work on the packer, which must still exist until no
    // more of them can come in.
    delete m_handler;
    delete m_packer;
}

CRwParamSet& CPublicParamSetPacker::getParamSet() const
{
    return m_packer->getParamSet();
}

MMU::CRcPtr<CParameter> CPublicParamSetPacker::getParameter(std::int32_t id) const
{
    return m_packer->getParameter(id);
}

// False means that nothing stored was found, not that the set is unusable: it is still completed
// from the archive, subscribed and announced.
bool CPublicParamSetPacker::load()
{
    QEL_ASSERT(m_persistable);
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    const bool loaded = persistence != nullptr && persistence->loadObject(*m_packer);
    // The EEPROM's values win whenever it holds them, also over an import file's defaults
    // (a stored packer took them as it was read).
    CParameterSetValueStreamer::takeArchiveValues(getParamSet());
    if (!loaded) {
        QEL_TRACE(traceChannel(), Level::Warning, Category::Default, "CPublicParamSetPacker ", m_packer->getName(),
                  ": no stored parameter set loaded");
    }
    // Comes after the archive's values are in, so the first announcement already carries the final
    // ones.
    m_handler->subscribeSet();
    m_handler->announceSet();
    return loaded;
}

bool CPublicParamSetPacker::reload()
{
    QEL_ASSERT(m_persistable);
    // Read apart and taken over value by value: the members stay the objects others hold.
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    // Bears the same name, so that the persistence manager finds the same stored object.
    CParamSetPacker stored(m_packer->getName());
    if (persistence == nullptr || !persistence->loadObject(stored)) {
        QEL_TRACE(traceChannel(), Level::Error, Category::In, "CPublicParamSetPacker ", m_packer->getName(),
                  ": the stored settings cannot be loaded; the values stay as they are");
        return false;
    }
    CParameterSetValueStreamer::takeArchiveValues(stored.getParamSet());
    CReadParamSet changed;
    CRwParamSet& set = getParamSet();
    IParameterSet::CIterator it;
    for (MMU::CRcPtr<CParameter> member = set.next(it); !member.isNull(); member = set.next(it)) {
        // A member that the stored set lacks is treated like one stored without USER value: its
        // USER layer is cleared.
        const MMU::CRcPtrConst<CParameter> kept = stored.getParameterRef(member->getId());
        const CVariant* user = kept.isNull() ? nullptr : kept->getValue(CParameter::User, false);
        const CVariant* now = member->getValue(CParameter::User, false);
        // Two absent values are equal, an absent and a present one are not. With USER 5 both
        // stored and current, a member without TEMP is left alone; if it also has TEMP 7, it loses
        // that and is announced.
        const bool same = user == nullptr ? now == nullptr : now != nullptr && *now == *user;
        if (same && !member->hasLayer(CParameter::Temp)) continue;
        member->clearTemp();
        if (user == nullptr) {
            member->clearLayer(CParameter::User);
        } else {
            // The stored value is const and belongs to a packer that ends with this method, hence
            // the copy.
            member->setUser(user->clone());
        }
        changed.addParameter(member.get());
    }
    // The set is its stored state again: nothing for a save to store.
    m_packer->markStored();
    // announceChanged() ends in autoSave(), and a callback told of a change may itself request
    // another one. With the setting at 0 neither leads to a save while the reloaded values are
    // being announced.
    const std::int32_t autoSave = std::exchange(m_autoSave, 0);
    announceChanged(changed);
    m_autoSave = autoSave;
    return true;
}

void CPublicParamSetPacker::addCallback(CPublicParamSetPackerCB* callback)
{
    // A callback is held once, however often it is added, and would otherwise be told of each
    // change twice. It is not owned and has to be removed before it is destroyed. The list must
    // not change while it is being walked, so not from inside a callback.
    if (callback == nullptr || std::find(m_callbacks.begin(), m_callbacks.end(), callback) != m_callbacks.end()) return;
    m_callbacks.push_back(callback);
}

void CPublicParamSetPacker::removeCallback(CPublicParamSetPackerCB* callback)
{
    std::erase(m_callbacks, callback);
}

void CPublicParamSetPacker::applyRequest(const MMU::CRcPtr<CParameter>& request)
{
    handleChangeRequest(request.get());
}

namespace {

// Texts are stored with a 16-bit length.
bool isStorable(const CVariant& value)
{
    constexpr std::size_t longest = 0xFFFF;
    if (value.isString()) return value.getString().size() <= longest;
    if (!value.isStringVector()) return true;
    const std::vector<std::string>& texts = value.getStringVector();
    return std::all_of(texts.begin(), texts.end(), [](const std::string& text) { return text.size() <= longest; });
}

}  // namespace

// Gives back the request itself when nothing needs converting, a converted copy when a scalar fits
// the catalogue type, and null when the change is refused.
MMU::CRcPtr<CParameter> CPublicParamSetPacker::fitToCatalogueType(const MMU::CRcPtr<CParameter>& request) const
{
    const CVariant* value = request->getValue(CParameter::Temp, true);
    const std::uint32_t type = CParamInfo::getType(request->getId());
    if (value != nullptr && !isStorable(*value)) {
        QEL_TRACE(traceChannel(), Level::Error, Category::In, "CPublicParamSetPacker ", m_packer->getName(),
                  ": change of ", request->getName(), " refused, a text longer than 65535 bytes");
        return {};
    }
    // A missing or empty value has no type to compare and goes on as it is.
    if (value == nullptr || value->isEmpty() || value->getType() == type) return request;
    if (value->isScalar() && value->fits(type)) {
        // Any fitting type other than Bool and Long ends in the float branch: a Long 3 accepted
        // for a float parameter becomes 3.0.
        CVariant* converted = type == CVariant::Bool   ? new CVariant(value->getBool())
                              : type == CVariant::Long ? new CVariant(value->getLong())
                                                       : new CVariant(value->getFloat());
        // A filter may have returned an object that it still uses itself, so the new value goes
        // into a copy.
        MMU::CRcPtr<CParameter> copy(request->clone());
        copy->setTemp(converted);
        return copy;
    }
    QEL_TRACE(traceChannel(), Level::Error, Category::In, "CPublicParamSetPacker ", m_packer->getName(),
              ": change of ", request->getName(), " refused, a value of type ", static_cast<std::uint32_t>(value->getType()),
              " for a parameter of type ", type);
    return {};
}

void CPublicParamSetPacker::handleChangeRequest(const CParameter* request)
{
    // Requests without a parameter or for an id outside the set are ignored without a trace.
    if (request == nullptr || !getParamSet().contains(request->getId())) return;
    // The filters work on a copy, so whatever they change does not show in the message or in the
    // caller's object.
    MMU::CRcPtr<CParameter> filtered(request->clone());
    for (CPublicParamSetPackerCB* callback : m_callbacks) filtered = callback->filterChangeRequest(filtered);
    if (filtered.isNull()) return;
    // Checked after the filters, because they can put in a value of another type or a longer text.
    filtered = fitToCatalogueType(filtered);
    if (filtered.isNull()) return;
    const MMU::CRcPtr<CParameter> member = m_packer->applyTemp(filtered.get());
    if (member.isNull()) return;
    m_handler->announce(member);
    // Comes before autoSave(), so the callbacks still see the new value as TEMP; a save would
    // already have moved it to USER.
    notifyChanged(member);
    autoSave();
}

void CPublicParamSetPacker::handleClearLayer(std::int32_t layer)
{
    if (layer != CParameter::User && layer != CParameter::Temp) {
        QEL_TRACE(traceChannel(), Level::Error, Category::In, "CPublicParamSetPacker ", m_packer->getName(),
                  ": clear of layer ", layer, " refused, only 1 (USER) and 2 (TEMP) can be cleared");
        return;
    }
    CReadParamSet cleared;
    CRwParamSet& set = getParamSet();
    IParameterSet::CIterator it;
    for (MMU::CRcPtr<CParameter> member = set.next(it); !member.isNull(); member = set.next(it)) {
        // Members that hold nothing in the layer are left out, so they are neither put to the
        // callbacks nor announced.
        if (!member->hasLayer(layer)) continue;
        // One refusal is enough to keep the value, and the callbacks after it are not asked.
        // Without callbacks the clear is allowed.
        const bool allowed = std::all_of(m_callbacks.begin(), m_callbacks.end(), [&](CPublicParamSetPackerCB* callback) {
            return callback->isClearAllowed(member, layer);
        });
        if (!allowed) continue;
        m_packer->clearLayerOf(member->getId(), layer);
        cleared.addParameter(member.get());
    }
    announceChanged(cleared);
}

// Unlike a cleared layer, a reset is stored at once, whatever the auto-save setting, and
// isClearAllowed() is not asked here. If the store fails, the packer is marked as changed, so the
// auto-save at the end of announceChanged() can try again.
void CPublicParamSetPacker::handleResetToFactory(std::int32_t scope)
{
    CReadParamSet cleared;
    m_packer->resetToFactory(cleared, static_cast<std::uint32_t>(scope));
    if (cleared.size() == 0) return;
    if (isStoreAllowed()) store();
    announceChanged(cleared);
}

// Sends all the messages before the first callback runs, so a callback that reacts with a change
// of its own does so after the whole batch is out. The auto-save comes once at the end, not per
// member.
void CPublicParamSetPacker::announceChanged(const IParameterSet& changed)
{
    if (changed.size() == 0) return;
    IParameterSet::CIterator it;
    for (changed.begin(it); changed.isValid(it);) {
        // getAt() moves the iterator on. The cast is needed because the collection hands out const
        // parameters, while the message and the callbacks take plain ones.
        m_handler->announce(MMU::CRcPtr<CParameter>(const_cast<CParameter*>(changed.getAt(it).get())));
    }
    for (changed.begin(it); changed.isValid(it);) {
        notifyChanged(MMU::CRcPtr<CParameter>(const_cast<CParameter*>(changed.getAt(it).get())));
    }
    autoSave();
}

void CPublicParamSetPacker::notifyChanged(const MMU::CRcPtr<CParameter>& member)
{
    for (CPublicParamSetPackerCB* callback : m_callbacks) callback->notifyChanged(member);
}

void CPublicParamSetPacker::autoSave()
{
    if (m_autoSave != 0) save();
}

// True also covers the cases where nothing was written: an unchanged set, and one whose store is
// not allowed. In the latter the TEMP values have still become USER values.
bool CPublicParamSetPacker::save()
{
    if (!m_packer->isChanged()) return true;
    CReadParamSet committed;
    m_packer->commitTempToUser(committed);
    CReadParamSet cleared;
    // Must follow the commit; cleared earlier, the TEMP values would be lost before USER could
    // take them.
    m_packer->clearLayer(CParameter::Temp, cleared);
    return !isStoreAllowed() || store();
}

bool CPublicParamSetPacker::isStoreAllowed()
{
    // Decides before any callback is asked; after that a single refusal forbids the store.
    if (!m_persistable) return false;
    for (CPublicParamSetPackerCB* callback : m_callbacks) {
        if (!callback->isStoreAllowed()) return false;
    }
    return true;
}

bool CPublicParamSetPacker::store()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    // Starting from failure sends a missing persistence manager down the same path as a failed
    // store.
    std::int32_t status = PLAI::IReceiveDataCB::kStatusFailed;
    if (persistence != nullptr) {
        PLAI::CAccessSynch synch;
        persistence->storeObject(*m_packer, synch);
        // Blocks the calling thread until the store has reported its result. Since synch lives
        // only in this block, it must not be left before that.
        status = synch.wait();
    }
    if (status == PLAI::IReceiveDataCB::kStatusDone) return true;
    // By now save() has moved TEMP to USER, so without this mark the next save would find nothing
    // changed and skip the store.
    m_packer->markChanged();
    QEL_TRACE(traceChannel(), Level::Error, Category::Out, "CPublicParamSetPacker ", m_packer->getName(),
              persistence == nullptr ? ": not stored, there is no persistence manager" : ": store failed");
    return false;
}

}  // namespace PARI
