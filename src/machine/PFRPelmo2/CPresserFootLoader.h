// The loader of the presser-foot parameters ("PFRPelmo2_CPresserFootLoader"): it turns the
// recognised optic id into a foot family (a row of "Id2Family") and loads and announces
// parameter sets: the family's defaults, the set of the foot the user selects through
// QEL_PRESSER_FOOT_NAME, or, at the first recognition and with SaveFoot, the foot stored in
// QEL_CURRENT_PRESSER_FOOT_NAME, which the public set "PFR" keeps across restarts. It announces
// the possible foot names (the recognised family's first) and, once started, refuses a drive
// start while the selected foot is not of the recognised family and the wrong-family condition
// item is observed (unless length measurement is required).
//
// Made, used and destroyed on the recognition thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "interfaces/UMSI/BeforeStartMessages.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace PARI {
class CPublicParamSetPacker;
}

namespace PFRPelmo2 {

class CId2PresserFootFamily;

class CPresserFootLoader : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                           public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                           public SERI::IComplexType,
                           public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                           public UMSI::CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartReceiver,
                           public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender,
                           public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    static constexpr const char* kTypeName = "PFRPelmo2_CPresserFootLoader";
    static constexpr const char* kParameterSet = "PFR";

    struct CSettings {
        bool loadOnOpticRecognized = false;
        bool rememberLastSelectedFoot = false;
        bool saveFoot = true;
        std::string wrongFamilyCondition;
    };

    CPresserFootLoader();
    ~CPresserFootLoader() override;

    const char* getName() const override { return kTypeName; }
    // Also turns WrongFamilyCondition into its condition item (none for an unknown name).
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    // The stored loader and the set "PFR", both always; whether both loaded.
    bool readConfiguration();
    // The subscriptions; true.
    bool resolveRelations();
    // From now on every drive start waits for this loader's answer.
    virtual void initialize(SYMI::CConfirmationTokenPtr token);
    void start() { m_started = true; }

    void receive(const PARI::CMsgPARParameterChanged& changed) override;
    void receive(const PARI::CMsgPARChangeParameter& request) override;
    void receive(const UMSI::CMsgUMSImmediatelyBeforeStart& request) override;

    bool selectFamily(std::int32_t opticId);
    // The last announced QEL_CURRENT_PRESSER_FOOT_NAME's text; false when there is none.
    bool getStoredFootName(std::string& name) const;
    bool applyFoot(const std::string& foot);
    bool isFootInFamily();
    bool isWrongFamilyConditionObserved() const;
    void publishPossibleNames();

    CSettings& settings() { return m_settings; }
    CId2PresserFootFamily* getSelectedFamily() const { return m_family; }
    std::int32_t getConditionItem() const { return m_conditionItem; }
    bool isFootSetLoaded() const { return m_footSetLoaded; }
    PARI::CPublicParamSetPacker& getParameterSet() const { return *m_parameterSet; }
    // Takes the row (instead of a stored table).
    void addFamily(CId2PresserFootFamily* row) { m_families.push_back(row); }

private:
    void onOpticRecognized(std::int32_t opticId);
    void onCurrentFootName(const PARI::CParameter* parameter);
    void onRecognized(bool recognized);
    void reportConditionFulfilled();
    void deleteFamilies();

    CSettings m_settings;
    std::vector<CId2PresserFootFamily*> m_families;
    std::int32_t m_conditionItem = 0;
    bool m_lmsRequired = false;
    bool m_footSetLoaded = false;
    bool m_started = false;
    CId2PresserFootFamily* m_family = nullptr;
    std::unique_ptr<PARI::CPublicParamSetPacker> m_parameterSet;
};

}  // namespace PFRPelmo2
