/*
 * Turns a hoop's stored outline into a point-in-hoop test. Loading streams the points and line
 * collections, with the hoop itself as the factory for their elements. buildConstraints must run
 * afterwards, because the half-planes are derived and not streamed; until it succeeds, isInside
 * answers false. Both shift coordinates so that the hoop's centre is the origin. The three-part
 * hoop hands building and testing to its parts.
 */
#include "interfaces/HGD/CHoop.h"

#include <cmath>
#include <cstdlib>

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/Serialize.h"

namespace HGD {

namespace {

CPoint* newPoint()
{
    auto* point = new CPoint;
    QEL_ASSERT(point != nullptr);
    return point;
}

// Keeps the low 16 bits, read as signed, to fit CPoint's coordinates: 40000 becomes -25536.
std::int16_t wrapToShort(std::int32_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)));
}

}  // namespace

// The hoop owns these objects through raw pointers and deletes them itself. The collections only
// store the hoop pointer here and use it later, when their lines are streamed.
CHoop::CHoop(std::uint16_t hoopId)
    : m_size(newPoint()),
      m_startPoint(newPoint()),
      m_bobbinChange(newPoint()),
      m_hoopCentre(newPoint()),
      m_outline(new CLineCollection(this)),
      m_gridVertical(new CLineCollection(this)),
      m_gridHorizontal(new CLineCollection(this)),
      m_crossHair(new CLineCollection(this))
{
    m_objectId = hoopId;
}

CHoop::~CHoop()
{
    delete m_size;
    delete m_startPoint;
    delete m_bobbinChange;
    delete m_hoopCentre;
    delete m_outline;
    delete m_gridVertical;
    delete m_gridHorizontal;
    delete m_crossHair;
}

bool CHoop::isValidHoopId(std::uint16_t hoopId)
{
    if (hoopId == 1 || hoopId == 2) return true;
    if (hoopId > 315) return false;
    // The hundreds are a variant, so 4, 104, 204 and 304 all pass; 1 and 2 have no variants, so
    // 101 fails.
    switch (hoopId % 100) {
    case 4: case 5: case 6: case 7: case 9: case 10: case 11: case 13: case 14: case 15:
        return true;
    default:
        return false;
    }
}

void CHoop::serializeHoop(SERI::ISerContext& c)
{
    SERI::stream(c, "Size", *m_size);
    SERI::stream(c, "VerticalOffset", m_verticalOffset);
    SERI::stream(c, "StartPoint", *m_startPoint);
    SERI::stream(c, "BobbinChange", *m_bobbinChange);
    SERI::stream(c, "HoopCentre", *m_hoopCentre);
    SERI::stream(c, "Outline", *m_outline);
    SERI::stream(c, "GridVertical", *m_gridVertical);
    SERI::stream(c, "GridHorizontal", *m_gridHorizontal);
    SERI::stream(c, "CrossHair", *m_crossHair);
}

void CHoop::serialize(SERI::ISerContext& c) { serializeHoop(c); }

SERI::IComplexType* CHoop::create(const std::string& typeName)
{
    if (typeName == "CLine") return new CLine;
    if (typeName == "CPoint") return new CPoint;
    if (typeName == "CLineCollection") return new CLineCollection(this);
    return nullptr;
}

