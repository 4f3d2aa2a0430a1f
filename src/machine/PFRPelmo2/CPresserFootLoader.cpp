/*
 * Keeps the parameters in step with the mounted foot. An optic id selects a row into m_family, and
 * that row loads and announces the parameter sets; a requested foot name goes through applyFoot to
 * the same row. m_footSetLoaded records whether a foot's own set is in use and so decides what the
 * next optic id loads. The answer to a drive start depends on the same selected row. The rows have
 * to be present before the first optic id, since without them no family can be selected.
 */
#include "machine/PFRPelmo2/CPresserFootLoader.h"

#include "commands/CCVI/ConditionItems.h"
#include "machine/PFRPelmo2/FootTables.h"
#include "machine/PFRPelmo2/ParamIds.h"
#include "machine/PFRPelmo2/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace PFRPelmo2 {

CPresserFootLoader::CPresserFootLoader() : m_parameterSet(std::make_unique<PARI::CPublicParamSetPacker>(kParameterSet)) {}

CPresserFootLoader::~CPresserFootLoader()
{
    // The drive-start answer reads m_family, so the connection ends before the rows are deleted.
    disconnect();
    deleteFamilies();
    CId2PresserFootFamily::releaseDefaultSet();
}

void CPresserFootLoader::deleteFamilies()
{
    // m_family only borrows a row from m_families, which owns them, including those given to
    // addFamily.
    m_family = nullptr;
    for (CId2PresserFootFamily* row : m_families) delete row;
    m_families.clear();
}

void CPresserFootLoader::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "LoadOnOpticRecognized", m_settings.loadOnOpticRecognized);
    SERI::stream(context, "RememberLastSelectedFoot", m_settings.rememberLastSelectedFoot);
    SERI::stream(context, "SaveFoot", m_settings.saveFoot);
    SERI::stream(context, "WrongFamilyCondition", m_settings.wrongFamilyCondition);
    SERI::stream(context, "Id2Family", m_families, CPFRLocalFactory::getInstance());
    m_conditionItem = CCVI::conditionItemFromName(m_settings.wrongFamilyCondition);
}

bool CPresserFootLoader::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    deleteFamilies();
    const bool self = persistence != nullptr && persistence->loadObject(*this);
    if (!self) QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, " could not be read");
    const bool set = m_parameterSet->load();
    if (!set) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The parameter set ", kParameterSet,
                  " could not be loaded");
    }
    return self && set;
}

bool CPresserFootLoader::resolveRelations()
{
    for (std::int32_t id : {ParamId::OpticRecognized, ParamId::CurrentFootName, ParamId::LmsRequired}) {
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(id, true);
    }
    // FootName is subscribed here only as a change request; its announced value is looked up when
    // needed through getLastParameter.
    for (std::int32_t id : {ParamId::FootName, ParamId::FootRecognized}) {
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(id, true);
    }
    return true;
}

void CPresserFootLoader::initialize(SYMI::CConfirmationTokenPtr)
{
    connect();
}

// The first row with the id wins. An unknown id drops the previous family: with rows for 2 and 5,
// id 7 leaves null and returns false.
bool CPresserFootLoader::selectFamily(std::int32_t opticId)
{
    m_family = nullptr;
    for (CId2PresserFootFamily* row : m_families) {
        if (row->getId() == opticId) {
            m_family = row;
            break;
        }
    }
    return m_family != nullptr;
}

bool CPresserFootLoader::getStoredFootName(std::string& name) const
{
    if (!hasLastText(ParamId::CurrentFootName)) return false;
    name = lastText(ParamId::CurrentFootName);
    return true;
}

void CPresserFootLoader::reportConditionFulfilled()
{
    if (m_conditionItem != CCVI::kNoConditionItem) CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender::send(m_conditionItem, true, false);
}

// The foot's set is loaded by name even if the family does not list the foot; the drive start
// checks that later. Without a family m_footSetLoaded keeps its value.
bool CPresserFootLoader::applyFoot(const std::string& foot)
{
    if (m_family == nullptr) return false;
    m_footSetLoaded = m_family->loadFoot(foot);
    // This looks at the last announced FootName, not at the argument, so it follows the load,
    // which can announce a new one.
    if (isFootInFamily()) reportConditionFulfilled();
    return m_footSetLoaded;
}

bool CPresserFootLoader::isFootInFamily()
{
    if (m_family == nullptr || !hasLastText(ParamId::FootName)) return false;
    return m_family->containsFoot(lastText(ParamId::FootName));
}

bool CPresserFootLoader::isWrongFamilyConditionObserved() const
{
    return m_conditionItem != CCVI::kNoConditionItem && CCVI::CMsgCCVConditionItemStateChanged::isObserved(m_conditionItem);
}

