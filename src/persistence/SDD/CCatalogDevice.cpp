/*
 * Serves a storage device's catalogue tree on the device's thread: a public call wraps its work in
 * an evSDDRequest, rootTakeEvent() runs it, and the client is answered by callback. Changes pass
 * through addNode(), removeNode() or applyProperties() with CUndo, which keep the tree, the stored
 * content and the saved catalogue in step and roll back when a step fails. Helpers that take a
 * client and return null or false have already answered it through refuse(), so their caller just
 * returns. endRequests() shuts new requests out and waits for open ones before the tree is
 * emptied. CRegisteredDevices holds devices from registration until they are taken down.
 */
#include "persistence/SDD/CCatalogDevice.h"

#include <algorithm>
#include <set>

#include "framework/OXF/OMEvent.h"
#include "framework/TCSI/Assertion.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "persistence/PCC/IChildNodeFactory.h"
#include "persistence/SDD/TraceChannel.h"
#include "persistence/SDDI/CEntryProperties.h"
#include "persistence/SDDI/IDeviceMGR.h"
#include "persistence/SDDI/ILogicDeviceClientCB.h"

namespace SDD {

// Carries one piece of work to the device's thread. It stays counted in m_openRequests from
// request() until its destructor runs, whether the work ran or was dropped.
struct CCatalogDevice::evSDDRequest : OXF::OMEventOf<5104> {
    evSDDRequest(CCatalogDevice& device, SDDI::ILogicDeviceClientCB* client, CWork work)
        : device(device), client(client), work(std::move(work))
    {
    }
    // An undelivered request (the device ended first) is answered with an error.
    ~evSDDRequest() override
    {
        if (!served && client != nullptr) client->logicDeviceError();
        // Comes after the error callback: once the count reaches 0, endRequests() may return on
        // another thread and the device may be destroyed.
        device.requestEnded();
    }

