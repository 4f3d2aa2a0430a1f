/*
 * Looks up a class name in a constant table and returns a new, default-constructed object of that
 * type. The composites hand the shared instance to the stream, so nested calculations are resolved
 * by the same table at each depth.
 */
#include "machine/ASL/SpeedFilters/CSpeedFiltersFactory.h"

#include <string_view>

#include "machine/ASL/SpeedFilters/SpeedFilterComposites.h"
#include "machine/ASL/SpeedFilters/SpeedFilters.h"

namespace ASL {

namespace {

// Gives each type a plain function with the same signature, so that its address fits in the
// constant table. The object comes from new and passes to the caller, with only its member
// defaults set.
template <class T>
SERI::IComplexType* make()
{
    return new T;
}

struct CCreator {
    std::string_view name;
    SERI::IComplexType* (*create)();
};

constexpr CCreator kCreators[] = {
    {CKMTRPMFIR::kTypeName, make<CKMTRPMFIR>},
    {CKMTCalculateRPM::kTypeName, make<CKMTCalculateRPM>},
    {CKMTDetectFabricMoved::kTypeName, make<CKMTDetectFabricMoved>},
    {CKMTSpeedHysteresisPercentage::kTypeName, make<CKMTSpeedHysteresisPercentage>},
    {CKMTFilterList::kTypeName, make<CKMTFilterList>},
    {CKMTSingleShot::kTypeName, make<CKMTSingleShot>},
    {CKMTSpeedBoostFirstStitch::kTypeName, make<CKMTSpeedBoostFirstStitch>},
    {CKMTFilterSet::kTypeName, make<CKMTFilterSet>},
    {CKMTRPMMedian::kTypeName, make<CKMTRPMMedian>},
    {CKMTRPMAverage::kTypeName, make<CKMTRPMAverage>},
    {CKMTSpeedFilterSwitch::kTypeName, make<CKMTSpeedFilterSwitch>},
};

}  // namespace

SERI::IComplexType* CSpeedFiltersFactory::create(const std::string& typeName)
{
    for (const CCreator& creator : kCreators) {
        if (creator.name == typeName) return creator.create();
    }
    // An unknown name is reported by a null pointer, not by an exception.
    return nullptr;
}

CSpeedFiltersFactory& CSpeedFiltersFactory::instance()
{
    static CSpeedFiltersFactory factory;
    return factory;
}

}  // namespace ASL
