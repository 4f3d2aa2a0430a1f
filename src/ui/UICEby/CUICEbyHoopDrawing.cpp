// The hoop model's drawing (outline, grid, cross-hair, position mark) and the stitch path
// along the inside of the hoop outline.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "framework/TCSI/Assertion.h"
#include "platform/peg/PegThing.h"
#include "platform/peg/PegTypes.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/CUICEbyViewTransform.h"

namespace UICEby {

namespace {

// Hoop geometry in model units is turned into lines, polygons and an ellipse on a PegThing, and
// separately into a closed run of stitches just inside the outline. The drawing methods map points
// through the caller's view transform before they draw, so pen widths and the size of the position
// mark are in pixels and don't scale with the view. Grid, cross-hair and shaped outline need
// m_hoopData; without it the outline falls back to a plain rectangle and the other two draw
// nothing. The stitch path uses no view and stays in model units.
struct SPixel {
    std::int32_t x;
    std::int32_t y;
};

constexpr COLORVAL kWhite = PegRGB(255, 255, 255);
constexpr COLORVAL kBlack = PegRGB(0, 0, 0);
constexpr COLORVAL kRed = PegRGB(255, 0, 0);
constexpr COLORVAL kLightGrey = PegRGB(192, 192, 192);

SPixel mapped(const CUICEbyViewTransform& view, const HGD::CPoint& point)
{
    SPixel pixel{point.getX(), point.getY()};
    view.mapPoint(pixel.x, pixel.y);
    // Pixels are 16-bit on the kit's side.
    pixel.x = static_cast<std::int16_t>(pixel.x);
    pixel.y = static_cast<std::int16_t>(pixel.y);
    return pixel;
}

// The collection's packed colour: red in bits 16 to 23, green 8 to 15, blue 0 to 7.
COLORVAL colourOf(const HGD::CLineCollection& lines) { return lines.getColor() & 0xFFFFFFU; }

void drawLines(PegThing& thing, const CUICEbyViewTransform& view, const HGD::CLineCollection& lines, COLORVAL colour)
{
    for (auto line = lines.linesBegin(); line != lines.linesEnd(); ++line) {
        const SPixel a = mapped(view, (*line)->getStartPoint());
        const SPixel b = mapped(view, (*line)->getEndPoint());
        thing.Line(a.x, a.y, b.x, b.y, colour, 1);
    }
}

// The kit has no polygon primitive: the fill runs scan line by scan line (even-odd rule over
// the closed point list), then the edges are drawn as lines.
void drawPolygon(PegThing& thing, const std::vector<SPixel>& points, const PegColor& colour, int width)
{
    // The fill closes the list itself by wrapping from the last point to the first, but the edge
    // loop doesn't, so a caller that wants a closed border must repeat the first point at the end.
    if (points.empty()) return;
    if ((colour.uFlags & CF_FILL) != 0 && points.size() >= 3) {
        std::int32_t top = points.front().y;
        std::int32_t bottom = top;
        for (const SPixel& p : points) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        std::vector<double> crossings;
        for (std::int32_t y = top; y <= bottom; ++y) {
            crossings.clear();
            // Points have whole coordinates, so a scan through the middle of the row never meets a
            // vertex and each edge is plainly crossed or not.
            const double scan = y + 0.5;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const SPixel& a = points[i];
                const SPixel& b = points[(i + 1) % points.size()];
                // Skips edges that lie wholly on one side of the scan. Horizontal edges are among
                // them, which keeps the division below from dividing by zero.
                if ((a.y <= scan) == (b.y <= scan)) continue;
                crossings.push_back(a.x + (scan - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
            }
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                // A pixel is filled when its centre lies between the two crossings: for crossings
                // 0 and 10 the run is 0 to 9, so neighbouring spans don't overlap.
                const int from = static_cast<int>(std::ceil(crossings[i] - 0.5));
                const int to = static_cast<int>(std::floor(crossings[i + 1] - 0.5));
                if (from <= to) thing.Line(from, y, to, y, colour.uBackground, 1);
            }
        }
    }
    if (width <= 0) return;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        thing.Line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, colour.uForeground, width);
    }
    if (points.size() == 1) thing.Line(points[0].x, points[0].y, points[0].x, points[0].y, colour.uForeground, width);
}

}  // namespace

