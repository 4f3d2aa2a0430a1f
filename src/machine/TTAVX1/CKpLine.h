// The gain table of the tension calibration ("CKpLineCollection" of "CKpLine"): each line covers
// the error magnitudes from BeginX to EndX, both included, and gives the gain
// Slope x |e| + Offset there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace TTAVX1 {

class CKpLine : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "CKpLine";

    CKpLine() = default;
    CKpLine(double beginX, double endX, double slope, double offset)
        : m_beginX(beginX), m_endX(endX), m_slope(slope), m_offset(offset)
    {
    }

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 0; }
    void setObjectId(std::uint16_t) override {}

    bool covers(double magnitude) const { return m_beginX <= magnitude && magnitude <= m_endX; }
    double gainAt(double magnitude) const { return m_slope * magnitude + m_offset; }

private:
    double m_beginX = 0.0;
    double m_endX = 0.0;
    double m_slope = 0.0;
    double m_offset = 0.0;
};

class CKpLineCollection : public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    static constexpr const char* kClassName = "CKpLineCollection";

    CKpLineCollection() = default;
    ~CKpLineCollection() override;
    CKpLineCollection(const CKpLineCollection&) = delete;
    CKpLineCollection& operator=(const CKpLineCollection&) = delete;

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 0; }
    void setObjectId(std::uint16_t) override {}
    // Through the global factory, by class name.
    SERI::IComplexType* create(const std::string& typeName) override;

    // Null outside 0 to size - 1.
    const CKpLine* at(std::int32_t index) const;
    std::int32_t size() const { return static_cast<std::int32_t>(m_lines.size()); }
    // Takes the line.
    void add(CKpLine* line) { m_lines.push_back(line); }
    void clear();

private:
    std::vector<CKpLine*> m_lines;
};

}  // namespace TTAVX1
