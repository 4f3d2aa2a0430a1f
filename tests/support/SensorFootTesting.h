// Whole-program tests of a machine without the stitch regulator's sensor foot: the emulator's
// SensorFootConnectedInput stored as 0 in the registry file the program starts with (the
// machine then starts in Sewing instead of the stitch regulator), and the program's Error
// lines apart from those of the stitch regulation, which reports the absent foot at Error, and
// the watchdog's missed deadlines of a loaded test machine.
#pragma once

#include <bit>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace testing_support {

// Stores a value of an emulator expression as the emulator saves it.
inline bool storeEmulatorValue(const std::filesystem::path& registryFile, const std::string& expression, double value)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    std::vector<std::uint8_t> bytes(sizeof bits);
    for (std::size_t i = 0; i < sizeof bits; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    const std::string key = "Software\\Halvorn\\Qel\\PFE\\Expressions\\" + expression;
    host::Registry registry(registryFile);
    return registry.createKey(key) && registry.writeBinary(key, "Value", bytes);
}

inline bool withoutSensorFoot(const std::filesystem::path& registryFile)
{
    return storeEmulatorValue(registryFile, "SensorFootConnectedInput", 0);
}

// A thread of the program missed its watchdog deadline: what a loaded test machine gives,
// reported at Error by the watchdog and by the exception it raises.
inline bool isMissedDeadline(const std::string& line)
{
    return line.find("has missed his deadline") != std::string::npos ||
           line.find("QEL_ThreadWatchdogDeadlineMissed") != std::string::npos;
}

// A window edge that finds the window's state unchanged. A registration's own reading no longer
// gives one; on a host loaded far beyond its cores one is still seen now and then at a stop.
inline bool isSecondWindowEntry(const std::string& line)
{
    return line.find("zweimal Inwindow! ") != std::string::npos;
}

// The Error lines of the output except the stitch regulation's and missed deadlines, one per line.
inline std::string errorsBesidesTheSensorFoot(const std::string& output)
{
    std::istringstream lines(output);
    std::string errors;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("/Error/") == std::string::npos || line.rfind("ASL/Error/", 0) == 0 || isMissedDeadline(line)) continue;
        errors += line + "\n";
    }
    return errors;
}

}  // namespace testing_support