    CCatalogDevice& device;
    SDDI::ILogicDeviceClientCB* client;
    CWork work;
    // Set just before the work runs. From then on the work owes the client its answer, and the
    // destructor must not send a second one.
    bool served = false;
};

namespace {

using CNodePtr = PCC::CCatalogFolder::CNodePtr;

// Collects the object ids of the nodes of a tree.
void collectIds(const PCC::CCatalogNode& node, std::set<std::uint16_t>& ids)
{
    ids.insert(node.getObjectId());
    if (!node.isFolder()) return;
    const auto& folder = static_cast<const PCC::CCatalogFolder&>(node);
    PCC::CCatalogFolder::CIterator it = folder.getIterator();
    while (it.hasNext()) collectIds(*folder.nextChild(it).get(), ids);
}

// Whether a node of the tree has the name.
bool holdsName(const PCC::CCatalogNode& node, const std::string& name)
{
    // The starting node is tested too, so a search from the root also matches the device's own
    // name.
    if (node.getName() == name) return true;
    if (!node.isFolder()) return false;
    const auto& folder = static_cast<const PCC::CCatalogFolder&>(node);
    PCC::CCatalogFolder::CIterator it = folder.getIterator();
    while (it.hasNext()) {
        if (holdsName(*folder.nextChild(it).get(), name)) return true;
    }
    return false;
}

// A clone to keep of a property handed in.
MMU::CRcPtr<PARI::CParameter> keptCopy(const PARI::CParameter& property)
{
    // The tree keeps clones, so a client that later alters its own parameter does not change the
    // node with it.
    return MMU::CRcPtr<PARI::CParameter>(property.clone());
}

// Sets present to tell a set without a name from one with an unusable name. A value that is
// missing or not a string gives an empty text with present true, which nameRefusal() then turns
// down.
std::string nameIn(const SDDI::CEntryProperties& properties, bool& present)
{
    const MMU::CRcPtrConst<PARI::CParameter> name = properties.getSet().getById(PCC::kNodeName);
    present = !name.isNull();
    if (!present) return {};
    const PARI::CVariant* value = name->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->isString() ? value->getString() : std::string();
}

}  // namespace

// The root takes its name from m_name because the parameter has been moved from by then; this
// needs m_name to be declared before m_root.
CCatalogDevice::CCatalogDevice(std::string name, OXF::OMThread* thread)
    : OMReactive(thread), m_name(std::move(name)), m_root(new PCC::CCatalogFolder(m_name))
{
}

CCatalogDevice::~CCatalogDevice()
{
    endRequests();
}

// Returns null for a usable name, otherwise the end of the sentence that usableName() begins with
// the name itself.
const char* CCatalogDevice::nameRefusal(const std::string& name)
{
    if (name.empty()) return "is empty";
    // The limit counts bytes, not characters: 255 bytes pass and 256 do not, so 128 two-byte UTF-8
    // letters are already too many.
    if (name.size() > 255) return "is longer than 255 bytes";
    // This also shuts out "." and "..", which a path would read as folders.
    if (name[0] == '.') return "begins with a dot";
    for (const char c : name) {
        if (c == '/' || c == '\\') return "holds a folder separator";
        if (c == ':') return "holds a drive mark";
        if (c == '|') return "holds an archive mark";
        // Without the cast, a byte such as 0xC3 is negative where char is signed, falls below 0x20
        // and would make UTF-8 names unusable.
        if (static_cast<unsigned char>(c) < 0x20 || c == '<' || c == '>' || c == '"' || c == '?' || c == '*') {
            return "holds a character a memory card cannot hold";
        }
    }
    return nullptr;
}

// A second call returns at once, so the destructor may call this again after an earlier explicit
// end.
void CCatalogDevice::endRequests()
{
    {
        std::lock_guard lock(m_requestLock);
        if (m_ended) return;
        m_ended = true;
    }
    // Runs without the lock, because dropping a queued request runs its destructor, which takes
    // m_requestLock in requestEnded().
    cancelEvents();
    // There is no waiting on the device's own thread: a request that led here is still counted and
    // cannot finish while its thread is blocked.
    if (!isOnOwnThread()) {
        std::unique_lock lock(m_requestLock);
        m_requestsEnded.wait(lock, [&] { return m_openRequests == 0; });
    }
    // Emptied only after the wait, since work that was still running could be using the observers
    // and the tree.
    m_observers.clear();
    m_root->clear();
}

void CCatalogDevice::request(SDDI::ILogicDeviceClientCB* client, CWork work)
{
    QEL_ASSERT(client != nullptr);
    {
        // The test of m_ended and the count share one lock: a request is either counted before the
        // end begins, and waited for, or it is not queued at all.
        std::lock_guard lock(m_requestLock);
        if (!m_ended) ++m_openRequests;
        else client = nullptr;
    }
    if (client == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, m_name, ": the device has ended");
        return;
    }
    auto* event = new evSDDRequest(*this, client, std::move(work));
    // Deleting an event that was not accepted answers the client with an error and lowers the
    // count again, both through its destructor.
    if (!send(event)) delete event;
}

void CCatalogDevice::requestEnded()
{
    std::lock_guard lock(m_requestLock);
    --m_openRequests;
    // Notified while the lock is held, so that endRequests() cannot see 0, return and let the
    // device be destroyed before this call is through with the condition variable.
    m_requestsEnded.notify_all();
}

int CCatalogDevice::rootTakeEvent()
{
    OXF::IOxfEvent* event = getCurrentEvent();
    if (!event->isTypeOf(evSDDRequest::eventId)) return OXF::IOxfReactive::eventNotConsumed;
    auto* request = static_cast<evSDDRequest*>(event);
    // The flag is copied and the lock given up before the work runs, because the work and its
    // callbacks may call request(), which takes the same lock. A request passed over here gets its
    // error answer when the event is destroyed.
    bool ended = false;
    {
        std::lock_guard lock(m_requestLock);
        ended = m_ended;
    }
    if (!ended) {
        request->served = true;
        request->work();
    }
    return OXF::IOxfReactive::eventConsumed;
}

// The reason goes to the trace only; the client just learns that the request failed. This is the
// request's one answer, so the work must return without calling the client again.
void CCatalogDevice::refuse(SDDI::ILogicDeviceClientCB* client, const std::string& what, const std::string& why) const
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, m_name, ": ", what, " refused, ", why);
    client->logicDeviceError();
}

void CCatalogDevice::changed(const MMU::CRcPtr<PCC::CCatalogFolder>& folder)
{
    // Loops over a copy because a callback may end the device: on this thread endRequests() clears
    // m_observers without waiting for the loop.
    const std::vector<SDDI::ILogicDeviceClientCB*> observers = m_observers;
    for (SDDI::ILogicDeviceClientCB* observer : observers) observer->logicDeviceCatalogChanged(folder);
}

