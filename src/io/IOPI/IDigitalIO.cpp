/*
 * Narrows points to the digital kinds by dynamic_cast, null on a mismatch, and fails a check where
 * an input lacks its own removeInterruptCB.
 */
#include "io/IOPI/IDigitalIO.h"

#include "framework/TCSI/Assertion.h"

namespace IOPI {

void IDigitalInput::removeInterruptCB(IInterruptCB*)
{
    QEL_ASSERT(false);
}

IDigitalInput* IDigitalInput::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IDigitalInput*>(point);
}

IDigitalOutput* IDigitalOutput::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IDigitalOutput*>(point);
}

}  // namespace IOPI
