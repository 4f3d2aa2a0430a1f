/*
 * Computes elapsed time and free memory for two to-variable commands. Each readValue takes its
 * reading from the OS services and leaves the arithmetic to a static function that depends on its
 * arguments alone.
 */
#include "commands/CMDI/MeasuringCommands.h"

#include "serialisation/SERI/Serialize.h"

namespace CMDI {

void CCmdTimeToVariable::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Name", m_variable);
}

double CCmdTimeToVariable::millisecondsBetween(const OSSI::CTimeValue& earlier, const OSSI::CTimeValue& later)
{
    // The microsecond part may be negative: from 1 s 900000 us to 3 s 100000 us is 2000000 -
    // 800000 = 1200000 us, so 1200 ms.
    const std::int64_t micros = (std::int64_t{later.seconds} - std::int64_t{earlier.seconds}) * 1'000'000 +
                                (std::int64_t{later.microseconds} - std::int64_t{earlier.microseconds});
    return static_cast<double>(micros / 1000);
}

bool CCmdTimeToVariable::readValue(double& value)
{
    OSSI::CTimeValue now;
    OSSI::IOSServiceMGR::getCurrentTime(now);
    value = millisecondsBetween(m_start, now);
    return true;
}

void CCmdGetFreeMemSize::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "BlockSize", m_blockSize);
    SERI::stream(context, "Result", m_variable);
}

std::uint32_t CCmdGetFreeMemSize::freeMemory(std::uint32_t limit, std::uint32_t used, std::int32_t blockSize)
{
    // The comparison keeps the unsigned subtraction from wrapping. Limit 10000, used 4000 and
    // blockSize 1024 give 6000 / 1024 = 5 whole blocks; a blockSize of 1 or less gives 6000 bytes.
    const std::uint32_t bytes = used < limit ? limit - used : 0;
    return blockSize > 1 ? bytes / static_cast<std::uint32_t>(blockSize) : bytes;
}

bool CCmdGetFreeMemSize::readValue(double& value)
{
    std::uint32_t limit = 0;
    std::uint32_t used = 0;
    OSSI::IOSServiceMGR::getInstance().getMemoryUsage(limit, used);
    value = freeMemory(limit, used, m_blockSize);
    return true;
}

}  // namespace CMDI
