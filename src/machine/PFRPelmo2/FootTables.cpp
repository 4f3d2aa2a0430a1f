/*
 * Turns a row of the family table into announced parameters. A foot name or the family name gives
 * a set name, the set is loaded, its gaps are filled from one default set shared by all rows, and
 * the result is sent, followed by FootRecognized. The family's own set is kept in the row, because
 * it also answers which feet belong to the family, while a foot's set is loaded afresh each time.
 * The text helpers read announced values for the loader.
 */
#include "machine/PFRPelmo2/FootTables.h"

#include <algorithm>

#include "machine/PFRPelmo2/ParamIds.h"
#include "machine/PFRPelmo2/TraceChannel.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParamSetPacker.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CRwParamSet.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace PFRPelmo2 {

namespace {

// Released with the loader that owns the rows (its pools outlive it only so long).
PARI::CParamSetPacker*& defaultSet()
{
    static PARI::CParamSetPacker* set = nullptr;
    return set;
}

bool load(PARI::CParamSetPacker& packer)
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    return persistence != nullptr && persistence->loadObject(packer);
}

const std::vector<std::string>* footNamesOf(const PARI::CParameter* parameter)
{
    if (parameter == nullptr) return nullptr;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->isStringVector() ? &value->getStringVector() : nullptr;
}

}  // namespace

// The pointer leads into the parameter's own value, so it is valid only while the caller keeps the
// parameter alive. A value of another type gives null.
const std::string* textOf(const PARI::CParameter* parameter)
{
    if (parameter == nullptr) return nullptr;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->isString() ? &value->getString() : nullptr;
}

bool hasLastText(std::int32_t id)
{
    return textOf(PARI::CMsgPARParameterChanged::getLastParameter(id).get()) != nullptr;
}

std::string lastText(std::int32_t id)
{
    // The reference is held until the text has been copied. A missing text comes back as an empty
    // string, which only hasLastText can tell from an announced empty one.
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(id);
    const std::string* text = textOf(last.get());
    return text != nullptr ? *text : std::string();
}

void CSensor2Id::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Sensor", m_sensor);
    SERI::stream(context, "Id", m_id);
}

CId2PresserFootFamily::CId2PresserFootFamily() = default;

// m_currentSet copies the member, not the argument, which has already been moved from; this relies
// on m_family being declared first.
CId2PresserFootFamily::CId2PresserFootFamily(std::int32_t id, std::string family)
    : m_id(id), m_family(std::move(family)), m_currentSet(m_family)
{
}

// Defined here because the header only declares CParamSetPacker, and the unique_ptr needs the full
// type to delete it.
CId2PresserFootFamily::~CId2PresserFootFamily() = default;

void CId2PresserFootFamily::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Id", m_id);
    SERI::stream(context, "Family", m_family);
    m_currentSet = m_family;
}

bool CId2PresserFootFamily::loadFamilySet()
{
    if (m_familySet) return true;
    m_familySet = std::make_unique<PARI::CParamSetPacker>(m_family);
    return load(*m_familySet);
}

bool CId2PresserFootFamily::containsFoot(const std::string& foot)
{
    if (!loadFamilySet()) return false;
    // A row can stand for a single foot: Family "QEL_PFT_12" contains foot "12" without any list
    // of names.
    if (kFootPrefix + foot == m_family) return true;
    const MMU::CRcPtr<PARI::CParameter> names = m_familySet->getParameter(ParamId::PossibleNames);
    const std::vector<std::string>* feet = footNamesOf(names.get());
    return feet != nullptr && std::find(feet->begin(), feet->end(), foot) != feet->end();
}

bool CId2PresserFootFamily::collectFootNames(std::vector<std::string>& names)
{
    if (!loadFamilySet()) return false;
    const MMU::CRcPtr<PARI::CParameter> possible = m_familySet->getParameter(ParamId::PossibleNames);
    if (possible.isNull()) return false;
    if (const std::vector<std::string>* feet = footNamesOf(possible.get())) names.insert(names.end(), feet->begin(), feet->end());
    return true;
}

