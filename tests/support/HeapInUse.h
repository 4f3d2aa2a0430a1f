// The bytes the process holds on the heap now: the sanitizer's allocator in sanitizer builds
// (glibc's arena is not used there), glibc's count otherwise.
#pragma once

#include <cstddef>

#if defined(QEL_SANITIZED)
// Every sanitizer runtime (gcc's and clang's) exports this; only clang ships its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace testing_support {

inline std::size_t heapInUse()
{
#if defined(QEL_SANITIZED)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace testing_support
