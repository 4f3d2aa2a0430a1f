// The fabric and technique advisor: fabrics, each with techniques, each technique with a label,
// a picture, a help topic and recommended parameter values (among them the number of the stitch
// to use, 43). As a value model it is the fabric list; the page model says what a screen shows
// (0 the fabrics, 1 the techniques of the chosen fabric, 2 the chosen technique's values), the
// parameter models show the chosen technique's recommended values without touching the machine,
// and applying selects the technique's stitch and then sets its values on the machine.
//
// Loaded on the first query: the stored object of the class "SewOrvissa", else the file
// "SewOrvissa1.xml" of the data root (XMLENV):
//   <root><SewOrvissa ID="1" VERSION="0"><Fabrics>
//     <Element v="Fabric"><Fabric ID="0" VERSION="0"><Label/><Image/><Help/><Technics>
//       <Element v="CTechnic"><CTechnic ID="0" VERSION="0"><Label/><Image/><Help/>
//         <Parameters v="ParameterSet"><ParameterSet ...>...</ParameterSet></Parameters>
//       </CTechnic></Element>
//     </Technics></Fabric></Element>
//   </Fabrics></SewOrvissa></root>
// Every list is emptied before a load. A failed load ("Failed to load: SewOrvissa1.xml", Error)
// leaves the list empty and is not tried again until reopen (the advisor window opening).
//
// Apply (single mode): select the stitch at once; 600 ms after it is loaded, reset the stitch
// settings (bus kind 32, USER, 1), wait 50 ms and request the recommended values. In
// combination mode 81 := false comes first and the stitch is selected 600 ms later. Only
// sewing settings are requested (kAppliedIds), each clamped to the machine parameter's range;
// others are traced and skipped. A stitch the control does not find ends the apply.
//
// A thing of the sewing sub-application; window thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CReadParamSet.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICI {
class CUIParamAdapter;
}

namespace UIF {
class CUIFSimpleTextProvider;
class IUIFBitmapProvider;
}  // namespace UIF

namespace UICSew {

class CUICSewOrvissa : public SERI::IComplexType, public SERI::IComplexTypeFactory, public UIF::CUIFValueModel, public UICI::IUIThing {
public:
    static constexpr const char* kFileName = "SewOrvissa1.xml";
    static constexpr std::int32_t kNumberPar = 43;
    static constexpr std::int32_t kCombinationModePar = 81;
    static constexpr std::uint32_t kApplyStepMs = 600;
    static constexpr std::uint32_t kResetWaitMs = 50;
    // The sewing settings that apply may request.
    static const std::vector<std::int32_t>& appliedIds();

    class CFabric;

    class CFabric : public SERI::IComplexType, public SERI::IComplexTypeFactory, public UIF::CUIFDefaultValueModel {
    public:
        class CTechnic : public SERI::IComplexType,
                         public UIF::CUIFDefaultPresentationModel,
                         public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                         public MSGI::CMsgTimer::CMsgTimerReceiver,
                         public CUICSewControl::ISewControlCB {
        public:
            // A failed check without an advisor (which is not owned).
            explicit CTechnic(CUICSewOrvissa* advisor);
            ~CTechnic() override;

            const char* getName() const override { return "CTechnic"; }
            void serialize(SERI::ISerContext& context) override;
            std::uint16_t getObjectId() const override { return m_objectId; }
            void setObjectId(std::uint16_t id) override { m_objectId = id; }

            UIF::IUIFBitmapProvider* getBitmapProvider() override;
            UIF::IUIFTextProvider* getValueTextProvider() override;
            const char* getHelpTopic() override;

            void apply();
            void onPatternLoaded(const CConstNodePtr& node) override;
            void receive(const MSGI::CMsgTimer& tick) override;

            const std::string& getLabel() const { return m_label; }
            PARI::CReadParamSet& getParameters() { return m_parameters; }
            std::int32_t getApplyStep() const { return m_applyStep; }

        private:
            void selectStitch();
            void sendRecommended();
            void restartTimer();

            std::string m_label;
            std::string m_image;
            std::string m_help;
            PARI::CReadParamSet m_parameters;
            std::int32_t m_applyStep = 0;
            std::uint16_t m_objectId = 0;
            bool m_registered = false;
            CUICSewOrvissa* m_advisor;
            MMU::CRcPtr<UIF::IUIFBitmapProvider> m_bitmap;
            bool m_bitmapAsked = false;
            MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_text;
        };

        // A failed check without an advisor (which is not owned).
        explicit CFabric(CUICSewOrvissa* advisor);
        ~CFabric() override;

        const char* getName() const override { return "Fabric"; }
        void serialize(SERI::ISerContext& context) override;
        std::uint16_t getObjectId() const override { return m_objectId; }
        void setObjectId(std::uint16_t id) override { m_objectId = id; }
        // Always a technique.
        SERI::IComplexType* create(const std::string& typeName) override;

