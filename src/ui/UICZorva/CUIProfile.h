// The user profiles of stitch-regulated sewing: up to five named sets of the settings name
// (665), stitch density (646), idle speed (641), speed limit (307) and thread tension (14).
// Profile i is entry i of the lists 664, 658, 659, 660 and 661; 662 says which is current and
// the names list says how many there are. Choosing a profile requests its entries as the
// current values, saving copies the current values into its entries, new and delete add or
// remove an entry in every list; each ends with a save request (choosing another profile, and
// delete, once its entries have been requested on the index's change notification). Everything is a change request:
// the parameter subsystem announces what becomes of it.
//
// A setting whose list has no entry i is left alone when profile i is applied, and no profile
// (662 unset) applies nothing. At the first start of stitch regulation the profile is applied
// only to settings that hold nothing but their shipped default, so stored settings come back as
// they were stored. One process-wide object, made on the window thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "ui/UIF/CUIFModel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFActionCB.h"

namespace UICZorva {

class CUIProfile : public UIF::CUIFValueModel,
                   public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                   public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                   public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender,
                   public UIF::CUIFModelCB,
                   public PARI::CMsgPARResetParameterToFactory::CMsgPARResetParameterToFactoryReceiver {
public:
    static constexpr std::int32_t kIndex = 662;
    static constexpr std::int32_t kName = 665;
    static constexpr std::int32_t kNames = 664;
    static constexpr std::int32_t kMaxProfiles = 5;
    static constexpr std::size_t kShownNameLength = 100;
    // The settings in list order: each one's list and its current value.
    struct CSetting {
        std::int32_t presets;
        std::int32_t value;
    };
    static constexpr CSetting kSettings[] = {{kNames, kName}, {658, 646}, {659, 641}, {660, 307}, {661, 14}};

    // One setting: its current value and its list.
    class CUIProfileParamModel : public UIF::CUIFValueModel,
                                 public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                                 public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    public:
        CUIProfileParamModel(std::int32_t presetsId, std::int32_t valueId, std::int32_t profileIndex);
        float getValue() override;
        float getNumericValue() override { return getValue(); }
        void setValue(float value) override;
        float getDefault() override;
        float getMax() override;
        float getMin() override;
        bool isVisible() override;
        // The current value differs from the current profile's entry.
        bool isSelected() override;
        void receive(const PARI::CMsgPARParameterChanged& message) override;
        std::int32_t getValueId() const { return m_valueId; }
        std::int32_t getPresetsId() const { return m_presetsId; }

        // Requests the entry i as the current value; with keepStored not when the current value
        // holds a stored value (its USER layer).
        void applyProfile(std::int32_t index, bool keepStored = false);
        // The index of the new entry, or the one it had when the list has no entry i.
        std::int32_t appendCopy(std::int32_t index);
        void eraseEntry(std::int32_t index);
        // The current value into entry i (appended past the end); a name given replaces the
        // current name.
        void storeEntry(std::int32_t index, const std::string* name = nullptr);

    private:
        MMU::CRcPtrConst<PARI::CParameter> presets() const;
        MMU::CRcPtrConst<PARI::CParameter> current() const;
        void requestList(PARI::CVariant* list);

        std::int32_t m_valueId;
        std::int32_t m_profileIndex;
        std::int32_t m_presetsId;
    };

    // The name of profile i (negative: the current one), at most 100 characters.
    class CNameModel : public UIF::CUIFSimpleTextPresentationModel, public UIF::CUIFModelCB {
    public:
        CNameModel(std::int32_t index, CUIProfile* profile);
        ~CNameModel() override;
        void onModelChanged() override;
        const char* getText() const { return m_text; }

    private:
        void compute();
        char m_text[201] = {};
        std::int32_t m_index;
        CUIProfile* m_profile;
    };

    // A list row's state: 0 not current, 1 current, 2 current and modified.
    class CStateModel : public UIF::CUIFValueModel {
    public:
        CStateModel(std::int32_t row, CUIProfile* profile) : m_row(row), m_profile(profile) {}
        float getMax() override { return 2.0f; }
        float getMin() override { return 0.0f; }
        float getValue() override;
        float getNumericValue() override { return getValue(); }
        bool isSelected() override;

