// Creates the speed calculations by their exact class names (CKMTRPMFIR, CKMTCalculateRPM,
// CKMTDetectFabricMoved, CKMTSpeedHysteresisPercentage, CKMTFilterList, CKMTSingleShot,
// CKMTSpeedBoostFirstStitch, CKMTFilterSet, CKMTRPMMedian, CKMTRPMAverage,
// CKMTSpeedFilterSwitch); any other name, one that differs only in case included, gives none.
// Every nested calculation of a configuration is made through it.
#pragma once

#include "serialisation/SERI/IComplexTypeFactory.h"

namespace ASL {

class CSpeedFiltersFactory : public SERI::IComplexTypeFactory {
public:
    SERI::IComplexType* create(const std::string& typeName) override;
    static CSpeedFiltersFactory& instance();
};

}  // namespace ASL
