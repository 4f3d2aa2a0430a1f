/*
 * Plots selected vector parameters on a panel. The constructor collects the matching parameters as
 * tracks, and setValue toggles one, which also starts or stops its subscription. A change only
 * notifies the tracker's observers; the values are read afresh when the panel draws through
 * CDrawer. Drawing takes two passes, first the common range of the enabled tracks, then the lines
 * and labels. Tracks and drawer are reference counted and may outlive the tracker, so they hold a
 * plain back pointer that the destructor clears.
 */
#include "ui/UICUtil/CUIParamTracker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParameter.h"
#include "platform/peg/PegFont.h"
#include "ui/UICUtil/ListIndex.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICUtil {

namespace {

constexpr std::int32_t kLastTrackedId = 706;
constexpr std::string_view kTrackPrefix = "TR_";

// The elements of the parameter's effective value as numbers; empty unless it is a long or a
// double vector.
std::vector<double> valuesOf(std::int32_t id)
{
    // Held for the whole function, because value points into the parameter; the caller gets a copy
    // of the elements.
    const MMU::CRcPtrConst<PARI::CParameter> parameter = PARI::CMsgPARParameterChanged::getLastParameter(id);
    if (parameter.isNull()) return {};
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr) return {};
    if (value->getType() == PARI::CVariant::DoubleVector) return value->getDoubleVector();
    if (value->getType() == PARI::CVariant::LongVector) {
        const std::vector<std::int32_t>& longs = value->getLongVector();
        return std::vector<double>(longs.begin(), longs.end());
    }
    return {};
}

// Truncated toward zero and kept within what a kit coordinate can hold.
int toCoordinate(double value)
{
    // Clamping leaves NaN as it is, and converting NaN to int is undefined. Other values are
    // limited first: 40000.7 gives 32767 and -3.9 gives -3.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, -32768.0, 32767.0));
}

}  // namespace

UIF::CUIFColor CUIParamTracker::colorOf(std::int32_t id)
{
    static constexpr std::uint8_t table[5][3] = {{255, 0, 0}, {0, 0, 255}, {0, 0, 0}, {0, 200, 0}, {0, 130, 130}};
    // The remainder of a negative id is negative in C++, so 5 is added and the remainder taken
    // again: -1 gives row 4, 706 gives row 1.
    const std::uint8_t* rgb = table[((id % 5) + 5) % 5];
    return UIF::CUIFColor(rgb[0], rgb[1], rgb[2], 0);
}

CUIParamTracker::CTrack::CTrack(std::int32_t id, UIF::CUIFColor colour, CUIParamTracker* tracker)
    : m_colour(colour), m_id(id), m_name(PARI::CParamInfo::getName(id)), m_tracker(tracker)
{
}

UIF::IUIFTextProvider* CUIParamTracker::CTrack::getValueTextProvider()
{
    if (m_provider.isNull()) m_provider = new UIF::CUIFSimpleTextProvider(m_name.c_str(), false);
    return m_provider.get();
}

void CUIParamTracker::CTrack::setEnabled(bool enabled)
{
    m_enabled = enabled;
    subscribe(m_id, enabled);
}

void CUIParamTracker::CTrack::receive(const PARI::CMsgPARParameterChanged&)
{
    // The flag is tested as well as the subscription, so a change delivered after switching off
    // causes no redraw.
    if (m_enabled && m_tracker != nullptr) m_tracker->notifyAll();
}

void CUIParamTracker::CTrack::getRange(double& min, double& max) const
{
    const std::vector<double> values = valuesOf(m_id);
    if (values.size() < 2) return;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // The range only grows from the caller's 0 and 1, so max - min stays at least 1 and draw can
    // divide by it. Values from -3 to 7 give -3..7; values from 0.2 to 0.5 leave 0..1.
    min = std::min(min, *low);
    max = std::max(max, *high);
}

