// An embroidery hoop as the stored hoop data describes it: its extent and vertical offset,
// three marked points, its outline, drawing grid and cross-hair, and the inside test built
// from the outline (one half-plane per outline line, about the hoop's centre). A hoop is
// obtained only through getHoop, by hoop id, and shared through CRcPtr<CHoop>; CVavaDazo is
// the three-part hoop, whose parts are hoops of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/CRefCounted.h"
#include "interfaces/HGD/HoopGeometry.h"

namespace HGD {

class CHoop : public SERI::IComplexType, public SERI::IComplexTypeFactory, public MMU::CRefCounted {
public:
    // The answer of getHoopIdAt outside the hoop, and of getValidHoopId for an unknown id.
    static constexpr std::uint16_t kNoHoop = 1;
    static constexpr std::int32_t kConstraintScale = 1000;

    explicit CHoop(std::uint16_t hoopId);
    ~CHoop() override;
    CHoop(const CHoop&) = delete;
    CHoop& operator=(const CHoop&) = delete;

    // The shared hoop of the id, built and loaded at the first request; empty for an id that
    // is no hoop's and, each time it is asked, for a hoop whose stored data did not load
    // (reported to the exception manager as CQEL_DataNotFound).
    static MMU::CRcPtr<CHoop> getHoop(std::uint16_t hoopId);
    // Empties the hoop table (for tests; the table is released at exit).
    static void resetTable();
    // Whether the id is one of the 42 hoop ids.
    static bool isValidHoopId(std::uint16_t hoopId);

    const char* getName() const override { return "HoopData"; }
    void serialize(SERI::ISerContext& c) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // "CLine", "CPoint" and "CLineCollection"; none for any other name.
    SERI::IComplexType* create(const std::string& typeName) override;

    // Rebuilds the half-planes from the outline; false (and no half-plane) when an outline
    // line has two equal end points.
    virtual bool buildConstraints();
    virtual CPoint getBobbinChange() const { return *m_bobbinChange; }
    virtual CPoint getStartPoint() const { return *m_startPoint; }
    virtual std::uint16_t getHoopIdAt(std::int32_t x, std::int32_t y) const;
    std::uint16_t getHoopIdAt(const CPoint& point) const { return getHoopIdAt(point.getX(), point.getY()); }
    virtual std::int32_t getVerticalOffset() const { return m_verticalOffset; }
    virtual bool isInside(std::int32_t x, std::int32_t y) const;
    bool isInside(const CPoint& point) const { return isInside(point.getX(), point.getY()); }

    CPoint& getSize() const { return *m_size; }
    CPoint& getHoopCentre() const { return *m_hoopCentre; }
    CLineCollection& getOutline() const { return *m_outline; }
    CLineCollection& getGridVertical() const { return *m_gridVertical; }
    CLineCollection& getGridHorizontal() const { return *m_gridHorizontal; }
    CLineCollection& getCrossHair() const { return *m_crossHair; }
    void setVerticalOffset(std::int32_t offset) { m_verticalOffset = offset; }
    const std::vector<CHalfPlane>& getHalfPlanes() const { return m_halfPlanes; }
    // The object id when it is a hoop id, else kNoHoop.
    std::uint16_t getValidHoopId() const { return isValidHoopId(m_objectId) ? m_objectId : kNoHoop; }

protected:
    // The attributes of a plain hoop, in their order.
    void serializeHoop(SERI::ISerContext& c);

private:
    CPoint* m_size;
    std::int32_t m_verticalOffset = 0;
    CPoint* m_startPoint;
    CPoint* m_bobbinChange;
    CPoint* m_hoopCentre;
    CLineCollection* m_outline;
    CLineCollection* m_gridVertical;
    CLineCollection* m_gridHorizontal;
    CLineCollection* m_crossHair;
    std::uint16_t m_objectId = 1;
    std::vector<CHalfPlane> m_halfPlanes;
};

// The three-part hoop (ids 6, 106, 206, 306) with its lower, middle and upper part (7, 9 and
// 11 of the same variant).
class CVavaDazo : public CHoop {
public:
    // 106, 206 and 306 give their variant; any other id the parts of 6.
    explicit CVavaDazo(std::uint16_t threePartId);

    const char* getName() const override { return "VeskHoopData"; }
    void serialize(SERI::ISerContext& c) override;

    // The parts' half-planes, lower, middle, upper; the three-part hoop keeps none itself.
    bool buildConstraints() override;
    // The id of the first part (lower, middle, upper) that holds the point, else kNoHoop.
    std::uint16_t getHoopIdAt(std::int32_t x, std::int32_t y) const override;
    bool isInside(std::int32_t x, std::int32_t y) const override;

    MMU::CRcPtr<CHoop> getLowerHoop() const { return m_lower; }
    MMU::CRcPtr<CHoop> getMiddleHoop() const { return m_middle; }
    MMU::CRcPtr<CHoop> getUpperHoop() const { return m_upper; }

private:
    MMU::CRcPtr<CHoop> m_lower;
    MMU::CRcPtr<CHoop> m_middle;
    MMU::CRcPtr<CHoop> m_upper;
};

}  // namespace HGD