void CUICEbyModelHoop::drawOutline(PegThing* thing, const CUICEbyViewTransform& view, std::int32_t mode) const
{
    QEL_ASSERT(thing != nullptr);
    if (!hasHoop()) return;
    if (m_hoopData.isNull()) {
        std::int32_t width = 0;
        std::int32_t height = 0;
        getSelectedHoopSize(width, height);
        std::int32_t left = 0;
        // Model y grows upwards, so the top edge of the rectangle starts from the height and the
        // bottom from 0; the view turns them into pixel rows.
        std::int32_t top = height;
        std::int32_t right = width;
        std::int32_t bottom = 0;
        view.mapPoint(left, top);
        view.mapPoint(right, bottom);
        thing->Rectangle(PegRect(left, top, right, bottom), PegColor(kBlack, kWhite, CF_FILL), 1);
        return;
    }
    const HGD::CLineCollection& outline = m_hoopData->getOutline();
    std::vector<SPixel> points;
    // Only start points are collected, which relies on the outline's lines being chained, each
    // beginning where the one before ended.
    for (auto line = outline.linesBegin(); line != outline.linesEnd(); ++line) points.push_back(mapped(view, (*line)->getStartPoint()));
    // Closes the list for the border. The comparison is made on mapped pixels, so an outline whose
    // ends already fall on the same pixel gets no extra point.
    if (points.size() >= 2 && (points.front().x != points.back().x || points.front().y != points.back().y)) points.push_back(points.front());
    const COLORVAL own = colourOf(outline);
    switch (mode) {
    // Width 0 paints the white area without a border. The later modes choose between the outline's
    // own colour one pixel wide and red three wide, with or without the fill; an unlisted mode
    // draws nothing.
    case 0: drawPolygon(*thing, points, PegColor(kWhite, kWhite, CF_FILL), 0); break;
    case 1: drawPolygon(*thing, points, PegColor(own, kWhite, CF_NONE), 1); break;
    case 2: drawPolygon(*thing, points, PegColor(kRed, kWhite, CF_NONE), 3); break;
    case 3: drawPolygon(*thing, points, PegColor(own, kWhite, CF_FILL), 1); break;
    case 4: drawPolygon(*thing, points, PegColor(kRed, kWhite, CF_FILL), 3); break;
    default: break;
    }
}

void CUICEbyModelHoop::drawGrid(PegThing* thing, const CUICEbyViewTransform& view) const
{
    QEL_ASSERT(thing != nullptr);
    if (m_hoopData.isNull()) return;
    for (const HGD::CLineCollection* lines : {&m_hoopData->getGridVertical(), &m_hoopData->getGridHorizontal()}) {
        const COLORVAL own = colourOf(*lines);
        const unsigned sum = ((own >> 16) & 0xFFU) + ((own >> 8) & 0xFFU) + (own & 0xFFU);
        // The limit is three times 192, the sum of the light grey itself. A grid at least that
        // bright in total, such as white with 765, is drawn in light grey so that it still shows
        // on a white hoop.
        drawLines(*thing, view, *lines, sum >= 576 ? kLightGrey : own);
    }
}

void CUICEbyModelHoop::drawCrossHair(PegThing* thing, const CUICEbyViewTransform& view) const
{
    QEL_ASSERT(thing != nullptr);
    if (m_hoopData.isNull()) return;
    drawLines(*thing, view, m_hoopData->getCrossHair(), colourOf(m_hoopData->getCrossHair()));
}

void CUICEbyModelHoop::drawPositionMark(PegThing* thing, const CUICEbyViewTransform& view) const
{
    QEL_ASSERT(thing != nullptr);
    if (!hasHoop()) return;
    std::int32_t x = m_positionX;
    std::int32_t y = m_positionY;
    view.mapPoint(x, y);
    // Half the length of the mark's arms, in pixels, because it is applied after the mapping.
    const std::int32_t s = m_selectedHoop == 3 ? 8 : 10;
    // The white lines on both sides keep the black cross visible on dark stitches. They come
    // first, since drawn later they would cut the black arms next to the centre.
    thing->Line(x - 1, y - s, x - 1, y + s, kWhite, 1);
    thing->Line(x + 1, y - s, x + 1, y + s, kWhite, 1);
    thing->Line(x - s, y - 1, x + s, y - 1, kWhite, 1);
    thing->Line(x - s, y + 1, x + s, y + 1, kWhite, 1);
    thing->Line(x, y - s, x, y + s, kBlack, 1);
    thing->Line(x - s, y, x + s, y, kBlack, 1);
    thing->Ellipse(PegRect(x - s, y - s, x + s, y + s), PegColor(kBlack, kWhite, CF_NONE), 1);
}

