/*
 * Records one emulator item as a queue of pooled samples and draws it as a curve scaled to a
 * widget. Messages feed addSample, which marks the manager dirty; the repaint later reaches draw
 * with a time range shared by all tracks, so the curves line up. The queue owns its samples
 * through plain pointers, and each removal goes through dropOldest, which also deletes.
 */
#include <algorithm>
#include <cmath>

#include "framework/TCSI/Assertion.h"
#include "platform/Registry.h"
#include "platform/peg/PegFont.h"
#include "ui/UICSim/CUICSimTrackMgr.h"
#include "ui/UICSim/SinCos.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICSim {

namespace {

// The pixel coordinate of a computed position, truncated; a value that is not a number (an
// emulator item can report anything) gives the fallback, a huge one the kit's limit.
int trackPixelOf(double position, int fallback)
{
    // Tested first because clamp lets NaN through, and converting NaN to int is undefined.
    if (std::isnan(position)) return fallback;
    return static_cast<int>(std::trunc(std::clamp(position, -30000.0, 30000.0)));
}

// The stored visibility: 0 or 1 as a 32-bit value; anything else gives the default.
bool readTrackVisibility(const std::string& key, bool fallback)
{
    host::Registry& registry = host::currentUserRegistry();
    if (!registry.createKey(key)) return fallback;
    const std::optional<std::uint32_t> stored = registry.readValue32(key, CUICSimTrackMgr::kVisibleValue);
    if (!stored || *stored > 1) return fallback;
    return *stored == 1;
}

}  // namespace

MMU::CUntypedMemPool& CUICSimTrackMgr::CTrack::CHistory::getPool()
{
    // Made on first use and never destroyed, so tracks that end during program shutdown can still
    // give their blocks back.
    static MMU::CUntypedMemPool* const pool = new MMU::CUntypedMemPool(kPoolBlocks, sizeof(CHistory), "Simulation CTrack::CHistory");
    return *pool;
}

void* CUICSimTrackMgr::CTrack::CHistory::operator new(std::size_t size)
{
    // Blocks are exactly one CHistory in size, so a larger derived type would not fit.
    QEL_ASSERT(size == sizeof(CHistory));
    return getPool().allocate();
}

void CUICSimTrackMgr::CTrack::CHistory::operator delete(void* block)
{
    getPool().free(block);
}

CUICSimTrackMgr::CTrack::CTrack(const std::string& itemName, bool angular, const UIF::CUIFColor& colour, const std::string& label,
                                CUICSimTrackMgr* manager, double minimum, double maximum)
    : m_colour(colour), m_angular(angular), m_visible(readTrackVisibility(registryKey(label), angular)), m_itemName(itemName),
      m_maximum(maximum), m_minimum(minimum), m_label(label), m_manager(manager)
{
    setItemId(itemName);
    observeItem(itemName, true);
}

CUICSimTrackMgr::CTrack::~CTrack()
{
    // Receiving ends before the queue is emptied, so that no late message adds a sample nobody
    // would delete.
    leaveAll();
    clearHistory();
}

UIF::IUIFTextProvider* CUICSimTrackMgr::CTrack::getValueTextProvider()
{
    if (m_labelText.isNull()) m_labelText = new UIF::CUIFSimpleTextProvider(m_label.c_str(), false);
    return m_labelText.get();
}

void CUICSimTrackMgr::CTrack::onItemValueChanged(const PFEI::CMsgPFEItemValueChanged& message)
{
    addSample(message.getValue(), message.getTimestamp());
}

void CUICSimTrackMgr::CTrack::onItemInitialized(const PFEI::CMsgPFEItemInitialized& message)
{
    if (message.getFactor() == 0.0 || message.getItemId() != m_itemName) return;
    // A description's sample is stamped with the current tick count, whereas value changes bring
    // their own time.
    addSample(message.getValue(), PFEI::tickCount());
}

void CUICSimTrackMgr::CTrack::dropOldest()
{
    delete m_samples.front();
    m_samples.pop_front();
}

void CUICSimTrackMgr::CTrack::addSample(double value, std::uint32_t time)
{
    // The oldest goes first, so that ten full tracks never take more than the pool holds.
    if (m_samples.size() >= kMaxSamples) dropOldest();
    m_samples.push_back(new CHistory{time, value});
    // Hidden tracks go on recording but cause no repaint, so their curve is complete when they are
    // shown again.
    if (m_visible && m_manager != nullptr) m_manager->setDirty();
}

