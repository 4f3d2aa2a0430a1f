/*
 * Owns the tracks, gives them a common time axis and turns their samples into repaints at a
 * limited rate. A sample sets the dirty flag, the timer turns that into one notification, and a
 * widget drawing through the painter ends in drawAll, which passes the shared range to each
 * visible track. User input comes in through setValue. Tracks and painter point back to the
 * manager without owning it, so the destructor clears those pointers before letting go.
 */
#include "ui/UICSim/CUICSimTrackMgr.h"

#include <cmath>

#include "ui/UIF/CUIFWidget.h"

namespace UICSim {

namespace {

struct TrackDescription {
    const char* label;
    const char* item;
    bool angular;
    std::uint8_t red, green, blue;
    double minimum, maximum;
};

// The order here fixes each track's index for getItemModel and setValue, and the order of the
// labels. Minimum and maximum must differ, because draw divides by their difference.
constexpr TrackDescription kTrackTable[] = {
    {"Wheel", "Handwheel", true, 0, 0, 0, -1.0, 1.0},
    {"CNS", "CNSWheel", false, 210, 210, 0, -1.0, 1.0},
    {"TTA", "TTAMotorAxis", false, 255, 0, 255, -32.0 / 9.0, 101.0 / 12.0},
    {"NBC", "doNbcMagnet", false, 0, 128, 0, 0.0, 1.0},
    {"NPX", "NPXMotorAxis", false, 255, 0, 0, -25.0 / 96.0, 25.0 / 96.0},
    {"FFY", "FFYMotorAxis", false, 0, 0, 255, -5.0 / 16.0, 5.0 / 16.0},
    {"FFX", "FFXMotorAxis", false, 120, 200, 200, -25.0 / 96.0, 25.0 / 96.0},
    {"UFY", "UFYMotorAxis", false, 0, 120, 100, -25.0 / 48.0, 25.0 / 48.0},
    {"Brake", "doMainMotorBrake", false, 240, 130, 0, 0.0, 1.0},
    {"Speed", "MainDriveSpeed", false, 0, 110, 255, 0.0, 1300.0},
};

}  // namespace

CUICSimTrackMgr::CUICSimTrackMgr()
{
    for (const TrackDescription& d : kTrackTable) {
        addTrack(new CTrack(d.item, d.angular, UIF::CUIFColor(d.red, d.green, d.blue, 0), d.label, this, d.minimum, d.maximum));
    }
    startPeriodic(kRepaintMs);
}

CUICSimTrackMgr::~CUICSimTrackMgr()
{
    leaveAll();
    stop();
    if (!m_painter.isNull()) m_painter->forgetManager();
    m_painter = nullptr;
    for (const MMU::CRcPtr<CTrack>& track : m_tracks) track->forgetManager();
    m_tracks.clear();
}

void CUICSimTrackMgr::addTrack(CTrack* track)
{
    m_tracks.emplace_back(track);
}

UIF::IUIFBitmapProvider* CUICSimTrackMgr::getBitmapProvider()
{
    if (m_painter.isNull()) m_painter = new CDrawer(this);
    return m_painter.get();
}

CUICSimTrackMgr::CTrack* CUICSimTrackMgr::trackAt(float value) const
{
    // NaN fails both tests.
    if (!(value > -1.0f && value < static_cast<float>(m_tracks.size()))) return nullptr;
    // Truncation goes towards zero, so 2.7 gives row 2 and -0.5 gives row 0.
    return m_tracks[static_cast<std::size_t>(std::trunc(value))].get();
}

UIF::CUIFPresentationModel* CUICSimTrackMgr::getItemModel(float value)
{
    return trackAt(value);
}

void CUICSimTrackMgr::setValue(float value)
{
    // Negative values must be caught first, since trackAt would take -0.5 for the first track.
    if (value < 0.0f) {
        toggleHistory();
    } else if (CTrack* track = trackAt(value)) {
        track->setTrackVisible(!track->isTrackVisible());
    }
    notifyAll();
}

void CUICSimTrackMgr::toggleHistory()
{
    if (m_trimmed) {
        trimAll(0);
    } else {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        // Times from 1000 to 9000 give a cut at 5000; times from 1000 to 3000 give 1000, which
        // drops no sample.
        if (getTimeRange(first, last)) {
            // The last 4 s, but never a time before the oldest sample (a clock still below 4 s).
            const std::uint32_t cut = last - first > kHistoryCutMs ? last - kHistoryCutMs : first;
            // A cut at 0 drops nothing; trim would take 0 for "only the newest".
            if (cut != 0) trimAll(cut);
        }
    }
    // Flips even when nothing was cut, so the next toggle still reduces each track to its newest
    // sample.
    m_trimmed = !m_trimmed;
}

void CUICSimTrackMgr::onTimer()
{
    // However many samples arrive between two ticks, they cost one notification.
    if (!m_dirty) return;
    notifyAll();
    m_dirty = false;
}

bool CUICSimTrackMgr::getTimeRange(std::uint32_t& first, std::uint32_t& last) const
{
    bool found = false;
    // Hidden tracks count too, so showing or hiding one does not rescale the time axis.
    for (const MMU::CRcPtr<CTrack>& track : m_tracks) {
        std::uint32_t oldest = 0;
        std::uint32_t newest = 0;
        if (!track->getTimeRange(oldest, newest)) continue;
        // The first track with samples overwrites whatever the caller passed in; a starting 0
        // would otherwise win as the oldest time.
        if (!found || oldest < first) first = oldest;
        if (!found || newest > last) last = newest;
        found = true;
    }
    return found;
}

void CUICSimTrackMgr::trimAll(std::uint32_t time)
{
    for (const MMU::CRcPtr<CTrack>& track : m_tracks) track->trim(time);
    notifyAll();
}

void CUICSimTrackMgr::drawAll(UIF::CUIFWidget* widget)
{
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    if (!getTimeRange(first, last)) first = last = 0;
    std::int32_t row = 0;
    for (const MMU::CRcPtr<CTrack>& track : m_tracks) {
        // The row advances for visible tracks only, which leaves no gaps between the labels.
        if (track->isTrackVisible()) track->draw(widget, first, last, row++);
    }
}

void CUICSimTrackMgr::CDrawer::drawEmpty(PegThing* thing)
{
    // The type check has to come before the cast, as any PegThing may be passed in.
    if (m_manager != nullptr && UIF::CUIFWidget::isWidget(thing)) m_manager->drawAll(static_cast<UIF::CUIFWidget*>(thing));
}

}  // namespace UICSim