// Climbs the parent links until it meets m_root or runs out of parents. A client may still hold a
// node that has since been deleted, so requests test this when they run, not when they are queued.
bool CCatalogDevice::inTree(const PCC::CCatalogNode* node) const
{
    if (node == nullptr) return false;
    if (node == m_root.get()) return true;
    for (MMU::CRcPtr<PCC::CCatalogFolder> parent = node->getParent(); !parent.isNull(); parent = parent->getParent()) {
        if (parent.get() == m_root.get()) return true;
    }
    return false;
}

// Clients hand folders in as const; the const is cast off only once the folder is known to belong
// to this device's own tree. A null folder is refused like a foreign one.
PCC::CCatalogFolder* CCatalogDevice::ownFolder(const PCC::CCatalogFolder* folder, SDDI::ILogicDeviceClientCB* client,
                                               const char* what) const
{
    if (inTree(folder)) return const_cast<PCC::CCatalogFolder*>(folder);
    refuse(client, what, "the folder is not one of the device");
    return nullptr;
}

// Folders need only pass the general rules of nameRefusal(), while entries must also pass the
// device's own admitsEntryName().
bool CCatalogDevice::usableName(const std::string& name, bool entry, SDDI::ILogicDeviceClientCB* client,
                                const char* what) const
{
    const char* refusal = nameRefusal(name);
    if (refusal == nullptr && entry && !admitsEntryName(name)) refusal = "is not one the device keeps";
    if (refusal == nullptr) return true;
    refuse(client, what, "the name \"" + name + "\" " + refusal);
    return false;
}

// Searches upwards from the id after the last one given, so a freed id is not reused at once. 0
// means that no id is left and is never given: after 65535 the search goes on at 1. The 65535
// tries therefore cover each usable id once.
std::uint16_t CCatalogDevice::newObjectId()
{
    std::set<std::uint16_t> taken;
    collectIds(*m_root.get(), taken);
    std::uint16_t id = m_nextObjectId == 0 ? 1 : m_nextObjectId;
    for (std::uint32_t tried = 0; tried < 65535; ++tried) {
        if (taken.count(id) == 0) {
            m_nextObjectId = static_cast<std::uint16_t>(id == 65535 ? 1 : id + 1);
            return id;
        }
        id = static_cast<std::uint16_t>(id == 65535 ? 1 : id + 1);
    }
    return 0;
}

// Builds the path below the root, leaving out the root's name: for "c" in folder "B" in folder "A"
// it goes "c", "B/c", "A/B/c" and stops at the root, which has no parent. A node without a parent
// gives an empty path, so take the path before removing a node from the tree.
std::string CCatalogDevice::pathOf(const PCC::CCatalogNode& node)
{
    std::string path;
    MMU::CRcPtr<PCC::CCatalogFolder> parent = node.getParent();
    if (parent.isNull()) return path;
    path = node.getName();
    for (; !parent.isNull() && !parent->getParent().isNull(); parent = parent->getParent()) {
        path = parent->getName() + "/" + path;
    }
    return path;
}

void CCatalogDevice::openCatalog(SDDI::ILogicDeviceClientCB* client)
{
    request(client, [this, client] {
        // Refreshed before the answer, so the client does not get the root as an earlier request
        // left it.
        refresh();
        client->logicDeviceReceiveFolder(m_root);
    });
}

void CCatalogDevice::registerObserver(SDDI::ILogicDeviceClientCB* client)
{
    request(client, [this, client] {
        // Registering twice still brings one call per change. The pointer is not owned, so a
        // client has to unregister, and wait for the answer, before it is destroyed.
        if (std::find(m_observers.begin(), m_observers.end(), client) == m_observers.end()) m_observers.push_back(client);
        client->logicDeviceSuccess();
    });
}

void CCatalogDevice::unregisterObserver(SDDI::ILogicDeviceClientCB* client)
{
    request(client, [this, client] {
        // A client that was not registered gets success as well, as nothing has to be erased.
        std::erase(m_observers, client);
        client->logicDeviceSuccess();
    });
}

