/*
 * Lets several value models edit the selected design, with edits either passed to the owner at
 * once or parked in an array with one slot per kind. Setting a pending model writes the slot and
 * refreshes the living models of that kind, found through a shared list. applyAll hands the parked
 * values to the owner and then reloads the models from the design. Design changes reported at
 * other times reload them too, which drops parked edits. A separate model compares the selected
 * design with neutral settings and notifies only when the answer flips.
 */
#include "ui/UICEby/CUICEbyTransformationModels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "framework/TCSI/Assertion.h"
#include "serialisation/BTI/NumericFunctions.h"

namespace UICEby {

namespace {

using CModel = CUICEbyCombinedDesign::CModelDesignTransformation;

// Window thread only.
std::vector<CModel*> s_models;
float s_pending[CModel::kKinds] = {};
// Set while applyAll hands over values. A design change reported in that time must not reload the
// models: with rotation 90 and scale 120 parked, applying the rotation would put the scale slot
// back before its turn.
bool s_applying = false;

struct SRange {
    float defaultValue;
    float minimum;
    float maximum;
};

// In the units getValue returns, so kind 18 is in percent although getCurrentValue gives a factor.
// Kinds without a case, such as 4 and 7, get 0 for all three.
SRange rangeOf(std::int32_t kind)
{
    switch (kind) {
    case 0: case 1: case 2: case 3: return {0.0F, -100000.0F, 100000.0F};
    case 5: case 6: return {0.0F, -360.0F, 360.0F};
    case 8: case 9: case 10: case 11: case 12: case 13: return {100.0F, 0.1F, 1000.0F};
    case 14: case 15: case 16: return {0.0F, 0.0F, 1.0F};
    case 17: return {8.0F, 0.5F, 12.7F};
    case 18: return {100.0F, 25.0F, 300.0F};
    case 19: case 20: return {0.0F, -100.0F, 100.0F};
    case 21: case 22: return {0.0F, 0.0F, 500.0F};
    default: return {0.0F, 0.0F, 0.0F};
    }
}

bool validKind(std::int32_t kind) { return kind >= 0 && kind < CModel::kKinds; }

}  // namespace

CModel::CModelDesignTransformation(CUICEbyCombinedDesign* owner, std::int32_t kind, bool immediate)
    : m_immediate(immediate), m_kind(kind), m_owner(owner)
{
    QEL_ASSERT(owner != nullptr);
    s_models.push_back(this);
    // The slot must be filled before formatText, which reads it for a pending model. Other living
    // models of this kind share the fresh value.
    if (validKind(kind)) s_pending[kind] = getCurrentValue();
    static_cast<UIF::CUIFDefaultPresentationModel*>(m_owner)->addRef();
    m_owner->addDesignCB(this);
    formatText();
}

CModel::~CModelDesignTransformation()
{
    m_provider = nullptr;
    // Unhooked before the release, which may give up the last reference to the owner.
    m_owner->removeDesignCB(this);
    static_cast<UIF::CUIFDefaultPresentationModel*>(m_owner)->release();
    std::erase(s_models, this);
}

float CModel::getPendingValue(std::int32_t kind) { return validKind(kind) ? s_pending[kind] : 0.0F; }

// Paired kinds, such as 0 and 1, read the same property but have a slot each.
float CModel::getCurrentValue() const
{
    const CUICEbyCombinedDesign::CDesignEntry* entry = m_owner->findEntry(m_owner->getSelectedDesign());
    if (entry == nullptr) return 0.0F;
    switch (m_kind) {
    case 0: case 1: return static_cast<float>(entry->getPositionX());
    case 2: case 3: return static_cast<float>(entry->getPositionY());
    case 5: case 6: return entry->getRotation();
    case 8: case 9: return entry->getScale();
    case 10: case 11: return entry->getScaleX();
    case 12: case 13: return entry->getScaleY();
    case 14: return entry->isMirroredX() ? 1.0F : 0.0F;
    case 15: return entry->isMirroredY() ? 1.0F : 0.0F;
    case 16: return entry->isStitchLengthEnabled() ? 1.0F : 0.0F;
    case 17: return entry->getStitchLength();
    case 18: return entry->getStitchFactor();
    case 19: case 20: return entry->getSettingA();
    case 21: case 22: return static_cast<float>(entry->getSettingB());
    default: return 0.0F;
    }
}

float CModel::getValue()
{
    const float v = m_immediate ? getCurrentValue() : getPendingValue(m_kind);
    // Adding 0.5 before cutting rounds to a whole percent: 0.999 becomes 100.4 and then 100.
    if (m_kind == kSetStitchFactor) return std::trunc(v * 100.0F + 0.5F);
    return v;
}

void CModel::setValue(float value)
{
    // Undoes getValue's percent, so 125 is passed on or parked as 1.25.
    if (m_kind == kSetStitchFactor) value /= 100.0F;
    if (m_immediate) {
        m_owner->applyTransformation(m_kind, value, 0.0F);
        return;
    }
    // Marks the edited model alone; others sharing the slot stay as they are.
    m_pending = true;
    if (validKind(m_kind)) s_pending[m_kind] = value;
    // Walks a copy, since a model created during notifyAll would change s_models under the loop.
    for (CModel* model : std::vector<CModel*>(s_models)) {
        if (model->m_kind != m_kind) continue;
        model->formatText();
        model->notifyAll();
    }
}

float CModel::getDefault() { return rangeOf(m_kind).defaultValue; }
float CModel::getMin() { return rangeOf(m_kind).minimum; }
float CModel::getMax() { return rangeOf(m_kind).maximum; }

bool CModel::isEnabled() { return m_owner->isOperationAllowed(m_kind) && !m_owner->isEmpty(); }

bool CModel::isSelected()
{
    if (m_owner->isEmpty()) return false;
    return !BTI::isNearlyEqual(getValue(), getDefault(), 0.001F);
}

UIF::IUIFTextProvider* CModel::getValueTextProvider()
{
    if (m_provider.isNull()) m_provider = new UIF::CUIFSimpleTextProvider(m_text, false);
    return m_provider.get();
}

void CModel::formatText()
{
    const float v = getValue();
    if (m_kind == kSetStitchLength) {
        std::snprintf(m_text, sizeof m_text, "%.1f mm", static_cast<double>(v));
    } else if (m_kind == kSetStitchFactor) {
        std::snprintf(m_text, sizeof m_text, "%d %%", static_cast<std::int32_t>(v));
    } else {
        // The cast cuts toward zero, so -12.7 shows as -12.
        std::snprintf(m_text, sizeof m_text, "%d", static_cast<std::int32_t>(v));
    }
}

void CModel::reload()
{
    if (validKind(m_kind)) s_pending[m_kind] = getCurrentValue();
    formatText();
    notifyAll();
}

void CModel::designChanged(bool, std::int32_t)
{
    if (s_applying) return;
    reload();
}

void CModel::applyPending(bool apply)
{
    if (!apply) {
        if (validKind(m_kind)) s_pending[m_kind] = getCurrentValue();
        return;
    }
    // An edit that ends at the design's present value is not applied.
    if (!m_immediate && m_pending && getPendingValue(m_kind) != getCurrentValue()) {
        m_owner->applyTransformation(m_kind, getPendingValue(m_kind), 0.0F);
    }
    m_pending = false;
}

void CModel::applyAll(bool apply)
{
    s_applying = true;
    for (CModel* model : std::vector<CModel*>(s_models)) model->applyPending(apply);
    s_applying = false;
    // Runs after the flag is cleared, so slots and texts show what the design now holds, also
    // after a discard.
    for (CModel* model : std::vector<CModel*>(s_models)) model->reload();
}

// Selected design changed ------------------------------------------------------------------

CUICEbyCombinedDesign::CModelSelectedDesignChanged::CModelSelectedDesignChanged(CUICEbyCombinedDesign* owner) : m_owner(owner)
{
    QEL_ASSERT(owner != nullptr);
    // There is no refresh here, so the flag stays false until the first design change or a direct
    // refresh call.
    m_owner->addDesignCB(this);
}

CUICEbyCombinedDesign::CModelSelectedDesignChanged::~CModelSelectedDesignChanged() { m_owner->removeDesignCB(this); }

void CUICEbyCombinedDesign::CModelSelectedDesignChanged::designChanged(bool, std::int32_t)
{
    if (refresh()) notifyAll();
}

bool CUICEbyCombinedDesign::CModelSelectedDesignChanged::refresh()
{
    const bool old = m_transformed;
    m_transformed = false;
    const CDesignEntry* entry = m_owner->findEntry(m_owner->getSelectedDesign());
    if (entry != nullptr) {
        const auto hundred = [](float v) { return BTI::isNearlyEqual(v, 100.0F, 0.001F); };
        // Scales are neutral near 100, but the stitch factor at exactly 1.0. The stitch length
        // counts only through its switch, whatever its value.
        const bool plain = !entry->isMirroredX() && !entry->isMirroredY() && entry->getPositionX() == 0 && entry->getPositionY() == 0 &&
                           entry->getRotation() == 0.0F && hundred(entry->getScale()) && hundred(entry->getScaleX()) &&
                           hundred(entry->getScaleY()) && entry->getSettingA() == 0.0F && entry->getSettingB() == 0 &&
                           entry->getStitchFactor() == 1.0F && !entry->isStitchLengthEnabled();
        m_transformed = !plain;
    }
    return old != m_transformed;
}

}  // namespace UICEby
