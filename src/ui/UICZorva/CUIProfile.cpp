/*
 * Keeps the profiles as parallel lists, with one param model per setting that reads, applies,
 * copies, erases or stores an entry, and a profile model that runs these steps over all settings.
 * Nothing is cached but the index and a few flags: values are read from the last announced
 * parameters, and changes go out as requests. Choosing a profile only requests the index; its
 * settings are applied when the change is announced, and the save follows. Two flags carry this
 * over to the notification: one lets a new profile skip the apply, the other holds the save back.
 * Changes in a param model pass through the profile model to the name and action models attached
 * to it.
 */
#include "ui/UICZorva/CUIProfile.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UICZorva/CUIModelKMTMode.h"

namespace UICZorva {

namespace {

using PARI::CParameter;
using PARI::CVariant;

constexpr std::int32_t kStitchDensity = 646;
// The smallest difference that counts as modified: against an entry of 2.5, a value of 2.5004 is
// 400 millionths off and passes as equal, while 2.501 is 1000 off and counts.
constexpr double kModified = 0.001;

// Null means either that the parameter has not been announced or that it holds no value, so
// callers need a single test for both.
const CVariant* valueOf(const MMU::CRcPtrConst<CParameter>& parameter)
{
    return parameter.isNull() ? nullptr : parameter->getValue(CParameter::Temp, true);
}
// A value lives as long as its parameter: an announcement (also one taken in a box's modal
// loop) lets the last one go, and a value read from a parameter nobody holds is gone with it.
const CVariant* valueOf(MMU::CRcPtrConst<CParameter>&&) = delete;

// The value of a parameter, with the parameter held for as long as the value is used.
struct CHeldValue {
    explicit CHeldValue(MMU::CRcPtrConst<CParameter> held) : parameter(std::move(held)), value(valueOf(parameter)) {}
    // Has to stay declared before value: members are initialised in this order, and value is read
    // from this held parameter.
    const MMU::CRcPtrConst<CParameter> parameter;
    const CVariant* const value;
};

// The number of entries of a list value, 0 for none.
std::size_t lengthOf(const CVariant* list)
{
    if (list == nullptr) return 0;
    switch (list->getType()) {
    case CVariant::StringVector: return list->getStringVector().size();
    case CVariant::LongVector: return list->getLongVector().size();
    case CVariant::DoubleVector: return list->getDoubleVector().size();
    default: return 0;
    }
}

// False for a null list, for a value that is no list and for index -1, so after a true result the
// vector of the value's own type can be indexed.
bool hasEntry(const CVariant* list, std::int32_t index) { return index >= 0 && std::size_t(index) < lengthOf(list); }

void requestText(PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender& sender, std::int32_t id, const std::string& text)
{
    MMU::CRcPtr<CParameter> parameter(new CParameter(id));
    parameter->setTemp(new CVariant(text));
    sender.send(parameter);
}

}  // namespace

// The param models

CUIProfile::CUIProfileParamModel::CUIProfileParamModel(std::int32_t presetsId, std::int32_t valueId, std::int32_t profileIndex)
    : m_valueId(valueId), m_profileIndex(profileIndex), m_presetsId(presetsId)
{
    // Both are needed, because getDefault and isSelected depend on the list as much as on the
    // current value.
    subscribe(presetsId, true);
    subscribe(valueId, true);
}

MMU::CRcPtrConst<CParameter> CUIProfile::CUIProfileParamModel::presets() const
{
    return PARI::CMsgPARParameterChanged::getLastParameter(m_presetsId);
}

MMU::CRcPtrConst<CParameter> CUIProfile::CUIProfileParamModel::current() const
{
    return PARI::CMsgPARParameterChanged::getLastParameter(m_valueId);
}

float CUIProfile::CUIProfileParamModel::getValue()
{
    const CHeldValue valueHeld(current());
    const CVariant* value = valueHeld.value;
    if (value == nullptr || value->getType() == CVariant::String || !value->isScalar()) return 0.0f;
    return value->getFloat();
}

void CUIProfile::CUIProfileParamModel::setValue(float value)
{
    const CHeldValue listHeld(presets());
    const CVariant* list = listHeld.value;
    // The list's type decides the type of the request: with a list of whole numbers 2.7 is sent as
    // 2, and without a list it goes out as a float.
    if (list != nullptr && list->getType() == CVariant::LongVector) {
        sendLong(m_valueId, static_cast<std::int32_t>(value));
    } else {
        sendFloat(m_valueId, value);
    }
}

// The default of a setting is its entry in the profile last applied or added, not a factory value;
// a text list or a missing entry reads as 0.
float CUIProfile::CUIProfileParamModel::getDefault()
{
    const CHeldValue listHeld(presets());
    const CVariant* list = listHeld.value;
    if (!hasEntry(list, m_profileIndex)) return 0.0f;
    if (list->getType() == CVariant::LongVector) return float(list->getLongVector()[std::size_t(m_profileIndex)]);
    if (list->getType() == CVariant::DoubleVector) return float(list->getDoubleVector()[std::size_t(m_profileIndex)]);
    return 0.0f;
}

float CUIProfile::CUIProfileParamModel::getMax()
{
    // The limits belong to the current value's parameter, not to the list; without them both
    // getMax and getMin give 0.
    const MMU::CRcPtrConst<CParameter> parameter = current();
    const CVariant* max = parameter.isNull() ? nullptr : parameter->getMax();
    return max != nullptr && max->isScalar() ? max->getFloat() : 0.0f;
}

float CUIProfile::CUIProfileParamModel::getMin()
{
    const MMU::CRcPtrConst<CParameter> parameter = current();
    const CVariant* min = parameter.isNull() ? nullptr : parameter->getMin();
    return min != nullptr && min->isScalar() ? min->getFloat() : 0.0f;
}

bool CUIProfile::CUIProfileParamModel::isVisible() { return CHeldValue(current()).value != nullptr; }

bool CUIProfile::CUIProfileParamModel::isSelected()
{
    const CHeldValue listHeld(presets());
    const CVariant* list = listHeld.value;
    const CHeldValue valueHeld(current());
    const CVariant* value = valueHeld.value;
    if (list != nullptr && list->getType() == CVariant::StringVector) {
        // A profile without an entry has nothing to differ from, so the name does not count as
        // modified.
        if (!hasEntry(list, m_profileIndex)) return false;
        const std::string name = value != nullptr && value->getType() == CVariant::String ? value->getString() : std::string();
        return list->getStringVector()[std::size_t(m_profileIndex)] != name;
    }
    const double now = value != nullptr && value->isScalar() ? double(value->getFloat()) : 0.0;
    // In modes 2 and 3 a density below 5 does not count as modified, whatever the entry says. Mode
    // 2 requests a density of its own (2 at first), which would otherwise mark the profile as
    // changed.
    if (m_valueId == kStitchDensity && now < 5.0) {
        const float mode = CUIModelKMTMode::getInstance()->getValue();
        if (mode == 2.0f || mode == 3.0f) return false;
    }
    // Compared in millionths, so that a float's last bits do not decide.
    return std::round(std::fabs(now - double(getDefault())) * 1e6) >= kModified * 1e6;
}

void CUIProfile::CUIProfileParamModel::receive(const PARI::CMsgPARParameterChanged&) { notifyAll(); }

void CUIProfile::CUIProfileParamModel::requestList(CVariant* list)
{
    MMU::CRcPtr<CParameter> parameter(new CParameter(m_presetsId));
    parameter->setTemp(list);
    send(parameter);
}

void CUIProfile::CUIProfileParamModel::applyProfile(std::int32_t index, bool keepStored)
{
    // Set even when the list has no such entry, so that getDefault and isSelected compare with the
    // new profile and not with the one before.
    m_profileIndex = index;
    const CHeldValue listHeld(presets());
    const CVariant* list = listHeld.value;
    // Without this test the 0 that getDefault gives for a missing entry would be requested as a
    // setting.
    if (!hasEntry(list, index)) return;
    const MMU::CRcPtrConst<CParameter> now = current();
    if (keepStored && !now.isNull() && !now->isLayerEmpty(CParameter::User, false)) return;
    if (list->getType() == CVariant::StringVector) {
        requestText(*this, m_valueId, list->getStringVector()[std::size_t(index)]);
    } else {
        // getDefault reads the entry at m_profileIndex, which was set to index above.
        sendFloat(m_valueId, getDefault());
    }
}

std::int32_t CUIProfile::CUIProfileParamModel::appendCopy(std::int32_t index)
{
    const CHeldValue listHeld(presets());
    const CVariant* list = listHeld.value;
    if (!hasEntry(list, index)) return m_profileIndex;
    // The announced list is shared and const, so a copy is changed and requested as a whole.
    auto* copy = new CVariant(*list);
    const auto i = std::size_t(index);
    switch (copy->getType()) {
    case CVariant::StringVector: copy->getStringVector().push_back(list->getStringVector()[i]); break;
    case CVariant::LongVector: copy->getLongVector().push_back(list->getLongVector()[i]); break;
    // hasEntry has let only the three list types through, so what is left here is a list of
    // doubles.
    default: copy->getDoubleVector().push_back(list->getDoubleVector()[i]); break;
    }
    // Taken from the copy, as the request need not have been announced yet: copying an entry of a
    // list of 3 gives index 3. It is set here because newProfile skips the apply that would
    // otherwise set it.
    m_profileIndex = std::int32_t(lengthOf(copy)) - 1;
    requestList(copy);
    return m_profileIndex;
}

void CUIProfile::CUIProfileParamModel::eraseEntry(std::int32_t index)
{
    const CHeldValue listHeld(presets());
    const CVariant* list = listHeld.value;
    // A list too short to have the entry stays as it is. In the others the later entries move down
    // by one: after erasing entry 1, the old entry 2 is entry 1.
    if (!hasEntry(list, index)) return;
    auto* copy = new CVariant(*list);
    const auto i = std::ptrdiff_t(index);
    switch (copy->getType()) {
    case CVariant::StringVector: copy->getStringVector().erase(copy->getStringVector().begin() + i); break;
    case CVariant::LongVector: copy->getLongVector().erase(copy->getLongVector().begin() + i); break;
    default: copy->getDoubleVector().erase(copy->getDoubleVector().begin() + i); break;
    }
    requestList(copy);
}

void CUIProfile::CUIProfileParamModel::storeEntry(std::int32_t index, const std::string* name)
{
    const CHeldValue listHeld(presets());
    const CVariant* list = listHeld.value;
    const CHeldValue valueHeld(current());
    const CVariant* value = valueHeld.value;
    // A null list ends here and a list with entries goes on. An empty list goes on only if its
    // type does not come before LongVector in CVariant's enum, so this test depends on the order
    // of that enum.
    if (lengthOf(list) == 0 && (list == nullptr || list->getType() < CVariant::LongVector)) return;
    if (value == nullptr && name == nullptr) return;
    auto* copy = new CVariant(*list);
    // An index past the end appends just one entry: index 4 on a list of 2 is stored at position
    // 2, with no filling in between.
    const bool inside = hasEntry(list, index);
    const auto i = std::size_t(index);
    switch (copy->getType()) {
    case CVariant::StringVector: {
        // A name handed in wins over the current one, since a name just typed may be requested but
        // not yet announced.
        const std::string text = name != nullptr                                                ? *name
                                 : value != nullptr && value->getType() == CVariant::String ? value->getString()
                                                                                              : std::string();
        if (inside) {
            copy->getStringVector()[i] = text;
        } else {
            copy->getStringVector().push_back(text);
        }
        break;
    }
    case CVariant::LongVector: {
        // A setting without a number keeps the entry it had (a new entry gets 0).
        const std::int32_t number = value != nullptr && value->isScalar() ? value->getLong() : inside ? copy->getLongVector()[i] : 0;
        if (inside) {
            copy->getLongVector()[i] = number;
        } else {
            copy->getLongVector().push_back(number);
        }
        break;
    }
    default: {
        const double number = value != nullptr && value->isScalar() ? value->getDouble() : inside ? copy->getDoubleVector()[i] : 0.0;
        if (inside) {
            copy->getDoubleVector()[i] = number;
        } else {
            copy->getDoubleVector().push_back(number);
        }
        break;
    }
    }
    requestList(copy);
}

// The small models

CUIProfile::CNameModel::CNameModel(std::int32_t index, CUIProfile* profile)
    : CUIFSimpleTextPresentationModel(m_text, false), m_index(index), m_profile(profile)
{
    compute();
    m_profile->attach(this);
}

// The model holds no reference to the profile, so the profile has to outlive it.
CUIProfile::CNameModel::~CNameModel() { m_profile->detach(this); }

void CUIProfile::CNameModel::onModelChanged()
{
    compute();
    notifyAll();
}

void CUIProfile::CNameModel::compute()
{
    // Emptied first, so that each early return below leaves an empty text and not the previous
    // name.
    m_text[0] = '\0';
    // A negative index is resolved anew at each change, so such a model follows the choice of
    // another profile.
    const std::int32_t i = m_index >= 0 ? m_index : m_profile->current();
    const CHeldValue namesHeld(PARI::CMsgPARParameterChanged::getLastParameter(kNames));
    const CVariant* names = namesHeld.value;
    if (names == nullptr || names->getType() != CVariant::StringVector || !hasEntry(names, i)) return;
    const std::string& name = names->getStringVector()[std::size_t(i)];
    // The limit counts bytes: of a name of 130 bytes the first 100 are copied, and the end mark
    // set below still fits the buffer.
    const std::size_t length = std::min(name.size(), kShownNameLength);
    std::memcpy(m_text, name.data(), length);
    m_text[length] = '\0';
}

float CUIProfile::CStateModel::getValue()
{
    if (!isSelected()) return 0.0f;
    // The profile's own isSelected means modified, while the row's means current; hence 2 for a
    // current row with changed settings.
    return m_profile->isSelected() ? 2.0f : 1.0f;
}

bool CUIProfile::CStateModel::isSelected() { return m_profile->current() == m_row; }

CUIProfile::CActionEnabledModel::CActionEnabledModel(std::int32_t kind, CUIProfile* profile) : m_kind(kind), m_profile(profile)
{
    m_profile->attach(this);
}

CUIProfile::CActionEnabledModel::~CActionEnabledModel() { m_profile->detach(this); }

// The profile model

CUIProfile* CUIProfile::getInstance()
{
    if (s_instance == nullptr) {
        s_instance = new CUIProfile;
        // This is the process's own reference, given back by deleteInstance; holders that count
        // their own can keep the object beyond that.
        s_instance->addRef();
    }
    return s_instance;
}

void CUIProfile::deleteInstance()
{
    // Cleared before the release, so getInstance no longer hands out an object that is about to
    // go.
    CUIProfile* instance = std::exchange(s_instance, nullptr);
    if (instance != nullptr) instance->release();
}

CUIProfile::CUIProfile()
{
    // The order of kSettings matters: the names come first, and getMax counts the profiles by the
    // list of the first model.
    for (const CSetting& setting : kSettings) addParamModel(setting.presets, setting.value);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kIndex, true);
    PARI::CMsgPARResetParameterToFactory::CMsgPARResetParameterToFactoryReceiver::subscribe();
}

