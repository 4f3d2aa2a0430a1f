// The list of the members of one archive that match a pattern ("*.xml" in "servicescripts.zip"),
// one item per member in the archive's (alphabetical) order, each with its label, an optional
// picture (the member of the same name ending in ".png") and, for scripts, its running state:
// an item starts its script in an executer of its own on the UI thread and shows the script's
// output lines while it runs; pressed again it sets the session variable "$abort". The value is
// the selected index (-1 for none); with run-on-select, touching an item starts or stops it,
// and the selection is locked while the selected script runs. Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/CMDI/CCmdExecuter.h"
#include "commands/CMDI/CMsgCMDOutput.h"
#include "framework/MMU/CRcPtr.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {

class CUIModelFileContainer : public UIF::CUIFValueModel, public UIF::CUIFModelCB {
public:
    class CFile : public UIF::CUIFDefaultPresentationModel,
                  public CMDI::CCmdExecuter::ICmdExecuterCB,
                  public MSGI::TMsgReceiver<CMDI::CMsgCMDOutput> {
    public:
        static constexpr std::size_t kLabelSize = 100;
        CFile(std::string path, std::string name);
        ~CFile() override;

        UIF::IUIFBitmapProvider* getBitmapProvider() override;
        UIF::IUIFTextProvider* getValueTextProvider() override;
        bool isActive() override { return m_executer != nullptr; }
        // Starts the script when idle, asks it to stop when it runs.
        void startStop();
        void onExecuterFailed() override { ended(); }
        void onExecuterSuccessful() override { ended(); }
        void receive(const CMDI::CMsgCMDOutput& message) override;

        const std::string& getName() const { return m_name; }
        const std::string& getPath() const { return m_path; }
        const std::string& getStatus() const { return m_status; }
        const char* getLabel() const { return m_label; }
        std::uint32_t getSessionId() const { return m_sessionId; }

    private:
        void ended();
        void fillLabel();

        std::string m_status;
        std::uint32_t m_sessionId = 0;
        std::string m_name;
        std::string m_path;
        char m_label[kLabelSize] = {};
        CMDI::CCmdExecuter* m_executer = nullptr;
        MMU::CRcPtr<UIF::IUIFTextProvider> m_text;
        MMU::CRcPtr<UIF::IUIFBitmapProvider> m_bitmap;
    };

    // Always shows the selected item; visible while one is selected.
    class CModelSelectedFile : public UIF::CUIFDefaultPresentationModel {
    public:
        explicit CModelSelectedFile(CUIModelFileContainer* container) : m_container(container) {}
        UIF::IUIFBitmapProvider* getBitmapProvider() override;
        UIF::IUIFTextProvider* getValueTextProvider() override;
        bool isActive() override;
        bool isVisible() override;

    private:
        CUIModelFileContainer* m_container;
    };

    // 1 while the selected item's script runs, else 0; setting the other value starts or stops it.
    class CModelStartStopScript : public UIF::CUIFValueModel {
    public:
        explicit CModelStartStopScript(CUIModelFileContainer* container) : m_container(container) {}
        float getMax() override { return 1.0f; }
        float getMin() override { return 0.0f; }
        float getValue() override;
        void setValue(float value) override;
        bool isEnabled() override;
        bool isSelected() override { return getValue() == 1.0f; }

    private:
        CUIModelFileContainer* m_container;
    };

    class CActionSelectFile : public UICI::IUIAction {
    public:
        CActionSelectFile(CUIModelFileContainer* container, std::string name) : m_container(container), m_name(std::move(name)) {}
        using IUIAction::execute;
        void execute(float value) override;

    private:
        MMU::CRcPtr<CUIModelFileContainer> m_container;
        std::string m_name;
    };

    CUIModelFileContainer(std::string archiveName, std::string pattern);
    ~CUIModelFileContainer() override;

    void setPattern(const std::string& pattern);
    void setRunOnSelect() { m_runOnSelect = true; }
    CActionSelectFile* createActionSelectFile(const char* name);
    bool selectByName(const char* name);
    // lazy false: the selected item (or null); true: the selected-file model.
    UIF::CUIFPresentationModel* getModelSelectedFile(bool lazy);
    CModelStartStopScript* getModelStartStopScript();
    // The item at the value's index (the value is the selection here), or null.
    CFile* getSelectedFile();
    std::string getSelectedName();
    std::string getSelectedPath();
    std::size_t getCount() const { return m_items.size(); }

    float getMax() override { return static_cast<float>(m_items.size()) - 1.0f; }
    float getMin() override { return 0.0f; }
    float getValue() override { return static_cast<float>(m_selected); }
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    void setValue(float value) override;
    void onModelChanged() override;

private:
    void scan();
    void clear();

    std::string m_archiveName;
    std::string m_pattern;
    bool m_runOnSelect = false;
    std::int32_t m_selected = -1;
    std::vector<CFile*> m_items;
    MMU::CRcPtr<CModelSelectedFile> m_selectedFileModel;
    MMU::CRcPtr<CModelStartStopScript> m_startStopModel;
};

}  // namespace UICUtil
