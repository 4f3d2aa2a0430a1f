// The manager interface ("ADX") of the PC data-exchange link.
#pragma once

#include "system/SYMI/TManagerInterface.h"

namespace ADXI {

class IDataExchangeMGR : public SYMI::TManagerInterface<IDataExchangeMGR> {
public:
    static constexpr const char* code = "ADX";
};

}  // namespace ADXI
