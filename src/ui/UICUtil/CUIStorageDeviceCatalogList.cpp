// The shown folder of a storage device catalogue: the node list with its placeholders, filter,
// sort and the client's veto, the matching rules, the selection and its value model, the item
// models of the list indexes with their thumbnails, and the client's request operations.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "framework/TCSI/Assertion.h"
#include "persistence/PCC/CCatalogWalker.h"
#include "persistence/PCC/IChildNodeFactory.h"
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"
#include "ui/UICUtil/CUIStorageDeviceCatalogCB.h"
#include "ui/UICUtil/CUIStorageDeviceCatalogModels.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"

namespace UICUtil {

namespace {

using CatalogOfList = CUIStorageDeviceCatalog;

// The TEMP value with fall-back; null when there is none or it is empty.
const PARI::CVariant* valueOf(const PARI::CParameter* parameter)
{
    if (parameter == nullptr || parameter->isLayerEmpty(PARI::CParameter::Temp, true)) return nullptr;
    return parameter->getValue(PARI::CParameter::Temp, true);
}

// Rule for the thumbnail: both sides hold a value, or neither does.
bool sameThumbnailPresence(const PARI::CParameter& a, const PARI::CParameter& b)
{
    // Only presence is compared, not the picture data: a filter without a thumbnail value pairs
    // with a property that holds no value either, and two different pictures count as equal.
    return (valueOf(&a) != nullptr) == (valueOf(&b) != nullptr);
}

// The pairs (item model, thumbnail) that share decoded thumbnails, oldest first; process-wide.
using CThumbnailCache = std::vector<std::pair<const void*, UIF::IUIFBitmapProvider*>>;
CThumbnailCache& thumbnailCache()
{
    // The vector is allocated on first use and not deleted, so a model destroyed late in program
    // shutdown can still look itself up here.
    static auto* cache = new CThumbnailCache;
    return *cache;
}

// Returns a borrowed pointer. The reference belongs to the cache, so the provider can go as soon
// as its pair is pushed out or forgotten.
UIF::IUIFBitmapProvider* cachedThumbnail(const void* model)
{
    for (const auto& [owner, provider] : thumbnailCache()) {
        if (owner == model) return provider;
    }
    return nullptr;
}

// Gives back the reference that findThumbnail() took for the cache. Stopping at the first hit is
// enough, because a model searches for a picture only while it has no pair. A model without a pair
// is ignored.
void forgetThumbnail(const void* model)
{
    CThumbnailCache& cache = thumbnailCache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->first != model) continue;
        UIF::IUIFBitmapProvider* provider = it->second;
        // The pair leaves the cache before the release, so the cache does not hold a pointer to a
        // provider that may just have been destroyed.
        cache.erase(it);
        provider->release();
        return;
    }
}

// A placeholder row of the folder, which the folder does not hold.
CatalogOfList::CNodePtr placeholder(const CatalogOfList::CFolderPtr& folder)
{
    // The row is a real entry whose parent is the folder, so code that walks the list can treat it
    // like the others. The flag is what tells it apart.
    auto* entry = new PCC::CCatalogEntry("Empty", folder);
    entry->setFlags(PCC::CCatalogNode::kFlagEmptyRow);
    return CatalogOfList::CNodePtr(entry);
}

}  // namespace

// The node list.

void CUIStorageDeviceCatalog::CNodeList::setFolder(const CFolderPtr& folder, CUIStorageDeviceCatalog* owner)
{
    // Marks the list for rebuilding rather than building it; the first read does that through
    // update(). The notification names the base class on purpose and so skips the catalogue's
    // override, which would also notify the selected node's model. refresh() sends the full
    // notification later.
    m_folder = folder;
    m_owner = owner;
    m_nodes.clear();
    m_dirty = true;
    if (owner != nullptr) owner->UIF::CUIFValueModel::notifyAll();
}

void CUIStorageDeviceCatalog::CNodeList::update()
{
    if (!m_dirty) return;
    // The flag is cleared before rebuild() runs, because rebuild() calls the client. If the client
    // reads the list from there, this method returns at once instead of starting a second rebuild
    // inside the first.
    m_dirty = false;
    m_nodes.clear();
    if (m_owner != nullptr && !m_folder.isNull()) m_owner->rebuild(m_nodes, m_folder);
}

std::size_t CUIStorageDeviceCatalog::CNodeList::size()
{
    update();
    return m_nodes.size();
}

