// How a class serves its objects from a paged pool (CPagedPool) of blocks of its own size, for
// objects whose number grows and shrinks, such as the writers of trace lines:
//
//     class CFooWriter : public BTI::ITypedWriter {
//         QEL_DECLARE_PAGED_POOL(CFooWriter);   // in the class body; leaves what follows public
//         ...
//     };
//     QEL_DEFINE_PAGED_POOL(CFooWriter);        // in the source, in the class's namespace
//
// The pool is built by a static initialiser (or earlier, on first use) and lives to the end of
// the process; its static destructor checks that every block came back. A pool defined with
// QEL_DEFINE_KEPT_PAGED_POOL is never destroyed, for objects that may still be alive when the
// static destructors run (the widgets of a display that is never taken down). Allocating any
// other size (a derived class) is a failed check.
#pragma once

#include <cstddef>

#include "framework/MMU/CPagedPool.h"
#include "framework/TCSI/Assertion.h"

#define QEL_DECLARE_PAGED_POOL(Class)            \
public:                                          \
    static void* operator new(std::size_t size); \
    static void operator delete(void* block)

#define QEL_DEFINE_PAGED_POOL(Class)                  \
    static ::MMU::CPagedPool& qelPagedPoolOf##Class()   \
    {                                                   \
        static ::MMU::CPagedPool pool(sizeof(Class));   \
        return pool;                                    \
    }                                                   \
    QEL_PAGED_POOL_OPERATORS(Class)

#define QEL_DEFINE_KEPT_PAGED_POOL(Class)                                       \
    static ::MMU::CPagedPool& qelPagedPoolOf##Class()                             \
    {                                                                             \
        static ::MMU::CPagedPool* const pool = new ::MMU::CPagedPool(sizeof(Class)); \
        return *pool;                                                             \
    }                                                                             \
    QEL_PAGED_POOL_OPERATORS(Class)

#define QEL_PAGED_POOL_OPERATORS(Class)                                               \
    void* Class::operator new(std::size_t size)                                       \
    {                                                                                 \
        QEL_ASSERT(size == sizeof(Class));                                            \
        return qelPagedPoolOf##Class().allocate();                                    \
    }                                                                                 \
    void Class::operator delete(void* block)                                          \
    {                                                                                 \
        qelPagedPoolOf##Class().free(block);                                          \
    }                                                                                 \
    [[maybe_unused]] static ::MMU::CPagedPool& qelPagedPoolAtLoad##Class = qelPagedPoolOf##Class()
