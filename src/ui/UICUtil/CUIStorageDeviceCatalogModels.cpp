/*
 * Provides the small models and actions through which a user interface reads and drives a storage
 * device catalogue. The catalogue creates some models up front and others on first request, holds
 * one reference to each, and releases them together; lookups and actions are handed to the caller
 * instead. Models keep little state of their own and ask the catalogue when read. Those that cache
 * a number use -1 for "not computed", and the catalogue must invalidate them when its folder
 * changes. Actions pass their stored arguments on to the catalogue.
 */
#include "ui/UICUtil/CUIStorageDeviceCatalogModels.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "framework/UTIL/StringUtil.h"
#include "persistence/SDDI/CSynchronousStorageDeviceCatalog.h"
#include "ui/UICUtil/CUIStorageDeviceCatalogCB.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

namespace UICUtil {

namespace {

using CatalogOfModels = CUIStorageDeviceCatalog;

// Lets the constructors check the pointer within their initializer lists, where a statement cannot
// stand.
CatalogOfModels* checkedModel(CatalogOfModels* catalog)
{
    QEL_ASSERT(catalog != nullptr);
    return catalog;
}

// Takes the catalogue's own reference to a new model. Each use needs a matching drop() or
// release().
template <class Model>
Model* held(Model* model)
{
    model->addRef();
    return model;
}

// Takes the pointer by reference and sets it to null, so a second call does nothing and the null
// checks elsewhere hold.
template <class Model>
void drop(Model*& model)
{
    if (model != nullptr) model->release();
    model = nullptr;
}

}  // namespace

// The catalogue's side.

void CUIStorageDeviceCatalog::createModels()
{
    // Overwrites the pointers without releasing what they held, so a second call needs
    // releaseModels() before it.
    m_goToParentModel = held(new CGoToParentFolderModel(this));
    m_selectedNodeModel = held(new CSelectedNodePresentationModel(this));
    m_freeSpaceModel = held(new CModelDeviceFreeSpacePercentage(this));
    m_hasEntriesModel = held(new CModelHasEntries(this));
}

void CUIStorageDeviceCatalog::releaseModels()
{
    // Covers the models made up front and those made on request. The members are null afterwards,
    // which the notifying methods test, so a late notification passes them by.
    drop(m_goToParentModel);
    drop(m_selectedNodeModel);
    drop(m_freeSpaceModel);
    drop(m_hasEntriesModel);
    drop(m_selectedFolderModel);
    for (CModelDeviceState* model : m_deviceStateModels) model->release();
    m_deviceStateModels.clear();
    for (CModelFilterResult* model : m_filterResultModels) model->release();
    m_filterResultModels.clear();
}

void CUIStorageDeviceCatalog::invalidateFreeSpace()
{
    if (m_freeSpaceModel != nullptr) m_freeSpaceModel->invalidate();
}

void CUIStorageDeviceCatalog::invalidateFilterResults()
{
    for (CModelFilterResult* model : m_filterResultModels) model->invalidate();
}

void CUIStorageDeviceCatalog::notifyDeviceStateModels()
{
    for (CModelDeviceState* model : m_deviceStateModels) model->notifyAll();
}

void CUIStorageDeviceCatalog::notifyParentAndEntryModels()
{
    if (m_goToParentModel != nullptr) m_goToParentModel->notifyAll();
    if (m_hasEntriesModel != nullptr) m_hasEntriesModel->notifyAll();
}

void CUIStorageDeviceCatalog::rebuildSelectedFolderModel()
{
    // The model exists only once somebody has asked for it; until then there is nothing to
    // rebuild.
    if (m_selectedFolderModel != nullptr) m_selectedFolderModel->rebuild(m_folderPresentation);
}

CUIStorageDeviceCatalog::CSelectedFolderPresentationModel* CUIStorageDeviceCatalog::getSelectedFolderModel()
{
    if (m_selectedFolderModel == nullptr) {
        m_selectedFolderModel = held(new CSelectedFolderPresentationModel(this));
        // A new model has no item yet. Building it here gives the first reader content without
        // waiting for the next folder change.
        m_selectedFolderModel->rebuild(m_folderPresentation);
    }
    return m_selectedFolderModel;
}

CUIStorageDeviceCatalog::CModelDeviceState* CUIStorageDeviceCatalog::getDeviceStateModel(const char* deviceName)
{
    for (CModelDeviceState* model : m_deviceStateModels) {
        if (model->getDeviceName() == deviceName) return model;
    }
    // The list keeps the reference until releaseModels(), and the caller gets a borrowed pointer.
    // Later requests for the same device share this model.
    m_deviceStateModels.push_back(held(new CModelDeviceState(this, deviceName)));
    return m_deviceStateModels.back();
}

CUIStorageDeviceCatalog::CModelFilterResult* CUIStorageDeviceCatalog::getFilterResultModel(const CParameterPtr& parameter)
{
    if (parameter.isNull()) return nullptr;
    for (CModelFilterResult* model : m_filterResultModels) {
        // Filters are compared by content, so equal parameters share one model and its cached
        // count, even when they are separate objects.
        if (*model->filter().get() == *parameter.get()) return model;
    }
    m_filterResultModels.push_back(held(new CModelFilterResult(this, parameter)));
    return m_filterResultModels.back();
}

// The result carries no reference from the catalogue, unlike the models above, so the caller has
// to take one. The same holds for the new...Action() methods below.
CUIStorageDeviceCatalog::CModelFolderNameLookup* CUIStorageDeviceCatalog::newFolderNameLookup(const char* names, bool topLevel)
{
    return new CModelFolderNameLookup(this, names, topLevel);
}

CUIStorageDeviceCatalog::CActionOpenDevice* CUIStorageDeviceCatalog::newOpenDeviceAction(const char* deviceName,
                                                                                        const CParameterPtr& searchProperty)
{
    return new CActionOpenDevice(this, deviceName, searchProperty);
}

CUIStorageDeviceCatalog::CActionSetFilterProperty* CUIStorageDeviceCatalog::newSetFilterPropertyAction(const CParameterPtr& parameter)
{
    return new CActionSetFilterProperty(this, parameter);
}

CUIStorageDeviceCatalog::CActionDeleteAllEntries* CUIStorageDeviceCatalog::newDeleteAllEntriesAction()
{
    return new CActionDeleteAllEntries(this);
}

// Go to the parent folder.

CUIStorageDeviceCatalog::CGoToParentFolderModel::CGoToParentFolderModel(CUIStorageDeviceCatalog* catalog)
    : m_catalog(checkedModel(catalog))
{
}

float CUIStorageDeviceCatalog::CGoToParentFolderModel::getValue()
{
    // The value is the folder's depth: 0 for the root, 1 for a folder directly in it, 2 for one
    // below that. Having no folder also gives 0.
    std::int32_t ancestors = 0;
    const CFolderPtr folder = m_catalog->getCurrentFolder();
    if (!folder.isNull()) {
        for (CFolderPtr up = folder->getParent(); !up.isNull(); up = up->getParent()) ++ancestors;
    }
    return static_cast<float>(ancestors);
}

bool CUIStorageDeviceCatalog::CGoToParentFolderModel::isVisible()
{
    return !m_catalog->getParentFolder().isNull();
}

void CUIStorageDeviceCatalog::CGoToParentFolderModel::setValue(float)
{
    m_catalog->openFolder(m_catalog->getParentFolder());
}

// Device state.

CUIStorageDeviceCatalog::CModelDeviceState::CModelDeviceState(CUIStorageDeviceCatalog* catalog, const char* deviceName)
    : CUIFSimpleTextPresentationModel(deviceName, false), m_deviceName(deviceName), m_catalog(checkedModel(catalog))
{
}

bool CUIStorageDeviceCatalog::CModelDeviceState::isSelected()
{
    // Without the null test, a model that has no device name would show as selected while the
    // catalogue has no device either.
    return m_deviceName != nullptr && m_catalog->getDeviceName() == m_deviceName;
}

// Free space.

CUIStorageDeviceCatalog::CModelDeviceFreeSpacePercentage::CModelDeviceFreeSpacePercentage(CUIStorageDeviceCatalog* catalog)
    : m_catalog(checkedModel(catalog))
{
}

// Computes the percentage once and keeps it until invalidate(). A device with 50 free of 200 gives
// 25; no device, or a total of zero, gives 0.
float CUIStorageDeviceCatalog::CModelDeviceFreeSpacePercentage::getValue()
{
    if (m_cached >= 0) return m_cached;
    double percent = 0;
    if (SDDI::ILogicDevice* device = m_catalog->getStorageDevice()) {
        const double total = device->getTotalSpace();
        if (total > 0) percent = device->getFreeSpace() * 100.0 / total;
    }
    const CFolderPtr folder = m_catalog->getCurrentFolder();
    if (!folder.isNull() && folder->getName() == "MyDesign") {
        // In this folder each shown row uses up one percent. getMax() is the row count less one,
        // so 90 rows give 100 - 89 - 1 = 10, and the smaller of that and the device's percentage
        // counts. From 100 rows on, the limit is 0.
        const double limit = std::max(0.0, 100.0 - static_cast<double>(m_catalog->getMax()) - 1.0);
        percent = std::min(percent, limit);
    }
    // The lower bound matters for the cache as well: a negative result would look like "not
    // computed".
    m_cached = static_cast<float>(std::clamp(percent, 0.0, 100.0));
    return m_cached;
}

void CUIStorageDeviceCatalog::CModelDeviceFreeSpacePercentage::invalidate()
{
    // Reset before notifying, because listeners may read the value during the notification and
    // would otherwise get the old one.
    m_cached = -1;
    notifyAll();
}

// Has entries.

CUIStorageDeviceCatalog::CModelHasEntries::CModelHasEntries(CUIStorageDeviceCatalog* catalog) : m_catalog(checkedModel(catalog)) {}

// Looks at the shown list, so the filter and the client's veto count here, unlike in
// countEntriesMatching(), which walks the folder itself.
bool CUIStorageDeviceCatalog::CModelHasEntries::hasEntries()
{
    for (std::int32_t i = 0, n = static_cast<std::int32_t>(m_catalog->getNodeCount()); i < n; ++i) {
        const CNodePtr node = m_catalog->getNodeAt(i);
        if (!node->isFolder()) return true;
    }
    return false;
}

// Filter result.

CUIStorageDeviceCatalog::CModelFilterResult::CModelFilterResult(CUIStorageDeviceCatalog* catalog, const CParameterPtr& filter)
    : m_filter(filter), m_catalog(checkedModel(catalog))
{
}

float CUIStorageDeviceCatalog::CModelFilterResult::getValue()
{
    // Zero is a valid count and is kept; only the negative mark starts a new walk through the
    // folder.
    if (m_cached < 0) m_cached = m_catalog->countEntriesMatching(m_filter);
    return static_cast<float>(m_cached);
}

void CUIStorageDeviceCatalog::CModelFilterResult::invalidate()
{
    m_cached = -1;
    notifyAll();
}

CUIStorageDeviceCatalog::CParameterPtr CUIStorageDeviceCatalog::CModelFilterResult::getFilterProperty() const
{
    // Hands out a copy, so a caller that edits it does not change the filter by which
    // getFilterResultModel() finds this model.
    return CParameterPtr(m_filter->clone());
}

// The shown folder.

CUIStorageDeviceCatalog::CSelectedFolderPresentationModel::CSelectedFolderPresentationModel(CUIStorageDeviceCatalog* catalog)
    : m_catalog(checkedModel(catalog))
{
}

CUIStorageDeviceCatalog::CSelectedFolderPresentationModel::~CSelectedFolderPresentationModel()
{
    dropItem();
}

void CUIStorageDeviceCatalog::CSelectedFolderPresentationModel::dropItem()
{
    drop(m_item);
}

// The item is bound to one folder node and makes its text once, so a change of folder or property
// needs a new item. Without a current folder, the item has a null node and shows nothing.
void CUIStorageDeviceCatalog::CSelectedFolderPresentationModel::rebuild(std::int32_t propertyId)
{
    dropItem();
    // The index 0 is not a row of the list. With the last argument false, the picture goes through
    // the shared cache and is not kept by the item.
    m_item = held(new CNodePresentationModel(m_catalog, CNodePtr(m_catalog->getCurrentFolder().get()), 0, false));
    // Set before notifying, since listeners may read the text at once and it would then be fixed.
    m_item->setPresentedProperty(propertyId);
    notifyAll();
}

UIF::IUIFBitmapProvider* CUIStorageDeviceCatalog::CSelectedFolderPresentationModel::getBitmapProvider()
{
    return m_item != nullptr ? m_item->getBitmapProvider() : nullptr;
}

UIF::IUIFTextProvider* CUIStorageDeviceCatalog::CSelectedFolderPresentationModel::getValueTextProvider()
{
    return m_item != nullptr ? m_item->getValueTextProvider() : nullptr;
}

const char* CUIStorageDeviceCatalog::CSelectedFolderPresentationModel::getHelpTopic()
{
    return m_item != nullptr ? m_item->getHelpTopic() : nullptr;
}

// Lets the user edit one property of the shown folder and writes it to the device. Each missing
// piece ends it quietly: no folder, no such property, no confirmation, no value or no device. The
// local pointer keeps the folder alive while the dialog is open.
void CUIStorageDeviceCatalog::CSelectedFolderPresentationModel::changeFolderProperty(std::int32_t propertyId)
{
    const CFolderPtr folder = m_catalog->getCurrentFolder();
    if (folder.isNull()) return;
    const CParameterPtr property = folder->getProperty(propertyId);
    if (property.isNull()) return;
    // The dialog edits a copy, so cancelling leaves the folder's own property as it was.
    const CParameterPtr edited(property->clone());
    if (IUIWinMsgBox::execute(5, nullptr, edited.get(), nullptr) != IUIWinMsgBox::kConfirmed) return;
    if (edited->isLayerEmpty(PARI::CParameter::Temp, true)) return;
    const PARI::CVariant* value = edited->getValue(PARI::CParameter::Temp, true);
    // A new parameter with just the id and the entered value goes to the device, not the edited
    // copy with its other layers.
    CParameterPtr stored(new PARI::CParameter(propertyId, value->clone()));
    CPropertiesPtr properties(new SDDI::CEntryProperties);
    properties->add(stored);
    const char* deviceName = m_catalog->getDeviceName();
    if (deviceName == nullptr) return;
    SDDI::CSynchronousStorageDeviceCatalog device(deviceName);
    const CFolderPtr changed = device.changeFolder(folder.get(), properties);
    // The catalogue is told only if the device returned a changed folder, so a failed write leaves
    // the shown state alone.
    if (!changed.isNull()) m_catalog->deviceCatalogChanged(changed);
}

CUIStorageDeviceCatalog::CSelectedFolderPresentationModel::CActionChangeFolderProperty*
CUIStorageDeviceCatalog::CSelectedFolderPresentationModel::newChangeFolderPropertyAction(std::int32_t propertyId)
{
    return new CActionChangeFolderProperty(this, propertyId);
}

// The selected node.

CUIStorageDeviceCatalog::CSelectedNodePresentationModel::CSelectedNodePresentationModel(CUIStorageDeviceCatalog* catalog)
    : m_catalog(checkedModel(catalog))
{
}

UIF::CUIFPresentationModel* CUIStorageDeviceCatalog::CSelectedNodePresentationModel::item()
{
    // Fetched anew on each read and not stored, because refresh() releases the item models. With
    // no selection the index is -1, and the model for it has a null node, so the readers below get
    // no picture, text or help topic.
    return m_catalog->getItemModel(m_catalog->getValue());
}

UIF::IUIFBitmapProvider* CUIStorageDeviceCatalog::CSelectedNodePresentationModel::getBitmapProvider()
{
    UIF::CUIFPresentationModel* model = item();
    return model != nullptr ? model->getBitmapProvider() : nullptr;
}

UIF::IUIFTextProvider* CUIStorageDeviceCatalog::CSelectedNodePresentationModel::getValueTextProvider()
{
    UIF::CUIFPresentationModel* model = item();
    return model != nullptr ? model->getValueTextProvider() : nullptr;
}

const char* CUIStorageDeviceCatalog::CSelectedNodePresentationModel::getHelpTopic()
{
    UIF::CUIFPresentationModel* model = item();
    return model != nullptr ? model->getHelpTopic() : nullptr;
}

// The position of the shown folder among names.

CUIStorageDeviceCatalog::CModelFolderNameLookup::CModelFolderNameLookup(CUIStorageDeviceCatalog* catalog, const char* names,
                                                                        bool topLevel)
    : m_topLevel(topLevel), m_catalog(checkedModel(catalog))
{
    // Paired with detach() in the destructor; otherwise the catalogue would keep a pointer to a
    // destroyed lookup.
    m_catalog->attach(this);
    if (names != nullptr) UTIL::split(names, ",", m_names);
}

CUIStorageDeviceCatalog::CModelFolderNameLookup::~CModelFolderNameLookup()
{
    m_catalog->detach(this);
}

float CUIStorageDeviceCatalog::CModelFolderNameLookup::getValue()
{
    CFolderPtr folder = m_catalog->getCurrentFolder();
    if (folder.isNull()) return -1;
    // Climbs until the parent is the root, so the folder directly below the root is looked up.
    // From C in root/A/B/C the steps are C, B, A, and A is used. The root has no parent and stands
    // for itself.
    if (m_topLevel) {
        for (CFolderPtr parent = folder->getParent(); !parent.isNull() && !parent->getParent().isNull();
             parent = folder->getParent()) {
            folder = parent;
        }
    }
    const std::string name = folder->getName();
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        // Case is ignored and the first match counts: with the names "X,A", the folder "a" gives
        // 1. A folder that is not listed gives -1.
        if (UTIL::equalsIgnoreCase(m_names[i].c_str(), name.c_str())) return static_cast<float>(i);
    }
    return -1;
}