CUIStorageDeviceCatalog::CNodePtr CUIStorageDeviceCatalog::CNodeList::at(std::size_t index)
{
    update();
    // An index past the end yields a null node, so callers test the node and not the range.
    return index < m_nodes.size() ? m_nodes[index] : CNodePtr();
}

CUIStorageDeviceCatalog::CNodePtr CUIStorageDeviceCatalog::CNodeList::first()
{
    return at(0);
}

bool CUIStorageDeviceCatalog::CNodeList::empty()
{
    return size() == 0;
}

// The reference shows the live vector, which changes with the next rebuild, erase or clear. Code
// that calls listeners or the client while looping should take a copy, as selectEntryInFolder()
// does.
const std::vector<CUIStorageDeviceCatalog::CNodePtr>& CUIStorageDeviceCatalog::CNodeList::nodes()
{
    update();
    return m_nodes;
}

// With the folder gone, a rebuild that is still pending also yields an empty list, so it stays
// empty until setFolder() gives it a new folder.
void CUIStorageDeviceCatalog::CNodeList::clear()
{
    m_nodes.clear();
    m_folder = nullptr;
}

// Works on the list as last built and does not call update(). The caller has to read the list
// first, as removeNode() does by way of indexOfName(); with a rebuild pending, the erased row
// would come back.
void CUIStorageDeviceCatalog::CNodeList::erase(std::size_t position)
{
    if (position < m_nodes.size()) m_nodes.erase(m_nodes.begin() + static_cast<std::ptrdiff_t>(position));
}

// The matching rules.

bool CUIStorageDeviceCatalog::matchesFilter(const PCC::CCatalogNode* node, const PARI::CParameter* filter)
{
    // No filter lets every node through. With a filter, a node that lacks the property is
    // rejected, folders included; thumbnails are compared by presence and other properties by
    // equality.
    if (filter == nullptr) return true;
    if (node == nullptr) return false;
    const CParameterPtr property = node->getProperty(filter->getId());
    if (property.isNull()) return false;
    if (filter->getId() == kThumbnailProperty) return sameThumbnailPresence(*filter, *property.get());
    return *property.get() == *filter;
}

// Differs from matchesFilter() in one case: a missing kSidewayMotionProperty counts as false. An
// entry without it therefore matches a parameter holding 0 and fails one holding 1. Other missing
// properties do not match.
bool CUIStorageDeviceCatalog::matchesEntry(const PCC::CCatalogNode* entry, const PARI::CParameter* parameter)
{
    if (parameter == nullptr) return true;
    if (entry == nullptr) return false;
    const CParameterPtr property = entry->getProperty(parameter->getId());
    if (property.isNull()) {
        const PARI::CVariant* value = valueOf(parameter);
        return parameter->getId() == kSidewayMotionProperty && value != nullptr && value->isScalar() && !value->getBool();
    }
    if (parameter->getId() == kThumbnailProperty) return sameThumbnailPresence(*parameter, *property.get());
    return *property.get() == *parameter;
}

// All required properties must match, and the first miss ends the search. An empty set is met by
// every entry.
bool CUIStorageDeviceCatalog::matchesRequired(const PCC::CCatalogNode* entry, const PARI::CReadParamSet& required)
{
    PARI::IParameterSet::CIterator it;
    required.begin(it);
    while (required.isValid(it)) {
        // The loop has no step of its own and relies on getAt() to move the iterator on.
        const MMU::CRcPtrConst<PARI::CParameter> parameter = required.getAt(it);
        if (!matchesEntry(entry, parameter.get())) return false;
    }
    return true;
}

// The list.

