#include "messaging/SPDI/CSpdReader.h"

#include <utility>

#include "messaging/SPDI/SpdBuffers.h"

namespace SPDI {

CSpdReader::CSpdReader(std::string message) : CSpdReaderBytes{std::move(message)}
{
    // An empty message gives a reader without input.
    if (!bytes.empty()) setBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

CSpdReader::~CSpdReader()
{
    SpdBuffers::give(std::move(bytes));
}

}  // namespace SPDI
