// The combined design for the stitch-out: the stitch data to the embroidery module with a start
// stitch inside the hoop, the stitch nearest to a touched point, and the start and end offsets
// of endless embroidery. The offsets count from the combined extent's left and its top (the
// smallest y, as the hoop geometry's rectangle names it) or bottom (the largest y).
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "parameters/PARI/LastParameterNumber.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/DesignWalks.h"

namespace UICEby {

namespace {

using namespace design_walks;

// Kinds 2 and 3 mark the last stitch of a layer.
bool endsLayer(std::int32_t kind) { return kind == 2 || kind == 3; }

}  // namespace

// Returns 0, which sendStitchData takes as no optimizer, unless both parameters have a value. In
// that case minimumDistance is not written, so the caller must give it a start value. The level is
// cut to a whole number: 3.9 counts as 3.
std::int32_t CUICEbyCombinedDesign::getOptimizationSettings(float& minimumDistance)
{
    const std::optional<double> level = PARI::lastParameterNumber(kOptimizationLevelParameter);
    const std::optional<double> distance = PARI::lastParameterNumber(kOptimizationDistanceParameter);
    if (!level || !distance) return 0;
    minimumDistance = static_cast<float>(*distance);
    return static_cast<std::int32_t>(static_cast<float>(*level));
}

// Builds the whole stitch list, sends it, then picks the start stitch and moves the hoop there.
// False has two meanings: there were no stitches and nothing was sent, or no start stitch was
// found after the data had already gone out.
bool CUICEbyCombinedDesign::sendStitchData(std::int32_t start)
{
    refresh(kStopLayerSelector);
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches;
    if (m_root != nullptr) m_root->getStitches(stitches);
    float distance = 0.0F;
    const std::int32_t level = getOptimizationSettings(distance);
    std::unique_ptr<UEPI::IStitchOptimizer> optimizer;
    if (level != 0 && m_root != nullptr) optimizer.reset(m_root->createOptimizer(level, distance));
    const std::int32_t count = countOf(stitches);
    if (count == 0) return false;

    MMU::CRcPtr<EBYI::CEBYStitches> data(new EBYI::CEBYStitches(count));
    EBYI::CEBYStitches::CLayer layer;
    std::int32_t i = 0;
    std::int32_t n = 0;
    // i is still the index of the closing stitch here, because both loops advance it afterwards.
    // If stitch 9 closes layer 0, that layer ends at 9 and layer 1 begins at 10.
    const auto closeLayer = [&] {
        layer.setStitchIdxLast(i);
        data->addLayer(layer);
        ++n;
        layer.setStitchIdxFirst(i + 1);
    };
    if (optimizer != nullptr) {
        optimizer->start(stitches);
        bool newLayer = true;
        bool more = true;
        while (more) {
            // The mode must be known before the layer's first stitch, since next is told each time
            // whether it is 0. The plain walk below can wait until the layer closes.
            if (newLayer) {
                newLayer = false;
                layer.setMode(classifyStopLayerTool(getStopLayer(n)));
            }
            std::int8_t x = 0;
            std::int8_t y = 0;
            std::int32_t kind = 0;
            // A stitch delivered together with a false result is still added. In the other branch
            // a false from nextStep ends the walk without one.
            more = optimizer->next(x, y, kind, layer.getMode() == 0);
            data->addStitch(EBYI::CEBYStitches::CStitch(x, y, kind, n));
            if (endsLayer(kind)) {
                newLayer = true;
                closeLayer();
            }
            ++i;
        }
        if (level == 4) writeResumeSnapshot();
        optimizer.reset();
    } else {
        stitches.get()->reset();
        std::int8_t x = 0;
        std::int8_t y = 0;
        std::int32_t kind = 0;
        while (stitches.get()->nextStep(x, y, kind)) {
            data->addStitch(EBYI::CEBYStitches::CStitch(x, y, kind, n));
            if (endsLayer(kind)) {
                layer.setMode(classifyStopLayerTool(getStopLayer(n)));
                closeLayer();
            }
            ++i;
        }
    }
    EBYI::CMsgEBYStitchData::CMsgEBYStitchDataSender::send(data);

    QEL_ASSERT(m_hoop != nullptr);
    std::int32_t s = findStartStitch(start, true);
    if (s < 0) s = findStartStitch(0, true);
    if (s < 0) return false;
    setCurrentStitch(s);
    std::int32_t x = 0;
    std::int32_t y = 0;
    getStitchPosition(s, x, y);
    m_hoop->setPosition(x, y);
    EBYI::CMsgEBYMoveHoopToPositionAndSetStitchIndex::CMsgEBYMoveHoopToPositionAndSetStitchIndexSender::send(
        x, y, static_cast<std::uint32_t>(s));
    return true;
}

// Walks the coordinates once and keeps three bests: over all, in the current stop layer and in the
// selected design. Coordinate and layer numbers run on across the designs, and coordinates that
// are no stitches are numbered too. With a hoop present, a touch outside it is ignored.
void CUICEbyCombinedDesign::selectNearestStitch(std::int32_t x, std::int32_t y, std::int32_t limit)
{
    if (m_hoop != nullptr && !m_hoop->isInsideHoop(x, y)) return;
    struct SNearest {
        std::int32_t stitch = -1;
        std::int64_t distance = std::numeric_limits<std::int64_t>::max();
        std::int32_t design = -1;
        std::int32_t layer = -1;
        void take(std::int32_t q, std::int64_t e, std::int32_t d, std::int32_t l)
        {
            // Equal distances go to the later stitch: for a touch at (10, 10), stitch 9 at (7, 6)
            // replaces stitch 4 at (13, 14), both with a squared distance of 25.
            if (e > distance) return;
            stitch = q;
            distance = e;
            design = d;
            layer = l;
        }
    };
    SNearest overall;
    SNearest inLayer;
    SNearest inDesign;
    std::int32_t l = 0;
    std::int32_t q = 0;
    const std::vector<UEPI::IDesign*> all = designs();
    for (std::size_t d = 0; d < all.size(); ++d) {
        const std::int32_t design = static_cast<std::int32_t>(d);
        for (UEPI::IStopLayer* stopLayer : stopLayersOf(all[d])) {
            forEachLayerCoordinate(stopLayer, [&](const UEPI::IStitchCoord& c, std::int32_t) {
                if (c.isStitch()) {
                    std::int32_t sx = 0;
                    std::int32_t sy = 0;
                    truncatedPosition(c, sx, sy);
                    const std::int64_t dx = std::int64_t{x} - sx;
                    const std::int64_t dy = std::int64_t{y} - sy;
                    const std::int64_t e = dx * dx + dy * dy;
                    overall.take(q, e, design, l);
                    if (l == m_currentStopLayer) inLayer.take(q, e, design, l);
                    if (design == m_selectedDesign) inDesign.take(q, e, design, l);
                }
                ++q;
                return true;
            });
            ++l;
        }
    }
    std::int32_t result = overall.stitch;
    // The limit is a plain distance, so the root is taken first. It is exclusive: an offset of (3,
    // 4) is 5 away and fails a limit of 5.
    const auto within = [&](const SNearest& own) { return static_cast<double>(limit) > std::sqrt(static_cast<double>(own.distance)); };
    // The current layer's (or design's) own stitch wins while it lies within the limit.
    if (m_stopLayerMode) {
        if (inLayer.stitch >= 0 && overall.layer != m_currentStopLayer && within(inLayer)) result = inLayer.stitch;
    } else if (inDesign.stitch >= 0 && overall.design != m_selectedDesign && within(inDesign)) {
        result = inDesign.stitch;
    }
    if (result < 0 || result == m_currentStitch) return;
    const std::int32_t current = m_currentStitch;
    const std::int32_t first = std::min(current, result);
    const std::int32_t last = std::max(current, result);
    // Counting starts after the lower index and the sign gives the direction: from 12 to 7 the
    // range is 8 to 12 and the count is negated.
    std::int32_t passed = countStitchesInRange(first + 1, last);
    if (result < current) passed = -passed;
    // Observers hear of the move while m_currentStitch still holds the old index.
    m_observers.forEach([&](IUIEbyDesignCB& observer) { observer.nearestStitchSelected(current, result, passed); });
    setCurrentStitch(result);
    notifyChanged(false, kChanged);
}

// With absolute set, x and y are stored as the offsets themselves. Otherwise they are a position
// and the extent's edge is taken off: with left at -200, x = 50 is stored as 250.
void CUICEbyCombinedDesign::setStartOffset(std::int32_t x, std::int32_t y, bool absolute)
{
    const CUICEbyExtent extent = getCombinedExtent();
    m_startOffsetX = absolute ? x : x - extent.left;
    m_startOffsetY = absolute ? y : y - extent.minY;
    notifyChanged(false, kChanged);
}

void CUICEbyCombinedDesign::setEndOffset(std::int32_t x, std::int32_t y, bool absolute)
{
    const CUICEbyExtent extent = getCombinedExtent();
    m_endOffsetX = absolute ? x : x - extent.left;
    // Counted from the largest y, so a point above the bottom edge gets a negative offset: y = 280
    // with maxY = 300 gives -20.
    m_endOffsetY = absolute ? y : y - extent.maxY;
    notifyChanged(false, kChanged);
}

// The extent is read anew on each call, so the position follows the design while the stored
// offsets stay the same.
void CUICEbyCombinedDesign::getStartPosition(std::int32_t& x, std::int32_t& y) const
{
    const CUICEbyExtent extent = getCombinedExtent();
    x = extent.left + m_startOffsetX;
    y = extent.minY + m_startOffsetY;
}

void CUICEbyCombinedDesign::getEndPosition(std::int32_t& x, std::int32_t& y) const
{
    const CUICEbyExtent extent = getCombinedExtent();
    x = extent.left + m_endOffsetX;
    y = extent.maxY + m_endOffsetY;
}

// Takes the x of the stitch closest to the extent's top for both offsets. The start's y goes to
// the edge itself, the end's y is kept, and no observer is notified here. Without a stitch nothing
// changes.
void CUICEbyCombinedDesign::alignOffsetsToTopStitch()
{
    const CUICEbyExtent extent = getCombinedExtent();
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    bool found = false;
    std::int32_t bestX = 0;
    forEachCoordinate(m_root, [&](const UEPI::IStitchCoord& c, std::int32_t) {
        if (!c.isStitch()) return true;
        std::int32_t sx = 0;
        std::int32_t sy = 0;
        truncatedPosition(c, sx, sy);
        const std::int64_t d = std::int64_t{sy} - extent.minY;
        // Squaring drops the sign of the gap, and the last of several equally close stitches wins.
        if (d * d <= best) {
            best = d * d;
            bestX = sx;
            found = true;
        }
        return true;
    });
    if (!found) return;
    m_startOffsetX = bestX - extent.left;
    m_startOffsetY = 0;
    m_endOffsetX = m_startOffsetX;
}

}  // namespace UICEby