bool CHoop::buildConstraints()
{
    m_halfPlanes.clear();
    m_halfPlanes.reserve(m_outline->lineCount());
    // These halves must match those in isInside, or the outline would shift against the tested
    // point; a size of 1001 gives 500 in both.
    const std::int32_t halfX = m_size->getX() / 2;
    const std::int32_t halfY = m_size->getY() / 2 + m_verticalOffset;
    const std::int32_t k = kConstraintScale;
    for (auto it = m_outline->linesBegin(); it != m_outline->linesEnd(); ++it) {
        CPoint s = (*it)->getStartPoint();
        CPoint e = (*it)->getEndPoint();
        s = CPoint(wrapToShort(s.getX() - halfX), wrapToShort(s.getY() - halfY));
        e = CPoint(wrapToShort(e.getX() - halfX), wrapToShort(e.getY() - halfY));
        // Past this check the slanted case has neither dx nor dy equal to 0, so it can divide by
        // both.
        if (s == e) {
            m_halfPlanes.clear();
            return false;
        }
        std::int32_t a = 0;
        std::int32_t b = 0;
        std::int32_t limit = 0;
        // An axis-parallel line takes its side from its position: x = -50 gives a = -1000 and
        // limit 50000, which keeps x >= -50.
        if (s.getX() == e.getX()) {
            a = s.getX() >= 0 ? k : -k;
            limit = std::abs(static_cast<std::int32_t>(s.getX())) * k;
        } else if (s.getY() == e.getY()) {
            b = s.getY() >= 0 ? k : -k;
            limit = std::abs(static_cast<std::int32_t>(s.getY())) * k;
        } else {
            // (1/dx, -1/dy) is perpendicular to (dx, dy). From (0, 100) to (100, 0) it gives a = b
            // = 707 and limit 70710, so (50, 50) with 70700 is inside and (51, 50) with 71407 is
            // outside.
            const float dx = static_cast<float>(e.getX() - s.getX());
            const float dy = static_cast<float>(e.getY() - s.getY());
            const float p = 1.0F / dx;
            const float q = -1.0F / dy;
            const float n = std::sqrt(p * p + q * q);
            const float pn = p / n;
            const float qn = q / n;
            a = static_cast<std::int32_t>(pn * static_cast<float>(k));
            b = static_cast<std::int32_t>(qn * static_cast<float>(k));
            // Points the normal to the left of the way from start to end, so with Y upwards the
            // outline has to run clockwise for the centre to lie inside.
            if (pn * dy - qn * dx > 0.0F) {
                a = -a;
                b = -b;
            }
            const float distance = std::fabs(static_cast<float>(s.getX()) * pn + static_cast<float>(s.getY()) * qn);
            limit = static_cast<std::int32_t>(distance * static_cast<float>(k));
        }
        m_halfPlanes.emplace_back(a, b, limit);
    }
    return true;
}

bool CHoop::isInside(std::int32_t x, std::int32_t y) const
{
    // Without this check the loop would accept every point when there are no half-planes.
    if (m_halfPlanes.empty()) return false;
    const std::int32_t cx = x - m_size->getX() / 2;
    const std::int32_t cy = y - m_size->getY() / 2 - m_verticalOffset;
    for (const CHalfPlane& plane : m_halfPlanes) {
        if (!plane.contains(cx, cy)) return false;
    }
    return true;
}

std::uint16_t CHoop::getHoopIdAt(std::int32_t x, std::int32_t y) const
{
    return isInside(x, y) ? getValidHoopId() : kNoHoop;
}

namespace {

struct PartIds {
    std::uint16_t lower, middle, upper;
};

PartIds partsOf(std::uint16_t threePartId)
{
    switch (threePartId) {
    case 106: return {107, 109, 111};
    case 206: return {207, 209, 211};
    case 306: return {307, 309, 311};
    default: return {7, 9, 11};
    }
}

}  // namespace

// The parts are created directly: getHoop serves them from this family's slot, and the table
// constructs the family while holding its lock.
CVavaDazo::CVavaDazo(std::uint16_t threePartId) : CHoop(threePartId)
{
    const PartIds ids = partsOf(threePartId);
    m_lower = new CHoop(ids.lower);
    m_middle = new CHoop(ids.middle);
    m_upper = new CHoop(ids.upper);
}

void CVavaDazo::serialize(SERI::ISerContext& c)
{
    serializeHoop(c);
    SERI::stream(c, "MiddleHoop", *m_middle.get());
    SERI::stream(c, "UpperHoop", *m_upper.get());
    SERI::stream(c, "LowerHoop", *m_lower.get());
}

bool CVavaDazo::buildConstraints()
{
    // Each result is taken before they are combined, because a short-circuit would leave later
    // parts unbuilt after a failure.
    const bool lower = m_lower->buildConstraints();
    const bool middle = m_middle->buildConstraints();
    const bool upper = m_upper->buildConstraints();
    return lower && middle && upper;
}

std::uint16_t CVavaDazo::getHoopIdAt(std::int32_t x, std::int32_t y) const
{
    // The point goes unshifted to each part, which centres it by its own size and offset.
    for (const CHoop* part : {m_lower.get(), m_middle.get(), m_upper.get()}) {
        if (part->isInside(x, y)) return part->getValidHoopId();
    }
    return kNoHoop;
}

bool CVavaDazo::isInside(std::int32_t x, std::int32_t y) const
{
    return m_lower->isInside(x, y) || m_middle->isInside(x, y) || m_upper->isInside(x, y);
}

}  // namespace HGD
