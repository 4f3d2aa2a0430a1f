/*
 * Turns a chosen outline into a row of cloned designs that serves as a live preview until it is
 * applied or dropped. kStart picks the target, resets the settings and limits the copy count; from
 * then on a changed setting, scale or hoop runs recompute, which goes from outline to step length
 * to placements to clones. The clones live in the combined design under kShapingName, and later
 * steps find, draw, join or delete them by that name. A drag is kept apart as a screen offset,
 * which paint adds to the view and applyShaping converts to model units.
 */
#include "ui/UICEby/CUICEbyShaper.h"

#include <algorithm>
#include <cmath>

#include "framework/TCSI/Assertion.h"
#include "interfaces/UEPI/Designs.h"
#include "interfaces/UEPI/IUepMGR.h"
#include "platform/peg/PegThing.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "system/EXMI/IExmMGR.h"
#include "ui/UICEby/CUICEbyAffineTransform.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyControl.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/CUICEbyShapeList.h"
#include "ui/UICEby/CUICEbyShaperModels.h"
#include "ui/UICEby/MappingViews.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICEby {

namespace {

// The binary object stream.
constexpr int kObjectStreamFormat = 3;

// Returned by reference so that the constructor and destructor can set the one pointer that
// getInstance reads.
CUICEbyShaper*& shaperInstance()
{
    static CUICEbyShaper* instance = nullptr;
    return instance;
}

CUICEbyShaper::ExceptionManagerSource& shaperExceptionSource()
{
    static CUICEbyShaper::ExceptionManagerSource source = nullptr;
    return source;
}

UIF::CUIFDefaultValueModel* shaperValue(float defaultValue, float maximum, float minimum, float value)
{
    auto* model = new UIF::CUIFDefaultValueModel;
    model->setDefault(defaultValue);
    model->setMax(maximum);
    model->setMin(minimum);
    model->setValue(value);
    return model;
}

std::int32_t shaperTruncated(UIF::CUIFDefaultValueModel* model) { return static_cast<std::int32_t>(model->getValue()); }

std::int16_t shaperSaturated(std::int32_t offset, std::int32_t delta)
{
    // The sum is formed in 32 bits and limited before it is narrowed: 29990 + 25 gives 30000,
    // which still fits 16 bits.
    return static_cast<std::int16_t>(std::clamp(offset + delta, -CUICEbyShaper::kMoveLimit, CUICEbyShaper::kMoveLimit));
}

// A coordinate of a shape file as a whole number: truncated, held within 32 bits, 0 for NaN.
std::int32_t shaperWhole(float v)
{
    // NaN is the one value that differs from itself; it must go first, as clamp would pass it on
    // to the cast.
    if (!(v == v)) return 0;
    // 2147483520 is the largest float below 2^31. The 32-bit maximum itself would round up to 2^31
    // and overflow the cast.
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0F, 2147483520.0F));
}

void shaperTransform(UEPI::IDesign* design, const CUICEbyAffineTransform& transform) { design->applyTransform(transform); }

}  // namespace

// Parts ------------------------------------------------------------------------------------

CUICEbyShaper::CDrawer::CDrawer(CUICEbyShaper* owner) : m_owner(owner) { QEL_ASSERT(owner != nullptr); }

CUICEbyShaper::CAction::CAction(CUICEbyShaper* shaper, std::int32_t kind) : m_shaper(shaper), m_kind(kind) { QEL_ASSERT(shaper != nullptr); }

CUICEbyShaper::CActionMoveShape::CActionMoveShape(CUICEbyShaper* shaper) : m_shaper(shaper) { QEL_ASSERT(shaper != nullptr); }

CUICEbyShaper::CModelScale::CModelScale(CUICEbyShaper* shaper, std::int32_t axis) : m_shaper(shaper), m_axis(axis)
{
    QEL_ASSERT(shaper != nullptr);
    shaper->attach(this);
}

// The counted m_shaper keeps the shaper alive until this has run, so the detach reaches a live
// object.
CUICEbyShaper::CModelScale::~CModelScale() { m_shaper->detach(this); }