bool CId2PresserFootFamily::loadFoot(const std::string& foot)
{
    // The name is kept even if the load fails, so reloadCurrentSet then tries this foot again.
    m_currentSet = kFootPrefix + foot;
    return loadParameterSet(m_currentSet);
}

bool CId2PresserFootFamily::reloadCurrentSet()
{
    return loadParameterSet(m_currentSet);
}

void CId2PresserFootFamily::loadFamilyDefaults()
{
    if (!loadFamilySet()) return;
    // Forgets the last foot of this row, so a later reloadCurrentSet loads the family's set.
    m_currentSet = m_family;
    applyParameterSet(m_familySet->getParamSet());
    MMU::CRcPtr<PARI::CParameter> recognized(new PARI::CParameter(ParamId::FootRecognized, new PARI::CVariant(false)));
    recognized->setTempBool(false);
    send(recognized);
}

bool CId2PresserFootFamily::loadParameterSet(const std::string& name)
{
    PARI::CParamSetPacker packer(name);
    if (!load(packer)) return false;
    applyParameterSet(packer.getParamSet());
    MMU::CRcPtr<PARI::CParameter> recognized(new PARI::CParameter(
        ParamId::FootRecognized, new PARI::CVariant(false), new PARI::CVariant(false), new PARI::CVariant(true)));
    // Searching backwards from position 0 tests only the start of the name: "QEL_PFT_FAMILY_A"
    // gives 0 and so false, "QEL_PFT_12" gives npos and so true.
    recognized->setTempBool(name.rfind(kFamilyPrefix, 0) != 0);
    send(recognized);
    return true;
}

bool CId2PresserFootFamily::applyParameterSet(const PARI::IParameterSet& set)
{
    PARI::CRwParamSet copy;
    set.copyTo(copy);
    // The set's own values win over the defaults. Defaults A=1, B=2 and a set B=5, C=7 send A=1,
    // B=5, C=7, with C traced but still sent. Without a default set the copy goes out as it is.
    if (PARI::CParamSetPacker* defaults = getDefaultSet()) {
        const PARI::CRwParamSet& base = defaults->getParamSet();
        PARI::IParameterSet::CIterator it;
        // The loop has no step of its own: getAt moves the iterator on, as getIdAt does below, so
        // each may be called only once per pass.
        for (base.begin(it); base.isValid(it);) {
            const MMU::CRcPtrConst<PARI::CParameter> member = base.getAt(it);
            if (!copy.contains(member->getId())) copy.add(base.getParameter(member->getId()));
        }
        for (copy.begin(it); copy.isValid(it);) {
            const std::int32_t id = copy.getIdAt(it);
            if (!base.contains(id)) {
                QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Parameter ", PARI::CParamInfo::getName(id),
                          " not in Default Parameterset");
            }
        }
    }
    sendSet(copy);
    return true;
}

PARI::CParamSetPacker* CId2PresserFootFamily::getDefaultSet()
{
    PARI::CParamSetPacker*& set = defaultSet();
    if (set != nullptr) return set;
    auto loaded = std::make_unique<PARI::CParamSetPacker>(kDefaultSet);
    if (!load(*loaded)) return nullptr;
    // Only a set that has loaded is kept; a failed one is freed on return, so the next call tries
    // again.
    set = loaded.release();
    return set;
}

void CId2PresserFootFamily::releaseDefaultSet()
{
    delete defaultSet();
    // Without the reset the next getDefaultSet would return the deleted set.
    defaultSet() = nullptr;
}

CPFRLocalFactory& CPFRLocalFactory::getInstance()
{
    static CPFRLocalFactory* const factory = new CPFRLocalFactory;
    return *factory;
}

// The new row belongs to the caller; an unknown class name gives null.
SERI::IComplexType* CPFRLocalFactory::create(const std::string& typeName)
{
    if (typeName == CSensor2Id::kClassName) return new CSensor2Id;
    if (typeName == CId2PresserFootFamily::kClassName) return new CId2PresserFootFamily;
    return nullptr;
}

}  // namespace PFRPelmo2
