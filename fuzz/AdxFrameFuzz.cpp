// libFuzzer target of the data exchange's request frames: any message either holds no frame
// or gives a reader that stays inside it; the command factory builds a command or refuses the
// request, and the typed text reads on what is left stop at the frame's end.
#include <cstdint>
#include <string>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OSSWin32/COSServiceMGR.h"
#include "machine/ADX/CADXInputStream.h"
#include "machine/ADX/CADXRequestReader.h"
#include "machine/ADX/CCmdBase.h"
#include "machine/ADX/CCommandFactory.h"
#include "serialisation/BTI/CByteArray.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool installed = [] {
        OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
        return true;
    }();
    (void)installed;
    const std::string message(reinterpret_cast<const char*>(data), size);
    std::size_t offset = 0;
    std::uint32_t length = 0;
    std::string error;
    if (!ADX::CADXInputStream::findFrame(message, offset, length, error)) return 0;
    if (offset + length > message.size()) __builtin_trap();
    SPDI::CReaderPtr reader(new ADX::CADXRequestReader(message, offset, length));
    auto* request = static_cast<ADX::CADXRequestReader*>(reader.get());
    ADX::CCommandFactory factory(nullptr);
    ADX::CCmdBase::discard(factory.createCommand(reader, request->getMessageSize()));
    // What is left, as typed values; every read moves on or ends the reading.
    for (int step = 0; request->isGood(); ++step) {
        const int before = request->getCurrentPos();
        std::string text;
        BTI::CByteArray bytes;
        std::int32_t number = 0;
        double real = 0;
        switch (step % 4) {
        case 0: request->readString(text); break;
        case 1: request->readByteArray(bytes); break;
        case 2: request->readLong(number); break;
        default: request->readDouble(real); break;
        }
        if (request->getCurrentPos() > request->getMessageSize()) __builtin_trap();
        if (request->getCurrentPos() == before && step % 4 == 3) break;
    }
    return 0;
}
