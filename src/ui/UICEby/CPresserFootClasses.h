// The foot class (0 to 4) of a presser-foot name, which selects the hoop data variant: the
// names are the accessory range's catalogue numbers of the feet that change what the hoop
// can reach. Any other name, and the empty one, gives 0.
#pragma once

#include <cstdint>
#include <string>

namespace UICEby {

class CPresserFootClasses {
public:
    static std::int32_t footClassOf(const std::string& name);
};

}  // namespace UICEby
