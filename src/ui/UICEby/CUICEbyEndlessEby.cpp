/*
 * Fills the hoop with a vertical column of repeats of the current designs and adds arrow markers
 * and start and end points for linking one piece to the next. create makes the observed values
 * (repeats, spacing, fit, markers, link points) that the other methods read, so it comes before
 * them. initFillHoop chooses a repeat count, drawPreview shows the column without changing a
 * design, and applyFillHoop scales, moves and clones the designs for real. addMarkers then works
 * from the extent that results. Changes to the values, the design or the hoop lead back to a
 * redraw of the preview. Coordinates are hoop units with y growing upwards.
 */
#include "ui/UICEby/CUICEbyEndlessEby.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "interfaces/UEPI/Designs.h"
#include "interfaces/UEPI/IUepMGR.h"
#include "platform/peg/PegThing.h"
#include "platform/peg/PegTypes.h"
#include "ui/UICEby/CUICEbyAffineTransform.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyEndlessEbyModels.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/CUICEbyViewMapping.h"
#include "ui/UICEby/MappingViews.h"

namespace UICEby {

namespace {

constexpr COLORVAL kMarkerColour = PegRGB(191, 0, 0);

// Cuts towards zero, so 2.9 becomes 2 and -2.9 becomes -2.
std::int32_t endlessTruncated(float v) { return static_cast<std::int32_t>(v); }

}  // namespace

// Models and actions -----------------------------------------------------------------------

void CUICEbyEndlessEby::CValue::setValue(float v)
{
    const std::int32_t next = endlessTruncated(v);
    // Setting the same value again stays silent, so observers are told only of real changes. The
    // value is not held to minValue and maxValue here; setRepeats does its own limiting.
    if (next == value) return;
    value = next;
    notifyAll();
}

void CUICEbyEndlessEby::CValue::setDefault(float v)
{
    defaultValue = endlessTruncated(v);
    notifyAll();
}

void CUICEbyEndlessEby::CValue::setMax(float v)
{
    // Lowering the maximum leaves the current value as it is, so a caller that needs it in range
    // has to set it again, as initFillHoop does through setRepeats.
    maxValue = endlessTruncated(v);
    notifyAll();
}

void CUICEbyEndlessEby::CValue::setMin(float v)
{
    minValue = endlessTruncated(v);
    notifyAll();
}

CUICEbyEndlessEby::CModelFillHoop::CDrawer::CDrawer(CUICEbyEndlessEby* owner) : m_owner(owner) { QEL_ASSERT(owner != nullptr); }

CUICEbyEndlessEby::CModelFillHoop::CModelFillHoop(CUICEbyEndlessEby* owner) : m_owner(owner) { QEL_ASSERT(owner != nullptr); }

UIF::IUIFBitmapProvider* CUICEbyEndlessEby::CModelFillHoop::getBitmapProvider()
{
    // Made on first use and kept, so later calls return the same provider.
    if (m_drawer.isNull()) m_drawer = new CDrawer(m_owner);
    return m_drawer.get();
}

CUICEbyEndlessEby::CActionInitFillHoop::CActionInitFillHoop(CUICEbyEndlessEby* owner) : m_owner(owner) { QEL_ASSERT(owner != nullptr); }

CUICEbyEndlessEby::CActionApplyFillHoop::CActionApplyFillHoop(CUICEbyEndlessEby* owner) : m_owner(owner) { QEL_ASSERT(owner != nullptr); }

CUICEbyEndlessEby::CActionSelectReferenceLinkPoint::CActionSelectReferenceLinkPoint(CUICEbyEndlessEby* owner, std::int32_t index)
    : m_owner(owner), m_index(index)
{
    QEL_ASSERT(owner != nullptr);
}

// Life cycle -------------------------------------------------------------------------------

CUICEbyEndlessEby::CUICEbyEndlessEby(CUICEbyCombinedDesign* design, CUICEbyModelHoop* hoop) : m_design(design), m_hoop(hoop)
{
    // Both registrations pass a plain pointer to this object, which is why the destructor has to
    // withdraw them.
    if (design != nullptr) design->addDesignCB(this);
    if (hoop != nullptr) hoop->addHoopCB(this);
}

CUICEbyEndlessEby::~CUICEbyEndlessEby()
{
    if (!m_design.isNull()) m_design->removeDesignCB(this);
    if (!m_hoop.isNull()) m_hoop->removeHoopCB(this);
    // The values are reference counted and may outlive this object, so it has to stop observing
    // them. They are null if create was never run.
    for (CValue* model : {m_repeat.get(), m_spacing.get(), m_fit.get()}) {
        if (model != nullptr) model->detach(this);
    }
    for (std::int32_t i = 0; i < kPositions; ++i) {
        if (!m_markers[i].isNull()) m_markers[i]->detach(this);
        if (!m_linkPoints[i].isNull()) m_linkPoints[i]->detach(this);
    }
}

// The fields are filled in before attach, so setting up a value does not trigger a preview update.
// The starting value also becomes the default.
CUICEbyEndlessEby::CValue* CUICEbyEndlessEby::makeValue(std::int32_t value, std::int32_t minimum, std::int32_t maximum)
{
    auto* model = new CValue;
    model->value = value;
    model->defaultValue = value;
    model->minValue = minimum;
    model->maxValue = maximum;
    model->attach(this);
    return model;
}

bool CUICEbyEndlessEby::create()
{
    m_repeat = makeValue(1, 1, kMaxRepeats);
    m_spacing = makeValue(0, -3000, 3000);
    m_fit = makeValue(0, 0, 1);
    for (std::int32_t i = 0; i < kPositions; ++i) {
        m_markers[i] = makeValue(0, 0, 1);
        m_linkPoints[i] = makeValue(0, 0, 1);
    }
    // Positions 5 and 7 place their arrows at the lower edge, near the right and left corners,
    // because a marker is drawn on the side opposite its link point.
    m_markers[5]->setValue(1);
    m_markers[7]->setValue(1);
    return true;
}

UIF::CUIFPresentationModel* CUICEbyEndlessEby::getFillHoopModel()
{
    if (m_fillHoop.isNull()) m_fillHoop = new CModelFillHoop(this);
    return m_fillHoop.get();
}

CUICEbyEndlessEby::CValue* CUICEbyEndlessEby::getLinkPointModel(std::int32_t index) const
{
    // The index is checked here, but the result is null until create has run.
    QEL_ASSERT(index >= 0 && index < kPositions);
    return m_linkPoints[index].get();
}

CUICEbyEndlessEby::CValue* CUICEbyEndlessEby::getMarkerModel(std::int32_t index) const
{
    QEL_ASSERT(index >= 0 && index < kPositions);
    return m_markers[index].get();
}

UICI::IUIAction* CUICEbyEndlessEby::createInitFillHoopAction() { return new CActionInitFillHoop(this); }

UICI::IUIAction* CUICEbyEndlessEby::createApplyFillHoopAction() { return new CActionApplyFillHoop(this); }

UICI::IUIAction* CUICEbyEndlessEby::createSelectReferenceLinkPointAction(std::int32_t index)
{
    return new CActionSelectReferenceLinkPoint(this, index);
}

// Settings ---------------------------------------------------------------------------------

void CUICEbyEndlessEby::hoopSize(std::int32_t& w, std::int32_t& h) const
{
    w = 0;
    h = 0;
    if (!m_hoop.isNull()) m_hoop->getSelectedHoopSize(w, h);
}

// At least 1, because getFitFactor divides by the count.
std::int32_t CUICEbyEndlessEby::repeats() const { return m_repeat.isNull() ? 1 : std::max(m_repeat->value, 1); }

std::int32_t CUICEbyEndlessEby::spacing() const { return m_spacing.isNull() ? 0 : m_spacing->value; }

// Callers must pass an index below kPositions; it is not checked here.
bool CUICEbyEndlessEby::markerOn(std::int32_t t) const { return !m_markers[t].isNull() && m_markers[t]->value == 1; }

// The count also becomes the default, so a reset returns to the last computed number and not to
// the 1 set by create.
void CUICEbyEndlessEby::setRepeats(std::int32_t n)
{
    if (m_repeat.isNull()) return;
    // Never above the maximum; one repeat (the designs as they are) is always possible.
    n = std::max(1, std::min(n, m_repeat->maxValue));
    m_repeat->setValue(static_cast<float>(n));
    m_repeat->setDefault(static_cast<float>(n));
}

// Each repeat is charged its stitches plus 1000, which also keeps the divisor above zero for an
// empty design. A capacity of 200000 and 9000 stitches give 20, before the limit of kMaxRepeats.
// The result is 0 when not even one repeat fits; initFillHoop raises that to 1.
std::int32_t CUICEbyEndlessEby::repeatMaximum(std::int32_t capacity, std::int32_t stitches)
{
    const std::uint32_t quotient = static_cast<std::uint32_t>(capacity) / (static_cast<std::uint32_t>(stitches) + 1000U);
    return static_cast<std::int32_t>(std::min<std::uint32_t>(quotient, kMaxRepeats));
}

// Geometry ---------------------------------------------------------------------------------

std::pair<std::int32_t, std::int32_t> CUICEbyEndlessEby::getLinkPoint(std::int32_t t, const CUICEbyExtent& r)
{
    // Positions 1 to 3 run left to right along the lower edge, 4 is the left side, 5 to 7 run
    // right to left along the upper edge and 8 is the right side. Corner points sit 50 in from the
    // side: in an extent of 0 to 1000 by 0 to 400, position 1 is (50, 0) and position 5 is (950,
    // 400).
    const std::int32_t midX = (r.left + r.right) / 2;
    const std::int32_t midY = (r.minY + r.maxY) / 2;
    switch (t) {
    case 1: return {r.left + 50, r.minY};
    case 2: return {midX, r.minY};
    case 3: return {r.right - 50, r.minY};
    case 4: return {r.left, midY};
    case 5: return {r.right - 50, r.maxY};
    case 6: return {midX, r.maxY};
    case 7: return {r.left + 50, r.maxY};
    case 8: return {r.right, midY};
    default: return {0, 0};
    }
}

// Gives the point straight across the extent from link point t. With withOffset the spacing moves
// it outwards, or inwards when negative; positions 4 and 8 ignore the spacing.
std::pair<std::int32_t, std::int32_t> CUICEbyEndlessEby::getOppositeLinkPoint(std::int32_t t, const CUICEbyExtent& r, bool withOffset) const
{
    std::int32_t b = 0;
    if (withOffset) {
        b = spacing();
        const bool low = markerOn(1) || markerOn(2) || markerOn(3);
        const bool high = markerOn(5) || markerOn(6) || markerOn(7);
        // With markers on both the lower and upper edges, a positive gap is shared between them: a
        // spacing of 300 puts each arrow 150 beyond its edge. A negative spacing applies in full
        // to both.
        if (b > 0 && low && high) b /= 2;
    }
    const std::int32_t midX = (r.left + r.right) / 2;
    const std::int32_t midY = (r.minY + r.maxY) / 2;
    switch (t) {
    case 1: return {r.left + 50, r.maxY + b};
    case 2: return {midX, r.maxY + b};
    case 3: return {r.right - 50, r.maxY + b};
    case 4: return {r.right, midY};
    case 5: return {r.right - 50, r.minY - b};
    case 6: return {midX, r.minY - b};
    case 7: return {r.left + 50, r.minY - b};
    case 8: return {r.left, midY};
    default: return {0, 0};
    }
}

std::vector<std::pair<std::int32_t, std::int32_t>> CUICEbyEndlessEby::markerPoints(std::int32_t t, const CUICEbyExtent& r) const
{
    // Position 0 stands for no link point and yields no arrow, as does anything above 8.
    if (t < 1 || t > 8) return {};
    const std::pair<std::int32_t, std::int32_t> tip = getOppositeLinkPoint(t, r, true);
    const std::int32_t x = tip.first;
    const std::int32_t y = tip.second;
    // Tail, tip, barb, tip, barb, tip, tail; the ends repeated.
    auto arrow = [&](std::int32_t tx, std::int32_t ty, std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
        return std::vector<std::pair<std::int32_t, std::int32_t>>{{tx, ty}, {tx, ty}, {tx, ty}, {x, y}, {ax, ay},
                                                                  {x, y},   {bx, by}, {x, y},   {tx, ty}, {tx, ty}};
    };
    // The arrows point away from the design, with the tail on the design's side. For position 2
    // with its tip at (500, 400), the tail is at (500, 330) and the barbs are at (450, 350) and
    // (550, 350).
    if (t <= 3) return arrow(x, y - 70, x - 50, y - 50, x + 50, y - 50);
    if (t == 4) return arrow(x - 70, y, x - 50, y + 50, x - 50, y - 50);
    if (t <= 7) return arrow(x, y + 70, x - 50, y + 50, x + 50, y + 50);
    return arrow(x + 70, y, x + 50, y + 50, x + 50, y - 50);
}

UEPI::CIteratorAccess<UEPI::IStitchIterator*> CUICEbyEndlessEby::createMarkerStitches(std::int32_t t, const CUICEbyExtent& r) const
{
    auto* stitches = new UEPI::CSimpleStitchIterator;
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> access;
    access.reset(stitches);
    // Each point becomes one stitch, so a position without an arrow gives an iterator with no
    // stitches.
    for (const auto& [x, y] : markerPoints(t, r)) stitches->addStitch(static_cast<float>(x), static_cast<float>(y), 0);
    return access;
}

CUICEbyExtent CUICEbyEndlessEby::usableArea(std::int32_t w, std::int32_t h, std::int32_t designWidth,
                                            const std::function<bool(std::int32_t, std::int32_t)>& inside)
{
    // The margin starts at 250, or at a tenth of the height for hoops up to 500 high. x is the
    // left edge of the design when centred, so the test below asks whether its upper left corner
    // would lie inside.
    const std::int32_t m0 = h > 500 ? 250 : h / 10;
    const std::int32_t x = (w + 1) / 2 - designWidth / 2;
    std::int32_t m = m0;
    // The margin grows by 10 until that corner is inside. If it passes the whole height, the
    // starting margin is used again, which also ends the loop when the test never succeeds.
    while (!inside(x, h - m)) {
        m += 10;
        if (m > h) {
            m = m0;
            break;
        }
    }
    // From the middle the left edge moves outwards in steps of 10 while it stays inside. Only the
    // upper left is probed and the result is mirrored: reaching 120 in a hoop 1000 wide gives 120
    // to 880.
    std::int32_t xc = w / 2;
    // Bounded by the hoop's width, whatever the inside test answers.
    while (xc - 10 >= -w && inside(xc - 10, h - m)) xc -= 10;
    return CUICEbyExtent(xc, w - xc, m, h - m);
}

CUICEbyExtent CUICEbyEndlessEby::getUsableArea() const
{
    std::int32_t w = 0, h = 0;
    hoopSize(w, h);
    const CUICEbyExtent e = m_design.isNull() ? CUICEbyExtent{} : m_design->getDesignExtent(nullptr);
    CUICEbyModelHoop* hoop = m_hoop.get();
    // Without a hoop the size is 0 and the test always fails, so the area collapses to a point at
    // the origin.
    return usableArea(w, h, e.width(), [hoop](std::int32_t px, std::int32_t py) { return hoop != nullptr && hoop->isInsideHoop(px, py); });
}

float CUICEbyEndlessEby::getFitFactor(bool* fits) const
{
    const CUICEbyExtent u = getUsableArea();
    const CUICEbyExtent e = m_design.isNull() ? CUICEbyExtent{} : m_design->getDesignExtent(nullptr);
    const std::int32_t n = repeats();
    const std::int32_t s = spacing();
    // Solves n * height * f + (n - 1) * spacing = usable height; the spacing itself is not scaled.
    // With 1300 usable, 3 repeats of 500 and a spacing of 50, f is 1200 / 1500 = 0.8. A factor
    // above 1 enlarges the designs.
    float f = static_cast<float>(u.maxY - u.minY - (n - 1) * s) / static_cast<float>(n * e.height());
    // The width may be the tighter limit: a design 600 wide at 0.8 needs 480, so in an area 400
    // wide f drops to 400 / 600, about 0.67.
    if (static_cast<float>(u.width()) < static_cast<float>(e.width()) * f) f = static_cast<float>(u.width()) / static_cast<float>(e.width());
    // Taken before the lower bound is applied, since afterwards a column without room could not be
    // told from one that fits.
    if (fits != nullptr) *fits = f > 0;
    // Much spacing or many repeats leave no room: the column shrinks to a sliver, never below 0.
    return std::max(f, kMinFitFactor);
}

// Operations -------------------------------------------------------------------------------

void CUICEbyEndlessEby::initFillHoop()
{
    if (m_design.isNull() || m_repeat.isNull()) return;
    // Old markers go first, otherwise they would count towards the stitch total and the design
    // extent measured below.
    m_design->deleteDesignsByName(kMarkerName);
    m_design->deleteDesignsByName(kMarkerBrand);
    UEPI::IUepMGR* engine = UEPI::IUepMGR::getInstance();
    // Without an engine the capacity is 0, which leaves a maximum of one repeat.
    const std::int32_t capacity = engine != nullptr ? engine->getMaxStitches() : 0;
    // At least 1: a single repeat is the designs as they stand.
    m_repeat->setMax(static_cast<float>(std::max(1, repeatMaximum(capacity, m_design->getStitchCount()))));
    m_spacing->setValue(0);
    m_fit->setValue(0);
    const CUICEbyExtent e = m_design->getDesignExtent(nullptr);
    // Has to follow setMax, because setRepeats limits the count to the current maximum. The
    // spacing was just reset to 0, so whole design heights are counted: 1300 / 500 gives 2.
    setRepeats(getUsableArea().height() / e.height());
    m_design->selectDesign(-1);
}

// Scales and centres the existing designs as the top row, then clones them downwards once for each
// further row.
void CUICEbyEndlessEby::applyFillHoop()
{
    if (m_design.isNull()) return;
    CUICEbyCombinedDesign& design = *m_design.get();
    design.selectDesign(-1);
    const float f = !m_fit.isNull() && m_fit->value == 1 ? getFitFactor() : 1.0F;
    CUICEbyCombinedDesign::CDesignEntry* record = design.findEntry(design.getSelectedDesign());
    // kSetScale takes an absolute scale, so the factor is multiplied by the scale already set: 1.2
    // fitted by 0.8 becomes 0.96.
    if (f != 1.0F && record != nullptr) record->applyTransformation(CUICEbyCombinedDesign::kSetScale, record->getScale() * f, 0.0F);
    // Measured after the scaling, so the placement and row distance below use the fitted size.
    const CUICEbyExtent e = design.getDesignExtent(nullptr);
    std::int32_t hw = 0, hh = 0;
    hoopSize(hw, hh);
    // Counted before any cloning, so the loop copies only the original designs and not the copies
    // of earlier rows.
    const std::int32_t k = design.getDesignCount();
    const std::int32_t n = repeats();
    const std::int32_t s = spacing();
    // Centres the column in the hoop's height. For a hoop of 1800 with 2 repeats of 500 and a
    // spacing of 100, the column is 1100 high, 700 stay free and the top is at 1450.
    const std::int32_t targetTop = hh - (hh - n * e.height() - (n - 1) * s) / 2;
    const std::int32_t targetLeft = (hw - e.width()) / 2;
    if (record != nullptr) {
        record->moveBy(targetLeft - e.left, targetTop - e.maxY);
        record->setScalePercents(100.0F);
    } else if (UEPI::IDesign* current = design.getSelectedDesign()) {
        // Designs made from stitches have no record of the whole combination.
        CUICEbyAffineTransform move;
        move.translate(targetLeft - e.left, targetTop - e.maxY);
        current->applyTransform(move);
        design.notifyChanged(true, CUICEbyCombinedDesign::kMoved);
    }
    for (std::int32_t i = 1; i < n; ++i) {
        // The step uses the height of the whole combination, so all designs of a row move down
        // together and keep their arrangement. With the numbers above the second row lies 600
        // lower, its top at 850.
        const std::int32_t o = (s + e.height()) * i;
        for (std::int32_t j = 0; j < k; ++j) {
            design.selectDesign(j);
            UEPI::IDesign* original = design.getDesign(j);
            const CUICEbyExtent d = design.getDesignExtent(original);
            UEPI::IDesign* clone = design.cloneDesign(original);
            // A design that cannot be cloned is missing from this row only; the others are still
            // copied.
            if (clone == nullptr) continue;
            clone->setName(kClonedName);
            const CUICEbyExtent c = design.getDesignExtent(clone);
            if (CUICEbyCombinedDesign::CDesignEntry* cloned = design.findEntry(clone)) {
                // Measured from where the clone actually is: with the original's top at 1450, an
                // offset of 600 and the clone's top at 1400, it moves by -550 to 850.
                cloned->moveBy(d.left - c.left, d.maxY - o - c.maxY);
                cloned->setScalePercents(100.0F);
            }
        }
    }
}

void CUICEbyEndlessEby::addMarkers()
{
    if (m_design.isNull()) return;
    CUICEbyCombinedDesign& design = *m_design.get();
    // Measured once before the first marker is added, so the arrows do not push one another
    // outwards.
    const CUICEbyExtent r = design.getDesignExtent(nullptr);
    std::int32_t last = 0;
    for (std::int32_t t = 0; t < kPositions; ++t) {
        if (!markerOn(t)) continue;
        if (UEPI::IDesign* marker = design.addDesign(createMarkerStitches(t, r))) {
            marker->setName(kMarkerName);
            UEPI::CIteratorAccess<UEPI::IStopLayerIterator*> layers;
            marker->getStopLayers(layers);
            UEPI::IStopLayer* first = layers.get() != nullptr ? layers.get()->getFirst() : nullptr;
            if (first != nullptr && first->getThread() != nullptr) {
                UEPI::IStopLayerThread* thread = first->getThread();
                thread->setRed(255);
                thread->setGreen(0);
                thread->setBlue(0);
                thread->setBrand(kMarkerBrand);
                thread->setCode("1");
            }
        }
        // The highest position switched on becomes the reference link point. With no marker on,
        // last stays 0 and the start follows the top stitch.
        last = t;
    }
    design.selectDesign(0);
    design.selectDesign(-1);
    selectReferenceLinkPoint(last);
}

// Puts the start of sewing on the chosen link point and the end straight across from it. Index 0
// aligns the offsets to the top stitch instead and then moves the start to the upper edge at the
// same x.
void CUICEbyEndlessEby::selectReferenceLinkPoint(std::int32_t index)
{
    if (!m_design.isNull()) {
        CUICEbyCombinedDesign& design = *m_design.get();
        const CUICEbyExtent r = design.getCombinedExtent();
        if (index != 0) {
            // The spacing counts here only when negative: -100 at position 5 puts the end 100
            // above the lower edge, inside the extent. Otherwise the end lies on the edge itself.
            const auto [ex, ey] = getOppositeLinkPoint(index, r, spacing() < 0);
            const auto [sx, sy] = getLinkPoint(index, r);
            design.setEndOffset(ex, ey, false);
            design.setStartOffset(sx, sy, false);
        } else {
            design.alignOffsetsToTopStitch();
            std::int32_t x = 0, y = 0;
            design.getStartPosition(x, y);
            design.setStartOffset(x, r.maxY, false);
        }
    }
    // The link point values act as one choice: all are cleared before the chosen one is set, even
    // without a design.
    for (auto& model : m_linkPoints) {
        if (!model.isNull()) model->setValue(0);
    }
    if (index >= 0 && index < kPositions && !m_linkPoints[index].isNull()) m_linkPoints[index]->setValue(1);
}

// Preview ----------------------------------------------------------------------------------

void CUICEbyEndlessEby::drawPreview(PegThing* widget)
{
    // Draws the same designs once for each row through a shifted mapping, so nothing in the
    // combination is moved, scaled or cloned.
    if (widget == nullptr || m_design.isNull()) return;
    CUICEbyCombinedDesign& design = *m_design.get();
    std::int32_t hw = 0, hh = 0;
    hoopSize(hw, hh);
    const PegRect& client = widget->mClient;
    CUICEbyViewMapping mapping;
    mapping.fit(5, hh - 5, hw - 5, 5, client.wLeft + 2, client.wTop + 2, client.wRight - 2, client.wBottom - 2, true);
    const CUICEbyExtent e = design.getDesignExtent(nullptr);
    const bool fitting = !m_fit.isNull() && m_fit->value == 1;
    bool fits = true;
    const float f = fitting ? getFitFactor(&fits) : 1.0F;
    const std::int32_t n = repeats();
    const float s = static_cast<float>(spacing());
    // The column is laid out at unscaled size and then shrunk about the hoop's centre by the row
    // mapping. The spacing is divided by f to cancel that: 40 at a factor of 0.8 becomes 50 here
    // and 40 again when drawn.
    const float top = static_cast<float>(hh) - (static_cast<float>(hh) - static_cast<float>(n * e.height()) - static_cast<float>(n - 1) * s / f) / 2;
    const std::int32_t rowLeft = (hw - e.width()) / 2;
    bool outside = !fits;
    // Without fitting, only the upper left corner of the column is tested against the hoop. With
    // fitting, the answer comes from getFitFactor.
    if (!fitting && !m_hoop.isNull()) outside = !m_hoop->isInsideHoop(rowLeft, static_cast<std::int32_t>(top));
    if (!m_hoop.isNull()) m_hoop->drawOutline(widget, viewThroughMapping(mapping), outside ? 4 : 3);

    for (std::int32_t i = 0; i < n; ++i) {
        const auto rowTop = static_cast<std::int32_t>(top - (s / f + static_cast<float>(e.height())) * static_cast<float>(i));
        // A fresh copy for each row, so the shifts do not add up.
        CUICEbyViewMapping row = mapping;
        if (f != 1.0F) {
            // In floating point: the span ratio is a fraction of a unit per pixel.
            const float unitsPerPixel = static_cast<float>(row.getModelSpanX()) / static_cast<float>(std::max(row.getScreenSpanX(), 1));
            // Spread over 10000 pixels so that the integer span keeps the fraction: 4.5 units per
            // pixel at a factor of 0.8 is 5.625, stored as 56250 to 10000.
            const auto modelSpan = static_cast<std::int32_t>(unitsPerPixel / f * 10000.0F);
            row.setModelSpanX(modelSpan);
            row.setModelSpanY(modelSpan);
            row.setScreenSpanX(10000);
            row.setScreenSpanY(10000);
        }
        // Moving the centre stands in for moving the design: with e.left at 100 and rowLeft at
        // 300, a centre of 500 becomes 300, and the design's edge still appears 200 left of it.
        row.setModelCenterX(row.getModelCenterX() + e.left - rowLeft);
        row.setModelCenterY(row.getModelCenterY() + e.maxY - rowTop);
        design.draw(widget, row, true, false, true);
        // Each row has its own mapping, so a drawing kept from one row would be in the wrong place
        // for the next.
        design.clearCachedDrawings();
    }

    // The column's size as it will be once applied, with the designs scaled and the spacing not.
    // The extent built from it is centred in the hoop and already in hoop units, so the arrows use
    // the plain mapping and not a row's.
    const float columnH = static_cast<float>(n * e.height()) * f + static_cast<float>(n - 1) * s;
    const float columnW = static_cast<float>(e.width()) * f;
    CUICEbyExtent b;
    b.left = static_cast<std::int32_t>((static_cast<float>(hw) - columnW) / 2);
    b.right = hw - b.left;
    b.minY = static_cast<std::int32_t>((static_cast<float>(hh) - columnH) / 2);
    b.maxY = hh - b.minY;
    for (std::int32_t t = 0; t < kPositions; ++t) {
        if (!markerOn(t)) continue;
        const auto points = markerPoints(t, b);
        // Starts at 1 because each line joins a point to the one before it; an empty list draws
        // nothing.
        for (std::size_t p = 1; p < points.size(); ++p) {
            std::int32_t x0 = points[p - 1].first, y0 = points[p - 1].second;
            std::int32_t x1 = points[p].first, y1 = points[p].second;
            mapping.toScreen(x0, y0);
            mapping.toScreen(x1, y1);
            widget->Line(x0, y0, x1, y1, kMarkerColour, 1);
        }
    }
}

// Notifications ----------------------------------------------------------------------------

void CUICEbyEndlessEby::notifyPreview()
{
    // The model exists only once a screen has asked for it; until then there is no preview to
    // refresh.
    if (!m_fillHoop.isNull()) m_fillHoop->notifyAll();
}

void CUICEbyEndlessEby::designChanged(bool, std::int32_t) { notifyPreview(); }

void CUICEbyEndlessEby::onModelChanged() { notifyPreview(); }

void CUICEbyEndlessEby::hoopSelectionChanged()
{
    if (m_design.isNull()) return;
    const CUICEbyExtent e = m_design->getDesignExtent(nullptr);
    // An empty design has no height to divide by, so it gets a single repeat. As in initFillHoop
    // the count ignores the spacing, but here the spacing set by the user is kept.
    setRepeats(e.isEmpty() ? 1 : getUsableArea().height() / e.height());
    m_design->selectDesign(-1);
    notifyPreview();
}

}  // namespace UICEby