UEPI::CIteratorAccess<UEPI::IStitchIterator*> CUICEbyModelHoop::createOutlineIterator(std::int32_t minimumDistance) const
{
    auto* iterator = new UEPI::CSimpleStitchIterator;
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> holder;
    // The holder takes the iterator before the early returns, so a missing hoop or outline yields
    // an iterator without stitches instead of none.
    holder.reset(iterator);
    if (!hasHoop() || m_hoopData.isNull()) return holder;
    std::int32_t width = 0;
    std::int32_t height = 0;
    getSelectedHoopSize(width, height);
    const std::int32_t cx = width / 2;
    const std::int32_t cy = height / 2;

    std::vector<HGD::CPoint> moved;
    const HGD::CLineCollection& outline = m_hoopData->getOutline();
    for (auto line = outline.linesBegin(); line != outline.linesEnd(); ++line) {
        const HGD::CPoint start = (*line)->getStartPoint();
        // Each point moves 20 units towards the middle on each axis by itself: in a hoop 1000
        // wide, x 0 becomes 20 and x 1000 becomes 980.
        const std::int32_t x = start.getX() < cx ? start.getX() + 20 : start.getX() - 20;
        const std::int32_t y = start.getY() > cy ? start.getY() - 20 : start.getY() + 20;
        moved.emplace_back(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    }
    if (moved.empty()) return holder;

    std::vector<HGD::CPoint> points{moved.front()};
    auto densify = [&points](const HGD::CPoint& q, const HGD::CPoint& p, bool appendWhenClose) {
        const std::int32_t dx = p.getX() - q.getX();
        const std::int32_t dy = p.getY() - q.getY();
        // Splits a side into steps of 10 to just under 20 units along its longer axis. A side of
        // 35 by 0 gives n = 3 and x offsets 11, 23 and 35. With n = 0 there is nothing to divide
        // by, so the end point is taken whole or dropped.
        const std::int32_t n = std::max(std::abs(dx), std::abs(dy)) / 10;
        if (n == 0) {
            if (appendWhenClose) points.push_back(p);
            return;
        }
        const float qx = static_cast<float>(dx) / static_cast<float>(n);
        const float qy = static_cast<float>(dy) / static_cast<float>(n);
        for (std::int32_t i = 1; i <= n; ++i) {
            const auto ox = static_cast<std::int32_t>(static_cast<double>(i) * static_cast<double>(qx));
            const auto oy = static_cast<std::int32_t>(static_cast<double>(i) * static_cast<double>(qy));
            points.emplace_back(static_cast<std::int16_t>(q.getX() + ox), static_cast<std::int16_t>(q.getY() + oy));
        }
    };
    for (std::size_t i = 1; i < moved.size(); ++i) densify(moved[i - 1], moved[i], true);
    // The closing side drops a close end point because that is the start, which is already the
    // first entry.
    densify(moved.back(), moved.front(), false);

    std::vector<HGD::CPoint> stitches;
    if (points.size() <= 4) {
        stitches = points;
        if (points.size() == 4) stitches.push_back(points[2]);
    } else {
        // The path begins with points 0, 1, 2, 3 and then steps back to 2 before it goes on; the
        // short case above does the same when it has exactly four points.
        stitches.assign(points.begin(), points.begin() + 4);
        stitches.push_back(points[2]);
        std::size_t r = 4;
        while (r < points.size()) {
            std::size_t next = r + 1;
            // Looks for the first later point far enough from r, which then becomes the new r.
            // With points 10 apart on a straight line and a minimum of 25, the search from 4
            // passes 5 and 6 and takes 7.
            for (; next < points.size(); ++next) {
                const double ddx = points[next].getX() - points[r].getX();
                const double ddy = points[next].getY() - points[r].getY();
                if (static_cast<std::int64_t>(std::sqrt(ddx * ddx + ddy * ddy)) >= minimumDistance) break;
            }
            if (next < points.size()) {
                stitches.push_back(points[next]);
                r = next;
            } else {
                // No later point is far enough, so the search restarts one point on; r grows on
                // either branch, which ends the loop.
                ++r;
            }
        }
    }
    for (const HGD::CPoint& p : stitches) iterator->addStitch(p.getX(), p.getY(), 0);
    // Returns to the first stitch to close the path. The list can't be empty here, as points began
    // with the first moved point.
    iterator->addStitch(stitches.front().getX(), stitches.front().getY(), 0);
    return holder;
}

}  // namespace UICEby