CUIProfile::~CUIProfile()
{
    // The models are counted and may be held elsewhere, so they must not keep this object as an
    // observer.
    for (const auto& model : m_paramModels) model->detach(this);
    m_paramModels.clear();
    // An object kept alive past deleteInstance may go after a new one was made, and must not clear
    // the pointer to that one.
    if (s_instance == this) s_instance = nullptr;
}

void CUIProfile::addParamModel(std::int32_t presetsId, std::int32_t valueId)
{
    if (getParamModel(valueId) != nullptr) return;
    MMU::CRcPtr<CUIProfileParamModel> model(new CUIProfileParamModel(presetsId, valueId, current()));
    // A change of any setting or list thus reaches onModelChanged, which notifies the profile's
    // own observers.
    model->attach(this);
    m_paramModels.push_back(model);
}

std::int32_t CUIProfile::current() { return static_cast<std::int32_t>(getValue()); }

float CUIProfile::getValue()
{
    const CHeldValue indexHeld(PARI::CMsgPARParameterChanged::getLastParameter(kIndex));
    const CVariant* index = indexHeld.value;
    // -1 stands for no current profile; hasEntry turns it down, so applying it requests nothing.
    return index != nullptr && index->isScalar() ? float(index->getLong()) : -1.0f;
}

// Going from profile 1 to 3 sets the flag and requests the index; receive then applies entry 3 of
// each list and saves. Choosing the current profile again, or coming from newProfile, saves at
// once.
void CUIProfile::setValue(float value)
{
    const auto index = static_cast<std::int32_t>(value);
    // A new current profile's settings are applied on the index's notification: the save waits
    // for them, so that they are stored too.
    m_saveAfterApply = m_applyOnNextChange && index != current();
    // The flag has to be set before this request, as the notification it leads to reads it.
    sendLong(kIndex, index);
    if (!m_saveAfterApply) CMsgPARSaveParameterSettingsSender::send();
}

