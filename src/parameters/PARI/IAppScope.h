// The scope of a reset to factory as the user interface chooses it: a mask of catalogue flag
// bits (a reset affects the parameters whose flags share a bit with it). User-interface
// actions that reset or delete settings derive from it and keep the scope they send.
#pragma once

#include <cstdint>

namespace PARI {

class IAppScope {
public:
    // The bits 0x04 and 0x08.
    static constexpr std::int32_t kDefaultScope = 12;

    virtual ~IAppScope() = default;
    virtual std::int32_t getAppScope() const { return kDefaultScope; }
    virtual void setAppScope(std::int32_t) {}
};

}  // namespace PARI
