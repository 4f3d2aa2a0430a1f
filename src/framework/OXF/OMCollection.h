// An array that replaces and appends by index and grows only when told to; the storage of
// OMQueue.
#pragma once

#include <algorithm>
#include <cstdint>

#include "framework/OXF/OMStaticArray.h"

namespace OXF {

template <class T>
class OMCollection : public OMStaticArray<T> {
public:
    explicit OMCollection(std::int32_t capacity = 0) : OMStaticArray<T>(capacity) {}

    // Below the count replaces; at the count appends while there is room; anything else does
    // nothing.
    void setAt(std::int32_t index, const T& value)
    {
        if (index < 0) return;
        if (index < this->count_) {
            this->elements_[index] = value;
        } else if (index == this->count_ && this->count_ < this->capacity_) {
            this->elements_[this->count_++] = value;
        }
    }

    // New capacity = max(factor, 1) * count + 1, keeping the elements.
    void grow(std::int32_t factor)
    {
        const std::int32_t capacity = std::max<std::int32_t>(factor, 1) * this->count_ + 1;
        T* elements = new T[capacity]();
        std::copy(this->elements_, this->elements_ + this->count_, elements);
        delete[] this->elements_;
        this->elements_ = elements;
        this->capacity_ = capacity;
    }

    std::int32_t getCapacity() const { return this->capacity_; }
};

}  // namespace OXF