float CUIProfile::getMax()
{
    if (m_paramModels.empty()) return -1.0f;
    const CHeldValue namesHeld(PARI::CMsgPARParameterChanged::getLastParameter(m_paramModels.front()->getPresetsId()));
    const CVariant* names = namesHeld.value;
    // The highest index, not the count: 3 names give 2, and an empty list gives -1 just as a
    // missing one does.
    return names == nullptr ? -1.0f : float(lengthOf(names)) - 1.0f;
}

bool CUIProfile::isSelected()
{
    for (const auto& model : m_paramModels) {
        if (model->isSelected()) return true;
    }
    return false;
}

CUIProfile::CUIProfileParamModel* CUIProfile::getParamModel(std::int32_t valueId)
{
    for (const auto& model : m_paramModels) {
        if (model->getValueId() == valueId) return model.get();
    }
    return nullptr;
}

void CUIProfile::applyCurrentProfile()
{
    ++m_applied;
    // Without a current profile nothing is requested, and the defaults read as missing.
    const std::int32_t i = current();
    for (const auto& model : m_paramModels) model->applyProfile(i);
    notifyAll();
}

void CUIProfile::applyCurrentProfileToDefaults()
{
    ++m_applied;
    const std::int32_t i = current();
    // Settings with something in their USER layer are skipped, but their models still take the new
    // index and compare with this profile.
    for (const auto& model : m_paramModels) model->applyProfile(i, true);
    notifyAll();
}

