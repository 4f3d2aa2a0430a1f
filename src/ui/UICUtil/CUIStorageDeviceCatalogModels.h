// The models of a storage device catalogue that widgets bind to: the item model of one list
// index (text, help topic, active and enabled flags, thumbnail), and the browsing models and
// actions (go to the parent folder, one device button per device, free space, the shown
// folder and the selected node, a count of matching entries, whether the folder holds entries,
// the position of the shown folder in a list of names, open a device, set the filter, delete
// all, change a property of the shown folder). All live on the catalogue's thread and keep a
// plain pointer to it (none is a failed check).
#pragma once

#include <string>
#include <vector>

#include "ui/UICI/IUIAction.h"
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/IUIFBitmapProvider.h"
#include "ui/UIF/IUIFTextProvider.h"

namespace UICUtil {

class CUIStorageDeviceCatalog::CNodePresentationModel : public UIF::CUIFDefaultPresentationModel {
public:
    // thumbnailNow: the thumbnail is decoded at once and kept by the model.
    CNodePresentationModel(CUIStorageDeviceCatalog* catalog, const CNodePtr& node, std::int32_t index, bool thumbnailNow);
    ~CNodePresentationModel() override;

    UIF::IUIFBitmapProvider* getBitmapProvider() override;
    UIF::IUIFTextProvider* getValueTextProvider() override;
    const char* getHelpTopic() override;
    bool isActive() override;
    bool isEnabled() override;

    void setRequiredProperties(const PARI::CReadParamSet* set) { m_requiredProperties = set; }
    void setPresentedProperty(std::int32_t id) { m_presentedProperty = id; }
    void setNameWithoutThumbnail(bool on) { m_nameWithoutThumbnail = on; }
    std::int32_t getIndex() const { return m_index; }
    CNodePtr getNode() const { return m_node; }
    std::string getNameWithoutExtension() const;
    static std::string nameWithoutExtension(const std::string& name);

private:
    UIF::IUIFBitmapProvider* findThumbnail();

    CNodePtr m_node;
    const PARI::CReadParamSet* m_requiredProperties = nullptr;
    std::int32_t m_index;
    std::int32_t m_presentedProperty = 76;
    bool m_nameWithoutThumbnail = false;
    bool m_valueTextMade = false;
    bool m_undecodable = false;
    // The catalogue's callback had no picture for the entry: it is not asked on every draw.
    bool m_noPictureFromCallback = false;
    MMU::CRcPtr<UIF::IUIFTextProvider> m_valueText;
    std::string m_helpTopic;
    CUIStorageDeviceCatalog* m_catalog;
    MMU::CRcPtr<UIF::IUIFBitmapProvider> m_keptThumbnail;
};

class CUIStorageDeviceCatalog::CGoToParentFolderModel : public UIF::CUIFValueModel {
public:
    explicit CGoToParentFolderModel(CUIStorageDeviceCatalog* catalog);
    // The number of ancestors of the shown folder.
    float getValue() override;
    bool isVisible() override;
    // Opens the parent folder, whatever the value.
    void setValue(float value) override;

private:
    CUIStorageDeviceCatalog* m_catalog;
};

class CUIStorageDeviceCatalog::CModelDeviceState : public UIF::CUIFSimpleTextPresentationModel {
public:
    CModelDeviceState(CUIStorageDeviceCatalog* catalog, const char* deviceName);
    bool isEnabled() override { return true; }
    // The catalogue holds this very name text.
    bool isSelected() override;
    const char* getDeviceName() const { return m_deviceName; }

private:
    const char* m_deviceName;
    CUIStorageDeviceCatalog* m_catalog;
};

class CUIStorageDeviceCatalog::CModelDeviceFreeSpacePercentage : public UIF::CUIFValueModel {
public:
    explicit CModelDeviceFreeSpacePercentage(CUIStorageDeviceCatalog* catalog);
    float getValue() override;
    float getMax() override { return 100; }
    float getMin() override { return 0; }
    // Full.
    bool isActive() override { return getValue() <= 0; }
    bool isEnabled() override { return !isActive(); }
    void invalidate();

private:
    float m_cached = -1;
    CUIStorageDeviceCatalog* m_catalog;
};

class CUIStorageDeviceCatalog::CModelHasEntries : public UIF::CUIFDefaultPresentationModel {
public:
    explicit CModelHasEntries(CUIStorageDeviceCatalog* catalog);
    bool isEnabled() override { return hasEntries(); }
    bool isVisible() override { return hasEntries(); }

private:
    bool hasEntries();

