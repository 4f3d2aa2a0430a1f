// How the combined design becomes pixels: the stitches of a stop layer as lines, stones, punch
// and cut marks; the whole combination with up to three cached pictures; one design with the
// hoop; previews encoded as the thumbnail parameter; and the artistic view that comes on 700 ms
// after the last change of geometry, when the combination is also exported as SVG.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "framework/TCSI/Assertion.h"
#include "interfaces/UEPI/IUepMGR.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IWriter.h"
#include "platform/peg/PegScreen.h"
#include "platform/peg/PegThing.h"
#include "serialisation/BTI/CByteArray.h"
#include "ui/UICEby/CUICEbyBitmapCache.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/CUICEbyViewTransform.h"
#include "ui/UICEby/DesignWalks.h"
#include "ui/UICEby/TraceChannel.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"

namespace UICEby {

namespace {

using namespace design_walks;

// Replaces both sides as soon as either requested side is 0.
constexpr std::int32_t kPreviewSide = 110;
constexpr std::int32_t kMaxEncodedBytes = 0xFFFF;
constexpr COLORVAL kPreviewWhite = PegRGB(255, 255, 255);

// 32-bit on purpose: a mapped position may lie far outside the 16-bit range and is limited only
// when it is handed to the kit.
struct SPoint {
    std::int32_t x;
    std::int32_t y;
};

// Kit coordinates are 16-bit.
int clamp16(std::int32_t v) { return std::clamp(v, -32767, 32767); }

// The kit's primitives on the panel, or into the bitmap being drawn (no thing clip then).
struct SCanvas {
    PegScreen* screen;
    PegThing* thing;
    // Clamping sends a far-off end to the limit, where a plain narrowing to 16 bits could wrap it
    // round to the opposite side of the screen.
    void line(SPoint a, SPoint b, COLORVAL colour) const { screen->Line(thing, clamp16(a.x), clamp16(a.y), clamp16(b.x), clamp16(b.y), colour, 1); }
    void pixel(SPoint a, COLORVAL colour) const { line(a, a, colour); }
    void circle(SPoint c, std::int32_t r, COLORVAL frame, COLORVAL fill, bool filled, int width) const
    {
        const PegRect rect(clamp16(c.x - r), clamp16(c.y - r), clamp16(c.x + r), clamp16(c.y + r));
        screen->Ellipse(thing, rect, PegColor(frame, fill, filled ? CF_FILL : CF_NONE), width);
    }
};

COLORVAL pegColour(const UIF::CUIFColor& colour)
{
    std::uint8_t r = 0, g = 0, b = 0;
    colour.getRGB(r, g, b);
    return PegRGB(r, g, b);
}

// Works on its own copy, so the caller's base colour stays unchanged and can be used again for the
// next shade.
UIF::CUIFColor lightened(UIF::CUIFColor colour, std::int32_t delta)
{
    colour.adjustLightness(delta);
    return colour;
}

std::int32_t sumOf(const UIF::CUIFColor& colour)
{
    std::uint8_t r = 0, g = 0, b = 0;
    colour.getRGB(r, g, b);
    return std::int32_t{r} + g + b;
}

// The size of the tool's marks in design units; 0 for tools drawn as lines only.
float toolSize(std::int32_t tool)
{
    // The caller multiplies by the zoom and cuts off the fraction: tool 8 at zoom 0.5 gives 7.5,
    // so 7 pixels.
    switch (tool) {
    case 6: return 10.0F;
    case 7: return 14.0F;
    case 8: return 15.0F;
    case 9: return 20.0F;
    case 20: return 3.5F;
    case 21: return 30.0F;
    default: return 0.0F;
    }
}

bool drawsLines(std::int32_t tool) { return !isStoneTool(tool) && tool != 21; }

// Screen pixels per design unit: 300 pixels across 1000 units give 0.3. The thresholds in
// drawStopLayer and draw are in this measure.
float zoomOf(const CUICEbyViewMapping& view) { return static_cast<float>(view.getScreenSpanX()) / static_cast<float>(view.getModelSpanX()); }

// A cheap rejection: a line with both ends past the same edge cannot touch the rectangle. Ends
// past different edges prove nothing, so such a line is still drawn.
bool beyondSameEdge(SPoint a, SPoint b, const PegRect& r)
{
    return (a.x < r.wLeft && b.x < r.wLeft) || (a.x > r.wRight && b.x > r.wRight) || (a.y < r.wTop && b.y < r.wTop) ||
           (a.y > r.wBottom && b.y > r.wBottom);
}

void mapThrough(void* context, std::int32_t& x, std::int32_t& y) { static_cast<const CUICEbyViewMapping*>(context)->toScreen(x, y); }

// The colour a stop layer is drawn in: near-white threads lose 50 of lightness, and those still
// too light on white become a light blue-grey; layers not coloured are grey.
UIF::CUIFColor stopLayerDrawingColour(UEPI::IStopLayer* layer, bool coloured)
{
    if (!coloured || layer == nullptr || layer->getThread() == nullptr) return UIF::CUIFColor(200, 200, 200);
    UEPI::IStopLayerThread* thread = layer->getThread();
    UIF::CUIFColor colour(thread->getRed(), thread->getGreen(), thread->getBlue());
    // The sum runs from 0 to 765. A thread of 255, 255, 160 gives 670 and is kept; 224, 224, 224
    // gives 672 and is darkened, then tested again against 650.
    if (sumOf(colour) < 671) return colour;
    colour.adjustLightness(-50);
    if (sumOf(colour) > 650) return UIF::CUIFColor(210, 210, 230);
    return colour;
}

}  // namespace

void CUICEbyCombinedDesign::drawStopLayer(PegThing* panel, const CUICEbyViewMapping& view, UEPI::IStopLayer* layer, bool coloured,
                                          PegBitmap* bitmap)
{
    // The panel is needed even when drawing into a bitmap, because its size decides the step
    // threshold below.
    QEL_ASSERT(panel != nullptr);
    PegScreen* screen = PegThing::Screen();
    if (screen == nullptr || layer == nullptr) return;
    const PegRect visible = bitmap != nullptr ? PegRect(0, 0, bitmap->wWidth - 1, bitmap->wHeight - 1) : panel->mClient;
    const SCanvas canvas{screen, bitmap != nullptr ? nullptr : panel};
    const std::int32_t tool = classifyStopLayerTool(layer);
    const float zoom = zoomOf(view);
    const std::int32_t markSize = static_cast<std::int32_t>(zoom * toolSize(tool));

    HGD::CRect rect;
    layer->getBoundingRect(rect, 1);
    const CUICEbyExtent extent = CUICEbyExtent::of(rect);
    SPoint a{extent.left, extent.maxY};
    SPoint b{extent.right, extent.minY};
    view.toScreen(a.x, a.y);
    view.toScreen(b.x, b.y);
    // The corners are sorted after mapping, since the view may turn an axis round. The rectangle
    // lets a layer wholly out of sight be skipped before its stitches are walked.
    const PegRect mapped(clamp16(std::min(a.x, b.x)), clamp16(std::min(a.y, b.y)), clamp16(std::max(a.x, b.x)), clamp16(std::max(a.y, b.y)));
    if (!mapped.Overlap(visible)) return;

    const PegRect& own = panel->mReal;
    // Panels under 140 pixels both ways, such as the default preview, draw steps of one pixel;
    // larger ones need at least two. Skipped steps add up, because previous stays put: going 100,
    // 101, 102 on a large panel draws one line from 100 to 102.
    const std::int32_t minStep = own.wRight - own.wLeft < 140 && own.wBottom - own.wTop < 140 ? 0 : 1;
    // Can be 0 for tool 20 as well: at zoom 0.25 its size is 0.875, cut to 0, and the layer is
    // then drawn with ordinary lines.
    const std::int32_t cutSize = tool == 20 ? markSize : 0;
    const bool pointMode = zoom >= 1.0F;
    // Artistic drawing needs a zoom from 0.3 up to but not including 1, and no cut marks.
    const bool artistic = !pointMode && isArtisticView() && cutSize == 0 && zoom >= 0.3F;
    const UIF::CUIFColor base = stopLayerDrawingColour(layer, coloured);
    const COLORVAL colour = pegColour(base);
    const COLORVAL dark = pegColour(lightened(base, artistic ? -45 : -30));
    const COLORVAL light = pegColour(lightened(base, artistic ? 25 : 10));
    const std::int32_t outer = static_cast<std::int32_t>(zoom * 40.0F);
    const std::int32_t inner = static_cast<std::int32_t>(zoom * 15.0F);

    // The radius is held at 1 or more so that stones do not vanish at a small zoom.
    const auto stone = [&](SPoint p) { canvas.circle(p, std::max(markSize, 1), colour, colour, true, 0); };
    const auto punch = [&](SPoint p) {
        // Three small rings in a row, one mark size apart: at zoom 0.5 tool 21 places them 15
        // pixels left, at the centre and 15 pixels right.
        for (std::int32_t dx : {-markSize, 0, markSize}) canvas.circle({p.x + dx, p.y}, 2, colour, colour, false, 1);
    };
    const auto toolMark = [&](SPoint p) {
        if (isStoneTool(tool)) stone(p);
        if (tool == 21) punch(p);
    };

    bool started = false;
    // Tells whether the next stitch may be joined to the previous one. A marker stitch clears it,
    // so the stitch after it gets at most a tool mark and no line, and then opens a new run.
    bool open = false;
    SPoint previous{0, 0};
    forEachLayerCoordinate(layer, [&](const UEPI::IStitchCoord& c, std::int32_t) {
        const bool stitch = c.isStitch();
        SPoint p{0, 0};
        truncatedPosition(c, p.x, p.y);
        view.toScreen(p.x, p.y);
        // The first stitch only sets the starting point and its mark; coordinates before it leave
        // nothing to draw a line from.
        if (stitch && !started) {
            started = true;
            previous = p;
            toolMark(p);
        } else if (started && (std::abs(p.x - previous.x) > minStep || std::abs(p.y - previous.y) > minStep)) {
            if (!beyondSameEdge(previous, p, visible) && stitch) {
                if (open && drawsLines(tool)) {
                    if (tool == 20 && c.getType() == 7 && cutSize > 0) {
                        const std::int32_t s = cutSize;
                        // The first edge starts at the previous position, and the other three run
                        // round the current one, offset by the mark size.
                        canvas.line({previous.x - s, previous.y - s}, {p.x - s, p.y + s}, light);
                        canvas.line({p.x - s, p.y + s}, {p.x + s, p.y + s}, light);
                        canvas.line({p.x + s, p.y + s}, {p.x + s, p.y - s}, light);
                        canvas.line({p.x + s, p.y - s}, {p.x - s, p.y - s}, light);
                    } else {
                        canvas.line(previous, p, colour);
                        if (bitmap != nullptr && artistic) {
                            // The second line is shifted across the main direction of the stitch.
                            // From 10, 10 to 12, 30 the height changes by 20, so the copy lies one
                            // pixel to the right; a nearly level stitch gets its copy one pixel
                            // below.
                            const bool sideways = std::abs(p.y - previous.y) > 2;
                            const SPoint shift{sideways ? 1 : 0, sideways ? 0 : 1};
                            canvas.line({previous.x + shift.x, previous.y + shift.y}, {p.x + shift.x, p.y + shift.y}, colour);
                            canvas.pixel(previous, dark);
                            canvas.pixel({previous.x + shift.x, previous.y + shift.y}, dark);
                        }
                    }
                } else {
                    toolMark(p);
                }
            }
            // A ring whose thickness is the difference of the two radii: at zoom 0.5 they are 20
            // and 7, so it is 13 wide. This also applies to coordinates that are not stitches.
            if (!pointMode && c.getType() == 6 && outer > 0) canvas.circle(p, outer, colour, colour, false, outer - inner);
            // Other coordinates do not move the starting point, so the next line still begins at
            // the last accepted stitch.
            if (stitch) previous = p;
        }
        // Updated even when the step was too small to draw. A coordinate that is not a stitch
        // breaks the run only for tools 1 to 5 and 21; for the others the next line bridges it.
        if (stitch) {
            open = !c.isMarker();
        } else if ((tool >= 1 && tool <= 5) || tool == 21) {
            open = false;
        }
        if (pointMode && bitmap == nullptr && stitch && p.x >= visible.wLeft && p.x <= visible.wRight && p.y >= visible.wTop &&
            p.y <= visible.wBottom) {
            canvas.circle(p, 2, colour, colour, true, 1);
            // The larger marks are painted over the dot in a fixed order, so when several apply,
            // the blue one ends on top.
            if (coloured && tool == 0 && c.isMarker()) canvas.circle(p, 4, 0, PegRGB(191, 0, 0), true, 1);
            if (c.hasFlags(2)) canvas.circle(p, 4, 0, PegRGB(0, 191, 0), true, 1);
            if (c.hasFlags(1)) canvas.circle(p, 4, 0, PegRGB(0, 0, 191), true, 1);
        }
        return true;
    });
}

void CUICEbyCombinedDesign::draw(PegThing* panel, const CUICEbyViewMapping& view, bool useCache, bool allGrey, bool)
{
    QEL_ASSERT(panel != nullptr);
    PegScreen* screen = PegThing::Screen();
    if (screen == nullptr) return;
    // The stitch dots shown from zoom 1 are drawn only straight onto the panel, so a cached bitmap
    // would lack them.
    if (zoomOf(view) >= 1.0F) useCache = false;
    const PegRect& client = panel->mClient;
    const PegPoint corner{client.wLeft, client.wTop};
    if (useCache) {
        for (const auto& cached : m_cachedDrawings) {
            const PegBitmap* picture = cached->getBitmap();
            // A hit needs equal size and equal mapping. Selection and current stop layer are not
            // compared, so the list must be emptied when they change or the old picture comes
            // back.
            if (picture != nullptr && picture->wWidth == client.Width() && picture->wHeight == client.Height() && cached->getMapping() == view) {
                panel->Bitmap(corner, picture);
                return;
            }
        }
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUICEbyCombinedDesign::draw cached: ", useCache);
    PegBitmap* bitmap = nullptr;
    CUICEbyViewMapping drawing = view;
    if (useCache) {
        while (static_cast<std::int32_t>(m_cachedDrawings.size()) >= kMaxCachedDrawings) m_cachedDrawings.erase(m_cachedDrawings.begin());
        bitmap = CUICEbyBitmapCache::getInstance().acquire(panel);
        // Without a bitmap the drawing goes straight to the panel instead of failing.
        if (bitmap == nullptr) {
            useCache = false;
        } else {
            // The unshifted view is stored, because later lookups compare against the view the
            // caller passes in, not against the one moved to the bitmap's origin.
            m_cachedDrawings.push_back(std::make_unique<CCachedDrawing>(bitmap, view));
            // The bitmap starts at 0 while the panel's client area may not: with the client's left
            // edge at 40, a centre of 200 becomes 160.
            drawing.setScreenCenterX(view.getScreenCenterX() - client.wLeft);
            drawing.setScreenCenterY(view.getScreenCenterY() - client.wTop);
            screen->BeginDraw(panel, bitmap);
        }
    }
    const std::vector<UEPI::IDesign*> all = designs();
    const bool single = m_selectedDesign < 0 || all.size() == 1;
    // Counts stop layers across the whole combination and is not reset per design, to match
    // m_currentStopLayer.
    std::int32_t l = 0;
    for (std::size_t d = 0; d < all.size(); ++d) {
        for (UEPI::IStopLayer* layer : stopLayersOf(all[d])) {
            bool held = false;
            bool colouredHere = false;
            if (m_stopLayerMode) {
                held = l == m_currentStopLayer;
            } else if (single) {
                colouredHere = !allGrey;
            } else {
                held = static_cast<std::int32_t>(d) == m_selectedDesign;
            }
            // The highlighted layers are left out of this pass and drawn afterwards, so that the
            // grey ones cannot cover them.
            if (!held) drawStopLayer(panel, drawing, layer, colouredHere, bitmap);
            ++l;
        }
    }
    if (m_stopLayerMode) {
        drawStopLayer(panel, drawing, getCurrentStopLayer(), !allGrey, bitmap);
    } else if (!single) {
        for (UEPI::IStopLayer* layer : stopLayersOf(getDesign(m_selectedDesign))) drawStopLayer(panel, drawing, layer, !allGrey, bitmap);
    }
    if (!useCache) return;
    screen->EndDraw(bitmap);
    panel->Bitmap(corner, bitmap);
}

void CUICEbyCombinedDesign::drawDesign(PegThing* panel, const CUICEbyViewMapping& view, std::int32_t index)
{
    QEL_ASSERT(panel != nullptr);
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUICEbyCombinedDesign::drawDesign: ", index);
    UEPI::IDesign* design = index < 0 ? m_root : getDesign(index);
    if (design == nullptr) return;
    if (index < 0 && m_hoop != nullptr) {
        CUICEbyViewTransform through;
        // The cast only satisfies the void pointer; mapThrough turns it back into a const mapping,
        // so the view is not modified.
        through.setMapping(&mapThrough, const_cast<CUICEbyViewMapping*>(&view));
        m_hoop->drawOutline(panel, through, 3);
    }
    for (UEPI::IStopLayer* layer : stopLayersOf(design)) drawStopLayer(panel, view, layer, true, nullptr);
}

MMU::CRcPtr<PARI::CParameter> CUICEbyCombinedDesign::renderDesignBitmap(std::int32_t width, std::int32_t height, UEPI::IDesign* design,
                                                                         bool bmp) const
{
    return renderPreview(width, height, design, m_root, bmp);
}

MMU::CRcPtr<PARI::CParameter> CUICEbyCombinedDesign::renderPreview(std::int32_t width, std::int32_t height, UEPI::IDesign* design,
                                                                   UEPI::IDesign* root, bool bmp)
{
    if (width == 0 || height == 0) width = height = kPreviewSide;
    PegScreen* screen = PegThing::Screen();
    // The bitmap's sides are passed as 16-bit unsigned values, so anything negative or above 65535
    // is refused before the casts could wrap it.
    if (screen == nullptr || width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) return {};
    UEPI::IDesign* shown = design != nullptr ? design : root;
    HGD::CRect rect;
    if (shown != nullptr) shown->getBoundingRect(rect, 1);
    CUICEbyViewMapping view;
    // Leaves one pixel free on each side: at 110 pixels the drawing gets 1 to 108.
    view.fit(CUICEbyExtent::of(rect), 1, 1, width - 2, height - 2, true);
    // A temporary panel that is never shown; drawStopLayer reads its size to choose the step
    // threshold.
    PegThing panel(PegRect(0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)));
    PegBitmap* bitmap = PegBitmapPool::CreateBitmap(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    if (bitmap == nullptr) return {};
    screen->BeginDraw(&panel, bitmap);
    screen->Rectangle(nullptr, PegRect(0, 0, width - 1, height - 1), PegColor(kPreviewWhite, kPreviewWhite, CF_FILL), 0);
    if (shown != nullptr) {
        UEPI::CIteratorAccess<UEPI::IStopLayerIterator*> layers;
        shown->getStopLayers(layers);
        if (layers.get() != nullptr) {
            while (UEPI::IStopLayer* layer = layers.get()->next()) drawStopLayer(&panel, view, layer, true, bitmap);
        }
    }
    screen->EndDraw(bitmap);
    std::int32_t length = 0;
    std::unique_ptr<std::uint8_t[]> encoded =
        bmp ? UIF::CUIFStreamedBitmapProvider::toBmpStream(bitmap, length) : UIF::CUIFStreamedBitmapProvider::toRawStream(bitmap, length);
    // Released before the result is examined, so the early returns below cannot leak the bitmap;
    // the encoded bytes are a buffer of their own.
    PegBitmapPool::DestroyBitmap(bitmap);
    if (encoded == nullptr) return {};
    // The byte array's length is 16-bit: a larger picture is refused rather than cut.
    if (length > kMaxEncodedBytes) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CUICEbyCombinedDesign: a preview of ", width, " x ",
                  height, " needs ", length, " bytes, more than a thumbnail holds");
        return {};
    }
    BTI::CByteArray bytes;
    // release() passes the buffer on, so the unique_ptr no longer frees it. The cast cannot cut
    // the length, which was checked above.
    bytes.assign(encoded.release(), static_cast<std::uint16_t>(length));
    return MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kThumbnailParameter, new PARI::CVariant(bytes)));
}