void CUIProfile::newProfile()
{
    if (!isActionEnabled(0)) return;
    const std::int32_t i = current();
    // Without a current profile there is nothing to copy.
    if (!hasEntry(CHeldValue(PARI::CMsgPARParameterChanged::getLastParameter(kNames)).value, i)) return;
    // The new profile's index is where its name went, whatever the other lists hold.
    std::int32_t r = 0;
    for (const auto& model : m_paramModels) {
        const std::int32_t index = model->appendCopy(i);
        if (model->getValueId() == kName) r = index;
    }
    // The new entry holds a copy of the old name while the current name is emptied, so saveProfile
    // will ask for a name.
    requestText(*this, kName, std::string());
    // Otherwise the index's notification would apply the new entries and put the copied name back
    // over the empty one. receive sets the flag again after skipping once.
    m_applyOnNextChange = false;
    setValue(float(r));
}

void CUIProfile::deleteProfile(std::int32_t index)
{
    // Resolved once before the loop, so that the same entry goes from each list.
    if (index < 0) index = current();
    for (const auto& model : m_paramModels) model->eraseEntry(index);
    // Saves once: at once, or when profile 0's settings have been applied.
    setValue(0.0f);
    notifyAll();
}

void CUIProfile::saveProfile(std::int32_t index)
{
    // Resolved before the box opens: the current profile may change during its modal loop, but the
    // save still goes to the one meant at the start.
    if (index < 0) index = current();
    const CHeldValue nameHeld(PARI::CMsgPARParameterChanged::getLastParameter(kName));
    const CVariant* name = nameHeld.value;
    std::string chosen;
    const bool named = name != nullptr && name->getType() == CVariant::String && !name->getString().empty();
    // The box's modal loop serves the thread: announcements are taken meanwhile, and the end of
    // the stitch-regulation screens may let the profiles go; the save ends on this object.
    const MMU::CRcPtr<CUIProfile> keep(this);
    if (!named) {
        MMU::CRcPtr<CParameter> entry(new CParameter(kName));
        entry->setTemp(new CVariant(std::string()));
        const std::int32_t answer = UICUtil::IUIWinMsgBox::execute(5, nullptr, entry.get(), nullptr);
        const CVariant* typed = entry->getValue(CParameter::Temp, true);
        // A box that was not confirmed and an empty entry both end in the name "..."; the save
        // goes on in either case.
        chosen = answer == UICUtil::IUIWinMsgBox::kConfirmed && typed != nullptr && typed->getType() == CVariant::String &&
                         !typed->getString().empty()
                     ? typed->getString()
                     : std::string("...");
        requestText(*this, kName, chosen);
    }
    // Only the name's model gets the chosen text, and only when it was asked for; the others store
    // their current values. Handing it over directly avoids waiting for the request above to be
    // announced.
    for (const auto& model : m_paramModels) model->storeEntry(index, named || model->getValueId() != kName ? nullptr : &chosen);
    CMsgPARSaveParameterSettingsSender::send();
    notifyAll();
}

