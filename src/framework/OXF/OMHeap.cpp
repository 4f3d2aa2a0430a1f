/*
 * Prints the text for a rejected add to standard error.
 */
#include "framework/OXF/OMHeap.h"

#include <cstdio>

namespace OXF {

void reportHeapOverflow()
{
    std::fputs("\n\nHeap overflow\n\n", stderr);
}

}  // namespace OXF
