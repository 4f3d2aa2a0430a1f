/*
 * Turns emulator items and hoop positions into a stitch list for the fabric widget, and pointer
 * input into drag messages and measuring points. Item observers hand their values over by index;
 * feed and hoop travel adds up until the needle goes down, when recordStitch stores it and starts
 * again from zero. Changes are announced through the model, whose painter then reads the state
 * back from the observer. Widgets can hold the actions and the model longer than the observer
 * lives, so its destructor cuts their back pointers.
 */
#include "ui/UICSim/CSimFabricObserver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/peg/PegFont.h"
#include "platform/peg/PegThing.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICSim {

namespace {

constexpr const char* kItemNames[] = {"FeedDogXPosition", "FeedDogYPosition", "FeedDogZPosition", "NeedleBar",
                                      "NeedlePosition",   "FabricPositionX",  "FabricPositionY"};
// These are positions in kItemNames, and the bound 7 in itemName is its length; all of them must
// change together.
constexpr std::int32_t kFeedX = 0, kFeedY = 1, kFeedZ = 2, kNeedleBar = 3, kNeedlePosition = 4, kFabricX = 5, kFabricY = 6;

bool s_darkStitches = true;
bool s_measuringOverlay = true;

// A coordinate as the kit takes it; values beyond its range (or not a number) land outside
// every widget.
int toPixel(float value)
{
    // Written as a negation so that NaN, which fails both comparisons, ends here too; converting
    // it to int would be undefined.
    if (!(value > -30000.0f && value < 30000.0f)) return -30000;
    return static_cast<int>(value);
}

}  // namespace

const char* CSimFabricObserver::itemName(std::int32_t index)
{
    return index >= 0 && index < 7 ? kItemNames[index] : "";
}

// Item observers

CSimFabricObserver::CPFEObserver::CPFEObserver(CSimFabricObserver* observer, std::int32_t index)
    : m_observer(observer), m_index(index), m_itemName(itemName(index))
{
    setItemId(m_itemName);
    observeItem(m_itemName, true);
}

CSimFabricObserver::CPFEObserver::~CPFEObserver()
{
    // Withdraws what the constructor registered, so the name must stay unchanged between the two.
    observeItem(m_itemName, false);
}

void CSimFabricObserver::CPFEObserver::receive(const PFEI::CMsgPFEItemInitialized& message)
{
    // Start messages are matched by name here, and one with a factor of exactly 0.0 leaves the
    // stored value alone.
    if (message.getItemId() != m_itemName || message.getFactor() == 0.0) return;
    m_observer->onItemInitialized(m_index, message.getValue());
}

void CSimFabricObserver::CPFEObserver::receive(const PFEI::CMsgPFEItemValueChanged& message)
{
    m_observer->onItemValue(m_index, message.getValue());
}

// Actions

void CSimFabricObserver::CActionLBPressed::onPosition(PegThing*, std::int32_t x, std::int32_t y)
{
    if (m_observer != nullptr) m_observer->onPointerDown(x, y);
}

void CSimFabricObserver::CActionLBReleased::onPosition(PegThing*, std::int32_t, std::int32_t)
{
    if (m_observer != nullptr) m_observer->onPointerUp();
}

void CSimFabricObserver::CActionPointerMoved::onPosition(PegThing*, std::int32_t x, std::int32_t y)
{
    if (m_observer != nullptr) m_observer->onPointerMove(x, y);
}

// The model

CSimFabricObserver::CFabric::~CFabric()
{
    // The painter is reference-counted and can outlive the model, so it must lose its plain
    // observer pointer first.
    if (!m_drawer.isNull()) m_drawer->forgetObserver();
}

void CSimFabricObserver::CFabric::setValue(float)
{
    if (m_observer != nullptr) m_observer->clear();
}

UIF::IUIFBitmapProvider* CSimFabricObserver::CFabric::getBitmapProvider()
{
    if (m_drawer.isNull()) m_drawer = new CDrawer(m_observer);
    return m_drawer.get();
}

void CSimFabricObserver::CFabric::forgetObserver()
{
    // Model and painter each hold a copy of the pointer, so both are cleared; setValue and
    // drawEmpty then do nothing.
    m_observer = nullptr;
    if (!m_drawer.isNull()) m_drawer->forgetObserver();
}

// The observer

