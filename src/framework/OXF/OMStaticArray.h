// A fixed-capacity array of elements in use from index 0; the base of OMCollection.
#pragma once

#include <cstdint>

#include "framework/OXF/OMAbstractContainer.h"

namespace OXF {

template <class T>
class OMStaticArray : public OMAbstractContainer<T> {
public:
    explicit OMStaticArray(std::int32_t capacity = 0)
        : capacity_(capacity > 0 ? capacity : 0), elements_(capacity > 0 ? new T[capacity]() : nullptr)
    {
    }
    ~OMStaticArray() override { delete[] elements_; }
    OMStaticArray(const OMStaticArray&) = delete;
    OMStaticArray& operator=(const OMStaticArray&) = delete;

    std::int32_t getCount() const { return count_; }
    // The element at the index, or the null element outside 0..count-1.
    const T& getAt(std::int32_t index) const
    {
        return index >= 0 && index < count_ ? elements_[index] : OMAbstractContainer<T>::nullElement();
    }

    const T& getCurrent(const OMPosition& position) const override { return getAt(position.index); }
    void getFirst(OMPosition& position) const override { position.index = 0; }
    void getNext(OMPosition& position) const override { ++position.index; }

protected:
    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
    T* elements_ = nullptr;
};

}  // namespace OXF