void CUIStorageDeviceCatalog::rebuild(std::vector<CNodePtr>& nodes, const CFolderPtr& folder)
{
    // Placeholders bypass the filter and the client's veto, and they take up an index: with this
    // one in front, the folder's first accepted node has index 1. They also keep the list from
    // being empty, which isEnabled() depends on.
    if (m_placeholderFlags & kPlaceholderFirst) nodes.push_back(placeholder(folder));
    // Ascending kNodeIndex is treated like no sorting at all, so both use the plain iterator.
    // Descending kNodeIndex still needs the sorted one.
    const bool catalogueOrder = m_sortProperty == -1 || (m_sortProperty == PCC::kNodeIndex && m_sortAscending);
    PCC::CCatalogFolder::CIterator it =
        catalogueOrder ? folder->getIterator() : folder->getIterator(m_sortProperty, m_sortAscending);
    CCheckCatalogNodeType type;
    while (it.hasNext()) {
        CNodePtr child = folder->nextChild(it);
        // The filter comes before the veto, so the client is asked only about nodes that would
        // otherwise be shown.
        if (!matchesFilter(child.get(), m_filterProperty.get())) continue;
        if (m_catalogCB != nullptr) {
            const MMU::CRcPtrConst<PCC::CCatalogEntry> entry = type.check(child.get());
            // The visitor finds no entry in a folder, so a null entry sends the question to
            // acceptFolder(). Each child gets exactly one of the two questions.
            const bool accepted = entry.isNull() ? m_catalogCB->acceptFolder(type.checkFolder(child.get()))
                                                 : m_catalogCB->acceptEntry(entry);
            if (!accepted) continue;
        }
        nodes.push_back(std::move(child));
    }
    if (m_placeholderFlags & kPlaceholderLast) nodes.push_back(placeholder(folder));
}

void CUIStorageDeviceCatalog::releaseItemModels()
{
    // The models are moved to a local vector first, so the member is already empty while the
    // releases run destructors. The clear() is needed because a moved-from vector has no
    // guaranteed content.
    std::vector<CNodePresentationModel*> models = std::move(m_itemModelCache);
    m_itemModelCache.clear();
    for (CNodePresentationModel* model : models) model->release();
}

// Brings everything derived from the current folder up to date. Item models go first, since they
// hold nodes and indexes of the old list. The client hears of the folder before the full
// notification, and the cached filter counts and free space are dropped because both depend on the
// folder's content. The selection is left to the callers.
void CUIStorageDeviceCatalog::refresh()
{
    CFolderPtr parent = m_currentFolder.isNull() ? CFolderPtr() : m_currentFolder->getParent();
    m_parentFolder = parent;
    releaseItemModels();
    m_nodeList.setFolder(m_currentFolder, this);
    if (m_catalogCB != nullptr) m_catalogCB->onFolderChanged(m_currentFolder);
    notifyAll();
    notifyParentAndEntryModels();
    invalidateFilterResults();
    rebuildSelectedFolderModel();
    invalidateFreeSpace();
}

void CUIStorageDeviceCatalog::setCurrentFolder(const CFolderPtr& folder)
{
    // Folders are compared by identity, not by name; two null folders count as unchanged.
    const bool changed = m_currentFolder.isNull() != folder.isNull() ||
                         (!folder.isNull() && m_currentFolder.get() != folder.get());
    if (!changed) return;
    // The folder being left is kept so that it can be selected in the new list, as when going up
    // from a subfolder to its parent. With a null target there is no list to search, so nothing is
    // kept.
    const CFolderPtr previous = folder.isNull() ? CFolderPtr() : m_currentFolder;
    m_currentFolder = folder;
    // The old index means nothing in the new folder, and it has to go before refresh() lets
    // listeners read the value.
    m_selectedIndex = -1;
    refresh();
    if (previous.isNull()) return;
    const std::string name = previous->getName();
    const std::vector<CNodePtr>& nodes = m_nodeList.nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // The first folder row with the old name wins. If the parent shows a placeholder and then
        // the folder just left, the selection becomes 1; without a match it stays -1.
        if (nodes[i]->isFolder() && nodes[i]->getName() == name) {
            m_selectedIndex = static_cast<std::int32_t>(i);
            break;
        }
    }
    // refresh() has already notified with the selection at -1, so a second round is needed to
    // publish the index found.
    notifyAll();
}

CUIStorageDeviceCatalog::CNodePtr CUIStorageDeviceCatalog::getNodeAt(std::int32_t index)
{
    // The selection uses -1 for none, so a negative index is an ordinary request here and gives a
    // null node.
    if (index < 0) return {};
    return m_nodeList.at(static_cast<std::size_t>(index));
}

CUIStorageDeviceCatalog::CNodePtr CUIStorageDeviceCatalog::findNode(const char* name)
{
    const std::int32_t index = indexOfName(name);
    return index < 0 ? CNodePtr() : getNodeAt(index);
}