// Life cycle -------------------------------------------------------------------------------

CUICEbyShaper::CUICEbyShaper(CUICEbyCombinedDesign* design, CUICEbyControl* controller) : m_design(design), m_controller(controller)
{
    QEL_ASSERT(shaperInstance() == nullptr);
    QEL_ASSERT(design != nullptr && controller != nullptr);
    m_drawer = new CDrawer(this);
    m_copies = shaperValue(1, kMaxCopies, 1, 1);
    m_proportional = shaperValue(0, 1, 0, 1);
    m_rotation = shaperValue(0, 3, 0, 0);
    m_mirror = shaperValue(0, 1, 0, 0);
    m_closed = shaperValue(0, 1, 0, 0);
    // m_closed is left out on purpose: loadShape writes it in the middle of recompute, and
    // observing it would start recompute again from inside itself.
    for (UIF::CUIFDefaultValueModel* model : {m_copies.get(), m_proportional.get(), m_rotation.get(), m_mirror.get()}) model->attach(this);
    m_shapes = new CUIModelShapes(kArchive, kPattern);
    // Selected before attaching, so this first choice does not call back into a shaper that is
    // still being built and has no m_shape yet.
    m_shapes->setValue(0);
    m_shapes->attach(this);
    // Without an engine m_shape stays empty, and loadShape then leaves the outline empty.
    if (UEPI::IUepMGR* engine = UEPI::IUepMGR::getInstance()) m_shape.reset(engine->createDesign());
    shaperInstance() = this;
}

CUICEbyShaper::~CUICEbyShaper()
{
    // The models are counted and others may still hold them, so the shaper takes itself off each
    // one it attached to.
    for (UIF::CUIFDefaultValueModel* model : {m_copies.get(), m_proportional.get(), m_rotation.get(), m_mirror.get()}) model->detach(this);
    m_shapes->detach(this);
    observeHoop(false);
    shaperInstance() = nullptr;
}

CUICEbyShaper* CUICEbyShaper::getInstance() { return shaperInstance(); }

void CUICEbyShaper::setExceptionManagerSource(ExceptionManagerSource source) { shaperExceptionSource() = source; }

UIF::IUIFBitmapProvider* CUICEbyShaper::getBitmapProvider() { return m_drawer.get(); }

UIF::IUIFActionCB* CUICEbyShaper::createAction(std::int32_t kind) { return new CAction(this, kind); }

CUICEbyShaper::CModelScale* CUICEbyShaper::createScaleModel(std::int32_t axis) { return new CModelScale(this, axis); }

UIF::IUIFActionPosCB* CUICEbyShaper::createMoveShapeAction() { return new CActionMoveShape(this); }

void CUICEbyShaper::observeHoop(bool on)
{
    CUICEbyModelHoop* hoop = m_design->getHoop();
    if (hoop == nullptr) return;
    if (on) hoop->addHoopCB(this);
    else hoop->removeHoopCB(this);
}

// The root design as target means that the whole combined design is being shaped; no target at all
// does not count as that.
bool CUICEbyShaper::targetIsAll() const { return m_target != nullptr && m_target == m_design->getRootDesign(); }

// Gives the preview copies in index order as plain pointers that the combined design still owns.
// Pointers are used because indices shift once designs are joined or deleted.
std::vector<UEPI::IDesign*> CUICEbyShaper::shapingDesigns() const
{
    std::vector<UEPI::IDesign*> found;
    for (std::int32_t i = 0; i < m_design->getDesignCount(); ++i) {
        UEPI::IDesign* design = m_design->getDesign(i);
        if (design != nullptr && design->getName() == kShapingName) found.push_back(design);
    }
    return found;
}

// Actions ----------------------------------------------------------------------------------