void CUICSimTrackMgr::CTrack::trim(std::uint32_t time)
{
    if (time == 0) {
        if (m_samples.empty()) return;
        // Copied out first, because clearHistory deletes the sample it comes from.
        const double newest = m_samples.back()->value;
        clearHistory();
        m_samples.push_back(new CHistory{PFEI::tickCount(), newest});
        return;
    }
    while (m_samples.size() >= 2 && m_samples.front()->time < time) dropOldest();
    // This also moves a track that held one sample all along, so a quiet item does not stretch the
    // shared time range far into the past.
    if (m_samples.size() == 1) m_samples.front()->time = PFEI::tickCount();
}

void CUICSimTrackMgr::CTrack::clearHistory()
{
    while (!m_samples.empty()) dropOldest();
}

bool CUICSimTrackMgr::CTrack::getTimeRange(std::uint32_t& oldest, std::uint32_t& newest) const
{
    if (m_samples.empty()) return false;
    oldest = m_samples.front()->time;
    newest = m_samples.back()->time;
    return true;
}

// Does not notify; the manager's setValue does so after the call. The new state holds for this run
// even if the registry key cannot be opened.
void CUICSimTrackMgr::CTrack::setTrackVisible(bool visible)
{
    m_visible = visible;
    host::Registry& registry = host::currentUserRegistry();
    const std::string key = registryKey(m_label);
    if (registry.createKey(key)) registry.writeValue32(key, kVisibleValue, visible ? 1 : 0);
}

void CUICSimTrackMgr::CTrack::draw(UIF::CUIFWidget* widget, std::uint32_t first, std::uint32_t last, std::int32_t row)
{
    const PegRect& box = widget->mReal;
    const int left = box.wLeft + 8;
    const int top = box.wTop + 8;
    const int right = box.wRight - 60;
    const int bottom = box.wBottom - 8;
    const int mid = (top + bottom) / 2;
    // All samples at one time stamp: every point at the left edge.
    const double sx = last != first ? double(right - left) / double(last - first) : 0.0;
    // Pixels per unit of value, so the maximum must differ from the minimum. A range of -1 to 1
    // over 100 pixels gives 50.
    const double sy = double(bottom - top) / (m_maximum - m_minimum);
    const COLORVAL colour = m_colour.getValue() & PegRGBMask;

    int px = left;
    // The curve starts at mid height, so a track without samples shows as a level line.
    int py = mid;
    const CHistory* previous = nullptr;
    for (const CHistory* sample : m_samples) {
        // A sample before the range draws nothing, but its height is still kept in py, so the
        // curve enters at the left edge on the right level.
        const bool inRange = sample->time >= first;
        const double offset = inRange ? double(sample->time - first) * sx : 0.0;
        const int x = std::clamp(trackPixelOf(left + offset, left), left, right);
        int y = 0;
        if (m_angular) {
            std::int16_t s = 0;
            // The height follows the sine of the angle, with s taken as 1024 times the sine. For a
            // range of -1 to 1, value 0.5 gives 90 degrees and the top, 0.25 gives the middle, and
            // 0 and 1 both give the bottom, so a full turn wraps without a jump.
            getSinCos(degreesToAngle((sample->value - 0.5) * 360.0 + 90.0), &s, nullptr);
            y = trackPixelOf(mid - s * sy / 1024.0, mid);
        } else {
            y = trackPixelOf(bottom - (sample->value - m_minimum) * sy, bottom);
        }
        // Each further visible track sits one pixel lower, which keeps curves of equal height
        // apart.
        y += row;
        if (inRange) {
            // Samples whose time steps back are not joined and take the step form below.
            const bool joined = m_angular && previous != nullptr && sample->time >= previous->time &&
                                sample->time - previous->time < kJoinMs;
            if (joined) {
                if (x != px || y != py) widget->Line(px, py, x, y, colour, 1);
            } else {
                // The old level is held until the new sample's time and then jumps, since no
                // change was reported in between.
                widget->Line(px, py, x, py, colour, 1);
                widget->Line(x, py, x, y, colour, 1);
            }
        }
        px = x;
        py = y;
        previous = sample;
    }
    // Holds the last level 15 pixels beyond the plotting area, towards the label.
    widget->Line(px, py, box.wRight - 45, py, colour, 1);

    const PegFont* font = &PegFont13;
    const int width = PegThing::TextWidth(m_label.c_str(), font);
    const int height = PegThing::TextHeight(m_label.c_str(), font);
    // Labels are right-aligned and stacked by row, one text height apart.
    widget->drawBitmapText(PegPoint{static_cast<std::int16_t>(box.wRight - width - 4), static_cast<std::int16_t>(box.wTop + row * height)},
                           m_label.c_str(), m_colour, font);
}

}  // namespace UICSim