CSimFabricObserver::CSimFabricObserver()
{
    for (const std::int32_t index : {kNeedleBar, kFeedZ, kFeedX, kFeedY, kNeedlePosition, kFabricX, kFabricY}) {
        m_items.push_back(std::make_unique<CPFEObserver>(this, index));
    }
    m_moved = new CActionPointerMoved(this);
    m_pressed = new CActionLBPressed(this);
    m_released = new CActionLBReleased(this);
}

CSimFabricObserver::~CSimFabricObserver()
{
    // Goes first: destroying the item observers ends their subscriptions before the members they
    // write to are taken apart.
    m_items.clear();
    // Actions and model kept by widgets reach no observer any more.
    m_pressed->m_observer = nullptr;
    m_released->m_observer = nullptr;
    m_moved->m_observer = nullptr;
    m_pressed = nullptr;
    m_released = nullptr;
    m_moved = nullptr;
    m_stitches.clear();
    if (!m_fabric.isNull()) m_fabric->forgetObserver();
    m_fabric = nullptr;
}

CSimFabricObserver::CFabric* CSimFabricObserver::getModelFabric()
{
    if (m_fabric.isNull()) m_fabric = new CFabric(this);
    return m_fabric.get();
}

void CSimFabricObserver::notifyModel()
{
    if (!m_fabric.isNull()) m_fabric->changed();
}

// Start values set the base for later differences without counting as travel or as a stitch. A
// feed that starts at 2.0 and then reports 2.5 has travelled 0.5, not 2.5.
void CSimFabricObserver::onItemInitialized(std::int32_t index, double value)
{
    switch (index) {
    case kFeedX: m_feedX = value; break;
    case kFeedY: m_feedY = value; break;
    case kFeedZ: m_feedZ = value; break;
    case kNeedleBar:
        m_needleDown = value <= 0.5;
        notifyModel();
        break;
    case kNeedlePosition:
        m_needlePosition = value;
        notifyModel();
        break;
    case kFabricX: m_fabricX = value; break;
    case kFabricY: m_fabricY = value; break;
    default: break;
    }
}

void CSimFabricObserver::onItemValue(std::int32_t index, double value)
{
    switch (index) {
    case kFeedX:
        // The feed carries the fabric only while its height is 0 or more, yet the position is
        // followed at any height. A stroke from 0 to 1 at height 1 adds 1; the return from 1 to 0
        // at height -1 adds nothing, and the next stroke starts from 0 again.
        if (m_feedZ >= 0.0) m_travelX += value - m_feedX;
        m_feedX = value;
        break;
    case kFeedY:
        if (m_feedZ >= 0.0) m_travelY += value - m_feedY;
        m_feedY = value;
        break;
    case kFeedZ: m_feedZ = static_cast<float>(value); break;
    case kNeedleBar: {
        const bool down = value <= 0.5;
        // Only a change of side counts: the values 0.9, 0.4, 0.2 record one stitch, at 0.4.
        if (down == m_needleDown) break;
        m_needleDown = down;
        if (down) recordStitch();
        notifyModel();
        break;
    }
    case kNeedlePosition:
        m_needlePosition = value;
        notifyModel();
        break;
    case kFabricX:
    case kFabricY: moveFabric(index, value); break;
    default: break;
    }
}

void CSimFabricObserver::moveFabric(std::int32_t index, double value)
{
    if (m_fabric.isNull()) return;
    double& position = index == kFabricX ? m_fabricX : m_fabricY;
    // Fabric positions are a thousandth of the stitch scale: a move of 0.002 gives d = 2.
    const float d = static_cast<float>((value - position) * 1000.0);
    if (m_stitches.empty()) {
        // With no stitch to shift, an entry with needle position 0 takes the move. The initialiser
        // order is dx, needle, dy.
        m_stitches.push_front(index == kFabricX ? CStitch{d, 0.0f, 0.0f} : CStitch{0.0f, 0.0f, d});
    } else if (index == kFabricX) {
        // The newest stitch's travel places all older ones, so growing it shifts them together on
        // the screen.
        m_stitches.front().dx += d;
    } else {
        m_stitches.front().dy += d;
    }
    notifyModel();
    // Stored last, since d above is measured from the old position.
    position = value;
}

