#include "serialisation/BTI/ITypedReader.h"

namespace BTI {

ITypedReader::~ITypedReader() = default;

ITypedReader& ITypedReader::readBool(bool& value)
{
    // Starting from the current value keeps the variable unchanged when nothing is read.
    std::int16_t raw = value ? 1 : 0;
    readShort(raw);
    value = raw != 0;
    return *this;
}

std::int32_t ITypedReader::getBytesLeft()
{
    return -1;
}

}  // namespace BTI
