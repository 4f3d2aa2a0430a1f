// The small records of hoop geometry: points, lines and coloured line collections as the
// stored hoop data holds them, the half-plane of the inside test, and the rectangle and scale
// records of the embroidery screens. Coordinates are signed 16-bit design units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace HGD {

class CPoint : public SERI::IComplexType {
public:
    CPoint() = default;
    CPoint(std::int16_t x, std::int16_t y) : m_x(x), m_y(y) {}
    CPoint(const CPoint& other) : SERI::IComplexType(), m_x(other.m_x), m_y(other.m_y) {}
    CPoint& operator=(const CPoint& other)
    {
        set(other);
        return *this;
    }

    const char* getName() const override { return "CPoint"; }
    void serialize(SERI::ISerContext& c) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    std::int16_t getX() const { return m_x; }
    std::int16_t getY() const { return m_y; }
    void setX(std::int16_t x) { m_x = x; }
    void setY(std::int16_t y) { m_y = y; }
    void set(const CPoint& other)
    {
        m_x = other.m_x;
        m_y = other.m_y;
    }
    bool operator==(const CPoint& other) const { return m_x == other.m_x && m_y == other.m_y; }
    bool operator!=(const CPoint& other) const { return !(*this == other); }
    // Coordinate-wise, truncated to 16 bits.
    CPoint operator+(const CPoint& other) const;
    CPoint operator-(const CPoint& other) const;
    CPoint operator*(std::int32_t factor) const;
    // Truncating toward zero; a divisor of 0 gives (0, 0).
    CPoint operator/(std::int16_t divisor) const;
    // The smaller coordinate, X on a tie.
    std::int16_t getMinimum() const { return m_y < m_x ? m_y : m_x; }

private:
    std::uint16_t m_objectId = 0;
    std::int16_t m_x = 0;
    std::int16_t m_y = 0;
};

class CLine : public SERI::IComplexType {
public:
    CLine();
    CLine(const CPoint& start, const CPoint& end);
    ~CLine() override;
    CLine(const CLine&) = delete;
    CLine& operator=(const CLine&) = delete;

    const char* getName() const override { return "CLine"; }
    void serialize(SERI::ISerContext& c) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    CPoint getStartPoint() const { return *m_start; }
    CPoint getEndPoint() const { return *m_end; }

private:
    std::uint16_t m_objectId = 0;
    CPoint* m_start;
    CPoint* m_end;
};

// Lines of one colour; "Color" holds red in bits 0-7, green in 8-15 and blue in 16-23.
class CLineCollection : public SERI::IComplexType {
public:
    using CLines = std::vector<CLine*>;

    explicit CLineCollection(SERI::IComplexTypeFactory* factory) : m_factory(factory) {}
    ~CLineCollection() override;
    CLineCollection(const CLineCollection&) = delete;
    CLineCollection& operator=(const CLineCollection&) = delete;

    const char* getName() const override { return "CLineCollection"; }
    void serialize(SERI::ISerContext& c) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    std::uint32_t getColor() const { return m_color; }
    void setColor(std::uint32_t color) { m_color = color; }
    std::uint8_t getRed() const { return static_cast<std::uint8_t>(m_color & 0xFF); }
    std::uint8_t getGreen() const { return static_cast<std::uint8_t>((m_color >> 8) & 0xFF); }
    std::uint8_t getBlue() const { return static_cast<std::uint8_t>((m_color >> 16) & 0xFF); }
    CLines::const_iterator linesBegin() const { return m_lines.begin(); }
    CLines::const_iterator linesEnd() const { return m_lines.end(); }
    std::size_t lineCount() const { return m_lines.size(); }
    // Takes the line over.
    void addLine(CLine* line) { m_lines.push_back(line); }

private:
    std::uint16_t m_objectId = 0;
    std::uint32_t m_color = 0;
    CLines m_lines;
    SERI::IComplexTypeFactory* m_factory;
};

// The points (x, y) with limit >= a * x + b * y.
class CHalfPlane {
public:
    CHalfPlane(std::int32_t a, std::int32_t b, std::int32_t limit) : m_limit(limit), m_a(a), m_b(b) {}
    bool contains(std::int32_t x, std::int32_t y) const;
    std::int32_t getA() const { return m_a; }
    std::int32_t getB() const { return m_b; }
    std::int32_t getLimit() const { return m_limit; }

private:
    std::int32_t m_limit;
    std::int32_t m_a;
    std::int32_t m_b;
};

class CRect {
public:
    CRect() = default;
    void clear() { m_left = m_right = m_lowY = m_highY = 0; }
    void set(std::int32_t left, std::int32_t highY, std::int32_t right, std::int32_t lowY);
    std::int32_t getLeft() const { return m_left; }
    std::int32_t getRight() const { return m_right; }
    std::int32_t getLowY() const { return m_lowY; }
    std::int32_t getHighY() const { return m_highY; }
    std::int32_t getWidth() const { return m_right - m_left + 1; }
    std::int32_t getHeight() const { return m_highY - m_lowY + 1; }
    // Rounded down, also for negative sums.
    std::int32_t getCenterX() const;
    std::int32_t getCenterY() const;
    bool isEmpty() const { return m_left == 0 && m_right == 0 && m_lowY == 0 && m_highY == 0; }
    // Widens this rectangle over a non-empty other; a copy of the result.
    CRect unite(const CRect& other);
    void offset(std::int32_t dx, std::int32_t dy);
    // Shared edges overlap.
    bool overlaps(const CRect& other) const;

private:
    std::int32_t m_left = 0;
    std::int32_t m_right = 0;
    std::int32_t m_lowY = 0;
    std::int32_t m_highY = 0;
};

// Four values whose meaning the embroidery screens give them.
struct CScale {
    float values[4] = {8.0F, 0.0F, 1.0F, 0.0F};
};

}  // namespace HGD