void CSimFabricObserver::recordStitch()
{
    m_stitches.push_front(CStitch{static_cast<float>(m_travelX) + static_cast<float>(m_hoopTravelX), static_cast<float>(m_needlePosition),
                                  static_cast<float>(m_travelY) + static_cast<float>(m_hoopTravelY)});
    // The travel now belongs to the stored stitch; without the reset the next one would count it
    // again.
    m_travelX = m_travelY = m_hoopTravelX = m_hoopTravelY = 0.0;
    while (m_stitches.size() > kMaxStitches) m_stitches.pop_back();
}

void CSimFabricObserver::receive(const EBYI::CMsgEBYHoopStatus& message)
{
    const double hx = -(message.getPosInHoopX() / 10.0);
    const double hy = -(message.getPosInHoopY() / 10.0);
    // Only the change since the last message is travel. Positions 50 and then 30 give hx = -5 and
    // -3, which adds 2. The stored position begins at 0, so the first message adds its whole
    // offset.
    m_hoopTravelX += hx - m_hoopX;
    m_hoopX = hx;
    m_hoopTravelY += hy - m_hoopY;
    m_hoopY = hy;
    notifyModel();
}

void CSimFabricObserver::onPointerDown(std::int32_t x, std::int32_t y)
{
    if (m_fabric.isNull()) return;
    m_pointerDown = true;
    m_lastPointerX = x;
    m_lastPointerY = y;
    // The drag starts from the last reported fabric position, whatever an earlier drag had aimed
    // at.
    m_targetX = m_fabricX;
    m_targetY = m_fabricY;
    // Presses go round in three steps: the first sets the first point, the second fixes the
    // second, the third clears both. The coordinates 0, 0 stand for an unset point.
    if (!firstSet()) {
        m_secondFixed = false;
        m_firstX = x;
        m_firstY = y;
        return;
    }
    if (!m_secondFixed) {
        m_secondFixed = true;
        m_secondX = x;
        m_secondY = y;
    } else {
        m_secondFixed = false;
        m_firstX = m_firstY = m_secondX = m_secondY = 0;
    }
    notifyModel();
}

void CSimFabricObserver::onPointerUp()
{
    if (m_fabric.isNull()) return;
    m_pointerDown = false;
}

void CSimFabricObserver::onPointerMove(std::int32_t x, std::int32_t y)
{
    if (m_fabric.isNull()) return;
    if (m_pointerDown && isNeedleUp()) {
        // The target adds up every step, whether the emulator has answered the last one or not.
        m_targetX += (x - m_lastPointerX) * kDragFactor;
        // Screen y grows downwards, so the difference is reversed. A drag of 6 pixels adds 0.001,
        // which moveFabric turns into 1 stitch unit when the item reports it.
        m_targetY += (m_lastPointerY - y) * kDragFactor;
        send(std::string(kItemNames[kFabricX]), m_targetX);
        send(std::string(kItemNames[kFabricY]), m_targetY);
        m_lastPointerX = x;
        m_lastPointerY = y;
    }
    if (!m_pointerDown) {
        // Between the two clicks the second point follows the pointer, so the painter shows the
        // distance live.
        if (firstSet() && !m_secondFixed) {
            m_secondX = x;
            m_secondY = y;
            notifyModel();
        }
    } else if (!(x == m_firstX && y == m_firstY) && !(x == m_secondX && y == m_secondY)) {
        // A pressed pointer that has left both points is dragging, so the measurement is dropped;
        // a click that stays on its point keeps it.
        m_firstX = m_firstY = m_secondX = m_secondY = 0;
        m_secondFixed = false;
    }
}

void CSimFabricObserver::clear()
{
    // Travel gathered since the last stitch is kept and goes into the next one.
    m_stitches.clear();
    m_firstX = m_firstY = m_secondX = m_secondY = 0;
    m_secondFixed = false;
    notifyModel();
}

bool CSimFabricObserver::getMeasure(std::int32_t& firstX, std::int32_t& firstY, std::int32_t& secondX, std::int32_t& secondY) const
{
    // The points are handed out even when the result is false; the painter needs the first to
    // choose its prompt.
    firstX = m_firstX;
    firstY = m_firstY;
    secondX = m_secondX;
    secondY = m_secondY;
    return firstSet() && secondSet();
}

// The painter

void CSimFabricObserver::CFabric::CDrawer::setDarkStitches(bool on)
{
    s_darkStitches = on;
}

void CSimFabricObserver::CFabric::CDrawer::setMeasuringOverlay(bool on)
{
    s_measuringOverlay = on;
}

bool CSimFabricObserver::CFabric::CDrawer::hasDarkStitches()
{
    return s_darkStitches;
}