    private:
        std::int32_t m_row;
        CUIProfile* m_profile;
    };

    // Enabled while the action of the kind (0 new, 1 delete, 2 save) is.
    class CActionEnabledModel : public UIF::CUIFModelCB, public UIF::CUIFPresentationModel {
    public:
        CActionEnabledModel(std::int32_t kind, CUIProfile* profile);
        ~CActionEnabledModel() override;
        bool isEnabled() override { return m_profile->isActionEnabled(m_kind); }
        void onModelChanged() override { notifyAll(); }

    private:
        std::int32_t m_kind;
        CUIProfile* m_profile;
    };

    class CActionSave : public UIF::IUIFActionCB {
    public:
        CActionSave(std::int32_t index, CUIProfile* profile) : m_index(index), m_profile(profile) {}
        void execute(PegThing*) override { m_profile->saveProfile(m_index); }

    private:
        std::int32_t m_index;
        CUIProfile* m_profile;
    };
    class CActionDelete : public UIF::IUIFActionCB {
    public:
        CActionDelete(std::int32_t index, CUIProfile* profile) : m_index(index), m_profile(profile) {}
        void execute(PegThing*) override { m_profile->deleteProfile(m_index); }

    private:
        std::int32_t m_index;
        CUIProfile* m_profile;
    };
    class CActionNewProfile : public UIF::IUIFActionCB {
    public:
        explicit CActionNewProfile(CUIProfile* profile) : m_profile(profile) {}
        void execute(PegThing*) override { m_profile->newProfile(); }

    private:
        CUIProfile* m_profile;
    };
    class CActionReset : public UIF::IUIFActionCB {
    public:
        explicit CActionReset(CUIProfile* profile) : m_profile(profile) {}
        void execute(PegThing*) override { m_profile->applyCurrentProfile(); }

    private:
        CUIProfile* m_profile;
    };

    static CUIProfile* getInstance();
    // Gives back the process's reference (the object goes with the last one).
    static void deleteInstance();
    ~CUIProfile() override;

    float getValue() override;
    float getNumericValue() override { return getValue(); }
    void setValue(float value) override;
    float getMax() override;
    float getMin() override { return 0.0f; }
    bool isSelected() override;
    UIF::CUIFPresentationModel* getModelForValue(float value) { return new CStateModel(static_cast<std::int32_t>(value), this); }
    UIF::CUIFPresentationModel* getItemModel(float value) override { return getModelForValue(value); }
    CUIProfileParamModel* getParamModel(std::int32_t valueId);
    CNameModel* newNameModel(std::int32_t index) { return new CNameModel(index, this); }
    UIF::IUIFActionCB* newActionSave(std::int32_t index) { return new CActionSave(index, this); }
    UIF::IUIFActionCB* newActionDelete(std::int32_t index) { return new CActionDelete(index, this); }
    UIF::IUIFActionCB* newActionNewProfile() { return new CActionNewProfile(this); }
    UIF::IUIFActionCB* newActionReset() { return new CActionReset(this); }
    UIF::CUIFPresentationModel* newActionEnabledModel(std::int32_t kind) { return new CActionEnabledModel(kind, this); }

    void applyCurrentProfile();
    // The current profile for the settings that hold no stored value: what was stored stays, and
    // the profile shows as modified where it differs.
    void applyCurrentProfileToDefaults();
    void newProfile();
    void deleteProfile(std::int32_t index);
    void saveProfile(std::int32_t index);
    bool isActionEnabled(std::int32_t kind);
    // How often the current profile was applied.
    std::int32_t getAppliedCount() const { return m_applied; }

    void onModelChanged() override { notifyAll(); }
    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void receive(const PARI::CMsgPARResetParameterToFactory& message) override;

private:
    CUIProfile();
    void addParamModel(std::int32_t presetsId, std::int32_t valueId);
    std::int32_t current();

    bool m_applyOnNextChange = true;
    // A choice of another profile saves once its settings are applied.
    bool m_saveAfterApply = false;
    std::int32_t m_applied = 0;
    std::vector<MMU::CRcPtr<CUIProfileParamModel>> m_paramModels;
    static inline CUIProfile* s_instance = nullptr;
};

}  // namespace UICZorva