void CCatalogDevice::makeUniqueName(const PCC::CCatalogFolder* folder, SDDI::ILogicDeviceClientCB* client)
{
    // The counted pointer keeps the folder alive until the request runs, even if the client lets
    // go of it meanwhile. The other requests hold their nodes in the same way.
    MMU::CRcPtrConst<PCC::CCatalogFolder> held(folder);
    request(client, [this, held, client] {
        PCC::CCatalogFolder* own = ownFolder(held.get(), client, "a unique name");
        if (own == nullptr) return;
        for (std::uint32_t tried = 0; tried < 1000000; ++tried) {
            // The counter moves on with each try, so two requests in a row get different names
            // although neither name is in the tree yet. The search covers the whole tree, not just
            // the given folder.
            const std::string name = std::to_string(m_nextUniqueName++);
            if (!holdsName(*m_root.get(), name) && admitsEntryName(name)) {
                client->logicDeviceReceiveEntryName(name);
                return;
            }
        }
        refuse(client, "a unique name", "no name is left");
    });
}

// The checks shared by both create requests. Entries and folders share one set of names within a
// folder, so a new entry also clashes with a folder of that name.
PCC::CCatalogFolder* CCatalogDevice::folderForNew(const PCC::CCatalogFolder* parent, const std::string& name, bool entry,
                                                  SDDI::ILogicDeviceClientCB* client, const char* what) const
{
    PCC::CCatalogFolder* folder = ownFolder(parent, client, what);
    if (folder == nullptr || !usableName(name, entry, client, what)) return nullptr;
    if (folder->findChild(name).isNull()) return folder;
    refuse(client, what, "\"" + name + "\" is there already");
    return nullptr;
}

// Takes the path as an argument because both callers have removed the node from the tree by now,
// and pathOf() could no longer find it. The casts rely on isFolder() matching the node's real
// type.
bool CCatalogDevice::erase(const std::string& path, PCC::CCatalogNode& node)
{
    return node.isFolder() ? eraseFolder(path, static_cast<PCC::CCatalogFolder&>(node))
                           : eraseEntry(path, static_cast<PCC::CCatalogEntry&>(node));
}

// Gives the node an id, stores it, hangs it into the folder and saves the catalogue, in that
// order, so a node that could not be stored never shows up in the tree. The caller must hold a
// reference to the node, since the rollback takes it out of the folder and still uses it.
bool CCatalogDevice::addNode(PCC::CCatalogFolder& folder, PCC::CCatalogNode& node, SDDI::ILogicDeviceClientCB* client,
                             const char* what)
{
    node.setObjectId(newObjectId());
    if (node.getObjectId() == 0) {
        refuse(client, what, "no object id is left");
        return false;
    }
    const bool stored = node.isFolder() ? storeFolder(folder, static_cast<PCC::CCatalogFolder&>(node))
                                        : storeEntry(folder, static_cast<PCC::CCatalogEntry&>(node));
    if (!stored) {
        refuse(client, what, "\"" + node.getName() + "\" could not be stored");
        return false;
    }
    folder.addChild(CNodePtr(&node));
    if (commit()) return true;
    // Taken between adding and removing, the only time here when the node has a parent to build
    // the path from.
    const std::string path = pathOf(node);
    folder.removeChild(&node);
    erase(path, node);
    refuse(client, what, "the catalogue could not be saved");
    return false;
}

// Saves the catalogue without the node first and erases the content after that, so the saved
// catalogue does not name content that is already gone. If either step fails, the node goes back
// to its old position among its siblings.
bool CCatalogDevice::removeNode(PCC::CCatalogFolder& folder, const CNodePtr& child, SDDI::ILogicDeviceClientCB* client,
                                const char* what)
{
    const std::string path = pathOf(*child.get());
    const std::size_t position = folder.removeChild(child.get());
    const bool saved = commit();
    if (saved && erase(path, *child.get())) return true;
    folder.addChild(child, position);
    // The catalogue on the device was already saved without the node, so it is saved once more
    // with the node back in place.
    if (saved) commit();
    refuse(client, what, "\"" + child->getName() + "\" could not be deleted");
    return false;
}

