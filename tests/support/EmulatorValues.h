// Stores a value of an emulator expression in a registry file the way the emulator saves it,
// so that a program started with that registry begins with it (an operating item set before
// the start, such as SensorFootConnectedInput = 0 for a machine without the sensor foot).
#pragma once

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace testing_support {

inline bool storeEmulatorValue(const std::filesystem::path& registryFile, const std::string& expression, double value)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    std::vector<std::uint8_t> bytes(sizeof bits);
    for (std::size_t i = 0; i < sizeof bits; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    const std::string key = "Software\\Halvorn\\Qel\\PFE\\Expressions\\" + expression;
    host::Registry registry(registryFile);
    return registry.createKey(key) && registry.writeBinary(key, "Value", bytes);
}

}  // namespace testing_support