    CUIStorageDeviceCatalog* m_catalog;
};

class CUIStorageDeviceCatalog::CModelFilterResult : public UIF::CUIFValueModel {
public:
    CModelFilterResult(CUIStorageDeviceCatalog* catalog, const CParameterPtr& filter);
    float getValue() override;
    bool isEnabled() override { return getValue() > 0; }
    bool isVisible() override { return getValue() > 0; }
    void invalidate();
    CParameterPtr getFilterProperty() const;
    const CParameterPtr& filter() const { return m_filter; }

private:
    CParameterPtr m_filter;
    std::int32_t m_cached = -1;
    CUIStorageDeviceCatalog* m_catalog;
};

class CUIStorageDeviceCatalog::CSelectedFolderPresentationModel : public UIF::CUIFDefaultPresentationModel {
public:
    class CActionChangeFolderProperty;

    explicit CSelectedFolderPresentationModel(CUIStorageDeviceCatalog* catalog);
    ~CSelectedFolderPresentationModel() override;

    UIF::IUIFBitmapProvider* getBitmapProvider() override;
    UIF::IUIFTextProvider* getValueTextProvider() override;
    const char* getHelpTopic() override;
    // A new item model of the shown folder presenting the property.
    void rebuild(std::int32_t propertyId);
    // Edits the shown folder's property in a value-entry box and stores it on the device.
    void changeFolderProperty(std::int32_t propertyId);
    CActionChangeFolderProperty* newChangeFolderPropertyAction(std::int32_t propertyId);

private:
    void dropItem();

    CNodePresentationModel* m_item = nullptr;
    CUIStorageDeviceCatalog* m_catalog;
};

class CUIStorageDeviceCatalog::CSelectedNodePresentationModel : public UIF::CUIFDefaultPresentationModel {
public:
    explicit CSelectedNodePresentationModel(CUIStorageDeviceCatalog* catalog);
    UIF::IUIFBitmapProvider* getBitmapProvider() override;
    UIF::IUIFTextProvider* getValueTextProvider() override;
    const char* getHelpTopic() override;

private:
    UIF::CUIFPresentationModel* item();

    CUIStorageDeviceCatalog* m_catalog;
};

class CUIStorageDeviceCatalog::CModelFolderNameLookup : public UIF::CUIFValueModel, public UIF::CUIFModelCB {
public:
    // names: folder names between commas; topLevel: the folder right below the root counts.
    CModelFolderNameLookup(CUIStorageDeviceCatalog* catalog, const char* names, bool topLevel);
    ~CModelFolderNameLookup() override;
    float getValue() override;
    float getMax() override { return static_cast<float>(m_names.size()); }
    float getMin() override { return -1; }
    void onModelChanged() override { notifyAll(); }

private:
    std::vector<std::string> m_names;
    bool m_topLevel;
    CUIStorageDeviceCatalog* m_catalog;
};

class CUIStorageDeviceCatalog::CActionOpenDevice : public UICI::IUIAction {
public:
    CActionOpenDevice(CUIStorageDeviceCatalog* catalog, const char* deviceName, const CParameterPtr& searchProperty);
    using IUIAction::execute;
    void execute(float) override;

private:
    const char* m_deviceName;
    CParameterPtr m_searchProperty;
    CUIStorageDeviceCatalog* m_catalog;
};

class CUIStorageDeviceCatalog::CActionSetFilterProperty : public UICI::IUIAction {
public:
    CActionSetFilterProperty(CUIStorageDeviceCatalog* catalog, const CParameterPtr& filter);
    using IUIAction::execute;
    void execute(float) override;

private:
    CParameterPtr m_filter;
    CUIStorageDeviceCatalog* m_catalog;
};

class CUIStorageDeviceCatalog::CActionDeleteAllEntries : public UICI::IUIAction {
public:
    explicit CActionDeleteAllEntries(CUIStorageDeviceCatalog* catalog);
    using IUIAction::execute;
    void execute(float) override;

private:
    CUIStorageDeviceCatalog* m_catalog;
};

class CUIStorageDeviceCatalog::CSelectedFolderPresentationModel::CActionChangeFolderProperty : public UICI::IUIAction {
public:
    CActionChangeFolderProperty(CSelectedFolderPresentationModel* model, std::int32_t propertyId);
    using IUIAction::execute;
    void execute(float) override;

private:
    CSelectedFolderPresentationModel* m_model;
    std::int32_t m_propertyId;
};

}  // namespace UICUtil
