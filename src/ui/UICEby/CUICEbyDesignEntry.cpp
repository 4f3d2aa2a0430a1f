// The transformations of one design (its entry), and how the combination applies them to its
// selection.
#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/LastParameterNumber.h"
#include "ui/UICEby/CUICEbyAffineTransform.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyModelHoop.h"

namespace UICEby {

namespace {

// Keeps the sign: -30 stays -30, 400 becomes 40.
float reducedAngle(float degrees) { return degrees - 360.0F * static_cast<float>(static_cast<std::int32_t>(degrees / 360.0F)); }

}  // namespace

// Keeps plain pointers to the design and the combination, so both must outlive the entry. The
// centre is measured straight away, because rotating and mirroring use it as their pivot.
CUICEbyCombinedDesign::CDesignEntry::CDesignEntry(UEPI::IDesign* design, CUICEbyCombinedDesign* owner) : m_design(design), m_owner(owner)
{
    QEL_ASSERT(design != nullptr && owner != nullptr);
    updatePosition();
}

bool CUICEbyCombinedDesign::CDesignEntry::isRootEntry() const { return m_design == m_owner->getRootDesign(); }

// The stored centre is the pivot for rotateBy() and the mirrors and the target of keepCentre(), so
// it has to be refreshed whenever the design is moved from outside.
void CUICEbyCombinedDesign::CDesignEntry::updateCentre()
{
    const CUICEbyExtent extent = m_owner->getDesignExtent(m_design);
    m_centreX = extent.centreX();
    m_centreY = extent.centreY();
}

void CUICEbyCombinedDesign::CDesignEntry::updatePosition()
{
    updateCentre();
    CUICEbyModelHoop* hoop = m_owner->getHoop();
    // Without a hoop only the centre is refreshed and the position keeps its last value.
    if (hoop == nullptr) return;
    std::int32_t hx = 0;
    std::int32_t hy = 0;
    hoop->getHoopCentre(hx, hy);
    // The position is the distance of the design's centre from the hoop's centre: a centre at 620
    // in a hoop centred on 500 gives 120.
    m_positionX = m_centreX - hx;
    m_positionY = m_centreY - hy;
}

// A change to the root carries all designs along, so the other entries are measured again. A
// change to one design can alter only the extent of the whole, so just the root's entry is.
void CUICEbyCombinedDesign::CDesignEntry::updateRelated()
{
    if (isRootEntry()) {
        for (const auto& entry : m_owner->getEntries()) {
            if (entry.get() != this) entry->updatePosition();
        }
        return;
    }
    if (CDesignEntry* root = m_owner->getRootEntry()) root->updatePosition();
}

// Changes only the design; the stored centre and position are up to the caller. keepCentre()
// depends on this, as it moves the design back to the stored centre.
void CUICEbyCombinedDesign::CDesignEntry::translate(std::int32_t dx, std::int32_t dy)
{
    CUICEbyAffineTransform transform;
    transform.translate(dx, dy);
    m_design->applyTransform(transform);
}

// Moves the design back after a change that may have shifted its centre. The stored centre must
// still be the one from before the change, so updateCentre() must not run in between.
void CUICEbyCombinedDesign::CDesignEntry::keepCentre()
{
    const CUICEbyExtent extent = m_owner->getDesignExtent(m_design);
    const std::int32_t x = extent.centreX();
    const std::int32_t y = extent.centreY();
    if (x != m_centreX || y != m_centreY) translate(m_centreX - x, m_centreY - y);
}

void CUICEbyCombinedDesign::CDesignEntry::applyTransformation(std::int32_t kind, float value, float second)
{
    // Positions and distances are cut towards zero: 12.9 becomes 12 and -12.9 becomes -12.
    // `second` matters only for kMoveBy.
    const auto whole = [](float v) { return static_cast<std::int32_t>(v); };
    switch (kind) {
    case kSetPositionX: setPositionX(whole(value)); break;
    case kMoveX: moveX(whole(value)); break;
    case kSetPositionY: setPositionY(whole(value)); break;
    case kMoveY: moveY(whole(value)); break;
    case kMoveBy: moveBy(whole(value), whole(second)); break;
    case kSetRotation: setRotation(value); break;
    case kRotateBy: rotateBy(value); break;
    case kRotateToNextQuarter: rotateToNextQuarter(); break;
    case kSetScale: setScale(value); break;
    case kScaleBy: scaleBy(value); break;
    case kSetScaleX: setScaleX(value); break;
    case kScaleXBy: scaleXBy(value); break;
    case kSetScaleY: setScaleY(value); break;
    case kScaleYBy: scaleYBy(value); break;
    case kSetMirrorX: setMirrorX(value != 0.0F); break;
    case kSetMirrorY: setMirrorY(value != 0.0F); break;
    // The stitch length and its switch are stored together, so each of these two kinds passes the
    // other's present value along.
    case kSetStitchLengthEnabled: setStitchLength(value != 0.0F, getStitchLength()); break;
    case kSetStitchLength: setStitchLength(isStitchLengthEnabled(), value); break;
    case kSetStitchFactor: setStitchFactor(value); break;
    case kAddSettingA: addSettingA(value); break;
    case kSetSettingA: setSettingA(value); break;
    case kAddSettingB: addSettingB(value); break;
    case kSetSettingB: setSettingB(value); break;
    default: QEL_ASSERT(false && "unknown transformation kind");
    }
}

void CUICEbyCombinedDesign::CDesignEntry::moveBy(std::int32_t dx, std::int32_t dy)
{
    translate(dx, dy);
    // With a hoop, updatePosition() replaces these sums by measured values. Without one it leaves
    // the position alone, and the sums are what keeps it up to date.
    m_positionX += dx;
    m_positionY += dy;
    updatePosition();
    updateRelated();
    m_owner->notifyChanged(true, kMoved);
}

void CUICEbyCombinedDesign::CDesignEntry::moveX(std::int32_t dx) { moveBy(dx, 0); }

void CUICEbyCombinedDesign::CDesignEntry::moveY(std::int32_t dy) { moveBy(0, dy); }

// Setting is a move by the difference: from 120 to 50 gives a move of -70.
void CUICEbyCombinedDesign::CDesignEntry::setPositionX(std::int32_t x) { moveX(x - m_positionX); }

void CUICEbyCombinedDesign::CDesignEntry::setPositionY(std::int32_t y) { moveY(y - m_positionY); }

void CUICEbyCombinedDesign::CDesignEntry::rotateBy(float degrees)
{
    CUICEbyAffineTransform transform;
    // Turns about the stored centre, which is not measured again here, so successive turns share
    // one pivot. The transform gets the angle with its sign reversed, while m_rotation keeps the
    // caller's sign.
    transform.rotate(m_centreX, m_centreY, -static_cast<double>(degrees));
    m_design->applyTransform(transform);
    // The sum stays within one turn: 350 + 20 gives 10, and -350 - 20 gives -10.
    m_rotation = reducedAngle(m_rotation + degrees);
    updateRelated();
    m_owner->notifyChanged(true, kChanged);
}

void CUICEbyCombinedDesign::CDesignEntry::setRotation(float degrees) { rotateBy(degrees - m_rotation); }

void CUICEbyCombinedDesign::CDesignEntry::rotateToNextQuarter()
{
    // Brings the angle into the range from 0 up to 360 first. Then 45 gets a step of 45, while 90
    // is already a quarter and goes a full 90 on. -30 becomes 330 and gets 30, which ends at 0.
    float r = reducedAngle(m_rotation);
    if (r < 0.0F) r += 360.0F;
    float step = 0.0F;
    if (r < 90.0F) {
        step = 90.0F - r;
    } else if (r < 180.0F) {
        step = 180.0F - r;
    } else if (r < 270.0F) {
        step = 270.0F - r;
    } else if (r < 360.0F) {
        step = 360.0F - r;
    }
    rotateBy(step);
}

void CUICEbyCombinedDesign::CDesignEntry::applyScale(float ratioX, float ratioY)
{
    // The scaling has no pivot and may shift the design, so keepCentre() brings it back. Callers
    // refresh the stored centre beforehand.
    CUICEbyAffineTransform transform;
    transform.scale(ratioX, ratioY);
    m_design->applyTransform(transform);
    keepCentre();
    updateRelated();
    m_owner->notifyChanged(true, kChanged);
}

void CUICEbyCombinedDesign::CDesignEntry::scaleAxisBy(float& percent, float points, bool horizontal)
{
    // `points` are percentage points, not a factor. The test is written so that a NaN is refused
    // along with results of 1 percent or less.
    const float now = percent + points;
    if (!(now > 1.0F)) return;
    updatePosition();
    percent = now;
    // With both axes still at 100 there is no common scaling left, so its stored value is set back
    // as well.
    if (m_scaleX == 100.0F && m_scaleY == 100.0F) m_scale = 100.0F;
    // now - points is the former percentage, so the ratio is what the design still lacks: 100 plus
    // 50 gives 1.5, and 150 minus 30 gives 120 / 150 = 0.8.
    const float ratio = now / (now - points);
    applyScale(horizontal ? ratio : 1.0F, horizontal ? 1.0F : ratio);
}

void CUICEbyCombinedDesign::CDesignEntry::scaleXBy(float points) { scaleAxisBy(m_scaleX, points, true); }

void CUICEbyCombinedDesign::CDesignEntry::scaleYBy(float points) { scaleAxisBy(m_scaleY, points, false); }

void CUICEbyCombinedDesign::CDesignEntry::scaleBy(float points)
{
    const float now = m_scale + points;
    if (!(now > 1.0F)) return;
    updatePosition();
    m_scale = now;
    const float ratio = now / (now - points);
    // Both axes follow in proportion, which keeps a distortion: with X at 120, Y at 100 and the
    // common scale going from 100 to 150, X becomes 180 and Y 150.
    m_scaleX *= ratio;
    m_scaleY *= ratio;
    applyScale(ratio, ratio);
}

void CUICEbyCombinedDesign::CDesignEntry::setScaleX(float percent) { scaleXBy(percent - m_scaleX); }

void CUICEbyCombinedDesign::CDesignEntry::setScaleY(float percent) { scaleYBy(percent - m_scaleY); }

void CUICEbyCombinedDesign::CDesignEntry::setScale(float percent) { scaleBy(percent - m_scale); }

void CUICEbyCombinedDesign::CDesignEntry::setMirrorX(bool on)
{
    // Mirroring twice cancels out, so asking again for the present state must not touch the
    // design.
    if (on == m_mirroredX) return;
    m_mirroredX = on;
    CUICEbyAffineTransform transform;
    transform.mirror(m_centreX, m_centreY, true, false);
    m_design->applyTransform(transform);
    updateRelated();
    m_owner->notifyChanged(true, kChanged);
}

void CUICEbyCombinedDesign::CDesignEntry::setMirrorY(bool on)
{
    if (on == m_mirroredY) return;
    m_mirroredY = on;
    CUICEbyAffineTransform transform;
    transform.mirror(m_centreX, m_centreY, false, true);
    m_design->applyTransform(transform);
    updateRelated();
    m_owner->notifyChanged(true, kChanged);
}

void CUICEbyCombinedDesign::CDesignEntry::setSettingA(float value)
{
    // Limited before the comparison, so that 150 after 100 counts as no change. The settings get
    // the value as a fraction from -1 to 1.
    value = std::clamp(value, -100.0F, 100.0F);
    UEPI::IDesignSettings* settings = m_design->getSettings();
    if (value == m_settingA || settings == nullptr) return;
    m_settingA = value;
    settings->setFloat(1, value / 100.0F);
    keepCentre();
    updateRelated();
    m_owner->notifyChanged(true, kChanged);
}

void CUICEbyCombinedDesign::CDesignEntry::setSettingB(float value)
{
    value = std::clamp(value, 0.0F, 500.0F);
    const std::int32_t whole = static_cast<std::int32_t>(value);
    UEPI::IDesignSettings* settings = m_design->getSettings();
    // Compared as whole numbers: 250.9 after 250 changes nothing.
    if (whole == m_settingB || settings == nullptr) return;
    m_settingB = whole;
    settings->setInteger(m_settingB);
    // The new setting may alter the design's outline, so it is put back on its stored centre.
    keepCentre();
    updateRelated();
    m_owner->notifyChanged(true, kChanged);
}

void CUICEbyCombinedDesign::CDesignEntry::setStitchLength(bool enabled, float length)
{
    m_stitchLength.values[0] = length;
    m_stitchLength.values[1] = enabled ? 1.0F : 0.0F;
    // The design gets a copy with the factor at 1, meaning no further change of the factor, while
    // m_stitchLength keeps the real one in values[2].
    HGD::CScale handed = m_stitchLength;
    handed.values[2] = 1.0F;
    m_design->setStitchLength(handed);
    m_owner->notifyChanged(true, kChanged);
}

void CUICEbyCombinedDesign::CDesignEntry::setStitchFactor(float factor)
{
    HGD::CScale handed = m_stitchLength;
    // The design is given the change relative to the former factor: from 1.5 to 3 it gets 2. The
    // division therefore has to come before the new factor is stored.
    handed.values[2] = factor / m_stitchLength.values[2];
    m_design->setStitchLength(handed);
    m_stitchLength.values[2] = factor;
    m_owner->notifyChanged(true, kChanged);
}

void CUICEbyCombinedDesign::CDesignEntry::resetTransformations()
{
    // Goes through the setters, so that the design itself is changed back and not just the
    // numbers. Values already at their default are skipped, which saves needless transformations
    // and notifications.
    if (m_rotation != 0.0F) setRotation(0.0F);
    // Only the number is reset. The axis percentages already contain the common scaling, so
    // restoring them one by one below takes it out of the design.
    m_scale = 100.0F;
    if (m_scaleX != 100.0F) setScaleX(100.0F);
    if (m_scaleY != 100.0F) setScaleY(100.0F);
    if (m_mirroredX) setMirrorX(false);
    if (m_mirroredY) setMirrorY(false);
    if (isStitchLengthEnabled()) setStitchLength(false, 8.0F);
    if (getStitchFactor() != 1.0F) setStitchFactor(1.0F);
    if (m_settingA != 0.0F) setSettingA(0.0F);
    if (m_settingB != 0) setSettingB(0.0F);
    m_owner->centreInHoop(m_design);
    updatePosition();
    updateRelated();
}

// The combination's side ---------------------------------------------------------------------

void CUICEbyCombinedDesign::applyTransformation(std::int32_t kind, float value, float second)
{
    if (!isOperationAllowed(kind)) return;
    // With index -1 selected and a basting frame present, the designs are transformed one by one
    // so that the frame stays put; transforming the root would take it along. Each design then
    // turns or scales about its own centre instead of a common one.
    if (m_selectedDesign == -1 && PARI::lastParameterLong(kBastingParameter) == 2 && findBastingDesign() != nullptr) {
        for (UEPI::IDesign* design : designs()) {
            if (isBasting(design)) continue;
            if (CDesignEntry* entry = findEntry(design)) entry->applyTransformation(kind, value, second);
        }
        setArtisticView(false);
        restartRedrawTimer();
        return;
    }
    CDesignEntry* entry = findEntry(getSelectedDesign());
    // The basting frame has no entry, so nothing happens if it is the selected design.
    if (entry == nullptr) return;
    entry->applyTransformation(kind, value, second);
    setArtisticView(false);
    restartRedrawTimer();
}

void CUICEbyCombinedDesign::resetDesignTransformations(UEPI::IDesign* design)
{
    if (CDesignEntry* entry = findEntry(design)) entry->resetTransformations();
}

void CUICEbyCombinedDesign::centreInHoop(UEPI::IDesign* design)
{
    if (m_hoop == nullptr || !m_hoop->hasHoop()) return;
    // Null stands for the whole combination.
    if (design == nullptr) design = m_root;
    if (design == nullptr) return;
    const CUICEbyExtent extent = getDesignExtent(design);
    std::int32_t hx = 0;
    std::int32_t hy = 0;
    m_hoop->getHoopCentre(hx, hy);
    if (extent.centreX() != hx || extent.centreY() != hy) {
        CUICEbyAffineTransform transform;
        transform.translate(hx - extent.centreX(), hy - extent.centreY());
        design->applyTransform(transform);
    }
    // Moving the root moves all the designs, so every position is measured again; otherwise only
    // that design's entry is. This happens even without a shift, as the hoop may have changed.
    if (design == m_root) {
        for (const auto& entry : m_entries) entry->updatePosition();
    } else if (CDesignEntry* entry = findEntry(design)) {
        entry->updatePosition();
    }
    notifyChanged(true, kChanged);
}

}  // namespace UICEby
