/*
 * Translates between the float values and actions that screens work with and the integer
 * categories, selection types and commands of the sewing control. Setters turn the float into an
 * integer first, then either call the control or update a small state of their own and notify. The
 * delicate part is the category value, which is spread over two settings of the control, the
 * category and the pattern selection type, so that writing one often means correcting the other.
 * The selected stitch model works differently: it is given a node through reset and builds its
 * bitmap and text lazily, keeping them until the next reset or its destruction.
 */
#include "ui/UICSew/CUICSewControlModels.h"

#include <cstdio>

#include "framework/TCSI/Assertion.h"

namespace UICSew {

namespace {

// Lets a constructor assert the pointer inside its initialiser list, before the member is set. No
// reference is taken, so a model or action that keeps the pointer must not be used after the
// control is gone.
CUICSewControl* checkedControl(CUICSewControl* control)
{
    QEL_ASSERT(control != nullptr);
    return control;
}

// Setters convert here before they compare, so the tests against 8 or 14 are integer tests and a
// fraction in the float cannot make them miss.
std::int32_t integerPart(float value)
{
    return PARI::CVariant::truncateToLong(value);
}

}  // namespace

CUICSewControl::CModelPatternSelectionType::CModelPatternSelectionType(CUICSewControl* control)
    : m_control(checkedControl(control))
{
}

// Changes the requested type, which getValue reads back. isEnabled looks at the effective type
// instead, so the model can be disabled while its value still shows the requested one.
void CUICSewControl::CModelPatternSelectionType::setValue(float value)
{
    m_control->setPatternSelectionType(integerPart(value));
}

CUICSewControl::CModelStitchCategory::CModelStitchCategory(CUICSewControl* control) : m_control(checkedControl(control)) {}

float CUICSewControl::CModelStitchCategory::getValue()
{
    // Selection type 7 is presented as category 8, whatever category the control holds. The setter
    // does the reverse and turns 8 into type 7.
    if (m_control->getEffectivePatternSelectionType() == 7) return 8;
    return float(m_control->getStitchCategory());
}

// Keeps category and selection type in step. Types 4 and 7 take precedence over a plain category,
// so choosing one has to bring the type back to 0 as well. The effective type is read again after
// each change, because it need not equal the type just requested.
void CUICSewControl::CModelStitchCategory::setValue(float value)
{
    const std::int32_t v = integerPart(value);
    CUICSewControl& c = *m_control;
    if (v == 8) {
        // The category is selected before the type is requested, so the effective type tested
        // below already reflects both calls.
        c.selectStitchCategory(8, {}, true);
        c.setPatternSelectionType(7);
        // If the effective type is still 4 after asking for 7, the request did not take hold, and
        // the type falls back to 0.
        if (c.getEffectivePatternSelectionType() == 4) c.setPatternSelectionType(0);
    } else if (v == 14 && c.getEffectivePatternSelectionType() == 4) {
        // Choosing 14 while the effective type is 4 works as a way back. The current category is
        // remembered unless it is 14 itself, since overwriting the memory with 14 would lose the
        // place to return to. With category 14 and a remembered 3, the memory stays 3 and the
        // lines below select 3; with category 5, the memory becomes 5 and a selection is needed
        // only if the type change moved the category.
        if (c.getStitchCategory() != 14) categoryBeforeHistory = c.getStitchCategory();
        c.setPatternSelectionType(0);
        if (c.getStitchCategory() != categoryBeforeHistory) c.selectStitchCategory(categoryBeforeHistory, {}, true);
    } else if (v == 14) {
        // What the call returns is kept as the category that the branch above goes back to, so
        // this result must not be dropped.
        categoryBeforeHistory = c.selectStitchCategory(14, {}, true);
    } else {
        const std::int32_t effective = c.getEffectivePatternSelectionType();
        if (effective == 4 || effective == 7) {
            c.setPatternSelectionType(0);
            // The category is compared only after the type is back at 0, which avoids selecting
            // again one that is already current. In the branch below there is no such test: there
            // the selection is passed on even for the same category.
            if (c.getStitchCategory() != v) c.selectStitchCategory(v, {}, true);
        } else {
            c.selectStitchCategory(v, {}, true);
        }
    }
}

CUICSewControl::CModelIsCombiModified::CModelIsCombiModified(CUICSewControl* control) : m_control(checkedControl(control)) {}

CUICSewControl::CModelIsPersonalStitchSelected::CModelIsPersonalStitchSelected(CUICSewControl* control)
    : m_control(checkedControl(control))
{
}

// Keeps no pointer to the control, as the value lives in the model; the argument is only asserted.
// The tutorial and selected stitch models do the same.
CUICSewControl::CModelFileAction::CModelFileAction(CUICSewControl* control)
{
    checkedControl(control);
}

// The range test applies to the converted integer. With 1 stored, a 3 is ignored, a second 1 is
// ignored without a notification, and a 2 is stored before observers are told, so they read the
// new value.
void CUICSewControl::CModelFileAction::setValue(float value)
{
    const std::int32_t v = integerPart(value);
    if (v < 0 || v > 2 || v == m_value) return;
    m_value = v;
    notifyAll();
}

CUICSewControl::CModelTutorialIsActive::CModelTutorialIsActive(CUICSewControl* control)
{
    checkedControl(control);
}

void CUICSewControl::CModelTutorialIsActive::setValue(float value)
{
    // Writing the same positive value twice is not neutral: from off, 1 switches on and the next 1
    // switches off again. Use 0 to reach a known state.
    m_active = value > 0 ? !m_active : false;
    notifyAll();
}

CUICSewControl::CModelSelectedStitch::CModelSelectedStitch(CUICSewControl* control)
{
    checkedControl(control);
}

CUICSewControl::CModelSelectedStitch::~CModelSelectedStitch()
{
    dropProviders();
}

// Gives up the model's own reference to each provider. The member is cleared before release runs,
// so nothing reached from the release can find the old pointer here. Calling it with nothing built
// does nothing.
void CUICSewControl::CModelSelectedStitch::dropProviders()
{
    if (m_bitmap != nullptr) std::exchange(m_bitmap, nullptr)->release();
    if (m_text != nullptr) std::exchange(m_text, nullptr)->release();
}

// The order matters: observers may ask for the bitmap or text during the notification, and by then
// the node must be the new one and the cached providers gone, or they would get the previous
// stitch.
void CUICSewControl::CModelSelectedStitch::reset(const CConstNodePtr& node)
{
    m_node = node;
    dropProviders();
    notifyAll();
}

// Builds the bitmap on first demand and returns the cached one afterwards. A null result is not
// cached, so a node whose thumbnail is filled in later yields its bitmap on a later call.
UIF::IUIFBitmapProvider* CUICSewControl::CModelSelectedStitch::getBitmapProvider()
{
    if (m_bitmap != nullptr) return m_bitmap;
    if (m_node.isNull()) return nullptr;
    const CParameterPtr thumbnail = m_node->getProperty(kThumbnailPar);
    if (thumbnail.isNull() || thumbnail->isLayerEmpty(PARI::CParameter::Temp, true)) return nullptr;
    const PARI::CVariant* value = thumbnail->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || !value->isByteArray()) return nullptr;
    m_bitmap = new UIF::CUIFStreamedBitmapProvider;
    // This reference belongs to the model and is paired with the release in dropProviders. The
    // caller gets the pointer without one of its own, so it must add a reference to keep the
    // bitmap beyond the next reset.
    m_bitmap->addRef();
    m_bitmap->setTransparentColor(255, 255, 255);
    m_bitmap->initFromStream(value->getByteArray().getConstData(), value->getByteArray().getSize());
    return m_bitmap;
}

