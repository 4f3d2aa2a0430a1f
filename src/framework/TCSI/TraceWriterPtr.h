// The counted pointer in which trace and log writers travel: the line or record ends when
// the last copy is released.
#pragma once

#include "framework/MMU/CGenericRCPtr.h"
#include "serialisation/BTI/ITypedWriter.h"

namespace TCSI {

using CTraceWriterPtr = MMU::CGenericRCPtr<BTI::ITypedWriter>;

}  // namespace TCSI
