// Turns two-finger touch input into the kit's gesture messages. While two fingers are down
// the first clear movement decides the gesture: a change of their distance a zoom (42, 43 with
// the ratio of the distance to the previous one, 44), a turn a rotation (45, 46 with the angle
// turned since the previous message in degrees, counter-clockwise positive, 0 for the first
// two, 47), a movement of both a pan (48, 49, 50 with the distance between the fingers). Two
// fingers that lift soon without moving are a two-finger tap (51). Positions are client
// pixels, the middle between the fingers; user word 1 carries its movement since the last
// gesture message. One finger is left to the mouse (the host turns it into pointer input).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/peg/PegMessage.h"

namespace UUIWin32 {

class CGestureDecoder {
public:
    static constexpr double kMoveThreshold = 12.0;     // pixels
    static constexpr double kTurnThreshold = 12.0;     // degrees
    static constexpr std::uint32_t kTapTimeMs = 300;

    std::vector<PegMessage> fingerDown(std::int64_t finger, double x, double y, std::uint32_t timeMs);
    std::vector<PegMessage> fingerMotion(std::int64_t finger, double x, double y);
    std::vector<PegMessage> fingerUp(std::int64_t finger, double x, double y, std::uint32_t timeMs);

private:
    enum class Kind { None, Zoom, Rotate, Pan };
    struct Point {
        double x;
        double y;
    };
    // False when the finger is not down.
    bool moveFinger(std::int64_t finger, double x, double y);
    bool pair(Point& a, Point& b) const;
    PegMessage make(std::uint16_t type, const Point& a, const Point& b);
    void startPair();

    std::map<std::int64_t, Point> m_fingers;
    Kind m_kind = Kind::None;
    bool m_tapPossible = false;
    bool m_firstRotate = false;
    std::uint32_t m_pairStart = 0;
    double m_startDistance = 0;
    double m_startAngle = 0;
    Point m_startCentre{0, 0};
    double m_lastDistance = 0;
    double m_lastAngle = 0;
    Point m_lastCentre{0, 0};
};

}  // namespace UUIWin32