// Returns an empty text for a null node or an absent or empty number property, and also for a
// value of another type, since the buffer starts zeroed. A real 2.5 gives "2.50" and an integer 7
// gives "7".
std::string CUICSewControl::CModelSelectedStitch::numberText(const PCC::CCatalogNode* node)
{
    if (node == nullptr) return {};
    const CParameterPtr number = node->getProperty(kCombinationNumberPar);
    if (number.isNull() || number->isLayerEmpty(PARI::CParameter::Temp, true)) return {};
    const PARI::CVariant* value = number->getValue(PARI::CParameter::Temp, true);
    char text[100] = {};
    // Reals are tested before the general number case, so that they keep their two decimals
    // instead of being printed as integers.
    if (value->isFloat()) {
        std::snprintf(text, sizeof text, "%.2f", double(value->getFloat()));
    } else if (value->isScalar()) {
        std::snprintf(text, sizeof text, "%d", value->getLong());
    } else if (value->isString()) {
        // The precision of 99 leaves room for the terminating zero in the 100-character buffer;
        // longer texts are cut.
        std::snprintf(text, sizeof text, "%.99s", value->getString().c_str());
    }
    return text;
}

// Unlike the bitmap, a text provider is made even without a node, with an empty text, so callers
// do not get null here. It is cached until reset drops it.
UIF::IUIFTextProvider* CUICSewControl::CModelSelectedStitch::getValueTextProvider()
{
    if (m_text != nullptr) return m_text;
    m_text = new UIF::CUIFSimpleTextProvider(numberText(m_node.get()).c_str(), true);
    m_text->addRef();
    return m_text;
}

CUICSewControl::CActionSelectStitchCategory::CActionSelectStitchCategory(CUICSewControl* control, std::int32_t category)
    : m_control(checkedControl(control)), m_category(category)
{
}

// The float is ignored, as the category was fixed at construction. For 8 only the selection type
// is changed, with the same fallback from 4 to 0 as in the category model, but without selecting
// category 8.
void CUICSewControl::CActionSelectStitchCategory::execute(float)
{
    if (m_category == 8) {
        m_control->setPatternSelectionType(7);
        if (m_control->getEffectivePatternSelectionType() == 4) m_control->setPatternSelectionType(0);
        return;
    }
    m_control->selectStitchCategory(m_category, {}, true);
    const std::int32_t effective = m_control->getEffectivePatternSelectionType();
    // Tested after the selection, so the type is reset to 0 only if 4 or 7 is still in effect;
    // otherwise it would go on overriding the category just chosen.
    if (effective == 4 || effective == 7) m_control->setPatternSelectionType(0);
}

CUICSewControl::CActionSelectUtilityPattern::CActionSelectUtilityPattern(CUICSewControl* control, std::int32_t patternType)
    : m_control(checkedControl(control)), m_patternType(patternType)
{
}

// Wraps the stored type in a fresh parameter for each run, because the control takes a utility
// selection as a parameter and not as a bare number. The float plays no part.
void CUICSewControl::CActionSelectUtilityPattern::execute(float)
{
    m_control->selectUtilityEntry(CParameterPtr(new PARI::CParameter(kPatternTypePar, new PARI::CVariant(m_patternType))));
}

CUICSewControl::CAction::CAction(CUICSewControl* control, std::int32_t kind) : m_control(checkedControl(control)), m_kind(kind) {}

// Ignores the widget that triggered it. One class serves several buttons, told apart by the kind
// given at construction, and the meaning of each kind is left to the control.
void CUICSewControl::CAction::execute(PegThing*)
{
    m_control->executeFileAction(m_kind);
}

}  // namespace UICSew