MMU::CRcPtr<PARI::CParameter> CUICEbyCombinedDesign::createDesignPreview(const MMU::CRcPtr<FSAI::IReader>& reader,
                                                                         const MMU::CRcPtr<PCC::CCatalogNode>& node, std::int32_t width,
                                                                         std::int32_t height, bool bmp)
{
    UEPI::IUepMGR* engine = UEPI::IUepMGR::getInstance();
    if (engine == nullptr || reader.isNull()) return {};
    // A temporary design outside the combination, freed on return, so a preview from a file leaves
    // the user's current work untouched.
    std::unique_ptr<UEPI::IDesign> design(engine->createDesign());
    if (design == nullptr) return {};
    design->load(*reader.get(), node.get(), 0);
    return renderPreview(width, height, design.get(), nullptr, bmp);
}

// Artistic view ----------------------------------------------------------------------------

CUICEbyCombinedDesign::CArtisticViewRedrawTimer::CArtisticViewRedrawTimer(CUICEbyCombinedDesign* owner) : m_owner(owner)
{
    QEL_ASSERT(owner != nullptr);
}

// Stopped here so that no expiry reaches an owner that is going away.
CUICEbyCombinedDesign::CArtisticViewRedrawTimer::~CArtisticViewRedrawTimer() { stop(); }

void CUICEbyCombinedDesign::CArtisticViewRedrawTimer::restart()
{
    // Stopping first makes the delay count from the latest change: changes at 0 and 500 ms lead to
    // one expiry at 1200 ms.
    stop();
    startOnce(kDelayMs);
}

void CUICEbyCombinedDesign::CArtisticViewRedrawTimer::receive(const MSGI::CMsgTimer&)
{
    // Switched on before the checks, so the view changes even if the export is skipped for want of
    // a hoop, a root design or a file factory.
    m_owner->setArtisticView(true);
    CUICEbyModelHoop* hoop = m_owner->getHoop();
    UEPI::IDesignSet* root = m_owner->getRootDesign();
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (hoop == nullptr || root == nullptr || files == nullptr) return;
    std::unique_ptr<FSAI::IWriter> writer(files->openWriter(kSvgFile, true));
    if (writer == nullptr) return;
    root->exportSvg(*writer, hoop->createOutlineIterator(30));
}

}  // namespace UICEby