void CUICEbyShaper::doAction(std::int32_t kind)
{
    switch (kind) {
    case kStart:
        m_moveOffsetX = 0;
        m_moveOffsetY = 0;
        m_target = nullptr;
        m_scaleX = 1.0F;
        m_scaleY = 1.0F;
        // Detached while the three values are reset, since each change would otherwise run its own
        // recompute with no target set. One recompute(true) below covers them all.
        for (UIF::CUIFDefaultValueModel* model : {m_proportional.get(), m_rotation.get(), m_mirror.get()}) model->detach(this);
        m_proportional->setValue(1);
        m_rotation->setValue(0);
        m_mirror->setValue(0);
        for (UIF::CUIFDefaultValueModel* model : {m_proportional.get(), m_rotation.get(), m_mirror.get()}) model->attach(this);
        if (!m_design->isEmpty()) m_target = m_design->getSelectedDesign();
        updateCopiesModel();
        observeHoop(true);
        recompute(true);
        notifyAll();
        break;
    case kApply:
        // The hoop is released before the copies are joined, so that no hoop change during
        // applyShaping can rebuild them.
        observeHoop(false);
        applyShaping();
        break;
    case kCancel:
        // The target stays set after this action, so a hoop still observed would lay new preview
        // copies on its next change.
        observeHoop(false);
        m_design->deleteDesignsByName(kShapingName);
        // The index is looked up after the preview copies are gone, so it matches the list that
        // remains; -1 stands for the whole design.
        if (m_target != nullptr) m_design->selectDesign(targetIsAll() ? -1 : m_design->indexOfDesign(m_target));
        break;
    case kDiscard:
        observeHoop(false);
        m_design->deleteDesignsByName(kShapingName);
        break;
    default: break;
    }
}

// Limits the copies to what the engine can hold, counting 1000 extra stitches for each. With room
// for 100000 stitches and a target of 4000, 100000 / 5000 allows 20 copies. No engine, no target
// or a target without stitches gives 0, and then the minimum drops to 0 as well.
void CUICEbyShaper::updateCopiesModel()
{
    UEPI::IUepMGR* engine = UEPI::IUepMGR::getInstance();
    const std::uint32_t capacity = engine != nullptr ? static_cast<std::uint32_t>(engine->getMaxStitches()) : 0U;
    std::uint32_t copies = 0;
    const std::int32_t stitches = m_target != nullptr ? m_design->getStitchCount(m_target) : 0;
    if (stitches != 0) copies = std::min<std::uint32_t>(capacity / (static_cast<std::uint32_t>(stitches) + 1000U), kMaxCopies);
    // Detached so that the four changes below do not each recompute; kStart does that once
    // afterwards.
    m_copies->detach(this);
    m_copies->setMax(static_cast<float>(copies));
    const float least = copies == 0 ? 0.0F : 1.0F;
    m_copies->setValue(least);
    m_copies->setMin(least);
    m_copies->setDefault(least);
    m_copies->attach(this);
}

float CUICEbyShaper::getScale(std::int32_t axis) const { return axis == 0 ? m_scaleX : axis == 1 ? m_scaleY : 0.0F; }

// When coupled, the other axis changes by the same ratio: with x at 1.0 and y at 0.5, setting x to
// 2.0 makes y 0.5 * 2.0 / 1.0 = 1.0. An axis at 0 has no ratio, so the other one is then left
// alone.
void CUICEbyShaper::setScale(std::int32_t axis, float value)
{
    const bool coupled = m_proportional->getValue() > 0;
    if (axis == 0) {
        if (coupled && m_scaleX != 0) m_scaleY = m_scaleY * value / m_scaleX;
        m_scaleX = value;
    } else if (axis == 1) {
        if (coupled && m_scaleY != 0) m_scaleX = m_scaleX * value / m_scaleY;
        m_scaleY = value;
    }
    recompute(false);
    notifyAll();
}

// Changes just the offset and asks for a repaint; the copies keep their model positions, so no
// recompute is needed.
void CUICEbyShaper::moveBy(std::int32_t dx, std::int32_t dy)
{
    m_moveOffsetX = shaperSaturated(m_moveOffsetX, dx);
    m_moveOffsetY = shaperSaturated(m_moveOffsetY, dy);
    notifyAll();
}

