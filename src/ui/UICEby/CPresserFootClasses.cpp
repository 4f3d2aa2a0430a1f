/*
 * Finds a foot by exact, case-sensitive comparison with a small table, so "41C" gives 2 but "41c"
 * gives 0.
 */
#include "ui/UICEby/CPresserFootClasses.h"

namespace UICEby {

namespace {

struct SFoot {
    const char* name;
    std::int32_t footClass;
};
constexpr SFoot kFeet[] = {{"40C", 1}, {"41", 2}, {"41C", 2}, {"42", 3}, {"43", 4}};

}  // namespace

std::int32_t CPresserFootClasses::footClassOf(const std::string& name)
{
    for (const SFoot& foot : kFeet) {
        if (name == foot.name) return foot.footClass;
    }
    return 0;
}

}  // namespace UICEby
