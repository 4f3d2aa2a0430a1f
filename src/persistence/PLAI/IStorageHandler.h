// The storage handler behind the persistence manager, for the requests that are not plain
// loads and stores.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace PLAI {

class IReceiveDataCB;

class IStorageHandler {
public:
    using CIdPairs = std::vector<std::pair<std::uint16_t, std::uint16_t>>;
    // The store of the objects that the persistence manager keeps ("UserSettings.oba").
    static constexpr const char* kPropertyStream = "PropertyStream";

    virtual ~IStorageHandler();

    // Queued: each object stored under the first id of a pair takes the second; answered
    // through the callback's status (2 for an unknown storage device).
    virtual void patchObjectIds(const std::string& storageDevice, const CIdPairs& pairs,
                                IReceiveDataCB* callback) = 0;
};

}  // namespace PLAI