void CUICEbyShaper::onModelChanged()
{
    // No new fit: the factor found at start stays in use, so the user's scale keeps its meaning
    // while settings change.
    recompute(false);
    notifyAll();
}

void CUICEbyShaper::hoopDataChanged()
{
    // The offset is a distance on the screen under the old hoop's mapping, so it is dropped when
    // the hoop changes.
    m_moveOffsetX = 0;
    m_moveOffsetY = 0;
    recompute(false);
    notifyAll();
}

// The arrangement --------------------------------------------------------------------------

void CUICEbyShaper::recompute(bool fit)
{
    // The order matters: the step needs the outline and its closed state, the placements need the
    // step, and the copies need the placements.
    loadShape(fit);
    computeStep();
    computePlacements();
    createCopies();
}

void CUICEbyShaper::loadShape(bool fit)
{
    // Cleared before anything can fail, so each early return below leaves an empty outline instead
    // of the previous shape's.
    m_outline.clear();
    if (!m_shape) return;
    m_shape->clear();
    CUIModelShapes::CFile* file = m_shapes->getSelectedFile();
    if (file == nullptr) return;
    SERI::CTextFileInput in(file->getPath(), std::string(), kObjectStreamFormat, 0);
    // A read that breaks off may leave part of a shape behind, which paint would draw; hence the
    // second clear.
    if (!in.isOK() || !m_shape->read(in)) {
        m_shape->clear();
        return;
    }
    CUICEbyModelHoop* hoop = m_design->getHoop();
    // The factor makes the shape fill 80 percent of the hoop on its tighter axis. For a hoop of
    // 1000 by 1000 the room is 800 by 800; a shape of 1600 by 400 gives ratios 2 and 0.5, so the
    // factor is 1 / 2 and the shape becomes 800 by 200. It is measured before the user's scale is
    // applied, which therefore comes on top.
    if (fit && hoop != nullptr && hoop->hasHoop()) {
        std::int32_t w = 0, h = 0;
        hoop->getSelectedHoopSize(w, h);
        w = w * 8 / 10;
        h = h * 8 / 10;
        const CUICEbyExtent e = m_design->getDesignExtent(m_shape.get());
        const float rx = w > 0 ? static_cast<float>(e.width()) / static_cast<float>(w) : 0.0F;
        const float ry = h > 0 ? static_cast<float>(e.height()) / static_cast<float>(h) : 0.0F;
        // A hoop of no size gives no fit.
        if (rx > 0 && ry > 0) m_fitFactor = rx <= ry ? 1.0F / ry : 1.0F / rx;
    }
    // The shape was read afresh above, so the full scale is applied each time and does not build
    // up over repeated calls.
    CUICEbyAffineTransform scaling;
    scaling.scale(m_scaleX * m_fitFactor, m_scaleY * m_fitFactor);
    shaperTransform(m_shape.get(), scaling);
    if (hoop != nullptr) {
        std::int32_t cx = 0, cy = 0;
        hoop->getHoopCentre(cx, cy);
        // Measured again after scaling, because the scaled extent is the one to be centred on the
        // hoop.
        const CUICEbyExtent e = m_design->getDesignExtent(m_shape.get());
        if (e.centreX() != cx || e.centreY() != cy) {
            CUICEbyAffineTransform move;
            move.translate(cx - e.centreX(), cy - e.centreY());
            shaperTransform(m_shape.get(), move);
        }
    }
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches;
    m_shape->getStitches(stitches);
    if (stitches.get() != nullptr) {
        stitches.get()->reset();
        while (const UEPI::IStitchCoord* coord = stitches.get()->next()) {
            // Coordinates that are not stitches add no point, so the outline runs straight from
            // one stitch to the next.
            if (!coord->isStitch()) continue;
            CPoint p;
            coord->getPosition(p.x, p.y);
            m_outline.push_back(p);
        }
    }
    if (m_outline.empty()) return;
    // The first step that changes x sets the direction: x values 10, 10, 4 give 0 and then -6, so
    // the outline runs backward. If x does not change at all, m_forward stays as it was.
    for (std::size_t i = 1; i < m_outline.size(); ++i) {
        const float dx = m_outline[i].x - m_outline[i - 1].x;
        if (dx != 0) {
            m_forward = dx > 0;
            break;
        }
    }
    const CPoint& first = m_outline.front();
    const CPoint& last = m_outline.back();
    // Ends less than 50 units apart on both axes make a closed outline: (0, 0) and (49, -30) do,
    // (0, 0) and (50, 0) do not.
    m_closed->setValue(std::fabs(first.x - last.x) < 50 && std::fabs(first.y - last.y) < 50 ? 1.0F : 0.0F);
}

