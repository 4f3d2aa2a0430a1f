/*
 * Keeps the position of each finger that is down and derives gestures from the pair. The second
 * finger sets the baseline in startPair; fingerMotion compares against it until one gesture is
 * chosen in m_kind, then reports steps against the previous values. The choice holds until a
 * finger of the pair lifts, when fingerUp sends the matching end message or a tap. Callers must
 * send on all messages returned, in order, since one call can yield several.
 */
#include "ui/UUIWin32/CGestureDecoder.h"

#include <cmath>
#include <numbers>

namespace UUIWin32 {

namespace {

double distance(double ax, double ay, double bx, double by)
{
    return std::hypot(bx - ax, by - ay);
}

double degrees(double ax, double ay, double bx, double by)
{
    // Screen y runs down; counter-clockwise on screen is positive.
    return std::atan2(-(by - ay), bx - ax) * 180.0 / std::numbers::pi;
}

// Brings the difference into -180 to 180, so crossing the half-turn border is no jump: from 170 to
// -170 is -340, which becomes 20 degrees.
double turned(double from, double to)
{
    double d = to - from;
    while (d > 180.0) d -= 360.0;
    while (d < -180.0) d += 360.0;
    return d;
}

}  // namespace

// The map is ordered by finger id, so a and b keep their roles while the pair lasts; swapping them
// would turn the angle by 180 degrees.
bool CGestureDecoder::pair(Point& a, Point& b) const
{
    if (m_fingers.size() != 2) return false;
    a = m_fingers.begin()->second;
    b = std::next(m_fingers.begin())->second;
    return true;
}

void CGestureDecoder::startPair()
{
    Point a{0, 0};
    Point b{0, 0};
    pair(a, b);
    m_kind = Kind::None;
    m_startDistance = m_lastDistance = distance(a.x, a.y, b.x, b.y);
    m_startAngle = m_lastAngle = degrees(a.x, a.y, b.x, b.y);
    m_startCentre = m_lastCentre = Point{(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Takes the movement against m_lastCentre and then moves m_lastCentre on, so each call uses up the
// movement and must stand for a message that is really sent. The float value starts at 0 for
// callers that set none.
PegMessage CGestureDecoder::make(std::uint16_t type, const Point& a, const Point& b)
{
    const Point centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
    PegMessage mesg(type);
    mesg.Point = PegPoint{static_cast<std::int16_t>(std::lround(centre.x)), static_cast<std::int16_t>(std::lround(centre.y))};
    mesg.SetMovement(int(std::lround(centre.x - m_lastCentre.x)), int(std::lround(centre.y - m_lastCentre.y)));
    mesg.SetFloatData(0.0f);
    m_lastCentre = centre;
    return mesg;
}

std::vector<PegMessage> CGestureDecoder::fingerDown(std::int64_t finger, double x, double y, std::uint32_t timeMs)
{
    std::vector<PegMessage> out;
    // A third finger ends what two fingers did.
    if (m_fingers.size() == 2) out = fingerUp(std::next(m_fingers.begin())->first, x, y, timeMs);
    m_fingers[finger] = Point{x, y};
    // Also true after a third finger, as one of the old pair was just lifted: the new finger and
    // the remaining one start afresh.
    if (m_fingers.size() == 2) {
        startPair();
        m_pairStart = timeMs;
        m_tapPossible = true;
    }
    return out;
}

bool CGestureDecoder::moveFinger(std::int64_t finger, double x, double y)
{
    auto it = m_fingers.find(finger);
    if (it == m_fingers.end()) return false;
    it->second = Point{x, y};
    return true;
}

std::vector<PegMessage> CGestureDecoder::fingerMotion(std::int64_t finger, double x, double y)
{
    std::vector<PegMessage> out;
    Point a;
    Point b;
    if (!moveFinger(finger, x, y) || !pair(a, b)) return out;
    const double dist = distance(a.x, a.y, b.x, b.y);
    const double angle = degrees(a.x, a.y, b.x, b.y);
    const Point centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // Undecided motion is measured from the start of the pair, so slow movement adds up until it
    // passes a threshold. Distance is tested first, then turn, then pan, so a motion that passes
    // several at once becomes a zoom. A distance going from 100 to 113 changes by 13, over the
    // threshold of 12, and begins one.
    if (m_kind == Kind::None) {
        const double moved = distance(m_startCentre.x, m_startCentre.y, centre.x, centre.y);
        if (std::abs(dist - m_startDistance) > kMoveThreshold) {
            m_kind = Kind::Zoom;
            PegMessage begin = make(PM_ZOOM_BEGIN, a, b);
            begin.SetFloatData(1.0f);
            out.push_back(begin);
        } else if (std::abs(turned(m_startAngle, angle)) > kTurnThreshold) {
            m_kind = Kind::Rotate;
            m_firstRotate = true;
            out.push_back(make(PM_ROTATE_BEGIN, a, b));
        } else if (moved > kMoveThreshold) {
            m_kind = Kind::Pan;
            PegMessage begin = make(PM_PAN_BEGIN, a, b);
            begin.SetFloatData(static_cast<float>(dist));
            out.push_back(begin);
        }
        if (m_kind != Kind::None) {
            m_tapPossible = false;
            // The steps count from here, not from the start: after a zoom that began at 113, a
            // distance of 120 gives 120 / 113, about 1.06.
            m_lastDistance = dist;
            m_lastAngle = angle;
        }
        return out;
    }
    switch (m_kind) {
    case Kind::Zoom: {
        PegMessage mesg = make(PM_ZOOM, a, b);
        mesg.SetFloatData(m_lastDistance > 0 ? static_cast<float>(dist / m_lastDistance) : 1.0f);
        out.push_back(mesg);
        break;
    }
    case Kind::Rotate: {
        PegMessage mesg = make(PM_ROTATE, a, b);
        // The first rotation message carries 0, yet m_lastAngle still advances below, so the
        // second one holds only its own turn.
        mesg.SetFloatData(m_firstRotate ? 0.0f : static_cast<float>(turned(m_lastAngle, angle)));
        m_firstRotate = false;
        out.push_back(mesg);
        break;
    }
    case Kind::Pan: {
        PegMessage mesg = make(PM_PAN, a, b);
        mesg.SetFloatData(static_cast<float>(dist));
        out.push_back(mesg);
        break;
    }
    case Kind::None:
        break;
    }
    m_lastDistance = dist;
    m_lastAngle = angle;
    return out;
}

std::vector<PegMessage> CGestureDecoder::fingerUp(std::int64_t finger, double x, double y, std::uint32_t timeMs)
{
    std::vector<PegMessage> out;
    // Takes over the lifting position first, so the end message is computed from it; an unknown
    // finger yields nothing.
    if (!moveFinger(finger, x, y)) return out;
    Point a;
    Point b;
    if (pair(a, b)) {
        switch (m_kind) {
        case Kind::Zoom: {
            PegMessage end = make(PM_ZOOM_END, a, b);
            end.SetFloatData(1.0f);
            out.push_back(end);
            break;
        }
        case Kind::Rotate:
            out.push_back(make(PM_ROTATE_END, a, b));
            break;
        case Kind::Pan: {
            PegMessage end = make(PM_PAN_END, a, b);
            end.SetFloatData(static_cast<float>(distance(a.x, a.y, b.x, b.y)));
            out.push_back(end);
            break;
        }
        case Kind::None:
            // The unsigned difference stays right when the millisecond counter wraps; a pair held
            // for exactly 300 ms still counts as a tap.
            if (m_tapPossible && timeMs - m_pairStart <= kTapTimeMs) out.push_back(make(PM_TWO_FINGER_TAP, a, b));
            break;
        }
        m_kind = Kind::None;
        m_tapPossible = false;
    }
    m_fingers.erase(finger);
    return out;
}

}  // namespace UUIWin32