bool CSimFabricObserver::CFabric::CDrawer::hasMeasuringOverlay()
{
    return s_measuringOverlay;
}

void CSimFabricObserver::CFabric::CDrawer::drawEmpty(PegThing* thing)
{
    // The widget test must come before the cast below, which checks nothing itself.
    if (thing == nullptr || m_observer == nullptr || !UIF::CUIFWidget::isWidget(thing)) return;
    auto* widget = static_cast<UIF::CUIFWidget*>(thing);
    const PegRect& box = widget->mReal;
    const int h = box.wBottom - box.wTop + 1;
    // The needle's line lies a third of the height above the bottom: for rows 0 to 299, h is 300
    // and baseY 199.
    const int baseY = box.wBottom - h / 3;
    const float centreX = static_cast<float>(box.wLeft + box.wRight) / 2.0f;
    const float s = widget->getStep() > 0.0f ? widget->getStep() : kDefaultScale;
    const COLORVAL lineColour = s_darkStitches ? BLACK : WHITE;
    const COLORVAL pointColour = s_darkStitches ? WHITE : BLACK;
    const PegColor pointBrush(pointColour, pointColour, CF_FILL);

    const std::deque<CStitch>& stitches = m_observer->getStitches();
    float sumX = 0.0f, sumY = static_cast<float>(baseY), ax = 0.0f, ay = 0.0f;
    int px = 0, py = 0, newestX = 0, newestY = 0;
    bool first = true;
    for (const CStitch& stitch : stitches) {
        // Goes from the newest stitch back. A stitch's travel separates it from the one before, so
        // it is added one round later: at scale 9 a newest dx of 2 puts the next older stitch 18
        // pixels to the right, while the newest stays at the needle's line.
        sumX += ax;
        ax = s * stitch.dx;
        const int qx = toPixel(s * stitch.needle + centreX + sumX);
        sumY += ay;
        ay = -(s * stitch.dy);
        const int qy = toPixel(sumY);
        if (first) {
            newestX = qx;
            newestY = qy;
            first = false;
        } else if (box.Contains(px, py) || box.Contains(qx, qy)) {
            // A segment is drawn when at least one end lies in the widget. The point comes after
            // the line so that it stays visible on top.
            widget->Line(px, py, qx, qy, lineColour, 1);
            widget->Rectangle(PegRect(px, py, px, py), pointBrush, 1);
        }
        px = qx;
        py = qy;
    }
    const int nx = toPixel(s * m_observer->getNeedlePosition() + centreX);
    const int ny = baseY;
    // The newest stitch lies at the needle's height, so the thread runs level and shows how far
    // the needle has moved sideways since.
    if (!stitches.empty()) {
        widget->Line(newestX, newestY, nx, ny, kThreadColour, 1);
        widget->Rectangle(PegRect(newestX, newestY, newestX, newestY), pointBrush, 1);
    }
    if (m_observer->isNeedleUp()) {
        widget->drawScreenPrimitive(PegRect(nx - 4, ny - 4, nx + 4, ny + 4), PegColor(kMarkerFrameColour, kThreadColour, CF_FILL), 1);
    } else {
        widget->drawScreenPrimitive(PegRect(nx - 3, ny - 3, nx + 3, ny + 3), PegColor(BLACK, WHITE, CF_FILL), 1);
    }

    if (!s_measuringOverlay || !widget->StatusIs(0x100)) return;
    const PegPoint origin{static_cast<std::int16_t>(box.wLeft + 10), static_cast<std::int16_t>(box.wBottom - 20)};
    const PegColor text(kMeasureColour, kMeasureColour, CF_NONE);
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (m_observer->getMeasure(x1, y1, x2, y2)) {
        widget->Line(x1, y1, x2, y2, kMeasureColour, 1);
        char buffer[64];
        // Dividing pixels by the scale gives feed units again: 18 pixels at scale 9 read 2.00.
        std::snprintf(buffer, sizeof buffer, "dX=%.2f, dY=%.2f", std::abs(x1 - x2) / s, std::abs(y1 - y2) / s);
        widget->DrawText(origin, buffer, text, &PegFont16);
    } else if (x1 != 0 || y1 != 0) {
        widget->DrawText(origin, "Click next point", text, &PegFont16);
    } else {
        widget->DrawText(origin, "Click to measure", text, &PegFont16);
    }
}

}  // namespace UICSim