void CUICEbyShaper::computeStep()
{
    m_outlineLength = 0;
    m_stepLength = 0;
    const std::int32_t n = shaperTruncated(m_copies.get());
    if (n < 1) return;
    for (std::size_t i = 1; i < m_outline.size(); ++i) {
        const float dx = m_outline[i].x - m_outline[i - 1].x;
        const float dy = m_outline[i].y - m_outline[i - 1].y;
        m_outlineLength += std::sqrt(dx * dx + dy * dy);
    }
    // One copy sits at the first point and needs no step; the 0 keeps computePlacements from
    // placing more along the way.
    if (n == 1) return;
    // A closed outline has as many gaps as copies, an open one has one fewer because a copy sits
    // at each end. For length 1200 and 4 copies the step is 300 closed and 400 open.
    m_stepLength = m_closed->getValue() > 0 ? m_outlineLength / static_cast<float>(n) : m_outlineLength / static_cast<float>(n - 1);
}

std::pair<std::int16_t, std::int16_t> CUICEbyShaper::outlinePointAt(std::int32_t index, bool closed) const
{
    const auto count = static_cast<std::int32_t>(m_outline.size());
    // With 200 points, index 210 becomes 10 when closed and 199 when open; -50 becomes 150 or 0. A
    // closed list wraps just once, so with 30 points index 70 becomes 40, is still outside and
    // gives (0, 0).
    if (index >= count) index = closed ? index - count : count - 1;
    if (index < 0) index = closed ? index + count : 0;
    if (index < 0 || index >= count) return {0, 0};
    const CPoint& p = m_outline[static_cast<std::size_t>(index)];
    return {static_cast<std::int16_t>(shaperWhole(p.x)), static_cast<std::int16_t>(shaperWhole(p.y))};
}

void CUICEbyShaper::setPlacementAngle(CPlacement& placement, std::pair<std::int16_t, std::int16_t> back,
                                      std::pair<std::int16_t, std::int16_t> forward) const
{
    // The y difference is taken backward, so the angle has the opposite sign to the slope: back
    // (0, 0) and forward (100, 100) give -45. createCopies undoes this by turning by 360 - angle,
    // here 405, which equals 45.
    double a = std::atan2(static_cast<double>(back.second - forward.second), static_cast<double>(forward.first - back.first)) * 180.0 /
               3.14159265;
    if (m_rotation->getValue() > 0) a += static_cast<double>(m_rotation->getValue()) * 90.0;
    // Keeps copies upright on an outline that runs to the left: back (100, 0) and forward (0, 0)
    // give 180, the extra 180 makes 360, and the final turn is 0.
    if (!m_forward) a += 180.0;
    placement.angle = a;
    // Numbers start at 0, so the second, fourth and further even copies are mirrored.
    if (m_mirror->getValue() > 0) placement.mirrored = (placement.number % 2) != 0 ? 1 : 0;
    placement.valid = 1;
}

