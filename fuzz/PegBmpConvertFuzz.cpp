// libFuzzer target: any bytes through the kit's BMP converter, fed in blocks of any size.
#include "ImageConvertFuzz.h"
#include "platform/peg/PegBmpConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PegBmpConvert converter;
    fuzzing::decodeAll(converter, data, size);
    return 0;
}
