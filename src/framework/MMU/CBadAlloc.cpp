/*
 * Reports a fatal failure at this file and line, ignoring the text.
 */
#include "framework/MMU/CBadAlloc.h"

#include "framework/TCSI/Assertion.h"

namespace MMU {

CBadAlloc::CBadAlloc(const char*)
{
    TCSI::assertionFailed(__FILE__, __LINE__);
}

}  // namespace MMU
