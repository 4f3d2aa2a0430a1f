// The two row classes of the presser-foot recognition and their factory:
//
// - CSensor2Id ("CSensor2Id"): a row of the detection's table "Sensor2Id", the optic id Id
//   published for the foot id Sensor (256 and 257 stand for the length-measurement and the
//   stitch-regulator states).
// - CId2PresserFootFamily ("CId2PresserFootFamily"): a row of the loader's table "Id2Family",
//   the parameter set Family of the foot family that the optic id Id selects. It loads and
//   announces parameter sets: the family's ("QEL_PFT_FAMILY..." by convention), one foot's
//   ("QEL_PFT_" and the foot's name), each completed from the shared default set
//   "QEL_PFT_0_DEFAULT", and reports through QEL_PRESSER_FOOT_RECOGNIZED whether a single foot
//   is known (a foot set) or only its family. A family set names its feet in
//   QEL_PRESSER_FOOT_POSSIBLE_NAMES.
// - CPFRLocalFactory: creates both rows by class name for the tables' readers.
//
// Sets are looked up by name in the class catalogue; a name never becomes a file path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace PARI {
class CParamSetPacker;
class IParameterSet;
}  // namespace PARI

namespace PFRPelmo2 {

class CSensor2Id : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "CSensor2Id";

    CSensor2Id() = default;
    CSensor2Id(std::int32_t sensor, std::int32_t id) : m_id(id), m_sensor(sensor) {}

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    std::int32_t getId() const { return m_id; }
    std::int32_t getSensor() const { return m_sensor; }

private:
    std::int32_t m_id = 0;
    std::int32_t m_sensor = 0;
};

class CId2PresserFootFamily : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender, public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "CId2PresserFootFamily";
    static constexpr const char* kDefaultSet = "QEL_PFT_0_DEFAULT";
    static constexpr const char* kFootPrefix = "QEL_PFT_";
    static constexpr const char* kFamilyPrefix = "QEL_PFT_FAMILY";

    CId2PresserFootFamily();
    CId2PresserFootFamily(std::int32_t id, std::string family);
    ~CId2PresserFootFamily() override;

    const char* getName() const override { return kClassName; }
    // Every reading and writing makes Family the current set again.
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    std::int32_t getId() const { return m_id; }
    const std::string& getFamily() const { return m_family; }
    const std::string& getCurrentSetName() const { return m_currentSet; }

    // The family's set, loaded on first use (a failed first load leaves it empty for good).
    bool loadFamilySet();
    bool containsFoot(const std::string& foot);
    // Appends the family's feet; false when the family set names none.
    bool collectFootNames(std::vector<std::string>& names);
    bool loadFoot(const std::string& foot);
    bool reloadCurrentSet();
    void loadFamilyDefaults();
    // Loads the set of that name and announces it with QEL_PRESSER_FOOT_RECOGNIZED; whether
    // it was stored.
    bool loadParameterSet(const std::string& name);
    // Announces the set completed from the default set (members the default set lacks are
    // traced at level Info).
    bool applyParameterSet(const PARI::IParameterSet& set);

    // The default set of every row; loaded until that succeeds. Null when it cannot be.
    static PARI::CParamSetPacker* getDefaultSet();
    // Deletes the default set (the loader's end); the next use loads it again.
    static void releaseDefaultSet();

private:
    std::int32_t m_id = 0;
    std::string m_family;
    std::string m_currentSet;
    std::unique_ptr<PARI::CParamSetPacker> m_familySet;
};

class CPFRLocalFactory : public SERI::IComplexTypeFactory {
public:
    static CPFRLocalFactory& getInstance();
    SERI::IComplexType* create(const std::string& typeName) override;
};

// A text of the record's value (TEMP, falling back), or null.
const std::string* textOf(const PARI::CParameter* parameter);
// The last announced text of the id, or null.
std::string lastText(std::int32_t id);
bool hasLastText(std::int32_t id);

}  // namespace PFRPelmo2