// Actions.

CUIStorageDeviceCatalog::CActionOpenDevice::CActionOpenDevice(CUIStorageDeviceCatalog* catalog, const char* deviceName,
                                                              const CParameterPtr& searchProperty)
    : m_deviceName(deviceName), m_searchProperty(searchProperty), m_catalog(checkedModel(catalog))
{
    QEL_ASSERT(deviceName != nullptr);
}

void CUIStorageDeviceCatalog::CActionOpenDevice::execute(float)
{
    m_catalog->acquireDevice(m_deviceName, m_searchProperty, true);
}

CUIStorageDeviceCatalog::CActionSetFilterProperty::CActionSetFilterProperty(CUIStorageDeviceCatalog* catalog,
                                                                            const CParameterPtr& filter)
    : m_filter(filter), m_catalog(checkedModel(catalog))
{
}

void CUIStorageDeviceCatalog::CActionSetFilterProperty::execute(float)
{
    // A null filter is allowed and removes the current one, since matchesFilter() then accepts
    // every node.
    m_catalog->setFilterProperty(m_filter);
}

CUIStorageDeviceCatalog::CActionDeleteAllEntries::CActionDeleteAllEntries(CUIStorageDeviceCatalog* catalog)
    : m_catalog(checkedModel(catalog))
{
}

void CUIStorageDeviceCatalog::CActionDeleteAllEntries::execute(float)
{
    // The same operation that the client's deleteAllEntries() ends in. No question is put to the
    // user at this point.
    m_catalog->deleteAllCatalogEntries();
}

CUIStorageDeviceCatalog::CSelectedFolderPresentationModel::CActionChangeFolderProperty::CActionChangeFolderProperty(
    CSelectedFolderPresentationModel* model, std::int32_t propertyId)
    : m_model(model), m_propertyId(propertyId)
{
    // execute() uses the model without a test of its own, so null has to be caught here.
    QEL_ASSERT(model != nullptr);
}

void CUIStorageDeviceCatalog::CSelectedFolderPresentationModel::CActionChangeFolderProperty::execute(float)
{
    m_model->changeFolderProperty(m_propertyId);
}

}  // namespace UICUtil