bool CUIProfile::isActionEnabled(std::int32_t kind)
{
    // With 4 profiles getMax is 3, below the limit of 4, and a fifth may be added; with 5 it is 4
    // and adding is off. Deleting and saving are off while profile 0 is current.
    switch (kind) {
    // Adding copies the current profile: it must name a stored one.
    case 0: return getMax() < float(kMaxProfiles - 1) && current() >= 0 && float(current()) <= getMax();
    case 1:
    case 2: return getValue() != 0.0f;
    default: return false;
    }
}

void CUIProfile::receive(const PARI::CMsgPARParameterChanged&)
{
    if (m_applyOnNextChange) {
        applyCurrentProfile();
    } else {
        // The skip holds for one notification; the next change of the index applies its profile
        // again.
        m_applyOnNextChange = true;
    }
    // Comes after the apply, so that the save request follows the setting requests. The flag is
    // cleared in the same step, and later notifications do not save again.
    if (std::exchange(m_saveAfterApply, false)) CMsgPARSaveParameterSettingsSender::send();
}

// Uses the full apply, not the one that spares stored settings: after a reset each setting with an
// entry in the current profile is requested from it.
void CUIProfile::receive(const PARI::CMsgPARResetParameterToFactory&) { applyCurrentProfile(); }

}  // namespace UICZorva