void CUIParamTracker::CTrack::draw(UIF::CUIFWidget* widget, std::int32_t i, double min, double max)
{
    const std::vector<double> values = valuesOf(m_id);
    // Two values are the least that make a line, and the test keeps the divisor of xStep above
    // zero.
    if (values.size() < 2) return;
    const PegRect& box = widget->mReal;
    const int left = box.wLeft + kInsetSide;
    const int top = box.wTop + kInsetTop;
    const int right = box.wRight - kInsetSide;
    const int bottom = box.wBottom - kInsetSide;
    // In a box 230 wide starting at 0, the plot runs from 15 to 215, so five values lie 50 apart.
    const double xStep = double(right - left) / double(values.size() - 1);
    const double yScale = double(bottom - top) / (max - min);
    const COLORVAL colour = m_colour.getValue() & PegRGBMask;
    int lastX = 0;
    int lastY = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
        const int x = std::clamp(toCoordinate(left + double(k) * xStep), left, right);
        // Screen y grows downward, so the value is subtracted from the bottom edge. With bottom
        // 185, top 30 and range 0..10, one unit is 15.5 high and the value 4 lies at 123.
        const int y = toCoordinate(bottom - (values[k] - min) * yScale);
        // The first point only sets the start of the line.
        if (k > 0) widget->Line(lastX, lastY, x, y, colour, 1);
        lastX = x;
        lastY = y;
    }
    char label[160];
    // A long name is cut to fit the buffer, terminator included.
    std::snprintf(label, sizeof label, "%s (%.1f..%.1f)", m_name.c_str(), min, max);
    const PegFont* font = &PegFont13;
    const std::int32_t width = PegThing::TextWidth(label, font);
    const std::int32_t height = PegThing::TextHeight(label, font);
    // Labels stack downward by i: with height 16, the third label (i = 2) starts 36 below the top
    // edge.
    widget->drawBitmapText(PegPoint{static_cast<std::int16_t>(box.wRight - width - kLabelMargin),
                                    static_cast<std::int16_t>(box.wTop + i * height + kLabelMargin)},
                           label, m_colour, font);
}

void CUIParamTracker::CDrawer::drawEmpty(PegThing* thing)
{
    if (m_tracker != nullptr && UIF::CUIFWidget::isWidget(thing)) m_tracker->drawTracks(static_cast<UIF::CUIFWidget*>(thing));
}

CUIParamTracker::CUIParamTracker()
{
    // The scan goes by ascending id, which fixes the track indexes that setValue and getItemModel
    // use.
    for (std::int32_t id = 0; id <= kLastTrackedId; ++id) {
        const std::uint32_t type = PARI::CParamInfo::getType(id);
        if (type != PARI::CVariant::DoubleVector && type != PARI::CVariant::LongVector) continue;
        if (std::string_view(PARI::CParamInfo::getName(id)).substr(0, kTrackPrefix.size()) != kTrackPrefix) continue;
        m_tracks.emplace_back(new CTrack(id, colorOf(id), this));
    }
}

CUIParamTracker::~CUIParamTracker()
{
    // The back pointers are cleared before the references are dropped, as a widget may still hold
    // the drawer or a track. Each track is also switched off, which ends its subscription.
    if (!m_drawer.isNull()) m_drawer->clearTracker();
    m_drawer = nullptr;
    for (const MMU::CRcPtr<CTrack>& track : m_tracks) {
        track->setEnabled(false);
        track->clearTracker();
    }
    m_tracks.clear();
}

UIF::IUIFBitmapProvider* CUIParamTracker::getBitmapProvider()
{
    if (m_drawer.isNull()) m_drawer = new CDrawer(this);
    return m_drawer.get();
}

UIF::CUIFPresentationModel* CUIParamTracker::getItemModel(float value)
{
    return entryAt(m_tracks, value);
}

void CUIParamTracker::setValue(float value)
{
    if (CTrack* track = entryAt(m_tracks, value)) track->setEnabled(!track->isEnabledTrack());
    // Observers are notified even when the index has no track.
    notifyAll();
}

void CUIParamTracker::drawTracks(UIF::CUIFWidget* widget)
{
    if (widget == nullptr || widget->getKind() != UIF::CUIFWidget::kPanel) return;
    double min = 0.0;
    double max = 1.0;
    // The range must be complete before the first line is drawn, or the tracks would be scaled
    // differently.
    for (const MMU::CRcPtr<CTrack>& track : m_tracks) {
        if (track->isEnabledTrack()) track->getRange(min, max);
    }
    std::int32_t i = 0;
    for (const MMU::CRcPtr<CTrack>& track : m_tracks) {
        // i counts enabled tracks only, so labels leave no gaps for disabled ones.
        if (track->isEnabledTrack()) track->draw(widget, i++, min, max);
    }
}

}  // namespace UICUtil
