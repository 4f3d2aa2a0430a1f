/*
 * Derives on/off or three-way states for sewing widgets from parameter values and tells observers
 * when those states may have changed. The position model reads bound adapters on each query and
 * holds only the run flag, which mutes parameter notifications while it is set. The foot alert
 * works the other way: a parameter message triggers a full recompute, and its getters return the
 * stored state and text. The security model stores nothing and compares parameter layers whenever
 * it is asked.
 */
#include "ui/UICSew/CUICSewPositionAndAlertModels.h"

#include <cstdio>
#include <vector>

#include "framework/TCSI/Assertion.h"
#include "ui/UICSew/CUICSewControl.h"

namespace UICSew {

namespace {

CUICSewModelPositionAtCombiBegin* s_position = nullptr;
CUICSewModelRecommendedPresserFootAlert* s_footAlert = nullptr;

constexpr std::int32_t kPatternIndex = 69;
constexpr std::int32_t kSegmentIndex = 70;
constexpr std::int32_t kActionIndex = 71;
constexpr std::int32_t kScaleX = 215;
constexpr std::int32_t kCombinationMode = 81;

constexpr std::int32_t kFootName = 350;
constexpr std::int32_t kFootRecommendation = 217;
constexpr std::int32_t kFootAlternatives = 218;
constexpr std::int32_t kFootInstalled = 248;

// The returned pointer points into the parameter, so the caller supplies holder to keep that
// parameter referenced. Reusing holder for another id ends the old value's guarantee. Null means
// no message has arrived yet or the Temp layer is empty.
const PARI::CVariant* lastValue(std::int32_t id, MMU::CRcPtrConst<PARI::CParameter>& holder)
{
    holder = PARI::CMsgPARParameterChanged::getLastParameter(id);
    if (holder.isNull() || holder->isLayerEmpty(PARI::CParameter::Temp, true)) return nullptr;
    return holder->getValue(PARI::CParameter::Temp, true);
}

// A value that is not a string still sets has to true and yields empty text, so callers can tell a
// missing parameter from an unusable one.
std::string lastText(std::int32_t id, bool& has)
{
    MMU::CRcPtrConst<PARI::CParameter> holder;
    const PARI::CVariant* value = lastValue(id, holder);
    has = value != nullptr;
    if (value == nullptr) return {};
    return value->isString() ? value->getString() : std::string();
}

// The name with its final "C" taken off, or with one added; empty for an empty name.
std::string twinOf(const std::string& name)
{
    if (name.empty()) return {};
    // "K2C" gives "K2" and "K2" gives "K2C", so applying this twice returns the starting name,
    // except for a lone "C".
    if (name.back() == 'C') return name.substr(0, name.size() - 1);
    return name + "C";
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

// Position

CUICSewModelPositionAtCombiBegin::CUICSewModelPositionAtCombiBegin(UICI::CUIParameters* parameters) : m_parameters(parameters)
{
    QEL_ASSERT(parameters != nullptr);
    m_patternIndex.bind(parameters, kPatternIndex, this);
    m_segmentIndex.bind(parameters, kSegmentIndex, this);
    m_actionIndex.bind(parameters, kActionIndex, this);
    m_scaleX.bind(parameters, kScaleX, this);
    m_combinationMode.bind(parameters, kCombinationMode, this);
}

CUICSewModelPositionAtCombiBegin::~CUICSewModelPositionAtCombiBegin()
{
    unsubscribe();
    m_patternIndex.unbind(this);
    m_segmentIndex.unbind(this);
    m_actionIndex.unbind(this);
    m_scaleX.unbind(this);
    m_combinationMode.unbind(this);
    // The comparison keeps an instance built directly, outside getInstance(), from clearing the
    // pointer to the shared one.
    if (s_position == this) s_position = nullptr;
}

// The argument counts only on the call that creates the instance; later calls ignore it.
CUICSewModelPositionAtCombiBegin* CUICSewModelPositionAtCombiBegin::getInstance(UICI::CUIParameters* parameters)
{
    if (s_position == nullptr) s_position = new CUICSewModelPositionAtCombiBegin(parameters);
    return s_position;
}

// Any unbound adapter gives false. With a nonzero combination mode the pattern index must be 0 as
// well: action 1, segment 0, pattern 2 is selected in mode 0 but not in mode 1.
bool CUICSewModelPositionAtCombiBegin::isSelected()
{
    if (m_runActive) return false;
    UICI::CUIParamAdapter* pattern = m_patternIndex.get();
    UICI::CUIParamAdapter* segment = m_segmentIndex.get();
    UICI::CUIParamAdapter* action = m_actionIndex.get();
    UICI::CUIParamAdapter* scale = m_scaleX.get();
    UICI::CUIParamAdapter* mode = m_combinationMode.get();
    if (!pattern || !segment || !action || !scale || !mode) return false;
    if (mode->getValue() != 0) return action->getValue() <= 1 && segment->getValue() == 0 && pattern->getValue() == 0;
    // These tests look at the maxima, not the current values, so with such small ranges the answer
    // is true wherever the action index stands.
    if (CUICSewControl::kmtLayout && action->getMax() <= 2 && segment->getMax() == 0 && scale->getMax() == 0) return true;
    return action->getValue() <= 1 && segment->getValue() == 0;
}

// During a run isSelected() is false whatever the parameters say, so changes are withheld; the
// message that ends the run notifies observers and lets them catch up.
void CUICSewModelPositionAtCombiBegin::onModelChanged()
{
    if (!m_runActive) notifyAll();
}

void CUICSewModelPositionAtCombiBegin::receive(const USSI::CMsgUSSSet& message)
{
    // Stored before notifying, because observers may call isSelected() from the notification.
    m_runActive = message.getActivate();
    notifyAll();
}

// Foot alert

CUICSewModelRecommendedPresserFootAlert::CUICSewModelRecommendedPresserFootAlert()
    : m_text(new UIF::CUIFSimpleTextProvider(m_footText, false))
{
    for (const std::int32_t id : {kFootName, kFootRecommendation, kFootAlternatives, kFootInstalled}) subscribe(id, true);
    // Uses values sent before this object existed, so the state is right without waiting for a
    // first message.
    recompute();
}

CUICSewModelRecommendedPresserFootAlert::~CUICSewModelRecommendedPresserFootAlert()
{
    leave();
    if (s_footAlert == this) s_footAlert = nullptr;
}

CUICSewModelRecommendedPresserFootAlert* CUICSewModelRecommendedPresserFootAlert::getInstance()
{
    if (s_footAlert == nullptr) s_footAlert = new CUICSewModelRecommendedPresserFootAlert;
    return s_footAlert;
}

// Starts from state 2 with empty text, and each early return leaves what has been settled so far.
// The order of the checks is therefore the order of priority.
void CUICSewModelRecommendedPresserFootAlert::recompute()
{
    m_alertState = 2;
    m_footText[0] = '\0';
    MMU::CRcPtrConst<PARI::CParameter> holder;
    const PARI::CVariant* installed = lastValue(kFootInstalled, holder);
    if (installed != nullptr && installed->isScalar() && installed->getBool()) {
        m_alertState = 0;
        return;
    }
    bool has = false;
    std::string name = lastText(kFootName, has);
    if (!has) return;
    // The name is normalised before its twin is built: "12N" becomes "12" with twin "12C", and a
    // name starting with "FAMILY" is treated as "K2C".
    if (name.rfind("FAMILY", 0) == 0) {
        name = "K2C";
    } else if (!name.empty() && name.back() == 'N') {
        name.pop_back();
    }
    // The precision of 51 leaves room for the terminator in the 52-byte buffer. Comparisons below
    // use the full name, not this cut one.
    std::snprintf(m_footText, sizeof m_footText, "%.51s", name.c_str());
    const std::string twin = twinOf(name);
    const std::string recommendation = lastText(kFootRecommendation, has);
    if (!has) {
        m_alertState = 0;
        return;
    }
    const std::string recommendationTwin = twinOf(recommendation);
    // A final "C" makes no difference to the match: "K2" fits a recommendation of "K2C" and the
    // reverse.
    if (name == recommendation || name == recommendationTwin || twin == recommendation || twin == recommendationTwin) {
        m_alertState = 0;
        return;
    }
    const std::string alternatives = lastText(kFootAlternatives, has);
    if (!has) return;
    std::size_t start = 0;
    // For "K1, K2C" and the name "K2", the first part fails, start moves to 3, and the trimmed
    // "K2C" equals the twin, giving state 1. Without a match state 2 stands.
    while (start <= alternatives.size()) {
        const std::size_t comma = alternatives.find(',', start);
        const std::string part = trimmed(alternatives.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (part == name || part == twin) {
            m_alertState = 1;
            return;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

void CUICSewModelRecommendedPresserFootAlert::receive(const PARI::CMsgPARParameterChanged&)
{
    recompute();
    notifyAll();
}

// Security

CUICSewModelSecuritySelected::CUICSewModelSecuritySelected()
{
    // Must list the same ids that isSelected() reads, or a change would go unannounced.
    for (const std::int32_t id : {67, 525, 65, 534}) subscribe(id, true);
}

CUICSewModelSecuritySelected::~CUICSewModelSecuritySelected()
{
    leave();
}

bool CUICSewModelSecuritySelected::isSelected()
{
    for (const std::int32_t id : {67, 65, 525, 534}) {
        const MMU::CRcPtrConst<PARI::CParameter> parameter = PARI::CMsgPARParameterChanged::getLastParameter(id);
        // A parameter without both layers offers nothing to compare and counts as unchanged.
        if (parameter.isNull() || parameter->isLayerEmpty(PARI::CParameter::Temp, true) ||
            parameter->isLayerEmpty(PARI::CParameter::Default, true)) {
            continue;
        }
        const PARI::CVariant* now = parameter->getValue(PARI::CParameter::Temp, true);
        const PARI::CVariant* standard = parameter->getValue(PARI::CParameter::Default, true);
        // Ids 67 and 65 are compared as exact floats, the other two as text. A text value whose
        // standard is not text counts as different.
        if (id == 67 || id == 65) {
            if (now->isScalar() && standard->isScalar() && now->getFloat() != standard->getFloat()) return true;
        } else if (now->isString()) {
            if (!standard->isString() || now->getString() != standard->getString()) return true;
        }
    }
    return false;
}

void CUICSewModelSecuritySelected::receive(const PARI::CMsgPARParameterChanged&)
{
    notifyAll();
}

}  // namespace UICSew
