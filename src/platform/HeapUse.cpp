/*
 * Passes its arguments straight to glibc's malloc tuning calls and ignores their results.
 */
#include "platform/HeapUse.h"

#include <malloc.h>

namespace host {

void limitHeapArenas(int arenas)
{
    mallopt(M_ARENA_MAX, arenas);
}

void mapBlocksFrom(int bytes)
{
    mallopt(M_MMAP_THRESHOLD, bytes);
}

void releaseFreeHeap()
{
    malloc_trim(0);
}

}  // namespace host