void CUICEbyShaper::computePlacements()
{
    m_placements.clear();
    const std::int32_t n = shaperTruncated(m_copies.get());
    if (n < 1) return;
    const bool closed = m_closed->getValue() > 0;
    const auto count = static_cast<std::int32_t>(m_outline.size());
    std::int32_t placed = 0;
    float run = 0;
    CPoint previous;
    // Counts the copy as it places it, so placed is both the next number and the count compared
    // with n.
    auto place = [&](const CPoint& at, std::int32_t back, std::int32_t forward) {
        CPlacement p;
        p.number = placed++;
        p.x = shaperWhole(at.x);
        p.y = shaperWhole(at.y);
        setPlacementAngle(p, outlinePointAt(back, closed), outlinePointAt(forward, closed));
        m_placements.push_back(p);
    };
    for (std::int32_t j = 0; j < count; ++j) {
        const CPoint& point = m_outline[static_cast<std::size_t>(j)];
        if (j == 0) {
            place(point, j - kAngleReach, j + kAngleReach);
        } else {
            const float dx = point.x - previous.x;
            const float dy = point.y - previous.y;
            run += std::sqrt(dx * dx + dy * dy);
            // Copies land on outline points, at the first one where the run reaches the step, and
            // the excess carries over so that errors do not add up. With points 100 apart and a
            // step of 250, copies come at 0, 300 and 500. The check against n stops a closed
            // outline from getting another copy at its end.
            if (m_stepLength > 0 && m_stepLength <= run && placed < n) {
                place(point, j - kAngleReach, j + kAngleReach);
                run -= m_stepLength;
            }
        }
        previous = point;
    }
    // Rounding can leave the run just short of the last step, so a missing final copy goes on the
    // last point; the indices are that point's plus and minus kAngleReach. An empty outline gets
    // its one copy here, at (0, 0).
    if (placed < n) place(previous, count - kAngleReach - 1, count + kAngleReach - 1);
}

void CUICEbyShaper::createCopies()
{
    EXMI::IExmMGR* exm = shaperExceptionSource() != nullptr ? shaperExceptionSource()() : EXMI::IExmMGR::getInstance();
    if (m_target == nullptr || exm == nullptr || shaperTruncated(m_copies.get()) <= 0) return;
    // The old copies go before the source is cloned, so that a clone of the whole design does not
    // contain them.
    m_design->deleteDesignsByName(kShapingName);
    const bool all = targetIsAll();
    // For the whole design one clone is taken as a fixed source, since cloning the root again for
    // each placement would pick up the copies already made. It is deleted after the loop.
    UEPI::IDesign* source = all ? m_design->cloneDesign(m_target) : m_target;
    if (source == nullptr) return;
    for (const CPlacement& p : m_placements) {
        // Stopping early leaves fewer copies than placements; paint and applyShaping look the
        // copies up by name, so they work with those that exist.
        if (exm->isMemoryLow()) break;
        UEPI::IDesign* copy = m_design->cloneDesign(source);
        if (copy == nullptr) break;
        copy->setName(kShapingName);
        const CUICEbyExtent e = m_design->getDesignExtent(copy);
        CUICEbyAffineTransform move;
        // The copy's centre goes to the outline point first, and that point is then the pivot for
        // both mirror and turn, so neither moves it off the outline. Mirroring comes before the
        // turn so that it flips the copy in its own upright position.
        move.translate(p.x - e.centreX(), p.y - e.centreY());
        shaperTransform(copy, move);
        if (p.mirrored != 0) {
            CUICEbyAffineTransform mirror;
            mirror.mirror(p.x, p.y, true, false);
            shaperTransform(copy, mirror);
        }
        CUICEbyAffineTransform turn;
        turn.rotate(p.x, p.y, 360.0 - p.angle);
        shaperTransform(copy, turn);
    }
    if (all) m_design->deleteDesign(source);
}

