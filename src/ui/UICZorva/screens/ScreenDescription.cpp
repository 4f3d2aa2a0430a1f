#include "ui/UICZorva/screens/ScreenDescription.h"

#include <vector>

namespace UICZorva::screens {

namespace {

constexpr LookDef kCommonLooks[] = {
    {"plain", "s0: frame 1"},
    {"outline", "s0: frame 2"},
};

// Filled by the start-up objects of the descriptions; made on first use.
std::vector<CDescriptionAccessor>& descriptionList()
{
    static auto* list = new std::vector<CDescriptionAccessor>;
    return *list;
}

}  // namespace

std::span<const LookDef> commonLooks()
{
    return kCommonLooks;
}

CDescriptionRegistration::CDescriptionRegistration(CDescriptionAccessor accessor)
{
    descriptionList().push_back(accessor);
}

std::span<const CDescriptionAccessor> registeredDescriptions()
{
    return descriptionList();
}

}  // namespace UICZorva::screens
