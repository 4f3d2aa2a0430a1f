#include "io/IOPI/IIOPoint.h"

namespace IOPI {

IIOPoint::~IIOPoint() = default;

std::string IIOPoint::getDescription()
{
    return std::string();
}

}  // namespace IOPI