void CPresserFootLoader::publishPossibleNames()
{
    std::vector<std::string> names;
    if (m_family != nullptr) m_family->collectFootNames(names);
    // With LoadOnOpticRecognized off, the other families' feet follow in table order: feet 3 and 4
    // of the recognised family and 7 of another give 3, 4, 7, otherwise just 3, 4.
    if (!m_settings.loadOnOpticRecognized) {
        for (CId2PresserFootFamily* row : m_families) {
            if (row != m_family) row->collectFootNames(names);
        }
    }
    CMsgPARParameterChangedSender::send(
        MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(ParamId::PossibleNames, new PARI::CVariant(names))));
}

// ----- parameter notifications

void CPresserFootLoader::receive(const PARI::CMsgPARParameterChanged& changed)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = changed.getParameter();
    const PARI::CVariant* value = parameter.isNull() ? nullptr : parameter->getValue(PARI::CParameter::Temp, true);
    switch (changed.getParameterId()) {
    case ParamId::OpticRecognized:
        if (value != nullptr && value->isScalar()) onOpticRecognized(value->getLong());
        break;
    case ParamId::CurrentFootName: onCurrentFootName(parameter.get()); break;
    case ParamId::LmsRequired: m_lmsRequired = value != nullptr && value->isBool() && value->getBool(); break;
    default: break;
    }
}

void CPresserFootLoader::onOpticRecognized(std::int32_t opticId)
{
    reportConditionFulfilled();
    selectFamily(opticId);
    if (m_family != nullptr) {
        std::string stored;
        // The stored foot is tried only while no foot set counts as loaded; if its set cannot be
        // loaded, the flag stays false and the next optic id tries again.
        if (!m_footSetLoaded) {
            if (m_settings.saveFoot && getStoredFootName(stored)) {
                applyFoot(stored);
            } else {
                m_family->loadFamilyDefaults();
            }
        } else if (m_settings.loadOnOpticRecognized) {
            // Each row keeps its own current set name, so returning to a family brings back the
            // set last requested from it, or the family's own if no foot was.
            if (m_settings.rememberLastSelectedFoot) {
                m_family->reloadCurrentSet();
            } else {
                m_family->loadFamilyDefaults();
            }
        }
    }
    publishPossibleNames();
}

void CPresserFootLoader::onCurrentFootName(const PARI::CParameter* parameter)
{
    const PARI::CVariant* value = parameter == nullptr ? nullptr : parameter->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || value->isEmpty()) {
        m_parameterSet->save();
        return;
    }
    const std::string* name = textOf(parameter);
    if (name == nullptr) return;
    const MMU::CRcPtrConst<PARI::CParameter> selected = PARI::CMsgPARParameterChanged::getLastParameter(ParamId::FootName);
    if (selected.isNull()) {
        applyFoot(*name);
        return;
    }
    const std::string* selectedName = textOf(selected.get());
    if (selectedName == nullptr) return;
    // Foot 12 announced while FootName says 15 loads the set of 12; if both say 12, nothing is
    // loaded and the parameter set is saved.
    if (*selectedName != *name) {
        applyFoot(*name);
    } else {
        m_parameterSet->save();
    }
}

// ----- change requests

void CPresserFootLoader::receive(const PARI::CMsgPARChangeParameter& request)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = request.getParameter();
    const PARI::CVariant* value = parameter.isNull() ? nullptr : parameter->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || value->isEmpty()) return;
    if (request.getParameterId() == ParamId::FootName) {
        if (!value->isString()) return;
        const std::string foot = value->getString();
        // The name is requested as the current foot only after its set has loaded, so a foot
        // without a stored set is not passed on.
        if (!applyFoot(foot)) return;
        CMsgPARChangeParameterSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(ParamId::CurrentFootName, new PARI::CVariant(foot))));
        publishPossibleNames();
    } else if (request.getParameterId() == ParamId::FootRecognized && value->isScalar()) {
        onRecognized(value->getBool());
    }
}

void CPresserFootLoader::onRecognized(bool recognized)
{
    // Only a loaded foot set that is also reported as recognised is left alone. True without a
    // loaded set falls back to the family defaults just as false does, and the valueless
    // CurrentFootName requested below clears the name.
    m_footSetLoaded = m_footSetLoaded && recognized;
    if (m_footSetLoaded) return;
    reportConditionFulfilled();
    if (m_family != nullptr) m_family->loadFamilyDefaults();
    CMsgPARChangeParameterSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(ParamId::CurrentFootName)));
    publishPossibleNames();
}

// ----- drive start

void CPresserFootLoader::receive(const UMSI::CMsgUMSImmediatelyBeforeStart&)
{
    // All four conditions must hold for a refusal; no family or no FootName text also counts as a
    // wrong foot. Each path answers once, by deny or confirm. The item set to false here becomes
    // true again through reportConditionFulfilled.
    if (!isFootInFamily() && m_started && !m_lmsRequired && isWrongFamilyConditionObserved()) {
        deny();
        CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender::send(m_conditionItem, false, false);
        return;
    }
    confirm();
}

}  // namespace PFRPelmo2
