// The calculations that compose others: CKMTFilterSet (the three calculations of one
// configured set: continuous sewing, single shots above 4 stitches per inch, single shots at
// 4 or less), CKMTFilterList (a chain: each element works on the record the previous one
// left) and CKMTSpeedFilterSwitch (two calculations, chosen by their answers against
// RPMSwitch). Each owns what it holds; nested calculations are made by CSpeedFiltersFactory.
#pragma once

#include <vector>

#include "machine/ASL/SpeedFilters/IKMTSpeedCalculation.h"

namespace ASL {

class CKMTFilterSet : public SERI::IComplexType {
public:
    static constexpr const char* kTypeName = "CKMTFilterSet";

    CKMTFilterSet() = default;
    ~CKMTFilterSet() override;
    CKMTFilterSet(const CKMTFilterSet&) = delete;
    CKMTFilterSet& operator=(const CKMTFilterSet&) = delete;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    IKMTSpeedCalculation* getSpeedCalculation1() const { return m_calculation1; }
    IKMTSpeedCalculation* getSpeedCalculation2() const { return m_calculation2; }
    IKMTSpeedCalculation* getSpeedCalculation3() const { return m_calculation3; }
    // A new set of the same configuration with fresh state, made through the binary stream;
    // owned by the caller.
    CKMTFilterSet* clone();

private:
    IKMTSpeedCalculation* m_calculation1 = nullptr;
    IKMTSpeedCalculation* m_calculation2 = nullptr;
    IKMTSpeedCalculation* m_calculation3 = nullptr;
};

class CKMTFilterList : public IKMTSpeedCalculation {
public:
    static constexpr const char* kTypeName = "CKMTFilterList";

    CKMTFilterList() = default;
    ~CKMTFilterList() override;
    CKMTFilterList(const CKMTFilterList&) = delete;
    CKMTFilterList& operator=(const CKMTFilterList&) = delete;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    void calculate(CSpeedCalculationData& data) override;
    void reset(float resolutionX, float resolutionY) override;
    // Appends a calculation, which the list owns from then on.
    void add(IKMTSpeedCalculation* filter) { m_filters.push_back(filter); }

private:
    std::vector<IKMTSpeedCalculation*> m_filters;
};

// Runs both calculations on copies of the record: both above RPMSwitch gives the first's rpm
// and calculation, both at or below it the second's, otherwise the truncated mean with the
// switch as the calculation. Only rpm and calculation are written back; singleShot is cleared.
class CKMTSpeedFilterSwitch : public IKMTSpeedCalculation {
public:
    static constexpr const char* kTypeName = "CKMTSpeedFilterSwitch";

    CKMTSpeedFilterSwitch() = default;
    ~CKMTSpeedFilterSwitch() override;
    CKMTSpeedFilterSwitch(const CKMTSpeedFilterSwitch&) = delete;
    CKMTSpeedFilterSwitch& operator=(const CKMTSpeedFilterSwitch&) = delete;

    const char* getName() const override { return kTypeName; }
    std::string getFilterName() const override { return "FilterSwitch"; }
    void serialize(SERI::ISerContext& context) override;
    void calculate(CSpeedCalculationData& data) override;
    void reset(float resolutionX, float resolutionY) override;

private:
    std::int32_t m_switchRpm = 1000;
    IKMTSpeedCalculation* m_above = nullptr;
    IKMTSpeedCalculation* m_below = nullptr;
};

}  // namespace ASL
