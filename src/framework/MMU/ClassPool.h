// How a class serves its objects from a fixed-block pool of its own, named after the class,
// of blocks of the class's size:
//
//     class evFooStarted : public OMEvent {
//         QEL_DECLARE_POOL(evFooStarted);      // in the class body
//         ...
//     };
//     QEL_DEFINE_POOL(evFooStarted, 8);       // in the package's source, in its namespace
//
// The pool is built by a static initialiser (or earlier, on first use) and is never destroyed:
// objects still alive at the end of the process (values held by long-lived sets, a sticky
// message released by a static destructor) stay valid and can still be freed into it. Allocating any other size than the class's (a derived class) is a failed
// check. getPool() gives the statistics and the used count. QEL_DECLARE_POOL leaves the
// members after it public.
#pragma once

#include <cstddef>

#include "framework/MMU/CUntypedMemPool.h"
#include "framework/TCSI/Assertion.h"

#define QEL_DECLARE_POOL(Class)                  \
public:                                          \
    static void* operator new(std::size_t size); \
    static void operator delete(void* block);    \
    static ::MMU::CUntypedMemPool& getPool()

#define QEL_DEFINE_POOL(Class, blockCount)                                       \
    ::MMU::CUntypedMemPool& Class::getPool()                                     \
    {                                                                            \
        static ::MMU::CUntypedMemPool* const pool =                              \
            new ::MMU::CUntypedMemPool(blockCount, sizeof(Class), #Class);       \
        return *pool;                                                            \
    }                                                                            \
    void* Class::operator new(std::size_t size)                                  \
    {                                                                            \
        QEL_ASSERT(size == sizeof(Class));                                       \
        return getPool().allocate();                                             \
    }                                                                            \
    void Class::operator delete(void* block)                                     \
    {                                                                            \
        getPool().free(block);                                                   \
    }                                                                            \
    [[maybe_unused]] static ::MMU::CUntypedMemPool& qelPoolOf##Class = Class::getPool()