void CCatalogDevice::createCatalogEntry(const std::string& name, const CPropertiesPtr& properties,
                                        const PCC::CCatalogFolder* parent, SDDI::ILogicDeviceClientCB* client)
{
    // The properties are captured as a pointer, not copied, so the caller should leave them
    // unchanged until the answer arrives.
    MMU::CRcPtrConst<PCC::CCatalogFolder> held(parent);
    request(client, [this, name, properties, held, client] {
        PCC::CCatalogFolder* folder = folderForNew(held.get(), name, true, client, "creating an entry");
        if (folder == nullptr) return;
        MMU::CRcPtr<PCC::CCatalogEntry> entry(new PCC::CCatalogEntry(name));
        // Set before addNode(), so that storing the entry and saving the catalogue already see
        // them. A name among the properties is ignored here; the name argument counts.
        if (!properties.isNull()) setProperties(*entry.get(), *properties.get());
        if (!addNode(*folder, *entry.get(), client, "creating an entry")) return;
        // The client that asked is answered first, and the observers hear of the change after it.
        // The other changing requests keep this order.
        client->logicDeviceReceiveEntry(entry);
        changed(MMU::CRcPtr<PCC::CCatalogFolder>(folder));
    });
}

void CCatalogDevice::createFolder(const std::string& name, const PCC::CCatalogFolder* parent,
                                  SDDI::ILogicDeviceClientCB* client)
{
    MMU::CRcPtrConst<PCC::CCatalogFolder> held(parent);
    request(client, [this, name, held, client] {
        PCC::CCatalogFolder* folder = folderForNew(held.get(), name, false, client, "creating a folder");
        if (folder == nullptr) return;
        const MMU::CRcPtr<PCC::CCatalogFolder> made = folder->getChildNodeFactory()->createChild(name, nullptr);
        if (!addNode(*folder, *made.get(), client, "creating a folder")) return;
        client->logicDeviceReceiveFolder(made);
        changed(MMU::CRcPtr<PCC::CCatalogFolder>(folder));
    });
}

void CCatalogDevice::deleteCatalogEntry(const std::string& name, const PCC::CCatalogFolder* parent,
                                        SDDI::ILogicDeviceClientCB* client)
{
    MMU::CRcPtrConst<PCC::CCatalogFolder> held(parent);
    request(client, [this, name, held, client] {
        static constexpr const char* what = "deleting an entry";
        PCC::CCatalogFolder* folder = ownFolder(held.get(), client, what);
        if (folder == nullptr) return;
        const CNodePtr child = folder->findChild(name);
        // findChild() looks for the name alone and may find a folder, which must not be deleted as
        // an entry.
        if (child.isNull() || child->isFolder()) return refuse(client, what, "there is no entry \"" + name + "\"");
        if (!removeNode(*folder, child, client, what)) return;
        client->logicDeviceSuccess();
        changed(MMU::CRcPtr<PCC::CCatalogFolder>(folder));
    });
}

void CCatalogDevice::deleteFolder(const std::string& name, const PCC::CCatalogFolder* parent,
                                  SDDI::ILogicDeviceClientCB* client)
{
    MMU::CRcPtrConst<PCC::CCatalogFolder> held(parent);
    request(client, [this, name, held, client] {
        static constexpr const char* what = "deleting a folder";
        PCC::CCatalogFolder* folder = ownFolder(held.get(), client, what);
        if (folder == nullptr) return;
        const CNodePtr child = folder->findChild(name);
        if (child.isNull() || !child->isFolder()) return refuse(client, what, "there is no folder \"" + name + "\"");
        // Only an empty folder may go, because removeNode() erases the one node it is given and
        // does not walk through children.
        if (static_cast<PCC::CCatalogFolder&>(*child.get()).getChildCount() != 0) {
            return refuse(client, what, "\"" + name + "\" is not empty");
        }
        if (!removeNode(*folder, child, client, what)) return;
        const MMU::CRcPtr<PCC::CCatalogFolder> kept(folder);
        // The answer carries the folder that held the deleted one, not the deleted folder itself.
        client->logicDeviceReceiveFolder(kept);
        changed(kept);
    });
}

void CCatalogDevice::setProperties(PCC::CCatalogNode& node, const SDDI::CEntryProperties& properties)
{
    PARI::IParameterSet::CIterator it;
    const PARI::CReadParamSet& set = properties.getSet();
    set.begin(it);
    while (set.isValid(it)) {
        const MMU::CRcPtrConst<PARI::CParameter> property = set.getAt(it);
        // The name is left out because a rename also needs the check for siblings and a rename in
        // the storage, both of which applyProperties() does.
        if (property->getId() != PCC::kNodeName) node.setProperty(keptCopy(*property.get()));
    }
}

