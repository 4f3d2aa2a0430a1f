// Catalogue lookups of the parameters, in their least form: the catalogue of the 706 parameters
// is not built yet, so every id is unknown.
#pragma once

#include <cstdint>

namespace PARI {

class CParamInfo {
public:
    // The parameter's name; "UNDEF" for an id that is not in the catalogue.
    static const char* getName(std::int32_t id);
};

}  // namespace PARI
