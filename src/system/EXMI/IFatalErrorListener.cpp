/*
 * Holds the virtual destructor, so that a listener can be deleted through this interface.
 */
#include "system/EXMI/IFatalErrorListener.h"

namespace EXMI {

IFatalErrorListener::~IFatalErrorListener() = default;

}  // namespace EXMI
