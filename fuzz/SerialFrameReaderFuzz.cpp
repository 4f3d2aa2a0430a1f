// libFuzzer target of the two serial number readers of the UART commands: any bytes keep
// their collections within bounds and every reading they give is a finite number.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "io/IOPI/CNumericFrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IOPI::CNumericFrameReader reading;
    IOPI::CThreadTensionFrame frame;
    for (std::size_t i = 0; i < size; ++i) {
        if (reading.take(data[i]) == IOPI::CNumericFrameReader::EResult::Value && !std::isfinite(reading.getValue())) {
            std::abort();
        }
        if (reading.getLineLength() > IOPI::CNumericFrameReader::kFrameLength) std::abort();
        if (frame.take(data[i]) == IOPI::CThreadTensionFrame::EResult::Complete) frame.clear();
        if (frame.getSamples().size() > IOPI::CThreadTensionFrame::kMaxSamples) std::abort();
        if (frame.getNumberLength() > IOPI::CThreadTensionFrame::kMaxNumberLength) std::abort();
    }
    return 0;
}
