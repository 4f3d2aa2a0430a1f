// Commands that put a measured figure into a session variable: CCmdTimeToVariable the whole
// milliseconds from its reset (the executer resets a script before it runs, so: from the
// start of the script) into "Name"; CCmdGetFreeMemSize the free memory of the OS services,
// in bytes or, with "BlockSize" above 1, in blocks of that size, into "Result" (0 when the
// memory used exceeds the limit).
#pragma once

#include <cstdint>

#include "commands/CMDI/CToVariableCmd.h"
#include "commands/CMDI/CommandClass.h"
#include "framework/OSSI/IOSServiceMGR.h"

namespace CMDI {

class CCmdTimeToVariable : public TCmd<CCmdTimeToVariable, CToVariableCmd> {
    QEL_COMMAND(CCmdTimeToVariable);

    void serialize(SERI::ISerContext& context) override;
    void doReset() override { OSSI::IOSServiceMGR::getCurrentTime(m_start); }

    // Whole milliseconds from the earlier to the later time, truncated.
    static double millisecondsBetween(const OSSI::CTimeValue& earlier, const OSSI::CTimeValue& later);

private:
    bool readValue(double& value) override;

    OSSI::CTimeValue m_start;
};

class CCmdGetFreeMemSize : public TCmd<CCmdGetFreeMemSize, CToVariableCmd> {
    QEL_COMMAND(CCmdGetFreeMemSize);

    void serialize(SERI::ISerContext& context) override;

    // The figure for the memory limit and the memory used.
    static std::uint32_t freeMemory(std::uint32_t limit, std::uint32_t used, std::int32_t blockSize);

private:
    bool readValue(double& value) override;

    std::int32_t m_blockSize = 0;
};

}  // namespace CMDI
