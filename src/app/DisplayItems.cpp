#include "app/DisplayItems.h"

#include "platform/Registry.h"

namespace MAIN {

bool readDisplayItemsSetting()
{
    host::Registry& registry = host::currentUserRegistry();
    if (!registry.createKey(displayItemsKey)) return false;
    const std::optional<std::uint32_t> value = registry.readValue32(displayItemsKey, displayItemsValue);
    if (!value) {
        registry.writeValue32(displayItemsKey, displayItemsValue, 0);
        return false;
    }
    return *value != 0;
}

}  // namespace MAIN