// Compares by identity, so a different node object with the same name is not found. The result
// counts placeholder rows and is -1 when the node is not shown.
std::int32_t CUIStorageDeviceCatalog::indexOfNode(const PCC::CCatalogNode* node)
{
    if (m_currentFolder.isNull()) return -1;
    const std::vector<CNodePtr>& nodes = m_nodeList.nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].get() == node) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Exact, case-sensitive comparison; the first of several equal names is returned. Only the shown
// list is searched, so a filtered or vetoed node gives -1.
std::int32_t CUIStorageDeviceCatalog::indexOfName(const char* name)
{
    if (m_currentFolder.isNull() || name == nullptr) return -1;
    const std::vector<CNodePtr>& nodes = m_nodeList.nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i]->getName() == name) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Takes the row out of the built list and leaves the folder itself alone, so the next refresh()
// shows whatever the folder then holds. The selection is dropped because the rows behind the
// erased one move up by one.
void CUIStorageDeviceCatalog::removeNode(const char* name)
{
    const std::int32_t index = indexOfName(name);
    if (index < 0) return;
    m_nodeList.erase(static_cast<std::size_t>(index));
    m_selectedIndex = -1;
    notifyAll();
    notifyParentAndEntryModels();
}

void CUIStorageDeviceCatalog::setPlaceholderFlags(std::uint32_t bits, bool on)
{
    // Several placeholder bits can be switched in one call; bits not named keep their state.
    m_placeholderFlags = on ? (m_placeholderFlags | bits) : (m_placeholderFlags & ~bits);
    refresh();
}

// Three cases: null clears all requirements, a parameter with a value adds one, and a parameter
// without a value withdraws the one with its id. Requirements do not hide rows. They disable item
// models and limit which entries the select methods accept.
void CUIStorageDeviceCatalog::setRequiredProperty(const CParameterPtr& parameter)
{
    if (parameter.isNull()) {
        m_requiredProperties.clear();
    } else if (valueOf(parameter.get()) != nullptr) {
        m_requiredProperties.add(parameter);
    } else {
        // The set is built anew without the withdrawn id and then assigned, so the set being
        // iterated is not changed during the loop.
        PARI::CReadParamSet kept;
        PARI::IParameterSet::CIterator it;
        m_requiredProperties.begin(it);
        while (m_requiredProperties.isValid(it)) {
            const MMU::CRcPtrConst<PARI::CParameter> member = m_requiredProperties.getAt(it);
            if (member->getId() != parameter->getId()) kept.add(member);
        }
        m_requiredProperties = kept;
    }
    refresh();
}

void CUIStorageDeviceCatalog::setFilterProperty(const CParameterPtr& parameter)
{
    // Skips the refresh only when there was no filter and none is set. Setting an equal filter
    // again still rebuilds the list.
    if (m_filterProperty.isNull() && parameter.isNull()) return;
    m_filterProperty = parameter;
    m_selectedIndex = -1;
    refresh();
}

void CUIStorageDeviceCatalog::setSortOrder(std::int32_t propertyId, bool ascending)
{
    if (propertyId == m_sortProperty && ascending == m_sortAscending) return;
    m_sortProperty = propertyId;
    m_sortAscending = ascending;
    // Rows change places under a new order, so the old index would point at a different node.
    m_selectedIndex = -1;
    refresh();
}

// Walks the folder rather than the shown list, so placeholders, the active filter and the client's
// veto have no influence on the count. A null parameter counts all entries of the folder.
std::int32_t CUIStorageDeviceCatalog::countEntriesMatching(const CParameterPtr& parameter)
{
    if (m_currentFolder.isNull()) return 0;
    std::int32_t count = 0;
    PCC::CCatalogFolder::CIterator it = m_currentFolder->getIterator();
    CCheckCatalogNodeType type;
    while (it.hasNext()) {
        const CNodePtr child = m_currentFolder->nextChild(it);
        if (!type.check(child.get()).isNull() && matchesFilter(child.get(), parameter.get())) ++count;
    }
    return count;
}

// The index is stored unchecked, so callers pass either a valid row or -1. Listeners are told only
// of a real change.
void CUIStorageDeviceCatalog::setSelectedIndex(std::int32_t index, bool notify)
{
    const bool changed = index != m_selectedIndex;
    m_selectedIndex = index;
    if (changed && notify) notifyAll();
}