// Has to be made before applyProperties() runs, since it notes the name and properties the node
// has at that moment.
CCatalogDevice::CUndo::CUndo(PCC::CCatalogNode& node)
    : m_node(node), m_name(node.getName()), m_properties(node.getProperties())
{
}

// Renames back in the storage first and changes the node's name only if that worked, so the two
// stay alike. Then it goes through the ids that were applied: one the node had before gets its old
// value, one that was new is removed. If "a" was changed and "b" added, "a" is put back and "b"
// goes.
void CCatalogDevice::CUndo::restore(CCatalogDevice& device, const CPropertiesPtr& applied) const
{
    if (m_node.getName() != m_name && device.renameNode(pathOf(m_node), m_node, m_name)) m_node.setName(m_name);
    if (applied.isNull()) return;
    PARI::IParameterSet::CIterator it;
    const PARI::CReadParamSet& set = applied->getSet();
    set.begin(it);
    for (std::int32_t id = set.getIdAt(it); id != -1; id = set.getIdAt(it)) {
        const MMU::CRcPtrConst<PARI::CParameter> before = m_properties.getById(id);
        if (before.isNull()) {
            m_node.removeProperty(id);
        } else {
            m_node.setProperty(keptCopy(*before.get()));
        }
    }
}

// Does the steps that can be refused first and sets the other properties last, so a refusal leaves
// the node as it was. Saving the catalogue, and undoing the change if that fails, is left to the
// caller.
bool CCatalogDevice::applyProperties(PCC::CCatalogNode& node, const CPropertiesPtr& properties,
                                     SDDI::ILogicDeviceClientCB* client, const char* what)
{
    if (properties.isNull()) return true;
    bool renamed = false;
    const std::string newName = nameIn(*properties.get(), renamed);
    const std::string oldName = node.getName();
    // A name equal to the present one is no rename; without this test the node would find itself
    // among its siblings and be refused.
    if (renamed && newName != oldName) {
        if (&node == m_root.get()) {
            refuse(client, what, "the root keeps the device's name");
            return false;
        }
        if (!usableName(newName, !node.isFolder(), client, what)) return false;
        // Not null here: the callers have checked that the node is in the tree, and the root was
        // turned away above.
        const MMU::CRcPtr<PCC::CCatalogFolder> parent = node.getParent();
        if (!parent->findChild(newName).isNull()) {
            refuse(client, what, "\"" + newName + "\" is there already");
            return false;
        }
        // The storage is renamed while the node still has its old name, because pathOf() must give
        // the path that exists: "A/old" is renamed to "new", and only then does the node take the
        // new name.
        if (!renameNode(pathOf(node), node, newName)) {
            refuse(client, what, "\"" + oldName + "\" could not be renamed");
            return false;
        }
        node.setName(newName);
    }
    setProperties(node, *properties.get());
    return true;
}

void CCatalogDevice::changeCatalogEntry(const PCC::CCatalogEntry* entry, const CPropertiesPtr& properties, bool discard,
                                        SDDI::ILogicDeviceClientCB* client)
{
    MMU::CRcPtrConst<PCC::CCatalogEntry> held(entry);
    request(client, [this, held, properties, discard, client] {
        static constexpr const char* what = "changing an entry";
        if (!inTree(held.get()) || held.get() == nullptr) return refuse(client, what, "the entry is not one of the device");
        auto& own = const_cast<PCC::CCatalogEntry&>(*held.get());
        const CUndo undo(own);
        if (!applyProperties(own, properties, client, what)) return;
        if (!commit()) {
            undo.restore(*this, properties);
            return refuse(client, what, "the catalogue could not be saved");
        }
        // Content is discarded only after the catalogue is saved, since a discard cannot be
        // undone. If it fails, the request still succeeds, because the property change is already
        // saved.
        if (discard && !discardContent(own)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, m_name, ": the content of \"",
                      own.getName(), "\" could not be discarded");
        }
        const MMU::CRcPtr<PCC::CCatalogEntry> changedEntry(&own);
        client->logicDeviceReceiveEntry(changedEntry);
        changed(own.getParent());
    });
}