void CUICEbyShaper::applyShaping()
{
    if (shaperTruncated(m_copies.get()) < 1) return;
    const std::vector<UEPI::IDesign*> copies = shapingDesigns();
    // Without copies the target stays: nothing would replace it.
    if (copies.empty()) return;
    // The first copy takes in all the others. Its new name takes it out of the preview copies, so
    // a later deletion by kShapingName leaves the result alone.
    UEPI::IDesign* result = copies.front();
    result->setName("");
    for (std::size_t i = 1; i < copies.size(); ++i) m_design->joinDesigns(result, copies[i], 0);
    if (targetIsAll()) {
        // Collected first and deleted afterwards, because deleting while walking by index would
        // skip designs.
        std::vector<UEPI::IDesign*> others;
        for (std::int32_t i = 0; i < m_design->getDesignCount(); ++i) {
            if (m_design->getDesign(i) != result) others.push_back(m_design->getDesign(i));
        }
        for (UEPI::IDesign* other : others) m_design->deleteDesign(other);
    } else if (m_target != nullptr) {
        m_design->deleteDesign(m_target);
    }
    // The target may just have been deleted; with null here, a later model change makes
    // createCopies return instead of cloning a dead design.
    m_target = nullptr;
    if (m_moveOffsetX != 0 || m_moveOffsetY != 0) {
        // The drag is in screen units and goes through the mapping of the last paint. Mapping both
        // the offset and the origin and taking the difference cancels the mapping's own centre,
        // which paint has shifted by the same offset.
        std::int32_t x1 = m_moveOffsetX, y1 = m_moveOffsetY, x0 = 0, y0 = 0;
        m_mapping.toModel(x1, y1);
        m_mapping.toModel(x0, y0);
        if (CUICEbyCombinedDesign::CDesignEntry* record = m_design->findEntry(result)) record->moveBy(x1 - x0, y1 - y0);
    } else {
        m_design->centreInHoop(result);
    }
    // Looked up last, since the joins and deletions above change the indices.
    m_design->selectDesign(m_design->indexOfDesign(result));
}

// Preview ----------------------------------------------------------------------------------

void CUICEbyShaper::paint(PegThing* widget)
{
    if (widget == nullptr) return;
    CUICEbyModelHoop* hoop = m_design->getHoop();
    std::int32_t w = 0, h = 0;
    if (hoop != nullptr) hoop->getSelectedHoopSize(w, h);
    const PegRect& c = widget->mClient;
    // Model y runs from h at the top to 0 at the bottom, with 2 pixels left free on each side.
    // Fitting anew on each paint also resets the centre, so the offset added further down does not
    // accumulate.
    m_mapping.fit(0, h, w, 0, c.wLeft + 2, c.wTop + 2, c.wRight - 2, c.wBottom - 2, true);
    if (hoop != nullptr) hoop->drawOutline(widget, viewThroughMapping(m_mapping), m_design->isFittingInHoop() ? 3 : 4);
    const auto layersOf = [](UEPI::IDesign* design) {
        std::vector<UEPI::IStopLayer*> layers;
        UEPI::CIteratorAccess<UEPI::IStopLayerIterator*> iterator;
        design->getStopLayers(iterator);
        if (iterator.get() != nullptr) {
            while (UEPI::IStopLayer* layer = iterator.get()->next()) layers.push_back(layer);
        }
        return layers;
    };
    if (!targetIsAll()) {
        for (std::int32_t i = 0; i < m_design->getDesignCount(); ++i) {
            UEPI::IDesign* design = m_design->getDesign(i);
            // The target is left out because its copies stand in for it, and the copies themselves
            // are drawn later with the offset.
            if (design == nullptr || design == m_target || design->getName() == kShapingName) continue;
            for (UEPI::IStopLayer* layer : layersOf(design)) CUICEbyCombinedDesign::drawStopLayer(widget, m_mapping, layer, false, nullptr);
        }
    }
    // Shifted after the hoop and the other designs are drawn, so that just the outline and the
    // copies follow the drag.
    m_mapping.setScreenCenterX(m_mapping.getScreenCenterX() + m_moveOffsetX);
    m_mapping.setScreenCenterY(m_mapping.getScreenCenterY() + m_moveOffsetY);
    std::vector<UEPI::IDesign*> coloured = shapingDesigns();
    // The outline shape belongs to the shaper and is not in the combined design's list; put in
    // front, it is drawn beneath the copies.
    if (m_shape) coloured.insert(coloured.begin(), m_shape.get());
    for (UEPI::IDesign* design : coloured) {
        for (UEPI::IStopLayer* layer : layersOf(design)) CUICEbyCombinedDesign::drawStopLayer(widget, m_mapping, layer, true, nullptr);
    }
}

}  // namespace UICEby
