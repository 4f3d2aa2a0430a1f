/*
 * Reads one message in place: the string is moved into a base that is constructed before the
 * reader base, and the reader is then pointed at it.
 */
#include "messaging/SPDI/CSpdReader.h"

#include <algorithm>
#include <utility>

#include "messaging/SPDI/SpdBuffers.h"

namespace SPDI {

CSpdReader::CSpdReader(std::string message) : CSpdReaderBytes{std::move(message)}
{
    // An empty message gives a reader without input.
    if (!bytes.empty()) setBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

std::string CSpdReader::takeRest()
{
    // Read first, because setBuffer below replaces the input this position refers to.
    const std::int32_t position = getCurrentPos();
    std::string rest = std::move(bytes);
    bytes = std::string();
    if (position > 0) rest.erase(0, std::min(static_cast<std::size_t>(position), rest.size()));
    static const char none = 0;
    setBuffer(&none, 0);
    return rest;
}

CSpdReader::~CSpdReader()
{
    SpdBuffers::give(std::move(bytes));
}

}  // namespace SPDI
