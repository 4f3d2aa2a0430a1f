/*
 * Supplies the default C-string and bool writes by converting each value and forwarding it to
 * writeString or writeShort.
 */
#include "serialisation/BTI/ITypedWriter.h"

namespace BTI {

ITypedWriter::~ITypedWriter() = default;

ITypedWriter& ITypedWriter::writeCString(const char* text)
{
    return writeString(text ? std::string(text) : std::string());
}

ITypedWriter& ITypedWriter::writeBool(bool value)
{
    return writeShort(static_cast<std::int16_t>(value ? 1 : 0));
}

}  // namespace BTI
