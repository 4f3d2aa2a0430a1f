/*
 * Holds the selection state over the engine's design set and keeps screens in step with it.
 * Queries walk the set afresh through engine iterators and fall back to empty results, 0 or null
 * when there is no set. Selected design, current stop layer and current stitch are tied together:
 * a change of design or layer moves the others, then refreshes the nested models, and last tells
 * the observers. The calls expect create and connect first, as these supply the nested models, the
 * timer and the design set; terminate undoes create.
 */
#include "ui/UICEby/CUICEbyCombinedDesign.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "framework/TCSI/Assertion.h"
#include "interfaces/UEPI/IUepMGR.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "parameters/PARI/LastParameterNumber.h"
#include "ui/UICEby/CUICEbyBitmapCache.h"
#include "ui/UICEby/CUICEbyCombinedDesignModels.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/DesignWalks.h"
#include "ui/UICEby/TraceChannel.h"

namespace UICEby {

namespace {

std::atomic<std::int32_t> s_combinedDesignCount{0};
// Touched on the window thread only.
bool s_artisticView = false;

bool textContains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

using namespace design_walks;

// The layer's first coordinates hold a cut point (kind 7) among the first ten.
bool hasCutPoints(UEPI::IStopLayer* layer)
{
    bool found = false;
    // Returning false ends the walk, so it stops at the first cut point or after ten coordinates,
    // however long the layer is.
    forEachLayerCoordinate(layer, [&](const UEPI::IStitchCoord& c, std::int32_t index) {
        if (index >= 10) return false;
        if (c.getType() == 7) found = true;
        return !found;
    });
    return found;
}

}  // namespace

// Gives 1 to 4 for a cutting tool named in the thread's brand or description, else 0. The number
// is the outer loop, so the lowest match wins over the field it stands in: brand "Cut 2" with
// description "Cut-1" gives 1.
std::int32_t getCutToolNumber(UEPI::IStopLayer* layer)
{
    if (layer == nullptr || layer->getThread() == nullptr) return 0;
    UEPI::IStopLayerThread* thread = layer->getThread();
    const std::string brand = thread->getBrand();
    const std::string description = thread->getDescription();
    static constexpr const char* kCuts[4][2] = {{"Cut 1", "Cut-1"}, {"Cut 2", "Cut-2"}, {"Cut 3", "Cut-3"}, {"Cut 4", "Cut-4"}};
    for (std::int32_t n = 0; n < 4; ++n) {
        for (const std::string* text : {&brand, &description}) {
            if (textContains(*text, kCuts[n][0]) || textContains(*text, kCuts[n][1])) return n + 1;
        }
    }
    return 0;
}

// Reduces a layer to a tool code, which isOperationAllowed tests by number. The order of the tests
// decides: a cut name beats the description tags, and the stitch data is looked at only when no
// text matched. 0 means no special tool.
std::int32_t classifyStopLayerTool(UEPI::IStopLayer* layer)
{
    if (layer == nullptr) return 0;
    if (const std::int32_t cut = getCutToolNumber(layer); cut != 0) return cut;
    const std::string description = layer->getThread() == nullptr ? std::string() : layer->getThread()->getDescription();
    // Three spellings are tried, since find is case-sensitive; the tag is matched without its
    // closing bracket, so further text may follow the word.
    auto any = [&](const char* a, const char* b, const char* c) { return textContains(description, a) || textContains(description, b) || textContains(description, c); };
    if (any("<paint", "<Paint", "<PAINT")) return 5;
    if (any("<punch", "<Punch", "<PUNCH")) return 21;
    if (any("<stone", "<Stone", "<STONE")) {
        // The stone size picks the code: "<stone SS12" gives 8, and a stone tag without one of
        // these sizes gives 6.
        if (textContains(description, "SS10")) return 7;
        if (textContains(description, "SS12")) return 8;
        if (textContains(description, "SS16")) return 9;
        return 6;
    }
    return hasCutPoints(layer) ? 20 : 0;
}

CUICEbyCombinedDesign::INestedModel::~INestedModel() = default;

// Hands the bitmap back instead of deleting it, so the next drawing of the same size can reuse it.
CUICEbyCombinedDesign::CCachedDrawing::~CCachedDrawing() { CUICEbyBitmapCache::getInstance().release(m_bitmap); }

CUICEbyCombinedDesign::CUICEbyCombinedDesign()
{
    const std::int32_t now = ++s_combinedDesignCount;
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUICEbyCombinedDesign: instances ", now);
}

CUICEbyCombinedDesign::~CUICEbyCombinedDesign()
{
    *m_alive = false;
    setHoop(nullptr);
    m_entries.clear();
    m_cachedDrawings.clear();
    const std::int32_t now = --s_combinedDesignCount;
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUICEbyCombinedDesign: instances ", now);
}

std::int32_t CUICEbyCombinedDesign::getInstanceCount() { return s_combinedDesignCount.load(); }

bool CUICEbyCombinedDesign::create()
{
    // A second call must not take another reference, because terminate gives back just one.
    if (m_created) return true;
    addRef();
    m_created = true;
    createNestedModels();
    m_redrawTimer = std::make_unique<CArtisticViewRedrawTimer>(this);
    return true;
}

void CUICEbyCombinedDesign::deinitialize(UICI::CUIConfirmationTokenPtr token)
{
    // Done before the base call, which takes over the token.
    if (m_threadBrand != nullptr) m_threadBrand->resetCuttingTool();
    IUIThing::deinitialize(std::move(token));
}

void CUICEbyCombinedDesign::initialize(UICI::CUIConfirmationTokenPtr token)
{
    refresh(kThreadBrand);
    IUIThing::initialize(std::move(token));
}

bool CUICEbyCombinedDesign::connect()
{
    UEPI::IUepMGR* engine = UEPI::IUepMGR::getInstance();
    // The design set is fetched here, and the queries below read it through m_root. Without it
    // connect fails and they report an empty set.
    if (engine != nullptr) m_root = engine->getDesignSet();
    if (m_root == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CUICEbyCombinedDesign: no UEPI::IUepMGR available!");
        return false;
    }
    return IUIThing::connect();
}

void CUICEbyCombinedDesign::terminate()
{
    setHoop(nullptr);
    IUIThing::terminate();
    // The flag makes a repeated terminate harmless. The release stands last, as it may drop the
    // final reference, after which no member may be touched.
    if (m_created) {
        m_created = false;
        releaseNestedModels();
        m_redrawTimer.reset();
        release();
    }
}

void CUICEbyCombinedDesign::setHoop(CUICEbyModelHoop* hoop)
{
    if (hoop == m_hoop) return;
    // The new hoop is referenced before the old one is released, and m_hoop already points to the
    // new one by then, so code run by that release never finds the old pointer here.
    if (hoop != nullptr) hoop->addRef();
    CUICEbyModelHoop* old = m_hoop;
    m_hoop = hoop;
    if (old != nullptr) old->release();
}

void CUICEbyCombinedDesign::setNestedModel(ENestedModel which, INestedModel* model)
{
    QEL_ASSERT(which >= 0 && which < kNestedModelCount);
    m_models[which] = model;
}

void CUICEbyCombinedDesign::refresh(ENestedModel which)
{
    // An empty slot is skipped, so refreshing is allowed before the nested models are made and
    // after they are gone.
    if (m_models[which] != nullptr) m_models[which]->update();
}

void CUICEbyCombinedDesign::refresh(std::initializer_list<ENestedModel> which)
{
    for (ENestedModel model : which) refresh(model);
}

void CUICEbyCombinedDesign::refreshDependentModels()
{
    refresh({kDesignSelector, kStopLayerSelector, kThreadColour, kThreadCode, kThreadBrand, kStopLayerModeModel, kCanDelete, kCanClone,
             kHasMultipleStopLayers, kHasDesign});
}

void CUICEbyCombinedDesign::restartRedrawTimer()
{
    // The timer exists only between create and terminate.
    if (m_redrawTimer != nullptr) m_redrawTimer->restart();
}

// Queries ----------------------------------------------------------------------------------

std::vector<UEPI::IDesign*> CUICEbyCombinedDesign::designs() const
{
    std::vector<UEPI::IDesign*> all;
    if (m_root == nullptr) return all;
    UEPI::CIteratorAccess<UEPI::IDesignIterator*> iterator;
    m_root->getDesigns(iterator);
    if (iterator.get() == nullptr) return all;
    while (UEPI::IDesign* design = iterator.get()->next()) all.push_back(design);
    return all;
}

std::vector<UEPI::IStopLayer*> CUICEbyCombinedDesign::stopLayersOf(UEPI::IDesign* design) const
{
    std::vector<UEPI::IStopLayer*> all;
    if (design == nullptr) return all;
    UEPI::CIteratorAccess<UEPI::IStopLayerIterator*> iterator;
    design->getStopLayers(iterator);
    if (iterator.get() == nullptr) return all;
    while (UEPI::IStopLayer* layer = iterator.get()->next()) all.push_back(layer);
    return all;
}

UEPI::IDesign* CUICEbyCombinedDesign::getDesign(std::int32_t index) const
{
    // A negative index stands for the whole set, the same meaning that -1 has in m_selectedDesign.
    if (index < 0) return m_root;
    // The engine takes a 16-bit index; without this test 65536 would wrap to 0 and return the
    // first design.
    if (m_root == nullptr || index > 0xFFFF) return nullptr;
    return m_root->getDesign(static_cast<std::uint16_t>(index));
}

std::int32_t CUICEbyCombinedDesign::getDesignCount() const
{
    if (m_root == nullptr) return 0;
    UEPI::CIteratorAccess<UEPI::IDesignIterator*> iterator;
    m_root->getDesigns(iterator);
    return countOf(iterator);
}

// Asking for the first design answers this without walking the whole set.
bool CUICEbyCombinedDesign::isEmpty() const { return m_root == nullptr || m_root->getDesign(0) == nullptr; }

std::int32_t CUICEbyCombinedDesign::indexOfDesign(UEPI::IDesign* design) const
{
    const std::vector<UEPI::IDesign*> all = designs();
    const auto found = std::find(all.begin(), all.end(), design);
    // The null test keeps a null argument at -1, whatever the search gave.
    return found == all.end() || design == nullptr ? -1 : static_cast<std::int32_t>(found - all.begin());
}

CUICEbyCombinedDesign::CDesignEntry* CUICEbyCombinedDesign::findEntry(UEPI::IDesign* design) const
{
    if (design == nullptr) return nullptr;
    for (const auto& entry : m_entries) {
        if (entry->getDesign() == design) return entry.get();
    }
    return nullptr;
}

UEPI::IDesign* CUICEbyCombinedDesign::getSelectedDesign() const { return m_selectedDesign < 0 ? m_root : getDesign(m_selectedDesign); }

UEPI::IStopLayer* CUICEbyCombinedDesign::getStopLayer(std::int32_t index) const
{
    // Unlike in getDesign, a negative index has no special meaning here and gives null.
    if (index < 0 || index > 0xFFFF || m_root == nullptr) return nullptr;
    return m_root->getStopLayer(static_cast<std::uint16_t>(index));
}

UEPI::IStopLayer* CUICEbyCombinedDesign::getCurrentStopLayer() const { return getStopLayer(m_currentStopLayer); }

std::int32_t CUICEbyCombinedDesign::getStopLayerCount() const
{
    if (m_root == nullptr) return 0;
    UEPI::CIteratorAccess<UEPI::IStopLayerIterator*> iterator;
    m_root->getStopLayers(iterator);
    return countOf(iterator);
}

std::int32_t CUICEbyCombinedDesign::getStitchCount(UEPI::IDesign* design) const
{
    // Null means the whole set, so callers can ask for the total without fetching the root.
    if (design == nullptr) design = m_root;
    if (design == nullptr) return 0;
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches;
    design->getStitches(stitches);
    return countOf(stitches);
}

std::int32_t CUICEbyCombinedDesign::getStopLayerStitchCount(std::int32_t index) const
{
    UEPI::IStopLayer* layer = getStopLayer(index);
    if (layer == nullptr) return 0;
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches;
    layer->getStitches(stitches);
    return countOf(stitches);
}

// Both ends are included. The bounds number all coordinates of the set, but only those that are
// stitches are counted, so the result can be smaller than last - first + 1.
std::int32_t CUICEbyCombinedDesign::countStitchesInRange(std::int32_t first, std::int32_t last) const
{
    std::int32_t count = 0;
    forEachCoordinate(m_root, [&](const UEPI::IStitchCoord& c, std::int32_t index) {
        if (index > last) return false;
        if (index >= first && c.isStitch()) ++count;
        return true;
    });
    return count;
}

// Translates a design index into a layer index within the whole set, by looking for the design's
// first layer there by pointer. If the set lists layers A, B, C and design 1 starts with C, the
// result is 2. Whatever can't be resolved gives 0, as does the whole-set selection -1.
std::int32_t CUICEbyCombinedDesign::getFirstStopLayerOfDesign(std::int32_t designIndex) const
{
    if (designIndex <= 0) return 0;
    const std::vector<UEPI::IStopLayer*> own = stopLayersOf(getDesign(designIndex));
    if (own.empty()) return 0;
    const std::vector<UEPI::IStopLayer*> all = stopLayersOf(m_root);
    const auto found = std::find(all.begin(), all.end(), own.front());
    return found == all.end() ? 0 : static_cast<std::int32_t>(found - all.begin());
}

// The reverse of getFirstStopLayerOfDesign: searches each design's own layers for the same
// pointer. A layer that no design holds counts as belonging to design 0.
std::int32_t CUICEbyCombinedDesign::getDesignOfStopLayer(std::int32_t layerIndex) const
{
    if (layerIndex <= 0) return 0;
    UEPI::IStopLayer* layer = getStopLayer(layerIndex);
    if (layer == nullptr) return 0;
    const std::vector<UEPI::IDesign*> all = designs();
    for (std::size_t d = 0; d < all.size(); ++d) {
        const std::vector<UEPI::IStopLayer*> own = stopLayersOf(all[d]);
        if (std::find(own.begin(), own.end(), layer) != own.end()) return static_cast<std::int32_t>(d);
    }
    return 0;
}

// Adds up layer sizes until the sum passes the stitch. With layers of 100 and 50 stitches, stitch
// 99 is in layer 0 and stitch 100 in layer 1. Stitch 150 gives 2, one past the last layer, so the
// result isn't always a valid index.
std::int32_t CUICEbyCombinedDesign::getStopLayerOfStitch(std::int32_t stitchIndex) const
{
    const std::vector<UEPI::IStopLayer*> all = stopLayersOf(m_root);
    std::int64_t sum = 0;
    for (std::size_t l = 0; l < all.size(); ++l) {
        UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches;
        all[l]->getStitches(stitches);
        sum += countOf(stitches);
        if (sum > stitchIndex) return static_cast<std::int32_t>(l);
    }
    return static_cast<std::int32_t>(all.size());
}

std::int32_t CUICEbyCombinedDesign::getFirstStitchOfStopLayer(std::int32_t layerIndex) const
{
    const std::vector<UEPI::IStopLayer*> all = stopLayersOf(m_root);
    std::int32_t sum = 0;
    // Sums the layers before this one; an index of 0 or below gives 0, and one beyond the end
    // gives the total.
    for (std::int32_t l = 0; l < layerIndex && l < static_cast<std::int32_t>(all.size()); ++l) {
        UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches;
        all[std::size_t(l)]->getStitches(stitches);
        sum += countOf(stitches);
    }
    // The walk needs the hoop; without a hoop model the step is skipped.
    if (m_hoop == nullptr) return sum;
    // Moves on to a stitch the hoop can reach; if none is found, the plain start of the layer is
    // kept.
    const std::int32_t start = findStartStitch(sum, true);
    return start < 0 ? sum : start;
}

void CUICEbyCombinedDesign::getStitchPosition(std::int32_t index, std::int32_t& x, std::int32_t& y) const
{
    // Set first, so an index outside the set leaves (0, 0).
    x = 0;
    y = 0;
    forEachCoordinate(m_root, [&](const UEPI::IStitchCoord& c, std::int32_t i) {
        if (i < index) return true;
        if (i == index) truncatedPosition(c, x, y);
        return false;
    });
}

CUICEbyExtent CUICEbyCombinedDesign::getDesignExtent(UEPI::IDesign* design) const
{
    if (design == nullptr) design = m_root;
    if (design == nullptr) return {};
    HGD::CRect rect;
    design->getBoundingRect(rect, 1);
    return CUICEbyExtent::of(rect);
}

// Unites the designs one by one instead of asking the root for its rectangle, because basting must
// not enlarge the result.
CUICEbyExtent CUICEbyCombinedDesign::getCombinedExtent() const
{
    CUICEbyExtent all;
    for (UEPI::IDesign* design : designs()) {
        if (!isBasting(design)) all.unite(getDesignExtent(design));
    }
    return all;
}

CUICEbyExtent CUICEbyCombinedDesign::getStopLayerExtent(UEPI::IStopLayer* layer) const
{
    CUICEbyExtent extent;
    bool first = true;
    forEachLayerCoordinate(layer, [&](const UEPI::IStitchCoord& c, std::int32_t) {
        std::int32_t x = 0;
        std::int32_t y = 0;
        truncatedPosition(c, x, y);
        // The first point sets all four sides; starting from a default extent could draw in a
        // place where the layer has no stitch. A layer without coordinates returns that default.
        if (first) {
            extent = {x, x, y, y};
            first = false;
        } else {
            extent.left = std::min(extent.left, x);
            extent.right = std::max(extent.right, x);
            extent.minY = std::min(extent.minY, y);
            extent.maxY = std::max(extent.maxY, y);
        }
        return true;
    });
    return extent;
}

UIF::CUIFColor CUICEbyCombinedDesign::getStopLayerColor(UEPI::IStopLayer* layer) const
{
    if (layer == nullptr || layer->getThread() == nullptr) return UIF::CUIFColor();
    UEPI::IStopLayerThread* thread = layer->getThread();
    return UIF::CUIFColor(thread->getRed(), thread->getGreen(), thread->getBlue());
}

void CUICEbyCombinedDesign::getCurrentPosition(std::int32_t& x, std::int32_t& y) const
{
    // The design's centre is used only in hoop position mode with stop layer mode off; otherwise
    // the current stitch gives the position.
    if (!m_hoopPositionMode || m_stopLayerMode) {
        getStitchPosition(m_currentStitch, x, y);
        return;
    }
    const CUICEbyExtent extent = getDesignExtent(getSelectedDesign());
    x = extent.centreX();
    y = extent.centreY();
}

std::int32_t CUICEbyCombinedDesign::getStitchingTime(UEPI::IDesign* design) const
{
    const std::int32_t stitches = getStitchCount(design);
    std::int32_t rate = kStitchesPerMinute;
    if (const std::optional<std::int32_t> limit = PARI::lastParameterLong(kSpeedLimitParameter)) {
        // Uses 58 percent of the speed limit as the average rate: a limit of 1000 gives 580 a
        // minute, so 5800 stitches take 10. The product is formed in 64 bits so that a large limit
        // can't overflow.
        rate = static_cast<std::int32_t>(static_cast<std::int64_t>(*limit) * 58 / 100);
    }
    // A limit below 2 a minute would leave no rate to divide by.
    if (rate < 1) rate = kStitchesPerMinute;
    // Whole minutes, rounded down; a design shorter than one minute gives 0.
    return stitches / rate;
}

// Without a hoop no point counts as inside.
bool CUICEbyCombinedDesign::isInHoop(std::int32_t x, std::int32_t y) const { return m_hoop != nullptr && m_hoop->isInsideHoop(x, y); }

// Looks for two successive stitches inside the hoop and returns the index of the first. Moves
// between them are skipped and don't break the pair, but a stitch outside does. Forward takes the
// first pair from the given index on; backward takes the last pair found around it. Returns -1 if
// nothing fits. A hoop must be set.
std::int32_t CUICEbyCombinedDesign::findStartStitch(std::int32_t from, bool forward) const
{
    QEL_ASSERT(m_hoop != nullptr);
    std::int32_t result = -1;
    std::int32_t previousInside = -1;
    // Nothing lies before index 0, so a backward search from there runs forward as well.
    if (from == 0 || forward) {
        std::int32_t lastRunStart = -1;
        bool paired = false;
        forEachCoordinate(m_root, [&](const UEPI::IStitchCoord& c, std::int32_t i) {
            if (!c.isStitch() || i < from) return true;
            std::int32_t x = 0;
            std::int32_t y = 0;
            truncatedPosition(c, x, y);
            if (!isInHoop(x, y)) {
                // Forgets the last inside stitch, so a pair never spans a stretch outside the
                // hoop.
                previousInside = -1;
                return true;
            }
            // With stitch 5 outside, stitch 6 inside, 7 a move and 8 inside, the search from 5
            // ends at 8 and returns 6.
            if (previousInside >= 0) {
                result = previousInside;
                paired = true;
                return false;
            }
            previousInside = i;
            lastRunStart = i;
            return true;
        });
        // Without a pair, the last lone stitch inside the hoop is better than none; this is -1 if
        // there was none either.
        return paired ? result : lastRunStart;
    }
    bool fromIsMove = false;
    bool insideSinceFrom = false;
    forEachCoordinate(m_root, [&](const UEPI::IStitchCoord& c, std::int32_t i) {
        // The walk starts at the beginning and normally ends after from + 1, so a pair starting at
        // from itself still counts. If from is a move, it goes on to the next stitch inside the
        // hoop. With 4 inside, 5 and 6 moves and 7 inside, a search from 5 returns 4.
        if (i > from + 1 && !(fromIsMove && !insideSinceFrom)) return false;
        if (i == from && !c.isStitch()) fromIsMove = true;
        if (!c.isStitch()) return true;
        std::int32_t x = 0;
        std::int32_t y = 0;
        truncatedPosition(c, x, y);
        if (!isInHoop(x, y)) {
            previousInside = -1;
            return true;
        }
        // Overwritten by each later pair, so the nearest one remains when the walk ends.
        if (previousInside >= 0) result = previousInside;
        previousInside = i;
        if (i > from) insideSinceFrom = true;
        return true;
    });
    return result;
}

void CUICEbyCombinedDesign::getSnapshotParameter(UEPI::IDesign::CParameterPtr& parameter) const
{
    if (m_root != nullptr) m_root->getParameter(parameter);
}

UEPI::IRecalculation* CUICEbyCombinedDesign::setEngineData(UEPI::IUepProgressCB* progress)
{
    // Reset even when there is no design set to recalculate; notifyChanged does the same for a
    // change of geometry.
    m_hoopFit = -1;
    return m_root == nullptr ? nullptr : m_root->recalculate(progress);
}

// Permissions ------------------------------------------------------------------------------

bool CUICEbyCombinedDesign::isOperationAllowed(std::int32_t kind) const
{
    // Combining and resequencing concern the whole set, so one special layer anywhere can forbid
    // them; other kinds look at the selection only.
    UEPI::IDesign* tested = kind == kCombineDesigns || kind == kResequenceStopLayers ? m_root : getSelectedDesign();
    const bool transformed = (kind >= 5 && kind <= 16) || (kind >= 18 && kind <= 20);
    for (UEPI::IStopLayer* layer : stopLayersOf(tested)) {
        const std::int32_t tool = classifyStopLayerTool(layer);
        // Cut, paint, stone and punch layers forbid the transforming kinds and resequencing, but
        // still allow combining. A set with one "<paint" layer may thus be combined but not
        // resequenced.
        if ((tool >= 1 && tool <= 9) || tool == 21) {
            if (transformed || kind == kResequenceStopLayers) return false;
        } else if (tool == 20) {
            if (transformed || kind == kCombineDesigns || kind == kResequenceStopLayers) return false;
        }
    }
    // Resequencing needs at least two layers to exchange.
    if (kind == kResequenceStopLayers) return getStopLayerCount() > 1;
    return true;
}

bool CUICEbyCombinedDesign::canCombineDesigns() const
{
    if (!isOperationAllowed(kCombineDesigns) || m_root == nullptr) return false;
    UEPI::CIteratorAccess<UEPI::IStopLayerIterator*> iterator;
    m_root->getStopLayers(iterator);
    if (iterator.get() == nullptr) return false;
    std::vector<std::int32_t> items;
    // The engine has the last word; the list is passed only because the call takes one, and isn't
    // read afterwards.
    return iterator.get()->agrees(items, true);
}

// Selection --------------------------------------------------------------------------------

void CUICEbyCombinedDesign::selectDesign(std::int32_t index)
{
    if (index == m_selectedDesign) return;
    const std::int32_t n = getDesignCount();
    // With 3 designs, index 7 becomes 2; with none, index 0 becomes -1. A lone design is selected
    // itself instead of the whole set, so -1 then turns into 0.
    if (index >= n) index = n - 1;
    if (index == -1 && n == 1) index = 0;
    // Stored before the stop layer moves, because followStopLayer compares the layer's design with
    // this value.
    m_selectedDesign = index;
    refresh({kDesignSelector, kCanClone, kCanDelete});
    setCurrentStopLayer(getFirstStopLayerOfDesign(index));
    // Needed although setCurrentStopLayer notifies too: that call returns early when the layer
    // stays the same, as when going from the whole set to design 0 while layer 0 is current.
    notifyChanged(false, kChanged);
}

void CUICEbyCombinedDesign::followStopLayer(std::int32_t layer)
{
    // A whole-set selection stays as it is, whichever layer becomes current. Callers do the
    // notifying.
    if (m_selectedDesign == -1) return;
    const std::int32_t design = getDesignOfStopLayer(layer);
    if (design == m_selectedDesign) return;
    m_selectedDesign = design;
    refresh({kDesignSelector, kCanClone, kCanDelete});
}

void CUICEbyCombinedDesign::setCurrentStopLayer(std::int32_t index)
{
    if (index == m_currentStopLayer) return;
    const std::int32_t old = m_currentStopLayer;
    // Limited to the last layer; an empty set gives -1.
    m_currentStopLayer = std::min(index, getStopLayerCount() - 1);
    refresh({kStopLayerSelector, kThreadColour, kThreadCode, kThreadBrand});
    followStopLayer(m_currentStopLayer);
    // Comes after the layer and design are settled, and before observers are told, so they see all
    // three values agree.
    m_currentStitch = getFirstStitchOfStopLayer(m_currentStopLayer);
    notifyChanged(false, kChanged);
    // A local copy, so each observer gets the same number even if one of them changes the layer
    // during the loop.
    const std::int32_t now = m_currentStopLayer;
    m_observers.forEach([&](IUIEbyDesignCB& observer) { observer.stopLayerSelected(old, now); });
}

void CUICEbyCombinedDesign::setCurrentStitch(std::int32_t index)
{
    if (index == m_currentStitch) return;
    m_currentStitch = index;
    const std::int32_t layer = getStopLayerOfStitch(index);
    // A step within the layer only stores the index, without refreshing or notifying.
    if (layer == m_currentStopLayer) return;
    const std::int32_t old = m_currentStopLayer;
    // Set directly and not through setCurrentStopLayer, which would throw the current stitch back
    // to the layer's start.
    m_currentStopLayer = layer;
    refresh({kStopLayerSelector, kThreadColour, kThreadCode, kThreadBrand});
    followStopLayer(layer);
    clearCachedDrawings();
    notifyAll();
    m_observers.forEach([&](IUIEbyDesignCB& observer) { observer.stopLayerSelected(old, layer); });
}

void CUICEbyCombinedDesign::setHoopPositionMode(bool on)
{
    if (on == m_hoopPositionMode) return;
    m_hoopPositionMode = on;
    refresh(kHoopPositionModeModel);
    // The two modes exclude each other. The calls end after one round, because each setter calls
    // the other only with false and returns early if nothing changes.
    if (on) setStopLayerMode(false);
    notifyChanged(false, kChanged);
}

void CUICEbyCombinedDesign::setStopLayerMode(bool on)
{
    if (on == m_stopLayerMode) return;
    m_stopLayerMode = on;
    refresh(kStopLayerModeModel);
    if (on) {
        setHoopPositionMode(false);
    } else {
        // Leaving the mode returns to the whole set, or to the only design if there is just one.
        selectDesign(-1);
    }
    notifyChanged(false, kChanged);
}

void CUICEbyCombinedDesign::setStopLayerThread(UEPI::IStopLayer* layer, UEPI::IStopLayerThread* thread)
{
    if (layer == nullptr || thread == nullptr || layer->getThread() == nullptr) return;
    UEPI::IStopLayerThread* own = layer->getThread();
    // The values are copied into the layer's own thread object, so the argument stays the
    // caller's. The description is left alone, so a "<stone" tag there still decides the layer's
    // tool, whereas the copied brand can change what getCutToolNumber finds.
    own->setRed(thread->getRed());
    own->setGreen(thread->getGreen());
    own->setBlue(thread->getBlue());
    own->setBrand(thread->getBrand());
    own->setCode(thread->getCode());
    refresh({kStopLayerSelector, kThreadColour, kThreadCode, kThreadBrand});
    notifyChanged(false, kThreadChanged);
}

// Notification -----------------------------------------------------------------------------

void CUICEbyCombinedDesign::notifyChanged(bool geometryChanged, std::int32_t reason)
{
    if (geometryChanged) {
        m_hoopFit = -1;
        // If the artistic view was on, this calls notifyChanged again with false, so observers
        // hear of the view going off before they hear of the geometry. Passing false keeps that
        // inner call from coming back here.
        setArtisticView(false);
        restartRedrawTimer();
    }
    // Dropped before anyone is notified, so a redraw set off by the notification can't show an
    // outdated drawing.
    clearCachedDrawings();
    notifyAll();
    refresh({kDesignWidth, kDesignHeight, kDesignExtent, kStitchingTime});
    // Told last, when the size and time models are already up to date.
    m_observers.forEach([&](IUIEbyDesignCB& observer) { observer.designChanged(geometryChanged, reason); });
}

void CUICEbyCombinedDesign::setArtisticView(bool on)
{
    if (on == s_artisticView) return;
    // Stored before notifying, so observers that ask isArtisticView get the new state.
    s_artisticView = on;
    notifyChanged(false, on ? kArtisticViewOn : kArtisticViewOff);
}

bool CUICEbyCombinedDesign::isArtisticView() { return s_artisticView; }

}  // namespace UICEby
