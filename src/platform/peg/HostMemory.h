// Memory of the host's frame buffers, taken from the C heap as a window's bitmap comes from the
// host system: it stays outside the machine's memory account, which counts operator new.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

template <class T>
struct HostAllocator {
    using value_type = T;

    HostAllocator() = default;
    template <class U>
    HostAllocator(const HostAllocator<U>&) noexcept
    {
    }

    // Zeroed memory for n values.
    static T* allocate(std::size_t n)
    {
        void* memory = std::calloc(n == 0 ? 1 : n, sizeof(T));
        if (memory == nullptr) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    static void deallocate(T* memory, std::size_t = 0) noexcept { std::free(memory); }

    template <class U>
    bool operator==(const HostAllocator<U>&) const noexcept
    {
        return true;
    }
};