        // The technique list.
        float getMax() override { return float(m_techniques.size()) - 1.0f; }
        float getMin() override { return 0.0f; }
        UIF::CUIFPresentationModel* getItemModel(float value) override;
        float getValue() override;
        void setValue(float value) override;

        UIF::IUIFBitmapProvider* getBitmapProvider() override;
        UIF::IUIFTextProvider* getValueTextProvider() override;
        const char* getHelpTopic() override;
        bool isSelected() override;

        const std::string& getLabel() const { return m_label; }
        const std::vector<CTechnic*>& getTechniques() const { return m_techniques; }
        // Gives back the techniques.
        void clearTechniques();

    private:
        std::string m_label;
        std::string m_image;
        std::string m_help;
        std::vector<CTechnic*> m_techniques;
        std::uint16_t m_objectId = 0;
        CUICSewOrvissa* m_advisor;
        MMU::CRcPtr<UIF::IUIFBitmapProvider> m_bitmap;
        MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_text;
    };
    using CTechnic = CFabric::CTechnic;

    // Another value model's answers, or without one maximum 0, minimum -1, value 0 and none.
    class CProxyValueModel : public UIF::CUIFValueModel, public UIF::CUIFModelCB {
    public:
        ~CProxyValueModel() override;
        void setSource(UIF::CUIFValueModel* source);
        UIF::CUIFValueModel* getSource() const { return m_source.get(); }
        float getMax() override;
        float getMin() override;
        UIF::CUIFPresentationModel* getItemModel(float value) override;
        float getValue() override;
        void setValue(float value) override;
        void onModelChanged() override { notifyAll(); }

    private:
        MMU::CRcPtr<UIF::CUIFValueModel> m_source;
    };

    class CActionApplySettings : public UICI::IUIAction {
    public:
        // A failed check without an advisor (which is not owned).
        explicit CActionApplySettings(CUICSewOrvissa* advisor);
        using UICI::IUIAction::execute;
        void execute(float value) override;

    private:
        CUICSewOrvissa* m_advisor;
    };

    // A failed check without a control (which is not owned).
    explicit CUICSewOrvissa(CUICSewControl* control);
    ~CUICSewOrvissa() override;

    // Serialisation.
    const char* getName() const override { return "SewOrvissa"; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    // Always a fabric.
    SERI::IComplexType* create(const std::string& typeName) override;

    // The advisor of the sewing sub-application (the last one created), or null.
    static CUICSewOrvissa* getInstance();

    // The thing: the page model and the technique list.
    bool create() override;
    void terminate() override;

    // The fabric list (each query loads first).
    float getMax() override;
    float getMin() override;
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    float getValue() override;
    void setValue(float value) override { selectFabric(std::int32_t(value)); }

    // Loads unless a load succeeded or failed since the last reopen; binds the techniques'
    // timers to the calling thread after a successful load.
    void ensureLoaded();
    // The next query tries the load again (after a failure) and binds the timers anew.
    void clearTimersBound();
    void selectFabric(std::int32_t index);
    void selectTechnique(std::int32_t index);
    UIF::CUIFValueModel* getParameterModel(std::int32_t id);
    void applySelected();
    // A new action; the caller holds it.
    CActionApplySettings* createApplySettingsAction();

    UIF::CUIFValueModel* getModelPage() const { return m_pageModel.get(); }
    CProxyValueModel* getModelTechniques() const { return m_techniqueList.get(); }
    UIF::CUIFValueModel* getModelFabrics() { return this; }
    CUICSewControl* getSewControl() const { return m_control; }

    bool isLoaded() const { return m_loaded; }
    bool isTimersBound() const { return m_timersBound; }
    bool hasLoadFailed() const { return m_loadFailed; }
    std::int32_t getSelectedFabric() const { return m_selectedFabric; }
    std::int32_t getSelectedTechnique() const { return m_selectedTechnique; }
    const std::vector<CFabric*>& getFabrics() const { return m_fabrics; }
    CTechnic* getSelectedTechniqueObject() const;
    // Reads the fabrics from XMLENV text (the list emptied first); whether it read soundly.
    bool loadFromText(const std::string& text);

private:
    bool loadStored();
    bool loadFile();
    void clearFabrics();
    void bindTimers();
    void bindParameterModel(UICI::CUIParamAdapter* adapter);

    bool m_loaded = false;
    bool m_loadFailed = false;
    bool m_timersBound = false;
    std::uint16_t m_objectId = 1;
    std::vector<CFabric*> m_fabrics;
    std::int32_t m_selectedFabric = -1;
    std::int32_t m_selectedTechnique = -1;
    MMU::CRcPtr<UIF::CUIFDefaultValueModel> m_pageModel;
    MMU::CRcPtr<CProxyValueModel> m_techniqueList;
    CUICSewControl* m_control;
    std::vector<UICI::CUIParamAdapter*> m_parameterModels;
};

}  // namespace UICSew
