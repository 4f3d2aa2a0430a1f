// The identity of an emulated I/O point: the name under which it is registered with the
// I/O-point manager ("PointId") and its description, both read from the point's attributes
// (Text); CNumericIOPoint adds the value range ("RangeMin", "RangeMax", UnsignedInteger). A
// point owns its identity; the identity withdraws the registration it made when it goes.
//
// pointValue is how every emulated input hands its value to a machine package: the double
// truncated toward zero, of which the low 32 bits count (2.9 reads 2, -2.9 reads -2,
// 4294967296 reads 0); a value that is not a number, or infinite, reads 0.
#pragma once

#include <cstdint>
#include <string>

namespace IOPI {
class IIOPoint;
}

namespace PFE {

class CExpression;

std::int32_t pointValue(double value);

class CIOPoint {
public:
    CIOPoint() = default;
    virtual ~CIOPoint();
    CIOPoint(const CIOPoint&) = delete;
    CIOPoint& operator=(const CIOPoint&) = delete;

    // PointId (unless preset) and Description from the expression's attributes.
    virtual void initFromExpression(CExpression& expression);
    // Presets the point id; the attribute "PointId" is then not read.
    void setPointId(const std::string& pointId) { m_pointId = pointId; }
    const std::string& getPointId() const { return m_pointId; }
    const std::string& getDescription() const { return m_description; }

    // Registers the point under the point id when there is an I/O-point manager. A name that
    // is taken already is reported at the expression and refused.
    void registerIOPoint(CExpression& expression, IOPI::IIOPoint* point);

private:
    std::string m_pointId;
    std::string m_description;
    IOPI::IIOPoint* m_registered = nullptr;
};

class CNumericIOPoint : public CIOPoint {
public:
    void initFromExpression(CExpression& expression) override;
    std::uint32_t getRangeMax() const { return m_rangeMax; }
    std::uint32_t getRangeMin() const { return m_rangeMin; }

private:
    std::uint32_t m_rangeMax = 1;
    std::uint32_t m_rangeMin = 0;
};

}  // namespace PFE
