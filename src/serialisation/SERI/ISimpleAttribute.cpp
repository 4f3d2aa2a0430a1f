/*
 * Gives simple attributes their default behaviour, which is to offer no clone and to report no
 * default value, and compares byte arrays by content.
 */
#include "serialisation/SERI/ISimpleAttribute.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/IStreamer.h"
#include "serialisation/SERI/StreamValue.h"

namespace SERI {

void ISimpleAttribute::accept(IStreamer* streamer)
{
    QEL_ASSERT(streamer != nullptr);
    streamer->streamSimpleAttribute(*this);
}

ISimpleAttribute* ISimpleAttribute::clone() const
{
    return nullptr;
}

bool ISimpleAttribute::isDefault() const
{
    return false;
}

bool sameValue(const BTI::CByteArray& a, const BTI::CByteArray& b)
{
    // Sizes must match first, because the loop indexes both arrays up to the size of a.
    if (a.getSize() != b.getSize()) return false;
    for (std::uint16_t i = 0; i < a.getSize(); ++i) {
        if (a.getConstData()[i] != b.getConstData()[i]) return false;
    }
    return true;
}

}  // namespace SERI
