// The one lock of the expression network: every change propagation runs under it, and every
// value that a propagation reads is stored under it. The holding thread may take it again.
#pragma once

#include "framework/OSSI/CMutex.h"

namespace PFE {

OSSI::CMutex& expressionLock();

}  // namespace PFE