// The node must not be null. A client receives it through the visitor and decides what happens;
// without a client, a folder is opened and an entry has no effect.
void CUIStorageDeviceCatalog::passNodeToClient(const CNodePtr& node)
{
    if (m_catalogCB != nullptr) {
        static_cast<const PCC::CCatalogNode*>(node.get())->accept(m_catalogCB);
        return;
    }
    if (node->isFolder()) openFolder(CFolderPtr(static_cast<PCC::CCatalogFolder*>(node.get())));
}

// Searches the whole device from its root, then applies the filter and the requirements to the
// entry found. On success the shown folder changes to the entry's parent. If the catalogue is
// disabled, the entry is still returned but is neither selected nor passed to the client. On
// failure the folder stays and the selection is cleared.
MMU::CRcPtrConst<PCC::CCatalogEntry> CUIStorageDeviceCatalog::selectEntryInDevice(const CParameterPtr& property, bool notify)
{
    CEntryPtr found;
    if (!m_rootFolder.isNull() && !property.isNull()) found = PCC::CCatalogWalker().walk(m_rootFolder.get(), property.get());
    const bool counts = !found.isNull() && matchesEntry(found.get(), m_filterProperty.get()) &&
                        matchesRequired(found.get(), m_requiredProperties);
    if (counts) {
        const CFolderPtr folder = found->getParent();
        if (!folder.isNull()) {
            // The folder has to change first, because indexOfName() and isEnabled() both look at
            // the list now shown.
            setCurrentFolder(folder);
            if (isEnabled()) {
                setSelectedIndex(indexOfName(found->getName().c_str()), true);
                if (notify && m_catalogCB != nullptr) m_catalogCB->visitEntry(MMU::CRcPtrConst<PCC::CCatalogEntry>(found.get()));
            }
            return MMU::CRcPtrConst<PCC::CCatalogEntry>(found.get());
        }
    }
    if (m_selectedIndex != -1) setSelectedIndex(-1, true);
    return {};
}

MMU::CRcPtrConst<PCC::CCatalogEntry> CUIStorageDeviceCatalog::selectEntryInFolder(const CParameterPtr& property, bool notify)
{
    if (!m_currentFolder.isNull() && !property.isNull() && isEnabled()) {
        CCheckCatalogNodeType type;
        // A copy, not a reference: selecting notifies listeners and may call the client, and
        // either could rebuild the list while this loop still uses its nodes.
        const std::vector<CNodePtr> nodes = m_nodeList.nodes();
        for (const CNodePtr& node : nodes) {
            if (!PCC::CCatalogWalker::matches(*node.get(), *property.get())) continue;
            const MMU::CRcPtrConst<PCC::CCatalogEntry> entry = type.check(node.get());
            // Folders are passed over even when their property matches, and the search goes on to
            // the next node.
            if (entry.isNull() || !matchesRequired(node.get(), m_requiredProperties)) continue;
            setSelectedIndex(indexOfNode(node.get()), true);
            if (notify && m_catalogCB != nullptr) m_catalogCB->visitEntry(entry);
            return entry;
        }
    }
    if (m_selectedIndex != -1) setSelectedIndex(-1, true);
    return {};
}

// The value model.

float CUIStorageDeviceCatalog::getValue()
{
    return static_cast<float>(m_selectedIndex);
}

// Selects first and passes the node on afterwards, so the client already sees the new selection.
// Choosing the selected row again sends no notification but does reach the client again. An index
// without a node clears the selection.
void CUIStorageDeviceCatalog::setValue(float value)
{
    if (!isEnabled()) return;
    const std::int32_t index = PARI::CVariant::truncateToLong(value);
    const CNodePtr node = getNodeAt(index);
    if (node.isNull()) {
        setSelectedIndex(-1, true);
        return;
    }
    setSelectedIndex(index, true);
    passNodeToClient(node);
}

// The highest valid index: five rows give 4, an empty list gives -1, the same as no folder.
float CUIStorageDeviceCatalog::getMax()
{
    if (m_currentFolder.isNull()) return -1;
    return static_cast<float>(m_nodeList.size()) - 1;
}

// Needs at least one row besides the flag, so an empty folder disables the catalogue. A
// placeholder row is enough to keep it enabled.
bool CUIStorageDeviceCatalog::isEnabled()
{
    return m_enabled && getMax() >= 0;
}

void CUIStorageDeviceCatalog::setEnabled(bool enabled)
{
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    notifyAll();
}