void CCatalogDevice::changeCatalogFolder(const PCC::CCatalogFolder* folder, const CPropertiesPtr& properties,
                                         SDDI::ILogicDeviceClientCB* client)
{
    MMU::CRcPtrConst<PCC::CCatalogFolder> held(folder);
    request(client, [this, held, properties, client] {
        static constexpr const char* what = "changing a folder";
        PCC::CCatalogFolder* own = ownFolder(held.get(), client, what);
        if (own == nullptr) return;
        const CUndo undo(*own);
        if (!applyProperties(*own, properties, client, what)) return;
        if (!commit()) {
            undo.restore(*this, properties);
            return refuse(client, what, "the catalogue could not be saved");
        }
        const MMU::CRcPtr<PCC::CCatalogFolder> kept(own);
        client->logicDeviceReceiveFolder(kept);
        const MMU::CRcPtr<PCC::CCatalogFolder> parent = own->getParent();
        // Observers are told of the folder that holds the changed one; the root has no parent, so
        // a change to it is reported with the root itself.
        changed(parent.isNull() ? kept : parent);
    });
}

void CCatalogDevice::openCatalogEntryReader(const PCC::CCatalogEntry* entry, SDDI::ILogicDeviceClientCB* client)
{
    MMU::CRcPtrConst<PCC::CCatalogEntry> held(entry);
    request(client, [this, held, client] {
        static constexpr const char* what = "reading an entry";
        if (held.get() == nullptr || !inTree(held.get())) return refuse(client, what, "the entry is not one of the device");
        // A null reader means that there is nothing to read, which is an error answer for the
        // client and not an empty reader.
        const MMU::CRcPtr<SDDI::CDeviceCatalogReader> reader = makeReader(*held.get());
        if (reader.isNull()) return refuse(client, what, "\"" + held->getName() + "\" has no content to read");
        client->logicDeviceReceiveReader(reader);
    });
}

void CCatalogDevice::openCatalogEntryWriter(const PCC::CCatalogEntry* entry, SDDI::ILogicDeviceClientCB* client)
{
    MMU::CRcPtrConst<PCC::CCatalogEntry> held(entry);
    request(client, [this, held, client] {
        static constexpr const char* what = "writing an entry";
        if (held.get() == nullptr || !inTree(held.get())) return refuse(client, what, "the entry is not one of the device");
        // Opening a writer changes neither the tree nor the saved catalogue, so no observer is
        // called.
        const MMU::CRcPtr<SDDI::CDeviceCatalogWriter> writer = makeWriter(*held.get());
        if (writer.isNull()) return refuse(client, what, "\"" + held->getName() + "\" cannot be written");
        client->logicDeviceReceiveWriter(writer);
    });
}

// Calls create only when a device manager is installed and the installed file factory is the Win32
// one, which knows the data root. Otherwise it does nothing; the cast also gives null when no
// factory is installed.
void CRegisteredDevices::createWithInstalled(void (*create)(SDDI::IDeviceMGR&, const std::filesystem::path&))
{
    SDDI::IDeviceMGR* manager = SDDI::IDeviceMGR::getInstance();
    auto* files = dynamic_cast<FSAWin32::CFileAccessFactory*>(FSAI::IAbstractFactory::getInstance());
    if (manager != nullptr && files != nullptr) create(*manager, files->getDataRoot());
}

// The reference taken here belongs to m_devices and keeps the device alive until removeAll() gives
// it back.
void CRegisteredDevices::add(SDDI::IDeviceMGR& manager, CCatalogDevice* device)
{
    device->addRef();
    manager.registerDevice(device);
    m_devices.push_back(device);
}

void CRegisteredDevices::removeAll()
{
    std::vector<CCatalogDevice*> devices;
    // The list is emptied before any call goes out, so a repeated or nested call finds no devices
    // and releases none twice.
    devices.swap(m_devices);
    SDDI::IDeviceMGR* manager = SDDI::IDeviceMGR::getInstance();
    // Last registered, first removed. Each device leaves the manager before its reference is
    // released, and without a manager the reference is released all the same.
    for (auto it = devices.rbegin(); it != devices.rend(); ++it) {
        if (manager != nullptr) manager->unregisterDevice(*it);
        (*it)->release();
    }
}

}  // namespace SDD
