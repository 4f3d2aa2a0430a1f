// The memory stick as a store of designs for the stitch editor: it loads an embroidery design
// from the stick into the editor, saves the editor's stitches as a design (a new entry or over
// one), deletes entries and hands stitch programs (".usd" entries) to the sewing-pattern
// control. It is the client of the stick's catalogue and draws the thumbnails of its entries.
// The designs are read and written by the design engine, so the device is made only when an
// engine is installed. Window thread.
//
//     CUICSewUSBStickDevice device(stickCatalog, editor);
//     device.executeCommand(CUICSewUSBStickDevice::kLoad, nullptr);   // the next chosen entry loads
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/SWCI/SewingPatternMessages.h"
#include "ui/UICSew/CUIStitchEditor.h"
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"
#include "ui/UICUtil/CatalogEntryQuestions.h"
#include "ui/UICUtil/CUIStorageDeviceCatalogCB.h"
#include "ui/UIF/CUIFModel.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFActionCB.h"

namespace UEPI {
class IDesign;
}
namespace UICEby {
class CUICEbyCombinedDesign;
}

namespace UICSew {

class CUICSewUSBStickDevice : public UICUtil::CUIStorageDeviceCatalog::ICatalogCB,
                              public UIF::CUIFModelCB,
                              public SWCI::CMsgSWCLoadNewCombination::CMsgSWCLoadNewCombinationSender {
public:
    enum EMode : std::int32_t { kIdle = 0, kLoading = 1, kSaving = 2, kDeleting = 3 };
    enum ECommand : std::int32_t { kLoad = 0, kSave = 1, kDelete = 2, kSaveNew = 3, kSetPendingAction = 4 };

    static constexpr std::int32_t kFolderPresentation = 233;
    static constexpr std::int32_t kEntryPresentation = 195;
    static constexpr std::int32_t kReadOnlyProperty = UICUtil::kReadOnlyEntryProperty;
    static constexpr std::int32_t kOverwriteBox = UICUtil::kOverwriteEntryBox;
    static constexpr std::int32_t kDeleteBox = UICUtil::kDeleteEntryBox;
    // Room that must stay free on the stick besides two bytes a stitch.
    static constexpr double kReserve = 100000.0;
    static constexpr const char* kProgramSuffix = ".usd";
    static constexpr const char* kTooLargeText =
        "The selected design exceeds the maximum allowed size of 2000 stitches and will not be loaded!";
    static constexpr const char* kTooLargeHelp = "htm://m25";
    static constexpr const char* kFullText = UICUtil::kStorageFullText;
    static constexpr const char* kFullCaption = UICUtil::kStorageFullKey;

    // Runs a command of its device.
    class CAction : public UIF::IUIFActionCB {
    public:
        CAction(std::int32_t command, CUICSewUSBStickDevice* device, UIF::IUIFActionCB* action);
        ~CAction() override;
        void execute(PegThing* source) override;

    private:
        std::int32_t m_command;
        CUICSewUSBStickDevice* m_device;
        UIF::IUIFActionCB* m_action;
    };

    // A null catalogue or editor, or no design engine, is a failed check.
    CUICSewUSBStickDevice(UICUtil::CUIStorageDeviceCatalog* catalog, CUIStitchEditor* editor);
    ~CUICSewUSBStickDevice() override;
    CUICSewUSBStickDevice(const CUICSewUSBStickDevice&) = delete;
    CUICSewUSBStickDevice& operator=(const CUICSewUSBStickDevice&) = delete;

    UICUtil::CUIStorageDeviceCatalog* getCatalog() const { return m_catalog; }
    CUIStitchEditor* getStitchEditor() const { return m_editor.get(); }
    UIF::CUIFValueModel* getModeModel() const { return m_modeModel; }
    std::int32_t getMode() const { return m_mode; }
    UEPI::IDesign* getWorkingDesign() const { return m_design.get(); }
    UIF::IUIFActionCB* getPendingAction() const { return m_pending; }

    // A new action of the command; the caller holds it.
    CAction* createAction(std::int32_t command, UIF::IUIFActionCB* action);
    void executeCommand(std::int32_t command, UIF::IUIFActionCB* action);
    void setMode(std::int32_t mode);

    // The free-space rule: a new entry, or one over an entry of that size.
    static bool hasRoomFor(double freeSpace, double entrySize, std::int32_t stitches);

    // The mode model changed.
    void onModelChanged() override;

    // The catalogue's calls.
    void visitEntry(const CConstEntryPtr& entry) override;
    void visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder) override;
    void onReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader, const CConstEntryPtr& entry) override;
    void onReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer, const CConstEntryPtr& entry) override;
    void onFolderChanged(const UICUtil::CUIStorageDeviceCatalog::CFolderPtr& folder) override;
    UICUtil::CUIStorageDeviceCatalog::CParameterPtr getThumbnail(SDDI::ILogicDevice* device, const UICUtil::CUIStorageDeviceCatalog::CFolderPtr& folder,
                               const CConstEntryPtr& entry) override;
    void onReceiveEntryName(const std::string& name) override;

private:
    void finishOperation();
    void selectFirstQuietly();
    void buildDesignFromEditor();
    void loadIntoEditor(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader, const CConstEntryPtr& entry);
    bool hasFreeSpace(double entrySize) const;
    std::int32_t stitchCount() const;
    MMU::CRcPtr<SDDI::CEntryProperties> entryProperties() const;

    std::int32_t m_mode = kIdle;
    std::unique_ptr<UICEby::CUICEbyCombinedDesign> m_combined;
    MMU::CRcPtr<CUIStitchEditor> m_editor;
    UICUtil::CUIStorageDeviceCatalog* m_catalog;
    UIF::IUIFActionCB* m_pending = nullptr;
    std::unique_ptr<UEPI::IDesign> m_design;
    UIF::CUIFDefaultValueModel* m_modeModel = nullptr;
    bool m_settingModel = false;
};

}  // namespace UICSew