void CUIStorageDeviceCatalog::notifyAll()
{
    UIF::CUIFValueModel::notifyAll();
    // The selected node's model shows whatever the selection points at, so it changes along with
    // the catalogue. It is null before createModels() and after releaseModels().
    if (m_selectedNodeModel != nullptr) m_selectedNodeModel->notifyAll();
}

// One model per index, made on first request. The cache owns the reference and the caller gets a
// borrowed pointer, which may end with the next refresh(). An index without a node, such as -1,
// also gets a model, one with a null node.
UIF::CUIFPresentationModel* CUIStorageDeviceCatalog::getItemModel(float value)
{
    const std::int32_t index = PARI::CVariant::truncateToLong(value);
    for (CNodePresentationModel* model : m_itemModelCache) {
        if (model->getIndex() == index) return model;
    }
    const CNodePtr node = getNodeAt(index);
    bool thumbnailNow = false;
    if (!node.isNull()) {
        const PCC::IChildNodeFactory* factory = node->getChildNodeFactory();
        // When the node's factory can create children, the constructor fetches the picture at once
        // and the model keeps it for itself instead of leaving it in the shared cache.
        thumbnailNow = factory != nullptr && factory->canCreate();
    }
    auto* model = new CNodePresentationModel(this, node, index, thumbnailNow);
    model->addRef();
    m_itemModelCache.push_back(model);
    // The model gets a pointer to the catalogue's own set, not a copy. These settings come before
    // the model is handed out, because it makes its text once, on first reading.
    model->setRequiredProperties(&m_requiredProperties);
    model->setNameWithoutThumbnail(m_nameWithoutThumbnail);
    model->setPresentedProperty(!node.isNull() && node->isFolder() ? m_folderPresentation : m_entryPresentation);
    return model;
}

std::size_t CUIStorageDeviceCatalog::getThumbnailCacheCount()
{
    return thumbnailCache().size();
}

// The item model of a list index.

CUIStorageDeviceCatalog::CNodePresentationModel::CNodePresentationModel(CUIStorageDeviceCatalog* catalog, const CNodePtr& node,
                                                                        std::int32_t index, bool thumbnailNow)
    : m_node(node), m_index(index), m_catalog(catalog)
{
    QEL_ASSERT(catalog != nullptr);
    if (thumbnailNow) m_keptThumbnail = findThumbnail();
    // findThumbnail() has put the provider into the shared cache. Once the member holds its own
    // reference, the cache entry can go and frees a place; the other way round, the last reference
    // could be lost.
    if (!m_keptThumbnail.isNull()) forgetThumbnail(this);
}

CUIStorageDeviceCatalog::CNodePresentationModel::~CNodePresentationModel()
{
    // The cache is keyed by the model's address. A pair left behind could give its picture to a
    // later model created at the same address.
    forgetThumbnail(this);
}

std::string CUIStorageDeviceCatalog::CNodePresentationModel::nameWithoutExtension(const std::string& name)
{
    // An extension is a dot followed by three characters, with at least one character before it:
    // "a.wav" becomes "a", while ".wav" and "a.html" stay as they are.
    if (name.size() < 5 || name[name.size() - 4] != '.') return name;
    return name.substr(0, name.size() - 4);
}

std::string CUIStorageDeviceCatalog::CNodePresentationModel::getNameWithoutExtension() const
{
    return m_node.isNull() ? std::string() : nameWithoutExtension(m_node->getName());
}

UIF::IUIFTextProvider* CUIStorageDeviceCatalog::CNodePresentationModel::getValueTextProvider()
{
    // The text is made once, and a null result is remembered too, so later calls do no work.
    if (m_valueTextMade) return m_valueText.get();
    m_valueTextMade = true;
    if (m_node.isNull() || m_presentedProperty == -1) return nullptr;
    std::string text;
    // With this option, a node without a picture shows its name in place of the presented
    // property. The test may fetch and decode the thumbnail.
    if (m_nameWithoutThumbnail && getBitmapProvider() == nullptr) {
        text = getNameWithoutExtension();
    } else if (const CParameterPtr property = m_node->getProperty(m_presentedProperty); !property.isNull()) {
        if (const PARI::CVariant* value = valueOf(property.get())) {
            char number[32];
            if (value->isFloat()) {
                // Two decimals, so 1.5 shows as "1.50".
                std::snprintf(number, sizeof number, "%.2f", static_cast<double>(value->getFloat()));
                text = number;
            } else if (value->isLong()) {
                std::snprintf(number, sizeof number, "%d", static_cast<int>(value->getLong()));
                text = number;
            } else if (value->isString()) {
                text = m_presentedProperty == PCC::kNodeName ? getNameWithoutExtension() : value->getString();
            }
        }
    }
    // Longer text is cut to 99 characters. Empty text makes no provider, so the caller gets null.
    if (text.size() > 99) text.resize(99);
    if (!text.empty()) m_valueText = new UIF::CUIFSimpleTextProvider(text.c_str(), true);
    return m_valueText.get();
}

