// libFuzzer target of the remote script interpreter's request frames: any bytes give a
// command text or a reason, without hanging or reading beyond the message.
#include <cstdint>
#include <string>

#include "commands/CSI/CCommandScriptInterpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string command;
    std::string error;
    const std::string message(reinterpret_cast<const char*>(data), size);
    if (CSI::CCommandScriptInterpreter::parseFrame(message, command, error) && command.size() > message.size()) __builtin_trap();
    return 0;
}
