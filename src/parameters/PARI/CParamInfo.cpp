#include "parameters/PARI/CParamInfo.h"

namespace PARI {

const char* CParamInfo::getName(std::int32_t)
{
    return "UNDEF";
}

}  // namespace PARI