const char* CUIStorageDeviceCatalog::CNodePresentationModel::getHelpTopic()
{
    if (m_node.isNull()) return nullptr;
    const CParameterPtr help = m_node->getProperty(kHelpProperty);
    const PARI::CVariant* value = valueOf(help.get());
    if (value == nullptr || !value->isString()) return nullptr;
    // The text is copied into the model so that the returned pointer does not depend on the
    // property's lifetime. It holds until the next call or the end of the model.
    m_helpTopic = value->getString();
    return m_helpTopic.c_str();
}

bool CUIStorageDeviceCatalog::CNodePresentationModel::isActive()
{
    return !m_node.isNull() && m_node->isFolder();
}

bool CUIStorageDeviceCatalog::CNodePresentationModel::isEnabled()
{
    if (!m_catalog->isEnabled()) return false;
    // Requirements apply to entries alone; folders stay enabled so that the user can still move
    // through them.
    if (m_requiredProperties != nullptr && !m_node.isNull() && !m_node->isFolder()) {
        return matchesRequired(m_node.get(), *m_requiredProperties);
    }
    return true;
}

// Looks in order of cost: the kept picture, the shared cache, then a new search with decoding. The
// pointer is borrowed, and a picture pushed out of the cache is decoded again on the next request.
UIF::IUIFBitmapProvider* CUIStorageDeviceCatalog::CNodePresentationModel::getBitmapProvider()
{
    if (!m_keptThumbnail.isNull()) return m_keptThumbnail.get();
    if (UIF::IUIFBitmapProvider* cached = cachedThumbnail(this)) return cached;
    return findThumbnail();
}

UIF::IUIFBitmapProvider* CUIStorageDeviceCatalog::CNodePresentationModel::findThumbnail()
{
    if (m_node.isNull() || m_undecodable) return nullptr;
    CParameterPtr thumbnail = m_node->getProperty(kThumbnailProperty);
    // The client is the second source, asked only for entries whose catalogue has no thumbnail
    // property. A negative answer is remembered, so the client is not asked again each time the
    // row is drawn.
    if (thumbnail.isNull() && !m_node->isFolder() && m_catalog->m_catalogCB != nullptr && !m_noPictureFromCallback) {
        const MMU::CRcPtrConst<PCC::CCatalogEntry> entry(static_cast<const PCC::CCatalogEntry*>(m_node.get()));
        thumbnail = m_catalog->m_catalogCB->getThumbnail(m_catalog->getStorageDevice(), m_catalog->m_currentFolder, entry);
        m_noPictureFromCallback = valueOf(thumbnail.get()) == nullptr;
        if (!m_noPictureFromCallback) {
            // The factory of the entry's catalogue is offered the picture; no factory here keeps it.
            PARI::CReadParamSet properties;
            properties.add(thumbnail);
            if (PCC::IChildNodeFactory* factory = m_node->getChildNodeFactory()) factory->createChild(m_node->getName(), &properties);
        }
    }
    const PARI::CVariant* value = valueOf(thumbnail.get());
    if (value == nullptr || !value->isByteArray()) return nullptr;
    const BTI::CByteArray& bytes = value->getByteArray();
    auto* provider = new UIF::CUIFStreamedBitmapProvider;
    provider->setTransparentColor(255, 255, 255);
    // This reference passes to the cache below. If decoding fails, it is given back and the
    // provider goes with it.
    provider->addRef();
    if (!provider->initFromStream(bytes.getConstData(), bytes.getSize())) {
        // A picture that does not decode shows as none, and is not decoded again.
        provider->release();
        // Remembered per model, so a new model for the same node, after a refresh, tries once
        // more.
        m_undecodable = true;
        return nullptr;
    }
    CThumbnailCache& cache = thumbnailCache();
    cache.emplace_back(this, provider);
    // The oldest pair leaves first, by time of decoding; reading a picture does not renew its
    // place. The new pair stands at the end and so is the last that could go.
    while (cache.size() > kThumbnailCacheSize) {
        UIF::IUIFBitmapProvider* oldest = cache.front().second;
        cache.erase(cache.begin());
        oldest->release();
    }
    return provider;
}

