/*
 * Stores doubles as binary values below a fixed root in the registry of the current user. Opening,
 * reading and writing first build the full path through fullKey and give up when it returns an
 * empty string, its sign for a path that is too long. The bytes are shifted by hand in both
 * directions, so the stored order does not depend on the processor.
 */
#include "emulator/PFE/CRegistry.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "emulator/PFE/TraceChannel.h"
#include "platform/Registry.h"

namespace PFE {

namespace {

// The full key below the current user, or empty (reported) when it is too long.
std::string fullKey(const std::string& keyName)
{
    // The limit covers the whole path. The root takes 20 characters and the separator one, which
    // leaves 490 for keyName, or 474 for the full name of an expression.
    std::string key = std::string(CRegistry::kRoot) + "\\" + keyName;
    if (key.size() <= CRegistry::kMaxPath) return key;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "registry key longer than ",
              std::int32_t(CRegistry::kMaxPath), " characters refused: ", key);
    return {};
}

}  // namespace

std::string CRegistry::expressionKey(const std::string& fullName)
{
    return std::string(kExpressionsKey) + "\\" + fullName;
}

bool CRegistry::openKey(const std::string& keyName)
{
    const std::string key = fullKey(keyName);
    if (key.empty()) return false;
    if (host::currentUserRegistry().createKey(key)) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "registry key cannot be made: ", key);
    return false;
}

// A key that cannot be made only means that nothing is stored under it.
bool CRegistry::readValue(const std::string& keyName, const char* valueName, double& value)
{
    const std::string key = fullKey(keyName);
    if (key.empty()) return false;
    host::Registry& registry = host::currentUserRegistry();
    registry.createKey(key);
    const std::optional<std::vector<std::uint8_t>> bytes = registry.readBinary(key, valueName);
    // A missing value is no error and gives no trace; the caller's variable keeps its default.
    if (!bytes) return false;
    if (bytes->size() != sizeof(double)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "stored value of ",
                  std::int32_t(bytes->size()), " bytes ignored: ", key, "\\", valueName);
        return false;
    }
    std::uint64_t bits = 0;
    // Each byte is widened to 64 bits before the shift, since the last one moves by 56 bits.
    for (std::size_t i = 0; i < sizeof bits; ++i) bits |= std::uint64_t((*bytes)[i]) << (8 * i);
    value = std::bit_cast<double>(bits);
    return true;
}

bool CRegistry::writeValue(const std::string& keyName, const char* valueName, double value)
{
    const std::string key = fullKey(keyName);
    if (key.empty()) return false;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    std::vector<std::uint8_t> bytes(sizeof bits);
    // The lowest byte goes first: 1.0 has the bits 0x3FF0000000000000 and is stored as six zero
    // bytes, then F0 and 3F.
    for (std::size_t i = 0; i < sizeof bits; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    if (host::currentUserRegistry().writeBinary(key, valueName, bytes)) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "stored value cannot be written: ", key, "\\",
              valueName);
    return false;
}

}  // namespace PFE
