/*
 * Implements the 16-bit point arithmetic, the streaming and ownership of lines, the half-plane
 * test and the rectangle operations. Point results wrap to 16 bits, while half-planes and
 * rectangles work in 32 bits. Lines own their two points and collections own their lines.
 */
#include "interfaces/HGD/HoopGeometry.h"

#include "serialisation/SERI/Serialize.h"

namespace HGD {

namespace {

std::int16_t low16(std::int32_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)));
}

// Halves in 64 bits so that the sum cannot overflow, and rounds down: -3 gives -2, where plain
// division would give -1.
std::int32_t floorHalf(std::int32_t a, std::int32_t b)
{
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(sum >= 0 ? sum / 2 : -((-sum + 1) / 2));
}

}  // namespace

void CPoint::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "X", m_x);
    SERI::stream(c, "Y", m_y);
}

CPoint CPoint::operator+(const CPoint& other) const { return {low16(m_x + other.m_x), low16(m_y + other.m_y)}; }

CPoint CPoint::operator-(const CPoint& other) const { return {low16(m_x - other.m_x), low16(m_y - other.m_y)}; }

CPoint CPoint::operator*(std::int32_t factor) const
{
    // Multiplies unsigned so that overflow wraps: 20000 times 2 is 40000, stored as -25536.
    const auto times = [&](std::int16_t v) {
        return low16(static_cast<std::int32_t>(static_cast<std::uint32_t>(v) * static_cast<std::uint32_t>(factor)));
    };
    return {times(m_x), times(m_y)};
}

CPoint CPoint::operator/(std::int16_t divisor) const
{
    // Dividing -32768 by -1 gives 32768, which wraps back to -32768.
    if (divisor == 0) return {};
    return {low16(m_x / divisor), low16(m_y / divisor)};
}

CLine::CLine() : m_start(new CPoint), m_end(new CPoint) {}

CLine::CLine(const CPoint& start, const CPoint& end) : m_start(new CPoint(start)), m_end(new CPoint(end)) {}

CLine::~CLine()
{
    delete m_start;
    delete m_end;
}

void CLine::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "StartPoint", *m_start);
    SERI::stream(c, "EndPoint", *m_end);
}

CLineCollection::~CLineCollection()
{
    for (CLine* line : m_lines) delete line;
}

// The factory is dereferenced here and is not owned, so it must be set and must outlive the
// collection's streaming.
void CLineCollection::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Color", m_color);
    SERI::stream(c, "Lines", m_lines, *m_factory);
}

bool CHalfPlane::contains(std::int32_t x, std::int32_t y) const
{
    // 32-bit arithmetic that wraps as the original does.
    const auto product = [](std::int32_t f, std::int32_t v) {
        return static_cast<std::uint32_t>(f) * static_cast<std::uint32_t>(v);
    };
    const std::int32_t sum = static_cast<std::int32_t>(product(m_a, x) + product(m_b, y));
    // A point on the line counts as inside: with a = 1000, b = 0 and limit 50000, x = 50 passes
    // and 51 fails.
    return m_limit >= sum;
}

// The edges are stored unsorted, so the caller must pass left <= right and lowY <= highY.
void CRect::set(std::int32_t left, std::int32_t highY, std::int32_t right, std::int32_t lowY)
{
    m_left = left;
    m_highY = highY;
    m_right = right;
    m_lowY = lowY;
}

std::int32_t CRect::getCenterX() const { return floorHalf(m_left, m_right); }

std::int32_t CRect::getCenterY() const { return floorHalf(m_lowY, m_highY); }

CRect CRect::unite(const CRect& other)
{
    // The zeros of an empty rectangle would otherwise pull the edges towards 0.
    if (!other.isEmpty()) {
        if (other.m_left < m_left) m_left = other.m_left;
        if (other.m_lowY < m_lowY) m_lowY = other.m_lowY;
        if (other.m_right > m_right) m_right = other.m_right;
        if (other.m_highY > m_highY) m_highY = other.m_highY;
    }
    return *this;
}

void CRect::offset(std::int32_t dx, std::int32_t dy)
{
    m_left += dx;
    m_right += dx;
    m_lowY += dy;
    m_highY += dy;
}

bool CRect::overlaps(const CRect& other) const
{
    // Two rectangles are apart only if one ends before the other begins on some axis; right 10
    // meets left 10 but not 11.
    return !(other.m_right < m_left || other.m_left > m_right || other.m_highY < m_lowY || other.m_lowY > m_highY);
}

}  // namespace HGD