// Telling entries from folders.

MMU::CRcPtrConst<PCC::CCatalogEntry> CUIStorageDeviceCatalog::CCheckCatalogNodeType::check(const PCC::CCatalogNode* node)
{
    // Both results are reset first, so one visitor can serve a whole loop and a null node gives
    // null rather than the previous answer.
    m_entry = nullptr;
    m_folder = nullptr;
    if (node != nullptr) node->accept(this);
    return m_entry;
}

MMU::CRcPtrConst<PCC::CCatalogFolder> CUIStorageDeviceCatalog::CCheckCatalogNodeType::checkFolder(const PCC::CCatalogNode* node)
{
    // Runs the same visit as check(), so it also replaces the entry found earlier.
    check(node);
    return m_folder;
}

bool CUIStorageDeviceCatalog::CCheckCatalogNodeType::hasNoSubfolders(const PCC::CCatalogFolder* folder)
{
    // A null folder gives false, so true means that a folder exists and has no subfolders.
    return folder != nullptr && !folder->hasSubFolders();
}

// The client's requests.

void CUIStorageDeviceCatalog::ICatalogCB::openEntryReader(const CEntryPtr& entry)
{
    if (m_catalog == nullptr) return;
    // The entry is remembered before the request starts, so it is already in place if the
    // catalogue calls back during the operation. Without a catalogue, the request and the note are
    // both skipped.
    m_rememberedEntry = CConstEntryPtr(entry.get());
    m_catalog->openCatalogEntryReader(entry);
}

void CUIStorageDeviceCatalog::ICatalogCB::openEntryWriter(const CEntryPtr& entry)
{
    if (m_catalog == nullptr) return;
    m_rememberedEntry = CConstEntryPtr(entry.get());
    m_catalog->openCatalogEntryWriter(entry);
}

void CUIStorageDeviceCatalog::ICatalogCB::changeEntry(const CEntryPtr& entry, const CPropertiesPtr& properties, bool discard)
{
    if (m_catalog == nullptr) return;
    m_rememberedEntry = CConstEntryPtr(entry.get());
    m_catalog->changeCatalogEntry(entry, properties, discard);
}

void CUIStorageDeviceCatalog::ICatalogCB::overwriteEntry(const CEntryPtr& entry, const CPropertiesPtr& properties)
{
    if (m_catalog == nullptr) return;
    m_rememberedEntry = CConstEntryPtr(entry.get());
    m_catalog->overwriteCatalogEntry(entry, properties);
}

void CUIStorageDeviceCatalog::ICatalogCB::createEntry(const std::string& name, const CPropertiesPtr& properties)
{
    if (m_catalog == nullptr) return;
    // The entry does not exist yet, so the one remembered from an earlier request is dropped
    // rather than taken for the new one.
    m_rememberedEntry = nullptr;
    m_catalog->createCatalogEntry(name, properties);
}

void CUIStorageDeviceCatalog::ICatalogCB::deleteEntry(const std::string& name)
{
    if (m_catalog == nullptr) return;
    // Deletion goes by name. Clearing the remembered entry keeps the client from holding on to one
    // that may be the entry deleted.
    m_rememberedEntry = nullptr;
    m_catalog->deleteCatalogEntry(name);
}

void CUIStorageDeviceCatalog::ICatalogCB::deleteAllEntries()
{
    if (m_catalog == nullptr) return;
    m_rememberedEntry = nullptr;
    m_catalog->deleteAllCatalogEntries();
}

void CUIStorageDeviceCatalog::ICatalogCB::emptyAllEntries()
{
    if (m_catalog == nullptr) return;
    m_rememberedEntry = nullptr;
    m_catalog->emptyAllCatalogEntries();
}

void CUIStorageDeviceCatalog::ICatalogCB::makeUniqueEntryName()
{
    // Concerns no entry, so the remembered one is left as it is.
    if (m_catalog != nullptr) m_catalog->makeUniqueEntryName();
}

}  // namespace UICUtil
