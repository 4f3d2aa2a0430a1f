// The rotary-hook selection, the stored object "MAC_RotaryHookConfiguration": the value that
// the machine controller writes to the digital output "doRotaryHookSelect" at its configuration
// step (false in a new object).
#pragma once

#include <cstdint>

#include "serialisation/SERI/IComplexType.h"

namespace MAC {

class CRotaryHookConfiguration : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "MAC_RotaryHookConfiguration";
    static constexpr const char* kOutputName = "doRotaryHookSelect";

    const char* getName() const override { return kClassName; }
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}
    void serialize(SERI::ISerContext& context) override;

    // Loads the stored object when a persistence manager exists (a failed load keeps false) and
    // writes the output when it exists and is a digital output; without a persistence manager
    // nothing is written.
    static void apply();

    bool rotaryHookSelect = false;
};

}  // namespace MAC
